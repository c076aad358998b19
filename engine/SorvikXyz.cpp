/*
 * Decodes an XYZ picture in one pass: the header gives the size, the rest of the stream is
 * inflated into a single buffer, and that buffer is then split into colour table and rows. The
 * bitmap is first touched after inflation, so input rejected earlier leaves it as it was.
 */
#include "engine/SorvikXyz.h"

#include "engine/Inflater.h"

#include <cstring>
#include <limits>

namespace {

constexpr size_t PaletteBytes = 768;

} // namespace

void ReadXyz(TBitmap& bitmap, TStream& stream) {
    uint8_t header[8];
    stream.ReadBuffer(header, 4);
    if (std::memcmp(header, "XYZ1", 4) != 0) throw EInvalidGraphic("Invalid XYZ Image");
    stream.ReadBuffer(header + 4, 4);
    // Low byte first: bytes 64 and 1 give 64 + 256 = 320.
    const int32_t width = header[4] | header[5] << 8;
    const int32_t height = header[6] | header[7] << 8;

    const uint64_t compressed = stream.Remaining();
    // Multiplied in 64 bits, since 65535 x 65535 would overflow int32_t.
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    // A complete stream may hold fewer bytes than the picture (the rest stays zero), so only the
    // picture's size bounds the buffer.
    if (pixels > MaxImagePixels || compressed > std::numeric_limits<uInt>::max())
        throw EInvalidGraphic("Invalid XYZ Image");

    TInflater z;
    std::vector<uint8_t> input(static_cast<size_t>(compressed));
    stream.ReadBuffer(input.data(), input.size());
    std::vector<uint8_t> output(PaletteBytes + static_cast<size_t>(pixels), 0);
    z->next_in = input.data();
    z->avail_in = static_cast<uInt>(input.size());
    z->next_out = output.data();
    z->avail_out = static_cast<uInt>(output.size());
    // Under Z_FINISH, a stream cut short or one holding more than palette and pixels yields
    // Z_BUF_ERROR, which is negative and so raises too.
    if (inflate(z.get(), Z_FINISH) < 0) throw Exception("Zlib Error");

    bitmap.SetFormat(8, width, height);
    bitmap.ColorTable.assign(256, TColorEntry{});
    for (size_t i = 0; i < 256; ++i)
        bitmap.ColorTable[i] = TColorEntry{output[i * 3], output[i * 3 + 1], output[i * 3 + 2], 0};
    if (width == 0) return;
    // The buffer's rows are packed without padding; ScanLine decides where each lies in the
    // bitmap.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(bitmap.ScanLine(y), output.data() + PaletteBytes + static_cast<size_t>(y) * width,
                    static_cast<size_t>(width));
}

void LoadXyzFile(TBitmap& bitmap, const std::string& path) {
    TFileStream stream(path);
    ReadXyz(bitmap, stream);
}

extern const uint8_t Logo1Data[];
extern const size_t Logo1Size;

std::vector<uint8_t> Logo1Image() {
    return std::vector<uint8_t>(Logo1Data, Logo1Data + Logo1Size);
}
