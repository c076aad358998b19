// The playing build of libcantrel.so: every export forwards to one mixer on the audio device.
#include "cantrel/CantrelApi.h"
#include "cantrel/Mixer.h"

#include <string>

namespace {

// Its destructor frees the device when the library is unloaded without a release.
cantrel::TMixer Mixer;

// A null path becomes the empty string, since building a std::string from a null pointer is
// undefined. The exports call this inside the lambda they hand to Guard, so a failed allocation
// here is also reported as 0.
std::string PathOf(const char* path) {
    return path ? std::string(path) : std::string();
}

// No exception may cross into the caller; a failing call reports 0.
template <typename F> int32_t Guard(F&& f) {
    try {
        // The lambda has finished before Guard returns, which is why the exports may capture their
        // parameters by reference.
        return f();
    } catch (...) {
        return 0;
    }
}

} // namespace

// Reads only a constant, so it needs no Guard and works before CantrelCreate.
int32_t CantrelGetVersion() {
    return CantrelVersion;
}
int32_t CantrelCreate() {
    // Asks for the audio device; 0 means that it did not open or that something threw.
    return Guard([] { return Mixer.Create(true) ? 1 : 0; });
}
int32_t CantrelRelease() {
    return Guard([] {
        Mixer.Release();
        // Release gives no result, so 1 says only that nothing was thrown. The other exports that
        // forward to void methods answer the same way.
        return 1;
    });
}
int32_t CantrelInitMidi() {
    return Guard([] { return Mixer.InitMidi() ? 1 : 0; });
}
int32_t CantrelInitWave() {
    return Guard([] { return Mixer.InitWave() ? 1 : 0; });
}
int32_t CantrelTermMidi() {
    return Guard([] {
        Mixer.TermMidi();
        return 1;
    });
}
int32_t CantrelTermWave() {
    return Guard([] {
        Mixer.TermWave();
        return 1;
    });
}
int32_t CantrelCheckValidMidi(const char* path) {
    // A static check that touches no mixer state, so it may come before CantrelCreate.
    return Guard([&] { return cantrel::TMixer::IsValidMidi(PathOf(path)) ? 1 : 0; });
}
int32_t CantrelCheckValidWave(const char* path) {
    return Guard([&] { return cantrel::TMixer::IsValidWave(PathOf(path)) ? 1 : 0; });
}
int32_t CantrelFadeInMusic(int32_t milliseconds) {
    return Guard([&] {
        Mixer.FadeInMusic(milliseconds);
        return 1;
    });
}
int32_t CantrelFadeOutMusic(int32_t milliseconds) {
    return Guard([&] {
        Mixer.FadeOutMusic(milliseconds);
        return 1;
    });
}
int32_t CantrelSetMusicVolume(int32_t percent) {
    return Guard([&] {
        // The value goes on unchecked; any limit on it is up to the mixer.
        Mixer.SetMusicVolume(percent);
        return 1;
    });
}
int32_t CantrelSetMusicSpeed(int32_t percent) {
    return Guard([&] {
        Mixer.SetMusicSpeed(percent);
        return 1;
    });
}
int32_t CantrelSetMusicPanpot(int32_t balance) {
    return Guard([&] {
        Mixer.SetMusicPanpot(balance);
        return 1;
    });
}
int32_t CantrelPlayMusic(const char* path) {
    return Guard([&] { return Mixer.PlayMusic(PathOf(path)) ? 1 : 0; });
}
int32_t CantrelStopMusic() {
    return Guard([] {
        Mixer.StopMusic();
        return 1;
    });
}
int32_t CantrelGetMusicPlaying() {
    // 0 stands for both silence and an exception.
    return Guard([] { return Mixer.MusicPlaying() ? 1 : 0; });
}
int32_t CantrelGetMusicLooping() {
    return Guard([] { return Mixer.MusicLooping() ? 1 : 0; });
}
int32_t CantrelPlaySound(const char* path) {
    // Same as CantrelPlaySoundEx with 100, 100 and 50; a balance of 50 lies midway between 0
    // (left) and 100 (right).
    return Guard([&] { return Mixer.PlaySound(PathOf(path), 100, 100, 50) ? 1 : 0; });
}
int32_t CantrelPlaySoundEx(const char* path, int32_t volume, int32_t tempo, int32_t balance) {
    return Guard([&] { return Mixer.PlaySound(PathOf(path), volume, tempo, balance) ? 1 : 0; });
}
int32_t CantrelStopSound() {
    return Guard([] {
        Mixer.StopSound();
        return 1;
    });
}
// Caching and reserving are the same here: the sound stays loaded until it is cancelled.
int32_t CantrelCacheSound(const char* path) {
    // Adds to the same count per path as CantrelReserveSound: a path cached once and reserved once
    // takes two calls of CantrelCancelSound before it is let go.
    return Guard([&] { return Mixer.ReserveSound(PathOf(path)) ? 1 : 0; });
}
int32_t CantrelReserveSound(const char* path) {
    return Guard([&] { return Mixer.ReserveSound(PathOf(path)) ? 1 : 0; });
}
int32_t CantrelCancelSound(const char* path) {
    return Guard([&] {
        Mixer.CancelSound(PathOf(path));
        return 1;
    });
}
int32_t CantrelGetMidiTick() {
    // The tick is passed on as it is, so a 0 may be a real position or a caught exception.
    return Guard([] { return Mixer.MidiTick(); });
}
