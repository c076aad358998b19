#include "tests/scenes/WindowFixture.h"

using namespace windowtest;

namespace {

// Item n is the text "X" in text colour n mod 20.
class ListWindow : public TOrvWindow {
  protected:
    void DrawItem(int32_t x, int32_t y, int32_t n) override { DrawText(x, y, "X", n % 20, false); }
};

class Window : public WindowFixture {
  protected:
    ListWindow w;

    void Open(int32_t columns, int32_t count, int32_t height, int32_t cursor = 0) {
        w.columns = columns;
        // Setup keeps a scroll in progress.
        w.scrollOffset = 0;
        w.Setup(0, 0, 160, height, false);
        w.itemCount = count;
        w.SetActive(true);
        w.Refresh();
        if (cursor) w.SetCursor(cursor);
    }
    // The text colour of the glyph box corner at window-sheet (x, y), or -1 when no text is there.
    int TextAt(int32_t x, int32_t y) const {
        const int v = w.windowSheet.GetScanLine(y)[x];
        return v >= kText && v < kText + 20 ? v - kText : -1;
    }
    // Whether every pixel of the text, drawn alone at (x, y), lies in the window sheet.
    static bool WindowShows(const TOrvWindow& window, int32_t x, int32_t y, const std::string& text,
                            int32_t color) {
        const TSorvikSheet& sheet = window.windowSheet;
        TSorvikSheet ref;
        ref.SetSize(sheet.Width(), sheet.Height());
        GameSystem->SystemGraphic().DrawText(ref, x, y, text, color);
        int32_t pixels = 0;
        for (int32_t j = 0; j < sheet.Height(); ++j)
            for (int32_t i = 0; i < sheet.Width(); ++i)
                if (const uint8_t v = ref.GetScanLine(j)[i]) {
                    if (sheet.GetScanLine(j)[i] != v) return false;
                    ++pixels;
                }
        return pixels > 0;
    }
    // The rows of board column 5 that the window covers.
    int CoveredRows() {
        Board().Clear();
        w.Draw();
        int rows = 0;
        for (int y = 0; y < 240; ++y)
            rows += Board().Pixel(5, y) != 0;
        return rows;
    }
};

TEST_F(Window, SetupPaintsFrameAroundBackground) {
    w.Setup(10, 20, 64, 48, false);
    const TSorvikSheet& s = w.windowSheet;
    EXPECT_EQ(s.Width(), 64);
    EXPECT_EQ(s.Height(), 48);
    EXPECT_EQ(w.contentsSheet.Height(), 48 + 16);
    EXPECT_EQ(s.GetScanLine(0)[0], kFrame);
    EXPECT_EQ(s.GetScanLine(47)[63], kFrame);
    EXPECT_EQ(s.GetScanLine(7)[30], kFrame);
    EXPECT_EQ(s.GetScanLine(8)[8], kBack);
    EXPECT_EQ(s.GetScanLine(24)[40], kBack);
    EXPECT_EQ(w.visibleRows, 2);
    EXPECT_EQ(w.itemCount, 2);
    EXPECT_TRUE(w.IsReady());

    w.Draw();
    EXPECT_EQ(Board().Pixel(10, 20), Color(kFrame));
    EXPECT_EQ(Board().Pixel(30, 40), Color(kBack));
    EXPECT_EQ(Board().Pixel(9, 20), 0);
    EXPECT_EQ(Board().Pixel(10, 68), 0);
}

TEST_F(Window, OpensAndClosesOverSevenFramesSqueezedToItsMiddle) {
    w.Setup(0, 0, 160, 80, true);
    // Rows shown at opening steps 1 to 8: height - 2 Trunc(height x (1 - (step - 1) / 7) / 2).
    const int expected[] = {1, 12, 24, 36, 46, 58, 70, 80};
    for (int step = 1; step <= 8; ++step) {
        EXPECT_EQ(w.openingStep, step);
        EXPECT_EQ(CoveredRows(), expected[step - 1]) << "step " << step;
        EXPECT_EQ(w.IsReady(), step == 8);
        Frame(w);
    }
    EXPECT_EQ(w.openingStep, 8);
    // Fully squeezed the line lies at mid-height.
    w.Setup(0, 0, 160, 80, true);
    Board().Clear();
    w.Draw();
    EXPECT_NE(Board().Pixel(5, 40), 0);
    EXPECT_EQ(Board().Pixel(5, 39), 0);
    for (int i = 0; i < 7; ++i)
        Frame(w);

    w.StartClosing();
    EXPECT_FALSE(w.IsReady());
    EXPECT_FALSE(w.cursorVisible);
    for (int i = 0; i < 6; ++i) {
        Frame(w);
        EXPECT_TRUE(w.IsVisible()) << i;
    }
    EXPECT_EQ(CoveredRows(), 1);
    Frame(w);
    EXPECT_FALSE(w.IsVisible());
    EXPECT_EQ(w.closingStep, 0);
}

TEST_F(Window, SetupWhileClosingFinishesTheSqueezeFirst) {
    w.Setup(0, 0, 160, 80, false);
    w.StartClosing();
    Frame(w);
    w.Setup(0, 0, 160, 80, true);
    EXPECT_EQ(w.closingStep, 2);
    for (int i = 0; i < 6; ++i)
        Frame(w);
    EXPECT_TRUE(w.IsVisible());
    EXPECT_EQ(w.closingStep, 0);
    EXPECT_EQ(w.openingStep, 1);
}

TEST_F(Window, CursorMovesWithWrapClampAndColumns) {
    const struct {
        int32_t columns, count, height, start, key, expected;
    } cases[] = {
        {1, 4, 80, 3, vk::Down, 0},                             // fits its rows: wraps
        {1, 4, 80, 0, vk::Up, 3},   {1, 5, 80, 0, vk::Up, 0},   // longer than its rows: stops
        {1, 5, 80, 2, vk::Down, 3}, {2, 5, 48, 3, vk::Down, 4}, // clamped to the last item
        {2, 5, 48, 3, vk::Up, 1},   {2, 5, 48, 1, vk::Up, 1},   {2, 5, 48, 4, vk::Right, 4},
        {2, 5, 48, 2, vk::Left, 1}, {2, 5, 48, 0, vk::Left, 0},
    };
    for (const auto& c : cases) {
        Open(c.columns, c.count, c.height, c.start);
        PlayedSounds().clear();
        Tap(w, c.key);
        Frame(w);
        EXPECT_EQ(w.cursor, c.expected) << c.columns << " " << c.count << " " << c.start << " " << c.key;
        EXPECT_EQ(CountSounds("cursor"), c.expected != c.start ? 1 : 0);
    }
}

TEST_F(Window, EmptyListTakesKeysWithoutMoving) {
    Open(1, 0, 80);
    Tap(w, vk::Down);
    EXPECT_EQ(w.cursor, 0);
    EXPECT_EQ(CountSounds("cursor"), 0);
}

TEST_F(Window, HeldKeyRepeatsAfterItsDelay) {
    Open(1, 3, 80);
    Hold(vk::Down);
    std::vector<int> moves;
    for (int f = 1; f <= 28; ++f) {
        const int32_t before = w.cursor;
        Frame(w);
        if (w.cursor != before) moves.push_back(f);
    }
    EXPECT_EQ(moves, (std::vector<int>{1, 24, 28}));
}

TEST_F(Window, ScrollingDownMovesFourPixelsAFrameWithoutTheCursor) {
    Open(1, 6, 80, 3);
    const int32_t top = w.topMargin, left = w.leftMargin;
    EXPECT_EQ(TextAt(left, top + 2), 0);
    Tap(w, vk::Down);
    EXPECT_EQ(w.cursor, 4);
    EXPECT_EQ(w.topRow, 1);
    EXPECT_EQ(w.scrollOffset, -12);
    Frame(w);
    EXPECT_EQ(w.scrollOffset, -8);
    w.Draw();
    // Half a row up: item 1 shows 8 pixels higher than its cell.
    EXPECT_EQ(TextAt(left, top + 16 + 2 - 8), 1);
    EXPECT_EQ(TextAt(left, top + 64 + 2 - 8), 4);
    EXPECT_NE(w.windowSheet.GetScanLine(top + 56 + 8)[left + 20], kCursor0);
    Frame(w);
    Frame(w);
    EXPECT_EQ(w.scrollOffset, 0);
    EXPECT_EQ(TextAt(left, top + 2), 1);
    EXPECT_EQ(TextAt(left, top + 48 + 2), 4);
    Frame(w);
    // The cursor shows again on its cell, the last row.
    EXPECT_EQ(w.windowSheet.GetScanLine(top + 48 + 15)[left + 20], kCursor0);
}

TEST_F(Window, ScrollingThroughTheWholeRingKeepsEveryRowInView) {
    Open(1, 12, 80);
    Hold(vk::Down);
    for (int f = 0; f < 200 && !(w.topRow == 5 && w.scrollOffset == -8); ++f) {
        Frame(w);
        Hold(vk::Down, w.topRow < 5);
    }
    ASSERT_EQ(w.topRow, 5);
    ASSERT_EQ(w.scrollOffset, -8);
    w.Draw();
    // Top row 5 lies in ring slot 0; the row leaving the view, item 4, is still half visible.
    const int32_t top = w.topMargin, left = w.leftMargin;
    EXPECT_EQ(TextAt(left, top + 16 + 2 - 8), 5);
    EXPECT_EQ(w.windowSheet.GetScanLine(top + 1)[left], kText + 4);
    EXPECT_EQ(TextAt(left, top + 64 + 2 - 8), 8);
}

TEST_F(Window, ScrollArrowsBlinkTwentyFramesOnTwentyOff) {
    Open(1, 6, 80);
    w.SetCursor(5);
    ASSERT_EQ(w.topRow, 2);
    auto arrows = [&] {
        Board().Clear();
        w.Draw();
        const uint16_t up = Board().Pixel(80 - 8, 0), down = Board().Pixel(80 - 8, 80 - 8);
        return std::make_pair(up == Color(kUpArrow), down == Color(kDownArrow));
    };
    w.frameCounter = 19;
    EXPECT_EQ(arrows(), std::make_pair(true, false));
    w.frameCounter = 20;
    EXPECT_EQ(arrows(), std::make_pair(false, false));
    w.frameCounter = 40;
    w.SetTopRow(1);
    EXPECT_EQ(arrows(), std::make_pair(true, true));
    w.SetTopRow(0);
    EXPECT_EQ(arrows(), std::make_pair(false, true));
}

TEST_F(Window, CursorBlinksEveryTenFramesWhileActive) {
    Open(1, 3, 80);
    const int32_t px = w.leftMargin + 20, py = w.topMargin + 15;
    std::vector<uint8_t> phases;
    for (int f = 0; f < 21; ++f) {
        Frame(w);
        phases.push_back(w.windowSheet.GetScanLine(py)[px]);
    }
    EXPECT_EQ(phases[0], kCursor0);
    EXPECT_EQ(phases[9], kCursor0);
    EXPECT_EQ(phases[10], kCursor1);
    EXPECT_EQ(phases[20], kCursor0);
    w.SetActive(false);
    w.SetCursorVisible(true);
    EXPECT_EQ(w.windowSheet.GetScanLine(py)[px], kCursor1);
}

TEST_F(Window, CursorAndTopRowFromOutsideAreClampedIntoTheList) {
    Open(2, 7, 48);
    w.SetCursor(40);
    EXPECT_EQ(w.cursor, 6);
    EXPECT_EQ(w.topRow, 2);
    w.SetCursor(-3);
    EXPECT_EQ(w.cursor, 0);
    EXPECT_EQ(w.topRow, 0);
    w.SetTopRow(50);
    EXPECT_EQ(w.topRow, 3);
    w.SetTopRow(-1);
    EXPECT_EQ(w.topRow, 0);
}

TEST_F(Window, SmallBattleWindowsHaveShorterRows) {
    // Any value other than 0 sets the flag, as the battle's own windows read it.
    for (int32_t flag : {1, 2}) {
        DbBattleSettings->smallWindows = flag;
        GameSystem->sceneNumber = 2;
        Open(1, 4, 80);
        EXPECT_EQ(w.rowHeight, 15) << flag;
        EXPECT_EQ(w.topMargin, 3);
        EXPECT_EQ(w.itemHeight, 14);
        TRect r;
        w.GetItemRect(2, r);
        EXPECT_EQ(r, Rect(4, 33, 4 + 144 + 8, 47));
    }
    GameSystem->sceneNumber = 1;
    Open(1, 4, 80);
    EXPECT_EQ(w.rowHeight, 16);
}

TEST_F(Window, TranslucentWindowsDrawTheirBackgroundBlended) {
    DbBattleSettings->translucentWindows = true;
    w.Setup(0, 0, 64, 48, false);
    EXPECT_EQ(w.windowSheet.GetScanLine(20)[20], 0);
    EXPECT_EQ(w.translucentSheet.Opacity, 160);
    EXPECT_EQ(w.translucentSheet.GetScanLine(20)[20], kBack);
    Board().FillRect(Rect(0, 0, 320, 240), 255, 255, 255);
    w.Draw();
    const uint16_t blended = Board().Pixel(20, 20);
    EXPECT_NE(blended, Color(kBack));
    EXPECT_NE(blended, 0xFFFF);

    // Set up again, nothing of the old contents stays inside the frame.
    w.DrawText(20, 18, "ab", 0, true);
    ASSERT_EQ(w.windowSheet.GetScanLine(20)[20], kText);
    w.Setup(0, 0, 64, 48, false);
    w.Refresh();
    EXPECT_EQ(w.windowSheet.GetScanLine(20)[20], 0);

    // In the menu it is opaque, black under the window sheet.
    GameSystem->sceneNumber = 1;
    w.Setup(0, 0, 64, 48, false);
    EXPECT_EQ(w.windowSheet.GetScanLine(20)[20], kBack);
    GameSystem->messageTransparent = 0;
    w.windowSheet.GetScanLine(20)[20] = 0;
    Board().FillRect(Rect(0, 0, 320, 240), 255, 255, 255);
    w.Draw();
    EXPECT_EQ(Board().Pixel(20, 20), 0);
}

TEST_F(Window, DrawTextNowShowsItOnlyWhileUnscrolled) {
    Open(1, 6, 80);
    w.DrawText(40, 8, "ab", 2, true);
    EXPECT_EQ(w.windowSheet.GetScanLine(10)[40], kText + 2);
    w.SetTopRow(1);
    w.DrawText(80, 8, "ab", 2, true);
    EXPECT_NE(w.windowSheet.GetScanLine(10)[80], kText + 2);
    EXPECT_EQ(w.contentsSheet.GetScanLine(10)[80], kText + 2);
}

TEST_F(Window, TextDrawnAfterARefreshReachesTheBoardAtTheNextDraw) {
    // A plain window given its texts after the refresh, as the battle's party command is.
    TOrvWindow plain;
    plain.Setup(0, 0, 76, 80, false);
    plain.itemCount = 3;
    plain.Refresh();
    for (int32_t row = 0; row < 3; ++row)
        plain.DrawText(8, 8 + 16 * row, "ab", 5 + row, false);
    plain.SetActive(true);
    plain.Draw();
    for (int32_t row = 0; row < 3; ++row) {
        EXPECT_TRUE(WindowShows(plain, 8, 8 + 16 * row, "ab", 5 + row)) << row;
        EXPECT_EQ(Board().Pixel(8, 8 + 16 * row + 2), Color(static_cast<uint8_t>(kText + 5 + row))) << row;
    }
    // The texts lie over the cursor, which stays under the first row in its phase.
    EXPECT_EQ(plain.windowSheet.GetScanLine(8 + 15)[40], kCursor0);
    EXPECT_EQ(plain.windowSheet.GetScanLine(24 + 15)[40], kBack);

    // A changed text replaces the old one once the window is refreshed and drawn again.
    plain.Refresh();
    plain.DrawText(8, 24, "cd", 2, false);
    plain.Draw();
    EXPECT_TRUE(WindowShows(plain, 8, 24, "cd", 2));
    EXPECT_FALSE(WindowShows(plain, 8, 8, "ab", 5));

    // Drawn into the ring slot that is out of view, the text stays hidden; items keep their rows.
    Open(1, 6, 80);
    w.SetTopRow(1);
    w.DrawText(40, 8, "ab", 2, false);
    w.Draw();
    EXPECT_NE(w.windowSheet.GetScanLine(10)[40], kText + 2);
    EXPECT_EQ(TextAt(w.leftMargin, w.topMargin + 2), 1);
    EXPECT_EQ(TextAt(w.leftMargin, w.topMargin + 48 + 2), 4);
}

} // namespace
