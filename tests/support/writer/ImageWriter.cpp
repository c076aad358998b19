/*
 * Draws small indexed images and encodes them as XYZ, PNG and BMP files in memory. Blank and
 * PatternImage make an image, and Fill and Outline change its palette indices. The encoders read
 * the pixels as rows of width bytes from the top, without padding. XYZ and PNG data go through
 * zlib in Deflate, PNG rows after filtering; BMP rows are stored plain or as RLE8. The options
 * choose filters, chunk sizes, damaged checksums and row order, so a reader can be tried on many
 * forms of one picture.
 */
#include "tests/support/writer/ImageWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace writer {

const uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

namespace {

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw) {
    // compressBound gives the largest possible result; compress2 then sets size to the real
    // length, and the buffer is cut to it.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

void Put32Be(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8)
        v.push_back(static_cast<uint8_t>(x >> s));
}
void Put16Le(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32Le(std::vector<uint8_t>& v, uint32_t x) {
    Put16Le(v, x & 0xFFFF);
    Put16Le(v, x >> 16);
}

// Picks whichever of left, above and upper left is nearest to a + b - c. Ties go to a, then b, as
// the PNG standard demands, or decoders would rebuild other bytes. For 10, 20 and 15 the estimate
// is 15, so c wins.
uint8_t PaethPredict(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Filters rows of rowBytes bytes each, bpp bytes per pixel.
std::vector<uint8_t> FilterRows(const std::vector<uint8_t>& data, size_t rowBytes, size_t rows, size_t bpp,
                                int filter) {
    std::vector<uint8_t> out;
    // The row above the first one counts as zeros.
    std::vector<uint8_t> zero(rowBytes, 0);
    for (size_t y = 0; y < rows; ++y) {
        const uint8_t* r = data.data() + y * rowBytes;
        const uint8_t* p = y ? data.data() + (y - 1) * rowBytes : zero.data();
        // A negative filter cycles through all five types by row; otherwise every row uses the
        // given one. The type byte goes before each row, so a row grows by one byte.
        const int f = filter >= 0 ? filter : static_cast<int>(y % 5);
        out.push_back(static_cast<uint8_t>(f));
        for (size_t i = 0; i < rowBytes; ++i) {
            // Neighbours come from the unfiltered data, bpp bytes back, so a colour channel is
            // compared with the same channel. Left of the first pixel they are 0.
            const int a = i >= bpp ? r[i - bpp] : 0, b = p[i], c = i >= bpp ? p[i - bpp] : 0;
            int pred = 0;
            if (f == 1)
                pred = a;
            else if (f == 2)
                pred = b;
            else if (f == 3)
                pred = (a + b) / 2;
            else if (f == 4)
                pred = PaethPredict(a, b, c);
            // The difference wraps at 256: 5 with a prediction of 250 is stored as 11, and the
            // decoder's 250 + 11 wraps back to 5.
            out.push_back(static_cast<uint8_t>(r[i] - pred));
        }
    }
    return out;
}

void AppendChunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& data,
                 bool badCrc) {
    std::vector<uint8_t> c = PngChunk(type, data);
    // The last byte belongs to the checksum, so only that is damaged; length, type and data stay
    // intact.
    if (badCrc) c.back() ^= 0x5A;
    file.insert(file.end(), c.begin(), c.end());
}

std::vector<uint8_t> PngFile(int32_t width, int32_t height, uint8_t colourType,
                             const std::vector<uint8_t>* plte, const std::vector<uint8_t>& rows, size_t bpp,
                             const TPngOptions& o) {
    std::vector<uint8_t> file(PngSignature, PngSignature + 8);
    std::vector<uint8_t> ihdr;
    Put32Be(ihdr, static_cast<uint32_t>(width));
    Put32Be(ihdr, static_cast<uint32_t>(height));
    // Eight bits a sample, the colour type, then standard compression, standard filtering and no
    // interlace.
    ihdr.insert(ihdr.end(), {8, colourType, 0, 0, 0});
    AppendChunk(file, "IHDR", ihdr, o.badCrc);
    if (plte) AppendChunk(file, "PLTE", *plte, o.badCrc);
    const std::vector<uint8_t> z = Deflate(
        FilterRows(rows, static_cast<size_t>(width) * bpp, static_cast<size_t>(height), bpp, o.filter));
    // Size 0 means one chunk for the whole stream. With 100, a stream of 250 bytes is split into
    // 100, 100 and 50.
    const size_t step = o.idatChunkSize ? o.idatChunkSize : z.size();
    for (size_t pos = 0; pos < z.size(); pos += step)
        AppendChunk(file, "IDAT",
                    std::vector<uint8_t>(z.begin() + static_cast<ptrdiff_t>(pos),
                                         z.begin() + static_cast<ptrdiff_t>(std::min(z.size(), pos + step))),
                    o.badCrc);
    AppendChunk(file, "IEND", {}, o.badCrc);
    return file;
}

// RLE8 of one row: runs of equal bytes, literal groups of at least three otherwise.
void EncodeRleRow(std::vector<uint8_t>& out, const uint8_t* row, int32_t width) {
    int32_t x = 0;
    while (x < width) {
        int32_t run = 1;
        while (x + run < width && run < 255 && row[x + run] == row[x])
            ++run;
        // With fewer than three bytes left no literal group is possible, so even a single byte is
        // written as a run.
        if (run >= 2 || width - x < 3) {
            out.push_back(static_cast<uint8_t>(run));
            out.push_back(row[x]);
            x += run;
            continue;
        }
        // Counts bytes up to the next pair of equals, which is left for a run. For 1 2 3 4 4 it
        // stops at 3, giving 0 3 1 2 3 0, then 2 4.
        int32_t n = 0;
        while (x + n < width && n < 255 && (x + n + 1 >= width || row[x + n] != row[x + n + 1]))
            ++n;
        // After a 0, the counts 1 and 2 are RLE8 codes for end of bitmap and for a move, so
        // shorter groups become runs of one.
        if (n < 3) {
            out.push_back(1);
            out.push_back(row[x]);
            ++x;
            continue;
        }
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), row + x, row + x + n);
        // Literal groups are padded to an even number of bytes.
        if (n & 1) out.push_back(0);
        x += n;
    }
    // Two zeros end the row.
    out.push_back(0);
    out.push_back(0);
}

std::vector<uint8_t> BmpFile(int32_t width, int32_t height, int bits, uint32_t compression,
                             const std::vector<TRgb>& palette, const std::vector<uint8_t>& data) {
    const uint32_t tableBytes = static_cast<uint32_t>(palette.size() * 4);
    // Pixel data follows the 14-byte file header, the 40-byte info header and four bytes per
    // colour; 256 colours put it at 1078.
    const uint32_t offBits = 14 + 40 + tableBytes;
    std::vector<uint8_t> f = {'B', 'M'};
    Put32Le(f, offBits + static_cast<uint32_t>(data.size()));
    Put32Le(f, 0);
    Put32Le(f, offBits);
    Put32Le(f, 40);
    Put32Le(f, static_cast<uint32_t>(width));
    // A negative height, the mark of top-down rows, keeps its bits through the cast.
    Put32Le(f, static_cast<uint32_t>(height));
    Put16Le(f, 1);
    Put16Le(f, static_cast<uint32_t>(bits));
    Put32Le(f, compression);
    Put32Le(f, static_cast<uint32_t>(data.size()));
    Put32Le(f, 2835);
    Put32Le(f, 2835);
    Put32Le(f, static_cast<uint32_t>(palette.size()));
    Put32Le(f, 0);
    for (const TRgb& c : palette)
        f.insert(f.end(), {c.b, c.g, c.r, 0});
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

} // namespace

TIndexedImage Blank(int32_t width, int32_t height, std::vector<TRgb> palette) {
    TIndexedImage image;
    image.width = width;
    image.height = height;
    image.palette = std::move(palette);
    // Exactly 256 entries, longer palettes being cut, so every pixel byte has a colour.
    image.palette.resize(256);
    image.pixels.assign(static_cast<size_t>(width) * height, 0);
    return image;
}

void Fill(TIndexedImage& image, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t index) {
    // Clips to the image: x = -2 with w = 5 fills columns 0 to 2. An empty size draws nothing.
    for (int32_t j = std::max(y, 0); j < y + h && j < image.height; ++j)
        for (int32_t i = std::max(x, 0); i < x + w && i < image.width; ++i)
            image.pixels[static_cast<size_t>(j) * image.width + i] = index;
}

void Outline(TIndexedImage& image, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t index) {
    Fill(image, x, y, w, 1, index);
    Fill(image, x, y + h - 1, w, 1, index);
    Fill(image, x, y, 1, h, index);
    Fill(image, x + w - 1, y, 1, h, index);
}

// Mixes diagonal stripes, 4x3 blocks of index 0 and scattered pixels, the same for the same
// arguments. paletteSize must be 1 to 256: it is a divisor, and indices are stored in a byte.
TIndexedImage PatternImage(int32_t width, int32_t height, int paletteSize, uint32_t seed) {
    TIndexedImage img;
    img.width = width;
    img.height = height;
    for (int i = 0; i < paletteSize; ++i)
        img.palette.push_back(TRgb{static_cast<uint8_t>(i * 37 + seed), static_cast<uint8_t>(255 - i * 11),
                                   static_cast<uint8_t>(i * 5 + seed * 3)});
    img.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    uint32_t s = seed * 2654435761u + 1;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Steps for every pixel, used or not, so the scatter depends only on seed and
            // position.
            s = s * 1103515245u + 12345u;
            int v = (x + y) % paletteSize;
            if ((x / 4 + y / 3) % 5 == 0)
                v = 0;
            else if ((s >> 16) % 7 == 0)
                v = static_cast<int>((s >> 8) % static_cast<uint32_t>(paletteSize));
            img.pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(v);
        }
    return img;
}

std::vector<uint8_t> XyzBytes(const TIndexedImage& image) {
    // The palette always takes 768 bytes, with missing colours black, and is compressed together
    // with the pixels. The magic and the 16-bit sizes stay uncompressed.
    std::vector<uint8_t> raw(768, 0);
    for (size_t i = 0; i < image.palette.size() && i < 256; ++i) {
        raw[i * 3] = image.palette[i].r;
        raw[i * 3 + 1] = image.palette[i].g;
        raw[i * 3 + 2] = image.palette[i].b;
    }
    raw.insert(raw.end(), image.pixels.begin(), image.pixels.end());
    std::vector<uint8_t> f = {'X', 'Y', 'Z', '1'};
    Put16Le(f, static_cast<uint32_t>(image.width));
    Put16Le(f, static_cast<uint32_t>(image.height));
    const std::vector<uint8_t> z = Deflate(raw);
    f.insert(f.end(), z.begin(), z.end());
    return f;
}

std::vector<uint8_t> PngChunk(const char* type, const std::vector<uint8_t>& data) {
    const size_t n = data.size();
    // Length, type and checksum take four bytes each.
    std::vector<uint8_t> c(12 + n);
    auto put = [&](size_t at, uint32_t x) {
        for (int k = 0; k < 4; ++k)
            c[at + static_cast<size_t>(k)] = static_cast<uint8_t>(x >> (24 - 8 * k));
    };
    put(0, static_cast<uint32_t>(n));
    std::memcpy(c.data() + 4, type, 4);
    if (n) std::memcpy(c.data() + 8, data.data(), n);
    // The checksum covers type and data but not the length field.
    put(8 + n, static_cast<uint32_t>(crc32(0, c.data() + 4, static_cast<uInt>(n + 4))));
    return c;
}

std::vector<uint8_t> PngBytes(const TIndexedImage& image, const TPngOptions& options) {
    std::vector<uint8_t> plte;
    for (const TRgb& c : image.palette)
        plte.insert(plte.end(), {c.r, c.g, c.b});
    return PngFile(image.width, image.height, 3, &plte, image.pixels, 1, options);
}

std::vector<uint8_t> PngRgbBytes(int32_t width, int32_t height, const std::vector<uint8_t>& rgb,
                                 const TPngOptions& options) {
    return PngFile(width, height, 2, nullptr, rgb, 3, options);
}

std::vector<uint8_t> BmpBytes(const TIndexedImage& image, const TBmpOptions& options) {
    const int32_t w = image.width, h = image.height;
    std::vector<uint8_t> data;
    // BMP rows end on a multiple of four bytes: a width of 5 takes 8.
    const size_t stride = (static_cast<size_t>(w) + 3) / 4 * 4;
    for (int32_t i = 0; i < h; ++i) {
        // BMP normally stores the bottom row first.
        const int32_t y = options.topDown ? i : h - 1 - i;
        const uint8_t* row = image.pixels.data() + static_cast<size_t>(y) * w;
        if (options.rle8) {
            EncodeRleRow(data, row, w);
        } else {
            data.insert(data.end(), row, row + w);
            data.resize(data.size() + stride - static_cast<size_t>(w), 0);
        }
    }
    // Marks the end of the bitmap after the last row's own end mark.
    if (options.rle8) data.insert(data.end(), {0, 1});
    return BmpFile(w, options.topDown ? -h : h, 8, options.rle8 ? 1 : 0, image.palette, data);
}

std::vector<uint8_t> BmpBytesOfDepth(int32_t width, int32_t height, int bits) {
    // Rounds the row's bits up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, so 12
    // bytes.
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    std::vector<TRgb> palette;
    // Depths up to 8 bits need a colour for each index; deeper pixels hold their colour
    // themselves.
    if (bits <= 8)
        for (int i = 0; i < (1 << bits); ++i)
            palette.push_back(TRgb{uint8_t(i * 16), uint8_t(i * 8), uint8_t(i)});
    return BmpFile(width, height, bits, 0, palette,
                   std::vector<uint8_t>(stride * static_cast<size_t>(height), 0));
}

} // namespace writer
