// The call stack, waits, the command limit, the run loops of the three interpreter kinds and the saved
// state.
#include "tests/interpreter/ScripterFixture.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/writer/DemoPictures.h"
#include "tests/support/writer/ImageWriter.h"

using namespace scriptertest;

// The common event calls itself without end. The started list is frame 1 and 1000 calls bring the
// stack to 1001; the next call throws and leaves those frames in place, numbered from 1 to 1001.
TEST_F(ScripterTest, CallStackHolds1001FramesAndRefusesTheNext) {
    AddCommonEvent(1, {Cmd(1005, {1})});
    Start({Cmd(1005, {1})});
    EXPECT_EQ(dbtest::MessageOf([&] { Frame(); }), "Event call stack overflow.");
    EXPECT_EQ(interp.stack.Count(), 1001);
    EXPECT_EQ(interp.TopFrame().id, 1001);
}

TEST_F(ScripterTest, MissingCommonEventLeavesNoFrameBehind) {
    Start({Cmd(1005, {7})});
    EXPECT_EQ(dbtest::MessageOf([&] { Frame(); }), "Event script referenced a common event does not exist.");
    // Only the caller is left: the missing event is noticed without a frame being added for it.
    EXPECT_EQ(interp.stack.Count(), 1);
}

TEST_F(ScripterTest, WaitCountsTenthsOfASecondAsSixFrames) {
    struct Case {
        int32_t tenths;
        int frames; // frames from the wait to the next command
    };
    // Two tenths are 12 frames, and the switch follows in frame 13. A wait of 0 or less still ends
    // the frame it runs in, so the switch comes in frame 2.
    for (Case c : {Case{2, 13}, Case{0, 2}, Case{-5, 2}}) {
        GameSystem->SetSwitch(1, false);
        Start({Cmd(11410, {c.tenths}), SwitchOn(1)});
        int n = 0;
        // The bound of 100 makes a wait that never ends fail instead of hanging the test.
        while (!Switch(1) && n < 100) {
            Frame();
            ++n;
        }
        EXPECT_EQ(n, c.frames) << c.tenths;
    }
}

TEST_F(ScripterTest, KeyPressWaitEndsOnANewDecisionPress) {
    // The second parameter 1 turns the command from a timed wait into one for a key.
    Start({Cmd(11410, {0, 1}), SwitchOn(1)});
    Frames(3);
    EXPECT_FALSE(Switch(1));
    p.keys.SetKey(vk::Return, true);
    Frame();
    EXPECT_TRUE(Switch(1));
}

TEST_F(ScripterTest, EndlessLoopStopsAtTheCommandLimitEachFrame) {
    Start({Cmd(12210), AddVar(1, 1), Cmd(22210)});
    Frame();
    EXPECT_EQ(Var(1), 5000); // 10000 commands: the loop line, then 4999.5 pairs of add and end
    // The second frame goes on at the loop's end line. Its 10000 commands alternate between end
    // and add, which makes another 5000 adds.
    Frame();
    EXPECT_EQ(Var(1), 10000);
}

TEST_F(ScripterTest, ParallelProcessRunsOnePassAFrameAndStartsOver) {
    TOrvgRegularScripter parallel;
    TOrvEventScriptList list;
    // Command 12310 ends the pass. The process does not stop there but is back at its first line
    // for the next update, so each update adds 1.
    Fill(list, {AddVar(1, 1), Cmd(12310)});
    parallel.StartScript(0, list);
    parallel.Update();
    EXPECT_EQ(Var(1), 1);
    parallel.Update();
    EXPECT_EQ(Var(1), 2);
    EXPECT_TRUE(parallel.IsRunning());

    // A list without commands must neither end the process nor move its line.
    Fill(list, {});
    parallel.StartScript(0, list);
    parallel.Update();
    EXPECT_TRUE(parallel.IsRunning());
    EXPECT_EQ(parallel.TopFrame().line, 0);
}

TEST_F(ScripterTest, MapEventRunsBeforeTheAutorunCommonEventFoundInTheSamePass) {
    AddCommonEvent(1, {SetVar(1, 1)});
    // Offers the common event while variable 1 is 0 and answers -1, for none, once the event has
    // set it. Without that change it would be started again and again.
    InterpreterLinks.firstAutorunCommonEvent = [] { return Var(1) == 0 ? 0 : -1; };
    // The second command copies variable 1 into variable 3, which records whether the common event
    // had already run.
    AddMapEvent({SetVar(2, 1), Cmd(10220, {0, 3, 0, 0, 1, 1})});
    starts[1].pending = true;
    Frame();
    // The map event saw variable 1 still 0, so it ran first.
    EXPECT_EQ(Var(2), 1);
    EXPECT_EQ(Var(3), 0);
    EXPECT_EQ(Var(1), 1);
    EXPECT_FALSE(interp.IsRunning());
}

TEST_F(ScripterTest, EndOfAMapEventFreesItAndTurnsIt) {
    // The condition with parameter 8 asks whether the event was started by key, and the switch
    // line is its body at indent 1.
    TTestCharacter& ev = AddMapEvent({Cmd(12010, {8}), SwitchOn(1, 1)});
    starts[1].pending = starts[1].byKey = true;
    ev.Busy = true;
    GameSystem->faceFile = "left over";
    Frame();
    EXPECT_TRUE(Switch(1)); // started by key
    // The end of a map event has to undo what it held: the message face is cleared, the event is
    // no longer busy, and its facing is updated once.
    EXPECT_TRUE(GameSystem->faceFile.empty());
    EXPECT_FALSE(ev.Busy);
    EXPECT_EQ(ev.facingUpdates, 1);
}

TEST_F(ScripterTest, InactiveEventOnlyLosesItsStartRequest) {
    TTestCharacter& first = AddMapEvent({SetVar(1, 1)});
    AddMapEvent({SetVar(2, 1)});
    // An inactive event's request is dropped without running its commands, and the search goes on
    // to the second event in the same frame.
    first.Active = false;
    starts[1].pending = starts[2].pending = true;
    Frame();
    EXPECT_FALSE(starts[1].pending);
    EXPECT_EQ(Var(1), 0);
    EXPECT_EQ(Var(2), 1);
}

TEST_F(ScripterTest, F10InTestPlayEndsOneFrameAField) {
    AddCommonEvent(1, {Cmd(11340)});
    Start({Cmd(1005, {1}), Cmd(11340)});
    // The forced route keeps both lists waiting at their movement wait, so neither can end by
    // itself in the first frame.
    party->RouteForced = true;
    Frame();
    ASSERT_EQ(interp.stack.Count(), 2);
    TestPlayMode = true;
    p.keys.SetKey(vk::F10, true);
    Frame();
    // F10 ends only the top list and gives up the party's forced route. The caller ends in the
    // frame after.
    EXPECT_EQ(interp.stack.Count(), 1);
    EXPECT_FALSE(party->RouteForced);
    Frame();
    EXPECT_FALSE(interp.IsRunning());
}

TEST_F(ScripterTest, ListWithoutEndMarkerOrLineBeyondItEndsTheFrame) {
    TOrvEventScriptList list;
    // Added by hand so that the list holds this one command and no end marker.
    list.Add(10210, 0, "", {0, 1, 0, 0});
    interp.StartScript(0, list);
    Frame();
    EXPECT_TRUE(Switch(1));
    EXPECT_FALSE(interp.IsRunning());

    Start({SwitchOn(2)});
    interp.TopFrame().line = 50;
    Frame();
    EXPECT_FALSE(Switch(2));
    EXPECT_FALSE(interp.IsRunning());
}

TEST_F(ScripterTest, ResultBytesOfAbsurdIndentsShareOneSpareByte) {
    TOrvgScriptData f(1);
    // An indent below 0 or above the limit leads to the spare byte, so the 7 written for -3 is
    // read back for 1 << 30. The frame's own bytes do not grow.
    f.ResultByte(-3) = 7;
    EXPECT_EQ(f.ResultByte(1 << 30), 7);
    EXPECT_EQ(f.branchCount, 0);
    // Windows and scene requests keep the address of a result byte while the script waits, so
    // growing the storage must not move bytes already handed out.
    uint8_t& low = f.ResultByte(2);
    low = 9;
    f.ResultByte(TOrvgScriptData::kMaxIndent);
    EXPECT_EQ(&low, &f.ResultByte(2)); // growing keeps handed-out references
    // The count reaches one past the highest valid indent used, as indents start at 0.
    EXPECT_EQ(f.branchCount, TOrvgScriptData::kMaxIndent + 1);
}

TEST_F(ScripterTest, SavedStateRoundTripsWhenTheMapCounterMatches) {
    AddCommonEvent(1, {Cmd(11410, {5}, 0), Cmd(12410, {}, 1, "note")});
    // The condition is met because switch 1 is off, so the common event is called from inside the
    // branch. Its wait stops the frame with two lists on the stack.
    Start({Cmd(12010, {0, 1, 1}), Cmd(1005, {1}, 1)}, 3);
    interp.TopFrame().startedByKey = true;
    Frame();
    ASSERT_EQ(interp.stack.Count(), 2);
    interp.keyVariable = 4;
    interp.acceptCancel = interp.acceptArithmetic = interp.escapeFlag = true;
    interp.timeVariable = 6;

    bool matches = true;
    // The link decides at load time whether the saved frames still fit the map.
    InterpreterLinks.mapSaveCounterMatches = [&] { return matches; };
    const dbtest::Bytes saved = dbtest::SaveRecord(interp);
    TOrvgScripter back;
    dbtest::LoadRecord(back, saved);
    // Equal bytes after loading and saving again cover the fields that the checks below do not
    // name.
    EXPECT_EQ(dbtest::SaveRecord(back), saved);
    ASSERT_EQ(back.stack.Count(), 2);
    EXPECT_EQ(back.stack.GetByIndex(0).eventId, 3);
    EXPECT_TRUE(back.stack.GetByIndex(0).startedByKey);
    EXPECT_EQ(back.stack.GetByIndex(0).ResultByte(0), 255);
    // The two commands and the end marker.
    EXPECT_EQ(back.TopFrame().commands.Count(), 3);
    EXPECT_EQ(back.TopFrame().commands.Items(1).text, "note");
    EXPECT_EQ(back.TopFrame().line, 1);
    // Five tenths are 30 frames, and the frame that ran the wait used up one.
    EXPECT_EQ(back.waitCounter, 29);
    EXPECT_EQ(back.keyVariable, 4);
    EXPECT_TRUE(back.acceptCancel && back.acceptArithmetic && back.escapeFlag);
    // The game state without the interpreter keeps the same bytes.
    TOrvgScriptState bare;
    dbtest::LoadRecord(bare, saved);
    EXPECT_EQ(dbtest::SaveRecord(bare), saved);

    matches = false;
    // The interpreter still holds the frames from the first load. A counter that does not match
    // must clear them, along with the wait, and not just skip the saved ones.
    dbtest::LoadRecord(back, saved);
    EXPECT_FALSE(back.IsRunning());
    EXPECT_EQ(back.waitCounter, 0);
    InterpreterLinks.mapSaveCounterMatches = nullptr;
    // Without a link the counter cannot be confirmed, so the frames are dropped in the same way.
    dbtest::LoadRecord(back, saved);
    EXPECT_FALSE(back.IsRunning());
}

TEST_F(ScripterTest, DamagedSavedFramesAreNumberedByPosition) {
    InterpreterLinks.mapSaveCounterMatches = [] { return true; };
    // Frames with ids 5 and 9, a result count beyond its block and a line past the list.
    const dbtest::Bytes frame = dbtest::Concat({dbtest::IntChunk(11, 40), dbtest::IntChunk(21, 300),
                                                dbtest::BlockChunk(22, 2, 1), dbtest::Raw({0})});
    const dbtest::Bytes bytes =
        dbtest::Concat({dbtest::Chunk(1, dbtest::ListOf({{5, frame}, {9, frame}})), dbtest::Raw({0})});
    TOrvgScripter back;
    dbtest::LoadRecord(back, bytes);
    ASSERT_EQ(back.stack.Count(), 2);
    EXPECT_EQ(back.stack.GetByIndex(0).id, 1);
    EXPECT_EQ(back.TopFrame().id, 2);
    // The stated 300 results are cut to the two bytes that the block really holds.
    EXPECT_EQ(back.TopFrame().branchCount, 2);
    EXPECT_TRUE(back.ExecuteCommand());
    EXPECT_EQ(back.stack.Count(), 1);
}

TEST_F(ScripterTest, BattleInterpreterClearsItsPageFlagsAndFlushesKeysAtTheEnd) {
    TOrvgBattleScripter battle;
    battle.pageDone[99] = 1;
    battle.Clear();
    EXPECT_EQ(battle.pageDone[99], 0);

    bool stopped = false;
    ScripterLinks.stopBattleEvents = [&] { stopped = true; };
    TOrvEventScriptList list;
    Fill(list, {SwitchOn(1)});
    battle.StartScript(0, list);
    battle.Update();
    EXPECT_TRUE(Switch(1));
    EXPECT_FALSE(battle.IsRunning());
    // A page that runs to its end does not ask the battle to stop its events.
    EXPECT_FALSE(stopped);
    // A page that waits keeps the battle running it; one that ends on a wait's refusal stops it.
    battle.StartScript(0, list);
    battle.movementWait = true;
    party->RouteForced = true;
    battle.Update();
    EXPECT_TRUE(battle.IsRunning());
    EXPECT_FALSE(stopped);
    int32_t result = 1;
    ScripterLinks.battleResult = [&] { return result; };
    // Result 1 with the escape flag set ends the page even though the forced route is not done.
    // This is the case in which the stop hook must be called.
    battle.escapeFlag = true;
    battle.Update();
    EXPECT_FALSE(battle.IsRunning());
    EXPECT_TRUE(stopped);
    ScripterLinks.battleResult = nullptr;
}

TEST_F(ScripterTest, MovementWaitHoldsUntilEveryForcedRouteRanThrough) {
    Start({Cmd(11340), SwitchOn(1)});
    party->RouteForced = true;
    Frames(2);
    EXPECT_FALSE(Switch(1));
    // The route stays forced; what releases the wait is that it has run through.
    party->RouteDone = true;
    Frame();
    EXPECT_TRUE(Switch(1));
}

TEST_F(ScripterTest, EscapedBattleEndsTheFrameBeforeTheNextCommand) {
    int32_t result = 1;
    ScripterLinks.battleResult = [&] { return result; };
    Start({SwitchOn(1)});
    // The flag makes the next frame look at the battle result before any command. Result 1 ends
    // the list, and the flag is used up, so the second part has to set it again.
    interp.escapeFlag = true;
    Frame();
    EXPECT_FALSE(Switch(1));
    EXPECT_FALSE(interp.IsRunning());
    EXPECT_FALSE(interp.escapeFlag);

    result = 0;
    Start({SwitchOn(1)});
    interp.escapeFlag = true;
    Frame();
    EXPECT_TRUE(Switch(1));
}

TEST_F(ScripterTest, InnStayChargesThePriceOnceTheWindowHasClosed) {
    int rests = 0;
    ScripterLinks.innRest = [&] { ++rests; };
    GamePartyInfo->Money = 100;
    // A result byte of 0 stands for the stay choice.
    uint8_t stay = 0;
    Start({SwitchOn(1)});
    box.Open();
    box.innMode = true;
    box.innPrice = 30;
    box.result = &stay;
    // A window that is still closing holds the script, so nothing is charged and the switch stays
    // off until it is closed. Then 30 of the 100 are taken and the rest happens once.
    box.StartClosing();
    Frame();
    EXPECT_FALSE(Switch(1));
    box.Close();
    Frame();
    EXPECT_TRUE(Switch(1));
    EXPECT_EQ(GamePartyInfo->Money, 70);
    EXPECT_EQ(rests, 1);
}

TEST_F(ScripterTest, KeyCodesOfTheAcceptedGroupsTheLastGroupWinning) {
    struct Case {
        std::vector<int> keys;
        bool newly;
        int32_t expected;
    };
    // The flag chooses between newly pressed and held keys: Left and Return are also found as
    // held. Within a group the highest code wins, so 9 with 2 gives 19, and a later group wins
    // over an earlier one, so Return with 3 gives 13.
    const Case cases[] = {
        {{vk::Up, vk::Down}, true, 4},
        {{vk::Left}, false, 2},
        {{vk::Return, '3'}, true, 13},
        {{vk::Escape}, true, 6},
        {{'9', '2'}, true, 19},
        {{vk::Add, vk::Divide}, true, 23},
        {{vk::Add, vk::Decimal}, true, 24},
        {{vk::Return}, false, 5},
        {{}, true, 0},
    };
    interp.acceptDirections = interp.acceptDecision = interp.acceptCancel = true;
    interp.acceptNumbers = interp.acceptArithmetic = true;
    for (const Case& c : cases) {
        for (int k : c.keys)
            p.keys.SetKey(k, true);
        input.Sample();
        input.Update();
        EXPECT_EQ(interp.ReadKeyCode(c.newly), c.expected) << testing::PrintToString(c.keys);
        for (int k : c.keys)
            p.keys.SetKey(k, false);
        // Sampling after the release makes the next case's keys newly pressed again.
        input.Sample();
        input.Update();
    }
    interp.acceptNumbers = false;
    p.keys.SetKey('3', true);
    input.Sample();
    input.Update();
    // A key whose group is not accepted counts as no key at all.
    EXPECT_EQ(interp.ReadKeyCode(true), 0);
}

TEST_F(ScripterTest, KeyInputWaitStoresTheKeyAndTheTimeTaken) {
    Start({SwitchOn(1)});
    // The wait is set up directly in the fields, without the command that would normally do it.
    interp.keyInputWait = interp.timingFlag = interp.acceptCancel = true;
    interp.keyVariable = 3;
    interp.timeVariable = 4;
    Frames(12);
    EXPECT_FALSE(Switch(1));
    p.keys.SetKey(vk::Escape, true);
    Frame();
    EXPECT_EQ(Var(3), 6);
    EXPECT_EQ(Var(4), 2); // 13 attempts, in tenths of a second
    EXPECT_TRUE(Switch(1));
    // Each attempt refreshes the pages, also those that found no key, so 13 frames give at least
    // 13.
    EXPECT_GE(pageRefreshes, 13);
}

TEST_F(ScripterTest, WindowLetsGoOfTheResultByteOfAnEndedFrame) {
    AddCommonEvent(1, {Cmd(10140), Cmd(20140, {0}, 0, "a")});
    Start({Cmd(1005, {1})});
    Frame();
    // The choice window keeps the address of a byte in the called list's frame. That byte goes
    // away with the frame, so ending it must clear the pointer or the window would write through
    // it later.
    ASSERT_NE(box.result, nullptr);
    interp.EndFrame();
    EXPECT_EQ(box.result, nullptr);
}

TEST_F(ScripterTest, ParallelProcessStopsOnceItsEventIsErased) {
    TTestCharacter& ev = AddMapEvent({});
    TOrvgRegularScripter parallel;
    TOrvEventScriptList list;
    // Command 12320 erases the process's own event, so the second add must not run.
    Fill(list, {AddVar(1, 1), Cmd(12320), AddVar(1, 1)});
    parallel.StartScript(ev.id, list);
    parallel.Update();
    EXPECT_EQ(Var(1), 1);
    EXPECT_FALSE(ev.Active);
    // The process halts at the third command and does not go back to its first line.
    EXPECT_EQ(parallel.TopFrame().line, 2);
}

TEST_F(ScripterTest, EventsThatEndLetTheNextStartedEventRunInTheSameFrame) {
    AddMapEvent({SetVar(1, 1)});
    AddMapEvent({SetVar(2, 1)});
    starts[1].pending = starts[2].pending = true;
    // A list that ends does not use up the frame: the search for a started event is repeated, so
    // both run now.
    Frame();
    EXPECT_EQ(Var(1), 1);
    EXPECT_EQ(Var(2), 1);
    EXPECT_FALSE(interp.IsRunning());
}

TEST_F(ScripterTest, MessageFaceLastsUntilTheMapEventEnds) {
    writer::WritePicture(folder, "FaceSet", "Faces", writer::PatternImage(192, 192, 16, 3));
    AddCommonEvent(1, {Cmd(10130, {3}, 0, "Faces")});
    AddMapEvent({Cmd(1005, {1}), Cmd(11410, {1})});
    starts[1].pending = true;
    // This frame runs the called list to its end and begins the wait of one tenth. Six more frames
    // finish the wait and the event.
    Frame();
    // The called list has ended; its event still waits.
    ASSERT_EQ(interp.stack.Count(), 1);
    EXPECT_EQ(GameSystem->faceFile, "Faces");
    Frames(6);
    EXPECT_FALSE(interp.IsRunning());
    EXPECT_TRUE(GameSystem->faceFile.empty());
    // A common event run on its own leaves its face to the next event.
    Run({Cmd(10130, {3}, 0, "Faces")});
    EXPECT_EQ(GameSystem->faceFile, "Faces");
}

TEST_F(ScripterTest, ParallelProcessReturnsFromACalledListWithinItsPass) {
    // Command 12310 ends only the called list, so its add of 100 is never reached and the caller
    // goes on.
    AddCommonEvent(1, {AddVar(1, 1), Cmd(12310), AddVar(1, 100)});
    TOrvgRegularScripter parallel;
    TOrvEventScriptList list;
    Fill(list, {Cmd(1005, {1}), AddVar(2, 1)});
    parallel.StartScript(0, list);
    for (int frame = 1; frame <= 2; ++frame) {
        parallel.Update();
        EXPECT_EQ(Var(1), frame);
        EXPECT_EQ(Var(2), frame);
        EXPECT_EQ(parallel.stack.Count(), 1);
        EXPECT_EQ(parallel.TopFrame().line, 0);
    }
}
