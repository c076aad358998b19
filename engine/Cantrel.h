// Binding of the music and sound library (libcantrel.so), loaded at run time.
//
// The 25 entry points are function pointers named like the library's exports. Until the library is
// loaded, and for any name the loaded library lacks, they point at stand-ins that do nothing and
// return 0, so callers never need a null test.
#pragma once

#include <cstdint>
#include <string>

namespace CantrelBinding {

using TCantrelProc = int32_t (*)();
using TCantrelIntProc = int32_t (*)(int32_t);
using TCantrelPathProc = int32_t (*)(const char*);
using TCantrelSoundExProc = int32_t (*)(const char* path, int32_t volume, int32_t tempo, int32_t balance);

extern TCantrelProc CantrelGetVersion;
extern TCantrelProc CantrelCreate;
extern TCantrelProc CantrelRelease;
extern TCantrelProc CantrelInitMidi;
extern TCantrelProc CantrelInitWave;
extern TCantrelProc CantrelTermMidi;
extern TCantrelProc CantrelTermWave;
extern TCantrelPathProc CantrelCheckValidMidi;
extern TCantrelPathProc CantrelCheckValidWave;
extern TCantrelIntProc CantrelFadeInMusic;    // milliseconds
extern TCantrelIntProc CantrelFadeOutMusic;   // milliseconds
extern TCantrelIntProc CantrelSetMusicVolume; // percent
extern TCantrelIntProc CantrelSetMusicSpeed;  // tempo percent
extern TCantrelIntProc CantrelSetMusicPanpot; // 0 left, 50 centre, 100 right
extern TCantrelPathProc CantrelPlayMusic;
extern TCantrelProc CantrelStopMusic;
extern TCantrelProc CantrelGetMusicPlaying;
extern TCantrelProc CantrelGetMusicLooping;
extern TCantrelPathProc CantrelPlaySound;
extern TCantrelSoundExProc CantrelPlaySoundEx;
extern TCantrelProc CantrelStopSound;
extern TCantrelPathProc CantrelCacheSound;
extern TCantrelPathProc CantrelReserveSound;
extern TCantrelPathProc CantrelCancelSound;
extern TCantrelProc CantrelGetMidiTick;

} // namespace CantrelBinding

// Kept in a namespace so the pointers never share a linker name with the library's own exports.
using CantrelBinding::CantrelCacheSound;
using CantrelBinding::CantrelCancelSound;
using CantrelBinding::CantrelCheckValidMidi;
using CantrelBinding::CantrelCheckValidWave;
using CantrelBinding::CantrelCreate;
using CantrelBinding::CantrelFadeInMusic;
using CantrelBinding::CantrelFadeOutMusic;
using CantrelBinding::CantrelGetMidiTick;
using CantrelBinding::CantrelGetMusicLooping;
using CantrelBinding::CantrelGetMusicPlaying;
using CantrelBinding::CantrelGetVersion;
using CantrelBinding::CantrelInitMidi;
using CantrelBinding::CantrelInitWave;
using CantrelBinding::CantrelPlayMusic;
using CantrelBinding::CantrelPlaySound;
using CantrelBinding::CantrelPlaySoundEx;
using CantrelBinding::CantrelRelease;
using CantrelBinding::CantrelReserveSound;
using CantrelBinding::CantrelSetMusicPanpot;
using CantrelBinding::CantrelSetMusicSpeed;
using CantrelBinding::CantrelSetMusicVolume;
using CantrelBinding::CantrelStopMusic;
using CantrelBinding::CantrelStopSound;
using CantrelBinding::CantrelTermMidi;
using CantrelBinding::CantrelTermWave;

// The library's file name.
extern const char* const CantrelLibraryName;

// Does nothing once the library is loaded. With an empty folder it loads the library by its plain
// name: first from the program file's own folder, then through the system's search path (the order
// in which Windows looks for a DLL). With a folder it loads folder + "/" + the file name ("/" added
// when missing). Binds every entry point by name; true when the library is loaded.
bool LoadCantrel(const std::string& folder = {});

bool CantrelLoaded();

// Unloads the library and points every entry back at its stand-in.
void FreeCantrel();
