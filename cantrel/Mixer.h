// The mixer behind libcantrel.so: one output of interleaved float stereo, fed by a MIDI synthesizer or
// a looping wave for the music and by a set of sound-effect voices.
//
// Every method may be called from any thread and in any order; the audio callback renders under the
// same lock. Without a device (Create(false)) nothing plays by itself and Render is called by hand,
// which renders exactly as the callback would.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cantrel {

class TMixer {
  public:
    // Keeps everything up to 16 kHz, the top of what is heard, for a quarter less synthesis than 44.1 kHz.
    static constexpr int SampleRate = 32000;
    static constexpr int Channels = 2;
    static constexpr int MaxVoices = 16;

    TMixer();
    ~TMixer();
    TMixer(const TMixer&) = delete;
    TMixer& operator=(const TMixer&) = delete;

    // Opens the audio device when asked to; false when the device cannot be opened (one line on
    // stderr says so; the mixer then still answers every call).
    bool Create(bool openDevice);
    bool IsCreated() const;
    // Stops everything and frees the device, the synthesizer, the voices and the cache.
    void Release();

    // Finds the SoundFont; it is loaded off the calling thread when the first MIDI piece is played
    // (which then starts late), and never without an audio device.
    bool InitMidi();
    void TermMidi();
    // Waits for a SoundFont load under way; true when the synthesizer is ready.
    bool WaitForSoundFont();
    bool SoundFontLoaded() const;
    bool InitWave();
    void TermWave();

    // Replaces the current music; a file that cannot be played leaves silence. Music loops until stopped.
    bool PlayMusic(const std::string& path);
    void StopMusic();
    void FadeInMusic(int32_t milliseconds);
    void FadeOutMusic(int32_t milliseconds);
    void SetMusicVolume(int32_t percent);
    void SetMusicSpeed(int32_t percent);
    void SetMusicPanpot(int32_t balance);
    bool MusicPlaying() const;
    // Set once the music has reached its end and started over; cleared by the next PlayMusic.
    bool MusicLooping() const;
    int32_t MidiTick() const;

    // Needs the wave output; with MaxVoices sounding, the oldest voice gives way.
    bool PlaySound(const std::string& path, int32_t volume, int32_t tempo, int32_t balance);
    void StopSound();
    int ActiveVoices() const;
    // Reserves are counted per path; the sound stays loaded until each is cancelled or the wave output
    // is released.
    bool ReserveSound(const std::string& path);
    void CancelSound(const std::string& path);
    bool IsReserved(const std::string& path) const;

    // Renders frames of interleaved stereo into out (frames * 2 floats).
    void Render(float* out, int frames);

    // A well-formed standard MIDI file that lasts at least one tick (what PlayMusic accepts as MIDI).
    static bool IsValidMidi(const std::string& path);
    // A wave file that SDL decodes to at least one frame.
    static bool IsValidWave(const std::string& path);
    // The SoundFont that InitMidi loads: $CANTREL_SOUNDFONT, else the General MIDI font of the system.
    static std::string FindSoundFont();

    struct TState;

  private:
    std::unique_ptr<TState> s_;
};

// Balance 0 (left) to 100 (right) as the gains of the left and right channels.
void BalanceGains(int32_t balance, float& left, float& right);

} // namespace cantrel
