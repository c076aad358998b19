/*
 * Drives TSorvikDraw on a fake platform with a virtual clock, so frame times, mode changes and
 * shutdown can be checked to the millisecond without a real screen. The schedule, mode and run
 * tests each build a fresh Display, call Initialize where a window is needed and ResetTiming where
 * the schedule must start at a known moment. Events are queued in advance with the time they fall
 * due, and WaitFrame or Run then moves the clock on to them. Results are read back from the draw
 * object and from the counters and call log of the fake window and clock. The result-code tests at
 * the end need no platform.
 */
#include "engine/SorvikDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <vector>

#include "platform/NullPlatform.h"
#include "tests/support/NullDisplay.h"

namespace {

using Display = TNullDisplay;

TEST(FrameSchedule, SixtyFramesFallDueInEverySecond) {
    Display d;
    d.draw.Initialize();
    // A start away from a whole second shows that the schedule counts from ResetTiming and not
    // from multiples of 1000 on the clock.
    d.p.clock.Advance(5);
    d.draw.ResetTiming();
    const uint32_t base = d.draw.SecondBase();
    // Two full seconds are run to show that rounding does not build up: frame 1 is due at 16.67
    // and released at 17, frame 3 is due at 50 and released at 51, and frame 120 comes out at
    // 2001.
    for (int k = 0; k <= 120; ++k) {
        d.draw.WaitFrame();
        // Released on the first millisecond strictly past B + n x 1000/60.
        ASSERT_EQ(d.draw.GetTime() - base, static_cast<uint32_t>(k * 1000 / 60 + 1)) << "frame " << k;
        // Right after a release the next frame is still nearly a whole interval away. After frame
        // 0 that is (1 - 16.67) / 16.67 = -0.94, which rounds to -1.
        ASSERT_EQ(d.draw.GetLag(), -1);
        // The 60th frame closes the second: the base moves on by exactly 1000 and the count
        // returns to 0. Later due times are taken from the new base, so the fraction in 1000/60 is
        // not summed from second to second.
        if (k == 59) {
            EXPECT_EQ(d.draw.SecondBase(), base + 1000);
            EXPECT_EQ(d.draw.FrameCount(), 0);
        }
    }
    EXPECT_EQ(d.draw.SecondBase(), base + 2000);
}

// A frame due later than the 1 ms sleep would end is waited for in one wake-up, without the sleep; a
// frame due within it, or already late, still sleeps first.
TEST(FrameSchedule, AFrameOnTimeWakesOnceALateOneSleepsFirst) {
    Display d;
    d.draw.Initialize();
    d.draw.ResetTiming();
    const NullClock& clock = d.p.clock;
    // Frame 0 is due at the base itself, which the 1 ms sleep already passes. This one sleep is
    // therefore expected before the counters are noted.
    d.draw.WaitFrame();
    EXPECT_EQ(clock.SleepCalls(), 1u);
    const uint64_t sleeps = clock.SleepCalls(), waits = clock.WaitCalls();
    for (int k = 1; k <= 120; ++k)
        d.draw.WaitFrame();
    EXPECT_EQ(clock.SleepCalls(), sleeps);
    EXPECT_EQ(clock.WaitCalls() - waits, 120u);
    // Counts the waits for frames since the start: the first one and the 120 of the loop.
    EXPECT_EQ(d.draw.FrameWaits(), 121u);
    // Due within the next millisecond: the sleep passes it.
    d.p.clock.Advance(15);
    d.draw.WaitFrame();
    EXPECT_EQ(clock.SleepCalls(), sleeps + 1);
    EXPECT_EQ(clock.WaitCalls() - waits, 120u);
    // Late, within the lag limit: the sleep and then the next frame at once.
    d.p.clock.Advance(100);
    d.draw.WaitFrame();
    EXPECT_EQ(clock.SleepCalls(), sleeps + 2);
    EXPECT_EQ(clock.WaitCalls() - waits, 120u);
}

TEST(FrameSchedule, LagRoundsHalfToEven) {
    Display d(smWindow, 50); // 20 ms a frame
    // Frame 0 falls due at this moment, so the time advanced from here is exactly its lateness.
    d.draw.ResetTiming();
    const struct {
        uint32_t late;
        // Lateness divided by the 20 ms interval, with ties going to the even number: 10 ms is 0.5
        // and gives 0, 30 ms is 1.5 and gives 2, 50 ms is 2.5 and gives 2, 70 ms is 3.5 and gives
        // 4.
        int32_t lag;
    } cases[] = {{0, 0}, {9, 0}, {10, 0}, {11, 1}, {30, 2}, {50, 2}, {70, 4}, {400, 20}};
    uint32_t at = 0;
    for (const auto& c : cases) {
        // The table holds total lateness while the clock moves by differences, so the rows must
        // stay in ascending order. A smaller value after a larger one would wrap the unsigned
        // subtraction.
        d.p.clock.Advance(c.late - at);
        at = c.late;
        EXPECT_EQ(d.draw.GetLag(), c.lag) << c.late << " ms late";
    }
}

TEST(FrameSchedule, RateAndLagLimitsIgnoreBadValues) {
    Display d;
    EXPECT_DOUBLE_EQ(d.draw.FrameInterval(), 1000.0 / 60);
    // A rate of zero or less leaves the earlier rate in force, which also keeps the interval 1000
    // / rate clear of a division by zero.
    d.draw.SetFrameRate(0);
    d.draw.SetFrameRate(-5);
    EXPECT_EQ(d.draw.FrameRate(), 60);
    EXPECT_DOUBLE_EQ(d.draw.FrameInterval(), 1000.0 / 60);
    // The lag limit behaves differently from the rate: a value below 1 becomes 1 and does not keep
    // the earlier limit.
    for (int v : {0, 1, -3}) {
        d.draw.SetMaxLag(v);
        EXPECT_EQ(d.draw.MaxLag(), 1);
    }
    d.draw.SetMaxLag(7);
    EXPECT_EQ(d.draw.MaxLag(), 7);
    // A bare draw object shows the built-in defaults, 20 frames a second and a limit of 4, which
    // the Display fixture replaces with its own settings.
    TSorvikDraw fresh{d.platform};
    EXPECT_EQ(fresh.FrameRate(), 20);
    EXPECT_DOUBLE_EQ(fresh.FrameInterval(), 50.0);
    EXPECT_EQ(fresh.MaxLag(), 4);
}

TEST(FrameSchedule, LagBeyondTheLimitRestartsInsteadOfCatchingUp) {
    Display d;
    d.draw.Initialize();
    d.draw.ResetTiming();
    const uint32_t base = d.draw.SecondBase();
    // 18 frames behind: within the limit, the waits return at once to catch up.
    d.p.clock.Advance(300);
    d.draw.WaitFrame();
    EXPECT_EQ(d.draw.SecondBase(), base);
    // The 1 ms sleep is taken even when late, hence 301. The lag is then 301 / 16.67, about 18,
    // and the base stays where it was.
    EXPECT_EQ(d.draw.GetTime() - base, 301u);
    EXPECT_EQ(d.draw.FrameCount(), 1);
    // 30 frames behind: the schedule starts again from now.
    d.p.clock.Advance(200);
    d.draw.WaitFrame();
    // The new base is read after the sleep: 301 + 200 + 1 = 502. Frame 0 of the new schedule is
    // due at that moment and is released 1 ms later, at 503, so the frame count is 1 again.
    EXPECT_EQ(d.draw.SecondBase(), base + 502);
    EXPECT_EQ(d.draw.GetTime() - base, 503u);
    EXPECT_EQ(d.draw.FrameCount(), 1);
}

// At 60 frames a second and the game's limit of 20: 334 ms late is a lag of 20 (20.04), still caught
// up; 350 ms is 21 frames and restarts the schedule.
TEST(FrameSchedule, ALagOfExactlyTheLimitStillCatchesUp) {
    // The times are 1 ms short of the lateness that is judged, because WaitFrame sleeps 1 ms
    // before it compares the lag with the limit. The same millisecond appears in the expected base
    // of the restarting row.
    const struct {
        uint32_t late;
        bool restarts;
    } cases[] = {{333, false}, {349, true}};
    for (const auto& c : cases) {
        Display d;
        d.draw.Initialize();
        d.draw.ResetTiming();
        const uint32_t base = d.draw.SecondBase();
        d.p.clock.Advance(c.late);
        d.draw.WaitFrame();
        EXPECT_EQ(d.draw.SecondBase(), c.restarts ? base + c.late + 1 : base) << c.late;
        EXPECT_EQ(d.draw.FrameCount(), 1) << c.late;
    }
}

TEST(FrameSchedule, AWaitHeldUpForMoreThanTwoFramesRestarts) {
    Display d;
    d.draw.Initialize();
    d.draw.ResetTiming();
    d.draw.WaitFrame(); // 1 ms
    // The frame due at 16.67 would be released at 17; 40 ms of delay makes it 57. A lag of 40 ms
    // rounds to just 2 frames, far below the limit of 20, so it is the separate rule for a held-up
    // wait that restarts the schedule here.
    d.p.clock.InjectLag(10, 40);
    d.draw.WaitFrame(); // starts at 2, held up until 57
    EXPECT_EQ(d.draw.SecondBase(), d.draw.GetTime());
    // Unlike a restart for lag, this one returns at once without counting a frame, so the next
    // wait begins with frame 0 of the new schedule.
    EXPECT_EQ(d.draw.FrameCount(), 0);
}

TEST(FrameSchedule, InactiveApplicationHoldsAndResumesWithAFreshSchedule) {
    Display d;
    d.draw.Initialize();
    d.draw.ResetTiming();
    d.p.keys.SetActive(false);
    TPlatformEvent focus;
    focus.Kind = TEventKind::FocusGained;
    // The focus event is the one thing that can end the hold. The base becomes 500, the moment it
    // arrives, so the time spent inactive is not counted as lag, and frame 0 follows at 501.
    d.p.events.Push(focus, 500);
    d.draw.WaitFrame();
    EXPECT_EQ(d.draw.GetTime(), 501u);
    EXPECT_EQ(d.draw.SecondBase(), 500u);
    EXPECT_TRUE(d.draw.ApplicationActive());
}

TEST(FrameSchedule, ShallowDesktopHoldsTheGameAndDrawsNothing) {
    Display d;
    d.draw.Initialize();
    // The depth changes after Initialize, so this passes only if Present and WaitFrame look at the
    // desktop again when they are called.
    d.p.window.Depth = 8;
    const int64_t before = d.p.window.PresentCount;
    d.draw.Present();
    EXPECT_EQ(d.p.window.PresentCount, before);
    d.draw.ResetTiming();
    // Nothing wakes the wait: the virtual clock reports the endless wait.
    EXPECT_THROW(d.draw.WaitFrame(), std::logic_error);
}

struct ModeCase {
    TScreenMode mode;
    bool zoom;
    bool refuseLow;
    // Edges, not a size: left, top, right, bottom within the mode's area.
    TScreenRect dest;
    int32_t modeWidth, modeHeight;
};

class DestinationRect : public testing::TestWithParam<ModeCase> {};

TEST_P(DestinationRect, FollowsModeZoomAndAvailableResolution) {
    const ModeCase c = GetParam();
    Display d(c.mode);
    d.draw.SetScreenZoom(c.zoom);
    if (c.refuseLow) d.p.window.RefusedFullScreenSizes.push_back({320, 240});
    d.draw.Initialize();
    EXPECT_EQ(d.draw.DestRect(), c.dest);
    EXPECT_EQ(d.p.window.FullScreen, c.mode == smFullScreen);
    EXPECT_EQ(d.p.window.ModeWidth, c.modeWidth);
    EXPECT_EQ(d.p.window.ModeHeight, c.modeHeight);
    // Tells whether 320x240 is usable, not which size is set: it is also true for a zoomed window
    // of 640x480.
    EXPECT_EQ(d.draw.LowResolution(), c.mode == smWindow || !c.refuseLow);
    d.draw.Present();
    // The picture handed over stays 320x240 in each row of the table; zoom is expressed by the
    // destination rectangle alone.
    EXPECT_EQ(d.p.window.Last.Dest, c.dest);
    EXPECT_EQ(d.p.window.Last.Width, 320);
    EXPECT_EQ(d.p.window.Last.Height, 240);
}

// In full screen, zoom matters only when 320x240 is refused. The picture then fills 640x480, or
// sits centred at (640 - 320) / 2 = 160 and (480 - 240) / 2 = 120. When the low mode is available,
// it fills the screen with or without zoom.
INSTANTIATE_TEST_SUITE_P(Modes, DestinationRect,
                         testing::Values(ModeCase{smWindow, false, false, {0, 0, 320, 240}, 320, 240},
                                         ModeCase{smWindow, true, false, {0, 0, 640, 480}, 640, 480},
                                         ModeCase{smFullScreen, false, false, {0, 0, 320, 240}, 320, 240},
                                         ModeCase{smFullScreen, true, false, {0, 0, 320, 240}, 320, 240},
                                         ModeCase{smFullScreen, true, true, {0, 0, 640, 480}, 640, 480},
                                         ModeCase{
                                             smFullScreen, false, true, {160, 120, 480, 360}, 640, 480}));

TEST(DisplayModes, NoUsableFullScreenModeRaisesTheDirectDrawError) {
    Display d(smFullScreen);
    // Both sizes must be refused: with 640x480 left over, Initialize would fall back to it and
    // succeed.
    d.p.window.RefusedFullScreenSizes = {{320, 240}, {640, 480}};
    try {
        d.draw.Initialize();
        FAIL() << "no error";
    } catch (const EDirectDrawError& e) {
        EXPECT_STREQ(e.what(), "DirectDraw Error\r(DDERR_UNSUPPORTEDMODE)");
        EXPECT_EQ(e.Code, dd::DDERR_UNSUPPORTEDMODE);
    }
}

TEST(DisplayModes, ZoomInFullScreenRecomputesOnlyTheRectangle) {
    Display d(smFullScreen);
    d.p.window.RefusedFullScreenSizes.push_back({320, 240});
    d.draw.Initialize();
    EXPECT_EQ(d.draw.DestRect(), (TScreenRect{160, 120, 480, 360}));
    // The length of the call log is compared to show that no window call is made, since the mode
    // is 640x480 before and after.
    const size_t calls = d.p.window.Calls.size();
    d.draw.SetScreenZoom(true);
    EXPECT_EQ(d.draw.DestRect(), (TScreenRect{0, 0, 640, 480}));
    EXPECT_EQ(d.p.window.Calls.size(), calls);
}

TEST(DisplayModes, LeavingFullScreenPresentsThreeTimesAndKeepsTheMouseInPlace) {
    Display d(smFullScreen);
    d.draw.SetScreenZoom(true);
    d.p.window.RefusedFullScreenSizes.push_back({320, 240});
    d.draw.Initialize();
    // The picture is doubled on this screen, so the pointer stands at game position 200 / 2 = 100
    // and 100 / 2 = 50. That position is what the switch has to preserve.
    d.p.window.MouseX = 200, d.p.window.MouseY = 100; // virtual 640x480 screen
    const int64_t presents = d.p.window.PresentCount;
    d.draw.ToggleScreenMode();
    EXPECT_EQ(d.p.window.PresentCount, presents + 3);
    EXPECT_FALSE(d.p.window.FullScreen);
    EXPECT_EQ(d.p.window.MouseX, 100);
    EXPECT_EQ(d.p.window.MouseY, 50);
    // And back: the game position is doubled on the 640x480 screen again.
    d.draw.ToggleScreenMode();
    EXPECT_EQ(d.p.window.MouseX, 200);
    EXPECT_EQ(d.p.window.MouseY, 100);
    // The total has not grown since the first switch: the three extra presents belong to leaving
    // full screen, not to entering it.
    EXPECT_EQ(d.p.window.PresentCount, presents + 3);
}

TEST(DisplayModes, ModeSetBeforeInitializeIsOnlyStored) {
    Display d(smFullScreen);
    d.draw.SetScreenMode(smWindow);
    d.draw.SetScreenZoom(true);
    // Before Initialize the setters must not reach the window. Initialize then applies the last
    // stored pair, so the full-screen mode given to the constructor never takes effect.
    EXPECT_TRUE(d.p.window.Calls.empty());
    d.draw.Initialize();
    EXPECT_EQ(d.p.window.ModeWidth, 640);
    EXPECT_FALSE(d.p.window.ScreenSaverEnabled());
}

// Runs the application with a main loop that waits frame after frame and notes the mode at each.
struct Running : Display {
    int mains = 0;
    std::vector<std::pair<uint32_t, bool>> modes;
    explicit Running(TScreenMode mode = smWindow) : Display(mode) {
        // The handler captures this object's address, so a Running must not be copied or moved.
        draw.OnMain = [this] {
            ++mains;
            // The loop has no exit of its own. It ends when WaitFrame throws, which is how closing
            // or a return to the title unwinds the game; mains then tells how often it was started
            // again.
            for (;;) {
                draw.WaitFrame();
                modes.emplace_back(draw.GetTime(), p.window.FullScreen);
            }
        };
        draw.Initialize();
    }
    // Gives the mode noted at the last frame at or before t, relying on the entries being in time
    // order. With no entry yet the answer is false, so a true result also proves that a frame was
    // recorded.
    bool FullScreenAt(uint32_t t) const {
        bool fs = false;
        for (auto& [at, full] : modes)
            if (at <= t) fs = full;
        return fs;
    }
};

TEST(DisplayKeys, F12ReturnsToTheTitleOnlyWhileTheGameRuns) {
    Running r;
    r.p.events.PushKeyPress(vk::F12, 0); // before the first idle step
    r.p.events.PushKeyPress(vk::F12, 100);
    r.p.events.PushClose(200);
    r.draw.Run();
    // One start and one restart: the F12 at 0 comes before the game has been called and adds
    // nothing, and the one at 100 ends the first call and leads to the second. No message box
    // appears for it.
    EXPECT_EQ(r.mains, 2);
    EXPECT_TRUE(r.p.window.Messages.empty());
    EXPECT_TRUE(r.draw.Terminated());
}

TEST(DisplayKeys, F4AltEnterAndF5) {
    Running r(smFullScreen);
    r.p.events.PushKeyPress(vk::F4, 50, true); // left to the system
    r.p.events.PushKeyPress(vk::F4, 100);
    r.p.events.PushKeyPress(vk::Return, 150, true);
    r.p.events.PushKeyPress(vk::Return, 200);
    r.p.events.PushKeyPress(vk::F4, 250);
    r.p.events.PushKeyPress(vk::F5, 300);
    r.p.events.PushClose(350);
    r.draw.Run();
    // Each sample is taken 1 ms before the next key. Alt+F4 and plain Enter leave full screen on,
    // F4 switches to a window, and Alt+Enter switches back.
    EXPECT_TRUE(r.FullScreenAt(99));
    EXPECT_FALSE(r.FullScreenAt(149));
    EXPECT_TRUE(r.FullScreenAt(249));
    EXPECT_FALSE(r.FullScreenAt(299));
    // F5 in a window: 640x480 client area, centred by the platform.
    EXPECT_EQ(r.p.window.Calls[r.IndexOf("SetMode")], "SetMode 0 640 480");
    EXPECT_EQ(r.draw.DestRect(), (TScreenRect{0, 0, 640, 480}));
}

TEST(ApplicationRun, CloseAsksTheFormRestoresTheScreenSaverAndEnds) {
    Running r;
    int queries = 0;
    r.draw.OnCloseQuery = [&] {
        ++queries;
        EXPECT_NE(r.draw.Board(), nullptr); // the form still blacks the screen
        // Refuses the first request and grants the second. The run must go on after the refusal,
        // or the second query would never come.
        return queries > 1;
    };
    r.p.events.PushClose(100); // refused
    r.p.events.PushClose(200);
    // A further close falls due together with the granted one. The count of 2 below shows that the
    // form is not asked again once closing is agreed.
    r.p.events.PushClose(200);
    r.draw.Run();
    EXPECT_EQ(queries, 2);
    EXPECT_EQ(r.Count("SetScreenSaverEnabled 1"), 1);
    EXPECT_TRUE(r.p.window.ScreenSaverEnabled());
    EXPECT_EQ(r.draw.Board(), nullptr);
    EXPECT_FALSE(r.p.window.Open);
    r.draw.Present(); // nothing once the board is gone
}

TEST(ApplicationRun, AnExceptionInAMessageEndsTheRunWithOneMessage) {
    Running r;
    r.draw.SetTitle("Quest");
    r.draw.OnCloseQuery = []() -> bool { throw Exception("Save folder missing."); };
    r.p.events.PushClose(100);
    // The second close would raise a second message if it were still handled. The one message box
    // and the single start show that the first exception ends the run.
    r.p.events.PushClose(100);
    r.draw.Run();
    ASSERT_EQ(r.p.window.Messages.size(), 1u);
    EXPECT_EQ(r.p.window.Messages[0], (std::pair<std::string, std::string>{"Quest", "Save folder missing."}));
    EXPECT_EQ(r.mains, 1);
}

TEST(ApplicationRun, ProcessMessagesAbortsOnceTerminating) {
    Display d;
    d.draw.Initialize();
    d.draw.Terminate();
    // Terminate itself returns normally; the exception comes at the next ProcessMessages, which is
    // what carries a game loop out of its calls.
    EXPECT_THROW(d.draw.ProcessMessages(), ESorvikDrawAbort);
}

struct Failure {
    std::function<void()> raise;
    const char* message;
};

class ExceptionHandler : public testing::TestWithParam<Failure> {};

TEST_P(ExceptionHandler, ShowsTheMessageInAWindowAndEnds) {
    Display d(smFullScreen);
    d.draw.OnMain = GetParam().raise;
    d.draw.Initialize();
    d.draw.SetTitle("Quest");
    d.draw.Run();
    EXPECT_TRUE(d.draw.Terminated());
    ASSERT_EQ(d.p.window.Messages.size(), 1u);
    EXPECT_EQ(d.p.window.Messages[0].first, "Quest");
    EXPECT_EQ(d.p.window.Messages[0].second, GetParam().message);
    EXPECT_FALSE(d.p.window.FullScreen);
    // The switch to a window has to be logged before the message box, so the order of the two
    // calls is checked as well as the final mode.
    EXPECT_LT(d.IndexOf("SetMode 0"), d.IndexOf("MessageBox"));
}

// A failed allocation in C++ and an out-of-memory result from DirectDraw end in the same text,
// without the "DirectDraw Error" heading that other result codes get.
INSTANTIATE_TEST_SUITE_P(Failures, ExceptionHandler,
                         testing::Values(Failure{[] { throw Exception("Broken map."); }, "Broken map."},
                                         Failure{[] { throw std::bad_alloc(); }, "Insufficient memory."},
                                         Failure{[] { CheckDirectDraw(dd::E_OUTOFMEMORY_); },
                                                 "Insufficient memory."}));

TEST(ApplicationRun, AnAbortEndsSilentlyAndTheGameIsCalledAgain) {
    Display d;
    int mains = 0;
    d.draw.OnMain = [&] {
        // An abort alone does not terminate the application: the first call unwinds silently and
        // the main handler is called again. It is Close in the second call that ends the run.
        if (++mains == 1) throw ESorvikDrawAbort();
        d.draw.Close();
    };
    d.draw.Initialize();
    d.draw.Run();
    EXPECT_EQ(mains, 2);
    EXPECT_TRUE(d.p.window.Messages.empty());
}

// DirectDraw and DirectShow have separate name tables. A code missing from the table that is asked
// gives "Unspecified error", even if the other table knows it; the last row is in neither.
TEST(ResultCodes, NamesAndMessages) {
    EXPECT_EQ(DDErrorNameCount(), 100);
    EXPECT_EQ(DShowErrorNameCount(), 82);
    const struct {
        uint32_t code;
        const char* dd;
        const char* ds;
    } cases[] = {
        {0x887601C2u, "DDERR_SURFACELOST", "Unspecified error"},
        {0x80004005u, "DDERR_GENERIC", "Unspecified error"},
        {0x80004001u, "DDERR_UNSUPPORTED", "Unspecified error"},
        {0x800401F0u, "DDERR_NOTINITIALIZED", "Unspecified error"},
        {0x80070057u, "DDERR_INVALIDPARAMS", "Unspecified error"},
        {0x88760005u, "DDERR_ALREADYINITIALIZED", "Unspecified error"},
        {0x887602A8u, "DDERR_NOTPAGELOCKED", "Unspecified error"},
        {0x80040200u, "Unspecified error", "VFW_E_INVALIDMEDIATYPE"},
        {0x80040216u, "Unspecified error", "VFW_E_NOT_FOUND"},
        {0x80040265u, "Unspecified error", "VFW_E_UNSUPPORTED_STREAM"},
        {0x800403F2u, "Unspecified error", "VFW_E_BAD_KEY"},
        {0x80040237u, "Unspecified error", "Unspecified error"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DDErrorName(dd::Code(c.code)), c.dd) << std::hex << c.code;
        EXPECT_EQ(DShowErrorName(dd::Code(c.code)), c.ds) << std::hex << c.code;
    }
}

TEST(ResultCodes, Checks) {
    EXPECT_NO_THROW(CheckDirectDraw(0));
    EXPECT_NO_THROW(CheckDirectShow(0));
    // Success is not limited to zero: S_FALSE is a positive result and must pass, while codes with
    // the top bit set are failures.
    EXPECT_NO_THROW(CheckDirectShow(1)); // S_FALSE
    try {
        CheckDirectDraw(dd::DDERR_SURFACELOST);
        FAIL();
    } catch (const EDirectDrawError& e) {
        EXPECT_STREQ(e.what(), "DirectDraw Error\r(DDERR_SURFACELOST)");
    }
    try {
        CheckDirectShow(dd::Code(0x80040218u));
        FAIL();
    } catch (const EDirectShowError& e) {
        EXPECT_STREQ(e.what(), "DirectShow Error\r(VFW_E_CANNOT_RENDER)");
        EXPECT_EQ(e.Code, dd::Code(0x80040218u));
    }
    EXPECT_THROW(CheckDirectShow(dd::E_OUTOFMEMORY_), EOutOfMemory);
    // An exception built from a text keeps it as it is, without the heading and code name that the
    // checks put together.
    EXPECT_STREQ(EDirectShowError("Unable to use DirectShow").what(), "Unable to use DirectShow");
}

} // namespace
