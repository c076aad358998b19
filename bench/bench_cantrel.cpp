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

#include "engine/Cantrel.h"
#include "platform/Library.h"

namespace {

using Bytes = std::vector<uint8_t>;

void PutVarLen(Bytes& b, uint32_t v) {
    Bytes tmp{static_cast<uint8_t>(v & 0x7F)};
    while (v >>= 7)
        tmp.insert(tmp.begin(), static_cast<uint8_t>(0x80 | (v & 0x7F)));
    b.insert(b.end(), tmp.begin(), tmp.end());
}

void PutBE(Bytes& b, uint32_t v, int bytes) {
    for (int s = (bytes - 1) * 8; s >= 0; s -= 8)
        b.push_back(static_cast<uint8_t>(v >> s));
}

// A busy General MIDI piece: piano chords, sustained strings, a bass line and drums, 140 beats a
// minute, 32 bars.
Bytes MakePiece() {
    struct TEvent {
        uint32_t tick;
        Bytes msg;
    };
    std::vector<TEvent> ev;
    ev.push_back({0, {0xFF, 0x51, 0x03, 0x06, 0x8A, 0x1B}}); // 428571 us a beat
    ev.push_back({0, {0xC0, 0}});
    ev.push_back({0, {0xC1, 48}});
    ev.push_back({0, {0xC2, 33}});
    const int roots[] = {48, 53, 55, 50};
    const uint32_t beat = 96;
    for (uint32_t bar = 0; bar < 32; ++bar) {
        int root = roots[bar % 4];
        uint32_t t0 = bar * 4 * beat;
        for (int n : {0, 4, 7, 12}) {
            ev.push_back({t0, {0x91, static_cast<uint8_t>(root + 12 + n), 70}});
            ev.push_back({t0 + 4 * beat - 1, {0x81, static_cast<uint8_t>(root + 12 + n), 0}});
        }
        for (uint32_t b = 0; b < 4; ++b) {
            uint32_t t = t0 + b * beat;
            for (int n : {0, 4, 7})
                ev.push_back({t, {0x90, static_cast<uint8_t>(root + 24 + n), 90}});
            for (int n : {0, 4, 7})
                ev.push_back({t + beat / 2, {0x80, static_cast<uint8_t>(root + 24 + n), 0}});
            ev.push_back({t, {0x92, static_cast<uint8_t>(root - 12), 100}});
            ev.push_back({t + beat - 8, {0x82, static_cast<uint8_t>(root - 12), 0}});
            ev.push_back({t, {0x99, static_cast<uint8_t>(b % 2 ? 38 : 36), 110}});
            for (uint32_t h = 0; h < 2; ++h)
                ev.push_back({t + h * beat / 2, {0x99, 42, 80}});
        }
    }
    std::stable_sort(ev.begin(), ev.end(), [](const TEvent& a, const TEvent& b) { return a.tick < b.tick; });
    Bytes track;
    uint32_t last = 0;
    for (const auto& e : ev) {
        PutVarLen(track, e.tick - last);
        last = e.tick;
        track.insert(track.end(), e.msg.begin(), e.msg.end());
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    Bytes b = {'M', 'T', 'h', 'd'};
    PutBE(b, 6, 4);
    PutBE(b, 0, 2);
    PutBE(b, 1, 2);
    PutBE(b, beat, 2);
    b.insert(b.end(), {'M', 'T', 'r', 'k'});
    PutBE(b, static_cast<uint32_t>(track.size()), 4);
    b.insert(b.end(), track.begin(), track.end());
    return b;
}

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
