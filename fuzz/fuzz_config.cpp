// The ini store on arbitrary file contents: reads of the program's own keys and of keys in other cases,
// integers in every notation, and writes that must read back as written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/ScratchFolder.h"
#include "platform/Config.h"
#include "tests/support/writer/GameWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = ScratchFolder() + "Zandor_RT.ini";
    writer::WriteBytes(path, std::vector<uint8_t>(data, data + size));
    TIniFile ini(path);
    static const char* const keys[][2] = {
        {"Zandor_RT", "FullPackageFlag"},
        {"zandor_rt", "fullpackageflag"},
        {"Tirnel", "RuntimePackagePath"},
        {"Game", "Title"},
        {"", ""},
        {"[", "="},
    };
    volatile int64_t sink = 0;
    for (const auto& k : keys) {
        sink = sink + static_cast<int64_t>(ini.ReadString(k[0], k[1], "d").size());
        sink = sink + ini.ReadInteger(k[0], k[1], -1) + ini.ReadBool(k[0], k[1], true);
        sink = sink + ini.SectionExists(k[0]) + ini.ValueExists(k[0], k[1]);
    }
    // A plain value written into the store reads back, here and from the file.
    if (!ini.WriteString("Zandor_RT", "FullPackageFlag", "17")) std::abort();
    if (!ini.WriteString("Fuzz", "Key", "plain value")) std::abort();
    const TIniFile again(path);
    for (const TIniFile* store : {static_cast<const TIniFile*>(&ini), &again}) {
        if (store->ReadInteger("zandor_rt", "FULLPACKAGEFLAG", 0) != 17) std::abort();
        if (store->ReadString("fuzz", "key", "") != "plain value") std::abort();
    }
    ini.DeleteKey("Zandor_RT", "FullPackageFlag");
    ini.EraseSection("Fuzz");
    if (ini.ValueExists("Zandor_RT", "FullPackageFlag") || ini.SectionExists("Fuzz")) std::abort();
    return 0;
}
