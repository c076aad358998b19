/*
 * Feeds BMP, PNG and XYZ files, built in memory by the writer helpers, through the image loader
 * and compares the decoded bitmap with the picture they were made from. Damaged files are made by
 * patching or cutting good ones, and the error text is compared instead. Other tests carry the
 * bitmap on into a sheet, where depth, offset and palette matter, or load from disk and from the
 * built-in logo.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/SorvikBmp.h"
#include "engine/SorvikSheet.h"
#include "engine/SorvikXyz.h"
#include "tests/support/PictureTestUtil.h"
#include "tests/support/TempFolder.h"
#include "tests/support/writer/ImageWriter.h"

namespace {

std::string ErrorOf(const std::vector<uint8_t>& file) {
    return pictest::ReadError(LoadImageBytes, file);
}

TBitmap Load(const std::vector<uint8_t>& file) {
    TMemoryStream s(file);
    TBitmap b;
    LoadImageBytes(b, s);
    return b;
}

// Rows are compared through ScanLine, so the order in which a file stores them does not matter.
// Colours past the end of img.palette are left unchecked. A failed ASSERT leaves this helper, not
// the test that called it.
void ExpectPicture(const TBitmap& b, const writer::TIndexedImage& img) {
    ASSERT_EQ(b.BitsPerPixel(), 8);
    ASSERT_EQ(b.Width(), img.width);
    ASSERT_EQ(b.Height(), img.height);
    for (int32_t y = 0; y < img.height; ++y)
        ASSERT_EQ(0, std::memcmp(b.ScanLine(y), img.pixels.data() + static_cast<size_t>(y) * img.width,
                                 static_cast<size_t>(img.width)))
            << "row " << y;
    for (size_t i = 0; i < img.palette.size(); ++i) {
        EXPECT_EQ(b.ColorTable[i].red, img.palette[i].r);
        EXPECT_EQ(b.ColorTable[i].green, img.palette[i].g);
        EXPECT_EQ(b.ColorTable[i].blue, img.palette[i].b);
    }
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Builds an XYZ file: signature, width and height as 16-bit values with the low byte first (320
// becomes 0x40, 0x01), then the compressed payload of 768 palette bytes and the pixels. The
// payload's length is not checked against w * h, so tests can pass one too short or too long.
std::vector<uint8_t> XyzOf(uint16_t w, uint16_t h, const std::vector<uint8_t>& payload) {
    uLongf size = compressBound(static_cast<uLong>(payload.size()));
    std::vector<uint8_t> z(size);
    // size goes in as the room available and comes back as the bytes written, so z must be cut to
    // it afterwards.
    compress2(z.data(), &size, payload.data(), static_cast<uLong>(payload.size()), 6);
    z.resize(size);
    const uint8_t head[] = {'X', 'Y', 'Z', '1', uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8)};
    std::vector<uint8_t> f(std::begin(head), std::end(head));
    f.resize(sizeof head + z.size());
    std::copy(z.begin(), z.end(), f.begin() + sizeof head);
    return f;
}

TEST(ImageReaders, BmpVariantsAndXyzDecodeTheSamePicture) {
    // 37 is not a multiple of four, so the uncompressed BMP rows carry padding (to 40 bytes) that
    // the reader must skip.
    const writer::TIndexedImage img = writer::PatternImage(37, 11, 256, 4);
    ExpectPicture(Load(writer::BmpBytes(img)), img);
    ExpectPicture(Load(writer::BmpBytes(img, {.topDown = true})), img);
    ExpectPicture(Load(writer::BmpBytes(img, {.rle8 = true})), img);
    ExpectPicture(Load(writer::XyzBytes(img)), img);
    ExpectPicture(Load(writer::PngBytes(img)), img);
}

TEST(ImageReaders, SheetsFromBmpPngAndXyzAreIdentical) {
    const writer::TIndexedImage img = writer::PatternImage(20, 12, 16, 8);
    TSorvikSheet a, b, c;
    for (TSorvikSheet* s : {&a, &b, &c})
        s->AutoSize = true;
    a.LoadFromBitmap(Load(writer::BmpBytes(img)), 0, 0);
    b.LoadFromBitmap(Load(writer::PngBytes(img)), 0, 0);
    c.LoadFromBitmap(Load(writer::XyzBytes(img)), 0, 0);
    for (TSorvikSheet* s : {&b, &c}) {
        ASSERT_EQ(s->Width(), a.Width());
        ASSERT_EQ(s->Height(), a.Height());
        EXPECT_EQ(0, std::memcmp(s->Pixels(), a.Pixels(), img.pixels.size()));
        // 512 bytes are 256 colours of 16 bits, the whole table and not just the 16 in use.
        EXPECT_EQ(0, std::memcmp(s->Rgb565Palette(), a.Rgb565Palette(), 512));
    }
    // Colours past the 16 of the BMP and PNG tables stay black; the XYZ table is full but zero there.
    EXPECT_EQ(a.Rgb565Palette()[200], 0);
}

TEST(ImageReaders, OtherBmpDepthsLoadButCannotBecomeSheets) {
    for (int bits : {1, 4, 24, 32}) {
        const TBitmap b = Load(writer::BmpBytesOfDepth(9, 3, bits));
        EXPECT_EQ(b.BitsPerPixel(), bits);
        TSorvikSheet sheet;
        try {
            sheet.LoadFromBitmap(b, 0, 0);
            // Reached when no exception came; without it, a sheet that accepted the depth would
            // pass unnoticed.
            ADD_FAILURE() << bits;
        } catch (const EInvalidGraphic& e) {
            EXPECT_STREQ(e.what(), "Inavlid image format");
        }
    }
}

TEST(ImageReaders, MalformedBmpAndXyzRaiseTheirMessages) {
    const writer::TIndexedImage img = writer::PatternImage(8, 8, 4, 1);
    const std::vector<uint8_t> bmp = writer::BmpBytes(img);
    // Overwrites bytes of a good BMP at a header offset: 14 is the info header's size, 18 the
    // width, 22 the height, 28 the bit depth with the compression after it, and 46 the number of
    // colours used. A count of 0 there means 256 entries, 1024 bytes, more than this small file
    // holds.
    auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        std::vector<uint8_t> f = bmp;
        std::copy(bytes.begin(), bytes.end(), f.begin() + static_cast<ptrdiff_t>(at));
        return f;
    };
    std::vector<uint8_t> rawXyz(768 + 4, 7);
    std::vector<uint8_t> corrupt = XyzOf(2, 2, rawXyz);
    // The header takes 8 bytes, so byte 12 lies inside the compressed stream.
    corrupt[12] ^= 0xFF;
    std::vector<uint8_t> cutXyz = XyzOf(2, 2, rawXyz);
    // Takes off the 4-byte checksum and two more bytes, so the stream cannot reach its end.
    cutXyz.resize(cutXyz.size() - 6);
    // 16 pixel bytes for a 2x2 picture: 12 are left over, which counts as an error, while too few
    // are accepted.
    std::vector<uint8_t> bigXyz(768 + 16, 1);
    struct {
        const char* name;
        std::vector<uint8_t> file;
        const char* error;
    } cases[] = {
        {"too short for a signature", {'B', 'M', 0}, "read error"},
        {"not a BMP", std::vector<uint8_t>(64, 'x'), "Invalid Bitmap Image."},
        {"bad info header size", patched(14, {20, 0, 0, 0}), "Invalid Bitmap Image."},
        {"zero width", patched(18, {0, 0, 0, 0}), "Invalid Bitmap Image."},
        {"negative width", patched(18, {0xF0, 0xFF, 0xFF, 0xFF}), "Invalid Bitmap Image."},
        {"huge size", patched(18, {0xFF, 0xFF, 0xFF, 0}), "Invalid Bitmap Image."},
        {"size beyond the data", patched(22, {0, 4, 0, 0}), "read error"},
        {"bit depth 7", patched(28, {7, 0}), "Invalid Bitmap Image."},
        {"RLE8 at 24 bits", patched(28, {24, 0, 1, 0}), "Invalid Bitmap Image."},
        {"cut in the pixels", std::vector<uint8_t>(bmp.begin(), bmp.end() - 5), "read error"},
        {"colour table beyond the file", patched(46, {0, 0, 0, 0}), "read error"},
        {"XYZ bad signature", Concat({'X', 'Y', 'Z', '2'}, std::vector<uint8_t>(60, 1)),
         "Invalid Bitmap Image."},
        {"XYZ corrupt stream", corrupt, "plain: Zlib Error"},
        {"XYZ cut stream", cutXyz, "plain: Zlib Error"},
        {"XYZ stream longer than the picture", XyzOf(2, 2, bigXyz), "plain: Zlib Error"},
        {"XYZ size beyond any stream",
         {'X', 'Y', 'Z', '1', 0xFF, 0xFF, 0xFF, 0xFF, 0x78, 0x9C},
         "Invalid XYZ Image"},
        {"XYZ zero size", XyzOf(0, 5, std::vector<uint8_t>(768, 0)), "Invalid Bitmap Image."},
        {"XYZ header cut", {'X', 'Y', 'Z', '1', 1}, "read error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.file), c.error) << c.name;
}

TEST(ImageReaders, XyzWithAShortCompleteStreamLeavesTheRestZero) {
    std::vector<uint8_t> payload(768 + 3, 0);
    payload[0] = 255; // entry 0 red
    payload[768] = 9;
    // Byte 770 is pixel 2 of the first row. The picture has 8 pixels and the payload 3, so the
    // other five must read 0.
    payload[770] = 5;
    const TBitmap b = Load(XyzOf(4, 2, payload));
    EXPECT_EQ(b.ColorTable[0].red, 255);
    EXPECT_EQ(b.ColorTable[1].red, 0);
    EXPECT_EQ(b.ScanLine(0)[0], 9);
    EXPECT_EQ(b.ScanLine(0)[2], 5);
    EXPECT_EQ(b.ScanLine(0)[3], 0);
    EXPECT_EQ(b.ScanLine(1)[3], 0);

    // A screen-sized picture whose few compressed bytes hold only its palette and first row: far more
    // pixels than that stream could ever inflate to, still a picture.
    std::vector<uint8_t> firstRow(768 + 320, 7);
    const std::vector<uint8_t> file = XyzOf(320, 240, firstRow);
    // Guards the test's own premise: the checks below mean something only if the file is really
    // this short.
    ASSERT_LT(file.size(), 100u);
    const TBitmap screen = Load(file);
    ASSERT_EQ(screen.Height(), 240);
    EXPECT_EQ(screen.ScanLine(0)[319], 7);
    EXPECT_EQ(screen.ScanLine(1)[0], 0);
    EXPECT_EQ(screen.ScanLine(239)[319], 0);
}

TEST(ImageReaders, RleEscapesMoveAndEndThePicture) {
    // 4x3, bottom-up: the bottom row "1 1 2 3" from runs and a literal, end of line, a move two
    // columns right, a run of two 7s, end of picture; the top row stays 0.
    const std::vector<uint8_t> rle = {2, 1, 0, 3, 2, 3, 9, 0, 0, 0, 0, 2, 2, 0, 2, 7, 0, 1};
    writer::TIndexedImage img = writer::PatternImage(4, 3, 8, 1);
    std::vector<uint8_t> f = writer::BmpBytes(img, {.rle8 = true});
    // Bytes 10 and 11 hold the low half of the pixel data's offset, enough for so small a file.
    // The header and palette stay and the pixels are replaced.
    const size_t off = f[10] | f[11] << 8;
    f.resize(off);
    f.insert(f.end(), rle.begin(), rle.end());
    const TBitmap b = Load(f);
    const uint8_t expected[3][4] = {{0, 0, 0, 0}, {0, 0, 7, 7}, {1, 1, 2, 3}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(b.ScanLine(y)[x], expected[y][x]) << y << "," << x;
}

TEST(ImageReaders, LoadImageFileReportsMissingAndShortFiles) {
    const TTempFolder dir("images");
    TBitmap b;
    EXPECT_THROW(LoadImageFile(b, dir.File("missing.bmp")), EFOpenError);
    EXPECT_THROW(LoadImageFile(b, dir.Write("short.bmp", {'B', 'M', 1})), EReadError);
    const writer::TIndexedImage img = writer::PatternImage(5, 5, 4, 2);
    LoadImageFile(b, dir.Write("pic.png", writer::PngBytes(img)));
    ExpectPicture(b, img);
}

TEST(ImageReaders, TheBuiltInLogoIsA320x240Picture) {
    TSorvikSheet sheet;
    sheet.SetSize(320, 240);
    sheet.LoadFromXyzResource("LOGO1", true);
    EXPECT_FALSE(sheet.IsAreaClear(sheet.GetBounds()));
    TMemoryStream s(Logo1Image());
    TBitmap b;
    ReadXyz(b, s);
    EXPECT_EQ(b.Width(), 320);
    EXPECT_EQ(b.Height(), 240);
    EXPECT_THROW(sheet.LoadFromXyzResource("LOGO2", true), Exception);
}

} // namespace

TEST(ImageReaders, ExtremeOffsetsCopyNothing) {
    const writer::TIndexedImage img = writer::PatternImage(20, 12, 16, 8);
    const TBitmap bitmap = Load(writer::XyzBytes(img));
    TSorvikSheet sheet;
    sheet.SetSize(8, 8);
    // 20 is the picture's width and more than its height of 12, so the source area starts at or
    // past the edge. The two limits would overflow if the sheet's size were simply added to them.
    for (int32_t offset : {INT32_MIN, INT32_MAX, 20}) {
        sheet.LoadFromBitmap(bitmap, offset, 0);
        sheet.LoadFromBitmap(bitmap, 0, offset);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x)
                ASSERT_EQ(sheet.Pixels()[y * 8 + x], 0) << offset;
    }
    sheet.LoadFromBitmap(bitmap, 4, 2);
    // An offset moves the source: sheet pixel (0, 0) shows picture pixel (4, 2).
    EXPECT_EQ(sheet.Pixels()[0], img.pixels[2 * 20 + 4]);
}
