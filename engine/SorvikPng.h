// PNG pictures: 8-bit palette or 24-bit colour, not interlaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "database/StreamUtils.h"
#include "engine/SorvikBmp.h"

// Decodes a PNG from the stream's position. Raises EInvalidGraphic "Invalid PNG Image" or
// "Unsupported PNG Image", Exception "Zlib Error", or EReadError for a file that ends early.
// Checksums are not verified.
void ReadPng(TBitmap& bitmap, TStream& stream);
void LoadPngFile(TBitmap& bitmap, const std::string& path);

// Undoes the filter named by row[0] on row[1..length]; prev is the previous row in the same form.
void UnfilterPngRow(uint8_t* row, const uint8_t* prev, size_t length, size_t bytesPerPixel);

class TSorvikPng : public TBitmap {
  public:
    void LoadFromStream(TStream& stream) { ReadPng(*this, stream); }
};
