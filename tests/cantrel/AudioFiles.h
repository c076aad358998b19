// Small WAV and MIDI files written by the tests themselves, and a scratch folder for them.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace cantrel_test {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
inline void PutBE32(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(static_cast<uint8_t>(v >> s));
}
inline void PutTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(tag[i]));
}

// 16-bit PCM; samples interleaved when channels is 2.
inline Bytes MakeWav(const std::vector<int16_t>& samples, int rate, int channels) {
    Bytes b;
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    PutTag(b, "RIFF");
    Put32(b, 36 + data);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, static_cast<uint32_t>(channels));
    Put32(b, static_cast<uint32_t>(rate));
    Put32(b, static_cast<uint32_t>(rate * channels * 2));
    Put16(b, static_cast<uint32_t>(channels * 2));
    Put16(b, 16);
    PutTag(b, "data");
    Put32(b, data);
    for (int16_t s : samples)
        Put16(b, static_cast<uint16_t>(s));
    return b;
}

// A 16-bit mono wave of the given samples whose data chunk claims another size.
inline Bytes HugeDataWav(size_t samples, uint32_t claimed) {
    Bytes b = MakeWav(std::vector<int16_t>(samples, 1000), 22050, 1);
    for (int i = 0; i < 4; ++i)
        b[40 + static_cast<size_t>(i)] = static_cast<uint8_t>(claimed >> (8 * i));
    return b;
}

// A mono wave of constant level (a fraction of full scale).
inline Bytes ConstantWav(double seconds, int rate, double level) {
    return MakeWav(
        std::vector<int16_t>(static_cast<size_t>(seconds * rate), static_cast<int16_t>(level * 32767)), rate,
        1);
}

inline Bytes SineWav(double seconds, int rate, double hz, double level) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(level * 32767 * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
    return MakeWav(s, rate, 1);
}

// A format-0 MIDI file at 120 beats a minute with 96 ticks a beat: program, then one note held for
// the given ticks, then the end of the track.
inline Bytes MakeMidi(uint32_t noteTicks, uint8_t program = 19) {
    Bytes track = {0x00, 0xFF, 0x51,    0x03, 0x07, 0xA1, 0x20, // tempo 500000 us a beat
                   0x00, 0xC0, program, 0x00, 0x90, 60,   100};
    // Delta time as a variable-length number.
    Bytes delta;
    uint32_t v = noteTicks;
    delta.insert(delta.begin(), static_cast<uint8_t>(v & 0x7F));
    while (v >>= 7)
        delta.insert(delta.begin(), static_cast<uint8_t>(0x80 | (v & 0x7F)));
    track.insert(track.end(), delta.begin(), delta.end());
    Bytes tail = {0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
    track.insert(track.end(), tail.begin(), tail.end());

    Bytes b;
    PutTag(b, "MThd");
    PutBE32(b, 6);
    b.insert(b.end(), {0, 0, 0, 1, 0, 96});
    PutTag(b, "MTrk");
    PutBE32(b, static_cast<uint32_t>(track.size()));
    b.insert(b.end(), track.begin(), track.end());
    return b;
}

// Format 1, two tracks: the first ends at tick 10, the second (with running status) at tick 300.
inline Bytes TwoTrackMidi() {
    Bytes b;
    PutTag(b, "MThd");
    PutBE32(b, 6);
    b.insert(b.end(), {0, 1, 0, 2, 0, 96});
    const Bytes t1 = {0x0A, 0xFF, 0x2F, 0x00};
    const Bytes t2 = {0x00, 0x90, 60, 100, 0x81, 0x00, 62, 100, 0x81, 0x2C, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
    for (const Bytes* t : {&t1, &t2}) {
        PutTag(b, "MTrk");
        PutBE32(b, static_cast<uint32_t>(t->size()));
        b.insert(b.end(), t->begin(), t->end());
    }
    return b;
}

// A one-beat note piece with an unknown chunk between the header and the track.
inline Bytes MidiWithForeignChunk() {
    Bytes note = MakeMidi(96);
    Bytes b(note.begin(), note.begin() + 14);
    PutTag(b, "XFIH");
    PutBE32(b, 3);
    b.insert(b.end(), {1, 2, 3});
    b.insert(b.end(), note.begin() + 14, note.end());
    return b;
}

class TScratchFolder : public TTempFolder {
  public:
    TScratchFolder() : TTempFolder("cantrel-test") {}
};

} // namespace cantrel_test
