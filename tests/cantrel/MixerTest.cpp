// The mixer rendered offline, without a sound device.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "cantrel/MidiScan.h"
#include "cantrel/Mixer.h"
#include "cantrel/WaveScan.h"
#include "tests/cantrel/AudioFiles.h"

using cantrel::TMixer;
using namespace cantrel_test;

namespace {

// Drives the mixer by asking it for frames and measuring what comes back, so time in a piece
// advances by rendering and not by the clock. The fixture's tests share one mixer whose volume,
// speed, balance and playing pieces carry over, and SetUp puts these back before each test. Tests
// of creation, release and SoundFont loading build mixers of their own. The last ones need no
// mixer: they hand byte arrays, some damaged at known offsets, to the scanners that judge a file
// before it is played.
constexpr int Rate = TMixer::SampleRate;

// Two floats a frame, left then right, while the mixer counts in frames. Consecutive calls
// continue where the last one stopped, so a test can step through a piece.
std::vector<float> Render(TMixer& m, double seconds) {
    std::vector<float> out(static_cast<size_t>(seconds * Rate) * 2);
    m.Render(out.data(), static_cast<int>(out.size() / 2));
    return out;
}

// Peak of one channel (0 left, 1 right) over frames [from, to).
float Peak(const std::vector<float>& buf, int channel, size_t from = 0, size_t to = SIZE_MAX) {
    float p = 0;
    // Turns the default SIZE_MAX into the end of the buffer. A range that starts beyond the end
    // gives 0.
    to = std::min(to, buf.size() / 2);
    for (size_t i = from; i < to; ++i)
        p = std::max(p, std::fabs(buf[2 * i + static_cast<size_t>(channel)]));
    return p;
}

float Peak(const std::vector<float>& buf) {
    return std::max(Peak(buf, 0), Peak(buf, 1));
}

// Index one past the last frame that is not silent.
size_t SoundingFrames(const std::vector<float>& buf) {
    // Walks backwards with i one past the frame it looks at, so the unsigned index stops at 0
    // without wrapping. If frame 9 is the last to sound, i is 10 and samples 18 and 19 are tested.
    for (size_t i = buf.size() / 2; i > 0; --i)
        if (std::fabs(buf[2 * i - 2]) > 1e-4f || std::fabs(buf[2 * i - 1]) > 1e-4f) return i;
    return 0;
}

// One mixer for the suite: loading the SoundFont is what takes time.
class MixerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        files = std::make_unique<TScratchFolder>();
        mixer = std::make_unique<TMixer>();
        ASSERT_TRUE(mixer->Create(false));
        ASSERT_TRUE(mixer->InitMidi()) << "no SoundFont at " << TMixer::FindSoundFont();
        ASSERT_TRUE(mixer->InitWave());
        longMidi = files->Write("long.mid", MakeMidi(96 * 16)); // 8 seconds
        shortMidi = files->Write("short.mid", MakeMidi(48));    // a quarter of a second
        tone = files->Write("tone.wav", SineWav(0.5, 22050, 440, 0.5));
        level = files->Write("level.wav", ConstantWav(2.0, Rate, 0.25));
        blip = files->Write("blip.wav", ConstantWav(0.1, Rate, 0.25));
        // The SoundFont comes with the first MIDI piece; the tests time their pieces from the start.
        ASSERT_TRUE(mixer->PlayMusic(shortMidi));
        // The load runs on another thread; waiting here keeps its duration out of the tests'
        // timing.
        ASSERT_TRUE(mixer->WaitForSoundFont());
        mixer->StopMusic();
    }
    // The mixer goes before the folder holding the files it plays.
    static void TearDownTestSuite() {
        mixer.reset();
        files.reset();
    }
    // Wave output is opened again because a test may end with it released. Gains, speed and
    // balance also outlive a test, so they return to their neutral values.
    void SetUp() override {
        mixer->InitWave();
        mixer->StopMusic();
        mixer->StopSound();
        mixer->SetMusicVolume(100);
        mixer->SetMusicSpeed(100);
        mixer->SetMusicPanpot(50);
    }

    static inline std::unique_ptr<TScratchFolder> files;
    static inline std::unique_ptr<TMixer> mixer;
    // The waves last 0.5 seconds (tone), 2 seconds (level) and 0.1 seconds (blip). The last two
    // have a constant level of 0.25, so expected peaks can be worked out by hand.
    static inline std::string longMidi, shortMidi, tone, level, blip;
};

// Runs once with MIDI and once with wave music, as both must obey the same fade.
TEST_F(MixerTest, FadeOutReachesSilenceAndEndsTheMusic) {
    for (const std::string* music : {&longMidi, &level}) {
        SCOPED_TRACE(*music);
        ASSERT_TRUE(mixer->PlayMusic(*music));
        EXPECT_GT(Peak(Render(*mixer, 0.5)), 0.01f);
        mixer->FadeOutMusic(500);
        // Spans exactly the 500 ms of the fade, so the music must have ended by its last frame and
        // later output must be exactly 0, not just quiet.
        auto fading = Render(*mixer, 0.5);
        // Falling, not cut: the first tenth still sounds louder than the last.
        EXPECT_GT(Peak(fading, 0, 0, Rate / 10), 2 * Peak(fading, 0, Rate * 4 / 10, Rate / 2));
        EXPECT_FALSE(mixer->MusicPlaying());
        EXPECT_EQ(Peak(Render(*mixer, 0.2)), 0.0f);
    }
}

TEST_F(MixerTest, FadeInRisesFromSilence) {
    ASSERT_TRUE(mixer->PlayMusic(level));
    // Set before anything is rendered, so the first frame already belongs to the fade.
    mixer->FadeInMusic(1000);
    auto buf = Render(*mixer, 1.2);
    // The fade is linear to the full level of 0.25: at most 0.0025 after a hundredth of a second,
    // 0.125 after half a second, and 0.25 once the 1000 ms are over. The wave lasts 2 seconds, so
    // it does not restart in between.
    EXPECT_LT(Peak(buf, 0, 0, Rate / 100), 0.01f);
    EXPECT_NEAR(Peak(buf, 0, Rate / 2 - 10, Rate / 2), 0.125f, 0.01f);
    EXPECT_NEAR(Peak(buf, 0, Rate * 11 / 10, Rate * 12 / 10), 0.25f, 0.01f);
}

TEST_F(MixerTest, StopAndZeroFadeSilenceAtOnce) {
    for (bool zeroFade : {false, true}) {
        ASSERT_TRUE(mixer->PlayMusic(longMidi));
        // Gets the notes sounding first; the exact 0 below then shows that their release is cut as
        // well.
        Render(*mixer, 0.2);
        zeroFade ? mixer->FadeOutMusic(0) : mixer->StopMusic();
        EXPECT_FALSE(mixer->MusicPlaying());
        EXPECT_EQ(Peak(Render(*mixer, 0.1)), 0.0f);
    }
}

TEST_F(MixerTest, DoubleTempoHalvesAWavesDuration) {
    ASSERT_TRUE(mixer->PlaySound(tone, 100, 100, 50));
    size_t normal = SoundingFrames(Render(*mixer, 1.0));
    ASSERT_TRUE(mixer->PlaySound(tone, 100, 200, 50));
    size_t fast = SoundingFrames(Render(*mixer, 1.0));
    // The counts are in the mixer's frames whatever the file's own rate: 0.5 seconds at normal
    // speed and 0.25 at 200 percent, each within a hundredth of a second.
    EXPECT_NEAR(static_cast<double>(normal), 0.5 * Rate, 0.01 * Rate);
    EXPECT_NEAR(static_cast<double>(fast), 0.25 * Rate, 0.01 * Rate);
    EXPECT_EQ(mixer->ActiveVoices(), 0);
}

// The far side must be exactly 0, while the near side keeps nearly all of the blip's 0.25, hence
// the 0.2 threshold.
TEST_F(MixerTest, BalanceSilencesTheFarSide) {
    struct {
        int balance;
        bool left, right;
    } cases[] = {{0, true, false}, {50, true, true}, {100, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.balance);
        ASSERT_TRUE(mixer->PlaySound(blip, 100, 100, c.balance));
        // Longer than the 0.1 second blip, so nothing of it is left to disturb the music measured
        // next.
        auto sound = Render(*mixer, 0.2);
        EXPECT_EQ(Peak(sound, 0) > 0.2f, c.left);
        EXPECT_EQ(Peak(sound, 1) > 0.2f, c.right);
        EXPECT_EQ(Peak(sound, 0) == 0.0f, !c.left);
        EXPECT_EQ(Peak(sound, 1) == 0.0f, !c.right);

        ASSERT_TRUE(mixer->PlayMusic(longMidi));
        // Set after the piece has started, so a change must reach music that is already playing.
        mixer->SetMusicPanpot(c.balance);
        auto music = Render(*mixer, 0.5);
        EXPECT_EQ(Peak(music, 0) == 0.0f, !c.left);
        EXPECT_EQ(Peak(music, 1) == 0.0f, !c.right);
        mixer->StopMusic();
    }
}

TEST_F(MixerTest, VolumeScalesTheLevel) {
    ASSERT_TRUE(mixer->PlayMusic(level));
    mixer->SetMusicVolume(40);
    // 0.25 at 40 percent is 0.1. The blip at 50 percent then adds 0.125, which shows that the
    // music volume does not scale sounds.
    EXPECT_NEAR(Peak(Render(*mixer, 0.1), 0), 0.1f, 0.002f);
    ASSERT_TRUE(mixer->PlaySound(blip, 50, 100, 50));
    EXPECT_NEAR(Peak(Render(*mixer, 0.05), 0), 0.1f + 0.125f, 0.003f);
}

TEST_F(MixerTest, LoopingFlagOnceTheMusicRestartsAndResetByTheNextPlay) {
    Bytes shortWave = ConstantWav(0.2, Rate, 0.25);
    std::string wav = files->Write("short.wav", shortWave);
    for (const std::string* music : {&shortMidi, &wav}) {
        SCOPED_TRACE(*music);
        ASSERT_TRUE(mixer->PlayMusic(*music));
        // Still inside the first pass, as the pieces last 0.25 and 0.2 seconds. The further second
        // takes both past their end and round again.
        Render(*mixer, 0.1);
        EXPECT_FALSE(mixer->MusicLooping());
        Render(*mixer, 1.0);
        EXPECT_TRUE(mixer->MusicLooping());
        EXPECT_TRUE(mixer->MusicPlaying());
        ASSERT_TRUE(mixer->PlayMusic(*music));
        EXPECT_FALSE(mixer->MusicLooping());
    }
    // A piece that has not reached its end yet.
    ASSERT_TRUE(mixer->PlayMusic(longMidi));
    Render(*mixer, 1.0);
    EXPECT_FALSE(mixer->MusicLooping());
}

TEST_F(MixerTest, MidiTickRisesWithTimeAndTempo) {
    ASSERT_TRUE(mixer->PlayMusic(longMidi));
    EXPECT_EQ(mixer->MidiTick(), 0);
    Render(*mixer, 0.5);
    int t1 = mixer->MidiTick();
    Render(*mixer, 0.5);
    int t2 = mixer->MidiTick();
    // 192 ticks a second at 120 beats a minute.
    EXPECT_NEAR(t1, 96, 4);
    EXPECT_NEAR(t2, 192, 4);
    // Double speed doubles the ticks for the same rendered time: half a second gives 192 instead
    // of 96.
    mixer->SetMusicSpeed(200);
    Render(*mixer, 0.5);
    EXPECT_NEAR(mixer->MidiTick() - t2, 192, 6);

    // Wave music has no ticks, and the count of the MIDI piece before it must not linger.
    ASSERT_TRUE(mixer->PlayMusic(level));
    EXPECT_EQ(mixer->MidiTick(), 0);
}

TEST_F(MixerTest, SoundEffectsMixOverMusic) {
    ASSERT_TRUE(mixer->PlayMusic(level));
    EXPECT_NEAR(Peak(Render(*mixer, 0.05), 0), 0.25f, 0.002f);
    ASSERT_TRUE(mixer->PlaySound(blip, 100, 100, 50));
    ASSERT_TRUE(mixer->PlaySound(blip, 100, 100, 50));
    EXPECT_EQ(mixer->ActiveVoices(), 2);
    auto both = Render(*mixer, 0.05);
    // The left sample of frame 100, where the music and both blips overlap: three times 0.25. The
    // sum stays below full scale.
    EXPECT_NEAR(both[2 * 100], 0.75f, 0.003f);
    // With the 0.05 seconds above this makes 0.15, past the blips' 0.1, so both voices must have
    // ended by themselves.
    Render(*mixer, 0.1);
    EXPECT_EQ(mixer->ActiveVoices(), 0);
    EXPECT_NEAR(Peak(Render(*mixer, 0.05), 0), 0.25f, 0.002f);
    EXPECT_TRUE(mixer->MusicPlaying());

    ASSERT_TRUE(mixer->PlaySound(blip, 100, 100, 50));
    mixer->StopSound();
    EXPECT_EQ(mixer->ActiveVoices(), 0);
    EXPECT_TRUE(mixer->MusicPlaying());
}

TEST_F(MixerTest, VoicesAreBoundedByDroppingTheOldest) {
    // Nothing is rendered in between, so no voice ends by itself and only the limit keeps the
    // count down. Starting beyond the limit still succeeds.
    for (int i = 0; i < TMixer::MaxVoices + 5; ++i)
        ASSERT_TRUE(mixer->PlaySound(blip, 10, 100, 50));
    EXPECT_EQ(mixer->ActiveVoices(), TMixer::MaxVoices);
}

TEST_F(MixerTest, MissingOrBadFilesFailSilently) {
    std::string folder = files->Path() + "/Music";
    mkdir(folder.c_str(), 0755);
    // Opening a pipe for reading waits until someone writes to it, so the mixer has to turn it
    // away instead of hanging.
    std::string fifo = files->Path() + "/pipe.wav";
    mkfifo(fifo.c_str(), 0644);
    Bytes truncatedWav = ConstantWav(0.1, Rate, 0.5);
    // Ends inside the format chunk, which runs from byte 20 to 36.
    truncatedWav.resize(30);
    Bytes noTracks = MakeMidi(96);
    // Low byte of the track count in the header.
    noTracks[11] = 0;
    Bytes cutTrack = MakeMidi(96);
    // The track's size field still claims the bytes removed here.
    cutTrack.resize(cutTrack.size() - 5);
    Bytes longTrack = MakeMidi(96);
    // Low byte of the track's size: it claims 255 bytes where only 22 follow.
    longTrack[21] = 0xFF;
    Bytes endless = MakeMidi(96);
    // Fills the track's body from its first byte. Each 0xF7 has the high bit set, which in a
    // variable-length number means that more follows, so the first delta time runs to the end of
    // the file.
    std::fill(endless.begin() + 22, endless.end(), 0xF7);
    const std::string paths[] = {
        "",
        files->Path() + "/missing.mid",
        "long.mid", // a bare name is never looked up in the current folder
        folder,
        fifo,
        files->Write("empty.wav", {}),
        files->Write("truncated.wav", truncatedWav),
        files->Write("notracks.mid", noTracks),
        files->Write("cut.mid", cutTrack),
        files->Write("longtrack.mid", longTrack),
        files->Write("endless.mid", endless),
        // Lasts no time, so it could never loop.
        files->Write("instant.mid", MakeMidi(0)),
        files->Write("noise.wav", Bytes(64, 0x5A)),
        // Chunk sizes far beyond the file: the loader would allocate them first.
        files->Write("huge44.wav", HugeDataWav(0, 0xA0000000)),
        files->Write("huge82.wav", HugeDataWav(19, 0xFFFFFF00)),
    };
    // Moves into the scratch folder, where long.mid does exist, so that refusing the bare name
    // means something. The old folder is restored after the loop for later tests.
    auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(files->Path());
    // Gives the first bad path some music to silence.
    ASSERT_TRUE(mixer->PlayMusic(level));
    for (const auto& p : paths) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(mixer->PlaySound(p, 100, 100, 50));
        EXPECT_FALSE(mixer->ReserveSound(p));
        EXPECT_FALSE(TMixer::IsValidWave(p));
        EXPECT_FALSE(TMixer::IsValidMidi(p));
        // Replaces the music with silence.
        EXPECT_FALSE(mixer->PlayMusic(p));
        EXPECT_FALSE(mixer->MusicPlaying());
        EXPECT_EQ(Peak(Render(*mixer, 0.02)), 0.0f);
    }
    std::filesystem::current_path(cwd);
    // Guards against a check that refuses everything, and shows that a good wave does not pass as
    // MIDI.
    EXPECT_TRUE(TMixer::IsValidMidi(longMidi));
    EXPECT_TRUE(TMixer::IsValidWave(tone));
    EXPECT_FALSE(TMixer::IsValidMidi(tone));
}

TEST_F(MixerTest, ReservedSoundsStayLoadedUntilEveryReserveIsCancelled) {
    std::string path = files->Write("reserved.wav", ConstantWav(0.1, Rate, 0.25));
    ASSERT_TRUE(mixer->ReserveSound(path));
    ASSERT_TRUE(mixer->ReserveSound(path));
    // With the file deleted, a successful play can only come from the loaded copy. Two reserves
    // were made, so one cancel must leave it in place and the second must drop it.
    ASSERT_EQ(unlink(path.c_str()), 0);
    mixer->CancelSound(path);
    EXPECT_TRUE(mixer->PlaySound(path, 100, 100, 50)); // from the cache: the file is gone
    // Nothing has been rendered since the play above, so the last reserve goes while that voice is
    // still active.
    mixer->CancelSound(path);
    EXPECT_FALSE(mixer->IsReserved(path));
    EXPECT_FALSE(mixer->PlaySound(path, 100, 100, 50));
    mixer->CancelSound(path); // one cancel too many changes nothing
}

TEST_F(MixerTest, WaveOutputReleasedAroundAMovieWhileMidiPlays) {
    std::string reserved = files->Write("system.wav", ConstantWav(0.1, Rate, 0.25));
    ASSERT_TRUE(mixer->ReserveSound(reserved));
    ASSERT_TRUE(mixer->PlayMusic(longMidi));
    ASSERT_TRUE(mixer->PlaySound(blip, 100, 100, 50));
    // Ends the voices and drops the reserved sounds, but MIDI music carries on.
    mixer->TermWave();
    EXPECT_EQ(mixer->ActiveVoices(), 0);
    EXPECT_FALSE(mixer->IsReserved(reserved));
    EXPECT_FALSE(mixer->PlaySound(blip, 100, 100, 50));
    EXPECT_TRUE(mixer->MusicPlaying());
    EXPECT_GT(Peak(Render(*mixer, 0.3)), 0.01f);
    mixer->InitWave();
    EXPECT_TRUE(mixer->PlaySound(blip, 100, 100, 50));

    // Wave music needs the wave output.
    ASSERT_TRUE(mixer->PlayMusic(level));
    // Unlike the MIDI piece, a wave stops with the wave output and cannot start again until
    // InitWave, which SetUp calls for the next test.
    mixer->TermWave();
    EXPECT_FALSE(mixer->MusicPlaying());
    EXPECT_FALSE(mixer->PlayMusic(level));
}

TEST(MixerLifecycle, AnyOrderAndRepeatedReleaseAreSafe) {
    TScratchFolder files;
    std::string blip = files.Write("blip.wav", ConstantWav(0.1, Rate, 0.25));
    TMixer m;
    std::vector<float> out(512);
    // Up to Create the mixer has nothing set up, yet each call must return, and a negative speed
    // must do no harm.
    m.Release();
    m.Render(out.data(), 256);
    EXPECT_FALSE(m.PlaySound(blip, 100, 100, 50)); // no wave output yet
    m.FadeOutMusic(100);
    m.SetMusicSpeed(-5);
    EXPECT_EQ(m.MidiTick(), 0);
    ASSERT_TRUE(m.Create(false));
    ASSERT_TRUE(m.InitWave());
    ASSERT_TRUE(m.PlayMusic(blip));
    ASSERT_TRUE(m.PlaySound(blip, 100, 100, 50));
    // MIDI was never initialised here, so there is nothing to end.
    m.TermMidi();
    m.Release();
    m.Release();
    EXPECT_FALSE(m.MusicPlaying());
    EXPECT_EQ(m.ActiveVoices(), 0);
    // A released mixer still fills the buffer when asked, with silence.
    m.Render(out.data(), 256);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
}

// A game without MIDI never loads the SoundFont; the first MIDI piece loads it off the caller's
// thread and starts once it is in.
TEST(MixerSoundFont, LoadedOnTheFirstMidiPieceOnly) {
    TScratchFolder files;
    const std::string midi = files.Write("piece.mid", MakeMidi(96 * 4));
    const std::string wave = files.Write("level.wav", ConstantWav(0.5, Rate, 0.25));
    TMixer m;
    ASSERT_TRUE(m.Create(false));
    ASSERT_TRUE(m.InitMidi());
    ASSERT_TRUE(m.InitWave());
    EXPECT_FALSE(m.SoundFontLoaded());
    ASSERT_TRUE(m.PlayMusic(wave));
    Render(m, 0.1);
    EXPECT_FALSE(m.SoundFontLoaded());
    ASSERT_TRUE(m.PlayMusic(midi));
    // The piece counts as playing at once, even while its SoundFont is still loading.
    EXPECT_TRUE(m.MusicPlaying());
    ASSERT_TRUE(m.WaitForSoundFont());
    // No frame has been rendered since the play, so the piece is still at its start however long
    // the load took.
    EXPECT_EQ(m.MidiTick(), 0);
    EXPECT_GT(Peak(Render(m, 0.5)), 0.01f);
    EXPECT_GT(m.MidiTick(), 0);

    // Released while a load is under way: the load is waited for and dropped.
    TMixer early;
    ASSERT_TRUE(early.Create(false));
    ASSERT_TRUE(early.InitMidi());
    ASSERT_TRUE(early.PlayMusic(midi));
    early.Release();
    EXPECT_FALSE(early.SoundFontLoaded());
    EXPECT_FALSE(early.MusicPlaying());
}

TEST(MixerSoundFont, WithoutAnAudioDeviceOneLineSaysSoundIsOffAndNothingLoads) {
    TScratchFolder files;
    const std::string midi = files.Write("piece.mid", MakeMidi(96 * 4));
    // SDL knows no driver of that name, so opening the device fails on any machine.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    TMixer m;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m.Create(true));
    const std::string err = testing::internal::GetCapturedStderr();
    // Taken back before the checks, so that later tests do not inherit the bad driver.
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("sound is off"), std::string::npos) << err;
    // MIDI can be initialised without a device, but playing then fails and starts no load, so the
    // wait has nothing to wait for and answers false.
    EXPECT_TRUE(m.InitMidi());
    EXPECT_FALSE(m.PlayMusic(midi));
    EXPECT_FALSE(m.WaitForSoundFont());
    EXPECT_FALSE(m.SoundFontLoaded());
}

// The side the balance leans towards stays at 1 and the other falls evenly to 0: a balance of 25
// gives the right side 25 / 50 = 0.5. Values outside 0 to 100 count as the nearer end, so -10 acts
// as 0 and 300 as 100.
TEST(BalanceGains, CentreKeepsBothSidesFull) {
    struct {
        int balance;
        float left, right;
    } cases[] = {{-10, 1, 0}, {0, 1, 0}, {25, 1, 0.5f}, {50, 1, 1}, {75, 0.5f, 1}, {100, 0, 1}, {300, 0, 1}};
    for (const auto& c : cases) {
        float l, r;
        cantrel::BalanceGains(c.balance, l, r);
        EXPECT_FLOAT_EQ(l, c.left) << c.balance;
        EXPECT_FLOAT_EQ(r, c.right) << c.balance;
    }
}

// Root mean square of the left channel over [from, to) seconds.
double Rms(const std::vector<float>& buf, double from, double to) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = static_cast<size_t>(from * Rate);
         i < static_cast<size_t>(to * Rate) && 2 * i < buf.size(); ++i, ++n)
        sum += static_cast<double>(buf[2 * i]) * buf[2 * i];
    // An empty range divides by 1 and gives 0.
    return std::sqrt(sum / static_cast<double>(std::max<size_t>(n, 1)));
}

// One short piano note with a controller before it, then a rest of 288 ticks (1.5 seconds) to the track's
// end. The piano's own sound dies away quickly, so that what the reverb adds stands out at any sample rate.
Bytes NoteWithController(uint8_t controller, uint8_t value) {
    // 24 ticks are an eighth of a second at 192 ticks a second.
    Bytes b = MakeMidi(24, 0);
    const Bytes send = {0x00, 0xB0, controller, value};
    // Past the 22 bytes of file and track headers and the 7 of the tempo event, so the controller
    // is set before the program change and the note.
    b.insert(b.begin() + 22 + 7, send.begin(), send.end());
    // 0x82 0x20 is 2 * 128 + 32 = 288 ticks. These five bytes replace the four of the old end
    // event with its zero delta.
    const Bytes rest = {0x82, 0x20, 0xFF, 0x2F, 0x00};
    b.erase(b.end() - 4, b.end());
    b.insert(b.end(), rest.begin(), rest.end());
    // Low byte of the track's size: 22 + 4 for the controller + 1 for the longer delta = 27.
    b[21] = static_cast<uint8_t>(b[21] + send.size() + 1);
    return b;
}

} // namespace

// The reverb runs for a piece that sends to it and adds to the note's release; a piece without a send
// sounds as one that sends nothing.
TEST_F(MixerTest, ReverbRunsForPiecesThatSendToIt) {
    auto releaseLevel = [](const std::string& name, const Bytes& piece) {
        EXPECT_TRUE(mixer->PlayMusic(files->Write(name, piece)));
        // The note ends at 0.125 seconds and the track at 1.625, so the window from 0.3 to 0.6
        // holds just the release, with no restart in it.
        const std::vector<float> out = Render(*mixer, 0.6);
        EXPECT_GT(Peak(out), 0.01f) << name;
        return Rms(out, 0.3, 0.6);
    };
    const double wet = releaseLevel("wet.mid", NoteWithController(91, 127));
    const double zero = releaseLevel("zero.mid", NoteWithController(91, 0));
    // Carries a different controller instead of no event at all, so the three pieces have the same
    // length and timing.
    const double none = releaseLevel("none.mid", NoteWithController(7, 100));
    EXPECT_GT(wet, 1.2 * zero);
    EXPECT_NEAR(none, zero, 0.02 * zero);
}

// A send counts only with a value above zero, and each of the two effects is reported separately.
// An empty file reports neither.
TEST(MidiEffectSends, ControllersNinetyOneAndNinetyThreeAboveZero) {
    struct {
        const char* what;
        Bytes file;
        bool reverb, chorus;
    } cases[] = {
        {"no sends", MakeMidi(96), false, false},
        {"reverb", NoteWithController(91, 40), true, false},
        {"reverb at zero", NoteWithController(91, 0), false, false},
        {"chorus", NoteWithController(93, 5), false, true},
        {"another controller", NoteWithController(7, 100), false, false},
        {"two tracks", TwoTrackMidi(), false, false},
        {"empty", {}, false, false},
    };
    for (const auto& c : cases) {
        const cantrel::TMidiEffects e = cantrel::MidiEffectSends(c.file);
        EXPECT_EQ(e.reverb, c.reverb) << c.what;
        EXPECT_EQ(e.chorus, c.chorus) << c.what;
    }
}

TEST(WaveChunksFit, EveryChunkMustFitInTheFile) {
    // 84 bytes in all: a 44-byte header and 20 samples of two bytes. The offsets patched below are
    // the RIFF size at 4, WAVE at 8, the format chunk at 12 with its size at 16, and the data
    // chunk at 36 with its size at 40.
    const Bytes good = MakeWav(std::vector<int16_t>(20, 100), 22050, 1);
    // Appends a chunk after the data and then rewrites the RIFF size to cover it. The chunk's own
    // size leaves out the pad byte, as RIFF requires.
    auto withChunk = [&](const char* tag, Bytes body, bool pad) {
        Bytes b = good;
        PutTag(b, tag);
        Put32(b, static_cast<uint32_t>(body.size()));
        b.insert(b.end(), body.begin(), body.end());
        if (pad && body.size() % 2) b.push_back(0);
        for (int i = 0; i < 4; ++i)
            b[4 + static_cast<size_t>(i)] = static_cast<uint8_t>((b.size() - 8) >> (8 * i));
        return b;
    };
    // Overwrites four bytes at the offset, lowest byte first.
    auto patched = [&](size_t at, uint32_t v) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
        return b;
    };
    Bytes trailing = good;
    trailing.insert(trailing.end(), {7, 7, 7});
    // One byte is enough: 87 - 8 = 79. The three extra bytes are too few for another chunk header.
    trailing[4] = static_cast<uint8_t>(trailing.size() - 8);
    Bytes noData = good;
    // Tags are case-sensitive, so "Data" is just another chunk; the same goes for "Fmt " below.
    noData[36] = 'D';
    Bytes noFormat = good;
    noFormat[12] = 'F';
    Bytes bigChunk = withChunk("LIST", {1, 2, 3}, true);
    // The last eight bytes are the size field, the three-byte body and its pad, so this is the
    // size's low byte: 3 becomes 255.
    bigChunk[bigChunk.size() - 8] = 0xFF;
    struct {
        const char* what;
        Bytes file;
        bool fits;
    } cases[] = {
        {"plain", good, true},
        {"odd chunk with its pad byte", withChunk("LIST", {1, 2, 3}, true), true},
        {"odd chunk last, pad byte missing", withChunk("LIST", {1, 2, 3}, false), true},
        {"a few bytes after the last chunk", trailing, true},
        {"RIFF size 0", patched(4, 0), true},
        {"RIFF size beyond the file", patched(4, 0xFFFFFFF0), true},
        {"data size beyond the file", HugeDataWav(0, 0xA0000000), false},
        {"data size one beyond", patched(40, 41), false},
        {"format size beyond the file", patched(16, 0xFFFFFF00), false},
        {"chunk after data beyond the file", bigChunk, false},
        {"no data chunk", noData, false},
        {"no format chunk", noFormat, false},
        {"not WAVE", patched(8, 0x45564157 + 1), false},
        {"header only", Bytes(good.begin(), good.begin() + 12), false},
        {"empty", {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cantrel::WaveChunksFit(c.file), c.fits) << c.what;
    // The RIFF size ends the walk: what lies behind it is not looked at.
    Bytes shortRiff = bigChunk;
    // 84 - 8 = 76 ends the RIFF just where the oversized chunk begins, so the file that failed
    // above now passes.
    for (int i = 0; i < 4; ++i)
        shortRiff[4 + static_cast<size_t>(i)] = static_cast<uint8_t>((good.size() - 8) >> (8 * i));
    EXPECT_TRUE(cantrel::WaveChunksFit(shortRiff));
}

TEST(MidiLengthInTicks, MeasuresTheLongestTrackAndRejectsMalformedFiles) {
    Bytes noEnd = MakeMidi(96);
    // Takes off the end event with its delta; the size field goes down with it from 22 to 18, so
    // the track is still whole.
    noEnd.resize(noEnd.size() - 4);
    noEnd[21] = static_cast<uint8_t>(noEnd[21] - 4); // track stops after the note-off
    Bytes runningFirst = TwoTrackMidi();
    // Headers and the first track fill bytes 0 to 33 and the delta is at 34, so 35 held the
    // note-on status. A data byte there has no earlier status to continue.
    runningFirst[35] = 60; // the second track's first status byte is missing
    struct {
        const char* what;
        Bytes file;
        int64_t ticks;
    } cases[] = {
        {"one note", MakeMidi(96), 96},
        {"long delta", MakeMidi(0x1FFFFF), 0x1FFFFF},
        {"two tracks, running status", TwoTrackMidi(), 300},
        {"foreign chunk skipped", MidiWithForeignChunk(), 96},
        {"track without its end event", noEnd, 96},
        {"running status with nothing to run", runningFirst, -1},
        {"empty", {}, -1},
        {"header only", Bytes(noEnd.begin(), noEnd.begin() + 14), -1},
    };
    // A file's length is that of its longest track: in the two-track piece 0x81 0x00 is 128 and
    // 0x81 0x2C is 172, together 300 against 10. A malformed file gives -1, which cannot be
    // mistaken for a length.
    for (const auto& c : cases)
        EXPECT_EQ(cantrel::MidiLengthInTicks(c.file), c.ticks) << c.what;
}
