/*
 * Builds small pictures on disk, loads them into one panorama and checks its sheet, offsets and
 * drawn pixels. Setup takes the settings and LoadGraphic then reads the picture, so size and
 * offsets mean something only after both, in that order. Offsets count 32 units to a pixel and map
 * scroll 16, so a 16-pixel tile is 256 units of scroll. The sheet is the picture plus a 16-pixel
 * border at the right and bottom that repeats its beginning, which lets a cell be drawn across the
 * seam in one piece.
 */
#include "state/OGD_Panorama.h"
#include "tests/state/StateFixture.h"

namespace {

class Panorama : public StateTest {
  protected:
    // A picture whose pixel (x, y) is 1 + x mod 200 in row 0 and 1 + y mod 200 in column 0.
    void WriteStrip(const std::string& file, int32_t w, int32_t h) {
        // The modulo keeps values within 1 to 200, so they fit an 8-bit palette index and never
        // equal the 0 of a blank sheet.
        WritePicture("Panorama", file + ".png", w, h,
                     [](int32_t x, int32_t y) { return 1 + (y == 0 ? x : y) % 200; });
    }
    void SetupMap(const std::string& file, bool hScroll, int32_t mapWidth, bool proportional = true) {
        // The first flag turns the panorama on and the second lets it scroll sideways; the last
        // two numbers are the map's size in tiles.
        pano.Setup(file, true, hScroll, false, false, false, false, false, false, proportional, 0, 0,
                   mapWidth, 15);
        pano.LoadGraphic();
    }
    TOrvgPanorama pano;
};

TEST_F(Panorama, SavesAsAnEmptyRecordAndReloadsItsPicture) {
    WriteStrip("sky", 64, 48);
    SetupMap("sky", true, 20);
    pano.OffsetX = 100;
    // Nothing of the panorama is saved, not even the offset: the record is its end mark alone.
    // Loading takes the picture from the earlier Setup and starts at offset 0.
    EXPECT_EQ(Saved(pano), std::vector<uint8_t>{0});
    Load(pano, {0});
    EXPECT_EQ(pano.PanoramaWidth, 64);
    EXPECT_EQ(pano.OffsetX, 0);

    pano.Setup("", true, false, false, false, false, false, false, false, true, 0, 0, 20, 15);
    pano.LoadGraphic();
    // An empty name on an enabled panorama gives a blank 16-pixel picture, 32 wide with its
    // border. A disabled one below gets no sheet at all, even with a valid name.
    EXPECT_EQ(pano.PanoramaWidth, 16);
    EXPECT_EQ(pano.PanoramaSheet().Width(), 32);
    pano.Setup("sky", false, false, false, false, false, false, false, false, true, 0, 0, 20, 15);
    pano.LoadGraphic();
    EXPECT_EQ(pano.PanoramaWidth, 0);
    EXPECT_EQ(pano.PanoramaSheet().Width(), 0);

    pano.Setup("nothing", true, false, false, false, false, false, false, false, true, 0, 0, 20, 15);
    // Setup accepts a name with no picture behind it; the error comes when LoadGraphic looks for
    // the file.
    EXPECT_ANY_THROW(pano.LoadGraphic());
}

TEST_F(Panorama, WrapBorderRepeatsTheLeftColumnsAndTopRows) {
    // Width 10 is smaller than the border, so the picture must repeat more than once: column 25
    // shows column 5 again, value 6.
    for (int32_t w : {100, 10}) {
        WriteStrip("p" + std::to_string(w), w, 20);
        SetupMap("p" + std::to_string(w), true, 20);
        TSorvikSheet& s = pano.PanoramaSheet();
        ASSERT_EQ(s.Width(), w + 16);
        ASSERT_EQ(s.Height(), 36);
        for (int32_t x = 0; x < w + 16; ++x)
            EXPECT_EQ(s.GetScanLine(0)[x], 1 + x % w) << w << " " << x;
        for (int32_t y = 0; y < 36; ++y)
            EXPECT_EQ(s.GetScanLine(y)[0], 1 + (y % 20 == 0 ? 0 : y % 20)) << y;
    }
}

TEST_F(Panorama, DrawnCellsWrapAroundThePicture) {
    WriteStrip("wide", 100, 20);
    SetupMap("wide", true, 20);
    TSorvikBoard board;
    board.SetSize(320, 240);
    // The cell starts at picture column 90 of 100 and is 16 wide, so its last six pixels come from
    // columns 0 to 5.
    pano.SetOffsetX(90 * 32);
    pano.DrawTile(board, 0, 0, 0, 0);
    // The board holds 16-bit colours while the sheet holds palette indices, so expected values go
    // through the sheet's palette.
    const uint16_t* pal = pano.PanoramaSheet().Rgb565Palette();
    for (int32_t x = 0; x < 16; ++x)
        EXPECT_EQ(board.Pixel(x, 0), pal[1 + (90 + x) % 100]) << x;
    // The shake moves the picture, not the cell.
    board.Clear();
    pano.SetOffsetX(0);
    pano.DrawTile(board, 16, 0, 0, 3);
    // A shake of 3 shifts the picture right under a cell that stays put, so board column 16 shows
    // picture column 16 - 3 = 13.
    EXPECT_EQ(board.Pixel(16, 0), pal[1 + 13]);
    // A shake far beyond the picture still picks a cell inside it.
    pano.DrawTile(board, 0, 0, INT32_MIN / 2, INT32_MIN / 2);
}

TEST_F(Panorama, NonScrollingPicturesFollowTheMapInProportion) {
    struct Case {
        int32_t pictureWidth, mapWidth, scrollPixels, offsetPixels;
    };
    // The offset is the scroll times the picture's spare width over the map's, with a 320-pixel
    // screen. For 640 on 80 tiles that is 480 * 320 / 960 = 160. A picture with more to spare than
    // the map moves no faster than the map: 1000 on 40 tiles gives 160, not 340. With nothing to
    // spare on either side it stays at 0.
    const Case cases[] = {
        {640, 20, 0, 0},     {640, 40, 160, 160}, {640, 40, 320, 320},
        {640, 80, 480, 160}, {320, 40, 100, 0},   {1000, 40, 160, 160},
    };
    for (const Case& c : cases) {
        WriteStrip("fit", c.pictureWidth, 16);
        SetupMap("fit", false, c.mapWidth);
        pano.SetMapScroll(c.scrollPixels * 16, 0);
        pano.FitToMap();
        EXPECT_EQ(pano.OffsetX / 32, c.offsetPixels) << c.pictureWidth << " on " << c.mapWidth;
        // The map's scroll followers place it the same way.
        pano.SetMapScroll(0, 0);
        // The offset is worked out from the map's scroll, here 0, and the amount passed is not
        // added to it.
        pano.ScrollRight(16);
        EXPECT_EQ(pano.OffsetX, 0);
    }
    // Battle layers are not proportional.
    WriteStrip("fit", 640, 16);
    SetupMap("fit", false, 40, false);
    pano.SetMapScroll(160 * 16, 0);
    pano.FitToMap();
    EXPECT_EQ(pano.OffsetX, 0);
}

TEST_F(Panorama, ScrollingAndAutoScrollingMoveTheOffset) {
    WriteStrip("sky", 64, 48);
    SetupMap("sky", true, 20);
    pano.ScrollRight(256);
    EXPECT_EQ(pano.OffsetX, 256);
    pano.ScrollLeft(512);
    // 256 - 512 is -256, which wraps by the picture's 64 * 32 = 2048 units to 1792.
    EXPECT_EQ(pano.OffsetX, 64 * 32 - 256);
    pano.SetOffsetX(-1);
    EXPECT_EQ(pano.OffsetX, 64 * 32 - 1);
    // The value does not fit 32 bits, so it has to be wrapped before it is narrowed.
    pano.SetOffsetX(int64_t{INT32_MIN} * 3);
    EXPECT_GE(pano.OffsetX, 0);

    pano.Setup("sky", true, true, true, true, true, false, false, false, true, 8, -3, 20, 15);
    pano.LoadGraphic();
    pano.OffsetX = pano.OffsetY = 0;
    pano.UpdateAutoScroll();
    // A positive speed lowers the offset and a negative one raises it, by the square of the speed:
    // 8 takes 64 from 0 and wraps, -3 adds 9.
    EXPECT_EQ(pano.OffsetX, 64 * 32 - 64);
    EXPECT_EQ(pano.OffsetY, 9);
    // Without the scroll flag the auto flag does nothing.
    pano.Setup("sky", true, false, false, true, true, false, false, false, true, 8, 8, 20, 15);
    pano.OffsetX = 5;
    pano.UpdateAutoScroll();
    EXPECT_EQ(pano.OffsetX, 5);
    // A disabled panorama wraps nothing and divides by nothing.
    pano.Setup("", false, true, true, false, false, false, false, false, true, 0, 0, 20, 15);
    pano.LoadGraphic();
    // With no picture the height is 0, so wrapping by it would divide by zero; the offset must
    // stay 0 instead.
    pano.ScrollDown(77);
    EXPECT_EQ(pano.OffsetY, 0);
}

TEST_F(Panorama, FrameGraphicsComeFromTheirOwnFolder) {
    WritePicture("Frame", "border.png", 32, 32, [](int32_t, int32_t) { return 9; });
    pano.LoadFrameGraphic("border");
    EXPECT_EQ(pano.PanoramaWidth, 32);
    // Row and column 40 lie beyond the 32-pixel picture, so the 9 is read from the repeated
    // border. No Setup is needed for a frame graphic.
    EXPECT_EQ(pano.PanoramaSheet().GetScanLine(40)[40], 9);
    pano.LoadFrameGraphic("");
    EXPECT_EQ(pano.PanoramaWidth, 16);
    EXPECT_EQ(pano.PanoramaSheet().GetScanLine(0)[0], 0);
}

} // namespace
