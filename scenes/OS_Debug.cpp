/*
 * Lets the user browse switches and variables in two side-by-side windows, flip a switch there and
 * edit a variable in a third. The scene's Update opens the two lists on its first call after a
 * Reset, updates all three windows and then gives the keys to one handler, chosen by which window
 * is active; the handlers hand over by changing that state. Both lists compute their ids from
 * DebugMode and that mode's position, so a change of either needs a Refresh.
 */
#include "scenes/OS_Debug.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "database/DataBaseObj.h"
#include "database/OD_Switch.h"
#include "engine/MultiInput.h"
#include "engine/SorvikDraw.h"
#include "state/OGD_Event.h"
#include "state/OGD_Monster.h"
#include "state/OGD_System.h"

int32_t DebugMode = 0;
int32_t DebugSwitchPosition = 0;
int32_t DebugVariablePosition = 0;
int32_t DebugRightRow = 0;

namespace {

// The value window shows seven digits.
constexpr int32_t kMaxShown = 9999999;

int32_t SwitchCount() {
    return DbSwitches ? DbSwitches->Count() : 0;
}
int32_t VariableCount() {
    return DbVariables ? DbVariables->Count() : 0;
}
int32_t ModeCount(int32_t mode) {
    return mode == 0 ? SwitchCount() : VariableCount();
}
// The last block that holds an id of the mode; 0 for an empty table.
int32_t LastBlock(int32_t mode) {
    // Ids start at 1, hence the minus one: 250 entries give 249 / 100 = block 2 (ids 201 to 300),
    // and exactly 100 entries still give block 0.
    return std::max(ModeCount(mode) - 1, 0) / 100;
}
int32_t& Position(int32_t mode) {
    return mode == 0 ? DebugSwitchPosition : DebugVariablePosition;
}
int32_t& Position() {
    // Looks at DebugMode on each call, so a reference taken before a mode change still means the
    // old mode's position.
    return Position(DebugMode);
}

void PlaySystemSound(int n) {
    if (GameSystem) TOrvgSystem::PlaySound(GameSystem->GetSystemSound(n));
}
void CursorSound() {
    PlaySystemSound(1);
}
void DecisionSound() {
    PlaySystemSound(2);
}
void CancelSound() {
    PlaySystemSound(3);
}

bool Pressed(int button) {
    return GameInput && GameInput->IsPressed(button);
}
bool Repeated(int button) {
    return GameInput && GameInput->IsRepeated(button);
}

template <typename... Args> std::string Format(const char* format, Args... args) {
    // Longer text is cut to 255 characters. The arguments go to a C variadic function, so a
    // std::string must be passed as c_str(); the returned string is a copy of the buffer.
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

} // namespace

// ---- TOrvDebugLeftWindow

void TOrvDebugLeftWindow::Open() {
    Setup(0, 32, 96, 176, false);
    SetActive(true);
    // Takes up the row kept in the position, so position 23 puts the cursor on row 3.
    cursor = Position() % 10;
    Refresh();
}

void TOrvDebugLeftWindow::Refresh() {
    TOrvWindow::Refresh();
    const char* format = DebugMode == 0 ? "S\x01[\x01%.4d-%.4d\x01]" : "V\x01[\x01%.4d-%.4d\x01]";
    for (int32_t i = 0; i < 10; ++i) {
        // Position 23 is block 2, row 3: a runs from 200 to 290, and the row under the cursor
        // reads 0231-0240. The labels are not cut at the end of the table.
        const int32_t a = 100 * (Position() / 10) + 10 * i;
        DrawText(8, 16 * i + 8, Format(format, a + 1, a + 10), 0, true);
    }
}

// ---- TOrvDebugRightWindow

void TOrvDebugRightWindow::Open() {
    Setup(96, 32, 224, 176, false);
    cursor = std::clamp(DebugRightRow, 0, 9);
    Refresh();
}

void TOrvDebugRightWindow::Refresh() {
    TOrvWindow::Refresh();
    const int32_t count = ModeCount(DebugMode);
    for (int32_t i = 0; i < 10; ++i) {
        const int32_t y = 16 * i + 8;
        // Position 23 gives ids 231 to 240 for i from 0 to 9, the same range the left window
        // labels.
        const int32_t id = 10 * Position() + i + 1;
        // Rows past the end stay blank. This also covers a missing table: its count is 0 and id is
        // at least 1, so the pointers below are not used.
        if (id > count) continue;
        // A gap in the table's ids shows an empty name.
        if (DebugMode == 0) {
            DrawText(8, y, Format("%.4d:%s", id, DbSwitches->NameById(id).c_str()), 0, true);
            const bool on = GameSystem && GameSystem->GetSwitch(id);
            DrawText(180, y, on ? "[ ON ]" : "[\x01OFF\x01]", 0, true);
        } else {
            DrawText(8, y, Format("%.4d:%s", id, DbVariables->NameById(id).c_str()), 0, true);
            DrawText(168, y, Format("%8d", GameSystem ? GameSystem->GetVariable(id) : 0), 0, true);
        }
    }
}

// ---- TOrvDebugValueWindow

std::string TOrvDebugValueWindow::ValueText() const {
    // Eight characters, one per cell, as long as the value has at most seven digits. Open clamps
    // before the first call, which also keeps std::abs away from INT32_MIN.
    return Format("%c%.7d", value < 0 ? '-' : '+', std::abs(value));
}

void TOrvDebugValueWindow::Open() {
    columns = 8;
    Setup(120, 104, 110, 32, false);
    itemCount = 8;
    itemWidth = 6;
    columnWidth = 12;
    // The store takes any 32-bit value; beyond seven digits the cells would not match the digits.
    value = std::clamp(value, -kMaxShown, kMaxShown);
    // The ones digit; cell 0 is the sign and cells 1 to 7 run from the millions down.
    cursor = 7;
    SetActive(true);
    Refresh();
}

void TOrvDebugValueWindow::Refresh() {
    TOrvWindow::Refresh();
    const std::string text = ValueText();
    for (int32_t i = 0; i < 8; ++i)
        DrawText(12 * i + leftMargin, 8, text.substr(static_cast<size_t>(i), 1), 0, true);
}

void TOrvDebugValueWindow::Update() {
    TOrvWindow::Update();
    if (!IsVisible()) return;
    // When both keys repeat in one frame, a digit goes up.
    const bool up = Repeated(mbUp), down = Repeated(mbDown);
    if (!up && !down) return;
    if (cursor == 0) {
        value = -value;
    } else if (cursor >= 1 && cursor <= 7) {
        std::string text = ValueText();
        const int32_t d = text[static_cast<size_t>(cursor)] - '0';
        // Each digit turns by itself, without carry or borrow: adding 9 modulo 10 is one step
        // down, so 0 becomes 9. With -42 and the cursor on 7, down turns "-0000042" into
        // "-0000041".
        text[static_cast<size_t>(cursor)] = static_cast<char>('0' + (up ? (d + 1) % 10 : (d + 9) % 10));
        const int32_t magnitude = std::atoi(text.c_str() + 1);
        // The sign lives only in value, so a negative number whose digits all reach zero becomes
        // plain 0 and shows a plus again.
        value = text[0] == '-' ? -magnitude : magnitude;
    } else {
        return;
    }
    CursorSound();
}

void TOrvDebugValueWindow::Draw() {
    if (IsVisible()) {
        // The cells are drawn again as a whole, so that a changed digit leaves nothing of the old one.
        contentsSheet.Clear();
        contentsSheet.Transparent = true;
        const std::string text = ValueText();
        for (int32_t i = 0; i < 8; ++i)
            DrawText(12 * i + leftMargin, 8, text.substr(static_cast<size_t>(i), 1), 0, false);
        for (int32_t i = 0; i < 8; ++i)
            RedrawItem(i, i == cursor);
    }
    TOrvWindow::Draw();
}

// ---- TOrvDebugScene

void TOrvDebugScene::Reset() {
    TOrvScene::Reset();
    opened = false;
    leftWindow.Close();
    rightWindow.Close();
    valueWindow.Close();
}

void TOrvDebugScene::RefreshBoth() {
    leftWindow.Refresh();
    rightWindow.Refresh();
}

void TOrvDebugScene::Update() {
    // Reset clears the flag, so each new entry sets the two lists up again from the kept
    // positions.
    if (!opened) {
        opened = true;
        leftWindow.Open();
        rightWindow.Open();
    }
    leftWindow.Update();
    rightWindow.Update();
    valueWindow.Update();
    // One window takes the keys a frame, so that a decision that hands over is not taken twice.
    if (leftWindow.active)
        UpdateLeft();
    else if (rightWindow.active)
        UpdateRight();
    else if (valueWindow.active && valueWindow.IsVisible())
        UpdateValue();
}

void TOrvDebugScene::UpdateLeft() {
    // Bound to the current mode's position and used only up to the mode change below; later lines
    // call Position() afresh.
    int32_t& position = Position();
    if (leftWindow.cursor != position % 10) {
        position = 10 * (position / 10) + leftWindow.cursor;
        rightWindow.Refresh();
    }
    const int32_t row = leftWindow.cursor;
    if (Repeated(mbRight)) {
        CursorSound();
        if (Position() / 10 < LastBlock(DebugMode)) {
            Position() += 10;
        } else {
            // Past the last block the other table begins at its block 0, on the same row. With 250
            // switches, position 23 moves to variable position 3.
            DebugMode = 1 - DebugMode;
            Position() = row;
        }
        RefreshBoth();
        leftWindow.SetActive(true);
    } else if (Repeated(mbLeft)) {
        CursorSound();
        if (Position() / 10 <= 0) {
            DebugMode = 1 - DebugMode;
            // The way back mirrors this: from block 0 to the other table's last block, so 250
            // switches and row 3 give position 23.
            Position() = 10 * LastBlock(DebugMode) + row;
        } else {
            Position() -= 10;
        }
        RefreshBoth();
    }
    if (Pressed(mbDecision)) {
        DecisionSound();
        leftWindow.SetActive(false);
        rightWindow.SetActive(true);
    } else if (Pressed(mbCancel)) {
        CancelSound();
        // Open reads this on the next entry to put the cursor back on the same row.
        DebugRightRow = rightWindow.cursor;
        Reset();
        // Entered from a battle while its troop stands.
        GameSystem->sceneNumber = EnemyTroop && EnemyTroop->Count() > 0 ? 2 : 0;
        // Switches and variables may have changed the pages' conditions.
        TOrvgEvent::RefreshPages();
    }
}

void TOrvDebugScene::UpdateRight() {
    const int32_t id = 10 * Position() + rightWindow.cursor + 1;
    if (Pressed(mbDecision)) {
        // Blank rows can still hold the cursor; a decision there does nothing and makes no sound.
        if (id > ModeCount(DebugMode)) return;
        DecisionSound();
        if (DebugMode == 0) {
            GameSystem->SetSwitch(id, !GameSystem->GetSwitch(id));
            rightWindow.Refresh();
            rightWindow.SetActive(true);
        } else {
            rightWindow.SetActive(false);
            // Must be set before Open, which clamps the value and draws it.
            valueWindow.value = GameSystem->GetVariable(id);
            valueWindow.Open();
        }
    } else if (Pressed(mbCancel)) {
        CancelSound();
        // Enough to hand the keys back, since Update tests the left window first.
        leftWindow.SetActive(true);
        rightWindow.SetCursorVisible(false);
    }
}

void TOrvDebugScene::UpdateValue() {
    if (Pressed(mbDecision)) {
        DecisionSound();
        valueWindow.Close();
        // Only variables open the value window, so the variable position is used directly:
        // position 23 and row 4 store to id 235.
        GameSystem->SetVariable(10 * DebugVariablePosition + rightWindow.cursor + 1, valueWindow.value);
        rightWindow.Refresh();
        rightWindow.SetActive(true);
    } else if (Pressed(mbCancel)) {
        CancelSound();
        // The edited number is dropped; the store is written only on a decision.
        valueWindow.Close();
        rightWindow.SetActive(true);
    }
}

void TOrvDebugScene::Draw() {
    if (!opened || !GameDisplay || !GameDisplay->Board()) return;
    TSorvikBoard& board = *GameDisplay->Board();
    const TPaletteEntry c = GameSystem->SystemGraphic().GetBackColor();
    board.FillRect(Rect(0, 0, board.Width(), board.Height()), c.peRed, c.peGreen, c.peBlue);
    leftWindow.Draw();
    rightWindow.Draw();
    valueWindow.Draw();
}
