// The MIDI file check that guards the synthesizer's player, on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cantrel/MidiScan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cantrel::MidiLengthInTicks(std::vector<uint8_t>(data, data + size));
    return 0;
}
