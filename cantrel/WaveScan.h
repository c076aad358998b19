// A check of RIFF WAVE files before they reach the wave loader, which trusts their chunk sizes.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace cantrel {

// Walks the chunks of a RIFF WAVE file up to the end its RIFF header gives (the file's end when that
// is 0), checking each size against the bytes the file holds; true when every chunk fits and a
// format and a data chunk are among them.
inline bool WaveChunksFit(const std::vector<uint8_t>& b) {
    const size_t size = b.size();
    auto le = [&](size_t at) {
        return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
               static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
    };
    if (size < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return false;
    const uint32_t riff = le(4);
    const size_t end = riff == 0 || riff > size - 8 ? size : 8 + static_cast<size_t>(riff);
    bool format = false, data = false;
    size_t pos = 12;
    while (pos <= end && end - pos >= 8) {
        const uint32_t len = le(pos + 4);
        if (len > size - pos - 8) return false;
        if (std::memcmp(b.data() + pos, "fmt ", 4) == 0) format = true;
        if (std::memcmp(b.data() + pos, "data", 4) == 0) data = true;
        // Chunks are padded to an even length.
        pos += 8 + static_cast<size_t>(len) + (len & 1);
    }
    return format && data;
}

} // namespace cantrel
