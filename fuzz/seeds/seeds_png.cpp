// Seeds for the PNG reader.
#include <string>

#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/ImageWriter.h"

// Writes two indexed images and one RGB image as PNG files, the last two with their own writer
// options, into the directory given as the first argument.
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string dir = std::string(argv[1]) + "/";
    writer::WriteBytes(dir + "palette16.png", writer::PngBytes(writer::PatternImage(9, 7, 16, 1)));
    writer::WriteBytes(dir + "split.png",
                       writer::PngBytes(writer::PatternImage(12, 12, 256, 2), {-1, 5, true}));
    std::vector<uint8_t> rgb(5 * 4 * 3);
    // The cast keeps the low byte: i = 20 gives 260, stored as 4.
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<uint8_t>(i * 13);
    writer::WriteBytes(dir + "rgb.png", writer::PngRgbBytes(5, 4, rgb, {4, 0, false}));
    return 0;
}
