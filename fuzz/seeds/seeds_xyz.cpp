// Seeds for the XYZ reader.
#include <string>

#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/ImageWriter.h"

// Writes a 10 by 6 pattern and a single-pixel one as XYZ files into the directory given as the
// first argument.
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string dir = std::string(argv[1]) + "/";
    writer::WriteBytes(dir + "small.xyz", writer::XyzBytes(writer::PatternImage(10, 6, 32, 4)));
    writer::WriteBytes(dir + "tiny.xyz", writer::XyzBytes(writer::PatternImage(1, 1, 2, 5)));
    return 0;
}
