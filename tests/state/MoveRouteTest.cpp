/*
 * Runs move routes in two ways. Some tests hand the party a forced route with Give and advance it
 * with Frame or Frames, so timing, retries and the end of the route show; others call RunMoveRoute
 * once with an index they own, so the effect of single commands shows. The fixture with a system
 * adds the global GameSystem, a recorded sound log and a counter for page refreshes, for commands
 * that reach beyond the character. Route bytes and command codes are the same numbers, and
 * directions run 0 up, 1 right, 2 down, 3 left.
 */
#include <cstdlib>
#include <functional>

#include "cantrel/CantrelLog.h"
#include "database/GameRandom.h"
#include "engine/Cantrel.h"
#include "state/OGD_ScriptData.h"
#include "state/OGD_System.h"
#include "tests/state/MapFixture.h"
#include "tests/support/RecordingCantrel.h"

namespace {

class MoveRoute : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        party->X = party->Y = 5;
    }
    // Frames until the party's facing is no longer `facing`, at most `limit`.
    int FramesUntilFacingChanges(int limit) {
        // The facing is taken before the first frame, so a change in that very frame returns 1.
        // The limit keeps a turn that never comes from looping, and -1 then fails the caller's
        // comparison.
        const uint8_t facing = party->Facing;
        for (int n = 1; n <= limit; ++n) {
            Frame();
            if (party->Facing != facing) return n;
        }
        return -1;
    }
};

TEST_F(MoveRoute, FirstCommandRunsInTheNextFrameWhateverTheFrequency) {
    for (int32_t f : {1, 4, 8}) {
        party->X = 5;
        // X is put back by hand for each frequency, so the rest of any step must go with it; a
        // character still in a step would not be standing ready for the next command.
        party->StepLeft = 0;
        Give(*party, RouteBytes({1}), f);
        // Give alone moves nothing; the step starts in the frame that follows, even at frequency
        // 1, where the stop limit is 256.
        EXPECT_EQ(party->X, 5);
        Frame();
        EXPECT_EQ(party->X, 6) << "frequency " << f;
        // X changes when a step starts, while RouteForced falls when it ends, so enough frames for
        // a whole step must pass before the flag is checked.
        Frames(100);
        EXPECT_FALSE(party->RouteForced) << "ends when its last step ends";
    }
}

TEST_F(MoveRoute, WaitsAndTurnsByFrequency) {
    // Frequency 8: turns take no time, so the whole route runs in one frame; a wait still takes 20.
    Give(*party, RouteBytes({13, 14, 15}), 8);
    Frame();
    EXPECT_EQ(party->Facing, 3);
    EXPECT_FALSE(party->RouteForced);

    // The party faces left (3) from the route above, so the turn up by code 12 is a visible
    // change. Frame 1 takes the wait, 20 frames pass and the turn comes in frame 21 with no stop
    // of its own.
    Give(*party, RouteBytes({23, 12}), 8);
    EXPECT_EQ(FramesUntilFacingChanges(100), 21);

    // Frequency 1: a wait lasts 128 + 20 frames and a turn 128.
    Give(*party, RouteBytes({23, 13, 14}), 1);
    // Frame 1 takes the wait command and 148 more pass before the turn right. The second count
    // starts at that turn, so it holds just the 128 frames before the turn down.
    EXPECT_EQ(FramesUntilFacingChanges(500), 1 + 148);
    EXPECT_EQ(FramesUntilFacingChanges(500), 128);
    EXPECT_EQ(party->Facing, 2);
}

TEST_F(MoveRoute, BlockedMoveWaitsUnlessSkipped) {
    // Pass flags of 0 close the tile to the right of the party; putting tile 0 back further down
    // opens it again.
    SetLower(6, 5, 0, 0);
    Give(*party, RouteBytes({1}), 8);
    Frames(10);
    EXPECT_EQ(party->X, 5);
    EXPECT_EQ(party->Direction, 1);
    EXPECT_EQ(party->Facing, 1) << "waits facing the blocked way";
    EXPECT_TRUE(party->RouteForced);
    CurrentMap->lowerLayer.SetTile(6, 5, 0);
    // The blocked command stays current and is tried again, so one frame is enough once the way is
    // open.
    Frame();
    EXPECT_EQ(party->X, 6);

    party->X = 5;
    party->StepLeft = 0;
    // The first half left both directions at 1. Starting from 2 shows that a skipped move gives
    // back the direction it had turned to: if it kept 1, the forward step of code 11 would run
    // into the same closed tile instead of reaching (5, 6).
    party->Direction = party->Facing = 2;
    SetLower(6, 5, 0, 0);
    // The last argument turns on skipping of blocked moves, the one before it repetition. Both
    // commands run within the single frame below.
    Give(*party, RouteBytes({1, 11}), 8, false, true);
    Frame();
    EXPECT_EQ(party->X, 5);
    EXPECT_EQ(party->Y, 6) << "the blocked move was dropped and the forward step taken";
    EXPECT_EQ(party->Direction, 2);
    EXPECT_EQ(party->Facing, 2);
}

TEST_F(MoveRoute, JumpBrackets) {
    // Codes 24 and 25 open and close a jump. The moves between them are added up and made as one
    // leap, so two moves right take X from 5 to 7 in one frame.
    Give(*party, RouteBytes({24, 1, 1, 25}), 8);
    Frame();
    EXPECT_TRUE(party->Jumping);
    EXPECT_EQ(party->X, 7);
    EXPECT_EQ(party->Facing, 1);

    // The 40 frames let the leap end, so that the Jumping seen next belongs to the new route.
    Frames(40);
    Give(*party, RouteBytes({24, 12, 16, 25}), 8);
    Frame();
    EXPECT_TRUE(party->Jumping) << "turns alone land on the own tile";
    EXPECT_EQ(party->X, 7);
    EXPECT_EQ(party->Direction, 2);

    // A closed landing tile: the bracket is tried again until it opens.
    Frames(40);
    // Two moves right from X 7 land on 9. Just that tile is closed, and the open tile between
    // plays no part in the refusal.
    SetLower(9, 5, 0, 0);
    Give(*party, RouteBytes({24, 1, 1, 25}), 8);
    Frames(3);
    EXPECT_FALSE(party->Jumping);
    // The index goes back to the opening bracket, so each new try adds up all the moves again from
    // the same tile and none is applied halfway.
    EXPECT_EQ(party->RouteIndex, 0);
    CurrentMap->lowerLayer.SetTile(9, 5, 0);
    Frame();
    EXPECT_TRUE(party->Jumping);
    EXPECT_EQ(party->X, 9);

    // An unclosed bracket ends the pass without a jump.
    Frames(40);
    Give(*party, RouteBytes({24, 1}), 8);
    Frame();
    EXPECT_FALSE(party->Jumping);
    // The move after the opening bracket was only gathered for the leap, so without a closing
    // bracket it is never made and X stays 9.
    EXPECT_EQ(party->X, 9);
}

TEST_F(MoveRoute, MovesAndTurnsOfAnEvent) {
    // The event stands at (5, 5) facing right with its move direction left; the party stands below it.
    struct Case {
        int32_t code;
        int32_t x, y;
        uint8_t facing;
    };
    // Code 11 goes along the move direction and not the facing: the event ends at (4, 5) still
    // facing right. Quarter and half turns start from the facing, so 16, 17 and 18 give 2, 0 and 3
    // from 1.
    const Case cases[] = {
        {0, 5, 4, 0},  {1, 6, 5, 1},  {2, 5, 6, 2},  {3, 4, 5, 3},  {4, 6, 4, 1},
        {5, 6, 6, 1},  {6, 4, 6, 3},  {7, 4, 4, 3},  {9, 5, 6, 2},  {10, 5, 4, 0},
        {11, 4, 5, 1}, {12, 5, 5, 0}, {13, 5, 5, 1}, {14, 5, 5, 2}, {15, 5, 5, 3},
        {16, 5, 5, 2}, {17, 5, 5, 0}, {18, 5, 5, 3}, {21, 5, 5, 2}, {22, 5, 5, 0},
    };
    // The party stands in the event's own column, four tiles down, so towards it can only mean
    // down (codes 9 and 21) and away from it up (10 and 22).
    party->X = 5;
    party->Y = 9;
    TTestCharacter& e = AddEvent(1, 5, 5);
    for (const Case& c : cases) {
        // One event serves all the cases, so its tile, timing and both directions are put back
        // before each of them.
        e.X = e.Y = 5;
        e.StepLeft = e.StopLimit = 0;
        e.Direction = 3;
        e.Facing = 1;
        TOrvMoveRoute route;
        route.Add(c.code);
        // A new route repeats unless told otherwise. With repetition on, the index would wrap to 0
        // after the single command, and the check for 1 below would fail.
        route.repeat = false;
        int32_t index = 0;
        e.RunMoveRoute(route, index, false);
        EXPECT_EQ(e.X, c.x) << "code " << c.code;
        EXPECT_EQ(e.Y, c.y) << "code " << c.code;
        EXPECT_EQ(e.Facing, c.facing) << "code " << c.code;
        EXPECT_EQ(index, 1);
    }
    // The random ones: a step or turn to one of the four directions, a quarter turn from the facing.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        // Fixed seeds make the random commands give the same results in every run, while twenty of
        // them let different outcomes occur.
        SeedRandom(seed);
        for (int32_t code : {8, 19, 20}) {
            e.X = e.Y = 5;
            e.StepLeft = e.StopLimit = 0;
            e.Facing = 1;
            TOrvMoveRoute route;
            route.Add(code);
            int32_t index = 0;
            e.RunMoveRoute(route, index, false);
            const int32_t moved = std::abs(e.X - 5) + std::abs(e.Y - 5);
            // Code 8 steps to one of four neighbours, so the distances along both axes add up to
            // 1; the two random turns leave the event on its tile.
            EXPECT_EQ(moved, code == 8 ? 1 : 0);
            if (code == 19) {
                EXPECT_TRUE(e.Facing == 0 || e.Facing == 2);
            }
            EXPECT_LT(e.Facing, 4);
        }
    }
}

TEST_F(MoveRoute, SettingCommands) {
    struct Case {
        int32_t code;
        std::function<void(TOrvgCharacter&)> before;
        std::function<bool(const TOrvgCharacter&)> holds;
    };
    // The values stop at their limits without wrapping: Speed stays within 1 to 6, Frequency
    // within 1 to 8 and Transparency within 0 to 7. Code 27 leaves a fixed facing alone when
    // AnimationType is 3. The unknown code 99 changes neither the tile nor the facing but still
    // advances the index, so it cannot hold up a route.
    const Case cases[] = {
        {26, [](auto&) {}, [](auto& c) { return c.FixedFacing; }},
        {27, [](auto& c) { c.FixedFacing = true; }, [](auto& c) { return !c.FixedFacing; }},
        {27, [](auto& c) { c.FixedFacing = true, c.AnimationType = 3; },
         [](auto& c) { return c.FixedFacing; }},
        {28, [](auto& c) { c.Speed = 5; }, [](auto& c) { return c.Speed == 6; }},
        {28, [](auto& c) { c.Speed = 6; }, [](auto& c) { return c.Speed == 6; }},
        {29, [](auto& c) { c.Speed = 1; }, [](auto& c) { return c.Speed == 1; }},
        {30, [](auto& c) { c.Frequency = 8; }, [](auto& c) { return c.Frequency == 8; }},
        {31, [](auto& c) { c.Frequency = 2; }, [](auto& c) { return c.Frequency == 1; }},
        {36, [](auto&) {}, [](auto& c) { return c.Through && c.RouteThrough; }},
        {37, [](auto& c) { c.Through = c.RouteThrough = true; },
         [](auto& c) { return !c.Through && !c.RouteThrough; }},
        {38, [](auto&) {}, [](auto& c) { return c.AnimationPaused; }},
        {39, [](auto& c) { c.AnimationPaused = true; }, [](auto& c) { return !c.AnimationPaused; }},
        {40, [](auto& c) { c.Transparency = 7; }, [](auto& c) { return c.Transparency == 7; }},
        {41, [](auto& c) { c.Transparency = 1; }, [](auto& c) { return c.Transparency == 0; }},
        {99, [](auto&) {}, [](auto& c) { return c.X == 5 && c.Facing == 2; }},
    };
    for (const Case& c : cases) {
        // A new character for each case keeps the settings of one command from reaching the next.
        TTestCharacter ch(0);
        ch.X = ch.Y = 5;
        c.before(ch);
        TOrvMoveRoute route;
        route.Add(c.code);
        route.repeat = false;
        int32_t index = 0;
        ch.RunMoveRoute(route, index, false);
        EXPECT_TRUE(c.holds(ch)) << "code " << c.code;
        EXPECT_EQ(index, 1);
    }
}

TEST_F(MoveRoute, GraphicCommandLoadsTheSheet) {
    WritePicture("CharSet", "Villager", 288, 256);
    TOrvMoveRoute route;
    TOrvMoveRouteItem& g = route.Add(TOrvMoveRouteItem::mcChangeGraphic);
    g.graphicFile = "Villager";
    g.graphicIndex = 6;
    int32_t index = 0;
    party->RunMoveRoute(route, index, false);
    EXPECT_EQ(party->GraphicName, "Villager");
    EXPECT_EQ(party->GraphicIndex, 6);
    // Finding the sheet by name right after the call shows that the command itself loads it, with
    // no drawing in between.
    EXPECT_GE(CharGraphic().IndexOf("Villager"), 0);
}

TEST_F(MoveRoute, RouteEndsAndRestoresTheFrequency) {
    // This is the frequency to be restored. Give puts the route's 1 in its place until the route
    // ends, and the stop limit follows: it halves with each frequency step, 256 at 1 and 64 at 3.
    party->Frequency = 3;
    Give(*party, RouteBytes({1}), 1);
    EXPECT_EQ(party->Frequency, 1);
    EXPECT_EQ(party->StopLimit, 256);
    // Speed 3 steps in 16 frames.
    Frames(15);
    EXPECT_TRUE(party->RouteForced);
    Frame();
    EXPECT_FALSE(party->RouteForced) << "the end is noticed when the last step ends";
    EXPECT_EQ(party->Frequency, 3);
    EXPECT_EQ(party->StopLimit, 64);

    Give(*party, RouteBytes({3}), 8, true);
    Frames(16);
    EXPECT_TRUE(party->RouteDone) << "a repeating route marks each completed pass";
    EXPECT_TRUE(party->RouteForced);
    EXPECT_EQ(party->RouteIndex, 0);

    // A repeating route does not end by itself, so it is ended here. That also brings the
    // frequency back from 8, or the 3 expected at the end could not return.
    party->EndMoveRoute();
    const std::vector<uint8_t> none;
    Give(*party, none, 5);
    // No frame has run since Give, so the empty route is ended by Give itself.
    EXPECT_FALSE(party->RouteForced) << "an empty route ends at once";
    EXPECT_EQ(party->Frequency, 3);
}

TEST_F(MoveRoute, IndexFromASaveOutsideTheRouteCannotHang) {
    TOrvMoveRoute route;
    route.Add(26);
    route.Add(27);
    // The starts lie far past the end, before the beginning and exactly one past the last of the
    // two commands. Any index from 0 to 2 is acceptable afterwards; what counts is that the call
    // returns.
    for (int32_t start : {1000, -7, 2}) {
        int32_t index = start;
        party->RunMoveRoute(route, index, false);
        EXPECT_GE(index, 0);
        EXPECT_LE(index, 2);
    }
}

class MoveRouteWithSystem : public MoveRoute {
  protected:
    void SetUp() override {
        // The base fixture comes first because the recording needs its folder; TearDown undoes the
        // steps in the opposite order.
        MoveRoute::SetUp();
        logPath = StartRecordingCantrel(folder);
        GameSystem = new TOrvgSystem;
        refreshes = 0;
        CharacterLinks.refreshEventPages = [] { ++refreshes; };
    }
    void TearDown() override {
        delete GameSystem;
        GameSystem = nullptr;
        StopRecordingCantrel();
        MoveRoute::TearDown();
    }
    std::string logPath;
    // Static, because the callback in CharacterLinks captures nothing and can reach the counter
    // only this way.
    static inline int refreshes = 0;
};

TEST_F(MoveRouteWithSystem, RepeatingSwitchRouteRunsOncePerCall) {
    TOrvMoveRoute route;
    route.Add(TOrvMoveRouteItem::mcSwitchOn).switchId = 3;
    route.Add(TOrvMoveRouteItem::mcSwitchOff).switchId = 4;
    // Switch 4 starts on so that switching it off leaves a visible change.
    GameSystem->SetSwitch(4, true);
    int32_t index = 0;
    party->RunMoveRoute(route, index, false);
    EXPECT_TRUE(GameSystem->GetSwitch(3));
    EXPECT_FALSE(GameSystem->GetSwitch(4));
    EXPECT_EQ(refreshes, 2) << "the pages are selected again after each switch";
    // A repeating route does one full pass per call and returns at the command it began with,
    // which keeps two switches from being worked forever within one frame.
    EXPECT_EQ(index, 0);

    index = 1;
    party->RunMoveRoute(route, index, false);
    EXPECT_EQ(refreshes, 4) << "from the middle it wraps and stops where it began";
    EXPECT_EQ(index, 1);
}

TEST_F(MoveRouteWithSystem, PageChangeThatRestartsTheRouteEndsTheCall) {
    static int32_t* pageIndex = nullptr;
    // Stands in for a page change that starts the event's route over: it writes 0 to the very
    // index RunMoveRoute is using. The pointer is static because the callback captures nothing.
    CharacterLinks.refreshEventPages = [] { *pageIndex = 0; };
    TOrvMoveRoute route;
    route.Add(26);
    route.Add(TOrvMoveRouteItem::mcSwitchOn).switchId = 1;
    route.Add(TOrvMoveRouteItem::mcSwitchOn).switchId = 2;
    route.repeat = false;
    // Starting at 1 makes the 0 written by the callback differ from where the call began. Once the
    // first switch has moved the index, the call must stop, so switch 2 stays off and the index
    // stays 0.
    int32_t index = 1;
    pageIndex = &index;
    party->RunMoveRoute(route, index, false);
    EXPECT_TRUE(GameSystem->GetSwitch(1));
    EXPECT_FALSE(GameSystem->GetSwitch(2));
    EXPECT_EQ(index, 0);
}

TEST_F(MoveRouteWithSystem, SoundCommandPlaysThroughTheSystemState) {
    TOrvMoveRoute route;
    TOrvMoveRouteItem& s = route.Add(TOrvMoveRouteItem::mcPlaySound);
    s.soundFile = "Bell";
    s.volume = 80;
    s.tempo = 120;
    s.balance = 30;
    // Calls logged while setting up are dropped, so that exactly one call is left to the command.
    std::remove(logPath.c_str());
    int32_t index = 0;
    party->RunMoveRoute(route, index, false);
    const auto calls = cantrel::ReadCantrelLog(logPath);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "CantrelPlaySoundEx");
    EXPECT_EQ(calls[0].args.back(), "30");
}

TEST_F(MoveRouteWithSystem, OptionLetsCharactersCountWhileEventsRun) {
    InterpreterLinks.mapInterpreterRunning = [] { return true; };
    party->StopCount = 0;
    Frames(3);
    // While the interpreter runs, just one of the three frames is counted. With the option on all
    // three count, which gives 1 + 3 = 4.
    EXPECT_EQ(party->StopCount, 1);
    GameSystem->charactersMoveWhileEvents = true;
    Frames(3);
    EXPECT_EQ(party->StopCount, 4);
    // The link belongs to a global object that outlives this test, so the callback is taken out
    // again.
    InterpreterLinks.mapInterpreterRunning = nullptr;
}

} // namespace
