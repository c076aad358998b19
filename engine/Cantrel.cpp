/*
 * Loads the sound library at run time and points a set of function pointers at its entries. Each
 * pointer starts at a stub that returns 0, so callers may call through it with no library loaded.
 * LoadCantrel opens the library and binds the entries by name; FreeCantrel puts the stubs back and
 * closes it. The pointers and the one library object are shared by all callers.
 */
#include "engine/Cantrel.h"

#include <type_traits>

#include "platform/Library.h"

namespace {

// Has no general body: an entry type that is not a function pointer returning int32_t fails to
// compile.
template <typename F> struct TStub;
template <typename... A> struct TStub<int32_t (*)(A...)> {
    // The arguments are ignored, and the caller cannot tell this 0 from one that the library
    // returns.
    static int32_t Call(A...) { return 0; }
};

} // namespace

namespace CantrelBinding {

#define CANTREL_ENTRY(name, type) type name = &TStub<type>::Call;
CANTREL_ENTRY(CantrelGetVersion, TCantrelProc)
CANTREL_ENTRY(CantrelCreate, TCantrelProc)
CANTREL_ENTRY(CantrelRelease, TCantrelProc)
CANTREL_ENTRY(CantrelInitMidi, TCantrelProc)
CANTREL_ENTRY(CantrelInitWave, TCantrelProc)
CANTREL_ENTRY(CantrelTermMidi, TCantrelProc)
CANTREL_ENTRY(CantrelTermWave, TCantrelProc)
CANTREL_ENTRY(CantrelCheckValidMidi, TCantrelPathProc)
CANTREL_ENTRY(CantrelCheckValidWave, TCantrelPathProc)
CANTREL_ENTRY(CantrelFadeInMusic, TCantrelIntProc)
CANTREL_ENTRY(CantrelFadeOutMusic, TCantrelIntProc)
CANTREL_ENTRY(CantrelSetMusicVolume, TCantrelIntProc)
CANTREL_ENTRY(CantrelSetMusicSpeed, TCantrelIntProc)
CANTREL_ENTRY(CantrelSetMusicPanpot, TCantrelIntProc)
CANTREL_ENTRY(CantrelPlayMusic, TCantrelPathProc)
CANTREL_ENTRY(CantrelStopMusic, TCantrelProc)
CANTREL_ENTRY(CantrelGetMusicPlaying, TCantrelProc)
CANTREL_ENTRY(CantrelGetMusicLooping, TCantrelProc)
CANTREL_ENTRY(CantrelPlaySound, TCantrelPathProc)
CANTREL_ENTRY(CantrelPlaySoundEx, TCantrelSoundExProc)
CANTREL_ENTRY(CantrelStopSound, TCantrelProc)
CANTREL_ENTRY(CantrelCacheSound, TCantrelPathProc)
CANTREL_ENTRY(CantrelReserveSound, TCantrelPathProc)
CANTREL_ENTRY(CantrelCancelSound, TCantrelPathProc)
CANTREL_ENTRY(CantrelGetMidiTick, TCantrelProc)
#undef CANTREL_ENTRY

} // namespace CantrelBinding

const char* const CantrelLibraryName = "libcantrel.so";

namespace {

platform::Library& TheLibrary() {
    static platform::Library lib;
    return lib;
}

// Entry is the pointer variable itself, so each instance sets one entry while all share a
// signature that fits the table. A null symbol gives the stub.
template <auto& Entry> void Bind(void* symbol) {
    using F = std::remove_reference_t<decltype(Entry)>;
    // The cast cannot check the signature: the declared type must match the library's function.
    Entry = symbol ? reinterpret_cast<F>(symbol) : &TStub<F>::Call;
}

// An entry needs both its CANTREL_ENTRY line and a row in the table; without the row it stays on
// its stub.
struct TBinding {
    const char* name;
    void (*bind)(void*);
};

using namespace CantrelBinding;

// Resolved in this order.
const TBinding Bindings[] = {
    {"CantrelGetVersion", &Bind<CantrelGetVersion>},
    {"CantrelCreate", &Bind<CantrelCreate>},
    {"CantrelRelease", &Bind<CantrelRelease>},
    {"CantrelInitMidi", &Bind<CantrelInitMidi>},
    {"CantrelInitWave", &Bind<CantrelInitWave>},
    {"CantrelTermMidi", &Bind<CantrelTermMidi>},
    {"CantrelTermWave", &Bind<CantrelTermWave>},
    {"CantrelCheckValidMidi", &Bind<CantrelCheckValidMidi>},
    {"CantrelCheckValidWave", &Bind<CantrelCheckValidWave>},
    {"CantrelFadeInMusic", &Bind<CantrelFadeInMusic>},
    {"CantrelFadeOutMusic", &Bind<CantrelFadeOutMusic>},
    {"CantrelSetMusicVolume", &Bind<CantrelSetMusicVolume>},
    {"CantrelSetMusicSpeed", &Bind<CantrelSetMusicSpeed>},
    {"CantrelSetMusicPanpot", &Bind<CantrelSetMusicPanpot>},
    {"CantrelPlayMusic", &Bind<CantrelPlayMusic>},
    {"CantrelStopMusic", &Bind<CantrelStopMusic>},
    {"CantrelGetMusicPlaying", &Bind<CantrelGetMusicPlaying>},
    {"CantrelGetMusicLooping", &Bind<CantrelGetMusicLooping>},
    {"CantrelPlaySound", &Bind<CantrelPlaySound>},
    {"CantrelPlaySoundEx", &Bind<CantrelPlaySoundEx>},
    {"CantrelStopSound", &Bind<CantrelStopSound>},
    {"CantrelCacheSound", &Bind<CantrelCacheSound>},
    {"CantrelReserveSound", &Bind<CantrelReserveSound>},
    {"CantrelCancelSound", &Bind<CantrelCancelSound>},
    {"CantrelGetMidiTick", &Bind<CantrelGetMidiTick>},
};

void BindAll(const platform::Library* lib) {
    for (const auto& b : Bindings)
        b.bind(lib ? lib->Symbol(b.name) : nullptr);
}

} // namespace

// True means that the library is open, not that it has every entry. A library already open is
// kept, and folder is then ignored.
bool LoadCantrel(const std::string& folder) {
    auto& lib = TheLibrary();
    if (lib.IsOpen()) return true;
    if (folder.empty()) {
        // The program's own folder first, as the Windows loader searches it before the system paths.
        std::string own = platform::Library::ProgramFileFolder();
        // The own folder is joined as it comes, with no slash added. If it is empty or the open
        // fails, the bare name leaves the search to the system loader.
        if (own.empty() || !lib.Open(own + CantrelLibraryName)) lib.Open(CantrelLibraryName);
    } else {
        std::string path = folder;
        // "lib" and "lib/" both give "lib/libcantrel.so". A given folder is the only place tried.
        if (path.back() != '/') path += '/';
        lib.Open(path + CantrelLibraryName);
    }
    if (!lib.IsOpen()) return false;
    BindAll(&lib);
    return true;
}

bool CantrelLoaded() {
    return TheLibrary().IsOpen();
}

void FreeCantrel() {
    // The stubs go in before the library closes; the other way round, the pointers would for a
    // moment lead into unloaded code.
    BindAll(nullptr);
    TheLibrary().Close();
}
