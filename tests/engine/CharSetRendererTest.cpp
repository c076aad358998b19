/*
 * Covers the cache of character sheets and the drawing of single figures from it. Acquire loads a
 * sheet by name, or finds it, and returns the index that DrawCharacter takes together with slot,
 * direction, walking pattern and bush depth. FrameIs recomputes the whole 80 by 80 board, so stray
 * pixels count as failures too. The last test combines a figure with a map tile under tone and
 * fade.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "database/OD_ChipSet.h"
#include "database/StreamUtils.h"
#include "engine/GR_CharSet.h"
#include "engine/GR_ChipSet.h"
#include "engine/HelperUtils.h"
#include "tests/support/PictureTestUtil.h"
#include "tests/support/writer/ImageWriter.h"

namespace {

using namespace pictest;

constexpr uint16_t kBackground = 0x1234;
// The frame stands on this point, centred: it covers x from 40 - 12 = 28 to 51 and y from 50 - 32
// = 18 to 49.
constexpr int32_t kFootX = 40, kFootY = 50;

// A different non-zero index at nearly every pixel; pixel (3, 3), in the first frame, is index 0.
std::vector<uint8_t> CharSheetPng() {
    writer::TIndexedImage img = HashImage(TOrvCharSetGraphic::SheetWidth, TOrvCharSetGraphic::SheetHeight);
    // Index 0 is the transparent index; the transparency test looks for this one pixel.
    img.pixels[3 * static_cast<size_t>(img.width) + 3] = 0;
    return writer::PngBytes(img);
}

class CharSetRenderer : public TGameFolderTest {
  protected:
    CharSetRenderer() : TGameFolderTest("charset-renderer") {}
    void SetUp() override {
        TGameFolderTest::SetUp();
        WriteSheet("hero");
        // The file has to be written before this. As the first sheet in the cache it gets index 0.
        hero_ = cache.Acquire("hero");
        board.SetSize(80, 80);
        ResetBoard();
    }
    void WriteSheet(const std::string& name) {
        // The picture is encoded once and shared, since the purge test writes it dozens of times.
        static const std::vector<uint8_t> bytes = CharSheetPng();
        WriteGameFile("CharSet", name + ".png", bytes);
    }
    void ResetBoard() { FillBoard(board, kBackground); }
    bool BoardUntouched() const { return PixelsOtherThan(board, kBackground) == 0; }
    // Looks the colour up in the cached sheet's current palette, so comparisons built on it check
    // which pixels are drawn and where, not the palette itself.
    uint16_t SheetColor(int32_t x, int32_t y) {
        const TSorvikSheet& s = *cache.GetSheet(hero_);
        return s.Rgb565Palette()[s.GetScanLine(y)[x]];
    }
    // The 24x32 frame at (left, top) of the sheet stands at the foot point, rows from split on at the
    // second opacity, every pixel around it untouched.
    ::testing::AssertionResult FrameIs(int32_t left, int32_t top, int32_t split = 32, int32_t opacity = 255,
                                       int32_t lowerOpacity = 255) {
        // Index 0 gets no special treatment here, so the expectation fits drawing with Transparent
        // off.
        for (int32_t y = 0; y < 80; ++y) {
            for (int32_t x = 0; x < 80; ++x) {
                const int32_t fx = x - (kFootX - 12), fy = y - (kFootY - 32);
                uint16_t want = kBackground;
                if (fx >= 0 && fx < 24 && fy >= 0 && fy < 32)
                    want = Blend(SheetColor(left + fx, top + fy), kBackground,
                                 fy < split ? opacity : lowerOpacity);
                if (board.Pixel(x, y) != want)
                    return ::testing::AssertionFailure() << "board (" << x << "," << y << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }

    TOrvCharSetGraphic cache;
    int hero_ = -1;
    TSorvikBoard board;
};

// Slots lie four to a row, 72 by 128 pixels each; directions are 32 pixel rows and patterns 24
// pixel columns. Slot 5, direction 2, pattern 3 is at x 72 + 24 = 96 and y 128 + 64 = 192: pattern
// 3 shows column 1 again. Directions 7 and -1 fall back to the top row.
TEST_F(CharSetRenderer, FramesBySlotDirectionAndPattern) {
    const struct {
        int32_t slot, direction, pattern, left, top;
    } cases[] = {{0, 0, 0, 0, 0},     {5, 2, 3, 96, 192}, {5, 2, 1, 96, 192}, {3, 1, 2, 264, 32},
                 {7, 3, 0, 216, 224}, {4, 0, 2, 48, 128}, {2, 7, 1, 168, 0},  {1, -1, 0, 72, 0}};
    for (const auto& c : cases) {
        ResetBoard();
        cache.DrawCharacter(board, kFootX, kFootY, hero_, c.slot, c.direction, c.pattern, 0);
        EXPECT_TRUE(FrameIs(c.left, c.top)) << c.slot << " " << c.direction << " " << c.pattern;
    }
}

// Slots run from 0 to 7 and patterns and bush depths from 0 to 3; unlike a bad direction, a bad
// value here draws nothing. The slot 1 << 30 would overflow if it were multiplied into a pixel
// position before the check.
TEST_F(CharSetRenderer, ValuesOutsideTheSheetDrawNothing) {
    const struct {
        int sheet;
        int32_t slot, pattern, bush;
    } cases[] = {{hero_, 8, 0, 0},  {hero_, -1, 0, 0},    {hero_, 1 << 30, 0, 0},
                 {hero_, 0, 4, 0},  {hero_, 0, -1, 0},    {hero_, 0, 0, 4},
                 {hero_, 0, 0, -1}, {hero_ + 1, 0, 0, 0}, {-1, 0, 0, 0}};
    for (const auto& c : cases) {
        // The board is not reset between cases, so after one failure the later cases fail as well.
        cache.DrawCharacter(board, kFootX, kFootY, c.sheet, c.slot, 0, c.pattern, c.bush);
        EXPECT_TRUE(BoardUntouched()) << c.sheet << " " << c.slot << " " << c.pattern << " " << c.bush;
    }
}

// Bush depths 1, 2 and 3 put the lowest 11, 16 or all 32 rows at half opacity. A transparency
// level takes 30 from 255 per step: level 3 gives 165 and level 7 gives 45, whose half is 22.
TEST_F(CharSetRenderer, BushDepthAndTransparencyLevel) {
    const struct {
        int32_t bush, level, split, upper, lower;
    } cases[] = {{0, 0, 32, 255, 255}, {1, 0, 21, 255, 127}, {2, 0, 16, 255, 127},
                 {3, 0, 0, 255, 127},  {1, 7, 21, 45, 22},   {0, 3, 32, 165, 165}};
    for (const auto& c : cases) {
        cache.TransparencyLevel = c.level;
        ResetBoard();
        cache.DrawCharacter(board, kFootX, kFootY, hero_, 1, 2, 1, c.bush);
        EXPECT_TRUE(FrameIs(72 + 24, 64, c.split, c.upper, c.lower))
            << "bush " << c.bush << " level " << c.level;
    }
}

TEST_F(CharSetRenderer, TransparencyAndGrayscale) {
    // The board position of sheet pixel (3, 3), the one with index 0: (31, 21).
    const int32_t x0 = kFootX - 12 + 3, y0 = kFootY - 32 + 3;
    cache.Transparent = true;
    cache.DrawCharacter(board, kFootX, kFootY, hero_, 0, 0, 0, 0);
    EXPECT_EQ(board.Pixel(x0, y0), kBackground);
    EXPECT_EQ(board.Pixel(x0 + 1, y0), SheetColor(4, 3));

    cache.Transparent = false;
    cache.DrawCharacter(board, kFootX, kFootY, hero_, 0, 0, 0, 0);
    // With Transparent off, index 0 is painted like other indices, in its palette colour, black.
    EXPECT_EQ(board.Pixel(x0, y0), 0);

    cache.Grayscale = true;
    cache.DrawCharacter(board, kFootX, kFootY, hero_, 0, 0, 0, 0);
    bool allGray = true;
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 24; ++x) {
            const uint16_t p = board.Pixel(kFootX - 12 + x, kFootY - 32 + y);
            // Green has six bits and the others five, so a gray has equal red and blue and twice
            // that value in green; 31 goes with 62.
            allGray = allGray && (p >> 11) == (p & 31) && ((p >> 5) & 63) == 2 * (p & 31);
        }
    }
    EXPECT_TRUE(allGray);

    // Grayscale is a switch on the cache: turning it off has to bring back the sheet's own
    // colours.
    cache.Grayscale = false;
    ResetBoard();
    cache.DrawCharacter(board, kFootX, kFootY, hero_, 5, 2, 3, 0);
    EXPECT_TRUE(FrameIs(96, 192));
}

TEST_F(CharSetRenderer, CacheIgnoresLetterCaseOfNames) {
    WriteSheet("other");
    EXPECT_EQ(cache.Acquire("HERO"), hero_);
    EXPECT_EQ(cache.Acquire("other"), 1);
    EXPECT_EQ(cache.IndexOf("Other"), 1);
    EXPECT_EQ(cache.IndexOf("hero2"), -1);
    EXPECT_EQ(cache.Count(), 2);

    // Second bytes of double-byte characters are not letters: these two katakana names differ.
    EXPECT_THROW(cache.Acquire("\x83\x41"), Exception);
    EXPECT_EQ(cache.IndexOf("\x83\x61"), -1);
    EXPECT_THROW(cache.Acquire("\x83\x61"), Exception);
    // The hex escape ends before the x, so this name is three bytes long; a cached name that
    // merely begins the same must not match.
    EXPECT_EQ(cache.IndexOf("\x83\x61x"), -1);
    EXPECT_EQ(cache.IndexOf("\x83\x61"), 3);

    // A sheet that failed to load keeps its cleared entry.
    ASSERT_EQ(cache.Count(), 4);
    const TSorvikSheet& failed = *cache.GetSheet(2);
    EXPECT_EQ(failed.Width(), TOrvCharSetGraphic::SheetWidth);
    EXPECT_TRUE(failed.IsAreaClear(failed.GetBounds()));
    EXPECT_TRUE(cache.Used(2));
    // The second request finds the failed entry and returns its index without throwing, so the
    // file is not tried again.
    EXPECT_EQ(cache.Acquire("\x83\x41"), 2);

    cache.Transparent = true;
    cache.TransparencyLevel = 3;
    cache.Grayscale = true;
    // Clear resets the drawing settings as well as the sheets.
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_FALSE(cache.Transparent);
    EXPECT_EQ(cache.TransparencyLevel, 0);
    EXPECT_FALSE(cache.Grayscale);
}

TEST_F(CharSetRenderer, PurgeDropsUnusedSheetsOnlyWhileTwentyAreCached) {
    // Acquire marks a sheet as used, so the marks are cleared at the end to leave all n sheets
    // open to purging. The Clear also discards the sheet from SetUp, which makes hero_ stale in
    // this test.
    auto fill = [&](int n) {
        cache.Clear();
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) {
            names.push_back("c" + std::to_string(i));
            WriteSheet(names.back());
            cache.Acquire(names.back());
        }
        cache.ClearUsage();
        return names;
    };
    auto remaining = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < cache.Count(); ++i)
            out.push_back(cache.Name(i));
        return out;
    };
    auto range = [](int from, int to) {
        std::vector<std::string> out;
        for (int i = from; i < to; ++i)
            out.push_back("c" + std::to_string(i));
        return out;
    };

    fill(25);
    // Unused sheets go from the front while at least twenty remain: 25 less c0 to c5 leaves 19.
    // The indices move up, c6 becoming 0, so an index from before a purge no longer fits.
    cache.Purge();
    EXPECT_EQ(remaining(), range(6, 25));

    fill(25);
    cache.Acquire("c0");
    // Acquiring under another letter case marks the existing c3. With c0 and c3 kept, the six
    // dropped are c1, c2 and c4 to c7.
    cache.Acquire("C3");
    cache.Purge();
    std::vector<std::string> want = {"c0", "c3"};
    for (const std::string& n : range(8, 25))
        want.push_back(n);
    EXPECT_EQ(remaining(), want);

    // The last entry stays although twenty remain and it is unused.
    fill(21);
    for (int i = 0; i < 19; ++i)
        cache.Acquire("c" + std::to_string(i));
    cache.Purge();
    want = range(0, 19);
    want.push_back("c20");
    EXPECT_EQ(remaining(), want);

    // Nineteen is below the limit, so even sheets that are all unused stay.
    fill(19);
    cache.Purge();
    EXPECT_EQ(cache.Count(), 19);
}

// A white figure in a bush over a tile of (200, 100, 40) halfway through a fade, both sheets under the
// screen tone red 150, blue 50. Tile: (25, 25, 5) -> tone (28, 25, 2) -> half brightness (14, 12, 1).
// Figure: (31, 63, 31) -> (31, 63, 15) -> (15, 31, 7). Its lower 11 rows at opacity 127 weigh it by 128
// and the tile by 129: (14, 21, 4). In grey the figure's gray is 31, so green stays 62: (15, 31, 7) again.
TEST_F(CharSetRenderer, BushFigureOverATileUnderScreenToneAndFade) {
    writer::TIndexedImage tiles = writer::Blank(TOrvChipSetGraphic::SheetWidth,
                                                TOrvChipSetGraphic::SheetHeight, {{0, 0, 0}, {200, 100, 40}});
    // The test draws tile 5000, which is expected to come from this square of the sheet.
    writer::Fill(tiles, 192, 0, 16, 16, 1);
    WriteBmp("ChipSet", "field", tiles);
    writer::TIndexedImage figure = writer::Blank(
        TOrvCharSetGraphic::SheetWidth, TOrvCharSetGraphic::SheetHeight, {{0, 0, 0}, {255, 255, 255}});
    // Fills all twelve frames of slot 0, so the figure is a solid 24 by 32 block.
    writer::Fill(figure, 0, 0, 72, 128, 1);
    WriteBmp("CharSet", "white", figure);

    TOrvChipSetItem tileSet{1};
    tileSet.graphicFile = "field";
    TOrvChipSetGraphic chips;
    chips.SetChipSet(&tileSet);
    const int white = cache.Acquire("white");
    // The tile sheet and the figure's sheet have controls of their own, so the screen tone has to
    // be set on both.
    chips.Sheet().SecondControl.SetToneOnly(150, 100, 50, 100, true);
    cache.GetSheet(white)->SecondControl.SetToneOnly(150, 100, 50, 100, true);
    board.SetBrightness(50);
    auto rgb = [](int r, int g, int b) { return static_cast<uint16_t>(r << 11 | g << 5 | b); };

    for (const bool grey : {false, true}) {
        cache.Grayscale = grey;
        ResetBoard();
        for (int32_t y = 0; y < 64; y += 16)
            for (int32_t x = 0; x < 64; x += 16)
                chips.DrawTile(board, x, y, 16, 5000, 0);
        // The foot point (28, 48) puts the figure at x 16 to 39 and y 16 to 47. Bush depth 1
        // begins 21 rows down, at y = 37, so the pixels below test the last full row, the first
        // half-opaque row, and the tile just right of and just under the figure.
        cache.DrawCharacter(board, 28, 48, white, 0, 2, 1, 1);
        EXPECT_EQ(board.Pixel(0, 0), rgb(14, 12, 1));
        EXPECT_EQ(board.Pixel(16, 16), rgb(15, 31, 7)) << grey;
        EXPECT_EQ(board.Pixel(39, 36), rgb(15, 31, 7)) << grey;
        EXPECT_EQ(board.Pixel(16, 37), rgb(14, 21, 4)) << grey;
        EXPECT_EQ(board.Pixel(39, 47), rgb(14, 21, 4)) << grey;
        EXPECT_EQ(board.Pixel(40, 47), rgb(14, 12, 1));
        EXPECT_EQ(board.Pixel(16, 48), rgb(14, 12, 1));
    }
}

} // namespace
