// Writes the project's demo game folder from generated data, when it is missing or older than this
// program; saves and other files in it stay.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "database/DataBaseObj.h"
#include "tests/support/writer/DemoGame.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    if (folder.back() != '/') folder += '/';
    std::error_code ec;
    const fs::file_time_type written = fs::last_write_time(folder + TOrvDataBase::kFileName, ec);
    if (!ec) {
        std::error_code toolEc;
        const fs::file_time_type tool =
            fs::last_write_time(fs::read_symlink("/proc/self/exe", toolEc), toolEc);
        if (!toolEc && written >= tool) {
            std::printf("demo game in %s is up to date\n", folder.c_str());
            return 0;
        }
    }
    try {
        writer::WriteDemoGame(folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("demo game written to %s\n", folder.c_str());
    return 0;
}
