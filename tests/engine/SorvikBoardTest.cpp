#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "engine/SorvikSheet.h"
#include "tests/support/PictureTestUtil.h"

namespace {

// A sheet whose RGB565 colour of index i is i itself, so a board pixel names its source index.
void IdentityPalette(TSorvikSheet& s) {
    for (int i = 0; i < 256; ++i)
        s.SetPaletteEntry(i, 0, static_cast<uint8_t>((i >> 5) * 4), static_cast<uint8_t>((i & 31) * 8));
    s.UpdatePalette();
}

// Pixel (x, y) is index 1 + (x + 7 y) mod 250; index 0 never occurs unless set.
void Numbered(TSorvikSheet& s, int w, int h) {
    s.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.GetScanLine(y)[x] = static_cast<uint8_t>(1 + (x + 7 * y) % 250);
    IdentityPalette(s);
}

int Index(int x, int y) {
    return 1 + (x + 7 * y) % 250;
}

bool SameBoards(const TSorvikBoard& a, const TSorvikBoard& b) {
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y)) {
                ADD_FAILURE() << "differ at " << x << "," << y << ": " << a.Pixel(x, y) << " vs "
                              << b.Pixel(x, y);
                return false;
            }
    return true;
}

int Count(const TSorvikBoard& b) {
    return static_cast<int>(pictest::PixelsOtherThan(b, 0));
}

struct BoardTest : ::testing::Test {
    TSorvikBoard board;
    TSorvikSheet sheet;
    void SetUp() override { board.SetSize(320, 240); }
};

TEST_F(BoardTest, DrawClipsAgainstBoardAndSheet) {
    Numbered(sheet, 32, 32);
    board.Draw(-10, -5, sheet, Rect(0, 0, 32, 32));
    EXPECT_EQ(board.Pixel(0, 0), Index(10, 5));
    EXPECT_EQ(board.Pixel(21, 26), Index(31, 31));
    EXPECT_EQ(board.Pixel(22, 0), 0);
    EXPECT_EQ(board.Pixel(0, 27), 0);
    EXPECT_EQ(Count(board), 22 * 27);

    board.Clear();
    board.Draw(310, 230, sheet, Rect(0, 0, 32, 32));
    EXPECT_EQ(board.Pixel(310, 230), Index(0, 0));
    EXPECT_EQ(board.Pixel(319, 239), Index(9, 9));
    EXPECT_EQ(Count(board), 100);

    // A source rectangle reaching past the sheet is cut to it; empty or inverted ones draw nothing.
    board.Clear();
    board.Draw(0, 0, sheet, Rect(28, -2, 40, 3));
    EXPECT_EQ(board.Pixel(0, 2), Index(28, 0));
    EXPECT_EQ(Count(board), 4 * 3);
    board.Clear();
    board.Draw(5, 5, sheet, Rect(4, 4, 2, 9));
    board.Draw(5, 5, sheet, Rect(4, 4, 4, 4));
    board.Draw(2000000000, -2000000000, sheet, Rect(0, 0, 32, 32));
    EXPECT_EQ(Count(board), 0);
}

TEST_F(BoardTest, TransparentIndexZeroIsNeverWritten) {
    Numbered(sheet, 8, 8);
    sheet.FillRect(Rect(2, 2, 6, 6), 0);
    sheet.Transparent = true;
    for (int opacity : {255, 128}) {
        board.FillRect(Rect(0, 0, 320, 240), 255, 255, 255);
        sheet.Opacity = opacity;
        board.Draw(0, 0, sheet, sheet.GetBounds());
        for (int y = 2; y < 6; ++y)
            for (int x = 2; x < 6; ++x)
                EXPECT_EQ(board.Pixel(x, y), 0xFFFF) << opacity;
        EXPECT_NE(board.Pixel(0, 0), 0xFFFF);
    }
}

// Every pixel against one drawn by itself: index 0 at scattered places (whole groups of four, single ones,
// none), sheets opaque and transparent, at offsets and widths that split the groups anywhere.
TEST_F(BoardTest, DrawMatchesPixelByPixel) {
    Numbered(sheet, 37, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 37; ++x)
            if ((x * 5 + y * 3) % 7 == 0 || (x >= 8 && x < 12 && y % 2 == 0)) sheet.GetScanLine(y)[x] = 0;
    for (const bool transparent : {false, true})
        for (const TRect source :
             {Rect(0, 0, 37, 9), Rect(1, 1, 36, 8), Rect(3, 0, 14, 9), Rect(2, 2, 5, 7)}) {
            sheet.Transparent = transparent;
            board.FillRect(Rect(0, 0, 320, 240), 255, 255, 255);
            board.Draw(-1, 3, sheet, source);
            int wrong = 0;
            for (int y = source.Top; y < source.Bottom; ++y)
                for (int x = source.Left + 1; x < source.Right; ++x) {
                    const uint8_t i = sheet.GetScanLine(y)[x];
                    const uint16_t want = transparent && i == 0 ? 0xFFFF : sheet.Rgb565Palette()[i];
                    wrong += board.Pixel(x - source.Left - 1, y - source.Top + 3) != want;
                }
            EXPECT_EQ(wrong, 0) << (transparent ? "transparent " : "opaque ") << source.Left << ","
                                << source.Top;
            EXPECT_EQ(board.Pixel(source.Width() - 1, 3), 0xFFFF) << "nothing past the source";
        }
}

TEST_F(BoardTest, OpacityBlendsWith257Weights) {
    sheet.SetSize(1, 1);
    sheet.GetScanLine(0)[0] = 1;
    const uint16_t sources[] = {0xFFFF, 0x0000, 0x1234, 0xF800, 0x07E0, 0xA5A5};
    const uint16_t dests[] = {0x0000, 0xFFFF, 0x8410, 0x5AF3};
    for (int opacity : {-40, 0, 1, 77, 128, 200, 254, 255, 999}) {
        for (uint16_t s : sources) {
            for (uint16_t d : dests) {
                // The colour s through a palette entry that reduces to it exactly.
                sheet.SetPaletteEntry(1, static_cast<uint8_t>((s >> 11) << 3),
                                      static_cast<uint8_t>(((s >> 5) & 63) << 2),
                                      static_cast<uint8_t>((s & 31) << 3));
                sheet.UpdatePalette();
                sheet.Opacity = opacity;
                board.GetScanLine(0)[0] = d;
                board.Draw(0, 0, sheet, Rect(0, 0, 1, 1));
                uint16_t expected = s;
                if (opacity < 255) {
                    const int a = std::max(opacity, 0) + 1;
                    auto mix = [&](int sc, int dc) { return (sc * a + dc * (257 - a)) / 256; };
                    expected =
                        static_cast<uint16_t>(mix(s >> 11, d >> 11) << 11 |
                                              mix((s >> 5) & 63, (d >> 5) & 63) << 5 | mix(s & 31, d & 31));
                }
                ASSERT_EQ(board.Pixel(0, 0), expected) << opacity << " " << s << " " << d;
            }
        }
    }
    // White at 128 on black: 31 x 129 div 256 = 15, 63 x 129 div 256 = 31.
    sheet.SetPaletteEntry(1, 255, 255, 255);
    sheet.UpdatePalette();
    sheet.Opacity = 128;
    board.GetScanLine(0)[0] = 0;
    board.Draw(0, 0, sheet, Rect(0, 0, 1, 1));
    EXPECT_EQ(board.Pixel(0, 0), 15 << 11 | 31 << 5 | 15);
}

TEST_F(BoardTest, StretchDrawSamplesNearestAgainstTheUnclippedRectangles) {
    Numbered(sheet, 32, 32);
    board.StretchDraw(Rect(0, 0, 32, 32), sheet, Rect(0, 0, 16, 16));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(board.Pixel(x, y), Index(x / 2, y / 2));
    EXPECT_EQ(Count(board), 32 * 32);

    board.Clear();
    board.StretchDraw(Rect(0, 0, 16, 16), sheet, Rect(0, 0, 32, 32));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(board.Pixel(x, y), Index(2 * x, 2 * y));

    board.Clear();
    board.StretchDraw(Rect(-8, -6, 24, 26), sheet, Rect(4, 4, 20, 20));
    EXPECT_EQ(board.Pixel(0, 0), Index(4 + 8 * 16 / 32, 4 + 6 * 16 / 32));
    EXPECT_EQ(board.Pixel(23, 25), Index(4 + 31 * 16 / 32, 4 + 31 * 16 / 32));
    EXPECT_EQ(Count(board), 24 * 26);

    board.Clear();
    board.StretchDraw(Rect(300, 230, 340, 250), sheet, Rect(0, 0, 16, 16));
    EXPECT_EQ(board.Pixel(319, 239), Index(19 * 16 / 40, 9 * 16 / 20));
    EXPECT_EQ(Count(board), 20 * 10);

    // Same size: a plain draw; empty or inverted rectangles: nothing.
    board.Clear();
    board.StretchDraw(Rect(5, 5, 9, 9), sheet, Rect(1, 1, 5, 5));
    EXPECT_EQ(board.Pixel(5, 5), Index(1, 1));
    board.Clear();
    board.StretchDraw(Rect(5, 5, 5, 20), sheet, Rect(0, 0, 4, 4));
    board.StretchDraw(Rect(5, 5, 20, 20), sheet, Rect(0, 0, 0, 4));
    board.StretchDraw(Rect(20, 20, 5, 5), sheet, Rect(0, 0, 4, 4));
    EXPECT_EQ(Count(board), 0);
    // A source reaching outside the sheet draws only what lies inside it.
    board.StretchDraw(Rect(0, 0, 20, 20), sheet, Rect(28, 0, 38, 10));
    EXPECT_EQ(board.Pixel(0, 0), Index(28, 0));
    EXPECT_EQ(board.Pixel(7, 0), Index(31, 0));
    EXPECT_EQ(board.Pixel(8, 0), 0);
}

TEST_F(BoardTest, ZoomDraw) {
    Numbered(sheet, 20, 20);
    TSorvikBoard expected;
    expected.SetSize(320, 240);
    board.ZoomDraw(160, 120, sheet, Rect(0, 0, 20, 20), 10, 10, 2.0);
    expected.StretchDraw(Rect(140, 100, 180, 140), sheet, Rect(0, 0, 20, 20));
    EXPECT_TRUE(SameBoards(board, expected));

    board.Clear();
    expected.Clear();
    board.ZoomDraw(100.5, 50.5, sheet, Rect(0, 0, 20, 20), 10, 10, 1.0);
    expected.Draw(90, 40, sheet, Rect(0, 0, 20, 20)); // 90.5 and 40.5 round to even
    EXPECT_TRUE(SameBoards(board, expected));
}

TEST_F(BoardTest, RotateDrawAtAngleZeroIsAPlainDraw) {
    Numbered(sheet, 24, 16);
    TSorvikBoard expected;
    expected.SetSize(320, 240);
    board.RotateDraw(100, 80, sheet, Rect(4, 2, 20, 14), 5, 3, 0, 1.0);
    expected.Draw(95, 77, sheet, Rect(4, 2, 20, 14));
    EXPECT_TRUE(SameBoards(board, expected));

    board.Clear();
    board.RotateDraw(100, 80, sheet, Rect(0, 0, 24, 16), 0, 0, 0, 0.0);
    board.RotateDraw(100, 80, sheet, Rect(0, 0, 24, 16), 0, 0, 0, -1.0);
    EXPECT_EQ(Count(board), 0);
    // Off the board, or with absurd zooms, it draws nothing and stays in bounds.
    board.RotateDraw(-5000, 80, sheet, Rect(0, 0, 24, 16), 0, 0, 30, 1.0);
    board.RotateDraw(100, 80, sheet, Rect(0, 0, 24, 16), 0, 0, 30, 1e-300);
    board.RotateDraw(100, 80, sheet, Rect(0, 0, 24, 16), 0, 0, 30, 1e300);
    board.RotateDraw(100, 80, sheet, Rect(-50, -50, 100, 100), 0, 0, 99, 3.0);
}

TEST_F(BoardTest, RotateDrawQuarterTurnIsClockwise) {
    Numbered(sheet, 9, 9);
    // Positions off the half-pixel keep the sampling clear of rounding at the exact quarter turn.
    board.RotateDraw(50.25, 50.75, sheet, Rect(0, 0, 9, 9), 4.25, 4.25, 64, 1.0);
    // Clockwise: source (u, v) lands on board (54 - v, 47 + u).
    for (int v = 1; v < 8; ++v)
        for (int u = 1; u < 8; ++u)
            EXPECT_EQ(board.Pixel(54 - v, 47 + u), Index(u, v)) << u << "," << v;
    // The pixel right of the pivot lands below it.
    EXPECT_EQ(board.Pixel(50, 54), Index(7, 4));
}

TEST_F(BoardTest, WaveDraw) {
    Numbered(sheet, 20, 4);
    TSorvikBoard expected;
    expected.SetSize(320, 240);
    // No amplitude: a plain draw of the scaled rectangle.
    board.WaveDraw(100, 50, sheet, Rect(0, 0, 20, 4), 10, 2, 0, 3, 0, 1.0);
    expected.Draw(90, 48, sheet, Rect(0, 0, 20, 4));
    EXPECT_TRUE(SameBoards(board, expected));

    // Phase 64 with period 1 puts every row at the sine's top: all rows shift by the amplitude.
    board.Clear();
    expected.Clear();
    board.WaveDraw(100, 50, sheet, Rect(0, 0, 20, 4), 10, 2, 5, 1, 64, 1.0);
    expected.Draw(95, 48, sheet, Rect(0, 0, 20, 4));
    EXPECT_TRUE(SameBoards(board, expected));

    // Rows pushed off the board are cut at its edges, never wrapped.
    board.Clear();
    board.WaveDraw(5, 50, sheet, Rect(0, 0, 20, 4), 10, 2, 8, 1, 192, 1.0);
    EXPECT_EQ(board.Pixel(0, 48), Index(13, 0));
    EXPECT_EQ(Count(board), 7 * 4);
    board.Clear();
    board.WaveDraw(315, 50, sheet, Rect(0, 0, 20, 4), 10, 2, 8, 1, 64, 1.0);
    EXPECT_EQ(board.Pixel(319, 48), Index(6, 0));
    EXPECT_EQ(Count(board), 7 * 4);

    board.Clear();
    board.WaveDraw(100, 50, sheet, Rect(0, 0, 20, 4), 10, 2, 5, 0, 0, 1.0);
    board.WaveDraw(100, 50, sheet, Rect(0, 0, 20, 4), 10, 2, 5, -3, 0, 1.0);
    board.WaveDraw(100, 50, sheet, Rect(0, 0, 20, 4), 0, 2, 5, 3, 0, 1.0);
    EXPECT_EQ(Count(board), 0);
    board.WaveDraw(100, 50, sheet, Rect(0, 0, 20, 4), 10, 2, 2000000000, 1, 7, 1e6);
}

// Zoom 2 at (100, 1): L = 80, T = -3, B = 5, 40 x 8 drawn; the top cut leaves 5 drawn rows over source
// rows 1 to 3 (clipped height 2), so that row j shows source row 1 + min(1, 4 (j + 3) div 8 - 1), and
// the shift is Trunc(2 x 3 x Sin256((2 j 256 div 5) div 2)).
TEST_F(BoardTest, WaveDrawZoomedAndCutAtTheTopMapsThroughTheClippedSource) {
    Numbered(sheet, 20, 4);
    board.WaveDraw(100, 1, sheet, Rect(0, 0, 20, 4), 10, 2, 3, 2, 0, 2.0);
    const struct { int row, shift; } rows[] = {{1, 0}, {2, 5}, {2, 3}, {2, -3}, {2, -5}};
    for (int j = 0; j < 5; ++j) {
        for (int i = 0; i < 40; ++i)
            ASSERT_EQ(board.Pixel(80 + rows[j].shift + i, j), Index(i / 2, rows[j].row)) << j << " " << i;
        EXPECT_EQ(board.Pixel(79 + rows[j].shift, j), 0) << j;
        EXPECT_EQ(board.Pixel(120 + rows[j].shift, j), 0) << j;
    }
    EXPECT_EQ(Count(board), 5 * 40);
}

TEST_F(BoardTest, RotateDrawAtAngleZeroAndZoomTwoDoublesEveryPixel) {
    Numbered(sheet, 12, 10);
    TSorvikBoard expected;
    expected.SetSize(320, 240);
    board.RotateDraw(104, 86, sheet, Rect(2, 1, 10, 9), 2, 3, 0, 2.0);
    expected.StretchDraw(Rect(100, 80, 116, 96), sheet, Rect(2, 1, 10, 9));
    EXPECT_TRUE(SameBoards(board, expected));
}

// Three columns into five take 0, 0, 1, 1, 2 (i x 3 div 5); zoom 1.5 of a 10x10 source about (100, 100)
// rounds 92.5 and 107.5 to even: a 16x16 rectangle from 92 to 108.
TEST_F(BoardTest, StretchAndZoomByUnevenFactors) {
    Numbered(sheet, 10, 10);
    board.StretchDraw(Rect(0, 0, 5, 1), sheet, Rect(0, 0, 3, 1));
    const int columns[] = {0, 0, 1, 1, 2};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(board.Pixel(x, 0), Index(columns[x], 0)) << x;
    EXPECT_EQ(Count(board), 5);

    board.Clear();
    board.ZoomDraw(100, 100, sheet, Rect(0, 0, 10, 10), 5, 5, 1.5);
    const pictest::TDrawnBox box = pictest::DrawnBox(board, 0);
    EXPECT_EQ(box.left, 92);
    EXPECT_EQ(box.top, 92);
    EXPECT_EQ(box.right, 107);
    EXPECT_EQ(box.bottom, 107);
    EXPECT_EQ(box.count, 16u * 16u);
    EXPECT_EQ(board.Pixel(107, 92), Index(9, 0)); // 15 x 10 div 16
    EXPECT_EQ(board.Pixel(94, 94), Index(1, 1));  // 2 x 10 div 16
}

// A half turn about (50.3, 50.7) with the pivot at (4.25, 4.25): the corners truncate to 54 and 45, so
// the box is columns and rows 45 to 53, and board (54 - u, 54 - v) shows source (u, v) for u, v from 1
// to 8; the source's row and column 0 would land on row and column 54, outside the box.
TEST_F(BoardTest, RotateDrawHalfTurnKeepsToTheTruncatedBox) {
    Numbered(sheet, 9, 9);
    board.RotateDraw(50.3, 50.7, sheet, Rect(0, 0, 9, 9), 4.25, 4.25, 128, 1.0);
    for (int v = 1; v < 9; ++v)
        for (int u = 1; u < 9; ++u)
            EXPECT_EQ(board.Pixel(54 - u, 54 - v), Index(u, v)) << u << "," << v;
    EXPECT_EQ(Count(board), 64);
}

TEST_F(BoardTest, WildPositionsFromDataDrawSafely) {
    Numbered(sheet, 16, 16);
    const int32_t lo = INT32_MIN, hi = INT32_MAX;
    board.StretchDraw(Rect(lo, lo, hi, hi), sheet, Rect(0, 0, 16, 16));
    board.StretchDraw(Rect(0, 0, 40, 40), sheet, Rect(lo, lo, hi, hi));
    board.ZoomDraw(1e300, -1e300, sheet, Rect(0, 0, 16, 16), 8, 8, 3.0);
    board.ZoomDraw(160, 120, sheet, Rect(0, 0, 16, 16), 8, 8, 1e12);
    board.ZoomDraw(160, 120, sheet, Rect(0, 0, 16, 16), 8, 8, std::nan(""));
    board.RotateDraw(1e300, 1e300, sheet, Rect(0, 0, 16, 16), 8, 8, 17, 2.0);
    board.WaveDraw(hi, lo, sheet, Rect(0, 0, 16, 16), hi, hi, hi, 1, 0, 1e9);
    board.Draw(hi, hi, sheet, Rect(lo, lo, hi, hi));
    board.FillRect(Rect(lo, lo, hi, hi), 1, 2, 3);
    EXPECT_EQ(board.Pixel(319, 239), (1 >> 3) << 11 | (2 >> 2) << 5 | (3 >> 3));
}

TEST_F(BoardTest, BrightnessRecoloursSheetsAndFills) {
    Numbered(sheet, 4, 4);
    board.SetBrightness(0);
    board.FillRect(Rect(0, 0, 10, 10), 255, 255, 255);
    EXPECT_EQ(board.Pixel(0, 0), 0);
    board.Draw(0, 0, sheet, sheet.GetBounds());
    EXPECT_EQ(sheet.Brightness, 0);
    EXPECT_EQ(Count(board), 0);
    board.SetBrightness(200);
    board.Draw(0, 0, sheet, sheet.GetBounds());
    EXPECT_EQ(board.Pixel(3, 3), 0xFFFF);
    board.FillRect(Rect(5, 5, 6, 6), 0, 0, 0);
    EXPECT_EQ(board.Pixel(5, 5), 0xFFFF);
    board.SetBrightness(50);
    board.FillRect(Rect(-5, -5, 1, 1), 200, 100, 50);
    EXPECT_EQ(board.Pixel(0, 0), (100 >> 3) << 11 | (50 >> 2) << 5 | (25 >> 3));
    EXPECT_EQ(board.Pixel(1, 1), 0xFFFF);
    // Above 100 each channel moves toward 255: 200 + 50 x 55 div 100 = 227, 177, 152.
    board.SetBrightness(150);
    board.FillRect(Rect(0, 0, 1, 1), 200, 100, 50);
    EXPECT_EQ(board.Pixel(0, 0), (227 >> 3) << 11 | (177 >> 2) << 5 | (152 >> 3));
}

// Drawing from converted colours gives Draw's pixels in every mode, clipped anywhere, and follows each
// change of the sheet's colours, its pixels and the board's brightness.
TEST_F(BoardTest, DrawColoursMatchesDraw) {
    Numbered(sheet, 37, 29);
    sheet.FillRect(Rect(3, 2, 9, 7), 0);
    for (int y = 0; y < 29; y += 3)
        sheet.GetScanLine(y)[(y * 5) % 37] = 0;
    sheet.UpdatePalette();
    TSorvikBoard other;
    other.SetSize(320, 240);
    TSorvikSheetColours colours;
    const struct {
        int x, y;
        TRect source;
    } draws[] = {{10, 20, Rect(0, 0, 37, 29)},   {-5, -3, Rect(0, 0, 16, 16)},
                 {310, 232, Rect(8, 8, 24, 24)}, {100, 50, Rect(30, 20, 45, 40)},
                 {40, 40, Rect(-4, -2, 8, 8)},   {64, 0, Rect(1, 3, 6, 4)}};
    auto drawAll = [&](const char* step) {
        board.FillRect(Rect(0, 0, 320, 240), 40, 80, 120);
        other.FillRect(Rect(0, 0, 320, 240), 40, 80, 120);
        for (const bool transparent : {false, true})
            for (const int opacity : {255, 128}) {
                sheet.Transparent = transparent;
                sheet.Opacity = opacity;
                for (const auto& d : draws) {
                    board.Draw(d.x, d.y, sheet, d.source);
                    other.DrawColours(d.x, d.y, sheet, colours, d.source);
                }
            }
        EXPECT_TRUE(SameBoards(board, other)) << step;
    };
    drawAll("first");
    drawAll("again");
    sheet.SecondControl.SetTone(150, 80, 100, 60, 0, 0, 0, 0, true);
    drawAll("tone");
    sheet.FillRect(Rect(0, 0, 5, 5), 17);
    drawAll("pixels");
    board.SetBrightness(50);
    other.SetBrightness(50);
    drawAll("brightness");
    TSorvikSheet second;
    Numbered(second, 37, 29);
    second.Transparent = true;
    board.Draw(0, 0, second, second.GetBounds());
    other.DrawColours(0, 0, second, colours, second.GetBounds());
    EXPECT_TRUE(SameBoards(board, other)) << "another sheet";
}

TEST_F(BoardTest, CopySizeAndPaint) {
    Numbered(sheet, 8, 8);
    TSorvikBoard small;
    small.SetSize(8, 8);
    small.Draw(0, 0, sheet, sheet.GetBounds());
    board.CopyFrom(-2, 317, Rect(0, 0, 8, 8), small);
    EXPECT_EQ(Count(board), 0);
    board.CopyFrom(316, -3, Rect(0, 0, 8, 8), small);
    EXPECT_EQ(board.Pixel(316, 0), Index(0, 3));
    EXPECT_EQ(board.Pixel(319, 4), Index(3, 7));
    EXPECT_EQ(Count(board), 4 * 5);

    // Doubled presentation repeats every pixel twice each way.
    std::vector<uint16_t> screen(16 * 16, 0xAAAA);
    small.PaintTo(screen.data(), 16, 16, 16, Rect(0, 0, 16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(screen[y * 16 + x], Index(x / 2, y / 2));

    small.SetSize(8, 8);
    EXPECT_EQ(Count(small), 0);
    EXPECT_EQ(small.Stride(), 8);
    small.SetSize(5, 1);
    EXPECT_EQ(small.Stride(), 0);
    EXPECT_EQ(small.Width(), 5);
}

TEST(BoardClipping, Helpers) {
    struct {
        int start, paired, length, limit, pairedLength;
        int eStart, ePaired, eLength, ePairedLength;
    } scaled[] = {
        {0, 0, 10, 100, 20, 0, 0, 10, 20},     // inside
        {-4, 100, 10, 100, 20, 0, 108, 6, 12}, // cut at the start, the pair moves forward
        {95, 0, 10, 100, 20, 95, 0, 5, 10},    // cut at the end
        {99, 0, 10, 100, 3, 99, 0, 1, 1},      // the paired length stays at least 1
        {-12, 7, 10, 100, 20, -12, 7, -2, 20}, // nothing left: the start stays
    };
    for (const auto& c : scaled) {
        int s = c.start, p = c.paired, n = c.length, pn = c.pairedLength;
        ClipScaledSpan(s, p, n, c.limit, pn);
        EXPECT_EQ(s, c.eStart);
        EXPECT_EQ(p, c.ePaired);
        EXPECT_EQ(n, c.eLength);
        EXPECT_EQ(pn, c.ePairedLength);
    }
    int dx = -3, dy = 5, sx = 2, sy = -1, w = 10, h = 10;
    ClipCopy(dx, dy, sx, sy, w, h, 6, 12, 8, 8);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(sx, 5);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(sy, 0);
    EXPECT_EQ(dy, 6);
    EXPECT_EQ(h, 6);
    int x = -5, y = 3, cw = 20, ch = 20;
    ClipRect(x, y, cw, ch, 10, 10);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(cw, 10);
    EXPECT_EQ(ch, 7);
}

TEST(BoardClipping, SineTables) {
    EXPECT_DOUBLE_EQ(Sin256(64), 1.0);
    EXPECT_DOUBLE_EQ(Sin256(-64), -1.0);
    EXPECT_DOUBLE_EQ(Cos256(128), -1.0);
    EXPECT_DOUBLE_EQ(Cos256(256 + 0), 1.0);
    EXPECT_DOUBLE_EQ(Sin256(32), std::sin(M_PI / 4));
}

} // namespace
