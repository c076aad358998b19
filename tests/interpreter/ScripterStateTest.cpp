// Switches, variables with their operands, timers, money, items and party members.
#include <cstdlib>
#include <set>

#include "database/GameRandom.h"
#include "tests/interpreter/ScripterFixture.h"
#include "tests/support/DatabaseTestUtil.h"

using namespace scriptertest;

namespace {

// Variable operation on one target: p3 operation, p4 operand kind, p5 and p6 its parameters.
Command VarOp(int32_t id, int32_t op, int32_t kind, int32_t p5, int32_t p6 = 0) {
    // Target mode 0 takes the id as it stands. Tests that need a range (mode 1) or a target id
    // held in a variable (mode 2) spell the command out.
    return Cmd(10220, {0, id, 0, op, kind, p5, p6});
}

} // namespace

TEST_F(ScripterTest, VariableOperationsStayWithinSevenDigits) {
    struct Case {
        int32_t x, op, v, expected;
    };
    // Operations 0 to 5 set, add, subtract, multiply, divide and take the remainder; others leave
    // the value alone. Results are held to plus or minus 9999999, and 9999999 * 9999999 exceeds 32
    // bits, so the product must be formed wider before it is capped. Division by 0 keeps the 7
    // while a remainder by 0 gives 0. Division rounds toward zero: -7 / 2 = -3 with remainder -1.
    const Case cases[] = {
        {5, 0, 3, 3},
        {5, 1, 3, 8},
        {5, 2, 8, -3},
        {9999999, 3, 9999999, 9999999},
        {-9999999, 2, 1, -9999999},
        {9999990, 1, 50, 9999999},
        {7, 4, 0, 7},
        {7, 5, 0, 0},
        {-7, 4, 2, -3},
        {-7, 5, 2, -1},
        {7, 5, -2, 1},
        {7, 9, 3, 7},
    };
    for (const Case& c : cases) {
        GameSystem->SetVariable(1, c.x);
        Run({VarOp(1, c.op, 0, c.v)});
        EXPECT_EQ(Var(1), c.expected) << c.x << " op " << c.op << " " << c.v;
    }
}

TEST_F(ScripterTest, VariableRangesAndTheirOperandsAreReadAnewForEveryId) {
    for (int32_t id = 1; id <= 3; ++id)
        GameSystem->SetVariable(id, id);
    // Variables 1 to 3 += variable 2: the third sees the second already changed.
    Run({Cmd(10220, {1, 1, 3, 1, 1, 2})});
    // 1 + 2 = 3, then 2 + 2 = 4, then 3 + 4 = 7. An operand read once before the range would have
    // given 5 for the third.
    EXPECT_EQ(Var(1), 3);
    EXPECT_EQ(Var(2), 4);
    EXPECT_EQ(Var(3), 7);

    // A range whose first id lies above its last is empty and is not turned round, unlike the
    // bounds of a random operand.
    Run({Cmd(10220, {1, 3, 1, 0, 0, 50})});
    EXPECT_EQ(Var(1), 3);
    EXPECT_EQ(Var(3), 7);

    // Target held in variable 10, operand through variable 11 to variable 12.
    GameSystem->SetVariable(10, 20);
    // Operand kind 2 goes through two variables: 11 holds 12, and variable 12 holds the 42 that is
    // stored in variable 20.
    GameSystem->SetVariable(11, 12);
    GameSystem->SetVariable(12, 42);
    Run({Cmd(10220, {2, 10, 0, 0, 2, 11})});
    EXPECT_EQ(Var(20), 42);
}

TEST_F(ScripterTest, RandomOperandDrawsBetweenTheBoundsInEitherOrder) {
    // Bounds 5 and 2 are given in falling order. Each of the 200 ids draws for itself, enough for
    // all four values to turn up.
    Run({Cmd(10220, {1, 1, 200, 0, 3, 5, 2})});
    std::set<int32_t> seen;
    for (int32_t id = 1; id <= 200; ++id)
        seen.insert(Var(id));
    EXPECT_EQ(seen, (std::set<int32_t>{2, 3, 4, 5}));
    Run({VarOp(1, 0, 3, -4, -4)});
    EXPECT_EQ(Var(1), -4);
    // The span of these bounds does not fit into 32 bits, so it must be computed wider; the drawn
    // value is then held to seven digits like any other.
    Run({VarOp(1, 0, 3, INT32_MIN, INT32_MAX)});
    EXPECT_LE(std::abs(Var(1)), 9999999);
}

TEST_F(ScripterTest, TargetsOutsideTheKeptIdsStoreNothingButStillDrawTheirRandomOperand) {
    struct Case {
        // The value put into variable 5, which matters where the command uses target mode 2.
        int32_t pointer;
        Command command;
        // How many draws the command uses up, and the variable that receives the draw after them.
        int32_t drawsBefore, next;
    };
    // The target id held in variable 5, a single id, and ids -1 to 1 of a range.
    const Case cases[] = {{0, Cmd(10220, {2, 5, 0, 0, 3, 1, 1000}), 1, 1},
                          {-5000000, Cmd(10220, {2, 5, 0, 0, 3, 1, 1000}), 1, 1},
                          {2000000000, Cmd(10220, {2, 5, 0, 0, 3, 1, 1000}), 1, 1},
                          {0, Cmd(10220, {0, INT32_MAX, 0, 0, 3, 1, 1000}), 1, 1},
                          {0, Cmd(10220, {1, -1, 1, 0, 3, 1, 1000}), 3, 2}};
    // Predicts the number following the command's own draws, then reseeds and lets the interpreter
    // produce it. For ids -1 to 1 that is the fourth number: all three ids draw, though two of
    // them store nothing. Skipping a draw for a rejected id would shift the whole sequence.
    for (const Case& c : cases) {
        GameSystem->SetVariable(5, c.pointer);
        SeedRandom(77);
        for (int k = 0; k < c.drawsBefore; ++k)
            Random(1000);
        // Random(1000) counts from 0, so adding 1 gives the bounds 1 to 1000 used in the commands.
        const int32_t expected = 1 + Random(1000);
        SeedRandom(77);
        Run({c.command, VarOp(c.next, 0, 3, 1, 1000)});
        EXPECT_EQ(Var(c.next), expected) << c.pointer << testing::PrintToString(c.command.args);
    }
}

TEST_F(ScripterTest, VariableOperandsOfTheGameState) {
    GamePartyInfo->AddItem(2, 7);
    GamePartyInfo->AddMember(1);
    GamePartyInfo->AddMember(3);
    GamePartyInfo->Money = 1234;
    GamePartyInfo->Victories = 5;
    // 125 frames read as 2 whole seconds in the case {7, 9}.
    GamePartyInfo->Timer2Frames = 125;
    GameSystem->saveCount = 6;
    party->X = 3;
    party->Y = 9;
    party->MapId = 1;
    const std::pair<Command, int32_t> cases[] = {
        {VarOp(1, 0, 4, 2, 0), 7},     {VarOp(1, 0, 4, 2, 1), 0},     {VarOp(1, 0, 4, 2, 2), 0},
        {VarOp(1, 0, 5, 1, 0), 1},     {VarOp(1, 0, 5, 1, 1), 0},     {VarOp(1, 0, 5, 1, 10), 0},
        {VarOp(1, 0, 5, 1, 15), 0},    {VarOp(1, 0, 6, 10001, 0), 1}, {VarOp(1, 0, 6, 10001, 1), 3},
        {VarOp(1, 0, 6, 10001, 2), 9}, {VarOp(1, 0, 6, 10001, 3), 2}, {VarOp(1, 0, 6, 10001, 6), 0},
        {VarOp(1, 0, 7, 0), 1234},     {VarOp(1, 0, 7, 2), 2},        {VarOp(1, 0, 7, 3), 6},
        {VarOp(1, 0, 7, 5), 5},        {VarOp(1, 0, 7, 9), 2},        {VarOp(1, 0, 7, 10), 0},
        {VarOp(1, 0, 9, 1), 0},
    };
    for (const auto& [line, expected] : cases) {
        // Starting from -1 tells a stored 0 from an untouched variable; operand kind 9 is unknown
        // and does store 0.
        GameSystem->SetVariable(1, -1);
        Run({line});
        EXPECT_EQ(Var(1), expected) << testing::PrintToString(line.args);
    }
    // Facing 1 is read as 6: the operand translates the facing into another numbering and does not
    // hand out the field itself.
    party->Facing = 1;
    Run({VarOp(1, 0, 6, 10001, 3)});
    EXPECT_EQ(Var(1), 6);
}

TEST_F(ScripterTest, HeroAndEnemyOperandsRaiseForMissingOnes) {
    Start({VarOp(1, 0, 5, 9, 0)});
    EXPECT_EQ(dbtest::MessageOf([&] { Frame(); }), "Event script referenced a hero that does not exist.");
    // No enemy link is set at this point, so index 0 finds no enemy and raises instead of reading
    // as 0.
    Start({VarOp(1, 0, 8, 0, 0)});
    EXPECT_EQ(dbtest::MessageOf([&] { Frame(); }), "Event script referenced a monster that does not exist.");

    HeroRoster->GetById(2).Hp = 31;
    // Lends hero 2 as the enemy at index 1, so the operand can be checked without a battle.
    // TearDown clears the links again.
    ScripterLinks.enemyAt = [](int32_t index) -> TOrvgUnitItem* {
        return index == 1 ? &HeroRoster->GetById(2) : nullptr;
    };
    Run({VarOp(1, 0, 8, 1, 0)});
    EXPECT_EQ(Var(1), 31);
}

TEST_F(ScripterTest, SwitchesSetClearAndToggleTheirRange) {
    GameSystem->SetSwitch(2, true);
    // Operation 2 toggles: 1 and 3 were off and turn on, 2 was on and turns off. Operation 0 sets
    // and 1 clears.
    Run({Cmd(10210, {1, 1, 3, 2})});
    EXPECT_TRUE(Switch(1));
    EXPECT_FALSE(Switch(2));
    EXPECT_TRUE(Switch(3));
    GameSystem->SetVariable(4, 2);
    Run({Cmd(10210, {2, 4, 0, 0})});
    EXPECT_TRUE(Switch(2));
    // After the clearing, an unknown operation 3 and a range running backwards must both leave the
    // switches off.
    Run({Cmd(10210, {1, 1, 3, 1}), Cmd(10210, {1, 5, 5, 3}), Cmd(10210, {1, 3, 1, 0})});
    for (int32_t id = 1; id <= 5; ++id)
        EXPECT_FALSE(Switch(id)) << id;
    // One refresh for each of the five commands, not for each switch, and also for the two that
    // changed nothing.
    EXPECT_EQ(pageRefreshes, 5);
}

TEST_F(ScripterTest, HugeRangesStopAtTheLastKeptId) {
    // Both ends must be cut to the kept ids before the loop. Walking the full 32-bit range would
    // take far too long, and stepping past INT32_MAX would overflow.
    Run({Cmd(10210, {1, INT32_MIN, INT32_MAX, 0}), Cmd(10220, {1, -5, INT32_MAX, 0, 0, 1})});
    EXPECT_TRUE(Switch(TOrvgSystem::kMaxSwitchId));
    EXPECT_EQ(Var(TOrvgSystem::kMaxVariableId), 1);
    // Both commands finished within the few frames Run allows.
    EXPECT_FALSE(interp.IsRunning());
}

TEST_F(ScripterTest, TimersSetInSecondsStartAndStop) {
    GameSystem->SetVariable(3, 6000);
    // The last argument picks the timer: left out or 0 means timer 1, and even 7 means timer 2.
    // The second command takes its seconds from variable 3.
    Run({Cmd(10230, {0, 0, 0}), Cmd(10230, {0, 1, 3, 0, 0, 1}), Cmd(10230, {1, 0, 0, 1, 0, 7})});
    EXPECT_EQ(GamePartyInfo->Timer1Frames, 59);
    // Setting stores seconds * 60 + 59, so 0 seconds gives 59 frames. The 6000 seconds are cut to
    // 5999, and 5999 * 60 + 59 = 359999.
    EXPECT_EQ(GamePartyInfo->Timer2Frames, 359999);
    EXPECT_TRUE(GamePartyInfo->Timer2Running);
    EXPECT_TRUE(GamePartyInfo->Timer2Visible);
    EXPECT_FALSE(GamePartyInfo->Timer2InBattle);
    Run({Cmd(10230, {2, 0, 0, 0, 0, 1})});
    EXPECT_FALSE(GamePartyInfo->Timer2Running);
    EXPECT_EQ(pageRefreshes, 4);
}

TEST_F(ScripterTest, MoneyIsCappedFlooredAndLeavesThePagesAlone) {
    GameSystem->SetVariable(2, 400);
    struct Case {
        std::vector<int32_t> args;
        int32_t expected;
    };
    // The cases build on each other, so their order matters: 999990 + 50 stops at 999999, less the
    // 400 from variable 2 leaves 999599, and taking 1000000 stops at 0. Operation 2 is unknown and
    // changes nothing.
    for (Case c : {Case{{0, 0, 999990}, 999990}, Case{{0, 0, 50}, 999999}, Case{{1, 1, 2}, 999599},
                   Case{{1, 0, 1000000}, 0}, Case{{0, 2, 50}, 0}, Case{{0, 1, 2}, 400}}) {
        Run({Cmd(10310, c.args)});
        EXPECT_EQ(GamePartyInfo->Money, c.expected) << testing::PrintToString(c.args);
    }
    EXPECT_EQ(pageRefreshes, 0);
}

TEST_F(ScripterTest, ItemsAreAddedAndRemovedWithinTheirLimits) {
    GameSystem->SetVariable(1, 3);
    GameSystem->SetVariable(2, 4);
    // The third command reads both the item and the count from variables: item 3, four times. For
    // item 2, 3 + 200 stops at 99.
    Run({Cmd(10320, {0, 0, 2, 0, 3}), Cmd(10320, {0, 0, 2, 0, 200}), Cmd(10320, {0, 1, 1, 1, 2})});
    EXPECT_EQ(GamePartyInfo->GetItemCount(2), 99);
    EXPECT_EQ(GamePartyInfo->GetItemCount(3), 4);
    // Item 0, an item without a record and a count of 0 change nothing.
    Run({Cmd(10320, {0, 0, 0, 0, 5}), Cmd(10320, {0, 0, 9, 0, 5}), Cmd(10320, {0, 0, 1, 0, 0})});
    EXPECT_EQ(GamePartyInfo->GetItemEntryCount(), 2);
    Run({Cmd(10320, {1, 0, 2, 0, 5}), Cmd(10320, {1, 0, 3, 0, 200})});
    EXPECT_EQ(GamePartyInfo->GetItemCount(2), 94);
    // Taking 200 of the 4 pieces removes the entry itself and leaves no entry with a count of 0.
    EXPECT_EQ(GamePartyInfo->GetItemEntryCount(), 1);
    // Eight commands, eight refreshes, including the three that changed nothing.
    EXPECT_EQ(pageRefreshes, 8);
}

TEST_F(ScripterTest, PartyTakesFourKnownHeroesOnce) {
    int graphics = 0, gameOverChecks = 0;
    InterpreterLinks.refreshPartyGraphic = [&] { ++graphics; };
    ScripterLinks.checkGameOver = [&] { ++gameOverChecks; };
    GameSystem->SetVariable(1, 4);
    // Hero 1 a second time, hero 9 without a record and hero 5 as a fifth member are refused. Hero
    // 4 comes in through variable 1, so the party is 1, 2, 3, 4.
    Run({Cmd(10330, {0, 0, 1}), Cmd(10330, {0, 0, 2}), Cmd(10330, {0, 0, 1}), Cmd(10330, {0, 0, 9}),
         Cmd(10330, {0, 0, 3}), Cmd(10330, {0, 1, 1}), Cmd(10330, {0, 0, 5})});
    ASSERT_EQ(GamePartyInfo->GetMemberCount(), 4);
    EXPECT_EQ(GamePartyInfo->GetMemberId(3), 4);
    Run({Cmd(10330, {1, 0, 2})});
    EXPECT_EQ(GamePartyInfo->GetMemberCount(), 3);
    EXPECT_EQ(GamePartyInfo->GetMemberId(1), 3);
    // Seven additions and one removal: refused additions also refresh the graphic and check for
    // game over.
    EXPECT_EQ(graphics, 8);
    EXPECT_EQ(gameOverChecks, 8);
}

TEST_F(ScripterTest, PartyChangeInBattleKeepsTheReadyHeroesInOrder) {
    for (int32_t id : {1, 2, 3})
        GamePartyInfo->AddMember(id);
    // Holds party positions, not hero ids: 2, 0, 1 means heroes 3, 1, 2 are ready in that order,
    // and -1 marks a free place.
    int32_t queue[4] = {2, 0, 1, -1};
    int changes = 0;
    // Hands out the array itself, so the command rewrites the queue in place. Positions behind a
    // leaving member move down by one and must be corrected here too, or they would point at the
    // wrong hero.
    ScripterLinks.readyHeroQueue = [&] { return queue; };
    ScripterLinks.battlePartyChanged = [&] { ++changes; };
    // The queue is dealt with while the scene is 2, the battle; the test sets the field scene
    // again afterwards.
    GameSystem->sceneNumber = 2;
    Run({Cmd(10330, {1, 0, 1})});
    GameSystem->sceneNumber = 0;
    // Hero 3 moved from position 2 to 1, hero 2 from 1 to 0; hero 1 left.
    EXPECT_EQ(std::vector<int32_t>(queue, queue + 4), (std::vector<int32_t>{1, 0, -1, -1}));
    EXPECT_EQ(changes, 1);
}
