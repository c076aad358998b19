/*
 * Runs and draws the game's text windows: scrolling lists, gold and help lines, item and skill
 * lists, and the message window with typed text, choices and number input. Setup sizes the sheets
 * and resets counts and margins, so callers set their own afterwards; Refresh paints the items
 * into contentsSheet. Cells are put together in windowSheet from background, cursor and contents.
 * Update moves animation, cursor and typing on, and Draw puts the result on the board. Party and
 * hero values come through Data().
 */
#include "scenes/GameWindows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "database/DataBaseObj.h"
#include "database/OD_Battle.h"
#include "database/OD_Item.h"
#include "database/OD_Skill.h"
#include "database/OD_Vocabulary.h"
#include "database/StringTable.h"
#include "engine/GR_System.h"
#include "engine/MultiInput.h"
#include "engine/SorvikDraw.h"
#include "platform/Files.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Party.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_System.h"

TOrvWindowData* GameWindowData = nullptr;

namespace {

using Files::IsLeadByte;

// Gives 0 past the end, so the parsers can look a byte ahead without a length check; 0 matches
// none of the codes they test for.
uint8_t ByteAt(const std::string& s, size_t i) {
    return i < s.size() ? static_cast<uint8_t>(s[i]) : 0;
}

char Upper(uint8_t b) {
    return static_cast<char>(b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
}

int32_t SceneNumber() {
    return GameSystem ? GameSystem->sceneNumber : 0;
}

bool SmallBattleWindows() {
    return SceneNumber() == 2 && DbBattleSettings && DbBattleSettings->SmallWindows();
}

// The values are passed on as system sound numbers, so they must not be renumbered.
enum TWindowSound { wsCursor = 1, wsDecision = 2, wsCancel = 3, wsBuzzer = 4 };

void PlayWindowSound(TWindowSound s) {
    if (GameSystem) TOrvgSystem::PlaySound(GameSystem->GetSystemSound(s));
}

bool Pressed(int button) {
    return GameInput && GameInput->IsPressed(button);
}

bool Repeated(int button) {
    return GameInput && GameInput->IsRepeated(button);
}

std::string Format(const char* format, int32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string ItemName(int32_t id) {
    return DbItems ? DbItems->ById(id).name : std::string();
}

std::string Currency() {
    return DbVocabulary ? DbVocabulary->currency : std::string();
}

// The battle windows' place: above or below the battlers, by the battle layout.
void SetupBattleList(TOrvWindow& w) {
    // The small window starts 12 lower and is 12 shorter, so both sizes end on the same line: 160
    // + 80 and 172 + 68 are both 240.
    const int32_t y = DbBattleSettings && DbBattleSettings->layout == 2 ? 64 : 160;
    if (DbBattleSettings && DbBattleSettings->SmallWindows())
        w.Setup(0, y + 12, 320, 68, false);
    else
        w.Setup(0, y, 320, 80, false);
}

// The party and heroes of the running game.
class TOrvGameStateData : public TOrvWindowData {
  public:
    // The getters fall back to 0, false, an empty name or a default line when the party or hero is
    // missing, so callers need no checks of their own.
    int32_t Money() override { return GamePartyInfo ? GamePartyInfo->Money : 0; }
    int32_t PartySize() override { return GamePartyInfo ? GamePartyInfo->GetMemberCount() : 0; }
    int32_t PartyMemberId(int32_t index) override {
        return GamePartyInfo ? GamePartyInfo->GetMemberId(index) : 0;
    }
    bool HeroExists(int32_t heroId) override { return Hero(heroId) != nullptr; }
    std::string HeroName(int32_t heroId) override {
        TOrvgPlayerItem* h = Hero(heroId);
        return h ? h->GetName() : std::string();
    }
    int32_t PartyScreenY() override { return PartyScreenYLink ? PartyScreenYLink() : 0; }
    int32_t InventoryCount() override { return GamePartyInfo ? GamePartyInfo->GetItemEntryCount() : 0; }
    int32_t InventoryItemId(int32_t pos) override {
        return GamePartyInfo ? GamePartyInfo->GetItemIdAt(pos) : 0;
    }
    int32_t InventoryItemCount(int32_t pos) override {
        return GamePartyInfo ? GamePartyInfo->GetItemCountAt(pos) : 0;
    }
    bool IsItemUsable(int32_t itemId) override {
        return GamePartyInfo && GamePartyInfo->IsItemUsable(itemId);
    }
    int32_t HeroItemCount(int32_t heroId) override {
        TOrvgPlayerItem* h = Hero(heroId);
        return h ? h->GetItemListCount() : 0;
    }
    int32_t HeroItemId(int32_t heroId, int32_t pos) override {
        TOrvgPlayerItem* h = Hero(heroId);
        return h ? h->GetItemListId(pos) : 0;
    }
    int32_t HeroItemAmount(int32_t heroId, int32_t pos) override {
        TOrvgPlayerItem* h = Hero(heroId);
        return h ? h->GetItemListCount(pos) : 0;
    }
    bool HeroCanUseItem(int32_t heroId, int32_t itemId) override {
        TOrvgPlayerItem* h = Hero(heroId);
        return h && h->CanUseItem(itemId);
    }
    int32_t HeroSkillCount(int32_t heroId) override {
        TOrvgPlayerItem* h = Hero(heroId);
        return h ? h->GetSkillCount() : 0;
    }
    int32_t HeroSkillId(int32_t heroId, int32_t index) override {
        TOrvgPlayerItem* h = Hero(heroId);
        return h ? h->GetSkillId(index) : 0;
    }
    bool HeroCanUseSkill(int32_t heroId, int32_t skillId) override {
        TOrvgPlayerItem* h = Hero(heroId);
        return h && h->CanUseSkill(skillId);
    }
    bool HeroHalvesSpCost(int32_t heroId) override {
        TOrvgPlayerItem* h = Hero(heroId);
        return h && h->HalvesSpCost();
    }
    THeroLine HeroStatus(int32_t heroId) override {
        THeroLine line;
        TOrvgPlayerItem* h = Hero(heroId);
        if (!h) return line;
        line.name = h->GetName();
        line.level = h->GetLevel();
        line.conditionName = h->GetTopConditionName();
        line.conditionColor = h->GetTopConditionColor();
        line.hp = h->Hp;
        line.maxHp = h->GetMaxHp();
        line.sp = h->Sp;
        line.maxSp = h->GetMaxSp();
        return line;
    }

  private:
    static TOrvgPlayerItem* Hero(int32_t heroId) { return HeroRoster ? HeroRoster->Find(heroId) : nullptr; }
};

TOrvWindowData& Data() {
    // An installed GameWindowData goes before the running game's state. It is looked up on each
    // call, so a swap takes effect at once.
    static TOrvGameStateData state;
    return GameWindowData ? *GameWindowData : state;
}
} // namespace

// ---- TOrvWindow

TOrvWindow::TOrvWindow() = default;
TOrvWindow::~TOrvWindow() = default;

int32_t TOrvWindow::RowCount() const {
    // Rounds up, so a partly filled last row counts: 5 items in 2 columns make 3 rows.
    return columns > 0 ? (itemCount + columns - 1) / columns : 0;
}

// The cell's place in windowSheet, counted from topRow and 4 pixels wider than the item on either
// side. With 2 columns and topRow 3, item 9 is in row 4 and shows in the second visible row, right
// column.
void TOrvWindow::GetItemRect(int32_t n, TRect& r) const {
    const int32_t c = std::max(columns, 1);
    r.Left = (n % c) * columnWidth + leftMargin - 4;
    r.Top = (n / c - topRow) * rowHeight + topMargin;
    r.Right = r.Left + itemWidth + 8;
    r.Bottom = r.Top + itemHeight;
}

// The cell's place in contentsSheet, whose rows form a ring of visibleRows + 1 slots. A row keeps
// its slot whatever topRow is, so a scroll paints just the incoming row. With 4 visible rows, row
// 4 uses slot 4 and row 5 reuses slot 0.
void TOrvWindow::GetContentRect(int32_t n, TRect& r) const {
    const int32_t c = std::max(columns, 1);
    r.Left = (n % c) * columnWidth + leftMargin - 4;
    r.Top = ((n / c) % (visibleRows + 1)) * rowHeight + topMargin;
    r.Right = r.Left + itemWidth + 8;
    r.Bottom = r.Top + itemHeight;
}

// Does nothing for windows without a list; Refresh still calls it for them, since Setup sets
// itemCount to visibleRows.
void TOrvWindow::DrawItem(int32_t, int32_t, int32_t) {}

// The sheet has to be transparent, or the empty parts around the text would cover the cursor and
// background in PaintCell.
void TOrvWindow::ClearContents() {
    contentsSheet.Clear();
    contentsSheet.Transparent = true;
}

void TOrvWindow::Setup(int32_t x_, int32_t y_, int32_t width_, int32_t height_, bool animate) {
    x = x_;
    y = y_;
    width = width_;
    height = height_;
    rowHeight = 16;
    topMargin = 8;
    itemHeight = 16;
    if (SmallBattleWindows()) {
        rowHeight = 15;
        topMargin = 3;
        itemHeight = 14;
    }
    // Set columns before the call, as the cell widths come from it: 320 with 2 columns gives cells
    // of 160 and items of 144.
    columns = std::max(columns, 1);
    columnWidth = width / columns;
    // 16 is taken off for the borders: a height of 80 holds 64 / 16 = 4 rows, the small battle
    // height of 68 holds 52 / 15 = 3.
    visibleRows = std::max((height - 16) / rowHeight, 0);
    leftMargin = 8;
    itemWidth = columnWidth - 16;
    // A default for plain windows; list windows store their real count after Setup.
    itemCount = visibleRows;
    cursor = topRow = 0;
    cursorVisible = active = false;
    blinkCounter = frameCounter = 0;

    windowSheet.SetSize(width, height);
    backgroundSheet.SetSize(width, height);
    translucentSheet.SetSize(width, height);
    // One row taller than the window, for the ring's spare slot that takes the incoming row of a
    // scroll.
    contentsSheet.SetSize(width, height + rowHeight);

    const bool translucent = DbBattleSettings && DbBattleSettings->translucentWindows &&
                             (SceneNumber() == 0 || SceneNumber() == 2);
    TOrvSystemGraphic* g = GameSystem ? &GameSystem->SystemGraphic() : nullptr;
    if (g) {
        std::copy_n(g->SystemSheet().Palette(), 256, windowSheet.Palette());
        windowSheet.UpdatePalette();
        if (translucent) {
            // A sheet of unchanged size keeps its pixels: the last page's text would stay inside the frame.
            windowSheet.FillRect(windowSheet.GetBounds(), 0);
            g->PaintWindowFrame(windowSheet, 0, 0, width, height);
        } else {
            g->PaintWindow(windowSheet, 0, 0, width, height);
        }
    }
    // Index 0 copies too.
    windowSheet.Transparent = false;
    // Keeps the empty window. Refresh, PaintCell and ComposeScroll erase with it, so it has to be
    // copied before text or cursor is drawn.
    backgroundSheet.CopyFrom(0, 0, windowSheet.GetBounds(), windowSheet);
    windowSheet.Transparent = true;
    ClearContents();

    if (translucent && g) {
        std::copy_n(g->SystemSheet().Palette(), 256, translucentSheet.Palette());
        translucentSheet.UpdatePalette();
        translucentSheet.Opacity = 160;
        g->PaintWindowBackground(translucentSheet, 0, 0, width, height);
    } else {
        // Black under an opaque window; a sheet kept from a translucent set-up would show through.
        translucentSheet.Clear();
        translucentSheet.Opacity = 255;
    }
    translucentSheet.Transparent = false;

    // Step 8 is full size. A close that has just begun is called off below; one further along runs
    // out in Update without closing, because openingStep is no longer 0.
    openingStep = animate ? 1 : 8;
    if (closingStep == 1) closingStep = 0;
}

void TOrvWindow::SetupAndRefresh(int32_t x_, int32_t y_, int32_t width_, int32_t height_, bool animate) {
    Setup(x_, y_, width_, height_, animate);
    Refresh();
}

// Starts again from the empty window and paints the visible rows; the others are painted when they
// scroll in. No cell gets the cursor here, so it stays away until the next cursor repaint.
void TOrvWindow::Refresh() {
    windowSheet.CopyFrom(0, 0, backgroundSheet.GetBounds(), backgroundSheet);
    ClearContents();
    textPending_ = false;
    for (int32_t k = 0; k < visibleRows * columns; ++k) {
        const int32_t a = topRow * columns + k;
        if (a < itemCount) PaintItem(a);
        RedrawItem(a, false);
    }
}

void TOrvWindow::PaintItem(int32_t n) {
    TRect r;
    GetContentRect(n, r);
    // While the counter is above 0, DrawText leaves the text unmarked, because the code that
    // paints items copies the cells to the window itself.
    ++paintingItems_;
    DrawItem(r.Left + 4, r.Top, n);
    --paintingItems_;
}

// The order matters: the background wipes the cell, the cursor goes on it, and the text comes last
// so that the cursor does not hide it. An inactive window holds its cursor in phase 1 instead of
// blinking.
void TOrvWindow::PaintCell(int32_t n, bool withCursor, int32_t phase) {
    TRect r;
    GetItemRect(n, r);
    windowSheet.CopyFrom(r.Left, r.Top, r, backgroundSheet);
    if (cursorVisible && withCursor && GameSystem)
        GameSystem->SystemGraphic().PaintCursor(windowSheet, r, active ? phase : 1);
    TRect c;
    GetContentRect(n, c);
    windowSheet.CopyFrom(r.Left, r.Top, c, contentsSheet);
}

void TOrvWindow::RedrawItem(int32_t n, bool withCursor) {
    // The phase changes every 10 counts: 0 to 9 give phase 0, 10 to 19 give phase 1.
    PaintCell(n, withCursor, (blinkCounter / 10) % 2);
}

// Brings text that was drawn with drawNow off into the window, once per Draw however many calls
// there were. During a scroll it stands back, since ComposeScroll copies the whole view anyway.
void TOrvWindow::ShowPendingText() {
    if (!textPending_ || scrollOffset != 0) return;
    textPending_ = false;
    // The phase the cursor was last painted in: Update paints it when the counter is a multiple of
    // 10 and counts on.
    const int32_t phase = blinkCounter > 0 ? ((blinkCounter - 1) / 10) % 2 : 0;
    for (int32_t k = 0; k < visibleRows * columns; ++k) {
        const int32_t a = topRow * columns + k;
        PaintCell(a, a == cursor, phase);
    }
}

void TOrvWindow::DrawText(int32_t x_, int32_t y_, const std::string& text, int32_t color, bool drawNow) {
    if (!GameSystem) return;
    GameSystem->SystemGraphic().DrawText(contentsSheet, x_, y_, text, color);
    // At topRow 0 the text is copied to the same coordinates at once. In a scrolled list a
    // contents row can lie elsewhere than its place in the window, so the text then reaches
    // contentsSheet alone.
    if (drawNow && topRow == 0) {
        // A byte is 6 pixels wide, so 5 bytes give a strip of 31. The length is capped before the
        // multiplication to keep the width within 32 bits.
        const TRect strip =
            Bounds(x_, y_ + 2, static_cast<int32_t>(std::min<size_t>(text.size(), 100000)) * 6 + 1, 13);
        windowSheet.CopyFrom(strip.Left, strip.Top, strip, contentsSheet);
    } else if (!drawNow && paintingItems_ == 0) {
        textPending_ = true;
    }
}

void TOrvWindow::MoveCursor() {
    const int32_t count = itemCount;
    if (count <= 0) {
        // Nothing to select; the wrap below would divide by the count.
        cursor = 0;
        return;
    }
    // A single column wraps when the whole list is in view: from item 0 of 4, up gives (0 + 4 - 1)
    // % 4 = 3. A longer list stops at its ends, as a wrap would outrun the single row scrolled
    // below.
    if (columns <= 1) {
        if (count <= visibleRows) {
            if (Repeated(mbDown)) cursor = (cursor + 1) % count;
            if (Repeated(mbUp)) cursor = (cursor + count - 1) % count;
        } else {
            if (Repeated(mbDown)) cursor = std::min(count - 1, cursor + 1);
            if (Repeated(mbUp)) cursor = std::max(0, cursor - 1);
        }
    } else {
        // Down works with an item straight below or with rows still hidden. With 21 items in 2
        // columns and 10 rows in view, item 19 has nothing beneath it, yet 20 < 21 holds and the
        // cursor lands on the last item, 20.
        if (Repeated(mbDown) && (cursor < count - columns || (topRow + visibleRows) * columns < count))
            cursor = std::min(count - 1, cursor + columns);
        if (Repeated(mbUp) && cursor >= columns) cursor = std::max(0, cursor - columns);
        if (Repeated(mbRight)) cursor = std::min(count - 1, cursor + 1);
        if (Repeated(mbLeft)) cursor = std::max(0, cursor - 1);
    }
    if (cursor < 0) cursor = 0;
    if (cursor < topRow * columns)
        ScrollUp();
    else if (cursor >= (topRow + visibleRows) * columns)
        ScrollDown();
}

// The row below the view falls into the spare slot, so it can be painted while the old rows are
// still needed. The slot is wiped even where no item follows, or an old row's text would scroll
// in. The offset first shows the old position, and Update brings it to 0.
void TOrvWindow::ScrollDown() {
    for (int32_t k = 0; k < columns; ++k) {
        const int32_t a = (topRow + visibleRows) * columns + k;
        TRect r;
        GetContentRect(a, r);
        contentsSheet.FillRect(r, 0);
        if (a < itemCount) PaintItem(a);
    }
    ++topRow;
    scrollOffset = -rowHeight;
}

// The row above the view shares the spare slot with the row below it: with 4 visible rows and
// topRow 3, rows 2 and 7 both use slot 2.
void TOrvWindow::ScrollUp() {
    for (int32_t k = 0; k < columns; ++k) {
        const int32_t a = (topRow - 1) * columns + k;
        if (a < 0) continue;
        TRect r;
        GetContentRect(a, r);
        contentsSheet.FillRect(r, 0);
        if (a < itemCount) PaintItem(a);
    }
    --topRow;
    scrollOffset = rowHeight;
}

// Rebuilds the view from one or two strips of the ring, since the visible part may run over its
// end. With 4 rows of 16 the ring is 80 high; at topRow 5 and offset -16, s is -16 and becomes 64,
// so 16 lines come from there and the other 48 from the top.
void TOrvWindow::ComposeScroll() {
    textPending_ = false;
    windowSheet.CopyFrom(0, 0, backgroundSheet.GetBounds(), backgroundSheet);
    const int32_t r = rowHeight, v = visibleRows;
    const int32_t ring = r * (v + 1);
    const int32_t d = topRow % (v + 1);
    int32_t s = d * r + scrollOffset;
    // Scrolling down onto ring slot 0, the row leaving the view sits at the ring's end.
    if (s < 0) s += ring;
    const int32_t e = std::min(ring - s, r * v);
    windowSheet.CopyFrom(0, topMargin, Bounds(0, topMargin + s, width, e), contentsSheet);
    const int32_t rest = r * v - e;
    if (rest > 0) windowSheet.CopyFrom(0, topMargin + e, Bounds(0, topMargin, width, rest), contentsSheet);
}

void TOrvWindow::Update() {
    ++frameCounter;
    if (closingStep >= 1 && closingStep <= 8)
        ++closingStep;
    else if (openingStep >= 1 && openingStep <= 7)
        ++openingStep;
    if (closingStep >= 8) {
        // A window set up again during its close has openingStep above 0 and stays open;
        // StartClosing zeroes the step to let the close finish.
        if (openingStep == 0) Close();
        closingStep = 0;
    }
    if (!IsReady() || !cursorVisible) return;
    if (scrollOffset == 0) {
        if (active) {
            const int32_t old = cursor;
            MoveCursor();
            if (cursor != old) {
                PlayWindowSound(wsCursor);
                // The old cell loses its cursor, and the count returns to 0 so that the new cell
                // is painted below at once instead of up to 10 updates later.
                RedrawItem(old, false);
                blinkCounter = 0;
            }
        }
        if (blinkCounter % 10 == 0) RedrawItem(cursor, true);
        ++blinkCounter;
    }
    // A scroll begun by MoveCursor above takes its first step in the same update. A row of 16
    // needs 4 updates, and the cursor keys wait until it is done.
    if (scrollOffset != 0) {
        if (scrollOffset > 0)
            scrollOffset = std::max(0, scrollOffset - 4);
        else
            scrollOffset = std::min(0, scrollOffset + 4);
        if (scrollOffset == 0) {
            // The composed view has no cursor; with the count at 0 the next Update paints it.
            ComposeScroll();
            blinkCounter = 0;
            RedrawItem(cursor, false);
        }
    }
}

TRect TOrvWindow::DrawnRect() const {
    // The share of the height cut off at the top and again at the bottom: 0 when open, 0.5 when
    // shut. A height of 80 at openingStep 4 gives (1 - 3 / 7) * 0.5, about 0.286, so 22 lines go
    // on either side and 36 remain.
    double s = 0.5;
    if (closingStep == 8)
        s = 0.5;
    else if (closingStep >= 1 && closingStep <= 7)
        s = closingStep / 7.0 * 0.5;
    else if (openingStep >= 1 && openingStep <= 8)
        s = (1.0 - (openingStep - 1) / 7.0) * 0.5;
    const int32_t shrink = static_cast<int32_t>(std::trunc(height * s));
    TRect dest = Rect(x, y + shrink, x + width, y + height - shrink);
    // Fully squeezed, the window still shows as one line.
    if (dest.Bottom <= dest.Top) dest.Bottom = dest.Top + 1;
    return dest;
}

void TOrvWindow::Draw() {
    if (!IsVisible() || !GameDisplay || !GameDisplay->Board()) return;
    TSorvikBoard& board = *GameDisplay->Board();
    // Pending text and scrolling are settled in windowSheet before it is stretched to the board.
    ShowPendingText();
    if (scrollOffset != 0) ComposeScroll();
    const TRect dest = DrawnRect();
    // The translucent sheet goes underneath the frame and text. The message transparency setting
    // removes it from any window, not just the message.
    if (!GameSystem || GameSystem->messageTransparent == 0)
        board.StretchDraw(dest, translucentSheet, translucentSheet.GetBounds());
    board.StretchDraw(dest, windowSheet, windowSheet.GetBounds());
    DrawScrollArrows(board);
}

void TOrvWindow::DrawScrollArrows(TSorvikBoard& board) const {
    // The arrows blink, 20 updates on and 20 off, and each needs hidden rows on its side.
    if (!GameSystem || (frameCounter / 20) % 2 != 0) return;
    TOrvSystemGraphic& g = GameSystem->SystemGraphic();
    if (topRow > 0) g.DrawUpArrow(board, x + width / 2 - 8, y);
    if ((topRow + visibleRows) * columns < itemCount)
        g.DrawDownArrow(board, x + width / 2 - 8, y + height - 8);
}

// Starts the shrinking and returns with the window still on screen. Seven updates take closingStep
// from 1 to 8, and the last of them calls Close.
void TOrvWindow::StartClosing() {
    if (!IsVisible()) return;
    Refresh();
    SetCursorVisible(false);
    openingStep = 0;
    closingStep = 1;
}

void TOrvWindow::Close() {
    // Hiding the cursor repaints a cell, so it comes before the sheets give up their pixels. Setup
    // sizes them again.
    SetCursorVisible(false);
    openingStep = closingStep = 0;
    windowSheet.FreePixels();
    backgroundSheet.FreePixels();
    contentsSheet.FreePixels();
    translucentSheet.FreePixels();
}

void TOrvWindow::SetCursor(int32_t n) {
    RedrawItem(cursor, false);
    // In an empty list this gives -1, which the check below turns into 0.
    cursor = n >= itemCount ? itemCount - 1 : n;
    // Positions kept in saves or set by scenes may lie outside the list.
    if (cursor < 0) cursor = 0;
    const int32_t row = cursor / std::max(columns, 1);
    // Scrolls just far enough: with 4 visible rows, row 6 puts topRow at 3. The new cell gets its
    // cursor when Update next paints it, not here.
    if (row < topRow)
        SetTopRow(row);
    else if (row >= topRow + visibleRows)
        SetTopRow(row - visibleRows + 1);
}

void TOrvWindow::SetTopRow(int32_t row) {
    topRow = std::clamp(row, 0, std::max(RowCount() - 1, 0));
    Refresh();
}

void TOrvWindow::SetCursorVisible(bool on) {
    cursorVisible = on;
    // Hiding the cursor also stops input, but showing it again does not make the window active.
    if (!on) active = false;
    blinkCounter = 0;
    RedrawItem(cursor, true);
}

void TOrvWindow::SetActive(bool on) {
    // Deactivating leaves the cursor on show, held still by PaintCell; activating also shows it.
    active = on;
    if (on) cursorVisible = true;
    blinkCounter = 0;
    RedrawItem(cursor, true);
}

// ---- TOrvGoldWindow

void TOrvGoldWindow::Refresh() {
    // The base Refresh wipes the contents, so it has to go before the text.
    TOrvWindow::Refresh();
    if (!IsReady()) return;
    const std::string word = Currency();
    const int32_t l = static_cast<int32_t>(word.size());
    const int32_t money = Data().Money();
    // Aligned to the right at 6 pixels a byte: the six places of the number take 36 and end where
    // the currency word starts. A width of 88 and a one-byte word give 38 and 74.
    DrawText(width - 6 * l - 44, 8, Format("%6d", money), 0, true);
    DrawText(width - 6 * l - 8, 8, word, 1, true);
}

void TOrvGoldWindow::Update() {
    const bool wasReady = IsReady();
    TOrvWindow::Update();
    // Refresh leaves the amount out until the window is ready, so a change of readiness calls for
    // another one.
    if (IsReady() != wasReady) Refresh();
}

// ---- TOrvHelpWindow

void TOrvHelpWindow::Refresh() {
    TOrvWindow::Refresh();
    DrawText(8, 8, text_, 0, true);
}

void TOrvHelpWindow::Close() {
    // With the old text gone, SetText takes the same words as new after reopening and paints them.
    text_.clear();
    TOrvWindow::Close();
}

void TOrvHelpWindow::SetText(const std::string& text) {
    std::string t = text;
    // Steps over both bytes of a double-byte character, so just single-byte spaces become 0x01,
    // the code that the message window advances by 3 pixels instead of 6.
    for (size_t i = 0; i < t.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>(t[i]);
        if (IsLeadByte(b))
            ++i;
        else if (b == 0x20)
            t[i] = '\x01';
    }
    // Compared after the replacement, because text_ holds the replaced form. The early return
    // keeps the calls made on each update from repainting.
    if (t == text_) return;
    text_ = t;
    Refresh();
}

// ---- TOrvItemWindow

void TOrvItemWindow::Open(int32_t heroId_) {
    heroId = heroId_;
    // Set before Setup, which works out the cell width from it.
    columns = 2;
    // Refreshed too: an unchanged text would otherwise leave the new help window blank.
    helpWindow.SetupAndRefresh(0, 0, 320, 32, false);
    int32_t count = 0;
    if (SceneNumber() == 1) {
        Setup(0, 32, 320, 208, false);
        count = Data().InventoryCount();
    } else {
        SetupBattleList(*this);
        count = Data().HeroItemCount(heroId);
    }
    // Setup has put visibleRows into itemCount, so the real count goes in after it.
    itemCount = listedCount = std::max(count, 0);
    SetActive(true);
    Refresh();
    UpdateHelp();
}

int32_t TOrvItemWindow::ItemIdAt(int32_t pos) const {
    // A hero id of 0 or less stands for the party's inventory.
    return heroId <= 0 ? Data().InventoryItemId(pos) : Data().HeroItemId(heroId, pos);
}

void TOrvItemWindow::DrawItem(int32_t x_, int32_t y_, int32_t n) {
    if (n >= listedCount) return;
    TOrvWindowData& d = Data();
    int32_t id, count;
    bool usable;
    if (heroId <= 0) {
        id = d.InventoryItemId(n);
        count = d.InventoryItemCount(n);
        usable = d.IsItemUsable(id);
    } else {
        id = d.HeroItemId(heroId, n);
        count = d.HeroItemAmount(heroId, n);
        usable = d.HeroCanUseItem(heroId, id);
    }
    if (id <= 0) return;
    // Colour 3 marks what cannot be used. The count starts at 120, and its four characters of 6
    // pixels fill the item width of 144.
    const int32_t c = usable ? 0 : 3;
    DrawText(x_, y_, ItemName(id), c, false);
    DrawText(x_ + 120, y_, Format(": %2d", count), c, false);
}

void TOrvItemWindow::UpdateHelp() {
    // In an empty list the cursor is 0 and not below a count of 0, so the help line is blanked
    // without asking for an item.
    const int32_t id = cursor < listedCount ? CurrentItemId() : 0;
    if (id <= 0 || !DbItems)
        helpWindow.SetText("");
    else
        helpWindow.SetText(DbItems->ById(id).description);
}

void TOrvItemWindow::Update() {
    TOrvWindow::Update();
    if (IsReady()) UpdateHelp();
}

void TOrvItemWindow::Draw() {
    TOrvWindow::Draw();
    helpWindow.Draw();
}

void TOrvItemWindow::Close() {
    helpWindow.Close();
    TOrvWindow::Close();
}

int32_t TOrvItemWindow::CurrentItemId() const {
    return ItemIdAt(cursor);
}

// Tells that the cursor is on a listed item with a real id; whether the item can be used is not
// checked here.
bool TOrvItemWindow::IsValidChoice(int32_t itemId) const {
    return itemId > 0 && cursor < listedCount;
}

// ---- TOrvSkillWindow

void TOrvSkillWindow::Open(int32_t heroId_, int32_t battleCommandId) {
    heroId = heroId_;
    // Cleared on each opening, or the filter of an earlier battle command would narrow this list
    // too.
    filteredSkills.clear();
    filtered = false;
    columns = 2;
    helpWindow.SetupAndRefresh(0, 0, 320, 32, false);
    const int32_t learned = std::max(Data().HeroSkillCount(heroId), 0);
    if (SceneNumber() == 1) {
        heroLineWindow.Setup(0, 32, 320, 32, false);
        Setup(0, 64, 320, 176, false);
        // Has to follow the hero line's Setup, which clears its text sheet.
        DrawHeroLine();
        itemCount = learned;
    } else {
        SetupBattleList(*this);
        itemCount = learned;
        const TOrvBattleCMDItem* command =
            DbBattleSettings ? DbBattleSettings->commands.Find(battleCommandId) : nullptr;
        if (command && command->kind == TOrvBattleCMDItem::ckSkillKind) {
            // k counts the skill-kind commands ahead of the chosen one, and that place selects the
            // skills: the first such command lists kind 4, the second kind 5. Reordering the
            // commands in the database therefore changes which skills they show.
            int32_t k = 0;
            for (int i = 0; i < DbBattleSettings->commands.Count(); ++i) {
                const TOrvBattleCMDItem* c = DbBattleSettings->commands.TCatalogOf::Items(i);
                if (c == command) break;
                if (c && c->kind == TOrvBattleCMDItem::ckSkillKind) ++k;
            }
            filtered = true;
            for (int32_t i = 0; i < learned; ++i) {
                const int32_t id = Data().HeroSkillId(heroId, i);
                const TOrvSkillItem* skill = DbSkills ? DbSkills->Find(id) : nullptr;
                if (skill && skill->kind >= 4 && skill->kind == 4 + k) filteredSkills.push_back(id);
            }
            itemCount = static_cast<int32_t>(filteredSkills.size());
        }
    }
    SetActive(true);
    Refresh();
    UpdateHelp();
}

void TOrvSkillWindow::DrawHeroLine() {
    const TOrvWindowData::THeroLine h = Data().HeroStatus(heroId);
    TOrvWindow& w = heroLineWindow;
    const TOrvVocabulary* v = DbVocabulary;
    w.DrawText(8, 8, h.name, 0, true);
    w.DrawText(88, 8, v ? v->levelShort : std::string(), 1, true);
    w.DrawText(100, 8, Format("%2d", h.level), 0, true);
    w.DrawText(132, 8, h.conditionName, h.conditionColor, true);
    w.DrawText(186, 8, v ? v->hpShort : std::string(), 1, true);
    w.DrawText(258, 8, v ? v->spShort : std::string(), 1, true);
    // HP of 0 gets colour 5, a quarter or less colour 4: 25 of 100 gives 100 <= 100, while 26
    // stays normal. The product is made in 64 bits so that large values do not overflow. A maximum
    // SP of 0 keeps the normal colour.
    const int32_t hpColor = h.hp <= 0 ? 5 : (int64_t{h.hp} * 4 <= h.maxHp ? 4 : 0);
    const int32_t spColor = h.maxSp > 0 && int64_t{h.sp} * 4 <= h.maxSp ? 4 : 0;
    w.DrawText(198, 8, Format("%4d", h.hp), hpColor, true);
    w.DrawText(270, 8, Format("%3d", h.sp), spColor, true);
    w.DrawText(222, 8, Format("/%4d", h.maxHp), 0, true);
    w.DrawText(288, 8, Format("/%3d", h.maxSp), 0, true);
}

int32_t TOrvSkillWindow::SkillIdAt(int32_t index) const {
    if (filtered) {
        // Outside the filtered list the id is 0, which DrawItem takes as nothing to draw.
        if (index < 0 || index >= static_cast<int32_t>(filteredSkills.size())) return 0;
        return filteredSkills[static_cast<size_t>(index)];
    }
    return Data().HeroSkillId(heroId, index);
}

// Searches the list as shown, so a skill that the filter left out is not found and the cursor
// stays where it is.
void TOrvSkillWindow::SelectSkill(int32_t skillId) {
    for (int32_t i = 0; i < itemCount; ++i) {
        if (SkillIdAt(i) == skillId) {
            SetCursor(i);
            return;
        }
    }
}

void TOrvSkillWindow::DrawItem(int32_t x_, int32_t y_, int32_t n) {
    const int32_t id = SkillIdAt(n);
    if (id <= 0 || !DbSkills) return;
    TOrvWindowData& d = Data();
    const TOrvSkillItem& skill = DbSkills->ById(id);
    const int32_t maxSp = d.HeroStatus(heroId).maxSp;
    // The cost depends on the hero's maximum SP and on halving, so the same skill can show
    // different numbers for two heroes.
    const int32_t cost = skill.GetSpCost(maxSp, d.HeroHalvesSpCost(heroId));
    const int32_t c = d.HeroCanUseSkill(heroId, id) ? 0 : 3;
    DrawText(x_, y_, skill.name, c, false);
    DrawText(x_ + 120, y_, Format("-%3d", cost), c, false);
}

void TOrvSkillWindow::UpdateHelp() {
    const TOrvSkillItem* skill = nullptr;
    if (cursor < itemCount && DbSkills) skill = DbSkills->Find(SkillIdAt(cursor));
    helpWindow.SetText(skill ? skill->description : std::string());
}

void TOrvSkillWindow::Update() {
    TOrvWindow::Update();
    if (IsReady()) UpdateHelp();
}

void TOrvSkillWindow::Draw() {
    TOrvWindow::Draw();
    helpWindow.Draw();
    heroLineWindow.Draw();
}

void TOrvSkillWindow::Close() {
    helpWindow.Close();
    heroLineWindow.Close();
    TOrvWindow::Close();
}

// ---- TOrvMessageWindow

TOrvMessageWindow::TOrvMessageWindow() {
    if (GameSystem) position = GameSystem->messagePosition;
}

bool TOrvMessageWindow::FaceOnLeft() const {
    return GameSystem && GameSystem->IsFaceShown() && GameSystem->faceRight == 0;
}

// Has to follow Setup, which sets itemCount to visibleRows; FinishLine would take that for
// choices. Speed and the opened flag are left alone.
void TOrvMessageWindow::ResetPage() {
    lines.clear();
    columns = 1;
    itemCount = 0;
    leftMargin = 14;
    itemWidth = width - 28;
    lineIndex = bytePosition = pen = 0;
    color = 0;
    wait = 0;
    keyWait = closeWithoutKey = false;
    cancelChoice = 0;
    result = nullptr;
    numberValue = digits = variableId = 0;
    innMode = false;
}

void TOrvMessageWindow::Open() {
    if (SceneNumber() != 0) {
        position = 0;
        Setup(0, 0, 320, 80, false);
    } else {
        position = std::clamp(GameSystem ? GameSystem->messagePosition : 2, 0, 2);
        if (GameSystem && GameSystem->messageAutoPlace) {
            const int32_t hy = Data().PartyScreenY();
            // Keeps the window clear of the party. A middle setting goes to the top when the
            // party's Y is 120 or more, else to the bottom. The other settings go to the bottom up
            // to 112 and to the top from 152; in between, at 130 for example, the setting stands.
            if (position == 1)
                position = hy >= 120 ? 0 : 2;
            else if (hy <= 112)
                position = 2;
            else if (hy > 151)
                position = 0;
        }
        // The three places are 80 apart: 0, 80 and 160. The first page opens animated; opened
        // stays set until Close, so the pages after it start at full size.
        Setup(0, 80 * position, 320, 80, !opened);
        opened = true;
        if (GameSystem && GameSystem->messageTransparent == 1) {
            // Both sheets are emptied, since erasing copies from backgroundSheet and would bring
            // the frame back.
            windowSheet.FillRect(windowSheet.GetBounds(), 0);
            backgroundSheet.FillRect(backgroundSheet.GetBounds(), 0);
        }
    }
    ResetPage();
    speed = 1;
}

void TOrvMessageWindow::OpenForBattle() {
    position = 0;
    Setup(0, 0, 320, 32, false);
    ResetPage();
    speed = 0;
}

// Without an opening bracket it returns -1 and leaves pos alone. "[12]" gives 12 and steps past
// the bracket, "[]" gives 0, and a long run of digits stops at the largest int.
int32_t TOrvMessageWindow::ReadBracketNumber(const std::string& text, size_t& pos) {
    if (ByteAt(text, pos) != '[' || pos >= text.size()) return -1;
    size_t p = pos + 1;
    int64_t n = 0;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
        n = std::min<int64_t>(n * 10 + (text[p] - '0'), std::numeric_limits<int32_t>::max());
        ++p;
    }
    // A number cut off by the end of the line ends there.
    if (p < text.size() && text[p] == ']') ++p;
    pos = p;
    return static_cast<int32_t>(n);
}

void TOrvMessageWindow::AddLine(const std::string& text) {
    // A fifth line is dropped. Names, variables and the narrow space are resolved here with the
    // values of this moment; colour, speed and pause codes stay in the line for TypeStep.
    if (lines.size() >= 4) return;
    // A gold code at the very start opens the gold window now, before any typing.
    if (lines.empty() && text.size() >= 2 && text[0] == '\\' && text[1] == '$') ShowGold();
    std::string out;
    size_t p = 0;
    while (p < text.size()) {
        const uint8_t b = ByteAt(text, p);
        if (b == '\\' && p + 1 < text.size()) {
            const char code = Upper(ByteAt(text, p + 1));
            if (code == 'N') {
                p += 2;
                int32_t id = ReadBracketNumber(text, p);
                TOrvWindowData& d = Data();
                // Number 0 means the first member of the party.
                if (id == 0 && d.PartySize() > 0) id = d.PartyMemberId(0);
                if (!d.HeroExists(id)) RaiseMessage(msg::HeroMissing);
                out += d.HeroName(id);
                continue;
            }
            if (code == 'V') {
                p += 2;
                const int32_t id = ReadBracketNumber(text, p);
                out += std::to_string(GameSystem ? GameSystem->GetVariable(id) : 0);
                continue;
            }
            if (code == '\\') {
                // Kept doubled, because TypeStep would read a single backslash as the start of a
                // code.
                out += "\\\\";
                p += 2;
                continue;
            }
            if (code == '_') {
                out += '\x01';
                p += 2;
                continue;
            }
        }
        // A double-byte character is copied whole, so a trail byte equal to a backslash is not
        // taken for a code.
        const size_t n = IsLeadByte(b) && p + 1 < text.size() ? 2 : 1;
        out.append(text, p, n);
        p += n;
    }
    lines.push_back(out);
}

void TOrvMessageWindow::AddChoice(const std::string& text) {
    // Puts the first cursor row level with the first choice: after one line of text topMargin is
    // 24. Later choices must not move it.
    if (itemCount == 0) topMargin = LineCount() * 16 + 8;
    AddLine("  " + text);
    ++itemCount;
}

void TOrvMessageWindow::ShowGold() {
    if (SceneNumber() != 0) return;
    // An open gold window is left as it is. One whose close has just begun is set up again at full
    // size.
    if (goldWindow.IsVisible() && goldWindow.closingStep == 0) return;
    bool animate = true;
    if (goldWindow.closingStep == 1) {
        goldWindow.Close();
        animate = false;
    }
    // Takes the edge away from the message: the bottom, 208 + 32 = 240, when the message is at the
    // top, and otherwise the top.
    goldWindow.SetupAndRefresh(232, position == 0 ? 208 : 0, 88, 32, animate);
}

void TOrvMessageWindow::Update() {
    if (!IsVisible()) return;
    TOrvWindow::Update();
    goldWindow.Update();
    // Typing and keys wait for the full size. StartClosing sets openingStep to 0, so this also
    // shuts out keys during the close.
    if (openingStep != 8) return;
    if (wait > 0) {
        --wait;
        return;
    }
    if (keyWait) {
        if (!Pressed(mbDecision) && !Pressed(mbCancel)) return;
        keyWait = false;
    }
    instant_ = TestPlayMode && GameInput && GameInput->IsHeld(mbShift);
    if (lineIndex < LineCount()) {
        // TypeStep returns true while more may be typed in this update, and false when this
        // update's share is done.
        while (lineIndex < LineCount() && TypeStep()) {
        }
        return;
    }
    UpdateAllTyped();
}

bool TOrvMessageWindow::TypeStep() {
    const std::string& line = lines[static_cast<size_t>(lineIndex)];
    size_t p = static_cast<size_t>(bytePosition);
    // Set anew at the start of a line, so instant typing switched on by a code does not carry over
    // to the next line.
    if (p == 0) instant_ = TestPlayMode && GameInput && GameInput->IsHeld(mbShift);
    if (p >= line.size()) return FinishLine(0);
    const uint8_t b = ByteAt(line, p);
    if (b == '\\' && p + 1 < line.size()) {
        const char code = Upper(ByteAt(line, p + 1));
        if (code == 'C' || code == 'S') {
            size_t q = p + 2;
            const int32_t n = ReadBracketNumber(line, q);
            bytePosition = static_cast<int32_t>(q);
            if (code == 'C') {
                // A missing number arrives as -1, which leaves the colour unchanged but sets the
                // speed to 1.
                if (n >= 0 && n < TOrvSystemGraphic::TextColors) color = n;
            } else {
                speed = std::clamp(n, 1, 20);
            }
            return true;
        }
        if (code == '\\') {
            // The second backslash is typed as a character.
            ++bytePosition;
            return TypeChunk();
        }
        switch (code) {
        case '!':
            keyWait = true;
            frameCounter = 0;
            break;
        case '.':
            // Taking the larger value keeps a longer wait that is already running.
            if (!instant_) wait = std::max(wait, 15);
            break;
        case '|':
            if (!instant_) wait = std::max(wait, 60);
            break;
        case '<':
            instant_ = false;
            break;
        case '>':
            instant_ = true;
            break;
        case '^':
            closeWithoutKey = true;
            break;
        case '$':
            ShowGold();
            break;
        default:
            break;
        }
        // An unknown code is skipped without drawing. It costs time like the others: at speed 4 it
        // waits 3 updates.
        bytePosition += 2;
        if (instant_) return true;
        wait = std::max(wait, speed - 1);
        return false;
    }
    return TypeChunk();
}

// Types one double-byte character, or up to two single bytes, and moves bytePosition and pen past
// them. Returns as TypeStep does.
bool TOrvMessageWindow::TypeChunk() {
    const std::string& line = lines[static_cast<size_t>(lineIndex)];
    const size_t p = static_cast<size_t>(bytePosition);
    if (p >= line.size()) return FinishLine(0);
    const uint8_t b = ByteAt(line, p);
    size_t n = 1;
    if (IsLeadByte(b)) {
        // A lead byte without its trail byte is typed alone.
        n = p + 1 < line.size() ? 2 : 1;
    } else if (p + 1 < line.size()) {
        const uint8_t second = ByteAt(line, p + 1);
        n = 2;
        // The chunk ends before a backslash, so that TypeStep can read the code, and before a
        // double-byte character. A '$' holds on to the byte after it even at slow speeds: "a$b" is
        // typed as "a" and then "$b".
        if (second == '\\' || (second == '$' && b != '$') || IsLeadByte(second)) n = 1;
        if (speed > 1 && b != '$') n = 1;
    }
    const std::string chunk = line.substr(p, n);
    const bool face = GameSystem && GameSystem->IsFaceShown();
    // Text past the limit is left out but still counted, so the typing goes on. The last start is
    // 80 + 226 = 306 beside a left face and 8 + 298 = 306 without a face.
    if (pen <= (face ? 226 : 298))
        DrawText(pen + (FaceOnLeft() ? 80 : 8), 16 * lineIndex + 8, chunk, color, true);
    bytePosition += static_cast<int32_t>(n);
    pen += 6 * static_cast<int32_t>(n);
    // A pair of '$' takes the width of one character, and 0x01 takes half of one.
    if (chunk == "$$") pen -= 6;
    pen -= 3 * static_cast<int32_t>(std::count(chunk.begin(), chunk.end(), '\x01'));
    if (static_cast<size_t>(bytePosition) >= line.size()) return FinishLine(static_cast<int32_t>(n));
    return PaceAfter(static_cast<int32_t>(n));
}

bool TOrvMessageWindow::PaceAfter(int32_t chunkBytes) {
    if (instant_) return true;
    // The speed is the wait after two bytes; one byte waits half of it, rounded down: speed 5
    // gives 5 and 2. Below 2 there is no wait, but still one chunk per update.
    if (speed >= 2) wait = std::max(wait, chunkBytes * speed / 2);
    return false;
}

bool TOrvMessageWindow::FinishLine(int32_t chunkBytes) {
    ++lineIndex;
    bytePosition = pen = 0;
    if (lineIndex < LineCount()) return PaceAfter(chunkBytes);
    frameCounter = 0;
    if (itemCount > 0) {
        // Beside a face the choice cursor is narrowed, and moved right when the face is on the
        // left.
        if (GameSystem && GameSystem->IsFaceShown()) {
            itemWidth = width - 100;
            leftMargin = FaceOnLeft() ? 86 : 14;
        }
        SetActive(true);
    }
    // Lets one update pass before UpdateAllTyped reads the keys.
    wait = 1;
    return false;
}

void TOrvMessageWindow::UpdateAllTyped() {
    if (digits > 0 && !active) {
        // One column per digit, 12 pixels apart, lets the base window's left and right keys move
        // between the digits. With a single row, up and down move nothing there and are free for
        // UpdateNumberInput.
        columns = digits;
        itemCount = digits;
        leftMargin = FaceOnLeft() ? 92 : 20;
        topMargin = LineCount() * 16 + 8;
        itemWidth = 6;
        columnWidth = 12;
        SetActive(true);
    }
    if (active && digits > 0) {
        UpdateNumberInput();
        if (Pressed(mbDecision)) {
            PlayWindowSound(wsDecision);
            if (GameSystem) GameSystem->SetVariable(variableId, numberValue);
            StartClosing();
        }
    } else if (active) {
        if (Pressed(mbDecision)) {
            const int32_t money = Data().Money();
            // The first choice at an inn costs innPrice. Without enough money the window stays
            // open for another choice.
            if (innMode && cursor == 0 && money < innPrice) {
                PlayWindowSound(wsBuzzer);
            } else {
                PlayWindowSound(wsDecision);
                if (result) *result = static_cast<uint8_t>(cursor);
                StartClosing();
            }
        }
        if (Pressed(mbCancel) && cancelChoice > 0) {
            PlayWindowSound(wsCancel);
            // cancelChoice counts from 1, with 0 for no cancelling, while the result counts from 0
            // like the cursor: 2 is stored as 1.
            if (result) *result = static_cast<uint8_t>(cancelChoice - 1);
            StartClosing();
        }
    } else if (closeWithoutKey || Pressed(mbDecision) || Pressed(mbCancel)) {
        StartClosing();
    }
}

std::string TOrvMessageWindow::NumberText() const {
    // More digits than an int holds would overflow the value read back.
    const int32_t n = std::min(digits, 9);
    char text[32];
    // Leading zeros give the places a digit each: 42 in 4 digits becomes "0042".
    std::snprintf(text, sizeof text, "%.*d", n, std::max(numberValue, 0));
    return text;
}

void TOrvMessageWindow::UpdateNumberInput() {
    std::string text = NumberText();
    if (cursor >= 0 && static_cast<size_t>(cursor) < text.size()) {
        char& d = text[static_cast<size_t>(cursor)];
        if (Repeated(mbDown)) {
            // Adding 9 modulo 10 steps down without a negative value: 0 becomes 9. The
            // neighbouring digits are not carried into.
            d = static_cast<char>('0' + (d - '0' + 9) % 10);
            PlayWindowSound(wsCursor);
        }
        if (Repeated(mbUp)) {
            d = static_cast<char>('0' + (d - '0' + 1) % 10);
            PlayWindowSound(wsCursor);
        }
    }
    // Base 10 is named because automatic detection would read the leading zeros as octal.
    numberValue = static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

void TOrvMessageWindow::Draw() {
    if (!IsVisible()) return;
    if (active && digits > 0) {
        const std::string text = NumberText();
        for (int32_t k = 0; k < digits; ++k) {
            TRect c;
            GetContentRect(k, c);
            // Wiped first, or the new digit would lie over the old one.
            contentsSheet.FillRect(c, 0);
            // Drawn now: the base Draw then keeps the cursor cell in the phase painted below.
            if (static_cast<size_t>(k) < text.size())
                DrawText(12 * k + leftMargin, 16 * LineCount() + 8, text.substr(static_cast<size_t>(k), 1), 0,
                         true);
        }
        for (int32_t k = 0; k < digits; ++k)
            RedrawItem(k, k == cursor);
    }
    TOrvWindow::Draw();
    // Face and arrow go straight to the board without the window's stretching, so they wait for
    // the full size and vanish when the close begins.
    if (openingStep == 8 && closingStep == 0 && GameSystem && GameDisplay && GameDisplay->Board()) {
        TSorvikBoard& board = *GameDisplay->Board();
        if (GameSystem->IsFaceShown()) {
            TSorvikSheet& face = GameSystem->FaceSheet();
            board.Draw(GameSystem->faceRight ? x + 256 : x + 16, y + 16, face, face.GetBounds());
        }
        // The key-wait code and the end of the text set frameCounter to 0, so the arrow shows at
        // once and then blinks. It is left out where a plain key press is not what the window
        // waits for.
        if (!active && digits == 0 && (frameCounter / 20) % 2 == 0 && (keyWait || lineIndex >= LineCount()) &&
            !closeWithoutKey)
            GameSystem->SystemGraphic().DrawDownArrow(board, x + width / 2 - 8, y + height - 8);
    }
    goldWindow.Draw();
}

void TOrvMessageWindow::StartClosing() {
    goldWindow.StartClosing();
    TOrvWindow::StartClosing();
    // In battle the window is gone at once, without the shrinking.
    if (SceneNumber() == 2) Close();
}

void TOrvMessageWindow::Close() {
    lines.clear();
    goldWindow.Close();
    // Lets the next Open animate again.
    opened = false;
    TOrvWindow::Close();
}

// ---- TOrvMessagePool

TOrvMessageWindow* GameMessageWindow = nullptr;

void InstallMessageLinks() {
    // This link reads GameMessageWindow whenever it is called, but ScripterMessageBox takes its
    // value now. Call this after the window is created, and again if it is replaced.
    MessageLinks.windowVisible = [] { return GameMessageWindow && GameMessageWindow->IsVisible(); };
    ScripterMessageBox = GameMessageWindow;
}
