// Seeds for the ini store: the game's own ini, the per-user store, and one with comments, quotes,
// repeated sections and every integer notation.
#include <string>
#include <vector>

#include "tests/support/writer/GameWriter.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string dir = std::string(argv[1]) + "/";
    auto write = [&](const std::string& name, const std::string& text) {
        writer::WriteBytes(dir + name, std::vector<uint8_t>(text.begin(), text.end()));
    };
    write("game.ini", "[Zandor_RT]\r\nFullPackageFlag=1\r\n[Game]\r\nTitle=A Quest\r\n");
    write("user.ini", "[Tirnel]\nRuntimePackagePath=/opt/package\n");
    write("mixed.ini", "; comment\nstray=1\n[zandor_rt]\n  fullpackageflag =  $1F \nx=0x10\nneg=-7\n"
                       "q=\"  quoted  \"\n[Game]\nTitle=\n[ZANDOR_RT]\nlater=2147483648\n");
    return 0;
}
