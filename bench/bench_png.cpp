// PNG decoding: our reader against libpng on the same 8-bit 640x480 file.
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/SorvikPng.h"
#include "tests/support/writer/ImageWriter.h"

namespace {

template <class F> double BestSeconds(F&& f, int runs) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

struct TReader {
    const std::vector<uint8_t>* file;
    size_t pos;
};

// Rows and palette as an application of libpng would read them.
size_t LibpngDecode(const std::vector<uint8_t>& file, std::vector<uint8_t>& pixels) {
    TReader reader{&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 0;
    }
    png_set_read_fn(png, &reader, [](png_structp s, png_bytep out, png_size_t n) {
        auto* r = static_cast<TReader*>(png_get_io_ptr(s));
        if (r->pos + n > r->file->size()) png_error(s, "short");
        std::memcpy(out, r->file->data() + r->pos, n);
        r->pos += n;
    });
    png_read_info(png, info);
    const size_t h = png_get_image_height(png, info), rowBytes = png_get_rowbytes(png, info);
    pixels.resize(h * rowBytes);
    std::vector<png_bytep> rows(h);
    for (size_t y = 0; y < h; ++y)
        rows[y] = pixels.data() + y * rowBytes;
    png_read_image(png, rows.data());
    png_colorp palette;
    int n = 0;
    png_get_PLTE(png, info, &palette, &n);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels.size() + static_cast<size_t>(n);
}

} // namespace

int main() {
    const std::vector<uint8_t> file = writer::PngBytes(writer::PatternImage(640, 480, 256, 11));
    std::vector<uint8_t> pixels;
    size_t sink = 0;
    const int runs = 60;
    const double ours = BestSeconds(
        [&] {
            TMemoryStream s(file);
            TBitmap b;
            ReadPng(b, s);
            sink += b.ScanLine(479)[639];
        },
        runs);
    const double theirs = BestSeconds([&] { sink += LibpngDecode(file, pixels); }, runs);
    std::printf(
        "PNG 640x480 8-bit (%zu bytes): ours %.3f ms, libpng %.3f ms, ratio ours/libpng %.2f (goal <= 1)\n",
        file.size(), ours * 1e3, theirs * 1e3, ours / theirs);
    return sink == 42 ? 1 : 0;
}
