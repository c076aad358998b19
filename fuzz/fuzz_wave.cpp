// The music library's wave check on arbitrary bytes: the chunk walk, and the loader behind it, which
// must never be reached by a file whose chunks do not fit, nor allocate far beyond the file's size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cantrel/Mixer.h"
#include "cantrel/WaveScan.h"
#include "tests/support/writer/GameWriter.h"

// Present only in libFuzzer, not in the plain replay program.
extern "C" __attribute__((weak)) int LLVMFuzzerRunDriver(int* argc, char*** argv,
                                                         int (*callback)(const uint8_t*, size_t));

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (!LLVMFuzzerRunDriver) return 0;
    // Inputs stay small, so any allocation of this size is the loader trusting a chunk size.
    static std::vector<char*> args(*argv, *argv + *argc);
    static char limit[] = "-malloc_limit_mb=64";
    args.insert(args.begin() + 1, limit);
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = writer::MakeTempFolder("wavefuzz") + "in.wav";
    const std::vector<uint8_t> bytes(data, data + size);
    writer::WriteBytes(path, bytes);
    const bool fits = cantrel::WaveChunksFit(bytes);
    if (cantrel::TMixer::IsValidWave(path) && !fits) std::abort();
    return 0;
}
