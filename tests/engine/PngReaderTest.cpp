/*
 * Checks ReadPng against libpng, against hand-built broken files and against pictures from the
 * tests' own writer. For the comparison libpng writes a generated picture and decodes it again,
 * and the bitmap from ReadPng must match that decoding in size, samples and palette. The kinds of
 * picture the reader doesn't take go through the same libpng writer and must raise one fixed
 * message. The remaining tests assemble files chunk by chunk to pin down which error comes from
 * which damage, what is passed over, and how a single row is unfiltered.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/SorvikBmp.h"
#include "engine/SorvikPng.h"
#include "engine/SorvikSheet.h"
#include "tests/support/PictureTestUtil.h"
#include "tests/support/writer/ImageWriter.h"

namespace {

// libpng's own writer, to compare with pictures that do not come from our writer.
struct TLibpngPicture {
    int colourType, bitDepth, width, height;
    bool interlaced = false;
    size_t idatSize = 0; // libpng's compression buffer; small values give many IDAT chunks
    int paletteSize = 256;
    // The default lets libpng choose a filter for each row; naming one filter makes the whole
    // picture exercise that one.
    int filters = PNG_ALL_FILTERS;
};

// The index keeps the names unique, as googletest demands: the two 50x40 palette pictures differ
// only in their filter and become type3_depth8_50x40_4 and type3_depth8_50x40_5.
std::string PictureName(const ::testing::TestParamInfo<TLibpngPicture>& info) {
    const TLibpngPicture& p = info.param;
    return "type" + std::to_string(p.colourType) + "_depth" + std::to_string(p.bitDepth) + "_" +
           std::to_string(p.width) + "x" + std::to_string(p.height) + (p.interlaced ? "_interlaced" : "") +
           "_" + std::to_string(info.index);
}

// Writes the described picture with libpng into memory and returns the file; the packed rows it
// was made from go into samples.
std::vector<uint8_t> LibpngWrite(const TLibpngPicture& p, std::vector<uint8_t>& samples) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> out;
    // libpng reports an error by jumping back to this point, where setjmp then returns non-zero.
    // The structs are freed, the test is marked as failed and the caller gets an empty file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng failed to write";
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp s, png_bytep d, png_size_t n) {
            auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(s));
            v->insert(v->end(), d, d + n);
        },
        nullptr);
    png_set_IHDR(png, info, p.width, p.height, p.bitDepth, p.colourType,
                 p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    if (p.colourType == PNG_COLOR_TYPE_PALETTE) {
        // The three channels run differently, so swapped channels show up in the comparison.
        // Products wrap at 256: entry 40 is red 24 (280 - 256), green 215, blue 121.
        for (int i = 0; i < p.paletteSize; ++i)
            palette.push_back(png_color{uint8_t(i * 7), uint8_t(255 - i), uint8_t(i * 3 + 1)});
        png_set_PLTE(png, info, palette.data(), p.paletteSize);
    }
    // This and the filter must be set before the first image data is written; a size of 0 leaves
    // libpng's own buffer size alone.
    if (p.idatSize) png_set_compression_buffer_size(png, p.idatSize);
    png_set_filter(png, 0, p.filters);
    png_write_info(png, info);

    const int channels = p.colourType == PNG_COLOR_TYPE_RGB          ? 3
                         : p.colourType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : p.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                     : 1;
    // Rows are whole bytes, so the bits are rounded up: 9 pixels at 1 bit take 2 bytes, and 9 grey
    // pixels at 16 bits take 18.
    const size_t rowBytes = (static_cast<size_t>(p.width) * channels * p.bitDepth + 7) / 8;
    samples.resize(rowBytes * p.height);
    // An index must stay inside both the palette and what the depth can express; 200 colours at 8
    // bits allow 0 to 199.
    const int maxIndex =
        p.colourType == PNG_COLOR_TYPE_PALETTE ? std::min(p.paletteSize, 1 << p.bitDepth) : 256;
    // The fixed seed makes the picture the same on every run.
    uint32_t s = 7;
    for (int y = 0; y < p.height; ++y)
        for (size_t i = 0; i < rowBytes; ++i) {
            s = s * 1103515245u + 12345u;
            // A smooth slope with two bits of noise gives the filters something to predict without
            // making the rows trivial. Byte 6 of row 2 is 2 + 10 = 12, and the noise turns it into
            // 12 to 15.
            uint8_t v = static_cast<uint8_t>((i / 3 + y * 5) ^ ((s >> 20) & 3));
            if (p.colourType == PNG_COLOR_TYPE_PALETTE && p.bitDepth == 8)
                v = static_cast<uint8_t>(v % maxIndex);
            samples[y * rowBytes + i] = v;
        }
    std::vector<png_bytep> rows(p.height);
    for (int y = 0; y < p.height; ++y)
        rows[y] = samples.data() + y * rowBytes;
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// libpng's decoding of the same file: samples and palette as stored.
struct TLibpngDecoded {
    // For 8-bit pictures the rows follow each other without padding, width times channels bytes
    // apart, and the comparison relies on that.
    int width = 0, height = 0, channels = 0;
    std::vector<uint8_t> samples;
    std::vector<png_color> palette;
};

// Asks libpng for no conversions, so palette pictures come back as indices and colour pictures in
// red, green, blue order.
TLibpngDecoded LibpngRead(const std::vector<uint8_t>& file) {
    TLibpngDecoded d;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    struct TReader {
        const std::vector<uint8_t>* f;
        size_t pos;
    } reader{&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        ADD_FAILURE() << "libpng failed to read";
        return d;
    }
    png_set_read_fn(png, &reader, [](png_structp s, png_bytep out, png_size_t n) {
        auto* r = static_cast<TReader*>(png_get_io_ptr(s));
        // png_error doesn't return, so the copy below can't run past the end of the file.
        if (r->pos + n > r->f->size()) png_error(s, "short");
        std::memcpy(out, r->f->data() + r->pos, n);
        r->pos += n;
    });
    png_read_info(png, info);
    d.width = static_cast<int>(png_get_image_width(png, info));
    d.height = static_cast<int>(png_get_image_height(png, info));
    d.channels = png_get_channels(png, info);
    png_colorp pal;
    int n;
    // The palette belongs to the info struct, so it is copied before that is destroyed. Without a
    // PLTE chunk the vector stays empty.
    if (png_get_PLTE(png, info, &pal, &n)) d.palette.assign(pal, pal + n);
    const size_t rowBytes = png_get_rowbytes(png, info);
    d.samples.resize(rowBytes * d.height);
    std::vector<png_bytep> rows(d.height);
    for (int y = 0; y < d.height; ++y)
        rows[y] = d.samples.data() + y * rowBytes;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return d;
}

TBitmap Decode(const std::vector<uint8_t>& file) {
    TMemoryStream s(file);
    TBitmap b;
    ReadPng(b, s);
    return b;
}

std::string PngError(const std::vector<uint8_t>& file) {
    return pictest::ReadError(ReadPng, file);
}

class PngAgainstLibpng : public ::testing::TestWithParam<TLibpngPicture> {};

// The size and depth are asserted first, because the loops below index both pictures by libpng's
// dimensions.
TEST_P(PngAgainstLibpng, DecodesLikeLibpng) {
    const TLibpngPicture p = GetParam();
    std::vector<uint8_t> written;
    const std::vector<uint8_t> file = LibpngWrite(p, written);
    const TLibpngDecoded ref = LibpngRead(file);
    const TBitmap b = Decode(file);
    ASSERT_EQ(b.Width(), ref.width);
    ASSERT_EQ(b.Height(), ref.height);
    ASSERT_EQ(b.BitsPerPixel(), ref.channels * 8);
    for (int y = 0; y < ref.height; ++y) {
        const uint8_t* row = b.ScanLine(y);
        // For three channels the index is mirrored within its pixel: bytes 3, 4, 5 of the bitmap
        // are compared with samples 5, 4, 3. Palette indices are compared in place.
        for (int x = 0; x < ref.width * ref.channels; ++x) {
            // The bitmap holds blue, green, red.
            const int c = ref.channels == 3 ? x - x % 3 + 2 - x % 3 : x;
            ASSERT_EQ(row[x], ref.samples[static_cast<size_t>(y) * ref.width * ref.channels + c])
                << "row " << y << " byte " << x;
        }
    }
    if (p.colourType == PNG_COLOR_TYPE_PALETTE) {
        // The bitmap's table has 256 entries however few the file stores; for a palette of 16,
        // entries 16 to 255 must be black.
        ASSERT_EQ(b.ColorTable.size(), 256u);
        for (size_t i = 0; i < 256; ++i) {
            const png_color c = i < ref.palette.size() ? ref.palette[i] : png_color{0, 0, 0};
            EXPECT_EQ(b.ColorTable[i].red, c.red);
            EXPECT_EQ(b.ColorTable[i].green, c.green);
            EXPECT_EQ(b.ColorTable[i].blue, c.blue);
        }
    }
}

// The set covers short and full palettes, a single pixel, rows of odd length (13 RGB pixels are 39
// bytes), data split over many chunks, and pictures held to one filter.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PngAgainstLibpng,
    ::testing::Values(TLibpngPicture{PNG_COLOR_TYPE_PALETTE, 8, 16, 16, false, 0, 16},
                      TLibpngPicture{PNG_COLOR_TYPE_PALETTE, 8, 33, 21, false, 0, 256},
                      TLibpngPicture{PNG_COLOR_TYPE_PALETTE, 8, 1, 1, false, 0, 2},
                      TLibpngPicture{PNG_COLOR_TYPE_PALETTE, 8, 97, 61, false, 64, 200},
                      TLibpngPicture{PNG_COLOR_TYPE_PALETTE, 8, 50, 40, false, 0, 256, PNG_FILTER_PAETH},
                      TLibpngPicture{PNG_COLOR_TYPE_PALETTE, 8, 50, 40, false, 0, 256, PNG_FILTER_AVG},
                      TLibpngPicture{PNG_COLOR_TYPE_RGB, 8, 13, 7},
                      TLibpngPicture{PNG_COLOR_TYPE_RGB, 8, 31, 29, false, 57},
                      TLibpngPicture{PNG_COLOR_TYPE_RGB, 8, 64, 20, false, 0, 256, PNG_FILTER_SUB},
                      TLibpngPicture{PNG_COLOR_TYPE_RGB, 8, 64, 20, false, 0, 256, PNG_FILTER_UP}),
    PictureName);

class PngRefused : public ::testing::TestWithParam<TLibpngPicture> {};

TEST_P(PngRefused, RaisesUnsupported) {
    // LibpngWrite needs somewhere to put the samples; they aren't looked at here.
    std::vector<uint8_t> samples;
    EXPECT_EQ(PngError(LibpngWrite(GetParam(), samples)), "Unsupported PNG Image");
}

// The reader takes 8-bit palette and 8-bit RGB pictures without interlacing. The entries here
// break that by depth, by a grey or alpha colour type, or by interlacing alone, as in the last
// two.
INSTANTIATE_TEST_SUITE_P(Pictures, PngRefused,
                         ::testing::Values(TLibpngPicture{PNG_COLOR_TYPE_PALETTE, 1, 9, 5, false, 0, 2},
                                           TLibpngPicture{PNG_COLOR_TYPE_PALETTE, 2, 9, 5, false, 0, 4},
                                           TLibpngPicture{PNG_COLOR_TYPE_PALETTE, 4, 9, 5, false, 0, 16},
                                           TLibpngPicture{PNG_COLOR_TYPE_GRAY, 8, 9, 5},
                                           TLibpngPicture{PNG_COLOR_TYPE_GRAY, 16, 9, 5},
                                           TLibpngPicture{PNG_COLOR_TYPE_GRAY_ALPHA, 8, 9, 5},
                                           TLibpngPicture{PNG_COLOR_TYPE_RGB_ALPHA, 8, 9, 5},
                                           TLibpngPicture{PNG_COLOR_TYPE_RGB, 16, 9, 5},
                                           TLibpngPicture{PNG_COLOR_TYPE_PALETTE, 8, 9, 5, true, 0, 16},
                                           TLibpngPicture{PNG_COLOR_TYPE_RGB, 8, 9, 5, true}),
                         PictureName);

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Builds the 13 bytes of a header, most significant byte first, so a width of 4000 becomes 0, 0,
// 0x0F, 0xA0. The depth is fixed at 8, type 3 is a palette picture, and the closing zeros are
// compression, filter and no interlacing.
std::vector<uint8_t> Ihdr(uint32_t w, uint32_t h, uint8_t type = 3) {
    return writer::PngChunk("IHDR", {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w),
                                     uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h), 8, type,
                                     0, 0, 0});
}

const std::vector<uint8_t> Sig(writer::PngSignature, writer::PngSignature + 8);

TEST(PngReader, MalformedFilesRaiseTheReadersMessages) {
    const writer::TIndexedImage img = writer::PatternImage(10, 6, 16, 3);
    const std::vector<uint8_t> good = writer::PngBytes(img);
    std::vector<uint8_t> badSig = good;
    badSig[1] = 'Q';
    // The closing IEND chunk takes 12 bytes (length, type, checksum), so removing 20 also cuts
    // into the chunk before it. The case without IEND removes exactly those 12.
    std::vector<uint8_t> cut(good.begin(), good.end() - 20);
    const std::vector<uint8_t> iend = writer::PngChunk("IEND", {});
    // Contradictions in the file give "Invalid PNG Image", and running out of bytes gives "read
    // error". The palette of 771 bytes is 257 whole colours, so its size alone is wrong. The
    // unknown chunk's length, 0xFFFFFFF0, would be -16 as a signed number, and must still end as a
    // read error rather than a step backwards.
    struct {
        const char* name;
        std::vector<uint8_t> file;
        const char* error;
    } cases[] = {
        {"bad signature", badSig, "Invalid PNG Image"},
        {"IHDR too long", Concat({Sig, writer::PngChunk("IHDR", std::vector<uint8_t>(14, 0)), iend}),
         "Invalid PNG Image"},
        {"PLTE too long",
         Concat({Sig, Ihdr(2, 2), writer::PngChunk("PLTE", std::vector<uint8_t>(771, 1)), iend}),
         "Invalid PNG Image"},
        {"IEND with data", Concat({Sig, Ihdr(2, 2), writer::PngChunk("IEND", {1})}), "Invalid PNG Image"},
        {"second IHDR", Concat({Sig, Ihdr(2, 2), Ihdr(200, 200), iend}), "Invalid PNG Image"},
        {"size beyond any data", Concat({Sig, Ihdr(0x7FFFFFFF, 0x7FFFFFFF), iend}), "Invalid PNG Image"},
        {"size beyond this file's data", Concat({Sig, Ihdr(4000, 4000), iend}), "Invalid PNG Image"},
        {"width beyond 31 bits", Concat({Sig, Ihdr(0x80000000u, 1), iend}), "Invalid PNG Image"},
        {"colour type 0", Concat({Sig, Ihdr(2, 2, 0), iend}), "Unsupported PNG Image"},
        {"cut short", cut, "read error"},
        {"no IEND", std::vector<uint8_t>(good.begin(), good.end() - 12), "read error"},
        {"chunk longer than the file",
         Concat({Sig, Ihdr(2, 2), {0x7F, 0xFF, 0xFF, 0xF0, 'I', 'D', 'A', 'T', 1, 2, 3}}), "read error"},
        {"unknown chunk longer than the file",
         Concat({Sig, Ihdr(2, 2), {0xFF, 0xFF, 0xFF, 0xF0, 't', 'E', 'X', 't', 1, 2, 3}}), "read error"},
        {"empty", {}, "read error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PngError(c.file), c.error) << c.name;
}

TEST(PngReader, RowContinuedIntoAnotherChunkTypeIsInvalid) {
    const writer::TIndexedImage img = writer::PatternImage(40, 40, 256, 5);
    // Ten bytes of compressed data can't complete this picture, so the reader still needs more
    // when the next chunk comes.
    std::vector<uint8_t> file = writer::PngBytes(img, {.filter = 0, .idatChunkSize = 10});
    // Turn the second IDAT into a text chunk.
    const uint8_t idat[4] = {'I', 'D', 'A', 'T'};
    auto first = std::search(file.begin(), file.end(), idat, idat + 4);
    // The search starts behind the first match, or it would find the same chunk again.
    auto second = std::search(first + 4, file.end(), idat, idat + 4);
    ASSERT_NE(second, file.end());
    // The chunk's checksum no longer fits its type, but the reader accepts wrong checksums, as the
    // next test shows, so the message comes from the type.
    std::memcpy(&*second, "tEXt", 4);
    EXPECT_EQ(PngError(file), "Invalid PNG Image");
}

TEST(PngReader, OursSplitAnywhereWithBadChecksumsAndSmallPaletteDecode) {
    const writer::TIndexedImage img = writer::PatternImage(23, 17, 16, 9);
    // With one byte per chunk the compressed stream breaks at every possible place, so the reader
    // has to carry its decompression on from chunk to chunk. The wrong checksums must make no
    // difference.
    for (size_t chunk : {size_t(0), size_t(1), size_t(7)}) {
        const TBitmap b =
            Decode(writer::PngBytes(img, {.filter = -1, .idatChunkSize = chunk, .badCrc = true}));
        ASSERT_EQ(b.Width(), 23);
        ASSERT_EQ(b.Height(), 17);
        for (int y = 0; y < 17; ++y)
            ASSERT_EQ(0, std::memcmp(b.ScanLine(y), img.pixels.data() + y * 23, 23)) << chunk << " row " << y;
        ASSERT_EQ(b.ColorTable.size(), 256u);
        EXPECT_EQ(b.ColorTable[15].red, img.palette[15].r);
        // The picture has 16 colours, so the first entry past the palette is 16.
        for (size_t i = 16; i < 256; ++i)
            EXPECT_TRUE(b.ColorTable[i].red == 0 && b.ColorTable[i].green == 0 && b.ColorTable[i].blue == 0);
    }
}

// Image data before the header has no rows to go to, and data after the last row none either:
// both are passed over, as is any other chunk.
TEST(PngReader, ImageDataBeforeTheHeaderAndAfterTheLastRowIsSkipped) {
    const writer::TIndexedImage img = writer::PatternImage(9, 5, 256, 4);
    const std::vector<uint8_t> good = writer::PngBytes(img);
    // These bytes aren't a valid compressed stream; if they reached the decompressor the picture
    // would fail or come out changed.
    const std::vector<uint8_t> garbage = writer::PngChunk("IDAT", {0xDE, 0xAD, 0xBE, 0xEF, 0x01});
    // The new file is the 8-byte signature, garbage, the good chunks up to IEND, garbage, a tIME
    // chunk, garbage again, and at last the 12 bytes of IEND. The good chunks keep their order.
    std::vector<uint8_t> file(good.begin(), good.begin() + 8);
    file.insert(file.end(), garbage.begin(), garbage.end());
    file.insert(file.end(), good.begin() + 8, good.end() - 12);
    for (const auto& chunk : {garbage, writer::PngChunk("tIME", {7, 0xE2, 1, 1, 0, 0, 0}), garbage})
        file.insert(file.end(), chunk.begin(), chunk.end());
    file.insert(file.end(), good.end() - 12, good.end());
    const TBitmap b = Decode(file);
    ASSERT_EQ(b.Width(), 9);
    ASSERT_EQ(b.Height(), 5);
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(0, std::memcmp(b.ScanLine(y), img.pixels.data() + y * 9, 9)) << "row " << y;
    // The pixels are only indices, so the palette is checked separately to show that it survived
    // the extra chunks.
    EXPECT_EQ(b.ColorTable[200].green, img.palette[200].g);
}

TEST(PngReader, RgbPictureCannotBecomeASheet) {
    // Four by three pixels of three bytes each, all the same value, as only the format matters
    // here.
    const std::vector<uint8_t> rgb(4 * 3 * 3, 200);
    TMemoryStream s(writer::PngRgbBytes(4, 3, rgb));
    TBitmap b;
    LoadImageBytes(b, s);
    EXPECT_EQ(b.BitsPerPixel(), 24);
    TSorvikSheet sheet;
    // Loading the picture works and gives 24 bits per pixel; it is the sheet that refuses it.
    // Returning normally is a failure, and the message is compared letter for letter.
    try {
        sheet.LoadFromBitmap(b, 0, 0);
        FAIL();
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "Inavlid image format");
    }
}

TEST(PngReader, UnfilterFollowsTheStandard) {
    // Paeth ties choose left, then above, then upper left.
    const uint8_t prev[] = {0, 10, 20, 30, 40};
    // The average filter adds half the sum of left and above, rounded down: 2 + (0 + 10) / 2 = 7,
    // 2 + (7 + 20) / 2 = 15, then 24 and 34. In the Paeth case above is the nearest predictor each
    // time, giving 11, 21, 31, 41. An unknown filter, 9, leaves the bytes as they are.
    struct {
        uint8_t filter;
        uint8_t in[4];
        uint8_t out[4];
    } cases[] = {
        {0, {1, 2, 3, 4}, {1, 2, 3, 4}},     {1, {1, 2, 3, 4}, {1, 3, 6, 10}},
        {2, {1, 2, 3, 4}, {11, 22, 33, 44}}, {3, {2, 2, 2, 2}, {7, 15, 24, 34}},
        {4, {1, 1, 1, 1}, {11, 21, 31, 41}}, {9, {5, 6, 7, 8}, {5, 6, 7, 8}},
    };
    for (const auto& c : cases) {
        // Both rows keep slot 0 for the filter byte, so the pixels start at index 1. The row is
        // changed in place, and with one byte per pixel the left neighbour is the byte just
        // before.
        uint8_t row[5] = {c.filter, c.in[0], c.in[1], c.in[2], c.in[3]};
        UnfilterPngRow(row, prev, 4, 1);
        EXPECT_EQ(0, std::memcmp(row + 1, c.out, 4)) << int(c.filter);
    }
}

} // namespace
