/*
 * Builds General MIDI songs and short sound effects as byte vectors and saves them under a game
 * folder. Songs start as lists of key and length pairs. MidiBytes turns them into events with
 * absolute ticks, sorts them and writes one track of time differences. Sounds start in SynthTone
 * as 16-bit samples, may be joined end to end, and get their header from WavBytes. WriteDemoMedia
 * holds the tunes and sound settings and sends each result through WriteBytes. Nothing depends on
 * the clock or a random device, so each run gives the same notes and samples.
 */
#include "tests/support/writer/DemoMedia.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "tests/support/writer/GameWriter.h"

namespace writer {

namespace {

// The file header gives twice this, 96 ticks, as the length of a quarter note, so lengths and
// header stay in step when it changes.
constexpr int kTicksPerEighth = 48;

// Most significant byte first, as MIDI chunk lengths need; the WAV fields use PutLe instead.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Writes a MIDI variable-length number: seven bits a byte, highest group first, with the top bit
// set on each byte but the last. 192 becomes 0x81 0x40.
void PutDelta(std::vector<uint8_t>& out, uint32_t v) {
    // Five groups of seven bits cover all 32 bits of v.
    uint8_t groups[5];
    int n = 0;
    // The test comes last so that 0 still gives one byte; events on the same tick need that zero
    // delta.
    do {
        groups[n++] = static_cast<uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v != 0);
    while (n > 1)
        out.push_back(static_cast<uint8_t>(groups[--n] | 0x80));
    out.push_back(groups[0]);
}

// An event at its absolute tick, before sorting. Program changes carry one data byte, so their b
// is not written.
struct TMidiEvent {
    uint32_t tick;
    int order; // note-offs before note-ons at the same tick
    uint8_t status, a, b;
};

// Tunes: keys as MIDI numbers, lengths in eighths.
using Tune = std::vector<std::pair<int, int>>;

Tune Repeat(const Tune& t, int times) {
    Tune out;
    for (int i = 0; i < times; ++i)
        out.insert(out.end(), t.begin(), t.end());
    return out;
}

// A bass line of one key per bar of eight eighths, as pairs of quarter notes.
Tune Bass(const std::vector<int>& roots) {
    Tune out;
    // Each root gives root, fifth, root, fifth: 48 becomes 48, 55, 48, 55, two eighths each, which
    // fills the bar of eight.
    for (int root : roots)
        for (int k = 0; k < 4; ++k)
            out.push_back({k % 2 == 0 ? root : root + 7, 2});
    return out;
}

} // namespace

std::vector<uint8_t> MidiBytes(int tempo, const std::vector<TMidiVoice>& voices) {
    std::vector<TMidiEvent> events;
    // MIDI has 16 channels, so voices after the sixteenth are dropped.
    for (size_t ch = 0; ch < voices.size() && ch < 16; ++ch) {
        // Channel index 9 is percussion in General MIDI, so the tenth voice moves to index 10.
        const uint8_t c = static_cast<uint8_t>(ch == 9 ? 10 : ch);
        // Order 0 puts the program change ahead of the voice's first note at tick 0.
        events.push_back({0, 0, static_cast<uint8_t>(0xC0 | c), static_cast<uint8_t>(voices[ch].program), 0});
        uint32_t tick = 0;
        for (auto [key, eighths] : voices[ch].notes) {
            const uint32_t length = static_cast<uint32_t>(eighths) * kTicksPerEighth;
            if (key >= 0) {
                events.push_back({tick, 1, static_cast<uint8_t>(0x90 | c), static_cast<uint8_t>(key),
                                  static_cast<uint8_t>(voices[ch].velocity)});
                // The key is released 4 ticks early, so an eighth sounds for 44 of its 48 ticks
                // and a repeated key is struck anew. Lengths must be at least one eighth, or the
                // unsigned end tick would fall before the start.
                events.push_back(
                    {tick + length - 4, 0, static_cast<uint8_t>(0x80 | c), static_cast<uint8_t>(key), 0});
            }
            // Rests move the time on as well, though they add no event.
            tick += length;
        }
    }
    // The voices were added one after another, so their events must be merged by time before
    // differences can be taken. The stable sort keeps voice order among equals.
    std::stable_sort(events.begin(), events.end(), [](const TMidiEvent& x, const TMidiEvent& y) {
        return x.tick != y.tick ? x.tick < y.tick : x.order < y.order;
    });
    std::vector<uint8_t> track;
    // The tempo event holds microseconds per quarter note in three bytes: 112 beats give 535714,
    // or 08 2C A2. A tempo below 4 would not fit.
    const uint32_t usPerBeat = 60000000u / static_cast<uint32_t>(tempo);
    track.insert(track.end(), {0x00, 0xFF, 0x51, 0x03});
    track.push_back(static_cast<uint8_t>(usPerBeat >> 16));
    track.push_back(static_cast<uint8_t>(usPerBeat >> 8));
    track.push_back(static_cast<uint8_t>(usPerBeat));
    uint32_t last = 0;
    for (const TMidiEvent& e : events) {
        PutDelta(track, e.tick - last);
        last = e.tick;
        track.push_back(e.status);
        track.push_back(e.a);
        if ((e.status & 0xF0) != 0xC0) track.push_back(e.b);
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});

    std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
    out.push_back(0);
    out.push_back(kTicksPerEighth * 2);
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    Put32(out, static_cast<uint32_t>(track.size()));
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

std::vector<uint8_t> WavBytes(const std::vector<int16_t>& samples, int32_t rate) {
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own first 8 bytes: 36 of the 44 header bytes plus the data.
    PutLe(out, 36 + dataSize, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(out, 16, 4);
    PutLe(out, 1, 2); // PCM
    PutLe(out, 1, 2); // mono
    PutLe(out, static_cast<uint32_t>(rate), 4);
    // Bytes per second, then bytes per sample frame, then bits per sample; they must agree with
    // mono 16-bit data.
    PutLe(out, static_cast<uint32_t>(rate) * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLe(out, dataSize, 4);
    for (int16_t s : samples)
        PutLe(out, static_cast<uint16_t>(s), 2);
    return out;
}

std::vector<int16_t> SynthTone(double fromHz, double toHz, double seconds, int wave, int32_t rate) {
    const size_t n = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> out(n);
    double phase = 0;
    uint32_t noise = 22222;
    int16_t held = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(n);
        // The phase counts cycles and is summed sample by sample, so a changing frequency bends
        // the wave without jumps.
        phase += (fromHz + (toHz - fromHz) * t) / rate;
        double v;
        if (wave == 0) {
            v = std::sin(2 * M_PI * phase);
        } else if (wave == 1) {
            v = std::fmod(phase, 1.0) < 0.5 ? 0.6 : -0.6;
        } else {
            // Noise held for a stretch that follows the pitch.
            if (i % static_cast<size_t>(std::max(1.0, rate / std::max(fromHz, 1.0))) == 0) {
                // Sample 0 always draws a value. At 2000 Hz and a rate of 22050 each value is held
                // for 11 samples.
                noise = noise * 1103515245u + 12345u;
                held = static_cast<int16_t>((noise >> 16) & 0x7FFF);
            }
            v = (held - 16384) / 16384.0;
        }
        // A short attack, then a fade to silence.
        const double envelope = std::min(1.0, t * 40) * (1 - t) * (1 - t);
        out[i] = static_cast<int16_t>(v * envelope * 12000);
    }
    return out;
}

void WriteDemoMedia(const std::string& folder) {
    // The folders must exist before the first write, because opening a file does not create them.
    std::filesystem::create_directories(folder + "Music");
    std::filesystem::create_directories(folder + "Sound");
    auto song = [&](const std::string& name, int tempo, const std::vector<TMidiVoice>& voices) {
        WriteBytes(folder + "Music/" + name + ".mid", MidiBytes(tempo, voices));
    };
    // C major village tune over a walking bass.
    const Tune village = {{72, 2}, {74, 2}, {76, 2}, {72, 2}, {77, 3}, {76, 1}, {74, 4}, {71, 2}, {72, 2},
                          {74, 2}, {67, 2}, {72, 6}, {-1, 2}, {76, 2}, {77, 2}, {79, 2}, {76, 2}, {81, 3},
                          {79, 1}, {77, 4}, {76, 2}, {74, 2}, {72, 2}, {71, 2}, {72, 8}};
    song("Village", 112, {{73, 80, village}, {32, 70, Bass({48, 53, 43, 48, 48, 53, 43, 48})}});
    // Five semitones below the village tune, as are the bass roots (48 becomes 43); rests keep
    // their -1.
    Tune fields = village;
    for (auto& [key, eighths] : fields)
        if (key >= 0) key -= 5;
    song("Fields", 126, {{71, 80, fields}, {33, 70, Bass({43, 48, 38, 43, 43, 48, 38, 43})}});
    const Tune title = {{67, 4}, {72, 4}, {74, 2}, {76, 2}, {79, 4}, {77, 2}, {76, 2}, {74, 4},
                        {72, 8}, {69, 4}, {72, 4}, {74, 4}, {76, 4}, {74, 8}, {67, 8}};
    song("Title", 84, {{48, 80, title}, {48, 60, Bass({48, 45, 41, 43, 45, 41, 43, 43})}});
    const Tune battle = {{69, 1}, {69, 1}, {72, 1}, {69, 1}, {74, 2}, {72, 2},
                         {69, 1}, {69, 1}, {76, 1}, {74, 1}, {72, 2}, {71, 2}};
    song("Battle", 150, {{30, 90, Repeat(battle, 4)}, {38, 90, Bass({45, 45, 41, 43, 45, 45, 41, 40})}});
    song("Victory", 132,
         {{56, 95, {{72, 1}, {72, 1}, {72, 1}, {72, 3}, {68, 3}, {70, 3}, {72, 2}, {70, 1}, {72, 8}}}});
    song("Inn", 90, {{46, 80, {{72, 2}, {76, 2}, {79, 2}, {84, 6}, {-1, 4}}}});
    song("GameOver", 70, {{19, 80, {{69, 4}, {68, 4}, {67, 4}, {66, 4}, {65, 12}}}});
    song("Airship", 120,
         {{22, 85, Repeat({{72, 2}, {76, 2}, {79, 4}, {77, 2}, {74, 2}, {72, 4}}, 2)},
          {32, 70, Bass({48, 53, 48, 55})}});

    // Synthesis and WAV header share this rate; different values would change pitch and length.
    constexpr int32_t rate = 22050;
    auto sound = [&](const std::string& name, const std::vector<int16_t>& samples) {
        WriteBytes(folder + "Sound/" + name + ".wav", WavBytes(samples, rate));
    };
    // Each part keeps its own attack and fade, so joined tones are heard as two separate notes.
    auto join = [](std::vector<int16_t> a, const std::vector<int16_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    sound("Cursor", SynthTone(1200, 1200, 0.04, 1, rate));
    sound("Decide", join(SynthTone(880, 880, 0.06, 1, rate), SynthTone(1320, 1320, 0.08, 1, rate)));
    sound("Cancel", SynthTone(700, 400, 0.1, 1, rate));
    sound("Buzzer", SynthTone(120, 110, 0.2, 1, rate));
    sound("Encounter", SynthTone(300, 1500, 0.5, 1, rate));
    sound("Escape", SynthTone(900, 200, 0.4, 0, rate));
    sound("EnemyAttack", SynthTone(2000, 800, 0.15, 2, rate));
    sound("EnemyHit", SynthTone(3000, 1000, 0.2, 2, rate));
    sound("HeroHit", SynthTone(1500, 500, 0.25, 2, rate));
    sound("Miss", SynthTone(600, 1400, 0.15, 0, rate));
    sound("Defeat", SynthTone(800, 80, 0.5, 2, rate));
    sound("Item", join(SynthTone(660, 660, 0.08, 0, rate), SynthTone(990, 990, 0.15, 0, rate)));
    sound("Chest", join(SynthTone(523, 523, 0.1, 0, rate), SynthTone(784, 784, 0.25, 0, rate)));
    sound("Chime", SynthTone(1568, 1568, 0.6, 0, rate));
}

} // namespace writer
