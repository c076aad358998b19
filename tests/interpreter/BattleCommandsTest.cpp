// Battle event pages and battle commands.
#include <memory>

#include "database/OD_Animation.h"
#include "database/OD_MonGroup.h"
#include "state/OGD_Monster.h"
#include "state/OGD_Unit.h"
#include "tests/interpreter/CommandFixture.h"

using namespace scriptertest;

namespace {

// An enemy of the test troop with fixed parameters.
class TTestEnemy : public TOrvgUnitItem {
  public:
    // The values below are constants, so the expected results of the commands can be worked out by
    // hand.
    explicit TTestEnemy(int32_t id) : TOrvgUnitItem(id) {}
    std::string GetName() override { return "enemy"; }
    int32_t GetMaxHp() override { return maxHp; }
    int32_t GetMaxSp() override { return 100; }
    int32_t GetBaseAttack() override { return 10; }
    int32_t GetBaseDefense() override { return 10; }
    int32_t GetBaseSpirit() override { return 10; }
    int32_t GetBaseAgility() override { return 10; }
    int32_t GetBaseAttributeRank(int32_t) override { return 2; }
    int32_t GetConditionRank(int32_t) override { return 2; }
    double GetCriticalRate() override { return 0; }
    int32_t GetHitRate() override { return 90; }
    // Judged from an enemy's place: the other unit is on the same side when it is an enemy too.
    bool IsSameSide(TOrvgUnitItem& other) override { return other.IsEnemy(); }
    bool IsHero() override { return false; }
    bool IsEnemy() override { return true; }
    int32_t maxHp = 400;
};

// Adds a troop of three enemies and a battle interpreter to the command fixture. Single commands
// run through the base's interpreter, while event pages run through `battle`; both find the
// enemies through ScripterLinks.enemyAt.
class BattleCommandTest : public CommandTest {
  protected:
    std::vector<std::unique_ptr<TTestEnemy>> troop;
    TOrvgBattleScripter battle;

    void SetUp() override {
        CommandTest::SetUp();
        // Troop index i holds the enemy with id i + 1. Commands and page conditions use the index,
        // from 0 to 2.
        for (int32_t i = 0; i < 3; ++i) {
            troop.push_back(std::make_unique<TTestEnemy>(i + 1));
            troop.back()->Hp = 400;
        }
        LinkTroop();
        GameSystem->sceneNumber = 2;
    }
    static void LinkTroop() {
        // The lambda captures nothing and finds the troop through the current fixture at each
        // call. An index outside the troop gives null, which the tests with enemy 7 and enemy 5
        // rely on.
        ScripterLinks.enemyAt = [](int32_t i) -> TOrvgUnitItem* {
            auto& t = Battles()->troop;
            return i >= 0 && i < static_cast<int32_t>(t.size()) ? t[static_cast<size_t>(i)].get() : nullptr;
        };
    }
    // The cast holds only while the running test is a BattleCommandTest, which is so for each test
    // that calls SetUp here.
    static BattleCommandTest* Battles() { return static_cast<BattleCommandTest*>(Current()); }

    // A page of group 1 that sets variable 1 to its id.
    static TOrvBattleEventTrigger& AddPage(int32_t id, uint16_t flags) {
        // An id used before returns the same page, whose commands and flags are then replaced. The
        // trigger comes back by reference so that the caller can fill in the condition's values.
        TOrvMonGroupItem& g = *DbMonsterGroups->GetOrCreate(1);
        TOrvBattleEventPageItem& page = *g.pages.GetOrCreate(id);
        Fill(page.commands, {SetVar(1, id)});
        page.trigger.flags = flags;
        return page.trigger;
    }
    // The id of the page that starts, 0 for none; the page runs to its end.
    int32_t StartPage(int32_t timing, TOrvgUnitItem* battler) {
        // Variable 1 is cleared first, so an id left by an earlier page can't be taken for this
        // one's. This makes variable 1 unfit for conditions that need a value of their own.
        GameSystem->SetVariable(1, 0);
        if (!battle.StartBattlePage(1, timing, battler)) return 0;
        while (battle.IsRunning())
            battle.Update();
        return Var(1);
    }
};

} // namespace

TEST_F(BattleCommandTest, PagesNeedingABattlerWaitForAnAction) {
    using T = TOrvBattleEventTrigger;
    TOrvBattleEventTrigger& hp = AddPage(1, T::tfEnemyHp);
    // The condition looks at troop index 1: 100 of 400 Hp is 25 percent, inside 0 to 50, and the
    // later 300 is 75 percent, outside it.
    hp.enemyHpPosition = 1;
    hp.enemyHpMin = 0;
    hp.enemyHpMax = 50;
    troop[1]->Hp = 100;
    // The Hp condition holds here, yet without a battler the page does not start. The next call
    // passes enemy 0, not the enemy of the condition, and that is enough.
    EXPECT_EQ(StartPage(3, nullptr), 0);
    EXPECT_EQ(StartPage(2, troop[0].get()), 1);
    // Run once, blocked until the flags are cleared.
    EXPECT_EQ(StartPage(2, troop[0].get()), 0);
    battle.ClearPageFlags();
    EXPECT_EQ(StartPage(2, troop[0].get()), 1);
    troop[1]->Hp = 300;
    battle.ClearPageFlags();
    EXPECT_EQ(StartPage(2, troop[0].get()), 0);
}

// Without a battler, as at the battle's start, a turn condition looks at its own battler's count; with
// one, that battler must be the condition's.
TEST_F(BattleCommandTest, TurnPagesHoldWithoutABattlerByTheirBattlersCount) {
    using T = TOrvBattleEventTrigger;
    TOrvBattleEventTrigger& enemy = AddPage(1, T::tfEnemyTurn);
    enemy.enemyTurnPosition = 1;
    TOrvBattleEventTrigger& hero = AddPage(2, T::tfHeroTurn);
    hero.heroTurnId = 2;
    hero.heroTurn = 1;
    TOrvgPlayerItem& second = HeroRoster->GetById(2);
    second.TurnCount = 1;
    // In the first row both pages hold, since hero 2's count is 1 as well, and the lower id wins.
    // With the enemy's count at 1 only page 2 is left; it starts without a battler or with hero 2,
    // but not with hero 1.
    struct Case {
        int32_t timing;
        TOrvgUnitItem* battler;
        int32_t enemyTurns, page;
    } cases[] = {
        {3, nullptr, 0, 1}, {2, troop[1].get(), 0, 1},          {2, troop[0].get(), 0, 0},
        {3, nullptr, 1, 2}, {2, &HeroRoster->GetById(1), 1, 0}, {2, &second, 1, 2},
    };
    for (const Case& c : cases) {
        // A page that has run stays blocked, so the flags are cleared to keep the rows
        // independent.
        battle.ClearPageFlags();
        troop[1]->TurnCount = c.enemyTurns;
        EXPECT_EQ(StartPage(c.timing, c.battler), c.page) << c.timing << " " << c.enemyTurns;
    }
}

TEST_F(BattleCommandTest, HeroCommandPagesStartBeforeThatHerosActionOnly) {
    using T = TOrvBattleEventTrigger;
    // Its switch condition does not hold, which timing 1 does not look at.
    TOrvBattleEventTrigger& t = AddPage(2, T::tfHeroCommand | T::tfSwitch1);
    t.switch1Id = 5;
    t.heroCommandId = 2;
    t.commandId = 4;
    TOrvgPlayerItem& hero = HeroRoster->GetById(2);
    hero.CurrentCommand = 4;
    // At timings 2 and 3 the switch condition counts too, and switch 5 is still off. Timing 1 then
    // starts the page for hero 2, but not for hero 1, whose action it is not.
    EXPECT_EQ(StartPage(2, &hero), 0);
    EXPECT_EQ(StartPage(3, &hero), 0);
    EXPECT_EQ(StartPage(1, &HeroRoster->GetById(1)), 0);
    EXPECT_EQ(StartPage(1, &hero), 2);
    battle.ClearPageFlags();
    GameSystem->SetSwitch(5, true);
    EXPECT_EQ(StartPage(3, &hero), 2);
    battle.ClearPageFlags();
    // Even with the switch on, the command condition needs a battler to compare with.
    EXPECT_EQ(StartPage(3, nullptr), 0);
}

TEST_F(BattleCommandTest, FirstQualifyingPageInIdOrder) {
    using T = TOrvBattleEventTrigger;
    // A page with no condition flag set is never started, so page 1 is passed over throughout.
    AddPage(1, 0);
    AddPage(2, T::tfSwitch1).switch1Id = 3;
    AddPage(3, T::tfVariable).variableValue = 0;
    AddPage(4, T::tfTurn).turn = 2;
    EXPECT_EQ(StartPage(3, nullptr), 3);
    GameSystem->SetSwitch(3, true);
    battle.ClearPageFlags();
    // Pages 2 and 3 both hold now. Page 2 goes first, the second call skips it as already run and
    // takes page 3, and the third finds both blocked and page 4 still waiting for turn 2.
    EXPECT_EQ(StartPage(3, nullptr), 2);
    EXPECT_EQ(StartPage(3, nullptr), 3);
    EXPECT_EQ(StartPage(3, nullptr), 0);
    GamePartyInfo->IncBattleTurn();
    GamePartyInfo->IncBattleTurn();
    EXPECT_EQ(StartPage(3, nullptr), 4);
    // Only ids up to the page count are tried, and none beyond the hundred flags.
    battle.ClearPageFlags();
    DbMonsterGroups->GetOrCreate(1)->pages.Clear();
    // With a single page the count is 1, so only id 1 is tried and page 7 is never reached.
    AddPage(7, T::tfVariable).variableValue = 0;
    EXPECT_EQ(StartPage(3, nullptr), 0);
    // Page 7 gets the switch condition like the rest. Switch 9 is off, so only page 101 could
    // start, and it lies past the last flag.
    for (int32_t id = 1; id <= 100; ++id)
        AddPage(id, T::tfSwitch1).switch1Id = 9;
    AddPage(101, T::tfVariable).variableValue = 0;
    EXPECT_EQ(StartPage(3, nullptr), 0);
}

TEST_F(BattleCommandTest, EnemyHpByPercentAndTheDefeatSound) {
    TOrvSound fall;
    fall.fileName = "fall";
    GameSystem->SetSystemSound(11, fall);
    // The percentage is taken from the current Hp: 400 falls to 200 and then to 100. Taken from
    // the maximum, the second loss would leave nothing.
    Run({Cmd(13110, {0, 1, 2, 50, 0}), Cmd(13110, {0, 1, 2, 50, 0})});
    EXPECT_EQ(troop[0]->Hp, 100);
    ClearCalls();
    // A loss of 1000 from 100 Hp stops at 0. The calls were cleared just before, so the one sound
    // recorded belongs to this command.
    Run({Cmd(13110, {0, 1, 0, 1000, 1})});
    EXPECT_EQ(troop[0]->Hp, 0);
    EXPECT_EQ(CallNames(), std::vector<std::string>({"CantrelPlaySoundEx"}));
    // Already at 0: no sound.
    ClearCalls();
    Run({Cmd(13110, {0, 1, 0, 1000, 1})});
    EXPECT_TRUE(Calls().empty());

    GameSystem->SetVariable(2, 30);
    // Selector 1 reads the amount from variable 2, so enemy 1 loses 30 of its 400 Hp.
    Run({Cmd(13110, {1, 1, 1, 2, 0}), Cmd(13120, {1, 1, 0, 5}), Cmd(13150, {2})});
    EXPECT_EQ(troop[1]->Hp, 370);
    troop[2]->Present = false;
    Run({Cmd(13150, {2})});
    EXPECT_TRUE(troop[2]->Present);
    // Index 7 has no enemy, and the command throws instead of passing over it.
    EXPECT_THROW(Run({Cmd(13110, {7, 1, 0, 1, 0})}), Exception);
}

TEST_F(BattleCommandTest, EnemySpConditionAndBackdrop) {
    GameSystem->SetVariable(3, 7);
    // The arguments are enemy, 0 to add or 1 to take away, selector and value. From 50 Sp,
    // selector 0 uses the value itself, so 20 gives 70; selector 1 reads variable 3, which holds
    // 7, and gives 57 or 43.
    const struct {
        std::vector<int32_t> args;
        int32_t sp;
    } cases[] = {
        {{1, 0, 0, 20}, 70}, {{1, 1, 0, 30}, 20}, {{1, 1, 1, 3}, 43},
        {{1, 0, 1, 3}, 57},  {{1, 0, 2, 20}, 50}, // any other selector gives 0
    };
    for (const auto& c : cases) {
        troop[1]->Sp = 50;
        Run({Cmd(13120, c.args)});
        EXPECT_EQ(troop[1]->Sp, c.sp) << testing::PrintToString(c.args);
    }
    // Enemy 0 was not addressed by the commands above and keeps its starting Sp.
    EXPECT_EQ(troop[0]->Sp, 0);

    DbConditions->GetOrCreate(2)->name = "Poison";
    // The second argument 0 adds the condition and 1 removes it; enemy 1 is checked as well to
    // show that only the named enemy changes.
    Run({Cmd(13130, {2, 0, 2})});
    EXPECT_TRUE(troop[2]->HasCondition(2));
    EXPECT_FALSE(troop[1]->HasCondition(2));
    Run({Cmd(13130, {2, 1, 2})});
    EXPECT_FALSE(troop[2]->HasCondition(2));
    EXPECT_THROW(Run({Cmd(13130, {5, 0, 2})}), Exception);

    std::string name;
    // Starts at -1 so that the 0 expected below can only have come from the hook.
    int32_t terrain = -1;
    ScripterHooks.changeBackdrop = [&](const std::string& n, int32_t t) {
        name = n;
        terrain = t;
    };
    Run({Cmd(13210, {}, 0, "Cave")});
    EXPECT_EQ(name, "Cave");
    EXPECT_EQ(terrain, 0);
}

TEST_F(BattleCommandTest, BattleAnimationOnTheTroopWaitsTwoFramesAFrame) {
    TOrvgMonster enemies;
    EnemyTroop = &enemies;
    TOrvAnimationItem& anim = *DbAnimations->GetOrCreate(2);
    // Three frames at two waits each give the 6 expected where the command waits.
    anim.frames.SetCount(3);
    // Only the first row waits. 0x100 is not zero but its low byte is, so it does not count as a
    // request to wait, and neither does a missing third argument.
    const struct {
        std::vector<int32_t> args;
        int32_t target, wait;
    } cases[] = {
        {{2, 1, 1}, 1, 6},
        {{2, -2, 0x100}, -2, 0},
        {{2, -1}, -1, 0},
        // Animation 0 has no record; the troop plays it without one.
        {{0, -1, 0}, -1, 0},
        {{0, 0, 1}, 0, 0},
    };
    for (const auto& c : cases) {
        enemies.Playing = false;
        Start({Cmd(13260, c.args)});
        // Executes just the one command, so the wait counter is read before any update counts it
        // down.
        interp.ExecuteCommand();
        EXPECT_TRUE(enemies.Playing) << testing::PrintToString(c.args);
        EXPECT_EQ(enemies.AnimationId, c.args[0]) << testing::PrintToString(c.args);
        EXPECT_EQ(enemies.AnimTarget, c.target) << testing::PrintToString(c.args);
        EXPECT_EQ(interp.waitCounter, c.wait) << testing::PrintToString(c.args);
    }
    // Unlike animation 0, an id without a record throws.
    EXPECT_THROW(Run({Cmd(13260, {9, -1, 0})}), Exception);
    // `enemies` is a local of this test, so the global pointer must not outlive it.
    EnemyTroop = nullptr;
}

TEST_F(BattleCommandTest, EndBattleInsideACalledCommonEventLeavesTheInterpreter) {
    struct EBattleEnd {};
    // Throwing from the hook unwinds through the called common event and out of Update. Neither
    // the command after the abort nor the one after the call is reached, so both switches stay
    // off.
    ScripterHooks.abortBattle = [] { throw EBattleEnd(); };
    AddCommonEvent(1, {Cmd(13410), SwitchOn(2)});
    TOrvEventScriptList list;
    Fill(list, {Cmd(1005, {1}), SwitchOn(1)});
    battle.StartScript(0, list);
    EXPECT_THROW(
        {
            while (battle.IsRunning())
                battle.Update();
        },
        EBattleEnd);
    EXPECT_FALSE(Switch(1));
    EXPECT_FALSE(Switch(2));
}

TEST_F(BattleCommandTest, BattleBranchConditions) {
    int32_t side = 3, index = 1, lastHero = 2;
    // The hooks capture the locals by reference, so changing `side` further down changes their
    // answer without setting them again.
    ScripterHooks.lastTargetSide = [&] { return side; };
    ScripterHooks.lastTargetIndex = [&] { return index; };
    ScripterHooks.lastCommandHero = [&] { return lastHero; };
    HeroRoster->GetById(2).CurrentCommand = 6;
    HeroRoster->GetById(2).Hp = 10;
    struct Case {
        std::vector<int32_t> args;
        bool holds;
    };
    // Kind 4 compares the last target's index, here 1. Kind 5 needs both the hero who gave the
    // last command, 2, and that hero's command, 6. An unknown kind such as 9 doesn't hold.
    const Case cases[] = {
        {{4, 1}, true},     {{4, 0}, false},    {{5, 2, 6}, true},       {{5, 2, 5}, false},
        {{5, 1, 6}, false}, {{3, 0}, true},     {{2, 2}, true},          {{9}, false},
        {{0, 4, 1}, true},  {{0, 4, 0}, false}, {{1, 3, 0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        // Variable 1 ends as 1 when the branch is taken and 2 when the else part runs, so a
        // command that ran neither part would fail as well.
        Run({Cmd(13310, c.args), SetVar(1, 1, 1), Cmd(23310), SetVar(1, 2, 1), Cmd(23311)});
        EXPECT_EQ(Var(1), c.holds ? 1 : 2) << testing::PrintToString(c.args);
    }
    // The index still matches, but it no longer refers to the enemy side, so the same condition
    // fails.
    side = 1;
    Run({Cmd(13310, {4, 1}), SetVar(1, 1, 1), Cmd(23310), SetVar(1, 2, 1), Cmd(23311)});
    EXPECT_EQ(Var(1), 2);
}

TEST_F(BattleCommandTest, CommandRepeatOfAHeroInTheRoster) {
    // Ids 99 and 0 are not in the roster; those commands do nothing and do not throw.
    Run({Cmd(1007, {2, 3, 4}), Cmd(1007, {99, 3, 4}), Cmd(1007, {0, 3, 4})});
    EXPECT_EQ(HeroRoster->GetById(2).RepeatCommand, 3);
    EXPECT_EQ(HeroRoster->GetById(2).RepeatCount, 4);
}

TEST_F(BattleCommandTest, ForceFleeNeedsAnEscapableBattleAndRespectsItsCondition) {
    bool escapeAllowed = false;
    int32_t condition = 0;
    BattleLinks.escapeAllowed = [&] { return escapeAllowed; };
    BattleLinks.battleCondition = [&] { return condition; };
    std::vector<TOrvgUnitItem*> fled;
    int32_t chance = 0;
    ScripterHooks.flee = [&](TOrvgUnitItem& b) { fled.push_back(&b); };
    ScripterHooks.setEscapeChance = [&](int32_t c) { chance = c; };
    // Enemy 1 has no Hp left and must be missing from every list of fled units below.
    troop[1]->Hp = 0;
    escapeAllowed = false;
    Run({Cmd(1006, {1, 0, 0})});
    EXPECT_TRUE(fled.empty());

    escapeAllowed = true;
    condition = 3;
    // With battle condition 3 neither form makes an enemy flee; the same all-enemies command with
    // a last argument of 0 does.
    Run({Cmd(1006, {1, 0, 1}), Cmd(1006, {2, 0, 0})});
    EXPECT_TRUE(fled.empty());
    Run({Cmd(1006, {1, 0, 0})});
    EXPECT_EQ(fled, std::vector<TOrvgUnitItem*>({troop[0].get(), troop[2].get()}));
    EXPECT_EQ(chance, 100);

    fled.clear();
    condition = 4;
    // Enemy 1 is named as well, but at 0 Hp it doesn't flee, so only enemy 2 is listed.
    Run({Cmd(1006, {2, 2}), Cmd(1006, {2, 1})});
    EXPECT_EQ(fled, std::vector<TOrvgUnitItem*>({troop[2].get()}));
    // Member 0 is removed until none is left, since the list shrinks each time; hero 2 is then the
    // whole party and the only one who can flee.
    while (GamePartyInfo->GetMemberCount() > 0)
        GamePartyInfo->RemoveMember(GamePartyInfo->GetMemberId(0));
    GamePartyInfo->AddMember(2);
    fled.clear();
    // Battle condition 4 holds the party back when the last argument is 1; with 0 the condition is
    // ignored.
    Run({Cmd(1006, {0, 0, 1})});
    EXPECT_TRUE(fled.empty());
    Run({Cmd(1006, {0, 0, 0})});
    EXPECT_EQ(fled, std::vector<TOrvgUnitItem*>({&HeroRoster->GetById(2)}));
}

TEST_F(BattleCommandTest, SwitchAndVariableTogetherAndTheBattleTurnOfAPage) {
    using T = TOrvBattleEventTrigger;
    TOrvBattleEventTrigger& both = AddPage(1, T::tfSwitch1 | T::tfVariable);
    both.switch1Id = 4;
    both.variableId = 5;
    both.variableValue = 3;
    // Both conditions must hold, and the variable counts from its value upwards: 3 and 10 start
    // the page, 2 does not, and with the switch off no value helps.
    const struct {
        bool on;
        int32_t value, page;
    } cases[] = {{false, 3, 0}, {true, 2, 0}, {true, 3, 1}, {true, 10, 1}, {false, 10, 0}};
    for (const auto& c : cases) {
        battle.ClearPageFlags();
        GameSystem->SetSwitch(4, c.on);
        GameSystem->SetVariable(5, c.value);
        EXPECT_EQ(StartPage(3, nullptr), c.page) << c.on << " " << c.value;
    }

    // Turn 2 alone, then turn 2 every third turn: the battle's turn count 0 to 9.
    for (auto [interval, turns] : {std::pair{0, std::vector<int32_t>{2}}, {3, {2, 5, 8}}}) {
        DbMonsterGroups->GetOrCreate(1)->pages.Clear();
        TOrvBattleEventTrigger& turn = AddPage(1, T::tfTurn);
        turn.turnInterval = interval;
        turn.turn = 2;
        std::vector<int32_t> started;
        // The first pass leaves the count at 10, so it is set back before the second interval is
        // tried.
        GamePartyInfo->ResetBattleTurn();
        for (int32_t count = 0; count <= 9; ++count) {
            // Without clearing, the page would be blocked after turn 2 and the repeats at 5 and 8
            // would not show.
            battle.ClearPageFlags();
            if (StartPage(3, nullptr) == 1) started.push_back(count);
            GamePartyInfo->IncBattleTurn();
        }
        EXPECT_EQ(started, turns) << "interval " << interval;
    }
}
