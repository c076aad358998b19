// A check of standard MIDI files before they reach the synthesizer's player.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace cantrel {

// Walks every track of a standard MIDI file, checking each length against the bytes left, hands each
// channel event (status and its data bytes) to onEvent, and gives the piece's length in ticks (the latest
// track end); -1 when the file is malformed.
template <class F> int64_t WalkMidi(const std::vector<uint8_t>& b, F onEvent) {
    const size_t size = b.size();
    auto be = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | b[at + static_cast<size_t>(i)];
        return v;
    };
    if (size < 14 || std::memcmp(b.data(), "MThd", 4) != 0) return -1;
    const uint32_t headerLen = be(4, 4);
    const uint32_t tracks = be(10, 2);
    if (headerLen < 6 || headerLen > size - 8 || tracks == 0 || be(12, 2) == 0) return -1;
    size_t pos = 8 + headerLen;
    int64_t longest = 0;
    for (uint32_t t = 0; t < tracks; ++t) {
        // Chunks other than tracks are skipped, as the format asks.
        for (;;) {
            if (8 > size - pos) return -1;
            uint32_t len = be(pos + 4, 4);
            if (len > size - pos - 8) return -1;
            if (std::memcmp(b.data() + pos, "MTrk", 4) == 0) break;
            pos += 8 + len;
        }
        size_t p = pos + 8;
        const size_t end = p + be(pos + 4, 4);
        pos = end;
        auto varLen = [&](uint32_t& v) {
            v = 0;
            for (int i = 0; i < 4; ++i) {
                if (p >= end) return false;
                uint8_t c = b[p++];
                v = (v << 7) | (c & 0x7F);
                if (!(c & 0x80)) return true;
            }
            return false;
        };
        int64_t tick = 0;
        uint8_t running = 0;
        while (p < end) {
            uint32_t delta;
            if (!varLen(delta)) return -1;
            tick += delta;
            if (p >= end) return -1;
            uint8_t status = b[p];
            if (status & 0x80)
                ++p;
            else if (running)
                status = running;
            else
                return -1;
            if (status == 0xFF) {
                if (p >= end) return -1;
                uint8_t type = b[p++];
                uint32_t len;
                if (!varLen(len) || len > end - p) return -1;
                p += len;
                if (type == 0x2F) break;
            } else if (status == 0xF0 || status == 0xF7) {
                uint32_t len;
                if (!varLen(len) || len > end - p) return -1;
                p += len;
            } else if (status >= 0x80 && status < 0xF0) {
                running = status;
                size_t data = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
                if (data > end - p) return -1;
                onEvent(status, b.data() + p, data);
                p += data;
            } else {
                return -1;
            }
        }
        longest = std::max(longest, tick);
    }
    return longest;
}

inline int64_t MidiLengthInTicks(const std::vector<uint8_t>& b) {
    return WalkMidi(b, [](uint8_t, const uint8_t*, size_t) {});
}

// Whether a piece sends anything to the reverb (controller 91) or the chorus (controller 93).
struct TMidiEffects {
    bool reverb = false, chorus = false;
};

inline TMidiEffects MidiEffectSends(const std::vector<uint8_t>& b) {
    TMidiEffects e;
    WalkMidi(b, [&](uint8_t status, const uint8_t* data, size_t n) {
        if ((status & 0xF0) != 0xB0 || n < 2 || data[1] == 0) return;
        if (data[0] == 91) e.reverb = true;
        if (data[0] == 93) e.chorus = true;
    });
    return e;
}

} // namespace cantrel
