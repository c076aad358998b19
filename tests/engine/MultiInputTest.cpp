/*
 * Drives TMultiInput through a fake clock and a fake key mirror and compares its held, pressed and
 * repeated buttons, its direction and its joystick limits with fixed expectations. A test changes
 * the mirror, lets a sample gather what changed, and then calls Update, which turns the gathered
 * samples into one frame's answers. Most of the tests sample by hand, so the exact order of key
 * changes, samples and updates is under their control. The last tests let the input run its own
 * sampler thread, and there they poll real time with a deadline, since the moment of a sample
 * can't be foreseen.
 */
#include "engine/MultiInput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/NullClock.h"
#include "platform/NullKeyMirror.h"

namespace {

// The masks are ORed together below, because one key may stand for several buttons: numpad 2 is
// both down and digit 2.
constexpr uint32_t B(int button) {
    return ButtonBit(button);
}

// The order of the members matters: the mirror takes the clock's address and the input takes both,
// so each must be built before its user and outlive it.
struct Input {
    NullClock clock;
    NullKeyMirror keys{&clock};
    TMultiInput input{&keys, &clock, TMultiInput::smManual};
    // One frame: a sample with the keys as they are, then the frame's update.
    void Frame() {
        // Sampling comes first, or the update would report the state from before the latest key
        // changes.
        input.Sample();
        input.Update();
    }
};

TEST(MultiInput, DefaultKeysGiveTheirButtons) {
    const struct {
        int key;
        uint32_t buttons;
    } cases[] = {
        {vk::Down, B(mbDown)},
        {vk::Numpad0 + 2, B(mbDown) | B(mbDigit0 + 2)},
        {'J', B(mbDown)},
        {vk::Left, B(mbLeft)},
        {'H', B(mbLeft)},
        {vk::Numpad0 + 6, B(mbRight) | B(mbDigit0 + 6)},
        {'K', B(mbUp)},
        {vk::Space, B(mbDecision)},
        {vk::Return, B(mbDecision)},
        {'Z', B(mbDecision)},
        {vk::Escape, B(mbCancel)},
        {vk::Numpad0, B(mbCancel) | B(mbDigit0)},
        {vk::Insert, B(mbCancel)},
        {'N', B(mbCancel)},
        {'7', B(mbDigit0 + 7)},
        {vk::Add, B(mbPlus)},
        {vk::Subtract, B(mbMinus)},
        {vk::Multiply, B(mbMultiply)},
        {vk::Divide, B(mbDivide)},
        {vk::Decimal, B(mbDecimal)},
        {vk::LButton, B(mbMouseLeft)},
        {vk::RButton, B(mbMouseRight)},
        {vk::LShift, B(mbShift)},
        {vk::RControl, B(mbCtrl)},
        {'A', 0},
        {vk::F12, 0},
    };
    Input in;
    // An empty slot in the middle of a button's keys doesn't end the list: slot 2 is 0, yet 'Z' in
    // slot 3 still gives decision in the cases below.
    EXPECT_EQ(in.input.KeyMap[mbDecision][2], 0u);
    EXPECT_EQ(in.input.KeyMap[mbDecision][3], static_cast<uint32_t>('Z'));
    for (const auto& c : cases) {
        in.keys.SetKey(c.key, true);
        in.Frame();
        EXPECT_EQ(in.input.Held(), c.buttons) << "key " << std::hex << c.key;
        EXPECT_EQ(in.input.Pressed(), c.buttons) << "key " << std::hex << c.key;
        // The release needs a frame of its own, so that the next case starts with nothing held and
        // its key counts as a new press.
        in.keys.SetKey(c.key, false);
        in.Frame();
    }
    // With the map emptied, Space, which gave decision above, gives nothing.
    in.input.ClearKeys();
    in.keys.SetKey(vk::Space, true);
    in.Frame();
    EXPECT_EQ(in.input.Held(), 0u);
}

TEST(MultiInput, APressBetweenFramesIsPressedButNotHeld) {
    Input in;
    in.keys.SetKey('Z', true);
    // Two samples go into one update. The first sees the key down and the second sees it up, so
    // the press is kept while the held state follows the later sample. A button that isn't held at
    // the update doesn't repeat either.
    in.input.Sample();
    in.keys.SetKey('Z', false);
    in.input.Sample();
    in.input.Update();
    EXPECT_EQ(in.input.Pressed(), B(mbDecision));
    EXPECT_EQ(in.input.Held(), 0u);
    EXPECT_EQ(in.input.Repeated(), 0u);
    // The update before this one used up the press, so a second update without a new sample
    // reports none.
    in.input.Update();
    EXPECT_EQ(in.input.Pressed(), 0u);
}

// A key pressed and released before the sampler looks, as a short tap or a busy main thread
// handling both events at once leaves it, still counts as one press, though never as held.
TEST(MultiInput, ATapBetweenTwoSamplesIsPressedOnce) {
    const struct {
        int key;
        uint32_t buttons;
    } cases[] = {
        {'Z', B(mbDecision)},
        {vk::Numpad0, B(mbCancel) | B(mbDigit0)},
        {vk::LButton, B(mbMouseLeft)},
        {vk::RShift, B(mbShift)},
    };
    Input in;
    for (const auto& c : cases) {
        in.keys.SetKey(c.key, true);
        // No sample falls between down and up, so the level of the key alone would show nothing;
        // the press has to be remembered until the next sample.
        in.keys.SetKey(c.key, false);
        in.Frame();
        EXPECT_EQ(in.input.Pressed(), c.buttons) << "key " << std::hex << c.key;
        EXPECT_EQ(in.input.Held(), 0u);
        EXPECT_EQ(in.input.Repeated(), 0u);
        in.Frame();
        EXPECT_EQ(in.input.Pressed(), 0u) << "key " << std::hex << c.key;
    }
    // Let go and pressed again between two samples: a second press.
    in.keys.SetKey(vk::Space, true);
    // The first frame takes the press and the second shows that holding alone isn't one. What
    // follows can then come only from the release and new press between two samples, which also
    // starts the repeat again.
    in.Frame();
    in.Frame();
    EXPECT_EQ(in.input.Pressed(), 0u);
    in.keys.SetKey(vk::Space, false);
    in.keys.SetKey(vk::Space, true);
    in.Frame();
    EXPECT_EQ(in.input.Pressed(), B(mbDecision));
    EXPECT_EQ(in.input.Repeated(), B(mbDecision));
    in.keys.SetKey(vk::Space, false);
    // With Alt held a tap is no press either; taps while inactive are dropped.
    in.keys.SetKey(vk::LMenu, true);
    in.keys.SetKey('Z', true);
    in.keys.SetKey('Z', false);
    in.Frame();
    EXPECT_EQ(in.input.Pressed(), 0u);
    in.keys.SetKey(vk::LMenu, false);
    // One frame runs while inactive and one after the return, to show that the tap isn't merely
    // put off until the program is active again.
    in.keys.SetActive(false);
    in.keys.SetKey('Z', true);
    in.keys.SetKey('Z', false);
    in.Frame();
    in.keys.SetActive(true);
    in.Frame();
    EXPECT_EQ(in.input.Pressed(), 0u);
}

// A button goes down only when none of its keys held it: a second key of a held button, tapped or
// held, is no new press, and the repeat goes on counting.
TEST(MultiInput, AnotherKeyOfAHeldButtonIsNoNewPress) {
    // The last column is what the added key brings that wasn't held before. Numpad 2 on top of
    // Down yields digit 2 alone, since down is already held, while Return on top of Space yields
    // nothing.
    const struct {
        int held, added;
        uint32_t pressed;
    } cases[] = {
        {vk::Space, vk::Return, 0},
        {'Z', vk::Space, 0},
        {vk::Down, vk::Numpad0 + 2, B(mbDigit0 + 2)},
        {vk::Escape, vk::Numpad0, B(mbDigit0)},
        {vk::LShift, vk::RShift, 0},
        {vk::LButton, vk::RButton, B(mbMouseRight)},
    };
    for (const auto& c : cases) {
        for (bool tap : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << std::hex << c.held << " + " << c.added << (tap ? " tapped" : ""));
            Input in;
            in.keys.SetKey(c.held, true);
            // Three frames put the first key's own press well behind, so it can't show up in the
            // checks that follow.
            for (int f = 0; f < 3; ++f)
                in.Frame();
            in.keys.SetKey(c.added, true);
            if (tap) in.keys.SetKey(c.added, false);
            in.Frame();
            EXPECT_EQ(in.input.Pressed(), c.pressed);
            // Let go, pressed and let go between two samples while the other key holds the button.
            in.keys.SetKey(c.added, false);
            // A button that belongs to the added key alone, such as digit 2, was let go and is
            // pressed anew, so the expected mask is the same as before. A shared button stays down
            // through the other key and isn't.
            in.keys.SetKey(c.added, true);
            in.keys.SetKey(c.added, false);
            in.Frame();
            EXPECT_EQ(in.input.Pressed(), c.pressed);
        }
    }
    // The joystick's decision held, a key of decision pressed.
    Input in;
    in.keys.AttachJoystick(TJoystickCaps{0, 65535, 0, 65535});
    in.keys.SetJoystick({32768, 32768, 1});
    // Had Return counted as a new press at frame 10, the repeat would have started over there,
    // giving 1, 10 and next 33 instead of 1 and 24.
    std::vector<int> repeats;
    for (int f = 1; f <= 24; ++f) {
        if (f == 10) in.keys.SetKey(vk::Return, true);
        in.Frame();
        if (f == 10) {
            EXPECT_EQ(in.input.Pressed(), 0u);
        }
        if (in.input.IsRepeated(mbDecision)) repeats.push_back(f);
    }
    EXPECT_EQ(repeats, (std::vector<int>{1, 24}));
}

// Runs the frames with the keys as the caller left them and collects those on which the button
// repeats. Counting starts at 1 in each call, so a key set just before the call is pressed on
// frame 1.
std::vector<int> RepeatFrames(Input& in, int button, int frames) {
    std::vector<int> at;
    for (int f = 1; f <= frames; ++f) {
        in.Frame();
        if (in.input.IsRepeated(button)) at.push_back(f);
    }
    return at;
}

TEST(MultiInput, HeldButtonRepeatsOnItsPressThenEveryFourthFrameFromThe24th) {
    Input in;
    in.keys.SetKey(vk::Space, true);
    // The press itself is frame 1, the first repeat comes 23 frames later, and from then on the
    // gap is 4: 24, 28, 32, 36, 40.
    EXPECT_EQ(RepeatFrames(in, mbDecision, 40), (std::vector<int>{1, 24, 28, 32, 36, 40}));
    // Released, the count stands still; pressed again it starts over.
    in.keys.SetKey(vk::Space, false);
    EXPECT_TRUE(RepeatFrames(in, mbDecision, 10).empty());
    in.keys.SetKey(vk::Space, true);
    EXPECT_EQ(RepeatFrames(in, mbDecision, 24), (std::vector<int>{1, 24}));
}

// One button at a time carries the repeat. Down and Right arrive in the same frame and Right gets
// it; Left, pressed a frame later, takes it although the other two are still held.
TEST(MultiInput, TheHighestNewButtonRepeats) {
    Input in;
    in.keys.SetKey(vk::Down, true);
    in.keys.SetKey(vk::Right, true);
    in.Frame();
    EXPECT_EQ(in.input.Repeated(), B(mbRight));
    // A later press of a lower button takes the repeat over.
    in.keys.SetKey(vk::Left, true);
    in.Frame();
    EXPECT_EQ(in.input.Repeated(), B(mbLeft));
}

// Directions are numbered as on a numeric keypad: 2 down, 4 left, 6 right, 8 up. The steps share
// one input and build on each other: Up added to Left gives 8, while Right added to Up gives 6.
// Opposite keys cancel out, so Left and Right with Up give plain 8.
TEST(MultiInput, DirectionFavoursTheAxisPressedLater) {
    Input in;
    const struct {
        std::vector<int> down;
        int direction;
    } steps[] = {
        {{}, 0},
        {{vk::Left}, 4},
        {{vk::Left, vk::Up}, 8},
        {{vk::Left}, 4},
        {{vk::Up}, 8},
        {{vk::Up, vk::Right}, 6},
        {{vk::Down}, 2},
        {{vk::Left, vk::Right}, 0},
        {{vk::Left, vk::Right, vk::Up}, 8},
        {{vk::Up, vk::Down}, 0},
    };
    for (const auto& s : steps) {
        // No frame runs between this release and the presses below, so a key that is part of both
        // steps is never sampled as up.
        in.keys.ReleaseAll();
        for (int k : s.down)
            in.keys.SetKey(k, true);
        in.Frame();
        EXPECT_EQ(in.input.Direction(), s.direction) << "step with " << s.down.size() << " keys";
    }
}

// Return and Left are looked up in the key map and vanish while Alt is down; the mouse button,
// Shift and Ctrl still come through.
TEST(MultiInput, AltHidesTheKeyMapButNotMouseShiftOrCtrl) {
    Input in;
    in.keys.SetKey(vk::LMenu, true);
    for (int k : {vk::Return, vk::Left, vk::LButton, vk::LShift, vk::LControl})
        in.keys.SetKey(k, true);
    in.Frame();
    EXPECT_EQ(in.input.Held(), B(mbMouseLeft) | B(mbShift) | B(mbCtrl));
}

TEST(MultiInput, InactiveApplicationSeesNothing) {
    Input in;
    in.keys.SetKey(vk::Space, true);
    in.Frame();
    ASSERT_EQ(in.input.Held(), B(mbDecision));
    in.keys.SetActive(false);
    in.keys.SetKey('X', true);
    // A sample without an update is enough to clear the state once the program is inactive, so the
    // three checks below come before Update.
    in.input.Sample();
    EXPECT_EQ(in.input.Held(), 0u);
    EXPECT_EQ(in.input.Pressed(), 0u);
    EXPECT_EQ(in.input.Repeated(), 0u);
    in.input.Update();
    EXPECT_EQ(in.input.Held(), 0u);
    EXPECT_EQ(in.input.Pressed(), 0u);
    // Keys still held when the program comes back count as new presses.
    in.keys.SetActive(true);
    // Space was held before the switch and 'X' went down during it. Losing the focus emptied the
    // held state, so both look new: decision and cancel.
    in.Frame();
    EXPECT_EQ(in.input.Pressed(), B(mbDecision) | B(mbCancel));
}

TEST(MultiInput, FlushDropsPressesButNotHeldButtons) {
    Input in;
    in.keys.SetKey(vk::Escape, true);
    in.input.Sample();
    // Flush is called with a gathered press waiting and no update in between. The press is gone,
    // but the key is still down, so cancel stays held.
    in.input.Flush();
    EXPECT_EQ(in.input.Pressed(), 0u);
    EXPECT_EQ(in.input.Repeated(), 0u);
    EXPECT_EQ(in.input.Held(), B(mbCancel));
}

TEST(MultiInput, JoystickAxesAndButtons) {
    NullClock clock;
    NullKeyMirror keys{&clock};
    keys.AttachJoystick(TJoystickCaps{0, 65535, 0, 65535});
    TMultiInput input{&keys, &clock, TMultiInput::smManual};
    // For the range 0 to 65535 the limits lie 8191 on either side of the centre, 32767. They are
    // known straight after construction, because the pad was attached before it.
    EXPECT_EQ(input.JoyXLow(), 24576u);
    EXPECT_EQ(input.JoyXHigh(), 40958u);
    EXPECT_FALSE(input.SlowJoystick());
    // The limits themselves still count as centred: X 24576 and Y 40958 give nothing, while 24575
    // is left and 40959 is right. The third number is a set of bits, of which 1 and 4 mean
    // decision, 2 means cancel and 8 has no button.
    const struct {
        TJoystickState state;
        uint32_t buttons;
    } cases[] = {
        {{32768, 32768, 0}, 0},
        {{24575, 32768, 0}, B(mbLeft)},
        {{24576, 40958, 0}, 0},
        {{40959, 32768, 0}, B(mbRight)},
        {{32768, 0, 0}, B(mbUp)},
        {{32768, 65535, 0}, B(mbDown)},
        {{32768, 32768, 1}, B(mbDecision)},
        {{32768, 32768, 4}, B(mbDecision)},
        {{32768, 32768, 2}, B(mbCancel)},
        {{32768, 32768, 8}, 0},
    };
    for (const auto& c : cases) {
        keys.SetJoystick(c.state);
        input.Sample();
        input.Update();
        EXPECT_EQ(input.Held(), c.buttons) << c.state.X << "," << c.state.Y << " buttons " << c.state.Buttons;
    }
    keys.SetJoystickFailing(true);
    input.Sample();
    input.Update();
    EXPECT_EQ(input.Held(), 0u);
}

// A pad plugged in after start-up must not walk the party right and down for ever.
TEST(MultiInput, PadsPluggedInLaterAreCalibratedAndUnpluggingReleasesThem) {
    NullClock clock;
    NullKeyMirror keys{&clock};
    TMultiInput input{&keys, &clock, TMultiInput::smManual};
    auto held = [&](const TJoystickState& state) {
        keys.SetJoystick(state);
        input.Sample();
        input.Update();
        return input.Held();
    };
    keys.AttachJoystick(TJoystickCaps{0, 65535, 0, 65535});
    // The pad appeared after construction, so its limits have to be worked out by the time this
    // first sample is read.
    EXPECT_EQ(held({32768, 32768, 0}), 0u);
    EXPECT_EQ(input.JoyXLow(), 24576u);
    EXPECT_EQ(input.JoyYHigh(), 40958u);
    EXPECT_EQ(held({65535, 32768, 1}), B(mbRight) | B(mbDecision));
    keys.DetachJoystick();
    EXPECT_EQ(held({65535, 32768, 1}), 0u);
    // Another pad, with ranges of its own.
    keys.AttachJoystick(TJoystickCaps{0, 255, 0, 255});
    // Against the first pad's limits 127 would lie far below 24576 and read as left and up.
    // Nothing held shows that the new range, with its low limit of 96, has replaced the old one.
    EXPECT_EQ(held({127, 127, 0}), 0u);
    EXPECT_EQ(input.JoyXLow(), 96u);
    EXPECT_EQ(held({0, 255, 2}), B(mbLeft) | B(mbDown) | B(mbCancel));
}

TEST(MultiInput, ASlowJoystickIsNeverRead) {
    NullClock clock;
    NullKeyMirror keys{&clock};
    keys.AttachJoystick(TJoystickCaps{0, 65535, 0, 65535});
    // If it were read, this state would give left, up and decision, so an empty held mask below
    // means something.
    keys.SetJoystick(TJoystickState{0, 0, 1});
    keys.SetJoystickReadCost(9); // 60 polls take 540 ms
    TMultiInput input{&keys, &clock, TMultiInput::smManual};
    EXPECT_TRUE(input.SlowJoystick());
    // Taken after construction, so that reads spent on finding out the pad's speed don't count
    // against the test.
    const int reads = keys.JoystickReads();
    input.Sample();
    input.Update();
    EXPECT_EQ(keys.JoystickReads(), reads);
    EXPECT_EQ(input.Held(), 0u);
}

TEST(MultiInput, SamplingOnEachUpdateFollowsKeysScriptedPerFrame) {
    NullClock clock;
    NullKeyMirror keys{&clock};
    keys.ScriptFrames('Z', 3, 2);
    TMultiInput input{&keys, &clock, TMultiInput::smEachUpdate};
    std::vector<int> held, pressed;
    // The clock is moved to a target worked out from the frame number, so rounding doesn't add up:
    // 17, 34, 51, then 67 ms. Without the extra millisecond, 1000 / 60 rounds down to 16, which
    // still belongs to frame 0.
    for (int frame = 0; frame < 8; ++frame) {
        input.Update();
        if (input.IsHeld(mbDecision)) held.push_back(frame);
        if (input.IsPressed(mbDecision)) pressed.push_back(frame);
        // To a millisecond into the next frame.
        clock.Advance((frame + 1) * 1000 / 60 + 1 - clock.Milliseconds());
    }
    EXPECT_EQ(held, (std::vector<int>{3, 4}));
    EXPECT_EQ(pressed, (std::vector<int>{3}));
}

TEST(MultiInput, TheSamplerThreadGathersPresses) {
    NullClock clock;
    NullKeyMirror keys{&clock};
    TMultiInput input{&keys, &clock};
    keys.SetKey('Z', true);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    uint32_t pressed = 0;
    while (!(pressed & B(mbDecision)) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        input.Update();
        // The thread may sample at any moment and a press is reported by a single update, so the
        // masks are gathered over the loop.
        pressed |= input.Pressed();
    }
    EXPECT_EQ(pressed, B(mbDecision));
    EXPECT_TRUE(input.IsHeld(mbDecision));
}

// Polls until the condition holds, for at most five seconds.
template <typename F> bool Eventually(F&& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The sampler thread sleeps while nothing changes, and every change wakes it: a tap, a release, the
// focus going, a pad's move; keys scripted on the clock are read every 10 ms.
TEST(MultiInput, TheSamplerThreadWakesForEveryChangeAndOnlyThen) {
    NullClock clock;
    NullKeyMirror keys{&clock};
    TMultiInput input{&keys, &clock};
    ASSERT_TRUE(Eventually([&] { return input.SampleCount() >= 1; }));
    // Taken after the first sample, so that the thread's start isn't mistaken for a wake-up during
    // the 60 ms of quiet that follow.
    const uint64_t idle = input.SampleCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(input.SampleCount(), idle);

    auto frame = [&] { input.Update(); };
    keys.SetKey('Z', true);
    keys.SetKey('Z', false);
    // The count is tested first, so no frame runs until the thread has woken. The comma then runs
    // a frame and looks at once for its press, which the next frame would no longer show.
    ASSERT_TRUE(
        Eventually([&] { return input.SampleCount() > idle && (frame(), input.IsPressed(mbDecision)); }));
    EXPECT_EQ(input.Held(), 0u);

    keys.SetKey(vk::Left, true);
    ASSERT_TRUE(Eventually([&] { return frame(), input.Held() == B(mbLeft); }));
    EXPECT_EQ(input.Direction(), 4);
    keys.SetKey(vk::Left, false);
    ASSERT_TRUE(Eventually([&] { return frame(), input.Held() == 0u; }));

    keys.SetKey(vk::Space, true);
    ASSERT_TRUE(Eventually([&] { return frame(), input.Held() == B(mbDecision); }));
    keys.SetActive(false);
    ASSERT_TRUE(Eventually([&] { return frame(), input.Held() == 0u; }));
    keys.SetActive(true);
    ASSERT_TRUE(Eventually([&] { return frame(), input.Pressed() == B(mbDecision); }));
    // This release isn't waited for; the exact comparison after the pad's move can't hold until it
    // has been sampled too.
    keys.SetKey(vk::Space, false);

    keys.AttachJoystick(TJoystickCaps{0, 65535, 0, 65535});
    keys.SetJoystick(TJoystickState{32768, 32768, 0});
    keys.SetJoystick(TJoystickState{65535, 32768, 2});
    ASSERT_TRUE(Eventually([&] { return frame(), input.Held() == (B(mbRight) | B(mbCancel)); }));
    keys.DetachJoystick();
    ASSERT_TRUE(Eventually([&] { return frame(), input.Held() == 0u; }));

    // A scripted key makes no call that could wake the thread, so its timed reading has to notice
    // it: three more samples must arrive with nothing else changing.
    keys.Script('X', 0, 1000);
    const uint64_t scripted = input.SampleCount();
    EXPECT_TRUE(Eventually([&] { return input.SampleCount() >= scripted + 3; }));
    frame();
    EXPECT_TRUE(input.IsHeld(mbCancel));
}

} // namespace
