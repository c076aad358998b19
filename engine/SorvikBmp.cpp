/*
 * Decodes pictures from a stream into a TBitmap. LoadImageBytes looks at the first four bytes and
 * hands the stream to the PNG, XYZ or BMP reader. ReadBmp checks the headers, reads the colour
 * table, sizes the bitmap and then fills its rows, either directly or through DecodeRle. Whatever
 * order the file stores its rows in, they end up top row first.
 */
#include "engine/SorvikBmp.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/SorvikPng.h"
#include "engine/SorvikXyz.h"

namespace {

[[noreturn]] void Invalid() {
    throw EInvalidGraphic("Invalid Bitmap Image.");
}

// Built from single bytes, so neither the alignment of p nor the byte order of the machine
// matters.
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;

// Sets pixel x of a row of 4- or 8-bit indices.
void PutIndex(uint8_t* row, int32_t x, int32_t bits, uint8_t value) {
    if (bits == 8) {
        row[x] = value;
    } else {
        // Two 4-bit pixels share a byte, the even one in the high half: x = 5 changes the low half
        // of byte 2 and keeps its neighbour.
        uint8_t& b = row[x / 2];
        b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (value & 0x0F))
                    : static_cast<uint8_t>((b & 0x0F) | (value << 4));
    }
}

// Run-length data of 8- or 4-bit pictures; rows are counted from the bottom. Writes that fall
// outside the picture are dropped.
void DecodeRle(TBitmap& bitmap, TStream& s, int32_t bits, bool bottomUp) {
    const int32_t w = bitmap.Width(), h = bitmap.Height();
    int32_t x = 0, y = 0;
    auto rowAt = [&](int32_t line) { return bitmap.ScanLine(bottomUp ? h - 1 - line : line); };
    while (y < h) {
        uint8_t pair[2];
        s.ReadBuffer(pair, 2);
        // A run: the count, then the value. At 4 bits the two halves alternate, so 5, 0x12 gives
        // the indices 1, 2, 1, 2, 1.
        if (pair[0] > 0) {
            for (int i = 0; i < pair[0]; ++i, ++x) {
                // A run does not wrap at the right edge; x keeps counting and the surplus is
                // dropped until an end-of-line code resets it.
                if (x >= w) continue;
                uint8_t v = pair[1];
                if (bits == 4) v = (i & 1) ? (pair[1] & 0x0F) : (pair[1] >> 4);
                PutIndex(rowAt(y), x, bits, v);
            }
        } else if (pair[1] == 0) {
            x = 0;
            ++y;
        } else if (pair[1] == 1) {
            break;
        } else if (pair[1] == 2) {
            uint8_t delta[2];
            s.ReadBuffer(delta, 2);
            // x stops at w, where writes are dropped; y may jump past the last row, which ends the
            // outer loop.
            x = std::min(x + delta[0], w);
            y += delta[1];
        } else {
            // Here n is 3 to 255, as 0, 1 and 2 are codes, so the 256-byte buffer holds a literal
            // of either depth.
            const int n = pair[1];
            const size_t bytes = bits == 8 ? n : (n + 1) / 2;
            uint8_t literal[256];
            s.ReadBuffer(literal, bytes);
            for (int i = 0; i < n; ++i, ++x) {
                if (x >= w) continue;
                uint8_t v =
                    bits == 8 ? literal[i] : ((i & 1) ? (literal[i / 2] & 0x0F) : (literal[i / 2] >> 4));
                PutIndex(rowAt(y), x, bits, v);
            }
            // Literals are padded to an even number of bytes: 5 pixels at 4 bits take 3 bytes and
            // one filler.
            if (bytes & 1) s.ReadByte();
        }
    }
}

} // namespace

void TBitmap::SetFormat(int32_t bitsPerPixel, int32_t width, int32_t height) {
    bpp_ = bitsPerPixel;
    width_ = width < 0 ? 0 : width;
    height_ = height < 0 ? 0 : height;
    // The old pixels go first, so that two large buffers never exist at once.
    pixels_.reset();
    // calloc: the pages of a large picture are zeroed as they are first touched, so that rows a
    // run-length picture skips and a sheet never copies cost nothing.
    const size_t bytes = RowBytes() * static_cast<size_t>(height_);
    if (bytes == 0) return;
    pixels_.reset(static_cast<uint8_t*>(std::calloc(bytes, 1)));
    if (!pixels_) throw std::bad_alloc();
}

void ReadBmp(TBitmap& bitmap, TStream& s) {
    const uint64_t start = s.Position();
    uint8_t file[14];
    s.ReadBuffer(file, 14);
    if (file[0] != 'B' || file[1] != 'M') Invalid();
    const uint32_t offBits = Le32(file + 10);

    uint8_t info[124] = {};
    s.ReadBuffer(info, 4);
    const uint32_t headerSize = Le32(info);
    // The upper limit is the size of info, which the next read fills up to headerSize.
    if (headerSize != 12 && (headerSize < 40 || headerSize > 124)) Invalid();
    s.ReadBuffer(info + 4, headerSize - 4);

    // 64 bits wide, so that negating the lowest 32-bit height does not overflow.
    int64_t width, height;
    uint32_t bits, compression = BI_RGB, colours = 0;
    if (headerSize == 12) {
        width = Le16(info + 4);
        height = Le16(info + 6);
        bits = Le16(info + 10);
    } else {
        width = static_cast<int32_t>(Le32(info + 4));
        height = static_cast<int32_t>(Le32(info + 8));
        bits = Le16(info + 14);
        compression = Le32(info + 16);
        colours = Le32(info + 32);
    }
    // A positive height stores the bottom row first, a negative one the top row; the 12-byte
    // header has unsigned sizes and so is bottom-up.
    const bool bottomUp = height > 0;
    if (height < 0) height = -height;
    if (width <= 0 || height == 0) Invalid();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) Invalid();
    const bool rle = compression == BI_RLE8 || compression == BI_RLE4;
    if ((compression == BI_RLE8 && bits != 8) || (compression == BI_RLE4 && bits != 4) ||
        (compression == BI_BITFIELDS && bits != 16 && bits != 32) || compression > BI_BITFIELDS)
        Invalid();
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > MaxImagePixels) Invalid();
    // The bit masks of the 40-byte header follow it.
    if (compression == BI_BITFIELDS && headerSize == 40) {
        // Read to move the stream past them; the rows keep their raw layout and the values are not
        // used.
        uint8_t masks[12];
        s.ReadBuffer(masks, 12);
    }

    std::vector<TColorEntry> table;
    if (bits <= 8) {
        const uint32_t maxColours = 1u << bits;
        // A count of 0, or one too large for the depth, means the full table: 256 entries at 8
        // bits.
        const uint32_t n = colours == 0 || colours > maxColours ? maxColours : colours;
        const size_t entry = headerSize == 12 ? 3 : 4;
        // Tested before the table is sized, so a short file fails here.
        if (n * entry > s.Remaining()) throw EReadError();
        table.resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            uint8_t e[4] = {};
            s.ReadBuffer(e, entry);
            // The file stores blue, green, red; a fourth byte, where there is one, is dropped.
            table[i] = TColorEntry{e[2], e[1], e[0], 0};
        }
    }
    // The pixels start where the file header says, when that lies past the tables.
    if (offBits != 0 && start + offBits >= s.Position() && start + offBits <= s.Size())
        s.SetPosition(start + offBits);

    const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    // File rows are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, giving 32 bytes where
    // RowBytes is 30.
    const uint64_t stride = (static_cast<uint64_t>(w) * bits + 31) / 32 * 4;
    // Run-length data has no size known in advance, so it is left to the reads in DecodeRle.
    if (!rle && stride * static_cast<uint64_t>(h) > s.Remaining()) throw EReadError();

    bitmap.SetFormat(static_cast<int32_t>(bits), w, h);
    bitmap.ColorTable = std::move(table);
    if (rle) {
        DecodeRle(bitmap, s, static_cast<int32_t>(bits), bottomUp);
        return;
    }
    std::vector<uint8_t> row(static_cast<size_t>(stride));
    for (int32_t y = 0; y < h; ++y) {
        s.ReadBuffer(row.data(), row.size());
        // Copies RowBytes, not the stride, which leaves the file's padding behind.
        std::memcpy(bitmap.ScanLine(bottomUp ? h - 1 - y : y), row.data(), bitmap.RowBytes());
    }
}

void LoadImageBytes(TBitmap& bitmap, TStream& stream) {
    const uint64_t start = stream.Position();
    uint8_t magic[4];
    stream.ReadBuffer(magic, 4);
    // Rewound because the readers expect to find the signature themselves.
    stream.SetPosition(start);
    if (magic[0] == 0x89 && magic[1] == 'P' && magic[2] == 'N' && magic[3] == 'G')
        ReadPng(bitmap, stream);
    else if (std::memcmp(magic, "XYZ1", 4) == 0)
        ReadXyz(bitmap, stream);
    else
        ReadBmp(bitmap, stream);
    if (bitmap.Empty()) Invalid();
}

void LoadImageFile(TBitmap& bitmap, const std::string& path) {
    TFileStream stream(path);
    LoadImageBytes(bitmap, stream);
}
