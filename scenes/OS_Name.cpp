/*
 * Lets the player type a hero's name from a two-page grid of characters. The scene's first Update
 * opens it, and every Update runs the windows before acting on the decision and cancel buttons.
 * The grid cursor picks a table cell, whose string is appended to the text held by the view
 * window; the hero gets that text only when Ok is chosen with a name that is not empty. Both the
 * grid and the name view have a single cursor item, moved by changing the window's margins. The
 * hero, page and keep-name fields must be set after Reset and before that first Update.
 */
#include "scenes/OS_Name.h"

#include <algorithm>
#include <array>

#include "engine/MultiInput.h"
#include "engine/RuntimeData.h"
#include "engine/SorvikDraw.h"
#include "platform/Files.h"
#include "state/OGD_Player.h"
#include "state/OGD_System.h"

namespace {

using Files::IsLeadByte;

bool IsLatinLetter(uint8_t b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

void PlaySystemSound(int n) {
    if (GameSystem) TOrvgSystem::PlaySound(GameSystem->GetSystemSound(n));
}

bool Pressed(int button) {
    return GameInput && GameInput->IsPressed(button);
}
bool Repeated(int button) {
    return GameInput && GameInput->IsRepeated(button);
}

// The full-width low line that marks an empty cell.
const char kLowLine[] = "\x81\x51";

// Strings are stored page by page, 90 to a page, so Ok on the first page is entry 80 + 8 = 88. The
// present flag, not an empty string, tells which cells can be selected.
struct TCharacterTable {
    std::array<std::string, 180> text;
    std::array<bool, 180> present{};

    void Set(int32_t page, int32_t row, int32_t column, const std::string& s) {
        const size_t i = static_cast<size_t>(90 * page + 10 * row + column);
        text[i] = s;
        present[i] = true;
    }
    // count strings from first, one a cell from (row, column) on, row by row.
    void Run(int32_t page, int32_t row, int32_t column, int32_t count, const std::string& prefix,
             char first) {
        for (int32_t k = 0; k < count; ++k) {
            // Runs past the last column continue on the next row: 26 letters from row 0 end at
            // cell 25, which is row 2, column 5.
            const int32_t cell = 10 * row + column + k;
            Set(page, cell / 10, cell % 10, prefix + static_cast<char>(first + k));
        }
    }
    // These cells are selectable and type a real one-byte space, unlike cells never set. Both ends
    // of the range are included.
    void Spaces(int32_t page, int32_t row, int32_t from, int32_t to) {
        for (int32_t c = from; c <= to; ++c)
            Set(page, row, c, " ");
    }

    TCharacterTable() {
        Run(0, 0, 0, 26, "", 'A');
        Spaces(0, 2, 6, 9);
        Run(0, 3, 0, 26, "", 'a');
        Spaces(0, 5, 6, 9);
        Run(0, 6, 0, 10, "", '0');
        Spaces(0, 7, 0, 9);
        Spaces(0, 8, 0, 5);
        // Columns 7 and 9 of this row stay unset, because each label is drawn wider than its own
        // cell. The second page leaves the same two cells unset, so a cursor position stays valid
        // when the page changes.
        Set(0, 8, 6, "<Spec>");
        Set(0, 8, 8, "< Ok >");

        Run(1, 0, 0, 26, "$", 'A');
        Spaces(1, 2, 6, 9);
        Spaces(1, 3, 0, 9);
        Run(1, 4, 0, 26, "$", 'a');
        Spaces(1, 6, 6, 9);
        Spaces(1, 7, 0, 9);
        Spaces(1, 8, 0, 5);
        Set(1, 8, 6, "<Norm>");
        Set(1, 8, 8, "< Ok >");
    }
};

// Built on the first call and never changed afterwards, so pointers to its strings stay valid for
// the rest of the run.
const TCharacterTable& Table() {
    static const TCharacterTable table;
    return table;
}

} // namespace

int32_t NameCharLength(const std::string& text, size_t pos) {
    if (pos >= text.size()) return 0;
    const uint8_t b = static_cast<uint8_t>(text[pos]);
    const bool hasNext = pos + 1 < text.size();
    // The lead byte is tested first because a second byte can look like a letter: the low line
    // above ends in 0x51, which is also 'Q'. For the same reason text has to be walked from its
    // start, not from its end.
    if (IsLeadByte(b)) return hasNext ? 2 : 0;
    // "$A" and "$$" count as one character of two bytes, while "$1" or a "$" at the end counts as
    // a single byte.
    if (b == '$' && hasNext) {
        const uint8_t n = static_cast<uint8_t>(text[pos + 1]);
        if (IsLatinLetter(n) || n == '$') return 2;
    }
    return 1;
}

// ---- TOrvNameViewWindow

void TOrvNameViewWindow::Setup() {
    TOrvWindow::Setup(96, 40, 192, 32, false);
    leftMargin = 48;
    topMargin = 8;
    itemWidth = 12;
    itemHeight = 16;
    itemCount = 1;
    name.clear();
    SetCursorVisible(true);
}

// Text over the 12-byte limit is kept whole in the name and only its display is cut. A longer name
// loaded from the hero therefore survives Ok, but takes no more characters until enough are
// deleted.
void TOrvNameViewWindow::SetText(const std::string& text) {
    name = text;
    for (size_t p = 0; p < name.size();) {
        const int32_t n = NameCharLength(name, p);
        // A length of 0 would never advance the loop, so the text is cut here and the walk ends.
        if (n == 0) {
            name.resize(p);
            break;
        }
        p += static_cast<size_t>(n);
    }
    const int32_t shown = std::min(static_cast<int32_t>(name.size()), kNameBytes);
    // Each byte takes half a cell.
    leftMargin = 8 * shown + 48;
    Refresh();
}

void TOrvNameViewWindow::Refresh() {
    TOrvWindow::Refresh();
    int32_t p = 0;
    while (p < static_cast<int32_t>(name.size())) {
        const int32_t n = NameCharLength(name, static_cast<size_t>(p));
        if (n == 0 || p + n > kNameBytes) break;
        DrawText(48 + 8 * p, 8, name.substr(static_cast<size_t>(p), static_cast<size_t>(n)), 0, true);
        p += n;
    }
    // Fills the rest of the 12 bytes. After an odd length a half-width "_" completes the cell
    // first: three typed bytes give "_" at byte 3, then full-width lines at 4, 6, 8 and 10.
    while (p < kNameBytes) {
        if (p % 2 == 0) {
            DrawText(48 + 8 * p, 8, kLowLine, 0, true);
            p += 2;
        } else {
            DrawText(48 + 8 * p, 8, "_", 0, true);
            ++p;
        }
    }
}

// ---- TOrvNameInputWindow

const std::string* TOrvNameInputWindow::Cell(int32_t page, int32_t row, int32_t column) {
    if (page < 0 || page >= kPages || row < 0 || row >= kRows || column < 0 || column >= kColumns)
        return nullptr;
    const size_t i = static_cast<size_t>(90 * page + 10 * row + column);
    return Table().present[i] ? &Table().text[i] : nullptr;
}

void TOrvNameInputWindow::Setup() {
    TOrvWindow::Setup(32, 72, 256, 160, false);
    leftMargin = 8;
    topMargin = 8;
    itemWidth = 12;
    itemHeight = 16;
    itemCount = 1;
    cursorColumn = cursorRow = 0;
    page = 0;
    SetActive(true);
}

// Any value but 1 selects the first page. The cursor stays where it is.
void TOrvNameInputWindow::SetPage(int32_t page_) {
    page = page_ == 1 ? 1 : 0;
    Refresh();
}

void TOrvNameInputWindow::SetCursorCell(int32_t column, int32_t row) {
    // Done while the margins and item width still describe the old cell; the lines below overwrite
    // them.
    RedrawItem(cursor, false);
    cursorColumn = column;
    cursorRow = row;
    leftMargin = CellX(column);
    topMargin = 16 * row + 8;
    const std::string* cell = CurrentCell();
    // Labels start with '<' and get a cursor three times as wide, which still ends before the next
    // label: column 6 starts at 158 and ends at 194, column 8 starts at 206.
    itemWidth = cell && !cell->empty() && (*cell)[0] == '<' ? 36 : 12;
    blinkCounter = 0;
}

void TOrvNameInputWindow::Refresh() {
    TOrvWindow::Refresh();
    for (int32_t row = 0; row < kRows; ++row)
        for (int32_t column = 0; column < kColumns; ++column)
            if (const std::string* cell = Cell(page, row, column))
                DrawText(CellX(column), 16 * row + 8, *cell, 0, true);
}

void TOrvNameInputWindow::Update() {
    TOrvWindow::Update();
    if (!IsReady() || !active) return;
    int32_t row = cursorRow, column = cursorColumn;
    const bool right = Repeated(mbRight), left = Repeated(mbLeft);
    if (Repeated(mbDown)) row = (row + 1) % kRows;
    if (Repeated(mbUp)) row = (row + kRows - 1) % kRows;
    if (right) column = (column + 1) % kColumns;
    if (left) column = (column + kColumns - 1) % kColumns;
    // Only columns 7 and 9 of the last row are unset. A sideways move steps over them in the same
    // direction, so right from 6 gives 8 and right from 8 wraps to 0. A vertical move onto one
    // falls back a column, from 7 to 6 or from 9 to 8.
    if (!Cell(page, row, column)) {
        if (right) column = (column + 1) % kColumns;
        if (left) column = (column + kColumns - 1) % kColumns;
        if (!Cell(page, row, column)) column = (column + kColumns - 1) % kColumns;
    }
    if (row == cursorRow && column == cursorColumn) return;
    PlaySystemSound(1);
    SetCursorCell(column, row);
}

// ---- TOrvNameScene

void TOrvNameScene::Reset() {
    // Also returns the caller's settings to their defaults, so they have to be filled in again for
    // every entry.
    TOrvScene::Reset();
    opened = false;
    faceWindow.Close();
    viewWindow.Close();
    inputWindow.Close();
    faceSheet.Clear();
    heroId = 0;
    page = 0;
    keepName = false;
}

void TOrvNameScene::Open() {
    TOrvgPlayerItem& hero = HeroRoster->GetById(heroId);
    const std::string face = hero.GetFaceName();
    if (!face.empty()) {
        const int32_t index = hero.GetFaceIndex();
        faceSheet.SetSize(48, 48);
        faceSheet.Transparent = true;
        // An index outside the file leaves the cell blank; a huge one must not overflow the row.
        const int64_t top = std::clamp<int64_t>(int64_t{48} * (index / 4), -48, int64_t{1} << 30);
        // Faces lie four to a row, 48 pixels square: index 5 is read from x 48, y 48.
        faceSheet.LoadFromFileAt(FindAssetFile(face, "FaceSet", ImageExtensions), 48 * (index % 4),
                                 static_cast<int32_t>(top), true);
    }
    if (TSorvikBoard* board = GameDisplay->Board()) board->Clear();
    GameDisplay->Present();
    opened = true;
    faceWindow.Setup(32, 8, 64, 64, false);
    viewWindow.Setup();
    inputWindow.Setup();
    // Page and text are set after the Setup calls, which reset the page to 0 and empty the name.
    inputWindow.SetPage(page);
    viewWindow.SetText(keepName ? hero.GetName() : std::string());
    FadeIn(20);
}

void TOrvNameScene::Leave() {
    FadeOut(20);
    if (TSorvikBoard* board = GameDisplay->Board()) board->Clear();
    GameDisplay->Present();
    // Clears the opened flag, so the next Update of this scene opens it afresh.
    Reset();
    GameSystem->sceneNumber = 0;
}

void TOrvNameScene::Update() {
    if (!opened) Open();
    faceWindow.Update();
    viewWindow.Update();
    inputWindow.Update();
    if (Pressed(mbDecision)) {
        const int32_t column = inputWindow.cursorColumn, row = inputWindow.cursorRow;
        const std::string& name = viewWindow.name;
        // Ok and the page label are handled before the general cell case, which would otherwise
        // type their text into the name.
        if (row == TOrvNameInputWindow::kLastRow && column == TOrvNameInputWindow::kOkColumn) {
            PlaySystemSound(2);
            TOrvgPlayerItem& hero = HeroRoster->GetById(heroId);
            if (!name.empty()) {
                hero.SetName(name);
                Leave();
                return;
            }
            // Ok on an empty name brings back the hero's present name and stays in the scene, so a
            // second Ok can accept it.
            viewWindow.SetText(hero.GetName());
        } else if (row == TOrvNameInputWindow::kLastRow && column == TOrvNameInputWindow::kPageColumn) {
            PlaySystemSound(2);
            inputWindow.SetPage(1 - inputWindow.page);
        } else if (const std::string* cell = inputWindow.CurrentCell()) {
            // Refused when the character would not fit the name's six cells.
            if (static_cast<int32_t>(name.size() + cell->size()) > kNameBytes) {
                PlaySystemSound(4);
            } else {
                PlaySystemSound(2);
                viewWindow.SetText(name + *cell);
                // A full name moves the cursor to Ok, so the next press of the decision button
                // confirms it.
                if (static_cast<int32_t>(viewWindow.name.size()) == kNameBytes)
                    inputWindow.SetCursorCell(TOrvNameInputWindow::kOkColumn, TOrvNameInputWindow::kLastRow);
            }
        }
    }
    if (Pressed(mbCancel)) {
        PlaySystemSound(3);
        const std::string& name = viewWindow.name;
        // The last character, one byte or two.
        size_t last = 0;
        for (size_t p = 0; p < name.size();) {
            last = p;
            // Advances at least one byte, so the walk ends even where the length is 0.
            p += static_cast<size_t>(std::max(NameCharLength(name, p), 1));
        }
        if (!name.empty()) viewWindow.SetText(name.substr(0, last));
    }
}

void TOrvNameScene::Draw() {
    if (!opened || !GameDisplay->Board()) return;
    TSorvikBoard& board = *GameDisplay->Board();
    const TPaletteEntry c = GameSystem->SystemGraphic().GetBackColor();
    board.FillRect(Rect(0, 0, board.Width(), board.Height()), c.peRed, c.peGreen, c.peBlue);
    faceWindow.Draw();
    viewWindow.Draw();
    inputWindow.Draw();
    // Drawn after the windows so the face lies on top of its frame, 8 pixels in from the window's
    // corner at (32, 8).
    board.Draw(40, 16, faceSheet, faceSheet.GetBounds());
}
