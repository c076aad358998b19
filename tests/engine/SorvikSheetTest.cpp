/*
 * Checks TSorvikSheet, an 8-bit picture with a 256-colour style palette, in two halves. The
 * palette tests set source colours and the two tone controls, have the 16-bit palette rebuilt and
 * compare the channels; the hue tests change the source colours themselves. The pixel tests load,
 * fill, copy, compare and mirror small sheets whose index values show where each pixel came from.
 * Several setters leave the 16-bit palette stale until a rebuild is asked for, and the tests use
 * this to see whether a rebuild took place.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/SorvikBmp.h"
#include "engine/SorvikSheet.h"

namespace {

// The 16-bit colour holds 5 bits of red, 6 of green and 5 of blue from the top down, so full white
// reads as 31, 63, 31.
int R(uint16_t c) {
    return c >> 11;
}
int G(uint16_t c) {
    return (c >> 5) & 63;
}
int B(uint16_t c) {
    return c & 31;
}

// A sheet whose palette entry 1 is the given colour.
struct TOneColour {
    TSorvikSheet sheet;
    explicit TOneColour(uint8_t r, uint8_t g, uint8_t b) { sheet.SetPaletteEntry(1, r, g, b); }
    uint16_t Colour() {
        // Setting an entry or a control without a rebuild leaves the 16-bit palette as it was, so
        // it must be rebuilt before it is read.
        sheet.UpdatePalette();
        return sheet.Rgb565Palette()[1];
    }
};

TEST(SorvikSheet, PaletteRules) {
    struct {
        const char* name;
        uint8_t r, g, b;
        // Percentages, with 100 for no change. Below 100 a channel is scaled down; above 100 it
        // moves towards its maximum. Red 80 is 10 in 5 bits, and 150 percent gives 10 + (31 - 10)
        // / 2 = 20.5, cut to 20. The controls are combined and limited to 200, which is full red
        // for any start value.
        int t1[4], t2[4];         // red, green, blue, saturation of both controls
        // Flash colours are on the 0 to 31 scale, doubled for green, and strength runs to 32 for a
        // complete replacement. In the row with both flashes, red becomes 16 x 16/32 = 8 and the
        // second flash halves it to 4, while blue gets 16 x 16/32 = 8.
        int flash1[4], flash2[4]; // flash red, green, blue, strength
        // Runs from 0 for black through 100 for no change to 200 for white. At 150 a black entry
        // goes half-way, to 15, 31, 15; values outside the range act like the nearest end.
        int brightness;
        int er, eg, eb;
    } cases[] = {
        {"unchanged", 255, 255, 255, {100, 100, 100, 100}, {100, 100, 100, 100}, {}, {}, 100, 31, 63, 31},
        {"reduced", 200, 100, 9, {100, 100, 100, 100}, {100, 100, 100, 100}, {}, {}, 100, 25, 25, 1},
        {"saturation 0", 255, 0, 0, {100, 100, 100, 0}, {100, 100, 100, 100}, {}, {}, 100, 9, 18, 9},
        {"saturation 200", 200, 100, 50, {100, 100, 100, 200}, {100, 100, 100, 100}, {}, {}, 100, 31, 15, 0},
        {"red 150 + 150 clamps to 200",
         64,
         0,
         0,
         {150, 100, 100, 100},
         {150, 100, 100, 100},
         {},
         {},
         100,
         31,
         0,
         0},
        {"red 150 + 180", 64, 0, 0, {150, 100, 100, 100}, {180, 100, 100, 100}, {}, {}, 100, 31, 0, 0},
        {"green 50", 0, 200, 0, {100, 50, 100, 100}, {100, 100, 100, 100}, {}, {}, 100, 0, 25, 0},
        {"flash full white",
         10,
         20,
         30,
         {100, 100, 100, 100},
         {100, 100, 100, 100},
         {31, 31, 31, 32},
         {},
         100,
         31,
         62,
         31},
        {"flash half",
         0,
         0,
         0,
         {100, 100, 100, 100},
         {100, 100, 100, 100},
         {},
         {30, 30, 30, 16},
         100,
         15,
         30,
         15},
        {"both flashes, first then second",
         0,
         0,
         0,
         {100, 100, 100, 100},
         {100, 100, 100, 100},
         {16, 0, 0, 16},
         {0, 0, 16, 16},
         100,
         4,
         0,
         8},
        // The order of the steps: saturation, channel percents, flashes, brightness.
        {"red 150 partway", 80, 0, 0, {150, 100, 100, 100}, {100, 100, 100, 100}, {}, {}, 100, 20, 0, 0},
        {"gray before green 0",
         255,
         255,
         255,
         {100, 0, 100, 0},
         {100, 100, 100, 100},
         {},
         {},
         100,
         31,
         0,
         31},
        {"red 0 before the flash",
         255,
         0,
         0,
         {0, 100, 100, 100},
         {100, 100, 100, 100},
         {31, 0, 0, 16},
         {},
         100,
         15,
         0,
         0},
        {"flash before brightness",
         0,
         0,
         0,
         {100, 100, 100, 100},
         {100, 100, 100, 100},
         {31, 31, 31, 32},
         {},
         50,
         15,
         31,
         15},
        {"brightness 0", 255, 255, 255, {100, 100, 100, 100}, {100, 100, 100, 100}, {}, {}, 0, 0, 0, 0},
        {"brightness 200", 0, 0, 0, {100, 100, 100, 100}, {100, 100, 100, 100}, {}, {}, 200, 31, 63, 31},
        {"brightness 150", 0, 0, 0, {100, 100, 100, 100}, {100, 100, 100, 100}, {}, {}, 150, 15, 31, 15},
        // Values from data beyond their ranges stay within the channel bits.
        {"flash strength 99",
         0,
         0,
         0,
         {100, 100, 100, 100},
         {100, 100, 100, 100},
         {31, 31, 31, 99},
         {},
         100,
         31,
         62,
         31},
        {"flash colour 200",
         0,
         0,
         0,
         {100, 100, 100, 100},
         {100, 100, 100, 100},
         {200, 0, 0, 32},
         {},
         100,
         31,
         0,
         0},
        {"brightness 900", 0, 0, 0, {100, 100, 100, 100}, {100, 100, 100, 100}, {}, {}, 900, 31, 63, 31},
        {"brightness -50", 255, 255, 255, {100, 100, 100, 100}, {100, 100, 100, 100}, {}, {}, -50, 0, 0, 0},
    };
    // Both controls are set without a rebuild and Brightness is a plain field, so the single
    // rebuild in Colour sees the complete set of values.
    for (const auto& c : cases) {
        TOneColour s(c.r, c.g, c.b);
        s.sheet.FirstControl.SetTone(c.t1[0], c.t1[1], c.t1[2], c.t1[3], c.flash1[0], c.flash1[1],
                                     c.flash1[2], c.flash1[3], false);
        s.sheet.SecondControl.SetTone(c.t2[0], c.t2[1], c.t2[2], c.t2[3], c.flash2[0], c.flash2[1],
                                      c.flash2[2], c.flash2[3], false);
        s.sheet.Brightness = c.brightness;
        const uint16_t col = s.Colour();
        EXPECT_EQ(R(col), c.er) << c.name;
        EXPECT_EQ(G(col), c.eg) << c.name;
        EXPECT_EQ(B(col), c.eb) << c.name;
    }
}

TEST(SorvikSheet, SettersRebuildOnlyOnChange) {
    TSorvikSheet s;
    s.SetPaletteEntry(1, 255, 255, 255);
    // Unchanged values do not rebuild even when asked: the stale palette shows it.
    s.FirstControl.SetTone(100, 100, 100, 100, 0, 0, 0, 0, true);
    // A rebuild would have turned this entry white, so the 0 left from construction shows that
    // none happened.
    EXPECT_EQ(s.Rgb565Palette()[1], 0);
    s.FirstControl.SetToneOnly(100, 100, 100, 100, true);
    s.FirstControl.SetFlash(0, 0, 0, 0, true);
    s.FirstControl.Reset(true);
    EXPECT_EQ(s.Rgb565Palette()[1], 0);
    // The new value is stored although no rebuild is asked for. The next setter that does rebuild
    // therefore picks it up too.
    s.FirstControl.SetToneOnly(50, 100, 100, 100, false);
    EXPECT_EQ(s.Rgb565Palette()[1], 0);
    EXPECT_EQ(s.FirstControl.Red(), 50);
    s.FirstControl.SetFlash(1, 2, 3, 4, true);
    // Red 255 is 31 in 5 bits and 50 percent makes it 15. A flash of colour 1 and strength 4 then
    // gives (4 + 420) / 32 = 13, which proves that the earlier tone change is included.
    EXPECT_EQ(R(s.Rgb565Palette()[1]), (4 * 1 + 28 * 15) / 32);
    EXPECT_EQ(s.FirstControl.Red(), 50);
    EXPECT_EQ(s.FirstControl.FlashGreen(), 2);
}

TEST(SorvikSheet, RotateHue) {
    TSorvikSheet s;
    s.SetPaletteEntry(0, 255, 0, 0);
    s.SetPaletteEntry(1, 255, 0, 0);
    s.SetPaletteEntry(2, 10, 200, 90);
    s.SetPaletteEntry(3, 77, 77, 77);
    s.RotateHue(0);
    EXPECT_EQ(s.Rgb565Palette()[1], 0); // no rebuild
    // The turn is written into the source palette and the 16-bit one is rebuilt at once. Turns
    // therefore add up: red goes to green by 120 degrees and the later 240 completes the circle.
    s.RotateHue(120);
    EXPECT_EQ(s.Palette()[0], (TPaletteEntry{255, 0, 0, 0})); // entry 0 never changes
    EXPECT_EQ(s.Palette()[1], (TPaletteEntry{0, 255, 0, 0}));
    // Gray has no saturation, so no hue can alter it.
    EXPECT_EQ(s.Palette()[3], (TPaletteEntry{77, 77, 77, 0}));
    EXPECT_EQ(s.Rgb565Palette()[1], 63 << 5);
    s.RotateHue(240);
    EXPECT_EQ(s.Palette()[1], (TPaletteEntry{255, 0, 0, 0}));
    // A full turn goes through the conversion: hue (149.5 -> 150) and integer saturation move it a little.
    const TPaletteEntry before = s.Palette()[2];
    s.RotateHue(360);
    const TPaletteEntry after = s.Palette()[2];
    EXPECT_NEAR(after.peRed, before.peRed, 2);
    EXPECT_NEAR(after.peGreen, before.peGreen, 2);
    EXPECT_NEAR(after.peBlue, before.peBlue, 2);
    // A negative hue from data turns backwards instead of falling out of the six sectors.
    s.SetPaletteEntry(1, 0, 255, 0);
    // Green has hue 120; 120 - 240 = -120, which has to be brought to 240, blue.
    s.RotateHue(-240);
    EXPECT_EQ(s.Palette()[1], (TPaletteEntry{0, 0, 255, 0}));
}

TEST(SorvikSheet, RotateHueRoundsAfterAddingTheDegrees) {
    // Hues 22.5 and 37.5 turned by 1 degree become 24 and 38 (ties to even after the addition).
    const struct {
        TPaletteEntry from, to;
        int degrees;
    } cases[] = {
        {{200, 150, 120, 0}, {200, 152, 120, 0}, 1},
        {{200, 170, 120, 0}, {200, 171, 120, 0}, 1},
        // Red turned half-way into a sector: 127.5 rounds to 128.
        {{255, 0, 0, 0}, {255, 128, 0, 0}, 30},
        {{255, 0, 0, 0}, {127, 255, 0, 0}, 90},
    };
    for (const auto& c : cases) {
        TSorvikSheet s;
        s.SetPaletteEntry(1, c.from.peRed, c.from.peGreen, c.from.peBlue);
        s.RotateHue(c.degrees);
        EXPECT_EQ(s.Palette()[1], c.to) << int{c.from.peGreen} << " by " << c.degrees;
    }
}

// Numbers the pixels row by row from base, so an index tells its source position. The values wrap
// past 255, so base and size must stay small. The colour table has two entries, which lets tests
// see what happens to the rest of a sheet's palette.
TBitmap Bitmap8(int w, int h, uint8_t base) {
    TBitmap b;
    b.SetFormat(8, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.ScanLine(y)[x] = static_cast<uint8_t>(base + y * w + x);
    b.ColorTable = {{255, 0, 0, 0}, {0, 255, 0, 0}};
    return b;
}

TEST(SorvikSheet, LoadFromBitmapKeepsTheTopLeftPartAndPaletteTail) {
    TSorvikSheet s;
    s.SetSize(3, 2);
    s.SetPaletteEntry(5, 1, 2, 3);
    // Reading starts at column 1, row 1: 10 + 5 + 1 = 16, and the next row starts at 10 + 10 + 1 =
    // 21. The two colours of the picture replace entries 0 and 1, and entry 5 keeps its value.
    s.LoadFromBitmap(Bitmap8(5, 4, 10), 1, 1);
    const uint8_t expected[] = {16, 17, 18, 21, 22, 23};
    EXPECT_EQ(0, std::memcmp(s.Pixels(), expected, 6));
    EXPECT_EQ(s.Palette()[1], (TPaletteEntry{0, 255, 0, 0}));
    EXPECT_EQ(s.Palette()[5], (TPaletteEntry{1, 2, 3, 0}));
    EXPECT_EQ(s.Rgb565Palette()[0], 31 << 11);

    // A smaller picture leaves the rest as it was; auto-size takes the picture's size.
    TSorvikSheet t;
    t.SetSize(4, 4);
    t.FillRect(t.GetBounds(), 9);
    // One row of two pixels is replaced. Index 2 lies beside it and index 4 starts the second row,
    // so both must still hold the 9 of the fill.
    t.LoadFromBitmap(Bitmap8(2, 1, 1), 0, 0);
    EXPECT_EQ(t.Pixels()[0], 1);
    EXPECT_EQ(t.Pixels()[2], 9);
    EXPECT_EQ(t.Pixels()[4], 9);
    t.AutoSize = true;
    t.LoadFromBitmap(Bitmap8(2, 1, 1), 0, 0);
    EXPECT_EQ(t.Width(), 2);
    EXPECT_EQ(t.Height(), 1);
    // An offset beyond the picture copies nothing.
    t.AutoSize = false;
    t.LoadFromBitmap(Bitmap8(2, 1, 40), 5, 0);
    EXPECT_EQ(t.Pixels()[0], 1);
}

TEST(SorvikSheet, LoadFromFileSwallowsOrRaises) {
    TSorvikSheet s;
    s.SetSize(2, 2);
    s.FillRect(s.GetBounds(), 3);
    s.SetPaletteEntry(3, 9, 9, 9);
    // A failed load that is told not to raise still has an effect: the old pixels and palette are
    // wiped, so the previous picture does not remain.
    s.LoadFromFile("/nonexistent/x.png", false);
    EXPECT_TRUE(s.IsAreaClear(s.GetBounds()));
    EXPECT_EQ(s.Palette()[3], TPaletteEntry{});
    EXPECT_THROW(s.LoadFromFile("/nonexistent/x.png", true), EFOpenError);
    s.LoadFromFile("", true);
}

TEST(SorvikSheet, PixelOperations) {
    TSorvikSheet s;
    s.SetSize(4, 3);
    for (int i = 0; i < 12; ++i)
        s.Pixels()[i] = static_cast<uint8_t>(i % 4 == 0 ? 0 : i);
    // Rectangles leave out their right and bottom edges, so this one is column 0 alone, the column
    // filled with zeros above.
    EXPECT_TRUE(s.IsAreaClear(Rect(0, 0, 1, 3)));
    EXPECT_FALSE(s.IsAreaClear(Rect(0, 0, 2, 1)));
    EXPECT_TRUE(s.IsAreaSolid(Rect(1, 0, 4, 3)));
    EXPECT_FALSE(s.IsAreaSolid(Rect(0, 1, 2, 2)));
    // An empty rectangle counts as both clear and solid, since it holds no pixel that could
    // contradict either.
    EXPECT_TRUE(s.IsAreaClear(Rect(2, 2, 2, 2)));
    EXPECT_TRUE(s.IsAreaSolid(Rect(2, 2, 2, 2)));

    TSorvikSheet t;
    t.SetSize(4, 3);
    t.FillRect(Rect(-2, 1, 2, 9), 7); // clipped to columns 0-1, rows 1-2
    const uint8_t filled[] = {0, 0, 0, 0, 7, 7, 0, 0, 7, 7, 0, 0};
    EXPECT_EQ(0, std::memcmp(t.Pixels(), filled, 12));
    EXPECT_TRUE(t.SameArea(Rect(0, 1, 2, 2), Rect(0, 2, 2, 3)));
    EXPECT_FALSE(t.SameArea(Rect(0, 1, 2, 2), Rect(1, 1, 3, 2)));
    // Areas of different width are unequal whatever their pixels.
    EXPECT_FALSE(t.SameArea(Rect(0, 1, 2, 2), Rect(0, 1, 3, 2)));

    // Copy with transparency skips index 0; the copy is clipped on both sheets.
    s.Transparent = true;
    // Source column 0 would land at -1 and is cut off, so source columns 1 to 3 arrive in columns
    // 0 to 2. Column 3 gets nothing and stays 0.
    t.CopyFrom(-1, 0, Rect(0, 0, 4, 3), s);
    const uint8_t copied[] = {1, 2, 3, 0, 5, 6, 7, 0, 9, 10, 11, 0};
    EXPECT_EQ(0, std::memcmp(t.Pixels(), copied, 12));
    s.Transparent = false;
    // Just the first two pixels of the source's top row fit, at indices 10 and 11. Index 10 held
    // 11 and becomes 0, which shows that without transparency index 0 is written as well.
    t.CopyFrom(2, 2, Rect(0, 0, 4, 3), s);
    EXPECT_EQ(t.Pixels()[10], 0);
    EXPECT_EQ(t.Pixels()[11], 1);

    // Each row is reversed in place and the order of the rows stays: 9, 10, 0, 1 becomes 1, 0, 10,
    // 9.
    t.Mirror();
    const uint8_t mirrored[] = {0, 3, 2, 1, 0, 7, 6, 5, 1, 0, 10, 9};
    EXPECT_EQ(0, std::memcmp(t.Pixels(), mirrored, 12));

    t.SetSize(4, 3);
    EXPECT_EQ(t.Pixels()[11], 9); // same size: nothing
    // A real change of size starts with a cleared sheet; nothing of the old picture is carried
    // over.
    t.SetSize(2, 2);
    EXPECT_TRUE(t.IsAreaClear(t.GetBounds()));
    t.FreePixels();
    EXPECT_EQ(t.Width(), 0);
    EXPECT_EQ(t.Pixels(), nullptr);
}

} // namespace
