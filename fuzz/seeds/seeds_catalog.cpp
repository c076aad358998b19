// Seeds for the generic record reader: small lists written by hand.
#include <string>

#include "tests/support/writer/GameWriter.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string dir = std::string(argv[1]) + "/";
    writer::WriteBytes(dir + "empty", {0});
    writer::WriteBytes(dir + "one", {1, 1, 1, 2, 'a', 'b', 2, 1, 5, 3, 1, 1, 0});
    writer::WriteBytes(dir + "nested", {1, 1, 8, 6, 1, 2, 2, 1, 9, 0, 6, 1, 4, 7, 4, 1, 2, 3, 4, 0});
    return 0;
}
