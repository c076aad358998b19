/*
 * Checks how a Shift-JIS character code and a face become a 12 by 12 pixel glyph. The fixture
 * opens the fonts that TGlyphFontFiles finds and renders through one FreeTypeGlyphs object, whose
 * cache starts empty for each test. Two cut-down font sets, one without the IPA outlines and one
 * with nothing else, show which source a glyph came from by comparing results. The last two tests
 * build their own font lists to cover unusable files and the folder override. Exact pictures
 * depend on the installed Shinonome fonts, so another release of those fonts could change them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/sdl/FreeTypeGlyphs.h"
#include "tests/support/TempFolder.h"

namespace {

// The cell as rows of '#' and '.'.
std::string Art(const TGlyph& g) {
    // Twelve rows of twelve characters, each ended by a newline, so a failed comparison prints
    // both glyphs as readable pictures.
    std::string s;
    for (int32_t y = 0; y < TGlyph::Size; ++y) {
        for (int32_t x = 0; x < TGlyph::Size; ++x)
            s += g.Pixel(x, y) ? '#' : '.';
        s += '\n';
    }
    return s;
}

// Starts at -1, so a blank glyph gives -1 and passes an upper-bound check. Tests that need ink
// must also check Blank() or ask for a column greater than some value.
int32_t RightmostColumn(const TGlyph& g) {
    int32_t right = -1;
    for (int32_t y = 0; y < TGlyph::Size; ++y)
        for (int32_t x = 0; x < TGlyph::Size; ++x)
            if (g.Pixel(x, y)) right = std::max(right, x);
    return right;
}

// Takes the installed paths and drops both outline fonts, so a character that the bitmap fonts
// lack has nothing to fall back on and renders blank.
TGlyphFontFiles BitmapFacesOnly() {
    TGlyphFontFiles f = TGlyphFontFiles::Find();
    f.ipaGothic.clear();
    f.ipaMincho.clear();
    return f;
}

// Copies just the two outline paths into a fresh list; the bitmap paths keep their default values.
TGlyphFontFiles OutlineFacesOnly() {
    TGlyphFontFiles all = TGlyphFontFiles::Find(), f;
    f.ipaGothic = all.ipaGothic;
    f.ipaMincho = all.ipaMincho;
    return f;
}

class FreeTypeGlyphsTest : public ::testing::Test {
  protected:
    // A fatal failure here makes googletest skip the test body, so no picture is compared when one
    // of the six faces did not open.
    void SetUp() override { ASSERT_EQ(glyphs.OpenFaces(), 6) << "Shinonome and IPA fonts are needed"; }
    FreeTypeGlyphs glyphs;
};

TEST_F(FreeTypeGlyphsTest, HalfWidthCharactersSitOnTheBaselineOfTheCell) {
    // The letter fills rows 1 to 9 and leaves the last two rows empty. Its five columns stay
    // inside the left half of the cell, which is all a half-width character may use.
    EXPECT_EQ(Art(glyphs.Render('A', TGlyphFace::Gothic)), "............\n"
                                                           "..#.........\n"
                                                           "..#.........\n"
                                                           ".#.#........\n"
                                                           ".#.#........\n"
                                                           ".#.#........\n"
                                                           "#####.......\n"
                                                           "#...#.......\n"
                                                           "#...#.......\n"
                                                           "#...#.......\n"
                                                           "............\n"
                                                           "............\n");
    // Half-width katakana "a" (JIS X 0201 0xB1).
    EXPECT_EQ(Art(glyphs.Render(0xB1, TGlyphFace::Gothic)), "............\n"
                                                            "............\n"
                                                            "#####.......\n"
                                                            "....#.......\n"
                                                            "..#.#.......\n"
                                                            "..##........\n"
                                                            "..##........\n"
                                                            "..#.........\n"
                                                            ".#..........\n"
                                                            ".#..........\n"
                                                            "#...........\n"
                                                            "............\n");
    // Both faces share the half-width glyphs.
    EXPECT_EQ(glyphs.Render('A', TGlyphFace::Mincho), glyphs.Render('A', TGlyphFace::Gothic));
    // A space is a valid character with no ink, so Blank() alone does not tell it from a code that
    // has no character.
    EXPECT_TRUE(glyphs.Render(' ', TGlyphFace::Gothic).Blank());
    // Columns 0 to 5 are the half-width area. The list holds a descender, wide shapes and both
    // ends of the half-width katakana range, A1 and DF. Its element type is spelled out because
    // char and int values mixed in one braced list cannot be deduced.
    for (int c : std::initializer_list<int>{'g', '~', '\\', 0xDF, 0xA1})
        EXPECT_LE(RightmostColumn(glyphs.Render(c, TGlyphFace::Gothic)), 5) << c;
}

// Each lead byte covers two JIS rows, and a trail byte from 9F up selects the second. For 82 A0
// the lead gives (82 - 81) * 2 + 21 = 23, the trail moves that to 24, and A0 - 9F + 21 = 22 is the
// column, all in hexadecimal.
TEST_F(FreeTypeGlyphsTest, DoubleByteCharactersByTheirJisCode) {
    // Hiragana "a", 82 A0, is JIS X 0208 0x2422.
    EXPECT_EQ(Art(glyphs.Render(0x82A0, TGlyphFace::Gothic)), "....#.......\n"
                                                              "....#.......\n"
                                                              "..######....\n"
                                                              "....#.......\n"
                                                              "....####....\n"
                                                              "...#..#.#...\n"
                                                              "..##..#..#..\n"
                                                              ".#.#.#...#..\n"
                                                              ".#..##...#..\n"
                                                              ".#..#...#...\n"
                                                              "..##..##....\n"
                                                              "............\n");
    // "Moon", 8C 8E, is 0x376E: a trail byte above 0x7F shifts the column by one.
    const TGlyph moon = glyphs.Render(0x8C8E, TGlyphFace::Gothic);
    // One number per row, the left column in bit 11: 0x1FC is "...#######..". The left leg bending
    // outwards at the foot shows as 0x104, then 0x204, then 0x40C.
    EXPECT_EQ(moon.Rows, (std::array<uint16_t, 12>{0x000, 0x1FC, 0x104, 0x104, 0x1FC, 0x104, 0x104, 0x1FC,
                                                   0x104, 0x204, 0x204, 0x40C}));
    // The 12-dot Mincho face differs from the Gothic one mainly in its kana.
    EXPECT_NE(glyphs.Render(0x82A0, TGlyphFace::Mincho), glyphs.Render(0x82A0, TGlyphFace::Gothic));
    // A second kana, katakana this time, so the two faces are told apart in both syllabaries.
    EXPECT_NE(glyphs.Render(0x8341, TGlyphFace::Mincho), glyphs.Render(0x8341, TGlyphFace::Gothic));
    // Kanji with trail bytes on both sides of 0x7F and 0x9F, and from the upper lead range.
    TGlyph previous;
    // 8D40 has the lowest trail byte, 9FFC ends the lower lead range with the highest trail byte,
    // E040 starts the upper lead range and EAA4 is the last character of JIS X 0208. A slip in the
    // row or column arithmetic tends to show at these edges.
    for (uint16_t code : {0x889F, 0x8C8E, 0x8D40, 0x9FFC, 0xE040, 0xEAA4}) {
        const TGlyph gothic = glyphs.Render(code, TGlyphFace::Gothic);
        const TGlyph mincho = glyphs.Render(code, TGlyphFace::Mincho);
        EXPECT_FALSE(gothic.Blank()) << std::hex << code;
        EXPECT_FALSE(mincho.Blank()) << std::hex << code;
        // Neighbours in the list must differ, which catches a conversion that sends several codes
        // to the same picture, such as a replacement box.
        EXPECT_NE(gothic, previous) << std::hex << code;
        // Ink beyond column 5 proves that a double-byte character uses the full width of the cell.
        EXPECT_GT(RightmostColumn(gothic), 5) << std::hex << code;
        previous = gothic;
    }
}

// Works in three steps: the bitmap set draws nothing for these codes, the full set draws
// something, and that something equals what the outline set draws. Together they pin the fallback
// to IPA, face by face.
TEST_F(FreeTypeGlyphsTest, CharactersTheBitmapFacesLackComeFromIpa) {
    FreeTypeGlyphs bitmapOnly(BitmapFacesOnly());
    FreeTypeGlyphs outlineOnly(OutlineFacesOnly());
    // Circled one (87 40) and an IBM extension kanji (FA 5C) are outside JIS X 0208.
    for (uint16_t code : {0x8740, 0xFA5C}) {
        for (TGlyphFace face : {TGlyphFace::Gothic, TGlyphFace::Mincho}) {
            EXPECT_TRUE(bitmapOnly.Render(code, face).Blank()) << std::hex << code;
            const TGlyph g = glyphs.Render(code, face);
            EXPECT_FALSE(g.Blank()) << std::hex << code;
            EXPECT_EQ(g, outlineOnly.Render(code, face)) << std::hex << code;
        }
    }
    // Characters the bitmap faces have are theirs, not IPA's.
    EXPECT_EQ(glyphs.Render(0x889F, TGlyphFace::Gothic), bitmapOnly.Render(0x889F, TGlyphFace::Gothic));
    // Without this inequality the check above would prove little, since both sources might draw
    // the same picture.
    EXPECT_NE(glyphs.Render(0x889F, TGlyphFace::Gothic), outlineOnly.Render(0x889F, TGlyphFace::Gothic));
    // IPA alone still draws every kind of character inside the cell.
    EXPECT_FALSE(outlineOnly.Render('A', TGlyphFace::Gothic).Blank());
    // The outline face has to respect the half-width limit too, and W is among the widest letters.
    EXPECT_LE(RightmostColumn(outlineOnly.Render('W', TGlyphFace::Gothic)), 5);
    EXPECT_FALSE(outlineOnly.Render(0xB1, TGlyphFace::Mincho).Blank());
    EXPECT_FALSE(outlineOnly.Render(0x82A0, TGlyphFace::Mincho).Blank());
}

// Covers control codes, single bytes outside the half-width ranges, trail bytes below 40 (8120) or
// above FC (81FF), and lead bytes that start no character (0100, FFFF). Such codes must give a
// blank glyph in both faces rather than a substitute picture.
TEST_F(FreeTypeGlyphsTest, CodesWithoutACharacterAreBlank) {
    for (uint16_t code :
         {0x00, 0x01, 0x1F, 0x7F, 0x80, 0xA0, 0xFD, 0xFF, 0x8120, 0x81FF, 0x82FF, 0xFFFF, 0x0100}) {
        EXPECT_TRUE(glyphs.Render(code, TGlyphFace::Gothic).Blank()) << std::hex << code;
        EXPECT_TRUE(glyphs.Render(code, TGlyphFace::Mincho).Blank()) << std::hex << code;
    }
}

TEST_F(FreeTypeGlyphsTest, GlyphsAreCachedPerCharacterAndFace) {
    // Opening the faces in SetUp renders nothing, so the count starts from zero.
    EXPECT_EQ(glyphs.CachedGlyphs(), 0u);
    const TGlyph first = glyphs.Render(0x82A0, TGlyphFace::Gothic);
    EXPECT_EQ(glyphs.Render(0x82A0, TGlyphFace::Gothic), first);
    EXPECT_EQ(glyphs.CachedGlyphs(), 1u);
    glyphs.Render(0x82A0, TGlyphFace::Mincho);
    glyphs.Render('A', TGlyphFace::Gothic);
    glyphs.Render(0x8740, TGlyphFace::Gothic);
    glyphs.Render(0x8740, TGlyphFace::Gothic);
    glyphs.Render(0x00, TGlyphFace::Gothic);
    // The five entries are 82A0 in Gothic and in Mincho, A, 8740, and code 0. Repeated requests
    // add nothing, and the blank result for code 0 is kept like any other.
    EXPECT_EQ(glyphs.CachedGlyphs(), 5u);
}

// One path does not exist and the other names something that is no font. Neither may count as an
// open face, and rendering must still answer with blank glyphs.
TEST(FreeTypeGlyphsFiles, MissingFontsDrawNothing) {
    TGlyphFontFiles none;
    none.gothic = "/nonexistent/shnmk12.pcf.gz";
    none.ipaGothic = "/etc/hostname";
    FreeTypeGlyphs glyphs(none);
    EXPECT_EQ(glyphs.OpenFaces(), 0);
    EXPECT_TRUE(glyphs.Render('A', TGlyphFace::Gothic).Blank());
    EXPECT_TRUE(glyphs.Render(0x82A0, TGlyphFace::Mincho).Blank());
}

// The override works file by file: the folder holds just the ASCII font, so that path changes
// while the others still come from the system locations.
TEST(FreeTypeGlyphsFiles, FontFolderOverride) {
    namespace fs = std::filesystem;
    const TGlyphFontFiles system = TGlyphFontFiles::Find();
    // Stops the test before copy_file, which would throw on an empty source path.
    ASSERT_FALSE(system.ascii.empty());
    const TTempFolder folder("text-fonts");
    const fs::path dir = folder.Path();
    fs::copy_file(system.ascii, dir / "shnm6x12a.pcf.gz", fs::copy_options::overwrite_existing);
    ::setenv("ZANDOR_FONT_DIR", dir.c_str(), 1);
    // The variable is needed only during this call and is removed right after it, so later tests
    // search the usual places again.
    const TGlyphFontFiles found = TGlyphFontFiles::Find();
    ::unsetenv("ZANDOR_FONT_DIR");
    EXPECT_EQ(found.ascii, (dir / "shnm6x12a.pcf.gz").string());
    EXPECT_EQ(found.gothic, system.gothic);
    EXPECT_EQ(found.ipaMincho, system.ipaMincho);
}

} // namespace
