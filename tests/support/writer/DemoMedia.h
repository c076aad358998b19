// Music and sound effects made in code: small MIDI songs and synthesized WAV sounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace writer {

// One voice of a song: a General MIDI program and its notes (key, or -1 for a rest, and length in
// eighth notes), played on its own channel.
struct TMidiVoice {
    int program = 0;
    int velocity = 90;
    std::vector<std::pair<int, int>> notes;
};

// A format-0 MIDI file of the voices at a tempo in beats a minute.
std::vector<uint8_t> MidiBytes(int tempo, const std::vector<TMidiVoice>& voices);

// A mono 16-bit PCM WAV file of the samples at the rate.
std::vector<uint8_t> WavBytes(const std::vector<int16_t>& samples, int32_t rate);

// A sweep from one frequency to another, of a waveform (0 sine, 1 square, 2 noise), fading out.
std::vector<int16_t> SynthTone(double fromHz, double toHz, double seconds, int wave, int32_t rate);

// The songs and sounds the demo game names, written into "Music" and "Sound" of the folder.
void WriteDemoMedia(const std::string& folder);

} // namespace writer
