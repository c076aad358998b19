// Processor use of libcantrel.so while it plays a MIDI piece and four sound effects at once, as a
// share of one core. Usage: bench_cantrel [seconds] [folder of libcantrel.so]
// The library is found next to Zandor_RT by default; SDL's dummy audio driver is used unless
// SDL_AUDIODRIVER is set. Goal: below 5 percent.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchMidi.h"
#include "engine/Cantrel.h"
#include "platform/Library.h"

namespace {

using bench::Bytes;
using bench::MakePiece;

void PutLE(Bytes& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Half a second of a decaying tone at 22050 Hz, so every voice is resampled.
Bytes MakeEffect(double hz) {
    const int rate = 22050;
    const int n = rate / 2;
    Bytes b = {'R', 'I', 'F', 'F'};
    PutLE(b, 36 + n * 2, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE(b, 16, 4);
    PutLE(b, 1, 2);
    PutLE(b, 1, 2);
    PutLE(b, rate, 4);
    PutLE(b, rate * 2, 4);
    PutLE(b, 2, 2);
    PutLE(b, 16, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    PutLE(b, n * 2, 4);
    for (int i = 0; i < n; ++i) {
        double s = std::sin(2 * M_PI * hz * i / rate) * std::exp(-4.0 * i / n) * 12000;
        PutLE(b, static_cast<uint16_t>(static_cast<int16_t>(s)), 2);
    }
    return b;
}

std::string WriteFile(const std::string& path, const Bytes& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    return path;
}

double ProcessSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    std::string folder = argc > 2 ? argv[2] : platform::Library::ProgramFileFolder() + "../scenes/";
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    if (!LoadCantrel(folder)) {
        std::fprintf(stderr, "cannot load %s from %s\n", CantrelLibraryName, folder.c_str());
        return 1;
    }
    auto dir = std::filesystem::temp_directory_path() / ("bench_cantrel_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string midi = WriteFile((dir / "piece.mid").string(), MakePiece());
    std::vector<std::string> effects;
    for (double hz : {330.0, 440.0, 550.0, 660.0})
        effects.push_back(
            WriteFile((dir / ("fx" + std::to_string(effects.size()) + ".wav")).string(), MakeEffect(hz)));

    CantrelCreate();
    if (!CantrelInitMidi()) std::fprintf(stderr, "no SoundFont: the MIDI piece plays silent\n");
    CantrelInitWave();
    for (const auto& e : effects)
        CantrelReserveSound(e.c_str());
    CantrelPlayMusic(midi.c_str());
    CantrelSetMusicVolume(100);
    CantrelSetMusicSpeed(100);
    CantrelSetMusicPanpot(50);
    // Let the device and the synthesizer settle before measuring.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    const int tempos[] = {100, 120, 80, 150};
    const int balances[] = {0, 35, 65, 100};
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ProcessSeconds();
    auto next = start;
    int rounds = 0;
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        // Four effects retriggered every 400 ms keep four voices sounding nearly all the time.
        for (size_t i = 0; i < effects.size(); ++i)
            CantrelPlaySoundEx(effects[i].c_str(), 80, tempos[i], balances[i]);
        ++rounds;
        next += std::chrono::milliseconds(400);
        std::this_thread::sleep_until(next);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = ProcessSeconds() - cpuStart;
    const int playing = CantrelGetMusicPlaying();
    const int tick = CantrelGetMidiTick();
    CantrelRelease();
    FreeCantrel();
    std::filesystem::remove_all(dir);

    const double share = 100.0 * cpu / wall;
    std::printf("played %.1f s (MIDI playing %d, tick %d, %d rounds of 4 effects)\n", wall, playing, tick,
                rounds);
    std::printf("processor use: %.2f %% of one core (goal below 5 %%)\n", share);
    return 0;
}
