// The golden-frame kit itself: PNGs keep every RGB565 colour, and a mismatch leaves its pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/NullGlyphs.h"
#include "tests/support/GoldenFrame.h"
#include "tests/support/GoldenGlyphs.h"
#include "tests/support/writer/GameWriter.h"

// Checks the golden-frame helpers without running a game. The PNG half writes and reads RGB565
// frames and compares them: an equal frame passes, while one changed pixel must be named in the
// message and marked in the diff picture. The glyph half checks that the test font can be told
// apart letter by letter, so a wrong character would change a golden. The mismatch test depends on
// its order: match, mismatch, then match again, because the last match removes the pictures that
// the mismatch left.
TEST(GoldenKit, PngKeepsEveryRgb565Colour) {
    std::vector<uint16_t> pixels(256 * 256);
    // Each of the 65536 values appears once and equals its index, so a colour that came back
    // altered would show its own position.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint16_t>(i);
    const std::string folder = writer::MakeTempFolder("zandor-golden");
    ASSERT_TRUE(golden::WritePng(folder + "all.png", pixels.data(), 256, 256, 256));
    int32_t w = 0, h = 0;
    std::vector<uint16_t> back;
    ASSERT_TRUE(golden::ReadPng(folder + "all.png", w, h, back));
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    EXPECT_EQ(back, pixels);
    // White stays white in the file.
    EXPECT_EQ(golden::ToRgb(pixels.data() + 0xFFFF, 1, 1, 1), (std::vector<uint8_t>{255, 255, 255}));
    writer::RemoveFolder(folder);
}

TEST(GoldenKit, AMismatchNamesTheActualFrameAndTheDifference) {
    // An unset variable gives null, and `v &&` keeps that from reaching std::string; only the
    // exact value "1" skips the test.
    if (const char* v = std::getenv("ZANDOR_UPDATE_GOLDEN"); v && std::string(v) == "1")
        GTEST_SKIP() << "goldens are being rewritten";
    // A golden of this test's own (the fresh title's frame), compared with a frame of one other pixel:
    // another test matching the same name would remove the pictures of this mismatch.
    int32_t w = 0, h = 0;
    std::vector<uint16_t> frame;
    ASSERT_TRUE(golden::ReadPng(std::string(ZANDOR_GOLDEN_TEST_DIR) + "/kit-sample.png", w, h, frame));
    ASSERT_TRUE(golden::Matches("kit-sample", frame.data(), w, h, w));
    // Flips one low bit in red, green and blue at column 5, row 7; the same XOR further down
    // restores the pixel.
    frame[static_cast<size_t>(7 * w + 5)] ^= 0x0841;
    const testing::AssertionResult result = golden::Matches("kit-sample", frame.data(), w, h, w);
    ASSERT_FALSE(result);
    const std::string message = result.message();
    EXPECT_NE(message.find("1 pixels differ, the first at (5, 7)"), std::string::npos) << message;
    for (const char* suffix : {"-actual.png", "-diff.png"}) {
        const size_t at = message.find(suffix);
        ASSERT_NE(at, std::string::npos) << message;
        // The path runs from after the last space before the suffix to the suffix's end. With no
        // space, npos + 1 wraps to 0 and the path starts the message.
        const size_t start = message.rfind(' ', at) + 1;
        const std::string path = message.substr(start, at + std::string(suffix).size() - start);
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    }
    int32_t dw = 0, dh = 0;
    std::vector<uint16_t> diff;
    ASSERT_TRUE(golden::ReadPng(std::string(ZANDOR_GOLDEN_OUT_DIR) + "/kit-sample-diff.png", dw, dh, diff));
    // 0xF81F is full red and blue without green: the changed pixel is marked with it, its right
    // neighbour is not.
    EXPECT_EQ(diff[static_cast<size_t>(7 * w + 5)], 0xF81F);
    EXPECT_NE(diff[static_cast<size_t>(7 * w + 6)], 0xF81F);
    // A matching frame removes the pictures of the last mismatch.
    frame[static_cast<size_t>(7 * w + 5)] ^= 0x0841;
    EXPECT_TRUE(golden::Matches("kit-sample", frame.data(), w, h, w));
    EXPECT_FALSE(std::filesystem::exists(std::string(ZANDOR_GOLDEN_OUT_DIR) + "/kit-sample-diff.png"));
}

TEST(GoldenKit, ReadableGlyphsAreDistinctAndStayInTheirCell) {
    GoldenGlyphs glyphs;
    NullGlyphs boxes;
    std::vector<TGlyph> seen;
    for (uint16_t code = 0x21; code <= 0x7E; ++code) {
        const TGlyph g = glyphs.Render(code, TGlyphFace::Gothic);
        EXPECT_FALSE(g.Blank()) << code;
        EXPECT_EQ(g, glyphs.Render(code, TGlyphFace::Mincho)) << code;
        for (int32_t y = 0; y < TGlyph::Size; ++y)
            for (int32_t x = 0; x < TGlyph::Size; ++x)
                if (g.Pixel(x, y)) {
                    // Ink may lie only in columns 0 to 4 and rows 2 to 8, a 5 by 7 area.
                    EXPECT_TRUE(x <= 4 && y >= 2 && y <= 8) << code << " at " << x << "," << y;
                }
        // One glyph is stored per code from 0x21 up, so seen[k] belongs to code 0x21 + k.
        for (size_t k = 0; k < seen.size(); ++k)
            EXPECT_NE(g, seen[k]) << code << " looks like " << 0x21 + k;
        seen.push_back(g);
    }
    EXPECT_TRUE(glyphs.Render(0x20, TGlyphFace::Gothic).Blank());
    // Codes outside the readable range, starting right after 0x7E, must fall back to the same
    // boxes that NullGlyphs draws.
    for (uint16_t code : {uint16_t{0x7F}, uint16_t{0xB1}, uint16_t{0x8151}, uint16_t{0x82A0}})
        EXPECT_EQ(glyphs.Render(code, TGlyphFace::Mincho), boxes.Render(code, TGlyphFace::Mincho)) << code;
}
