// Seeds for the BMP reader.
#include <string>

#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/ImageWriter.h"

// Writes five small bitmaps into the directory given as the first argument: one indexed pattern in
// three encodings, then two images made for a given colour depth. Without the argument it returns
// 2 and writes nothing.
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string dir = std::string(argv[1]) + "/";
    const writer::TIndexedImage img = writer::PatternImage(13, 5, 16, 3);
    writer::WriteBytes(dir + "plain.bmp", writer::BmpBytes(img));
    writer::WriteBytes(dir + "topdown.bmp", writer::BmpBytes(img, {true, false}));
    writer::WriteBytes(dir + "rle8.bmp", writer::BmpBytes(img, {false, true}));
    writer::WriteBytes(dir + "depth4.bmp", writer::BmpBytesOfDepth(7, 3, 4));
    writer::WriteBytes(dir + "depth24.bmp", writer::BmpBytesOfDepth(3, 3, 24));
    return 0;
}
