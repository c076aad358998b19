// The decoded picture that the image readers fill, the BMP reader and the format dispatch.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "database/StreamUtils.h"

// A picture that could not be decoded; the message names the format.
class EInvalidGraphic : public Exception {
  public:
    using Exception::Exception;
};

struct TColorEntry {
    uint8_t red = 0, green = 0, blue = 0, flags = 0;
};

// A decoded picture: 8 bits per pixel with a colour table, 24 bits per pixel in blue, green, red
// order, or another depth of a BMP file kept as its raw rows. Rows are top row first, each padded
// only to a whole byte.
class TBitmap {
  public:
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t BitsPerPixel() const { return bpp_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    size_t RowBytes() const { return (static_cast<size_t>(width_) * static_cast<size_t>(bpp_) + 7) / 8; }

    // Sizes the picture (zero-filled). Callers check the size against their data first.
    void SetFormat(int32_t bitsPerPixel, int32_t width, int32_t height);
    uint8_t* ScanLine(int32_t y) { return pixels_.get() + static_cast<size_t>(y) * RowBytes(); }
    const uint8_t* ScanLine(int32_t y) const { return pixels_.get() + static_cast<size_t>(y) * RowBytes(); }

    // Up to 256 entries; only 8-bit pictures have one.
    std::vector<TColorEntry> ColorTable;

  private:
    struct TFree {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    int32_t width_ = 0, height_ = 0, bpp_ = 8;
    std::unique_ptr<uint8_t[], TFree> pixels_;
};

// Largest picture any reader accepts, in pixels; keeps a forged header from a huge allocation.
constexpr uint64_t MaxImagePixels = 1ull << 24;

// Decodes a Windows BMP from the stream's position; raises EInvalidGraphic "Invalid Bitmap Image."
// or EReadError for a file that ends early.
void ReadBmp(TBitmap& bitmap, TStream& stream);

// Opens the file and picks the reader by the first four bytes; an empty result raises
// EInvalidGraphic "Invalid Bitmap Image.".
void LoadImageFile(TBitmap& bitmap, const std::string& path);
// The same dispatch on bytes already in memory.
void LoadImageBytes(TBitmap& bitmap, TStream& stream);
