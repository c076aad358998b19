/*
 * Decodes PNG pictures into a TBitmap by walking the chunks in order: IHDR fixes the format and
 * sizes two row buffers, PLTE fills the colour table, IDAT data goes through one inflater. Decoded
 * rows are unfiltered against the row before and copied to the bitmap. The inflater, the row
 * counter and both row buffers live across chunks, because rows and compressed data ignore chunk
 * boundaries. Other chunks are skipped, and IEND ends the walk.
 */
#include "engine/SorvikPng.h"

#include "engine/Inflater.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const uint8_t Signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// The noreturn mark tells the compiler that a branch ending here never goes on, so ReadPng may
// leave bits unset there.
[[noreturn]] void Invalid() {
    throw EInvalidGraphic("Invalid PNG Image");
}
[[noreturn]] void Unsupported() {
    throw EInvalidGraphic("Unsupported PNG Image");
}

uint32_t BigEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

struct TChunkHeader {
    uint32_t length;
    char type[4];
    bool Is(const char* t) const { return std::memcmp(type, t, 4) == 0; }
};

TChunkHeader ReadChunkHeader(TStream& s) {
    uint8_t b[8];
    s.ReadBuffer(b, 8);
    TChunkHeader h;
    h.length = BigEndian32(b);
    std::memcpy(h.type, b + 4, 4);
    return h;
}

void SkipCrc(TStream& s) {
    uint8_t crc[4];
    s.ReadBuffer(crc, 4);
}

// Reads a chunk's data, refusing a length the file cannot hold before allocating for it.
void ReadChunkData(TStream& s, uint32_t length, std::vector<uint8_t>& data) {
    if (length > s.Remaining()) throw EReadError();
    data.resize(length);
    s.ReadBuffer(data.data(), length);
}

// Picks whichever of left (a), above (b) and upper left (c) lies nearest to a + b - c. Ties must
// go to a, then b, as encoders assume that order. With a=10, b=20, c=12 the estimate is 18, the
// distances are 8, 2 and 6, and b wins.
inline uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    if (pb <= pc) return static_cast<uint8_t>(b);
    return static_cast<uint8_t>(c);
}

} // namespace

// Works in place from left to right, so r[i - bpp] is already decoded when it is used. Sums wrap
// modulo 256: 200 + 100 gives 44. A filter byte of 0 or above 4 leaves the row as it is.
void UnfilterPngRow(uint8_t* row, const uint8_t* prev, size_t length, size_t bpp) {
    uint8_t* r = row + 1;
    const uint8_t* p = prev + 1;
    switch (row[0]) {
    case 1:
        for (size_t i = bpp; i < length; ++i)
            r[i] = static_cast<uint8_t>(r[i] + r[i - bpp]);
        break;
    case 2:
        for (size_t i = 0; i < length; ++i)
            r[i] = static_cast<uint8_t>(r[i] + p[i]);
        break;
    case 3:
        for (size_t i = 0; i < length; ++i) {
            const int left = i >= bpp ? r[i - bpp] : 0;
            // The sum is taken as int, so 255 + 255 halves to 255 instead of wrapping first.
            r[i] = static_cast<uint8_t>(r[i] + ((left + p[i]) >> 1));
        }
        break;
    case 4:
        // The first pixel has nothing to its left, and the predictor for (0, above, 0) is simply
        // the byte above.
        for (size_t i = 0; i < bpp && i < length; ++i)
            r[i] = static_cast<uint8_t>(r[i] + p[i]);
        for (size_t i = bpp; i < length; ++i)
            r[i] = static_cast<uint8_t>(r[i] + Paeth(r[i - bpp], p[i], p[i - bpp]));
        break;
    default:
        break;
    }
}

void ReadPng(TBitmap& bitmap, TStream& stream) {
    uint8_t signature[8];
    stream.ReadBuffer(signature, 8);
    if (std::memcmp(signature, Signature, 8) != 0) Invalid();
    // One inflater serves the whole picture, since all IDAT chunks together carry a single zlib
    // stream.
    TInflater z;

    bool haveHeader = false;
    int32_t width = 0, height = 0;
    size_t bpp = 1, rowBytes = 0;
    std::vector<uint8_t> rowA, rowB;
    uint8_t* current = nullptr;
    uint8_t* previous = nullptr;
    int32_t nextRow = 0;
    std::vector<uint8_t> data;

    for (;;) {
        const TChunkHeader chunk = ReadChunkHeader(stream);
        if (chunk.Is("IHDR")) {
            if (chunk.length > 13) Invalid();
            // The row buffers are sized by the first header; a second one could overrun them.
            if (haveHeader) Invalid();
            // A shorter header leaves the remaining fields zero, and the checks below then judge
            // those zeros.
            uint8_t h[13] = {};
            stream.ReadBuffer(h, chunk.length);
            const uint32_t w = BigEndian32(h), ht = BigEndian32(h + 4);
            const uint8_t depth = h[8], colourType = h[9], interlace = h[12];
            int32_t bits;
            if (colourType == 2) {
                if (depth != 8) Unsupported();
                bits = 24;
            } else if (colourType == 3) {
                if (depth != 8) Unsupported();
                bits = 8;
            } else {
                Unsupported();
            }
            if (interlace != 0) Unsupported();
            bpp = static_cast<size_t>(bits / 8);
            // A header may promise far more than the rest of the file could inflate to.
            // The row buffers count too: a picture of height 0 still has them.
            const uint64_t pixels = static_cast<uint64_t>(w) * ht;
            // The extra byte is the filter type in front of the row: 100 pixels of 3 bytes take
            // 301.
            const uint64_t row = static_cast<uint64_t>(w) * bpp + 1;
            const uint64_t limit = (stream.Remaining() + 1) * MaxInflateRatio;
            if (w > MaxImagePixels || ht > MaxImagePixels || pixels > MaxImagePixels || row > limit ||
                row * ht > limit)
                Invalid();
            width = static_cast<int32_t>(w);
            height = static_cast<int32_t>(ht);
            bitmap.SetFormat(bits, width, height);
            rowBytes = static_cast<size_t>(width) * bpp;
            rowA.assign(rowBytes + 1, 0);
            // The row above the first one counts as zeros, which this buffer supplies.
            rowB.assign(rowBytes + 1, 0);
            current = rowA.data();
            previous = rowB.data();
            haveHeader = true;
        } else if (chunk.Is("PLTE")) {
            if (chunk.length > 768) Invalid();
            // Entries beyond a short palette stay black, so every 8-bit index has a colour.
            uint8_t table[768] = {};
            stream.ReadBuffer(table, chunk.length);
            bitmap.ColorTable.assign(256, TColorEntry{});
            for (size_t i = 0; i < 256; ++i)
                bitmap.ColorTable[i] = TColorEntry{table[i * 3], table[i * 3 + 1], table[i * 3 + 2], 0};
        } else if (chunk.Is("IDAT")) {
            ReadChunkData(stream, chunk.length, data);
            z->next_in = data.data();
            z->avail_in = static_cast<uInt>(data.size());
            // nextRow carries on from the last IDAT chunk. Before a header height is 0, so no row
            // is decoded into the unset buffers.
            for (; nextRow < height; ++nextRow) {
                if (z->avail_in == 0) break;
                z->next_out = current;
                z->avail_out = static_cast<uInt>(rowBytes + 1);
                inflate(z.get(), Z_NO_FLUSH);
                while (z->avail_out > 0) {
                    // The row goes on in the next chunk, which must hold image data too.
                    SkipCrc(stream);
                    const TChunkHeader next = ReadChunkHeader(stream);
                    if (!next.Is("IDAT")) Invalid();
                    ReadChunkData(stream, next.length, data);
                    z->next_in = data.data();
                    z->avail_in = static_cast<uInt>(data.size());
                    inflate(z.get(), Z_NO_FLUSH);
                }
                UnfilterPngRow(current, previous, rowBytes, bpp);
                uint8_t* dst = bitmap.ScanLine(nextRow);
                if (rowBytes > 0) std::memcpy(dst, current + 1, rowBytes);
                if (bpp == 3) {
                    // PNG stores red first while the bitmap wants blue first, so the outer bytes
                    // of each pixel change places.
                    for (size_t i = 0; i + 2 < rowBytes; i += 3)
                        std::swap(dst[i], dst[i + 2]);
                }
                // The decoded row becomes the reference for the next; swapping pointers saves a
                // copy.
                std::swap(current, previous);
            }
        } else if (chunk.Is("IEND")) {
            if (chunk.length != 0) Invalid();
            // The final checksum is consumed here because the break bypasses the shared SkipCrc,
            // leaving the stream just past the picture.
            SkipCrc(stream);
            break;
        } else {
            if (chunk.length > stream.Remaining()) throw EReadError();
            stream.SetPosition(stream.Position() + chunk.length);
        }
        SkipCrc(stream);
    }
}

void LoadPngFile(TBitmap& bitmap, const std::string& path) {
    TFileStream stream(path);
    ReadPng(bitmap, stream);
}
