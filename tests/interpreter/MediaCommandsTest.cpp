// Music, sound, movie and key-input commands.
#include <filesystem>

#include "engine/HelperUtils.h"
#include "tests/interpreter/CommandFixture.h"

using namespace scriptertest;

namespace {

using Names = std::vector<std::string>;

// Fixture for commands whose effect shows in the recorded engine calls. It adds only a way to put
// asset files under the test's folder, where the music lookup finds them.
class MediaCommandTest : public CommandTest {
  protected:
    // Writes the bytes as they are, creating the sub-folder first. The tests pass just a header
    // tag, MThd for MIDI or RIFF for wave, because they check calls and files' kinds and not the
    // sound itself.
    void WriteAsset(const std::string& sub, const std::string& file, const std::string& bytes) const {
        std::filesystem::create_directories(folder + sub);
        writer::WriteBytes(folder + sub + "/" + file, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
};

} // namespace

TEST_F(MediaCommandTest, PlayMusicAndTheMemorizedMusic) {
    WriteAsset("Music", "town.mid", "MThd");
    // The play call gets the full path with the extension that was found, and the four parameters
    // then follow in order, one call each: 1500, 80, 110 and 40.
    Run({Cmd(11510, {1500, 80, 110, 40}, 0, "town")});
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].name, "CantrelPlayMusic");
    EXPECT_EQ(calls[0].args[0], folder + "Music/town.mid");
    EXPECT_EQ(calls[1].name, "CantrelFadeInMusic");
    EXPECT_EQ(calls[1].args[0], "1500");
    EXPECT_EQ(calls[2].args[0], "80");
    EXPECT_EQ(calls[3].args[0], "110");
    EXPECT_EQ(calls[4].args[0], "40");

    // Memorize, fade out over 700, then play the memorized music. The call list goes on from the
    // first run, whose five calls hold indexes 0 to 4, so these begin at 5.
    Run({Cmd(11530), Cmd(11520, {700}), Cmd(11540)});
    const auto after = Calls();
    ASSERT_GE(after.size(), 8u);
    EXPECT_EQ(after[5].name, "CantrelFadeOutMusic");
    EXPECT_EQ(after[5].args[0], "700");
    // The memorized music starts again without its fade-in.
    EXPECT_EQ(after[6].name, "CantrelPlayMusic");
    EXPECT_EQ(after[7].name, "CantrelFadeInMusic");
    EXPECT_EQ(after[7].args[0], "0");
    EXPECT_EQ(GameSystem->rememberedMusic.fileName, "town");
}

TEST_F(MediaCommandTest, SoundOffStopsEverySoundAndPlaysNothing) {
    // The name "(OFF)" is a request to stop sounds, so the other three parameters must not lead to
    // a play call.
    Run({Cmd(11550, {90, 100, 50}, 0, "(OFF)")});
    EXPECT_EQ(CallNames(), Names({"CantrelStopSound"}));
    ClearCalls();
    Run({Cmd(11550, {90, 120, 30}, 0, "bell")});
    const auto calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "CantrelPlaySoundEx");
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{ProgramFolder + "bell", "90", "120", "30"}));
}

TEST_F(MediaCommandTest, MovieStopsAndRestartsWaveMusicOnly) {
    WriteAsset("Music", "song.mid", "MThd");
    WriteAsset("Music", "rain.wav", "RIFF");
    GameSystem->PlayMusic(GameSystem->currentMusic, false);
    TOrvMusic midi;
    midi.fileName = "song";
    GameSystem->PlayMusic(midi, false);
    ClearCalls();
    Run({Cmd(11560, {0, 0, 0, 320, 240}, 0, "intro")});
    // MIDI music is left alone: the wave device is closed and opened again around the movie, its
    // four sounds are reserved anew, and no music call is made.
    Names names = CallNames();
    EXPECT_EQ(names.front(), "CantrelTermWave");
    EXPECT_EQ(std::count(names.begin(), names.end(), "CantrelPlayMusic"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "CantrelInitWave"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "CantrelReserveSound"), 4);

    TOrvMusic wave;
    wave.fileName = "rain";
    GameSystem->PlayMusic(wave, false);
    ClearCalls();
    Run({Cmd(11560, {0, 0, 0, 320, 240}, 0, "intro")});
    // Wave music has to be faded out before the wave device closes, and is then played once more.
    // The stored fade-in becomes 0 so that it returns at once.
    names = CallNames();
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(names[0], "CantrelFadeOutMusic");
    EXPECT_EQ(names[1], "CantrelTermWave");
    EXPECT_EQ(std::count(names.begin(), names.end(), "CantrelPlayMusic"), 1);
    EXPECT_EQ(GameSystem->currentMusic.fadeIn, 0);
}

TEST_F(MediaCommandTest, KeyInputWithoutWaitingReadsTheHeldKeys) {
    struct Case {
        std::vector<int> keys;
        std::vector<int32_t> args;
        int32_t expected;
    };
    // The parameters are the target variable, the wait flag, then directions, decision, cancel,
    // numbers and arithmetic, and last the time variable and timing flag. Return with 4 gives 14
    // when numbers are accepted and 5 when the shorter form leaves them out; Escape gives 0 while
    // cancel is off.
    const Case cases[] = {
        {{}, {5, 0, 1, 1, 1, 1, 1, 0, 0}, 0},    {{vk::Return, '4'}, {5, 0, 1, 1, 1, 1, 1, 0, 0}, 14},
        {{vk::Return, '4'}, {5, 0, 1, 1, 1}, 5}, {{vk::Left}, {5, 0, 1, 0, 0}, 2},
        {{vk::Escape}, {5, 0, 1, 1, 0}, 0},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that a result of 0 was really stored.
        GameSystem->SetVariable(5, -1);
        for (int k : c.keys)
            p.keys.SetKey(k, true);
        Run({Cmd(11610, c.args)});
        EXPECT_EQ(Var(5), c.expected) << testing::PrintToString(c.keys) << testing::PrintToString(c.args);
        for (int k : c.keys)
            p.keys.SetKey(k, false);
        // A frame with the keys up keeps one case's keys out of the next.
        Frame();
    }
    // One refresh at least for each of the five cases, since each one stores a variable. The
    // second case had turned number keys on, so the flags below also show that a shorter command
    // turns them off again.
    EXPECT_GE(pageRefreshes, 5);
    // With five parameters the number keys and the timing stay off.
    EXPECT_FALSE(interp.acceptNumbers);
    EXPECT_FALSE(interp.timingFlag);
}

// Held directions are read as the frame's 4-way direction: with left held, up added later wins (4) and
// letting go of it gives left again (2); left and right together cancel, leaving down (1).
TEST_F(MediaCommandTest, KeyInputOfHeldDirectionsFollowsTheAxisPressedLater) {
    // Keys stay down from step to step. Left is never released, so the last step holds left, right
    // and down together.
    const struct {
        std::vector<int> down, up;
        int32_t expected;
    } steps[] = {
        {{vk::Left}, {}, 2},
        {{vk::Up}, {}, 4},
        {{}, {vk::Up}, 2},
        {{vk::Right, vk::Down}, {}, 1},
    };
    for (const auto& s : steps) {
        for (int k : s.down)
            p.keys.SetKey(k, true);
        for (int k : s.up)
            p.keys.SetKey(k, false);
        Run({Cmd(11610, {5, 0, 1, 0, 0})});
        EXPECT_EQ(Var(5), s.expected) << s.expected;
    }
}

TEST_F(MediaCommandTest, NewlyPressedKeysTogetherGiveTheLastGroupsHighestCode) {
    struct Case {
        std::vector<int> keys;
        int32_t expected;
    };
    // Groups are read in the order directions, decision, cancel, numbers, arithmetic, and a later
    // group replaces an earlier one. Escape with 3 and 7 goes from 6 to 17, the higher of 13 and
    // 17.
    const Case cases[] = {
        {{vk::Up, vk::Down}, 4},
        {{vk::Left, vk::Right}, 3},
        {{vk::Down, vk::Left}, 2},
        {{vk::Up, vk::Return}, 5},
        {{vk::Return, vk::Escape}, 6},
        {{vk::Escape, '3', '7'}, 17},
        {{'0', vk::Add}, 20},
        {{vk::Add, vk::Divide, vk::Subtract}, 23},
        {{vk::Multiply, vk::Subtract}, 22},
        {{vk::Divide, vk::Decimal}, 24},
    };
    interp.acceptDirections = interp.acceptDecision = interp.acceptCancel = true;
    interp.acceptNumbers = interp.acceptArithmetic = true;
    for (const Case& c : cases) {
        // A sample with the keys up comes first, since only a change from up to down counts as
        // newly pressed.
        input.Sample();
        input.Update();
        for (int k : c.keys)
            p.keys.SetKey(k, true);
        input.Sample();
        input.Update();
        EXPECT_EQ(interp.ReadKeyCode(true), c.expected) << testing::PrintToString(c.keys);
        for (int k : c.keys)
            p.keys.SetKey(k, false);
    }
}

TEST_F(MediaCommandTest, KeyInputWaitIgnoresThePressThatLedThereAndTimesTheWait) {
    p.keys.SetKey(vk::Return, true);
    input.Sample();
    // Waits for the decision key alone, storing the key in variable 5 and the time in variable 6.
    // Return was already down in the sample before, so it does not end the wait.
    Start({Cmd(11610, {5, 1, 0, 1, 0, 0, 0, 6, 1}), SwitchOn(1)});
    Frame();
    EXPECT_TRUE(interp.keyInputWait);
    EXPECT_FALSE(Switch(1));
    p.keys.SetKey(vk::Return, false);
    Frames(30);
    EXPECT_FALSE(Switch(1));
    p.keys.SetKey(vk::Return, true);
    Frame();
    EXPECT_EQ(Var(5), 5);
    // The wait lasts a little over 30 frames, and at six frames to a tenth of a second that rounds
    // down to 5.
    EXPECT_EQ(Var(6), 5);
    EXPECT_TRUE(Switch(1));
}
