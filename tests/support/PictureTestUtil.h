// Test pictures in a palette of distinct colours, reader failures by name, board fills and counts, the
// board's blend, and a temporary game folder that serves as the program folder for one test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/SorvikBmp.h"
#include "engine/SorvikSheet.h"
#include "tests/support/writer/ImageWriter.h"

namespace pictest {

// Every index its own RGB565 colour.
writer::TRgb PaletteColor(int i);
// A different non-zero index at nearly every pixel, so that a piece drawn from a wrong place shows.
uint8_t HashIndex(int32_t x, int32_t y);
// The board's blend of a colour at an opacity over a board colour.
uint16_t Blend(uint16_t s, uint16_t d, int32_t opacity);

// All index 0, in the palette of PaletteColor.
writer::TIndexedImage Blank(int32_t w, int32_t h);
// HashIndex at every pixel, in the palette of PaletteColor.
writer::TIndexedImage HashImage(int32_t w, int32_t h);

// What reading the file raises: the picture message, "read error" when it is cut short, "plain: " and
// the message of anything else; empty when it reads.
std::string ReadError(void (*read)(TBitmap&, TStream&), const std::vector<uint8_t>& file);

void FillBoard(TSorvikBoard& board, uint16_t color);
// Pixels of the board that are not the colour.
size_t PixelsOtherThan(const TSorvikBoard& board, uint16_t color);
// The bounds (inclusive) and count of the board's pixels that are not the colour; left -1 when none.
struct TDrawnBox {
    int32_t left = -1, top = -1, right = -1, bottom = -1;
    size_t count = 0;
};
TDrawnBox DrawnBox(const TSorvikBoard& board, uint16_t color);

class TGameFolderTest : public ::testing::Test {
  protected:
    explicit TGameFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override;
    void TearDown() override;
    // Writes sub/fileName in the game folder, making the sub-folder.
    void WriteGameFile(const std::string& sub, const std::string& fileName,
                       const std::vector<uint8_t>& bytes);
    void WriteBmp(const std::string& sub, const std::string& name, const writer::TIndexedImage& img);

    std::string folder_;

  private:
    std::string prefix_;
};

} // namespace pictest
