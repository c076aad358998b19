/*
 * Draws chip set tiles onto a small board and compares the pixels with the places on the sheet
 * they should come from. The fixture writes two sheet pictures into a game folder, loads one
 * through a chip set item and fills the board with a known background. Tests change the item or
 * the sheet, draw by tile id, then check areas, quarters or untouched background. The last test
 * hands the sheet's kind links to the map generator.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "database/GameRandom.h"
#include "database/MapEditUtils.h"
#include "database/OD_ChipSet.h"
#include "database/OD_MapTree.h"
#include "database/StreamUtils.h"
#include "engine/GR_ChipSet.h"
#include "engine/HelperUtils.h"
#include "tests/support/PictureTestUtil.h"
#include "tests/support/writer/ImageWriter.h"
#include "tests/support/writer/MapWriter.h"

namespace {

using namespace pictest;

constexpr uint16_t kBackground = 0x1234;

// Lower tile 5001 and upper tile 10001 are empty, 5002, animated kind 4 and terrain kind 8 have one hole
// each, and terrain kind 7's piece right of its corner repeats kind 10's corner. waterHole opens the water.
writer::TIndexedImage TileSheetImage(bool waterHole) {
    // Index 0 is what a transparent sheet leaves out, so filling with 0 punches a hole. Tile 5002
    // starts at x 224, so the hole at (230, 5) is its pixel (6, 5).
    writer::TIndexedImage img = HashImage(TOrvChipSetGraphic::SheetWidth, TOrvChipSetGraphic::SheetHeight);
    Fill(img, 208, 0, 16, 16, 0);
    Fill(img, 230, 5, 1, 1, 0);
    Fill(img, 304, 128, 16, 16, 0);
    Fill(img, 70, 100, 1, 1, 0);
    Fill(img, 40, 250, 1, 1, 0);
    // Kind 7's block starts at (48, 128), so the piece right of its corner is at (64, 128); kind
    // 10's corner is at (96, 0). The analysis reads their equality as a link from 7 to 10.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            img.pixels[static_cast<size_t>((128 + y) * img.width + 64 + x)] =
                img.pixels[static_cast<size_t>(y * img.width + 96 + x)];
    if (waterHole) Fill(img, 20, 100, 1, 1, 0);
    return img;
}

class ChipSetRenderer : public TGameFolderTest {
  protected:
    ChipSetRenderer() : TGameFolderTest("chipset-renderer") {}
    void SetUp() override {
        TGameFolderTest::SetUp();
        // Both files must exist before SetChipSet, which reads the named picture from the folder
        // at once.
        WriteSheet("tiles", false);
        WriteSheet("holes", true);
        chipSet.graphicFile = "tiles";
        graphic.SetChipSet(&chipSet);
        board.SetSize(64, 64);
        ResetBoard();
    }
    void WriteSheet(const std::string& name, bool waterHole) {
        WriteBmp("ChipSet", name, TileSheetImage(waterHole));
    }
    void ResetBoard() { FillBoard(board, kBackground); }

    uint16_t SheetColor(int32_t x, int32_t y) const {
        const TSorvikSheet& s = graphic.Sheet();
        return s.Rgb565Palette()[s.GetScanLine(y)[x]];
    }
    // The board's w x h area at (bx, by) shows the sheet's pixels from (sx, sy), each scale x scale.
    ::testing::AssertionResult AreaIs(int32_t bx, int32_t by, int32_t w, int32_t h, int32_t sx, int32_t sy,
                                      int32_t scale = 1) const {
        // Integer division repeats sheet pixels: at scale 2, board columns 0 and 1 both expect
        // sheet column sx.
        for (int32_t j = 0; j < h; ++j)
            for (int32_t i = 0; i < w; ++i)
                if (board.Pixel(bx + i, by + j) != SheetColor(sx + i / scale, sy + j / scale))
                    return ::testing::AssertionFailure()
                           << "board (" << bx + i << "," << by + j << ") is not sheet (" << sx + i / scale
                           << "," << sy + j / scale << ")";
        return ::testing::AssertionSuccess();
    }
    // A 16x16 tile at (0, 0) made of the quarters at these absolute 8-pixel places.
    ::testing::AssertionResult QuartersAre(const TQuarters& q, int32_t scale = 1) const {
        // Quarters run upper left, upper right, lower left, lower right. At scale 2, quarter 3
        // covers 16x16 board pixels from (16, 16), but its source stays an 8x8 cell.
        for (int i = 0; i < 4; ++i) {
            ::testing::AssertionResult r = AreaIs((i % 2) * 8 * scale, (i / 2) * 8 * scale, 8 * scale,
                                                  8 * scale, q[i].column * 8, q[i].row * 8, scale);
            if (!r) return r << " in quarter " << i;
        }
        return ::testing::AssertionSuccess();
    }
    bool BoardUntouched() const { return PixelsOtherThan(board, kBackground) == 0; }

    TOrvChipSetItem chipSet{1};
    TOrvChipSetGraphic graphic;
    TSorvikBoard board;
};

// Lower tiles stand six to a row, 16 rows to a block: 5143 is 47 tiles into the second block, so
// column 5, row 7, at (288 + 80, 112). Upper tiles begin half way down that block and go on at
// (384, 0) from 10048. Ids past 10143, such as 10500, show the last tile.
TEST_F(ChipSetRenderer, PlainTilesComeFromTheirSheetPlaces) {
    const struct {
        int32_t id, x, y;
    } cases[] = {{5000, 192, 0},  {5006, 192, 16},   {5096, 288, 0},    {5143, 368, 112}, {10000, 288, 128},
                 {10048, 384, 0}, {10143, 464, 240}, {10500, 464, 240}, {19999, 464, 240}};
    for (const auto& c : cases) {
        ResetBoard();
        graphic.DrawTile(board, 4, 8, 16, c.id, 0);
        EXPECT_TRUE(AreaIs(4, 8, 16, 16, c.x, c.y)) << c.id;
        EXPECT_EQ(board.Pixel(3, 8), kBackground) << c.id;
        EXPECT_EQ(board.Pixel(20, 8), kBackground) << c.id;
        EXPECT_EQ(board.Pixel(4, 24), kBackground) << c.id;
    }
}

// Speed 0 holds a frame for 24 phases, speed 1 for 12. Order 0 runs frames 0, 1, 2, 1, so phase 72
// is step 3 and shows frame 1; order 1 runs 0, 1, 2, so the same step wraps to frame 0.
TEST_F(ChipSetRenderer, WaterFramesFollowOrderAndSpeed) {
    const struct {
        int32_t order, speed, phase, frame;
    } cases[] = {{0, 0, 0, 0},  {0, 0, 23, 0}, {0, 0, 24, 1}, {0, 0, 48, 2}, {0, 0, 72, 1},
                 {0, 0, 95, 1}, {0, 0, 96, 0}, {1, 0, 48, 2}, {1, 0, 72, 0}, {1, 0, 95, 0},
                 {0, 1, 12, 1}, {0, 1, 36, 1}, {1, 1, 36, 0}, {1, 1, 24, 2}, {0, 0, -24, 1}};
    for (const auto& c : cases) {
        chipSet.waterOrder = c.order;
        chipSet.waterSpeed = c.speed;
        ResetBoard();
        graphic.DrawTile(board, 0, 0, 16, 0, c.phase);
        EXPECT_TRUE(AreaIs(0, 0, 16, 16, 16 * c.frame, 64))
            << "order " << c.order << " speed " << c.speed << " phase " << c.phase;
    }
}

// An id is kind * 1000 + corners * 50 + shape. 50 sets corner bit 0, which moves the upper left
// quarter to row 10. 1446 is kind 1, corners 8, shape 46, so its lower right quarter is the corner
// piece. 2750 sets all four corners and ends on the same cells as 2049.
TEST_F(ChipSetRenderer, WaterQuartersByKindShapeAndCorners) {
    const struct {
        int32_t id;
        TQuarters q;
    } cases[] = {
        {0, {{{0, 8}, {1, 8}, {0, 9}, {1, 9}}}},        {50, {{{0, 10}, {1, 8}, {0, 9}, {1, 9}}}},
        {800, {{{0, 8}, {1, 8}, {0, 9}, {1, 9}}}}, // corner bit 4 means nothing
        {1001, {{{6, 6}, {1, 8}, {0, 9}, {1, 9}}}},     {1446, {{{6, 0}, {7, 0}, {6, 1}, {1, 11}}}},
        {2000, {{{0, 14}, {1, 14}, {0, 15}, {1, 15}}}}, {2036, {{{0, 4}, {1, 0}, {0, 15}, {1, 3}}}},
        {2049, {{{0, 12}, {1, 12}, {0, 13}, {1, 13}}}}, {2750, {{{0, 12}, {1, 12}, {0, 13}, {1, 13}}}},
        {2116, {{{0, 2}, {1, 12}, {0, 3}, {1, 15}}}},
    };
    for (const auto& c : cases) {
        ResetBoard();
        graphic.DrawTile(board, 0, 0, 16, c.id, 0);
        EXPECT_TRUE(QuartersAre(c.q)) << c.id;
    }
    // The frame moves every quarter, corner quarters too.
    ResetBoard();
    // Phase 48 is frame 2, four 8-pixel columns to the right: {0, 10} becomes {4, 10}.
    graphic.DrawTile(board, 0, 0, 16, 50, 48);
    EXPECT_TRUE(QuartersAre({{{4, 10}, {5, 8}, {4, 9}, {5, 9}}}));
}

// A step moves down 16 pixels, or two rows, and four steps make a round: phase 18 reads row 8 + 3
// * 2 = 14, phase 24 row 8 again. 3049 still uses 3000's strip, while 3050 starts the next one.
TEST_F(ChipSetRenderer, AnimatedTilesStepDownEverySixPhases) {
    const struct {
        int32_t id, phase, column, row;
    } cases[] = {{3000, 0, 6, 8},  {3000, 5, 6, 8},  {3000, 6, 6, 10}, {3000, 12, 6, 12}, {3000, 18, 6, 14},
                 {3000, 24, 6, 8}, {3049, 6, 6, 10}, {3050, 0, 8, 8},  {3149, 18, 10, 14}};
    for (const auto& c : cases) {
        ResetBoard();
        graphic.DrawTile(board, 0, 0, 16, c.id, c.phase);
        EXPECT_TRUE(AreaIs(0, 0, 16, 16, c.column * 8, c.row * 8)) << c.id << " phase " << c.phase;
    }
}

// A kind has 50 ids and a block of 6 columns by 8 rows. 4057 is kind 7, shape 7, in the block at
// column 6, row 16: three quarters come from the corner piece at column 10, and the lower left
// stays with the block's middle.
TEST_F(ChipSetRenderer, TerrainQuartersFromTheKindsBlock) {
    const struct {
        int32_t id;
        TQuarters q;
    } cases[] = {
        {4000, {{{2, 20}, {3, 20}, {2, 21}, {3, 21}}}},     {4020, {{{2, 18}, {3, 18}, {2, 19}, {3, 19}}}},
        {4046, {{{0, 18}, {5, 18}, {0, 23}, {5, 23}}}},     {4057, {{{10, 16}, {11, 16}, {8, 21}, {11, 17}}}},
        {4599, {{{18, 24}, {19, 24}, {18, 25}, {19, 25}}}},
    };
    for (const auto& c : cases) {
        ResetBoard();
        graphic.DrawTile(board, 0, 0, 16, c.id, 0);
        EXPECT_TRUE(QuartersAre(c.q)) << c.id;
    }
}

TEST_F(ChipSetRenderer, OtherSizesStretchWholeTilesAndQuarters) {
    graphic.DrawTile(board, 0, 0, 32, 5000, 0);
    EXPECT_TRUE(AreaIs(0, 0, 32, 32, 192, 0, 2));
    ResetBoard();
    graphic.DrawTile(board, 0, 0, 32, 4046, 0);
    EXPECT_TRUE(QuartersAre({{{0, 18}, {5, 18}, {0, 23}, {5, 23}}}, 2));
}

TEST_F(ChipSetRenderer, EmptyTilesAreSkippedOnlyOnATransparentSheet) {
    graphic.SetTransparent(true);
    for (int32_t id : {5001, 10001}) {
        ResetBoard();
        graphic.DrawTile(board, 0, 0, 16, id, 0);
        EXPECT_TRUE(BoardUntouched()) << id;
    }
    graphic.DrawTile(board, 0, 0, 16, 5002, 0);
    EXPECT_EQ(board.Pixel(6, 5), kBackground);
    EXPECT_TRUE(AreaIs(0, 0, 6, 16, 224, 0));

    // With transparency off, index 0 is drawn like another colour, so even empty tiles cover the
    // background.
    graphic.SetTransparent(false);
    for (int32_t id : {5001, 10001}) {
        ResetBoard();
        graphic.DrawTile(board, 0, 0, 16, id, 0);
        EXPECT_EQ(board.Pixel(0, 0), 0) << id;
        EXPECT_EQ(board.Pixel(15, 15), 0) << id;
    }

    graphic.SetTransparency(7);
    EXPECT_EQ(graphic.Sheet().Opacity, 45);
    graphic.SetTransparency(0);
    EXPECT_EQ(graphic.Sheet().Opacity, 255);
}

TEST_F(ChipSetRenderer, IdsOutsideTheTileRangesDrawNothing) {
    // The board is not reset between ids, since none may draw; a stray pixel would fail the later
    // ids too.
    for (int32_t id : {-1, -5000, 3150, 3999, 4600, 4999, 5144, 9999, 20000, 65535}) {
        graphic.DrawTile(board, 0, 0, 16, id, 0);
        EXPECT_TRUE(BoardUntouched()) << id;
        EXPECT_FALSE(graphic.IsTileOpaque(id)) << id;
    }
}

// Kind 4 (3050) counts as open because of a hole in its third frame, at y 100, so opacity covers
// the whole animation. 10000 has no hole punched in it and still is not opaque.
TEST_F(ChipSetRenderer, AnalysisFindsSolidAndLinkedKinds) {
    const struct {
        int32_t id;
        bool opaque;
    } cases[] = {{0, true},      {2999, true},   {3000, true},    {3050, false}, {3149, true},  {4000, true},
                 {4100, false},  {4599, true},   {5000, true},    {5001, false}, {5002, false}, {5143, true},
                 {10000, false}, {10143, false}, {100000, false}, {-1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(graphic.IsTileOpaque(c.id), c.opaque) << c.id;

    // The water and animated kinds report 0. For terrain, -1 means no link, and kinds out of range
    // give -1 too.
    for (int kind = 0; kind < 6; ++kind)
        EXPECT_EQ(graphic.GetLinkedAutoTile(kind), 0) << kind;
    for (int kind = 6; kind < 18; ++kind)
        EXPECT_EQ(graphic.GetLinkedAutoTile(kind), kind == 7 ? 10 : -1) << kind;
    EXPECT_EQ(graphic.GetLinkedAutoTile(18), -1);
    EXPECT_EQ(graphic.GetLinkedAutoTile(-1), -1);
    EXPECT_EQ(graphic.GetAutoTileLinks().Get(7), 10);
    EXPECT_EQ(graphic.GetAutoTileLinks().Get(8), -1);

    graphic.LoadGraphic("holes");
    for (int32_t id : {0, 1000, 2999})
        EXPECT_FALSE(graphic.IsTileOpaque(id)) << id;
    EXPECT_TRUE(graphic.IsTileOpaque(3000));
}

TEST_F(ChipSetRenderer, TheSameGraphicIsNotReadAgain) {
    // The file now holds open water, which a second read would find.
    WriteSheet("tiles", true);
    graphic.SetChipSet(&chipSet);
    EXPECT_TRUE(graphic.IsTileOpaque(0));

    chipSet.graphicFile = "holes";
    graphic.SetChipSet(&chipSet);
    EXPECT_EQ(graphic.FileName(), "holes");
    EXPECT_FALSE(graphic.IsTileOpaque(0));

    // After the failed read the sheet still has its full width, so the graphic stays usable for
    // the steps below.
    EXPECT_THROW(graphic.LoadGraphic("missing"), Exception);
    EXPECT_EQ(graphic.Sheet().Width(), TOrvChipSetGraphic::SheetWidth);

    graphic.SetChipSet(nullptr);
    EXPECT_EQ(graphic.FileName(), "");
    const TSorvikSheet& s = graphic.Sheet();
    EXPECT_TRUE(s.IsAreaClear(s.GetBounds()));
    EXPECT_FALSE(graphic.IsTileOpaque(5000));
}

// A room whose wall is kind 7 and whose floor and faces are kind 10, on the graphic that links kind 7 to
// kind 10: the floor sees the wall as its own kind and keeps shape 0 everywhere, while the wall still
// shapes itself against the floor. With a solid border the room is fixed: columns 1-18 of rows 0-13.
TEST_F(ChipSetRenderer, GeneratedFloorJoinsTheWallItsKindLinksTo) {
    TOrvMap map(1);
    writer::InitMap(map, 20, 15);
    map.generated = true;
    map.generatorType = 3;
    map.SetGeneratorTile(0, 4050);
    for (int n = 1; n < 6; ++n)
        map.SetGeneratorTile(n, 4200);
    const TOrvMapTree tree;
    for (uint32_t seed : {1u, 2u, 3u}) {
        // Seeding fixes the random run. Three seeds must give one and the same map, because the
        // solid border leaves a single possible room.
        SeedRandom(seed);
        Generate(map.lowerLayer, kGenerateLower, map.generatorType, GetGeneratorTiles(map), tree, map.events,
                 -1, -1, graphic.GetAutoTileLinks());
        for (int32_t y = 0; y < 15; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                // The wall's shape is the id less 4050: 24 with floor to the right, 16 to the
                // left, 20 above, and 2 or 1 in the lower corners, where the floor touches
                // diagonally.
                int32_t want = 4200;
                if (x == 0)
                    want = y == 14 ? 4052 : 4074; // right: 70, or above right alone
                else if (x == 19)
                    want = y == 14 ? 4051 : 4066; // left: 25, or above left alone
                else if (y == 14)
                    want = 4070; // above: 35
                EXPECT_EQ(map.lowerLayer.GetTile(x, y), want) << x << "," << y << " seed " << seed;
            }
    }
}

} // namespace
