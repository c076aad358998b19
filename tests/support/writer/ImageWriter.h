// Builds picture files in code: XYZ, PNG (8-bit palette or 24-bit colour) and BMP.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace writer {

struct TRgb {
    uint8_t r = 0, g = 0, b = 0;
};

// An indexed picture, rows top first.
struct TIndexedImage {
    int32_t width = 0, height = 0;
    std::vector<TRgb> palette;   // up to 256 entries
    std::vector<uint8_t> pixels; // width x height
};

// A picture of index 0 in the given palette, padded to 256 colours.
TIndexedImage Blank(int32_t width, int32_t height, std::vector<TRgb> palette);
// Sets a rectangle to an index; the parts outside the picture are left out.
void Fill(TIndexedImage& image, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t index);
// The one-pixel border of a rectangle.
void Outline(TIndexedImage& image, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t index);

// A picture with gradients, edges and a few index-0 areas, deterministic for a seed.
TIndexedImage PatternImage(int32_t width, int32_t height, int paletteSize, uint32_t seed);

// "XYZ1", width, height and the zlib stream of the 768-byte palette and the pixels.
std::vector<uint8_t> XyzBytes(const TIndexedImage& image);

struct TPngOptions {
    int filter = -1;          // 0-4 for every row, -1 cycles through all five
    size_t idatChunkSize = 0; // 0 puts all image data into one IDAT chunk
    bool badCrc = false;      // every checksum wrong
};
// Colour type 3, bit depth 8, with a PLTE of the palette's size.
std::vector<uint8_t> PngBytes(const TIndexedImage& image, const TPngOptions& options = {});
// Colour type 2, bit depth 8; rgb holds width x height x 3 bytes in red, green, blue order.
std::vector<uint8_t> PngRgbBytes(int32_t width, int32_t height, const std::vector<uint8_t>& rgb,
                                 const TPngOptions& options = {});
// One PNG chunk with its length and checksum.
std::vector<uint8_t> PngChunk(const char* type, const std::vector<uint8_t>& data);
extern const uint8_t PngSignature[8];

struct TBmpOptions {
    bool topDown = false;
    bool rle8 = false;
};
// An 8-bit BMP (uncompressed or RLE8) with the palette's colours.
std::vector<uint8_t> BmpBytes(const TIndexedImage& image, const TBmpOptions& options = {});
// An uncompressed BMP of another depth (1, 4, 24 or 32) with zero pixels.
std::vector<uint8_t> BmpBytesOfDepth(int32_t width, int32_t height, int bits);

} // namespace writer
