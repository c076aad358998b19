/*
 * Draws through one TOrvSystemGraphic and reads single pixels back to see which source cell they
 * came from. The skin and battle pictures are painted by code so that a palette index names its
 * cell, or its row or column. The fixture writes these pictures to a game folder, loads them, and
 * offers an indexed sheet filled with 1 and a 16-bit board. Sheet tests compare indexes directly,
 * while board tests go through Color and Color2 to get the matching RGB565 value. Tests that reuse
 * a surface usually refill or clear it first, so that old pixels cannot satisfy a new check. The
 * last two tests build their own graphic to check where its glyph service comes from.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "database/StreamUtils.h"
#include "engine/GR_System.h"
#include "engine/HelperUtils.h"
#include "platform/NullGlyphs.h"
#include "tests/support/PictureTestUtil.h"
#include "tests/support/writer/ImageWriter.h"

namespace {

using namespace pictest;

// Skin indexes, each one a distinct RGB565 colour.
constexpr uint8_t kBackColor = 240, kShadow = 241;
// Several of these start a range: digits run 50 to 59, shadow layers are 61 and 62, text colours
// 70 to 89 and pattern rows 90 to 101. A new index must stay clear of these ranges.
constexpr uint8_t kDigit = 50, kColon = 60, kShadowCells = 61, kTextColor = 70, kRowColor = 90;
// The cursor's first phase takes 150 to 165 and its second 170 to 185; frame pieces take 200 to
// 215 and icons 220 to 235.
constexpr uint8_t kCursor = 150, kFrame = 200, kIcon = 220;

// The window skin: background row 0 holds 1 + x, its other rows 100 + y; each 8x8 piece of the
// frame and cursor cells has its own index (base + column + 4 row), the frame's top-left pixel 0.
writer::TIndexedImage SkinImage(uint8_t shadow) {
    writer::TIndexedImage img = Blank(160, 80);
    // Only row 0 tells columns apart (1 to 32) and only the lower rows tell rows apart (101 to
    // 131), so background checks pick their sample points accordingly.
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            Fill(img, x, y, 1, 1, static_cast<uint8_t>(y == 0 ? 1 + x : 100 + y));
    for (int32_t py = 0; py < 4; ++py) {
        for (int32_t px = 0; px < 4; ++px) {
            // Column 2 of row 1 is piece 6, which gives frame 206, cursor 156 and 176, and icon
            // 226.
            const uint8_t piece = static_cast<uint8_t>(px + 4 * py);
            Fill(img, 32 + 8 * px, 8 * py, 8, 8, kFrame + piece);
            Fill(img, 64 + 8 * px, 8 * py, 8, 8, kCursor + piece);
            Fill(img, 96 + 8 * px, 8 * py, 8, 8, kCursor + 20 + piece);
            Fill(img, 128 + 8 * px, 8 * py, 8, 8, kIcon + piece);
        }
    }
    // This has to follow the loop, which has just painted the pixel 200. Index 0 here lets the
    // frame test see the background through a piece.
    Fill(img, 32, 0, 1, 1, 0);
    Fill(img, 0, 32, 1, 1, kBackColor);
    // Passing 0 makes a skin without a text shadow.
    Fill(img, 16, 32, 1, 1, shadow);
    for (int d = 0; d < 10; ++d)
        Fill(img, 32 + 8 * d, 32, 8, 16, static_cast<uint8_t>(kDigit + d));
    Fill(img, 112, 32, 8, 16, kColon);
    Fill(img, 128, 32, 16, 16, kShadowCells);
    // The second shadow layer fills only rows 4 to 11 of its cell, so rows 0 to 3 show the first
    // layer alone.
    Fill(img, 144, 36, 16, 8, kShadowCells + 1);
    // Ten colour cells to a row: colour 12 lies at (32, 64) with index 82.
    for (int c = 0; c < 20; ++c)
        Fill(img, 16 * (c % 10), 48 + 16 * (c / 10), 16, 16, static_cast<uint8_t>(kTextColor + c));
    // Overwrites the 12x12 area at offset (2, 4) of colour 2's cell, which is the part a glyph's
    // pixels are taken from. It must come after the loop above.
    for (int i = 0; i < 12; ++i)
        Fill(img, 16 * 2 + 2, 48 + 4 + i, 12, 1, static_cast<uint8_t>(kRowColor + i));
    return img;
}

// Battle cursors 11-13 (second row 14-16), gauge kind k 20 + 10k + part, digits 50 + d.
writer::TIndexedImage System2Image() {
    writer::TIndexedImage img = Blank(80, 96);
    for (int p = 0; p < 3; ++p) {
        Fill(img, 16 * p, 0, 16, 16, static_cast<uint8_t>(11 + p));
        Fill(img, 16 * p, 16, 16, 16, static_cast<uint8_t>(14 + p));
    }
    // Parts 0, 1 and 2 are the left end, empty middle and right end; part 3 is the fill of a
    // partly filled gauge and part 4 that of a full one. Kind 2 sits at y 64 with indexes 40 to
    // 44.
    for (int k = 0; k < 3; ++k)
        for (int part = 0; part < 5; ++part)
            Fill(img, 16 * part, 32 + 16 * k, 16, 16, static_cast<uint8_t>(20 + 10 * k + part));
    for (int d = 0; d < 10; ++d)
        Fill(img, 8 * d, 80, 8, 16, static_cast<uint8_t>(50 + d));
    return img;
}

class SystemGraphic : public TGameFolderTest {
  protected:
    SystemGraphic() : TGameFolderTest("text-system") {}
    void SetUp() override {
        TGameFolderTest::SetUp();
        WriteBmp("System", "skin", SkinImage(kShadow));
        WriteBmp("System", "noshadow", SkinImage(0));
        WriteBmp("System2", "parts", System2Image());
        writer::TIndexedImage frame = Blank(320, 240);
        Fill(frame, 0, 0, 320, 4, 7);
        WriteBmp("Frame", "border", frame);
        // The pictures must be on disk by now, because loading a missing one throws.
        graphic.Load("skin", "parts", "border");
        sheet.SetSize(320, 32);
        // Index 1 marks untouched pixels; it differs from the text and shadow indexes, and from
        // the 0 of an empty cell.
        sheet.FillRect(sheet.GetBounds(), 1);
        board.SetSize(80, 40);
    }

    uint8_t At(int32_t x, int32_t y) const { return sheet.GetScanLine(y)[x]; }
    uint16_t Color(uint8_t index) const { return graphic.SystemSheet().Rgb565Palette()[index]; }
    uint16_t Color2(uint8_t index) { return graphic.System2Sheet().Rgb565Palette()[index]; }

    // Every pixel of the null glyph of code drawn at pen x has the index, and its cell holds no other
    // text pixel.
    void ExpectGlyph(int32_t x, uint16_t code, uint8_t index, TGlyphFace face = TGlyphFace::Gothic) {
        const TGlyph g = NullGlyphs().Render(code, face);
        // A blank glyph would let the loop below pass without comparing anything.
        ASSERT_FALSE(g.Blank());
        for (int32_t i = 0; i < 12; ++i)
            for (int32_t j = 0; j < 12; ++j)
                if (g.Pixel(j, i)) {
                    // Glyph rows start two pixels below the text's y, so this helper fits only
                    // text drawn at y 0.
                    ASSERT_EQ(At(x + j, 2 + i), index) << "code " << code << " at " << j << "," << i;
                }
    }
    // Nothing but the sheet's fill in columns [from, to).
    void ExpectUntouched(int32_t from, int32_t to) {
        for (int32_t y = 0; y < sheet.Height(); ++y)
            for (int32_t x = from; x < to; ++x)
                ASSERT_EQ(At(x, y), 1) << x << "," << y;
    }

    // Declared before graphic, which is given its address: members are built in this order and
    // destroyed in reverse.
    NullGlyphs glyphs;
    TOrvSystemGraphic graphic{&glyphs};
    TSorvikSheet sheet;
    TSorvikBoard board;
};

TEST_F(SystemGraphic, TextAdvancesSixPixelsABytePlusTheHalfSpace) {
    // The literal is split because a hex escape takes in every hex digit after it: "\x01C" would
    // be the one byte 0x1C. The pen goes 0, 6, 12, then 3 more for \x01 to 15, 21, and 12 for the
    // two-byte character to 33.
    graphic.DrawText(sheet, 0, 0,
                     "AB\x01"
                     "C\x82\xA0"
                     "D",
                     0);
    ExpectGlyph(0, 'A', kTextColor);
    ExpectGlyph(6, 'B', kTextColor);
    ExpectGlyph(15, 'C', kTextColor);
    ExpectGlyph(21, 0x82A0, kTextColor);
    ExpectGlyph(33, 'D', kTextColor);
    // D covers columns 33 to 38 and its shadow may reach 39.
    ExpectUntouched(40, 320);
}

TEST_F(SystemGraphic, DollarSequences) {
    // "$A" is the first sheet glyph and takes 12 pixels; "$z" the last.
    graphic.DrawText(sheet, 0, 0, "$A$zB", 0);
    const TSorvikSheet& ex = graphic.GlyphSheet();
    // The glyph sheet has 13 cells to a row, so the last of the 52 is column 12 of row 3, at (144,
    // 36). Comparing both truth values also catches text pixels where the cell is empty.
    for (int32_t i = 0; i < 12; ++i) {
        for (int32_t j = 0; j < 12; ++j) {
            EXPECT_EQ(ex.GetScanLine(i)[j] != 0, At(j, 2 + i) == kTextColor) << j << "," << i;
            EXPECT_EQ(ex.GetScanLine(36 + i)[144 + j] != 0, At(12 + j, 2 + i) == kTextColor) << j << "," << i;
        }
    }
    ExpectGlyph(24, 'B', kTextColor);

    sheet.FillRect(sheet.GetBounds(), 1);
    // A doubled dollar gives one dollar, while a dollar before a non-letter or at the end of the
    // text is drawn as itself.
    graphic.DrawText(sheet, 0, 0, "$$A$1$", 0);
    ExpectGlyph(0, '$', kTextColor);
    ExpectGlyph(6, 'A', kTextColor);
    ExpectGlyph(12, '$', kTextColor);
    ExpectGlyph(18, '1', kTextColor);
    ExpectGlyph(24, '$', kTextColor);
    ExpectUntouched(31, 320);
}

TEST_F(SystemGraphic, ExFontGlyphsAreDistinctAndInsideTheirCells) {
    const TSorvikSheet& ex = graphic.GlyphSheet();
    ASSERT_EQ(ex.Width(), 156);
    ASSERT_EQ(ex.Height(), 48);
    std::vector<std::string> seen;
    for (int g = 0; g < 52; ++g) {
        std::string cell;
        // Flattens the cell's 144 pixels into a string so that whole cells compare at once. Glyph
        // 27 is column 1 of row 2, at (12, 24).
        for (int32_t i = 0; i < 12; ++i)
            for (int32_t j = 0; j < 12; ++j)
                cell += static_cast<char>(ex.GetScanLine(12 * (g / 13) + i)[12 * (g % 13) + j]);
        EXPECT_NE(cell, std::string(144, '\0')) << g;
        for (const std::string& other : seen)
            EXPECT_NE(cell, other) << g;
        seen.push_back(cell);
    }
    EXPECT_EQ(ex.Palette()[0], (TPaletteEntry{0, 0, 0, 0}));
}

TEST_F(SystemGraphic, TextColorsShadowAndFace) {
    // Colours wrap around modulo 20 in both directions: 25 becomes 5 and -1 becomes 19. A plain
    // C++ remainder would leave -1 negative and read outside the colour cells.
    struct {
        int32_t color;
        uint8_t index;
    } cases[] = {{0, kTextColor},      {1, kTextColor + 1},   {12, kTextColor + 12},    {19, kTextColor + 19},
                 {25, kTextColor + 5}, {-1, kTextColor + 19}, {-2000000000, kTextColor}};
    for (const auto& c : cases) {
        sheet.FillRect(sheet.GetBounds(), 1);
        graphic.DrawText(sheet, 0, 0, "A", c.color);
        ExpectGlyph(0, 'A', c.index);
    }

    // Colour 2 takes its cell's pattern pixel for pixel: row i of the glyph has index 90 + i.
    sheet.FillRect(sheet.GetBounds(), 1);
    graphic.DrawText(sheet, 0, 0, "A", 2);
    EXPECT_EQ(At(0, 2), kRowColor);
    EXPECT_EQ(At(0, 12), kRowColor + 10);
    // The shadow lies one pixel right and down and under the glyph's own pixels.
    EXPECT_EQ(At(5, 3), kShadow);
    // The shadow of glyph pixel (0, 10), which lands at (1, 11) of the cell. Nothing can cast a
    // shadow into column 0, so (0, 13) keeps the fill.
    EXPECT_EQ(At(1, 13), kShadow);
    EXPECT_EQ(At(0, 13), 1);
    // The shadow of glyph pixel (0, 0) falls here too, but the glyph's own pixel (1, 1) wins.
    EXPECT_EQ(At(1, 3), kRowColor + 1);

    graphic.Load("noshadow", "parts", "border");
    sheet.FillRect(sheet.GetBounds(), 1);
    graphic.DrawText(sheet, 0, 0, "A", 0);
    EXPECT_EQ(At(5, 3), 1);
    EXPECT_EQ(At(1, 13), 1);

    graphic.SetFontStyle(true);
    EXPECT_TRUE(graphic.FontStyle());
    sheet.FillRect(sheet.GetBounds(), 1);
    graphic.DrawText(sheet, 0, 0, "A", 0);
    ExpectGlyph(0, 'A', kTextColor, TGlyphFace::Mincho);
    // The Gothic face has a pixel here, so the untouched fill shows that the face really changed.
    // This needs the skin without a shadow, which would otherwise fall here.
    EXPECT_EQ(At(1, 3), 1);
}

TEST_F(SystemGraphic, CharactersReachingTheRightEdgeAreSkipped) {
    // A one-byte character is drawn only while x + 12 is below 320, and the two-byte 0x82A0 and
    // sheet glyphs only while x + 18 is. The pairs 0x8141 and 0x8142 are let through at 302, where
    // 0x8145 is not.
    struct {
        const char* text;
        int32_t x;
        bool drawn;
    } cases[] = {
        {"A", 307, true},        {"A", 308, false},        {"\x81\x42", 302, true},
        {"\x81\x41", 302, true}, {"\x81\x45", 302, false}, {"\x82\xA0", 302, false},
        {"\x82\xA0", 301, true}, {"$A", 302, false},       {"$A", 301, true},
    };
    for (const auto& c : cases) {
        sheet.FillRect(sheet.GetBounds(), 1);
        graphic.DrawText(sheet, c.x, 0, c.text, 0);
        bool drawn = false;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = c.x; x < 320; ++x)
                drawn = drawn || At(x, y) == kTextColor;
        EXPECT_EQ(drawn, c.drawn) << c.text << " at " << c.x;
    }
    // A skipped character still moves the pen.
    sheet.FillRect(sheet.GetBounds(), 1);
    // The skipped pair moves the pen from 302 to 314, past the limit for A. Had the pen stayed at
    // 302, A would have been drawn.
    graphic.DrawText(sheet, 302, 0,
                     "\x82\xA0"
                     "A",
                     0);
    ExpectUntouched(302, 320);
}

TEST_F(SystemGraphic, TextOutsideTheSheetOrCutShortIsSafe) {
    // A lead byte without its trail byte counts as a space.
    graphic.DrawText(sheet, 0, 0, "A\x82", 0);
    graphic.DrawText(sheet, 12, 0, "\x82", 0);
    ExpectGlyph(0, 'A', kTextColor);
    ExpectUntouched(6, 320);
    // Clipped at every side of the sheet.
    graphic.DrawText(sheet, -3, 0, "A", 0);
    graphic.DrawText(sheet, 0, 25, "A", 0);
    graphic.DrawText(sheet, 0, -40, "A", 0);
    // Far-off coordinates with a long text: the 1800 pixels of advance still fit in 32 bits, and
    // the call only has to return without touching memory outside the sheet.
    graphic.DrawText(sheet, -2000000000, 2000000000, std::string(300, 'A'), 0);
    // Column 4 of the glyph drawn at x -3. The next check sees the top glyph row of the text at y
    // 25, of which only five rows fit on the sheet.
    EXPECT_EQ(At(1, 2), kTextColor);
    EXPECT_EQ(At(0, 27), kTextColor);
}

TEST_F(SystemGraphic, WindowBackgroundStretchedOrTiled) {
    // Stretched to 64 pixels, x 63 reads skin column 63 * 32 / 64 = 31, hence index 32. Tiled, x
    // 33 reads column 33 % 32 = 1, hence index 2.
    struct {
        bool tiled;
        int32_t x, y;
        uint8_t index;
    } cases[] = {
        {false, 2, 0, 2}, {false, 63, 0, 32}, {false, 0, 40, 120}, {false, 0, 63, 131},
        {true, 2, 0, 3},  {true, 33, 0, 2},   {true, 0, 40, 108},  {true, 0, 63, 131},
    };
    TSorvikSheet target;
    target.SetSize(64, 64);
    for (const auto& c : cases) {
        graphic.TiledBackground = c.tiled;
        graphic.PaintWindowBackground(target, 0, 0, 64, 64);
        EXPECT_EQ(target.GetScanLine(c.y)[c.x], c.index) << c.tiled << " " << c.x << "," << c.y;
    }
    // Only the rectangle, and only the part inside the sheet.
    target.FillRect(target.GetBounds(), 9);
    graphic.TiledBackground = false;
    // Sheet column 0 is column 32 of the window, so it reads skin column 16, index 17. Clipping
    // must not restart the stretch at the sheet's edge.
    graphic.PaintWindowBackground(target, -32, 40, 64, 64);
    EXPECT_EQ(target.GetScanLine(39)[0], 9);
    EXPECT_EQ(target.GetScanLine(40)[0], 17);
    EXPECT_EQ(target.GetScanLine(40)[32], 9);
}

TEST_F(SystemGraphic, WindowBackgroundColumnsAtEveryWidth) {
    // Row 0 of the skin's background names its column: 1 + column.
    TSorvikSheet target;
    target.SetSize(90, 1);
    // The widths lie below, at and above the 32-pixel source and beyond the target. At x -40 the
    // narrow windows lie wholly outside, so the fill must survive.
    for (const bool tiled : {false, true})
        for (const int32_t w : {1, 7, 31, 32, 33, 45, 64, 100, 320})
            for (const int32_t x : {0, 5, -7, -40}) {
                target.FillRect(target.GetBounds(), 9);
                graphic.TiledBackground = tiled;
                graphic.PaintWindowBackground(target, x, 0, w, 1);
                for (int32_t dx = 0; dx < target.Width(); ++dx) {
                    const int32_t j = dx - x;
                    // With w 45 and j 20, stretching gives 20 * 32 / 45 = 14 and index 15; tiling
                    // gives index 21.
                    const int expected = j < 0 || j >= w ? 9 : 1 + (tiled ? j % 32 : j * 32 / w);
                    ASSERT_EQ(target.GetScanLine(0)[dx], expected)
                        << tiled << " w " << w << " x " << x << " at " << dx;
                }
            }
}

TEST_F(SystemGraphic, WindowFramePieces) {
    TSorvikSheet target;
    target.SetSize(40, 24);
    target.FillRect(target.GetBounds(), 9);
    graphic.PaintWindow(target, 0, 0, 40, 24);
    // Between the corners, two edge pieces alternate starting with the second: +2, +1, +2 along
    // the top. The interior is the stretched background, so y 12 of 24 reads skin row 16, index
    // 116.
    struct {
        int32_t x, y;
        uint8_t index;
    } pixels[] = {
        {0, 0, 1}, // index 0 of a piece shows the background
        {1, 0, kFrame},
        {8, 0, kFrame + 2},
        {16, 0, kFrame + 1},
        {24, 0, kFrame + 2},
        {32, 0, kFrame + 3},
        {0, 8, kFrame + 8},
        {32, 8, kFrame + 11},
        {8, 16, kFrame + 14},
        {16, 16, kFrame + 13},
        {39, 23, kFrame + 15},
        {8, 8, 110},
        {20, 12, 116},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(target.GetScanLine(p.y)[p.x], p.index) << p.x << "," << p.y;

    // Width 20: the one edge piece is overlapped by the right corner.
    target.FillRect(target.GetBounds(), 9);
    // The edge piece covers x 8 to 15 and the right corner starts at 12, so the corner must be
    // drawn later. The frame alone leaves the interior at 9.
    graphic.PaintWindowFrame(target, 0, 0, 20, 24);
    EXPECT_EQ(target.GetScanLine(0)[11], kFrame + 2);
    EXPECT_EQ(target.GetScanLine(0)[12], kFrame + 3);
    EXPECT_EQ(target.GetScanLine(10)[10], 9);

    // Fewer than 8 pixels high: background only.
    target.FillRect(target.GetBounds(), 9);
    graphic.PaintWindow(target, 0, 0, 40, 7);
    EXPECT_EQ(target.GetScanLine(0)[2], 2);
    EXPECT_EQ(target.GetScanLine(6)[39], 100 + 6 * 32 / 7);
    EXPECT_EQ(target.GetScanLine(7)[1], 9);
}

TEST_F(SystemGraphic, CursorPhasesAndInterior) {
    TSorvikSheet target;
    target.SetSize(48, 48);
    for (int32_t phase : {0, 1}) {
        const int base = kCursor + 20 * phase;
        target.FillRect(target.GetBounds(), 9);
        // The rectangle is given as left, top, width and height, so its last pixel is (39, 31).
        // Unlike the window frame, the cursor also fills its interior with pieces.
        graphic.PaintCursor(target, Bounds(8, 8, 32, 24), phase);
        struct {
            int32_t x, y;
            int index;
        } pixels[] = {
            {7, 7, 9},           {8, 8, base},       {16, 8, base + 2},   {24, 8, base + 1},
            {32, 8, base + 3},   {8, 16, base + 8},  {16, 16, base + 10}, {24, 16, base + 9},
            {32, 16, base + 11}, {8, 24, base + 12}, {24, 24, base + 13}, {39, 31, base + 15},
            {40, 32, 9},
        };
        for (const auto& p : pixels)
            EXPECT_EQ(target.GetScanLine(p.y)[p.x], p.index) << phase << ": " << p.x << "," << p.y;
    }
    target.FillRect(target.GetBounds(), 9);
    // Too narrow for an 8-pixel piece, and then an unknown phase: neither draws anything.
    graphic.PaintCursor(target, Bounds(0, 0, 7, 30), 0);
    graphic.PaintCursor(target, Bounds(0, 0, 30, 40), 5);
    EXPECT_EQ(target.GetScanLine(0)[0], 9);
}

TEST_F(SystemGraphic, TimerDigitsAndBlinkingColon) {
    // At 60 frames a second, 3900 frames are 1:05. The colon shows only in the second half of a
    // second, so it is absent at 3900 and present at 3930.
    for (int32_t frames : {3900, 3930}) {
        board.Clear();
        graphic.DrawTimer(board, 0, 0, frames);
        EXPECT_EQ(board.Pixel(3, 5), Color(kDigit + 0));
        EXPECT_EQ(board.Pixel(8 + 3, 5), Color(kDigit + 1));
        EXPECT_EQ(board.Pixel(24 + 3, 5), Color(kDigit + 0));
        EXPECT_EQ(board.Pixel(32 + 3, 5), Color(kDigit + 5));
        EXPECT_EQ(board.Pixel(16 + 3, 5), frames % 60 >= 30 ? Color(kColon) : 0);
        EXPECT_EQ(board.Pixel(40, 5), 0);
    }
    board.Clear();
    // 45299 frames are 12:34 and 59 frames over; the rest is dropped, not rounded up to 35
    // seconds.
    graphic.DrawTimer(board, 0, 0, 3600 * 12 + 60 * 34 + 59);
    EXPECT_EQ(board.Pixel(0, 0), Color(kDigit + 1));
    EXPECT_EQ(board.Pixel(8, 0), Color(kDigit + 2));
    EXPECT_EQ(board.Pixel(24, 0), Color(kDigit + 3));
    EXPECT_EQ(board.Pixel(32, 0), Color(kDigit + 4));
    EXPECT_EQ(board.Pixel(16, 0), Color(kColon));
}

TEST_F(SystemGraphic, IconsArrowsShadowAndFrame) {
    graphic.DrawSmallIcon(board, 0, 0, 2, 1);
    EXPECT_EQ(board.Pixel(0, 0), Color(kIcon + 6));
    EXPECT_EQ(board.Pixel(8, 8), 0);
    // The arrows are 16x8 and come from the middle of the frame block: pieces 5 and 6 for up, 9
    // and 10 for down.
    graphic.DrawUpArrow(board, 10, 0);
    graphic.DrawDownArrow(board, 10, 8);
    EXPECT_EQ(board.Pixel(10, 0), Color(kFrame + 5));
    EXPECT_EQ(board.Pixel(25, 7), Color(kFrame + 6));
    EXPECT_EQ(board.Pixel(10, 8), Color(kFrame + 9));
    // The sheet is shared by later draws, so its transparency must be off again after these calls,
    // just as DrawShadow must leave Opacity at 255.
    EXPECT_FALSE(graphic.SystemSheet().Transparent);

    // Both shadow layers, blended at strength div 4; index 0 of the second layer leaves the first.
    board.Clear();
    // 1020 / 4 is 255, full opacity, so the exact colours appear. 512 / 4 is 128 and gives a mix
    // with the black board.
    graphic.DrawShadow(board, 40, 0, 1020);
    EXPECT_EQ(board.Pixel(40, 0), Color(kShadowCells));
    EXPECT_EQ(board.Pixel(40, 4), Color(kShadowCells + 1));
    board.Clear();
    graphic.DrawShadow(board, 40, 0, 512);
    EXPECT_NE(board.Pixel(40, 0), Color(kShadowCells));
    EXPECT_NE(board.Pixel(40, 0), 0);
    EXPECT_EQ(graphic.SystemSheet().Opacity, 255);

    board.Clear();
    graphic.DrawFrameOverlay(board);
    EXPECT_EQ(board.Pixel(79, 3), graphic.FrameSheet().Rgb565Palette()[7]);
    EXPECT_EQ(board.Pixel(79, 4), 0);
}

TEST_F(SystemGraphic, GaugesAndBattleDigits) {
    // The left end is drawn to the left of x, at 0 to 15, then come 25 pixels of middle from 16
    // and the right end from 41. A value of 10 fills 16 to 25.
    graphic.DrawGauge(board, 16, 0, 1, 10);
    EXPECT_EQ(board.Pixel(0, 0), Color2(30));
    EXPECT_EQ(board.Pixel(16, 15), Color2(33));
    EXPECT_EQ(board.Pixel(25, 0), Color2(33));
    EXPECT_EQ(board.Pixel(26, 0), Color2(31));
    EXPECT_EQ(board.Pixel(40, 0), Color2(31));
    EXPECT_EQ(board.Pixel(41, 0), Color2(32));
    EXPECT_EQ(board.Pixel(56, 0), Color2(32));
    EXPECT_EQ(board.Pixel(57, 0), 0);
    // At 25 the fill switches to part 4, the full one.
    graphic.DrawGauge(board, 16, 16, 2, 25);
    EXPECT_EQ(board.Pixel(40, 16), Color2(44));
    graphic.DrawGauge(board, 16, 16, 0, 0);
    EXPECT_EQ(board.Pixel(16, 16), Color2(21));

    // The translucent gauge is the third kind's cells blended at opacity 96.
    board.Clear();
    graphic.DrawTranslucentGauge(board, 16, 0, 25);
    const uint16_t blended = board.Pixel(20, 0);
    EXPECT_NE(blended, 0);
    EXPECT_NE(blended, graphic.GaugeStrip().Rgb565Palette()[44]);
    // The strip has the same colour as the picture, so the difference above comes from blending
    // and not from another palette.
    EXPECT_EQ(graphic.GaugeStrip().Rgb565Palette()[44], Color2(44));

    board.Clear();
    graphic.DrawBattleNumber(board, 0, 20, 305);
    EXPECT_EQ(board.Pixel(0, 20), Color2(53));
    EXPECT_EQ(board.Pixel(8, 20), Color2(50));
    EXPECT_EQ(board.Pixel(16, 20), Color2(55));
    EXPECT_EQ(board.Pixel(24, 20), 0);
    // The sign takes a cell of its own, so the 7 stands at 48.
    graphic.DrawBattleNumber(board, 40, 20, -7);
    EXPECT_EQ(board.Pixel(48, 20), Color2(57));
}

TEST_F(SystemGraphic, BattleCursorPhases) {
    // The phase changes every 20 frames and runs 11, 12, 13, 12 before repeating. Division toward
    // zero keeps -1 in the first phase, and -20 falls in a neighbouring one instead of indexing
    // below the start.
    struct {
        int32_t frames;
        uint8_t index;
    } cases[] = {{0, 11}, {19, 11}, {20, 12}, {40, 13}, {60, 12}, {80, 11}, {-20, 12}, {-1, 11}};
    for (const auto& c : cases) {
        graphic.DrawBattleCursor(board, 0, 0, c.frames);
        graphic.DrawBattleCursorAlt(board, 16, 0, c.frames);
        EXPECT_EQ(board.Pixel(0, 0), Color2(c.index)) << c.frames;
        EXPECT_EQ(board.Pixel(16, 0), Color2(c.index + 3)) << c.frames;
    }
}

TEST_F(SystemGraphic, LoadingAndBackColor) {
    const TPaletteEntry back = graphic.GetBackColor();
    EXPECT_EQ(back.peRed, kBackColor);
    // 240 & 63 is 48, which shifted by two gives 192.
    EXPECT_EQ(back.peGreen, (kBackColor & 63) << 2);
    // The gauge strip holds rows 64 to 79 of the second picture.
    EXPECT_EQ(graphic.GaugeStrip().GetScanLine(0)[0], 40);
    EXPECT_EQ(graphic.GaugeStrip().GetScanLine(15)[79], 44);

    EXPECT_THROW(graphic.Load("missing", "parts", "border"), std::exception);
    EXPECT_THROW(graphic.Load("skin", "missing", "border"), std::exception);
    EXPECT_THROW(graphic.Load("skin", "parts", "missing"), std::exception);

    graphic.Load("", "", "");
    EXPECT_TRUE(graphic.SystemSheet().IsAreaClear(graphic.SystemSheet().GetBounds()));
    EXPECT_TRUE(graphic.System2Sheet().IsAreaClear(graphic.System2Sheet().GetBounds()));
    EXPECT_TRUE(graphic.GaugeStrip().IsAreaClear(graphic.GaugeStrip().GetBounds()));
    EXPECT_TRUE(graphic.FrameSheet().IsAreaClear(graphic.FrameSheet().GetBounds()));
    EXPECT_EQ(graphic.SystemSheet().Width(), 160);
    graphic.DrawText(sheet, 0, 0, "A", 0);
    // The colour cell now holds only index 0, yet the glyph's pixel is still written over the fill
    // of 1.
    EXPECT_EQ(At(0, 2), 0);
}

TEST(SystemGraphicGlyphs, TheProgramsServiceIsTheDefault) {
    NullGlyphs glyphs;
    SetProgramGlyphs(&glyphs);
    TOrvSystemGraphic graphic;
    // Cleared before drawing, so the two calls counted below show that the graphic took the
    // service at construction. It also keeps the program from holding a pointer to this local
    // object.
    SetProgramGlyphs(nullptr);
    TSorvikSheet sheet;
    sheet.SetSize(64, 16);
    graphic.DrawText(sheet, 0, 0, "AB", 0);
    EXPECT_EQ(glyphs.Calls(), 2);
}

TEST(SystemGraphicGlyphs, WithoutAGlyphServiceOnlySheetGlyphsShow) {
    TOrvSystemGraphic graphic(nullptr);
    TSorvikSheet sheet;
    sheet.SetSize(64, 16);
    sheet.FillRect(sheet.GetBounds(), 1);
    graphic.DrawText(sheet, 0, 0, "AB$A", 0);
    // A and B draw nothing but still move the pen by 12 pixels, which puts the sheet glyph in
    // columns 12 to 23.
    EXPECT_TRUE(sheet.IsAreaSolid(Bounds(0, 0, 12, 16)));
    EXPECT_FALSE(sheet.IsAreaSolid(Bounds(12, 0, 12, 16)));
}

} // namespace
