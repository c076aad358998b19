// PNG decoding: our reader against libpng (png_read_image into the same output format: palette
// indices, or blue, green, red for colour) on photo-like 8-bit and 24-bit files of 640x480 and 2048x1024.
// Both sides decode the same bytes, in turn, and their medians are compared.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/BenchSides.h"
#include "engine/SorvikPng.h"
#include "tests/support/writer/ImageWriter.h"

namespace {

// Four PNG files are built in memory and decoded by both readers, and the median times are printed
// with their ratio. PhotoRgb fills a picture through PhotoValue, PhotoIndexed cuts the same
// picture down to palette indices, and the writer helpers encode both. TReader is the cursor
// through which LibpngDecode lets libpng read from a vector instead of a file. Each decode adds a
// decoded byte to a running sum that reaches the exit status, so the work cannot be optimised
// away.
struct TReader {
    const std::vector<uint8_t>* file;
    size_t pos;
};

// Rows and palette as an application of libpng would read them.
size_t LibpngDecode(const std::vector<uint8_t>& file) {
    TReader reader{&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> pixels;
    // libpng reports errors with longjmp, including the png_error raised in the read callback
    // below, and lands here; both structs are freed and 0 is returned.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 0;
    }
    // A lambda without captures converts to the plain function pointer libpng wants, so the cursor
    // travels as the io pointer.
    png_set_read_fn(png, &reader, [](png_structp s, png_bytep out, png_size_t n) {
        auto* r = static_cast<TReader*>(png_get_io_ptr(s));
        // png_error does not return, so the copy below runs only when n bytes are left.
        if (r->pos + n > r->file->size()) png_error(s, "short");
        std::memcpy(out, r->file->data() + r->pos, n);
        r->pos += n;
    });
    png_read_info(png, info);
    // Transformations have to be requested before png_read_update_info, which fixes the row layout
    // that the sizes below are taken from.
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB) png_set_bgr(png);
    png_read_update_info(png, info);
    const size_t h = png_get_image_height(png, info), rowBytes = png_get_rowbytes(png, info);
    pixels.resize(h * rowBytes);
    std::vector<png_bytep> rows(h);
    for (size_t y = 0; y < h; ++y)
        rows[y] = pixels.data() + y * rowBytes;
    png_read_image(png, rows.data());
    // A file without a palette leaves n at 0, and palette itself is not read afterwards.
    png_colorp palette;
    int n = 0;
    png_get_PLTE(png, info, &palette, &n);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels[pixels.size() / 2] + static_cast<size_t>(n);
}

// Smooth shading with fine noise, as a photograph has.
uint8_t PhotoValue(int x, int y, int channel, uint32_t& noise) {
    // Unsigned wrap-around makes this a generator modulo 2^32. The state is the caller's, so a
    // sample's noise depends on how many samples came before it.
    noise = noise * 1664525u + 1013904223u;
    // The shift keeps the top three bits, a noise of 0 to 7. With swings of 60 and 30 around 128,
    // v stays within 38 to 225, inside the clamp below.
    const double v = 128 + 60 * std::sin(x * 0.011 + channel) * std::cos(y * 0.017 - channel) +
                     30 * std::sin((x + y) * 0.05 + channel * 2) + static_cast<double>(noise >> 29);
    return static_cast<uint8_t>(std::lround(std::fmin(255, std::fmax(0, v))));
}

std::vector<uint8_t> PhotoRgb(int w, int h) {
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    // A fixed start value gives both picture kinds and repeated runs the same noise.
    uint32_t noise = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(static_cast<size_t>(y) * w + x) * 3 + c] = PhotoValue(x, y, c, noise);
    return rgb;
}

// The same picture in 256 colours: 6 x 7 x 6 levels.
writer::TIndexedImage PhotoIndexed(int w, int h) {
    const std::vector<uint8_t> rgb = PhotoRgb(w, h);
    writer::TIndexedImage image;
    image.width = w;
    image.height = h;
    for (int i = 0; i < 256; ++i) {
        // Index 100 gives r = 2, g = 2, b = 4, the colour (102, 84, 204). The levels make 252
        // colours; entries 252 to 255 wrap round and repeat the first four.
        const int r = i / 42 % 6, g = i / 6 % 7, b = i % 6;
        image.palette.push_back(
            {static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 42), static_cast<uint8_t>(b * 51)});
    }
    image.pixels.resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        // The inverse of the palette layout: (200, 100, 50) falls into levels 4, 2 and 1, index 4
        // * 42 + 2 * 6 + 1 = 181. The highest possible index is 251.
        const int r = rgb[i * 3] * 6 / 256, g = rgb[i * 3 + 1] * 7 / 256, b = rgb[i * 3 + 2] * 6 / 256;
        image.pixels[i] = static_cast<uint8_t>(std::min(255, r * 42 + g * 6 + b));
    }
    return image;
}

} // namespace

int main() {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    std::vector<Case> cases;
    for (auto [w, h] : {std::pair{640, 480}, std::pair{2048, 1024}}) {
        cases.push_back(
            {w == 640 ? "8-bit 640x480" : "8-bit 2048x1024", writer::PngBytes(PhotoIndexed(w, h))});
        cases.push_back(
            {w == 640 ? "24-bit 640x480" : "24-bit 2048x1024", writer::PngRgbBytes(w, h, PhotoRgb(w, h))});
    }
    size_t sink = 0;
    for (const Case& c : cases) {
        // The results come back in the order of the sides, ours first. Each side starts from fresh
        // objects on every run, so neither reuses an earlier run's pixel buffer.
        const std::vector<double> t = bench::InterleavedMedians(
            {
                {[&] {
                     TMemoryStream s(c.file);
                     TBitmap b;
                     ReadPng(b, s);
                     sink += b.ScanLine(b.Height() / 2)[0];
                 },
                 nullptr},
                {[&] { sink += LibpngDecode(c.file); }, nullptr},
            },
            c.file.size() > 1000000 ? 15 : 41);
        std::printf("PNG %s (%zu bytes): ours %.3f ms, libpng %.3f ms, ratio ours/libpng %.2f (goal <= 1)\n",
                    c.name, c.file.size(), t[0] * 1e3, t[1] * 1e3, t[0] / t[1]);
    }
    // A status of 1 does not mean failure here; the comparison just makes the sum observable.
    return sink == 42 ? 1 : 0;
}
