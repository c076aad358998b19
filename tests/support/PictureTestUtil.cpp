/*
 * Gives picture tests images whose misplaced pixels show up, an independent model of the board's
 * blending, and ways to inspect a board. Blank and HashImage share the palette from PaletteColor,
 * so an index read from an image can be turned into the colour expected on the board. The fixture
 * makes a folder for each test, points the global ProgramFolder at it and undoes both afterwards.
 */
#include "tests/support/PictureTestUtil.h"

#include <algorithm>
#include <filesystem>

#include "database/StreamUtils.h"
#include "engine/HelperUtils.h"
#include "tests/support/writer/GameWriter.h"

namespace pictest {

// Green keeps the low six bits of i and red and blue its high five, so together they tell all 256
// values apart. For 1 and 65 the green is equal, but red is 0 against 65 >> 3 = 8 in RGB565.
writer::TRgb PaletteColor(int i) {
    return writer::TRgb{static_cast<uint8_t>(i), static_cast<uint8_t>((i & 63) << 2),
                        static_cast<uint8_t>(i)};
}

uint8_t HashIndex(int32_t x, int32_t y) {
    // Unsigned arithmetic lets the products wrap without undefined behaviour, also for negative
    // coordinates.
    uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    // The remainder is 0 to 254, so adding 1 keeps index 0 out.
    return static_cast<uint8_t>(1 + h % 255);
}

uint16_t Blend(uint16_t s, uint16_t d, int32_t opacity) {
    if (opacity >= 255) return s;
    // The weights are a and 257 - a. Opacity 0 gives a = 1, so a trace of s remains; opacity 127
    // turns channel 31 over 0 into 31 * 128 / 256 = 15.
    const uint32_t a = static_cast<uint32_t>(std::max(opacity, 0)) + 1;
    auto mix = [&](int shift, uint32_t mask) {
        return (((s >> shift) & mask) * a + ((d >> shift) & mask) * (257 - a)) / 256;
    };
    return static_cast<uint16_t>(mix(11, 31) << 11 | mix(5, 63) << 5 | mix(0, 31));
}

writer::TIndexedImage Blank(int32_t w, int32_t h) {
    writer::TIndexedImage img;
    img.width = w;
    img.height = h;
    img.pixels.assign(static_cast<size_t>(w * h), 0);
    for (int i = 0; i < 256; ++i)
        img.palette.push_back(PaletteColor(i));
    return img;
}

writer::TIndexedImage HashImage(int32_t w, int32_t h) {
    writer::TIndexedImage img = Blank(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            img.pixels[static_cast<size_t>(y * w + x)] = HashIndex(x, y);
    return img;
}

std::string ReadError(void (*read)(TBitmap&, TStream&), const std::vector<uint8_t>& file) {
    try {
        TMemoryStream s(file);
        // Handlers are tried in order, so the one for std::exception has to stay last.
        TBitmap b;
        read(b, s);
    } catch (const EInvalidGraphic& e) {
        return e.what();
    } catch (const EReadError&) {
        return "read error";
    } catch (const std::exception& e) {
        return std::string("plain: ") + e.what();
    }
    return "";
}

void FillBoard(TSorvikBoard& board, uint16_t color) {
    // Treats the board as one run of width times height pixels, which needs rows without padding.
    std::fill_n(board.GetBits(), static_cast<size_t>(board.Width()) * static_cast<size_t>(board.Height()),
                color);
}

size_t PixelsOtherThan(const TSorvikBoard& board, uint16_t color) {
    const uint16_t* bits = board.GetBits();
    return static_cast<size_t>(
        std::count_if(bits, bits + static_cast<size_t>(board.Width()) * static_cast<size_t>(board.Height()),
                      [color](uint16_t p) { return p != color; }));
}

TDrawnBox DrawnBox(const TSorvikBoard& board, uint16_t color) {
    TDrawnBox box;
    for (int32_t y = 0; y < board.Height(); ++y)
        for (int32_t x = 0; x < board.Width(); ++x) {
            if (board.Pixel(x, y) == color) continue;
            // Rows are scanned downwards, so the first hit fixes top and the latest hit sets
            // bottom, while left and right need min and max. Hits at (5, 2) and (3, 4) give left
            // 3, right 5, top 2, bottom 4.
            if (box.count++ == 0) {
                box.left = box.right = x;
                box.top = y;
            }
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.bottom = y;
        }
    return box;
}

// A derived fixture that overrides this must call it before writing any game file.
void TGameFolderTest::SetUp() {
    folder_ = writer::MakeTempFolder(prefix_);
    ProgramFolder = folder_;
}

void TGameFolderTest::TearDown() {
    // Cleared before the folder goes, so the global never names a deleted folder.
    ProgramFolder.clear();
    writer::RemoveFolder(folder_);
}

void TGameFolderTest::WriteGameFile(const std::string& sub, const std::string& fileName,
                                    const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(folder_ + sub);
    WriteFileBytes(folder_ + sub + "/" + fileName, bytes.data(), bytes.size());
}

void TGameFolderTest::WriteBmp(const std::string& sub, const std::string& name,
                               const writer::TIndexedImage& img) {
    WriteGameFile(sub, name + ".bmp", writer::BmpBytes(img));
}

} // namespace pictest
