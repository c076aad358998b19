// The binding against the recording build of the library, and the playing build through its exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cantrel/CantrelLog.h"
#include "engine/Cantrel.h"
#include "platform/Library.h"
#include "tests/cantrel/AudioFiles.h"

using cantrel::TCantrelCall;
using namespace cantrel_test;

namespace {

// Checks that calls to the Cantrel functions reach a loaded library with their arguments intact,
// and that they answer zero when there is none. Each fixture test starts unloaded, with the record
// log pointed into a fresh folder; it loads the recording build, makes its calls and reads them
// back from the log. The last test stands apart: it looks up the playing build's exports by name,
// runs them on a driver that writes to a file, and measures the samples found there.
class BindingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FreeCantrel();
        log = folder.Path() + "/calls.log";
        setenv(cantrel::RecordLogVariable, log.c_str(), 1);
    }
    void TearDown() override {
        FreeCantrel();
        unsetenv(cantrel::RecordLogVariable);
    }
    std::vector<TCantrelCall> Calls() const { return cantrel::ReadCantrelLog(log); }

    // Built anew with the fixture for each test, so no log carries over from one test to the next.
    TScratchFolder folder;
    std::string log;
};

TEST_F(BindingTest, BindsAllNamesAndPassesArgumentsThrough) {
    ASSERT_TRUE(LoadCantrel(CANTREL_RECORDING_FOLDER));
    ASSERT_TRUE(CantrelLoaded());
    // Holds a tab and a backslash, which must come back unchanged from the log's text.
    const char* path = "/game/Sound/a\tb\\c.wav";
    EXPECT_EQ(CantrelGetVersion(), 100);
    EXPECT_EQ(CantrelCreate(), 1);
    CantrelRelease();
    CantrelInitMidi();
    CantrelInitWave();
    CantrelTermMidi();
    CantrelTermWave();
    CantrelCheckValidMidi("/m.mid");
    CantrelCheckValidWave("/w.wav");
    CantrelFadeInMusic(1500);
    CantrelFadeOutMusic(-1);
    CantrelSetMusicVolume(90);
    CantrelSetMusicSpeed(150);
    CantrelSetMusicPanpot(0);
    CantrelPlayMusic("/game/Music/Town.mid");
    CantrelStopMusic();
    CantrelGetMusicPlaying();
    CantrelGetMusicLooping();
    CantrelPlaySound("/s.wav");
    CantrelPlaySoundEx(path, 80, 120, 30);
    CantrelStopSound();
    CantrelCacheSound("/c.wav");
    CantrelReserveSound("/r.wav");
    CantrelCancelSound("/r.wav");
    CantrelGetMidiTick();

    const std::vector<TCantrelCall> expected = {
        {"CantrelGetVersion", {}},
        {"CantrelCreate", {}},
        {"CantrelRelease", {}},
        {"CantrelInitMidi", {}},
        {"CantrelInitWave", {}},
        {"CantrelTermMidi", {}},
        {"CantrelTermWave", {}},
        {"CantrelCheckValidMidi", {"/m.mid"}},
        {"CantrelCheckValidWave", {"/w.wav"}},
        {"CantrelFadeInMusic", {"1500"}},
        {"CantrelFadeOutMusic", {"-1"}},
        {"CantrelSetMusicVolume", {"90"}},
        {"CantrelSetMusicSpeed", {"150"}},
        {"CantrelSetMusicPanpot", {"0"}},
        {"CantrelPlayMusic", {"/game/Music/Town.mid"}},
        {"CantrelStopMusic", {}},
        {"CantrelGetMusicPlaying", {}},
        {"CantrelGetMusicLooping", {}},
        {"CantrelPlaySound", {"/s.wav"}},
        {"CantrelPlaySoundEx", {path, "80", "120", "30"}},
        {"CantrelStopSound", {}},
        {"CantrelCacheSound", {"/c.wav"}},
        {"CantrelReserveSound", {"/r.wav"}},
        {"CantrelCancelSound", {"/r.wav"}},
        {"CantrelGetMidiTick", {}},
    };
    // Compares order, names and arguments at once. Numbers are logged as decimal text, so -1 comes
    // back as "-1".
    EXPECT_EQ(Calls(), expected);
}

TEST_F(BindingTest, StandInsAnswerZeroWhileNothingIsLoaded) {
    EXPECT_FALSE(CantrelLoaded());
    EXPECT_EQ(CantrelCreate(), 0);
    EXPECT_EQ(CantrelPlaySoundEx("/x.wav", 100, 100, 50), 0);
    EXPECT_EQ(CantrelGetMusicPlaying(), 0);

    ASSERT_TRUE(LoadCantrel(CANTREL_RECORDING_FOLDER));
    FreeCantrel();
    EXPECT_FALSE(CantrelLoaded());
    EXPECT_EQ(CantrelPlayMusic("/x.mid"), 0);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(BindingTest, LoadsOnceAndTakesAFolderWithoutTrailingSlash) {
    std::string noSlash = CANTREL_RECORDING_FOLDER;
    // Relies on the folder macro ending in a slash; without one this would cut a letter off the
    // folder's name.
    noSlash.pop_back();
    EXPECT_FALSE(LoadCantrel(folder.Path() + "/nowhere"));
    EXPECT_FALSE(CantrelLoaded());
    ASSERT_TRUE(LoadCantrel(noSlash));
    // Loaded: another folder changes nothing.
    EXPECT_TRUE(LoadCantrel(folder.Path() + "/nowhere"));
    CantrelStopMusic();
    EXPECT_EQ(Calls().size(), 1u);
}

TEST_F(BindingTest, ALibraryLackingTheNamesLeavesTheStandIns) {
    // Any shared library will do; zlib lacks every name.
    std::filesystem::create_symlink("/lib/x86_64-linux-gnu/libz.so.1", folder.Path() + "/libcantrel.so");
    ASSERT_TRUE(LoadCantrel(folder.Path()));
    EXPECT_EQ(CantrelGetVersion(), 0);
    EXPECT_EQ(CantrelPlayMusic("/x.mid"), 0);
    EXPECT_EQ(CantrelGetMidiTick(), 0);
}

// The playing build, through its C exports, on SDL's disk audio driver, which writes what the
// device's callback renders into a file.
TEST(PlayingLibrary, ExportsAreSafeInAnyOrderAndOnMissingFiles) {
    TScratchFolder files;
    const std::string output = files.Path() + "/device.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    platform::Library lib;
    ASSERT_TRUE(lib.Open(CANTREL_PLAYING_LIBRARY)) << lib.LastError();
    using Proc = int32_t (*)();
    using PathProc = int32_t (*)(const char*);
    using SoundEx = int32_t (*)(const char*, int32_t, int32_t, int32_t);
    // A missing export is reported by name without ending the test, so one run lists all that are
    // absent.
    auto fn = [&](const char* name) {
        void* p = lib.Symbol(name);
        EXPECT_NE(p, nullptr) << name;
        return p;
    };
    auto release = reinterpret_cast<Proc>(fn("CantrelRelease"));
    auto create = reinterpret_cast<Proc>(fn("CantrelCreate"));
    auto initWave = reinterpret_cast<Proc>(fn("CantrelInitWave"));
    auto playMusic = reinterpret_cast<PathProc>(fn("CantrelPlayMusic"));
    auto playing = reinterpret_cast<Proc>(fn("CantrelGetMusicPlaying"));
    auto playSoundEx = reinterpret_cast<SoundEx>(fn("CantrelPlaySoundEx"));
    auto checkWave = reinterpret_cast<PathProc>(fn("CantrelCheckValidWave"));
    auto version = reinterpret_cast<Proc>(fn("CantrelGetVersion"));
    // Stops here if a lookup failed, before a null pointer could be called.
    ASSERT_FALSE(HasFailure());

    // An eighth of full scale leaves room for two copies: the file is played both as music and as
    // sound, 0.125 + 0.125 = 0.25. Its half second outlasts the wait below, so the two overlap
    // throughout.
    std::string wav = files.Write("level.wav", ConstantWav(0.5, 44100, 0.125));
    EXPECT_EQ(version(), 100);
    EXPECT_EQ(release(), 1);
    EXPECT_EQ(playMusic(wav.c_str()), 0); // no wave output yet
    EXPECT_EQ(create(), 1);
    EXPECT_EQ(initWave(), 1);
    EXPECT_EQ(playMusic(nullptr), 0);
    EXPECT_EQ(playMusic("/no/such/file.mid"), 0);
    EXPECT_EQ(playSoundEx("missing.wav", 100, 100, 50), 0);
    EXPECT_EQ(checkWave(wav.c_str()), 1);
    EXPECT_EQ(playMusic(wav.c_str()), 1);
    EXPECT_EQ(playing(), 1);
    EXPECT_EQ(playSoundEx(wav.c_str(), 100, 100, 50), 1);
    // Long enough for the device to take a few buffers.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Released before the output is read; the second call checks that releasing again still
    // answers 1.
    EXPECT_EQ(release(), 1);
    EXPECT_EQ(release(), 1);
    std::ifstream in(output, std::ios::binary);
    std::vector<float> rendered;
    float sample;
    // The output is bare floats with no header, left and right in turn; a partial value at the end
    // stops the loop.
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample))
        rendered.push_back(sample);
    // Music and sound together, on both sides (the first buffers may precede them).
    float left = 0, right = 0;
    // Takes the peak instead of the first value, since leading buffers may be silent. The i + 1
    // bound skips a left sample without its right one.
    for (size_t i = 0; i + 1 < rendered.size(); i += 2) {
        left = std::max(left, rendered[i]);
        right = std::max(right, rendered[i + 1]);
    }
    EXPECT_NEAR(left, 0.25f, 0.002f);
    EXPECT_NEAR(right, 0.25f, 0.002f);
    EXPECT_EQ(playing(), 0);
    // A released library can be created again.
    EXPECT_EQ(create(), 1);
    EXPECT_EQ(release(), 1);
}

} // namespace
