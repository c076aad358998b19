// Seeds for the MIDI file check: a one-note piece, two tracks with running status, and a piece with
// a foreign chunk before its track.
#include <fstream>
#include <string>
#include <vector>

#include "tests/cantrel/AudioFiles.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string dir = std::string(argv[1]) + "/";
    auto write = [&](const std::string& name, const std::vector<uint8_t>& b) {
        std::ofstream(dir + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    };
    write("note.mid", cantrel_test::MakeMidi(96));
    write("two_tracks.mid", cantrel_test::TwoTrackMidi());
    write("foreign_chunk.mid", cantrel_test::MidiWithForeignChunk());
    return 0;
}
