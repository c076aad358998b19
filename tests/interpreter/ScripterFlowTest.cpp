// Conditional branches with every condition kind, labels, loops, breaks, ending and calling events.
#include "engine/Cantrel.h"
#include "tests/interpreter/ScripterFixture.h"
#include "tests/support/DatabaseTestUtil.h"

using namespace scriptertest;

namespace {

// Closes a 12010 branch at the branch's own indent, whether its body or its 22010 else ran.
constexpr int32_t kEndBranch = 22011;

} // namespace

TEST_F(ScripterTest, BranchRunsItsBodyOrItsElseAndGoesOnAfterTheEnd) {
    struct Case {
        bool on;
        bool withElse;
        int32_t body, otherwise;
    };
    for (Case c : {Case{true, true, 1, 0}, Case{false, true, 0, 1}, Case{false, false, 0, 0}}) {
        GameSystem->SetSwitch(1, c.on);
        // Condition kind 0 asks about a switch: id 1, and a last argument of 0 wants it on. The
        // body sits one indent deeper than the branch, which is how a false condition can tell the
        // lines to pass over.
        std::vector<Command> lines = {Cmd(12010, {0, 1, 0}), SetVar(1, 1, 1)};
        if (c.withElse) lines.insert(lines.end(), {Cmd(22010), SetVar(2, 1, 1)});
        lines.insert(lines.end(), {Cmd(kEndBranch), SetVar(3, 1)});
        // The three cases share one GameSystem, so results of an earlier case would otherwise
        // count for the next one.
        GameSystem->SetVariable(1, 0);
        GameSystem->SetVariable(2, 0);
        GameSystem->SetVariable(3, 0);
        Run(lines);
        EXPECT_EQ(Var(1), c.body);
        EXPECT_EQ(Var(2), c.otherwise);
        EXPECT_EQ(Var(3), 1);
    }
}

TEST_F(ScripterTest, EveryConditionKind) {
    GameSystem->SetSwitch(5, true);
    GameSystem->SetVariable(7, 10);
    GameSystem->SetVariable(8, 11);
    // Timers count frames, and the condition compares whole seconds: 10 * 60 + 59 = 659 frames
    // still count as 10, so "at least 10" holds while "at least 11" and "at most 9" fail.
    GamePartyInfo->Timer1Frames = 10 * 60 + 59;
    GamePartyInfo->Timer2Frames = 3 * 60;
    GamePartyInfo->Money = 500;
    GamePartyInfo->AddItem(2, 1);
    GamePartyInfo->AddMember(1);
    party->Facing = 3;
    // Kind 7 numbers vehicles from 0 while this link numbers them from 1, so 2 here matches
    // argument 1 below.
    InterpreterLinks.vehicleKind = [] { return 2; };
    struct Case {
        std::vector<int32_t> args;
        bool holds;
        std::string text = "";
    };
    // The first argument is the condition kind. For variables the last one picks the comparison:
    // 10 against 10 satisfies 0, 1 and 2 but not 3, and 10 against variable 8 (11) satisfies 4 and
    // 5. A comparison of 6 or a hero question of 9 is unknown and counts as false. A hero's name
    // must match whole, so "Hero" does not match "Hero1".
    const Case cases[] = {
        {{0, 5, 0}, true},
        {{0, 5, 1}, false},
        {{0, 6, 1}, true},
        {{1, 7, 0, 10, 0}, true},
        {{1, 7, 0, 10, 1}, true},
        {{1, 7, 0, 10, 3}, false},
        {{1, 7, 0, 10, 2}, true},
        {{1, 7, 1, 8, 4}, true},
        {{1, 7, 1, 8, 5}, true},
        {{1, 7, 0, 10, 6}, false},
        {{2, 10, 0}, true},
        {{2, 11, 0}, false},
        {{2, 9, 1}, false},
        {{3, 500, 0}, true},
        {{3, 499, 1}, false},
        {{4, 2, 0}, true},
        {{4, 3, 0}, false},
        {{4, 3, 1}, true},
        {{5, 1, 0}, true},
        {{5, 2, 0}, false},
        {{5, 1, 1}, true, "Hero1"},
        {{5, 1, 1}, false, "Hero"},
        {{5, 1, 2, 1}, true},
        {{5, 1, 2, 2}, false},
        {{5, 1, 4, 1}, false},
        {{5, 1, 9}, false},
        {{6, 10001, 3}, true},
        {{6, 10001, 7}, false},
        {{7, 1}, true},
        {{7, 0}, false},
        {{8}, false},
        {{9}, false},
        {{10, 3, 1}, true},
        {{10, 4, 0}, false},
        {{11}, false},
    };
    for (const Case& c : cases) {
        GameSystem->SetVariable(99, 0);
        // The list has no branch end, so a false condition must get past the indented body with
        // just the end marker behind it.
        Run({Cmd(12010, c.args, 0, c.text), SetVar(99, 1, 1)});
        EXPECT_EQ(Var(99) == 1, c.holds) << testing::PrintToString(c.args);
    }
}

TEST_F(ScripterTest, HeroConditionRaisesForAMissingHeroEvenWhenOnlyAskingForMembership) {
    // SetUp creates heroes 1 to 5, so hero 9 has no record. The lookup comes before the membership
    // question, which could otherwise simply answer no.
    Start({Cmd(12010, {5, 9, 0})});
    EXPECT_EQ(dbtest::MessageOf([&] { Frame(); }), "Event script referenced a hero that does not exist.");
}

TEST_F(ScripterTest, MusicLoopConditionAsksTheMusicLibrary) {
    auto saved = CantrelBinding::CantrelGetMusicLooping;
    // The binding is a shared function pointer, not fixture state: TearDown does not put it back,
    // so the test restores it itself before checking.
    CantrelBinding::CantrelGetMusicLooping = [] { return 1; };
    Run({Cmd(12010, {9}), SwitchOn(1, 1)});
    CantrelBinding::CantrelGetMusicLooping = saved;
    EXPECT_TRUE(Switch(1));
}

TEST_F(ScripterTest, JumpGoesAfterTheFirstLabelOfItsNumber) {
    // The first label 2 lies deeper than the jump; the second one would skip the first add.
    Run({Cmd(12120, {2}), SetVar(1, 100), Cmd(12110, {2}, 3), AddVar(1, 1), Cmd(12110, {2}), AddVar(1, 10)});
    // The jump passes over the assignment of 100 and lands after the label at indent 3: 1 + 10 =
    // 11. Landing after the second label would give 10.
    EXPECT_EQ(Var(1), 11);
    // No label 5 exists, so the jump has no effect and the next line runs.
    Run({Cmd(12120, {5}), SetVar(2, 1)});
    EXPECT_EQ(Var(2), 1);
}

TEST_F(ScripterTest, LoopRunsUntilABreak) {
    // The break lies two indents deep, inside a branch within the loop, and must leave both. The
    // condition tests for equality with 3, so a break missed on the third pass would let the
    // variable run on past it.
    Run({Cmd(12210), AddVar(1, 1, 1), Cmd(12010, {1, 1, 0, 3, 0}, 1), Cmd(12220, {}, 2),
         Cmd(kEndBranch, {}, 1), Cmd(22210), SwitchOn(1)});
    EXPECT_EQ(Var(1), 3);
    EXPECT_TRUE(Switch(1));
}

TEST_F(ScripterTest, BreakContinuesAfterTheNextLoopEndOfAnyIndent) {
    // The first break leaves for the nearest 22210 below it, which belongs to the inner loop,
    // although the break itself stands in the outer one. The inner body is skipped, variable 3
    // gets its 1, and the second break then finds the outer loop's end.
    Run({Cmd(12210), Cmd(12220, {}, 1), Cmd(12210, {}, 1), SetVar(2, 1, 2), Cmd(22210, {}, 1),
         AddVar(3, 1, 1), Cmd(12220, {}, 1), Cmd(22210), SwitchOn(1)});
    EXPECT_EQ(Var(2), 0);
    EXPECT_EQ(Var(3), 1);
    EXPECT_TRUE(Switch(1));
}

TEST_F(ScripterTest, BreakWithoutALoopEndStopsAtTheEndMarker) {
    // With no 22210 below it, the break's search runs to the end marker. The switch line is passed
    // over and the list is finished.
    Start({Cmd(12220), SwitchOn(1)});
    Frame();
    EXPECT_FALSE(Switch(1));
    EXPECT_FALSE(interp.IsRunning());
}

TEST_F(ScripterTest, LoopEndWithoutALoopOfItsIndentIsPassedOver) {
    // The loop end at indent 0 looks for a loop start at indent 0 and finds one just at indent 1.
    // Going back to that one would add to variable 1 again and again.
    Run({Cmd(12210, {}, 1), AddVar(1, 1), Cmd(22210), SwitchOn(1)});
    EXPECT_EQ(Var(1), 1);
    EXPECT_TRUE(Switch(1));
}

TEST_F(ScripterTest, EndEventProcessingEndsOnlyTheCalledList) {
    AddCommonEvent(1, {SetVar(1, 1), Cmd(12310), SetVar(2, 1)});
    // Command 1005 puts common event 1 on the stack as a frame of its own. Ending event processing
    // drops that frame with its remaining line, and the caller goes on to set variable 3.
    Run({Cmd(1005, {1}), SetVar(3, 1)});
    EXPECT_EQ(Var(1), 1);
    EXPECT_EQ(Var(2), 0);
    EXPECT_EQ(Var(3), 1);
}

TEST_F(ScripterTest, CalledMapEventPageRunsAsThatEvent) {
    // The page reads its own event's x through target 10005 and erases its own event.
    TTestCharacter& first = AddMapEvent({});
    // Operand kind 6 reads a field of a character, here field 1, the x position. Differing x
    // values in the two events show whose frame the page ran in.
    TTestCharacter& second = AddMapEvent({Cmd(10220, {0, 1, 0, 0, 6, 10005, 1}), Cmd(12320)});
    first.X = 4;
    second.X = 7;
    // Mode 1 gives event and page as they stand: event 2, page 1. Mode 2 further down reads both
    // from variables 5 and 6.
    Run({Cmd(12330, {1, 2, 1})});
    EXPECT_EQ(Var(1), 7);
    EXPECT_FALSE(second.Active);
    EXPECT_TRUE(first.Active);

    second.Active = true;
    GameSystem->SetVariable(5, 2);
    GameSystem->SetVariable(6, 1);
    GameSystem->SetVariable(1, 0);
    Run({Cmd(12330, {2, 5, 6})});
    EXPECT_EQ(Var(1), 7);

    // 10005 names the calling frame's own event.
    Start({Cmd(12330, {1, 10005, 1})}, 2);
    // Starting just loads the list and its lines run in the next frames, so this reset still comes
    // before the call.
    GameSystem->SetVariable(1, 0);
    Frames(2);
    EXPECT_EQ(Var(1), 7);
}

TEST_F(ScripterTest, CallsOfMissingEventsAndPagesRaise) {
    AddMapEvent({});
    // The map has one event with one page, so the first case asks for a missing page and the
    // second for a missing event. Mode 0 calls a common event, and none was created.
    const std::pair<std::vector<int32_t>, std::string> cases[] = {
        {{1, 1, 2}, "Event script referenced an event page does not exist."},
        {{1, 8, 1}, "Event script referenced an event does not exist."},
        {{0, 4}, "Event script referenced a common event does not exist."},
    };
    for (const auto& [args, message] : cases) {
        Start({Cmd(12330, args)});
        EXPECT_EQ(dbtest::MessageOf([&] { Frame(); }), message);
        // A failed call must raise before it pushes a frame: the caller's is the one left. The
        // next Start replaces it instead of piling up on it.
        EXPECT_EQ(interp.stack.Count(), 1);
    }
}
