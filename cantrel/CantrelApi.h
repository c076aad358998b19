// The 25 exports of libcantrel.so, shared by the playing build and the recording build.
// Results are non-zero for success or for a true answer unless a comment says otherwise.
#pragma once

#include <cstdint>

#define CANTREL_EXPORT extern "C" __attribute__((visibility("default")))

CANTREL_EXPORT int32_t CantrelGetVersion();
CANTREL_EXPORT int32_t CantrelCreate();
CANTREL_EXPORT int32_t CantrelRelease();
CANTREL_EXPORT int32_t CantrelInitMidi();
CANTREL_EXPORT int32_t CantrelInitWave();
CANTREL_EXPORT int32_t CantrelTermMidi();
CANTREL_EXPORT int32_t CantrelTermWave();
CANTREL_EXPORT int32_t CantrelCheckValidMidi(const char* path);
CANTREL_EXPORT int32_t CantrelCheckValidWave(const char* path);
CANTREL_EXPORT int32_t CantrelFadeInMusic(int32_t milliseconds);
CANTREL_EXPORT int32_t CantrelFadeOutMusic(int32_t milliseconds);
CANTREL_EXPORT int32_t CantrelSetMusicVolume(int32_t percent);
CANTREL_EXPORT int32_t CantrelSetMusicSpeed(int32_t percent);
CANTREL_EXPORT int32_t CantrelSetMusicPanpot(int32_t balance);
CANTREL_EXPORT int32_t CantrelPlayMusic(const char* path);
CANTREL_EXPORT int32_t CantrelStopMusic();
CANTREL_EXPORT int32_t CantrelGetMusicPlaying();
CANTREL_EXPORT int32_t CantrelGetMusicLooping();
CANTREL_EXPORT int32_t CantrelPlaySound(const char* path);
CANTREL_EXPORT int32_t CantrelPlaySoundEx(const char* path, int32_t volume, int32_t tempo, int32_t balance);
CANTREL_EXPORT int32_t CantrelStopSound();
CANTREL_EXPORT int32_t CantrelCacheSound(const char* path);
CANTREL_EXPORT int32_t CantrelReserveSound(const char* path);
CANTREL_EXPORT int32_t CantrelCancelSound(const char* path);
// The position of the MIDI music in ticks of its file; 0 without MIDI music.
CANTREL_EXPORT int32_t CantrelGetMidiTick();

// The library's version as major * 100 + minor.
constexpr int32_t CantrelVersion = 100;
