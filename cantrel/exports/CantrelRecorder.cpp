// The recording build of libcantrel.so: plays nothing and appends every call with its arguments to
// the file named by $CANTREL_RECORD_LOG (one line a call, see cantrel/CantrelLog.h).
#include "cantrel/CantrelApi.h"
#include "cantrel/CantrelLog.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <mutex>
#include <string>

namespace {

// Held from the reading of the variable until the file is closed, so lines from several threads do
// not mix.
std::mutex LogLock;

// Builds one line of the name and the arguments, each after a tab, and hands back result unchanged
// whatever becomes of the log. CantrelFadeInMusic(500) gives its name, a tab, 500 and a newline.
int32_t Record(const char* name, std::initializer_list<std::string> args, int32_t result) {
    try {
        std::string line = name;
        for (const auto& a : args) {
            line += '\t';
            line += cantrel::EscapeLogField(a);
        }
        line += '\n';
        std::lock_guard g(LogLock);
        // Looked up on each call, so a changed variable takes effect at the next one. Unset or
        // empty, nothing is written and the caller still gets its result.
        const char* log = std::getenv(cantrel::RecordLogVariable);
        if (!log || !*log) return result;
        // Opened for each call so that a test may empty or read the file at any moment.
        if (FILE* f = std::fopen(log, "ab")) {
            // The line goes out in a single write, and the binary mode keeps its newline a single
            // byte on every platform.
            std::fwrite(line.data(), 1, line.size(), f);
            std::fclose(f);
        }
    } catch (...) {
    }
    // Also reached when the file could not be opened or an exception was swallowed: logging
    // trouble never changes what the caller sees.
    return result;
}

// A null path and an empty one both end up as an empty field, so the log does not tell them apart.
std::string Str(const char* path) {
    return path ? std::string(path) : std::string();
}
std::string Int(int32_t v) {
    return std::to_string(v);
}

} // namespace

int32_t CantrelGetVersion() {
    return Record("CantrelGetVersion", {}, CantrelVersion);
}
int32_t CantrelCreate() {
    // Reports success without opening a device, so a caller goes on to make its further calls.
    return Record("CantrelCreate", {}, 1);
}
int32_t CantrelRelease() {
    return Record("CantrelRelease", {}, 1);
}
int32_t CantrelInitMidi() {
    return Record("CantrelInitMidi", {}, 1);
}
int32_t CantrelInitWave() {
    return Record("CantrelInitWave", {}, 1);
}
int32_t CantrelTermMidi() {
    return Record("CantrelTermMidi", {}, 1);
}
int32_t CantrelTermWave() {
    return Record("CantrelTermWave", {}, 1);
}
int32_t CantrelCheckValidMidi(const char* path) {
    // The file is not opened; every path is answered as not valid.
    return Record("CantrelCheckValidMidi", {Str(path)}, 0);
}
int32_t CantrelCheckValidWave(const char* path) {
    return Record("CantrelCheckValidWave", {Str(path)}, 0);
}
int32_t CantrelFadeInMusic(int32_t ms) {
    return Record("CantrelFadeInMusic", {Int(ms)}, 1);
}
int32_t CantrelFadeOutMusic(int32_t ms) {
    return Record("CantrelFadeOutMusic", {Int(ms)}, 1);
}
int32_t CantrelSetMusicVolume(int32_t v) {
    return Record("CantrelSetMusicVolume", {Int(v)}, 1);
}
int32_t CantrelSetMusicSpeed(int32_t v) {
    return Record("CantrelSetMusicSpeed", {Int(v)}, 1);
}
int32_t CantrelSetMusicPanpot(int32_t v) {
    return Record("CantrelSetMusicPanpot", {Int(v)}, 1);
}
int32_t CantrelPlayMusic(const char* path) {
    // Answers 1 even for a file that does not exist.
    return Record("CantrelPlayMusic", {Str(path)}, 1);
}
int32_t CantrelStopMusic() {
    return Record("CantrelStopMusic", {}, 1);
}
int32_t CantrelGetMusicPlaying() {
    // No playing state is kept, so this stays 0 even right after CantrelPlayMusic has answered 1.
    return Record("CantrelGetMusicPlaying", {}, 0);
}
int32_t CantrelGetMusicLooping() {
    return Record("CantrelGetMusicLooping", {}, 0);
}
int32_t CantrelPlaySound(const char* path) {
    // Logged under its own name with the path alone; the default volume, tempo and balance of the
    // playing build do not appear.
    return Record("CantrelPlaySound", {Str(path)}, 1);
}
int32_t CantrelPlaySoundEx(const char* path, int32_t volume, int32_t tempo, int32_t balance) {
    return Record("CantrelPlaySoundEx", {Str(path), Int(volume), Int(tempo), Int(balance)}, 1);
}
int32_t CantrelStopSound() {
    return Record("CantrelStopSound", {}, 1);
}
int32_t CantrelCacheSound(const char* path) {
    // Kept apart from CantrelReserveSound by name, although the playing build treats the two
    // alike.
    return Record("CantrelCacheSound", {Str(path)}, 1);
}
int32_t CantrelReserveSound(const char* path) {
    return Record("CantrelReserveSound", {Str(path)}, 1);
}
int32_t CantrelCancelSound(const char* path) {
    return Record("CantrelCancelSound", {Str(path)}, 1);
}
int32_t CantrelGetMidiTick() {
    return Record("CantrelGetMidiTick", {}, 0);
}
