// A busy General MIDI piece for the music benchmarks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace bench {

using Bytes = std::vector<uint8_t>;

// Seven bits go in each byte, highest group first, with the top bit set on all but the last: 200
// becomes 0x81 0x48, and 0 still yields one zero byte.
inline void PutVarLen(Bytes& b, uint32_t v) {
    Bytes tmp{static_cast<uint8_t>(v & 0x7F)};
    while (v >>= 7)
        tmp.insert(tmp.begin(), static_cast<uint8_t>(0x80 | (v & 0x7F)));
    b.insert(b.end(), tmp.begin(), tmp.end());
}

// Most significant byte first: 96 in two bytes gives 00 60.
inline void PutBE(Bytes& b, uint32_t v, int bytes) {
    for (int s = (bytes - 1) * 8; s >= 0; s -= 8)
        b.push_back(static_cast<uint8_t>(v >> s));
}

// A busy General MIDI piece: piano chords, sustained strings, a bass line and drums, 140 beats a
// minute, 32 bars.
inline Bytes MakePiece() {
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
            // Released one tick before the next bar, because neighbouring chords can share a note:
            // bars 0 and 1 both hold 72, which stops at tick 383 and starts again at 384.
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
            // Note 36 falls on beats 0 and 2, note 38 on beats 1 and 3.
            ev.push_back({t, {0x99, static_cast<uint8_t>(b % 2 ? 38 : 36), 110}});
            for (uint32_t h = 0; h < 2; ++h)
                ev.push_back({t + h * beat / 2, {0x99, 42, 80}});
        }
    }
    // Events were appended voice by voice, so they need sorting: a falling tick would wrap the
    // unsigned delta below. Stability keeps the tempo and program changes ahead of the notes at
    // tick 0.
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
    // Header length 6, then format 0, one track and 96 ticks a beat.
    PutBE(b, 6, 4);
    PutBE(b, 0, 2);
    PutBE(b, 1, 2);
    PutBE(b, beat, 2);
    b.insert(b.end(), {'M', 'T', 'r', 'k'});
    // The length is known only now and must include the end-of-track event.
    PutBE(b, static_cast<uint32_t>(track.size()), 4);
    b.insert(b.end(), track.begin(), track.end());
    return b;
}

} // namespace bench
