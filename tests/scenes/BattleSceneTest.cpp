#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "database/DataBaseObj.h"
#include "database/OD_Battle.h"
#include "database/OD_Ground.h"
#include "database/OD_Item.h"
#include "database/OD_Map.h"
#include "database/OD_MapTree.h"
#include "database/OD_MonGroup.h"
#include "database/OD_Monster.h"
#include "database/OD_Player.h"
#include "database/OD_Skill.h"
#include "database/OD_System.h"
#include "database/OD_Vocabulary.h"
#include "engine/GR_System.h"
#include "engine/SorvikDraw.h"
#include "platform/KeyMirror.h"
#include "scenes/GameScenes.h"
#include "scenes/GameWindows.h"
#include "scenes/OS_Battle.h"
#include "scenes/OS_Title.h"
#include "state/OGD_Monster.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_System.h"
#include "tests/scenes/BattleGameParts.h"
#include "tests/scenes/SceneScript.h"
#include "tests/support/GameMoments.h"
#include "tests/support/GameRunner.h"
#include "tests/support/writer/DemoPictures.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/ImageWriter.h"
#include "tests/support/writer/MapWriter.h"

namespace {

TEST(BattleFormulas, EscapeChanceFromAverageAgilities) {
    struct Case {
        int32_t enemy, party, chance;
    } cases[] = {
        {50, 50, 50},               // equal
        {100, 50, 0},               // twice the party's, clamped
        {25, 100, 100},             // a quarter, clamped from 125
        {3, 8, 100},                // 150 - 38 clamps
        {10, 0, 0},                 // a party average of 0 counts as 1
        {1, 3, 100},    {7, 8, 62}, // 87.5 rounds to even: 88
        {23, 40, 93},               // 0.575 as a double, x 100: 57.49999999999999 rounds to 57
        {49, 40, 27},               // 1.225 as a double, x 100: 122.50000000000001 rounds to 123
    };
    for (const Case& c : cases)
        EXPECT_EQ(TOrvBattleScene::EscapeChanceFor(c.enemy, c.party), c.chance) << c.enemy << "/" << c.party;
}

TEST(BattleFormulas, GaugeGrowthIsIntegerAndGuardsAZeroSum) {
    EXPECT_EQ(GaugeIncrement(100, 99), 3000);
    EXPECT_EQ(GaugeIncrement(20, 9), 1500);  // 300000 div (2000 div 10)
    EXPECT_EQ(GaugeIncrement(300, 10), 110); // 300000 div 2727
    EXPECT_EQ(GaugeIncrement(1, 0), 3000);
    EXPECT_EQ(GaugeIncrement(0, 0), 0);
}

// A battle test game: one hero with the attack command against a troop of one monster.
class BattleRun : public ::testing::Test {
  protected:
    static void Picture(const std::string& path) {
        writer::TIndexedImage image;
        image.width = 32;
        image.height = 32;
        image.palette = {{0, 0, 0}, {200, 40, 40}};
        image.pixels.assign(32 * 32, 1);
        writer::WriteBytes(path, writer::BmpBytes(image));
    }

    // One of the hero's parameters at every level.
    static void AtEveryLevel(TOrvPlayerItem& hero, int parameter, int32_t value) {
        for (int level = 1; level <= 99; ++level)
            hero.SetParameter(parameter, level, value);
    }

    // A slime that outlasts and outhits a hero of 1 HP, attack and agility at every level.
    static void SlimeWins(TOrvMonsterItem& slime, TOrvPlayerItem& hero) {
        slime.maxHp = 9999;
        slime.attack = 999;
        slime.agility = 999;
        AtEveryLevel(hero, 0, 1);
        AtEveryLevel(hero, 3, 1);
        AtEveryLevel(hero, 5, 1);
    }

    void WriteGame(const std::function<void(TOrvMonsterItem& monster, TOrvPlayerItem& hero)>& edit) {
        std::filesystem::create_directories(run.folder + "Backdrop");
        std::filesystem::create_directories(run.folder + "Monster");
        Picture(run.folder + "Backdrop/Field.bmp");
        Picture(run.folder + "Monster/Slime.bmp");
        TOrvDataBase db;
        DbSystem->battleTestBackdrop = "Field";
        DbBattleSettings->layout = 0;
        battlegame::AddAttackCommand();
        TOrvPlayerItem& hero = *DbHeroes->GetOrCreate(1);
        hero.name = "Ayla";
        for (int p = 0; p < 6; ++p)
            for (int level = 1; level <= 99; ++level)
                hero.SetParameter(p, level, p == 2 ? 500 : 100);
        battlegame::OnlyCommandOne(hero);
        DbSystem->testParty.Add()->heroId = 1;
        TOrvItemItem& herb = *DbItems->GetOrCreate(1);
        herb.name = "Herb";
        herb.type = TOrvItemItem::itMedicine;
        DbItems->GetOrCreate(2)->name = "Shell";
        TOrvMonsterItem& slime = battlegame::AddSlime();
        slime.experience = 12;
        slime.money = 34;
        slime.dropItem = 2;
        slime.dropChance = 100;
        battlegame::AddSlimeGroup();
        DbVocabulary->victory = "Won";
        edit(slime, hero);
        writer::WriteDatabase(run.folder + TOrvDataBase::kFileName, db);
    }

    // A key held for two frames from the given frame on.
    void Tap(int key, int64_t frame) {
        run.platform.events.PushKey(key, FramesToMs(frame));
        TPlatformEvent up;
        up.Kind = TEventKind::KeyUp;
        up.Key = key;
        run.platform.events.Push(up, FramesToMs(frame + 2));
    }

    // Runs the battle test, pressing the decision key every few frames from a frame on, and samples
    // the battle.
    int RunBattle(uint64_t closeAtMs, const std::string& condition = "0", int64_t firstDecision = 20) {
        for (int64_t f = firstDecision; f < 2000; f += 7)
            Tap(vk::Return, f);
        run.events.probe = [this] {
            if (!BattleScene || !GameSystem || GameSystem->sceneNumber != 2) return;
            result = BattleScene->lastResult;
            if (GamePartyInfo) {
                money = GamePartyInfo->Money;
                shells = GamePartyInfo->GetItemCount(2);
                if (TOrvgPlayerItem* h = GamePartyInfo->GetMember(0)) exp = h->GetExp();
            }
            if (BattleScene->defeatCountdown) sawDefeatCountdown = true;
            if (BattleScene->victoryCountdown) sawVictoryCountdown = true;
            if (watch) watch();
        };
        return run.Run({"BattleTest", "", "Window", "1", "0", condition, "0"}, closeAtMs);
    }

    // The hero's HP each time it changes while the battle is open.
    void CollectHeroHp(std::vector<int32_t>& hp) {
        watch = [&hp] {
            TOrvgPlayerItem* hero = GamePartyInfo ? GamePartyInfo->GetMember(0) : nullptr;
            if (!hero || !BattleScene->opened) return;
            if (hp.empty() || hp.back() != hero->Hp) hp.push_back(hero->Hp);
        };
    }

    // The monster's only action: skill 1, named, with the rest left to the caller.
    static TOrvSkillItem& OnlySpell(TOrvMonsterItem& monster, const std::string& name) {
        monster.actions.Clear();
        TOrvMonsterActItem& cast = *monster.actions.Add();
        cast.kind = TOrvMonsterActItem::akSkill;
        cast.skillId = 1;
        TOrvSkillItem& skill = *DbSkills->GetOrCreate(1);
        skill.name = name;
        return skill;
    }

    // The monster's only action: "Bolt", a flat amount of HP damage for its cost.
    static void OnlyFlatBolt(TOrvMonsterItem& monster, int32_t damage, int32_t cost) {
        TOrvSkillItem& bolt = OnlySpell(monster, "Bolt");
        bolt.affectsHp = true;
        bolt.baseEffect = damage;
        bolt.spiritInfluence = 0;
        bolt.variance = 0;
        bolt.cost = cost;
    }

    // The message window's first line each time it changes.
    void CollectPages(std::vector<std::string>& pages) {
        watch = [&pages] {
            if (!GameMessageWindow || GameMessageWindow->lines.empty()) return;
            if (pages.empty() || pages.back() != GameMessageWindow->lines[0])
                pages.push_back(GameMessageWindow->lines[0]);
        };
    }

    // Runs a battle that ends in victory and ends the program; the message window's pages.
    std::vector<std::string> WonBattlePages() {
        std::vector<std::string> pages;
        CollectPages(pages);
        EXPECT_EQ(RunBattle(60000), 0);
        EXPECT_EQ(result, 0);
        watch = nullptr;
        return pages;
    }

    TGameRunner run;
    // Also called on every sample.
    std::function<void()> watch;
    int32_t result = -1, money = -1, shells = -1, exp = -1;
    bool sawDefeatCountdown = false, sawVictoryCountdown = false;
};

TEST_F(BattleRun, VictoryGivesExperienceMoneyAndTheDropAndEndsTheProgram) {
    WriteGame([](TOrvMonsterItem&, TOrvPlayerItem&) {});
    EXPECT_EQ(RunBattle(60000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    EXPECT_TRUE(sawVictoryCountdown);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(money, 34);
    EXPECT_EQ(exp, 12);
    EXPECT_EQ(shells, 1);
    // The program closed itself long before the window was asked to.
    EXPECT_LT(run.platform.clock.Milliseconds(), 60000u);
}

// The victory shows one line a page: the victory message, the experience, the money and each drop, with
// their waiting codes; the money message shows the sum even where the purse stops at its limit.
TEST_F(BattleRun, VictoryMessagesShowTheSumsOneLineAPage) {
    WriteGame([](TOrvMonsterItem& slime, TOrvPlayerItem&) {
        slime.money = 1234567;
        DbVocabulary->experienceGained = "EXP";
        DbVocabulary->moneyGainedBefore = "Got";
        DbVocabulary->currency = "G";
        DbVocabulary->moneyGainedAfter = "!";
        DbVocabulary->itemGained = " found";
    });
    const std::vector<std::string> pages = WonBattlePages();
    const std::string space = "\x01";
    EXPECT_EQ(pages, (std::vector<std::string>{"Won\\|", "12" + space + "EXP\\.",
                                               "Got" + space + "1234567G!\\.", "Shell found\\."}));
    EXPECT_EQ(money, 999999);
}

// The 12 points of experience take the hero from level 1 to 2 (10 points a level): after the rewards the
// level-up and the skill learned at level 2 follow, one line a page, without waiting codes.
TEST_F(BattleRun, AVictoryLevelUpFollowsTheRewardsOneLineAPage) {
    WriteGame([](TOrvMonsterItem&, TOrvPlayerItem& hero) {
        hero.expBase = 10;
        hero.expIncrease = 0;
        hero.expCorrection = 0;
        TOrvPlayerLearningItem& fire = *hero.skills.Add();
        fire.level = 2;
        fire.skillId = 7;
        DbSkills->GetOrCreate(7)->name = "Fire";
        DbVocabulary->experienceGained = "EXP";
        DbVocabulary->levelLong = "Level";
        DbVocabulary->levelUp = " up!";
        DbVocabulary->skillLearned = " learned.";
        DbVocabulary->moneyGainedBefore = "Got";
        DbVocabulary->currency = "G";
        DbVocabulary->itemGained = " found";
    });
    const std::vector<std::string> pages = WonBattlePages();
    EXPECT_EQ(pages, (std::vector<std::string>{"Won\\|",
                                               "12\x01"
                                               "EXP\\.",
                                               "Got\x01"
                                               "34G\\.",
                                               "Shell found\\.",
                                               "Ayla  Level\x01"
                                               "2\x01 up!",
                                               "Fire learned."}));
}

// The skill list of a hero's next turn in the same battle opens at the top row and on the skill chosen
// last: twelve skills in rows of two, four rows shown; the ninth is chosen after scrolling to row 2.
TEST_F(BattleRun, TheSkillListReopensWhereTheLastSkillWasChosen) {
    WriteGame([](TOrvMonsterItem& slime, TOrvPlayerItem& hero) {
        slime.maxHp = 9999;
        TOrvBattleCMDItem& skill = *DbBattleSettings->commands.GetOrCreate(2);
        skill.name = "Skill";
        skill.kind = TOrvBattleCMDItem::ckSkill;
        hero.battleCommands[1] = 2;
        for (int32_t id = 1; id <= 12; ++id) {
            TOrvSkillItem& s = *DbSkills->GetOrCreate(id);
            s.name = "S" + std::to_string(id);
            s.scope = TOrvSkillItem::scUser;
            s.animationId = 0;
            s.cost = 0;
        }
    });
    bool learned = false;
    int32_t opened = 0, cursor = -1, topRow = -1;
    watch = [&] {
        if (!learned && BattleScene->opened) {
            for (int32_t id = 1; id <= 12; ++id)
                GamePartyInfo->GetMember(0)->LearnSkill(id);
            learned = true;
        }
        const TOrvSkillWindow& list = BattleScene->skillWindow;
        const bool shown = list.IsReady() && list.active;
        if (shown && opened % 2 == 0) {
            ++opened;
            cursor = list.cursor;
            topRow = list.topRow;
        } else if (!shown && opened % 2 == 1) {
            ++opened;
        }
    };
    KeyScript keys(run);
    const auto commands = [] { return moment::BattleCommands(1); };
    const auto list = [] { return moment::BattleOpen() && BattleScene->skillWindow.active; };
    keys.Then(commands, vk::Down).Then(vk::Return);
    for (int i = 0; i < 5; ++i)
        keys.Then(list, vk::Down);
    keys.Then(list, vk::Up).Then(list, vk::Return);
    keys.Then(commands, vk::Down).Then(vk::Return);
    run.events.probe = [&] {
        keys.Probe();
        if (BattleScene && GameSystem && GameSystem->sceneNumber == 2 && watch) watch();
    };
    run.Run({"BattleTest", "", "Window", "1", "0", "0", "0"}, 20000);
    ASSERT_EQ(keys.Done(), 11u);
    EXPECT_GE(opened, 3);
    EXPECT_EQ(cursor, 8);
    EXPECT_EQ(topRow, 2);
}

// A hero at 0 HP when the battle is won gains no experience; the living one does.
TEST_F(BattleRun, AHeroAtZeroHpGainsNoExperienceFromTheVictory) {
    WriteGame([](TOrvMonsterItem&, TOrvPlayerItem& ayla) {
        TOrvPlayerItem& boris = *DbHeroes->GetOrCreate(2);
        boris.name = "Boris";
        for (int p = 0; p < 6; ++p)
            for (int level = 1; level <= 99; ++level)
                boris.SetParameter(p, level, ayla.GetParameter(p, level));
        for (int i = 0; i < 6; ++i)
            boris.battleCommands[i] = ayla.battleCommands[i];
        DbSystem->testParty.Add()->heroId = 2;
    });
    int32_t borisExp = -1;
    bool felled = false;
    watch = [&] {
        TOrvgPlayerItem* boris = GamePartyInfo ? GamePartyInfo->GetMember(1) : nullptr;
        if (!boris) return;
        if (!felled && BattleScene->opened) {
            boris->DamageHp(99999, true);
            felled = true;
        }
        borisExp = boris->GetExp();
    };
    EXPECT_EQ(RunBattle(60000), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(exp, 12);
    EXPECT_EQ(borisExp, 0);
}

// Without experience, money or a drop the victory message stands alone.
TEST_F(BattleRun, AVictoryWithoutRewardsShowsOnlyTheVictoryMessage) {
    WriteGame([](TOrvMonsterItem& slime, TOrvPlayerItem&) {
        slime.experience = 0;
        slime.money = 0;
        slime.dropItem = 0;
    });
    const std::vector<std::string> pages = WonBattlePages();
    EXPECT_EQ(pages, (std::vector<std::string>{"Won\\|"}));
    EXPECT_EQ(money, 0);
    EXPECT_EQ(exp, 0);
}

// The defeat shows its message alone, as one page.
TEST_F(BattleRun, DefeatWhenEveryHeroFallsEndsWithResultTwo) {
    WriteGame([](TOrvMonsterItem& slime, TOrvPlayerItem& hero) {
        SlimeWins(slime, hero);
        DbVocabulary->defeat = "Lost";
    });
    std::vector<std::string> pages;
    CollectPages(pages);
    EXPECT_EQ(RunBattle(60000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    EXPECT_TRUE(sawDefeatCountdown);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(money, 0);
    EXPECT_EQ(pages, std::vector<std::string>{"Lost"});
}

// The end countdown runs 60 battle frames. The enemy's killing blow lands after the frame's Tick, so 60
// frame waits pass before the defeat music; the hero's lands in the sprite update at the start of a
// Tick that already counts down, so the victory music follows 59 frame waits later.
class BattleCountdown : public BattleRun, public ::testing::WithParamInterface<bool> {};

TEST_P(BattleCountdown, TheEndMusicFollowsSixtyBattleFramesAfterTheLastFall) {
    const bool defeat = GetParam();
    WriteGame([defeat](TOrvMonsterItem& slime, TOrvPlayerItem& hero) {
        if (!defeat) return;
        SlimeWins(slime, hero);
    });
    // Frame waits from the first with the countdown running to the first of the end phase.
    int64_t counted = -1, ended = -1, first = -1;
    watch = [&] {
        const int64_t waits = static_cast<int64_t>(GameDisplay->FrameWaits());
        if (counted < 0 && (BattleScene->defeatCountdown || BattleScene->victoryCountdown)) {
            counted = waits;
            first = BattleScene->countdown;
        }
        if (ended < 0 && BattleScene->endPhase != 0) ended = waits;
    };
    EXPECT_EQ(RunBattle(60000), 0);
    EXPECT_EQ(result, defeat ? 2 : 0);
    ASSERT_GE(counted, 0);
    EXPECT_EQ(first, defeat ? 60 : 59);
    EXPECT_EQ(ended - counted, first);
}

INSTANTIATE_TEST_SUITE_P(VictoryAndDefeat, BattleCountdown, ::testing::Bool());

// The end music is played, not forced: the same piece as the battle's goes on instead of restarting.
class BattleEndMusic : public BattleRun, public ::testing::WithParamInterface<bool> {};

TEST_P(BattleEndMusic, IsNotRestartedWhenAlreadyPlaying) {
    const bool defeat = GetParam();
    WriteGame([defeat](TOrvMonsterItem& slime, TOrvPlayerItem& hero) {
        DbSystem->battleMusic.fileName = "Fight";
        DbSystem->victoryMusic.fileName = "Fight";
        DbSystem->gameOverMusic.fileName = "Fight";
        if (!defeat) return;
        SlimeWins(slime, hero);
    });
    EXPECT_EQ(RunBattle(60000), 0);
    EXPECT_EQ(result, defeat ? 2 : 0);
    EXPECT_EQ(CountCalls(run.MusicCalls(), "CantrelPlayMusic", "Fight"), 1);
}

INSTANTIATE_TEST_SUITE_P(VictoryAndDefeat, BattleEndMusic, ::testing::Bool());

TEST_F(BattleRun, ThePartyEscapesFromTheCommandWhenItStrikesFirst) {
    WriteGame([](TOrvMonsterItem& slime, TOrvPlayerItem&) {
        DbBattleSettings->layout = 1;
        slime.maxHp = 9999;
    });
    Tap(vk::Down, 240);
    Tap(vk::Down, 250);
    EXPECT_EQ(RunBattle(60000, "1", 262), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    EXPECT_EQ(result, 1);
    EXPECT_EQ(exp, 0);
}

// Auto from the party command: every hero fights by itself from then on; its commands are decided the
// frame after they open, recorded as command -1, and the enemy falls without another key.
class PartyAuto : public BattleRun, public ::testing::WithParamInterface<int32_t> {};

TEST_P(PartyAuto, DefeatsTheEnemyWithoutAnotherKey) {
    const int32_t layout = GetParam();
    WriteGame([layout](TOrvMonsterItem&, TOrvPlayerItem&) { DbBattleSettings->layout = layout; });
    KeyScript keys(run);
    const auto partyCommand = [] {
        return moment::BattleOpen() && BattleScene->inputState == 0 && BattleScene->partyCommandWindow.active;
    };
    keys.Then(partyCommand, vk::Down).Then(partyCommand, vk::Return);
    // A miss gives the hero another turn: the longest run of choosing frames counts.
    int32_t command = 0, choosing = 0, longestChoice = 0;
    uint64_t lastWaits = 0;
    bool autoChosen = false;
    run.events.probe = [&] {
        keys.Probe();
        if (!BattleScene || !GameSystem || GameSystem->sceneNumber != 2) return;
        autoChosen = autoChosen || BattleScene->autoBattleChosen;
        sawVictoryCountdown = sawVictoryCountdown || BattleScene->victoryCountdown;
        if (TOrvgPlayerItem* h = GamePartyInfo->GetMember(0); h && h->CurrentCommand != 0)
            command = h->CurrentCommand;
        if (GameDisplay->FrameWaits() == lastWaits) return;
        lastWaits = GameDisplay->FrameWaits();
        choosing = BattleScene->inputState == 2 ? choosing + 1 : 0;
        longestChoice = std::max(longestChoice, choosing);
    };
    EXPECT_EQ(run.Run({"BattleTest", "", "Window", "1", "0", "0", "0"}, 10000), 0);
    EXPECT_EQ(keys.Done(), 2u);
    EXPECT_TRUE(autoChosen);
    EXPECT_TRUE(sawVictoryCountdown);
    EXPECT_EQ(command, -1);
    EXPECT_EQ(longestChoice, 1);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PartyAuto, ::testing::Values(1, 2));

// A hero's escape command against an escape chance of 0: as the first action of a battle with first
// strike it always succeeds; without it, it fails with the vocabulary's message and each failure raises
// the chance by 10.
class HeroEscape : public BattleRun, public ::testing::WithParamInterface<bool> {};

TEST_P(HeroEscape, SucceedsWhenStrikingFirstAndElseRaisesTheChance) {
    const bool first = GetParam();
    WriteGame([](TOrvMonsterItem& slime, TOrvPlayerItem& hero) {
        TOrvBattleCMDItem& escape = *DbBattleSettings->commands.GetOrCreate(2);
        escape.name = "Flee";
        escape.kind = TOrvBattleCMDItem::ckEscape;
        hero.battleCommands[0] = 2;
        slime.maxHp = 9999;
        slime.agility = 999;
        DbVocabulary->escapeFailed = "No way out";
    });
    std::vector<int32_t> chances;
    bool failureShown = false, armed = false;
    watch = [&] {
        // The battle test starts without first strike; a field encounter may set it.
        if (first && !armed && BattleScene->opened) BattleScene->firstStrike = armed = true;
        if (chances.empty() || chances.back() != BattleScene->escapeChance)
            chances.push_back(BattleScene->escapeChance);
        if (BattleScene->messageWindow.lines[0] == "No way out") failureShown = true;
    };
    RunBattle(first ? 60000 : 20000);
    if (first) {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(chances, std::vector<int32_t>{0});
        EXPECT_FALSE(failureShown);
    } else {
        EXPECT_TRUE(failureShown);
        ASSERT_GE(chances.size(), 2u);
        for (size_t i = 0; i < chances.size(); ++i)
            EXPECT_EQ(chances[i], 10 * static_cast<int32_t>(i));
    }
}

INSTANTIATE_TEST_SUITE_P(FirstStrikeAndOrdinary, HeroEscape, ::testing::Bool());

TEST_F(BattleRun, ThePartyEscapeIsRefusedInAnOrdinaryStart) {
    WriteGame([](TOrvMonsterItem& slime, TOrvPlayerItem&) {
        DbBattleSettings->layout = 1;
        slime.maxHp = 9999;
    });
    Tap(vk::Down, 240);
    Tap(vk::Down, 250);
    EXPECT_EQ(RunBattle(15000, "0", 262), 0);
    EXPECT_EQ(result, -1);
}

TEST_F(BattleRun, ABattleTimerRunningOutEndsTheBattleEarly) {
    WriteGame([](TOrvMonsterItem& slime, TOrvPlayerItem&) { slime.maxHp = 9999; });
    bool started = false;
    int32_t resultAtEnd = -1;
    run.events.probe = [&] {
        if (!BattleScene || !GameSystem || GameSystem->sceneNumber != 2 || !BattleScene->opened) return;
        if (!started) {
            GamePartyInfo->SetTimer(false, 2);
            GamePartyInfo->StartTimer(false, true, true);
            started = true;
        }
        resultAtEnd = BattleScene->lastResult;
    };
    EXPECT_EQ(run.Run({"BattleTest", "", "Window", "1", "0", "0", "0"}, 60000), 0);
    EXPECT_TRUE(started);
    EXPECT_EQ(resultAtEnd, 3);
    EXPECT_LT(run.platform.clock.Milliseconds(), 10000u);
}

// Timers that run in the battle and are shown: timer 1 at (4, 140), timer 2 at (276, 140); a hidden
// timer or one that stops outside battles draws nothing. The digit cells are painted in a colour of
// their own; the timer shows "02:00".
class BattleTimerDrawing : public BattleRun,
                           public ::testing::WithParamInterface<std::tuple<bool, bool, bool>> {};

TEST_P(BattleTimerDrawing, AtItsCornerOnlyWhenShownAndRunningInBattle) {
    const auto [second, visible, inBattle] = GetParam();
    WriteGame([](TOrvMonsterItem& slime, TOrvPlayerItem&) { slime.maxHp = 9999; });
    int probes = 0;
    bool checked = false, atOne = false, atTwo = false;
    uint16_t digit = 0;
    run.events.probe = [&] {
        if (!moment::BattleOpen() || checked) return;
        if (++probes == 20) {
            GamePartyInfo->SetTimer(second, 120);
            GamePartyInfo->StartTimer(second, visible, inBattle);
            TSorvikSheet& sheet = GameSystem->SystemGraphic().SystemSheet();
            if (sheet.Width() < 160 || sheet.Height() < 80) sheet.SetSize(160, 80);
            sheet.SetPaletteEntry(250, 250, 250, 0);
            sheet.UpdatePalette();
            sheet.FillRect(Bounds(32, 32, 80, 16), 250);
            digit = sheet.Rgb565Palette()[250];
        } else if (probes == 22) {
            const TSorvikBoard& board = *GameDisplay->Board();
            auto at = [&](int32_t x, int32_t y) { return board.GetBits()[y * board.Stride() + x]; };
            atOne = at(5, 142) == digit && at(37, 155) == digit;
            atTwo = at(277, 142) == digit && at(309, 155) == digit;
            checked = true;
        }
    };
    EXPECT_EQ(run.Run({"BattleTest", "", "Window", "1", "0", "0", "0"}, 3000), 0);
    ASSERT_TRUE(checked);
    EXPECT_EQ(atOne, !second && visible && inBattle);
    EXPECT_EQ(atTwo, second && visible && inBattle);
}

INSTANTIATE_TEST_SUITE_P(Timers, BattleTimerDrawing,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool(), ::testing::Bool()));

TEST_F(BattleRun, ATroopWithoutEnemiesIsWonAtOnce) {
    WriteGame([](TOrvMonsterItem&, TOrvPlayerItem&) { DbMonsterGroups->GetOrCreate(1)->members.Clear(); });
    EXPECT_EQ(RunBattle(30000), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(money, 0);
}

TEST_F(BattleRun, AMissingTroopEndsWithTheMonsterGroupMessage) {
    WriteGame([](TOrvMonsterItem&, TOrvPlayerItem&) { DbMonsterGroups->Clear(); });
    RunBattle(5000);
    ASSERT_EQ(run.platform.window.Messages.size(), 1u);
    EXPECT_EQ(run.platform.window.Messages[0].second,
              "Event script referenced a monster group that does not exist.");
}

// The backdrop picture lies behind the battle, and a missing one ends the program with the loader's message.
TEST_F(BattleRun, TheBackdropIsDrawnBehindTheBattle) {
    WriteGame([](TOrvMonsterItem&, TOrvPlayerItem&) {});
    int probes = 0;
    bool drawn = false;
    run.events.probe = [&] {
        if (!BattleScene || !GameSystem || GameSystem->sceneNumber != 2 || !BattleScene->opened) return;
        if (++probes != 40) return;
        const TSorvikBoard& board = *GameDisplay->Board();
        // The 32x32 picture in its one colour, black beside it.
        drawn = board.GetBits()[10 * board.Stride() + 10] == BattleScene->backdrop.Rgb565Palette()[1] &&
                board.GetBits()[10 * board.Stride() + 200] == 0;
    };
    EXPECT_EQ(run.Run({"BattleTest", "", "Window", "1", "0", "0", "0"}, 3000), 0);
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(run.platform.window.Messages.empty());
}

TEST_F(BattleRun, AMissingBackdropEndsWithTheLoadersMessage) {
    WriteGame([](TOrvMonsterItem&, TOrvPlayerItem&) { DbSystem->battleTestBackdrop = "Nowhere"; });
    RunBattle(5000);
    ASSERT_EQ(run.platform.window.Messages.size(), 1u);
    EXPECT_NE(run.platform.window.Messages[0].second.find("Nowhere"), std::string::npos);
    EXPECT_EQ(result, -1);
}

// At the start a page halves the slime's 4000 HP twice (a quarter, 1000) and closes its own variable
// condition. A page for HP 0 to 25 percent needs a battler: the start's asking again finds it, but it
// waits for the first action, and the battle goes on to its victory.
TEST_F(BattleRun, AStartPageHalvesTheEnemyTwiceAndAnHpPageWaitsForTheFirstAction) {
    WriteGame([](TOrvMonsterItem& slime, TOrvPlayerItem&) {
        slime.maxHp = 4000;
        TOrvMonGroupItem& group = *DbMonsterGroups->GetOrCreate(1);
        TOrvBattleEventPageItem& halve = *group.pages.GetOrCreate(1);
        halve.trigger.flags = TOrvBattleEventTrigger::tfVariable;
        halve.trigger.variableId = 1;
        halve.trigger.variableValue = 0;
        writer::SetCommands(halve, {{13110, 0, "", {0, 1, 2, 50, 0}},
                                    {13110, 0, "", {0, 1, 2, 50, 0}},
                                    {10220, 0, "", {0, 1, 1, 0, 0, -1}},
                                    {writer::kCmdEnd, 0, "", {}}});
        TOrvBattleEventPageItem& low = *group.pages.GetOrCreate(2);
        low.trigger.flags = TOrvBattleEventTrigger::tfEnemyHp;
        low.trigger.enemyHpPosition = 0;
        low.trigger.enemyHpMin = 0;
        low.trigger.enemyHpMax = 25;
        writer::SetCommands(low, {{writer::kCmdSwitches, 0, "", {0, 8, 8, 0}}, {writer::kCmdEnd, 0, "", {}}});
    });
    int32_t firstHp = -1, lowSeenAt = -1, samples = 0;
    bool lowAtFirstSample = true;
    watch = [&] {
        const TOrvgMonsterItem* slime = EnemyTroop ? EnemyTroop->EnemyAt(0) : nullptr;
        if (!slime || slime->Hp == 4000) return;
        ++samples;
        if (firstHp < 0) {
            firstHp = slime->Hp;
            lowAtFirstSample = GameSystem->GetSwitch(8);
        }
        if (lowSeenAt < 0 && GameSystem->GetSwitch(8)) lowSeenAt = samples;
    };
    EXPECT_EQ(RunBattle(60000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    EXPECT_EQ(firstHp, 1000);
    EXPECT_FALSE(lowAtFirstSample);
    EXPECT_GT(lowSeenAt, 1);
    EXPECT_EQ(result, 0);
}

// A slime of 10 SP casts its only pattern, a flat 7 of damage for 3 SP, while it can pay: three casts
// leave the hero (100 HP) at 93, 86 and 79 and the slime at 1 SP, and the pattern, no longer usable,
// leaves it without an action for the rest of the battle.
TEST_F(BattleRun, AnEnemyCastsItsSpellWhileItCanPay) {
    WriteGame([](TOrvMonsterItem& slime, TOrvPlayerItem& hero) {
        slime.maxHp = 9999;
        slime.maxSp = 10;
        slime.agility = 100;
        OnlyFlatBolt(slime, 7, 3);
        AtEveryLevel(hero, 2, 1);
    });
    std::vector<int32_t> hp;
    int32_t sp = -1;
    watch = [&] {
        TOrvgPlayerItem* hero = GamePartyInfo ? GamePartyInfo->GetMember(0) : nullptr;
        if (!hero || !EnemyTroop || EnemyTroop->Count() == 0 || !BattleScene->opened) return;
        if (hp.empty() || hp.back() != hero->Hp) hp.push_back(hero->Hp);
        sp = EnemyTroop->GetByIndex(0).Sp;
    };
    RunBattle(40000);
    EXPECT_EQ(hp, (std::vector<int32_t>{100, 93, 86, 79}));
    EXPECT_EQ(sp, 1);
}

// A hero whose only command is to defend stays defending between its turns: each of the slime's three
// flat 8 spells (9 SP at 3 each) deals 4.
TEST_F(BattleRun, ADefendingHeroTakesHalfOfEverySpellUntilItsNextCommand) {
    WriteGame([](TOrvMonsterItem& slime, TOrvPlayerItem&) {
        DbBattleSettings->commands.ById(1).kind = TOrvBattleCMDItem::ckDefend;
        slime.maxHp = 9999;
        slime.maxSp = 9;
        slime.agility = 50;
        OnlyFlatBolt(slime, 8, 3);
    });
    std::vector<int32_t> hp;
    CollectHeroHp(hp);
    RunBattle(40000);
    EXPECT_EQ(hp, (std::vector<int32_t>{100, 96, 92, 88}));
}

// A slime whose only action is to blow itself up leaves the battle, which ends in victory, but as it is
// no longer present it gives neither experience nor money nor its drop: the victory message stands alone.
TEST_F(BattleRun, ASelfDestructedEnemyGivesNoRewards) {
    WriteGame([](TOrvMonsterItem& slime, TOrvPlayerItem& hero) {
        slime.agility = 200;
        slime.attack = 0;
        slime.actions.Items(0)->basic = TOrvMonsterActItem::baSelfDestruct;
        AtEveryLevel(hero, 2, 1);
    });
    const std::vector<std::string> pages = WonBattlePages();
    EXPECT_EQ(pages, (std::vector<std::string>{"Won\\|"}));
    EXPECT_EQ(exp, 0);
    EXPECT_EQ(money, 0);
    EXPECT_EQ(shells, 0);
}

// An automatic hero of attack 500 kills a slime of 5 HP with its attack (rated 4.125 and up) or with a
// spell of 100 on every slime for 1 SP (2.746 on the first slime, 1.4975 on each other, plus up to
// 0.99): alone the slime falls to the attack and no SP is spent; three fall to the spell, for 1 SP.
class AutomaticHero : public BattleRun, public ::testing::WithParamInterface<int32_t> {};

TEST_P(AutomaticHero, AttacksALoneSlimeAndBlastsThree) {
    const int32_t slimes = GetParam();
    WriteGame([slimes](TOrvMonsterItem&, TOrvPlayerItem& hero) {
        hero.autoBattle = true;
        TOrvPlayerLearningItem& learned = *hero.skills.GetOrCreate(1);
        learned.level = 1;
        learned.skillId = 1;
        TOrvSkillItem& nova = *DbSkills->GetOrCreate(1);
        nova.name = "Nova";
        nova.scope = TOrvSkillItem::scAllEnemies;
        nova.affectsHp = true;
        nova.baseEffect = 100;
        nova.spiritInfluence = 0;
        nova.variance = 0;
        nova.cost = 1;
        TOrvMonGroupItem& group = DbMonsterGroups->ById(1);
        for (int32_t i = 1; i < slimes; ++i) {
            TOrvMonGroupMonsterItem& member = *group.members.Add();
            member.monsterId = 1;
            member.x = 100 + 40 * i;
            member.y = 100;
        }
    });
    int32_t sp = -1;
    watch = [&] {
        if (TOrvgPlayerItem* hero = GamePartyInfo ? GamePartyInfo->GetMember(0) : nullptr) sp = hero->Sp;
    };
    EXPECT_EQ(RunBattle(60000), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(exp, 12 * slimes);
    EXPECT_EQ(sp, slimes == 1 ? 100 : 99);
}

INSTANTIATE_TEST_SUITE_P(LoneAndThree, AutomaticHero, ::testing::Values(1, 3));

// A slime of attack 150 against defence 100 hits for 75 - 25 = 50, varied by 20: 40 to 60. It first
// charges (its only pattern while switch 1 is off, which then turns it on); charged, it must attack, and
// its first hit that lands deals twice that, 100 varied by 40: 80 to 120. After that its attack
// pattern (rated 100) leaves the charge (50) no weight: every later hit is a plain one.
TEST_F(BattleRun, AChargedEnemysFirstLandingHitDoubles) {
    WriteGame([](TOrvMonsterItem& slime, TOrvPlayerItem& hero) {
        slime.maxHp = 9999;
        slime.attack = 150;
        slime.agility = 100;
        slime.actions.Clear();
        TOrvMonsterActItem& charge = *slime.actions.Add();
        charge.basic = TOrvMonsterActItem::baCharge;
        charge.switchOnAfter = true;
        charge.switchOnId = 1;
        TOrvMonsterActItem& attack = *slime.actions.Add();
        attack.condition = TOrvMonsterActItem::acSwitch;
        attack.conditionSwitch = 1;
        attack.rating = 100;
        AtEveryLevel(hero, 0, 2000);
        AtEveryLevel(hero, 2, 1);
    });
    std::vector<int32_t> hp;
    CollectHeroHp(hp);
    RunBattle(30000);
    ASSERT_GE(hp.size(), 4u);
    EXPECT_EQ(hp[0], 2000);
    EXPECT_GE(hp[0] - hp[1], 80);
    EXPECT_LE(hp[0] - hp[1], 120);
    for (size_t i = 2; i < hp.size(); ++i) {
        EXPECT_GE(hp[i - 1] - hp[i], 40) << i;
        EXPECT_LE(hp[i - 1] - hp[i], 60) << i;
    }
}

// Once the slime's spell has poisoned the hero (5 HP a turn, never ending), every action of either
// side runs a condition turn: the hero's HP falls by exactly 5 each time and the poison never kills, so
// from 5 it stops at 1.
TEST_F(BattleRun, PoisonTicksAtEveryActionOfEitherSideAndNeverKills) {
    WriteGame([](TOrvMonsterItem& slime, TOrvPlayerItem& hero) {
        slime.maxHp = 9999;
        slime.agility = 100;
        TOrvSkillItem& venom = OnlySpell(slime, "Venom");
        venom.spiritInfluence = 0;
        venom.SetConditionFlagCount(2);
        venom.conditionFlags.Set<uint8_t>(1, 1);
        TOrvStatusItem& poison = *DbConditions->GetOrCreate(2);
        poison.name = "Poison";
        std::fill(std::begin(poison.holdChances), std::end(poison.holdChances), 100);
        poison.hpTurnAmount = 5;
        AtEveryLevel(hero, 0, 23);
        AtEveryLevel(hero, 2, 1);
    });
    std::vector<int32_t> hp;
    CollectHeroHp(hp);
    RunBattle(40000);
    EXPECT_EQ(hp, (std::vector<int32_t>{23, 18, 13, 8, 3, 1}));
}

// A start page strikes the slime down twice: the enemy-defeated sound plays once, for the first blow,
// and the battle is won with the slime's rewards before the hero acts.
TEST_F(BattleRun, AStartPageThatDefeatsTheEnemyWinsTheBattle) {
    WriteGame([](TOrvMonsterItem&, TOrvPlayerItem&) {
        DbSystem->enemyDefeatedSound.fileName = "Fall";
        TOrvBattleEventPageItem& page = *DbMonsterGroups->GetOrCreate(1)->pages.GetOrCreate(1);
        page.trigger.flags = TOrvBattleEventTrigger::tfVariable;
        page.trigger.variableId = 1;
        writer::SetCommands(page, {{13110, 0, "", {0, 1, 0, 9999, 1}},
                                   {13110, 0, "", {0, 1, 0, 9999, 1}},
                                   {writer::kCmdEnd, 0, "", {}}});
    });
    EXPECT_EQ(RunBattle(60000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(exp, 12);
    EXPECT_EQ(money, 34);
    EXPECT_EQ(CountCalls(run.MusicCalls(), "CantrelPlaySoundEx", "Fall"), 1);
}

// A troop page at the battle's start that waits for a key goes on once the key comes, and the battle
// runs to its end.
class BattleKeyWait : public BattleRun, public ::testing::WithParamInterface<int32_t> {};

TEST_P(BattleKeyWait, APageWaitingForAKeyGoesOnWhenItComes) {
    const int32_t code = GetParam();
    WriteGame([code](TOrvMonsterItem&, TOrvPlayerItem&) {
        TOrvBattleEventPageItem& page = *DbMonsterGroups->GetOrCreate(1)->pages.GetOrCreate(1);
        page.trigger.flags = TOrvBattleEventTrigger::tfTurn;
        const std::vector<int32_t> wait =
            code == 11410 ? std::vector<int32_t>{0, 1} : std::vector<int32_t>{3, 1, 0, 1, 0};
        writer::SetCommands(
            page,
            {{code, 0, "", wait}, {writer::kCmdSwitches, 0, "", {0, 7, 7, 0}}, {writer::kCmdEnd, 0, "", {}}});
    });
    bool passed = false;
    int32_t key = 0;
    for (int64_t f = 20; f < 2000; f += 7)
        Tap(vk::Return, f);
    run.events.probe = [&] {
        if (!BattleScene || !GameSystem || GameSystem->sceneNumber != 2) return;
        result = BattleScene->lastResult;
        passed = passed || GameSystem->GetSwitch(7);
        key = GameSystem->GetVariable(3);
    };
    EXPECT_EQ(run.Run({"BattleTest", "", "Window", "1", "0", "0", "0"}, 60000), 0);
    EXPECT_TRUE(passed);
    EXPECT_EQ(key, code == 11610 ? 5 : 0);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
}

INSTANTIATE_TEST_SUITE_P(WaitCommands, BattleKeyWait, ::testing::Values(11410, 11610));

// What the board shows of the status area a few frames into a battle of one hero with HP 100 and no SP,
// the battle digits and the status window's corner painted in colours of their own.
class BattleStatusArea : public BattleRun {
  protected:
    struct Seen {
        bool window = false, face = false, hp = false, sp = false, spTens = false;
    };

    Seen Sample(int32_t layout) {
        WriteGame([layout](TOrvMonsterItem&, TOrvPlayerItem& hero) {
            DbBattleSettings->layout = layout;
            AtEveryLevel(hero, 1, 0);
        });
        int probes = 0;
        bool checked = false;
        uint16_t windowColor = 0, faceColor = 0, digit[10] = {};
        Seen seen;
        run.events.probe = [&] {
            if (!BattleScene || !GameSystem || GameSystem->sceneNumber != 2 || !BattleScene->opened) return;
            TOrvBattleStatusWindow& w = BattleScene->statusWindow;
            if (!w.IsVisible() || checked) return;
            if (++probes == 30) {
                TSorvikSheet& digits = GameSystem->SystemGraphic().System2Sheet();
                if (digits.Width() < 80 || digits.Height() < 96) digits.SetSize(160, 96);
                for (int d = 0; d < 10; ++d) {
                    digits.SetPaletteEntry(200 + d, 10, static_cast<uint8_t>(20 * d), 250);
                    digits.FillRect(Bounds(8 * d, 80, 8, 16), static_cast<uint8_t>(200 + d));
                }
                digits.UpdatePalette();
                for (TSorvikSheet* sheet : {&w.windowSheet, &w.backgroundSheet})
                    sheet->FillRect(Bounds(0, 0, 8, 8), 250);
                w.windowSheet.SetPaletteEntry(250, 250, 0, 250);
                w.windowSheet.UpdatePalette();
                windowColor = w.windowSheet.Rgb565Palette()[250];
                TSorvikSheet& face = GamePartyInfo->GetFaceSheet(0);
                face.SetSize(48, 48);
                face.SetPaletteEntry(1, 0, 250, 10);
                face.UpdatePalette();
                face.FillRect(face.GetBounds(), 1);
                faceColor = face.Rgb565Palette()[1];
                for (int d = 0; d < 10; ++d)
                    digit[d] = digits.Rgb565Palette()[200 + d];
            } else if (probes == 32) {
                const TSorvikBoard& board = *GameDisplay->Board();
                auto at = [&](int32_t x, int32_t y) { return board.GetBits()[y * board.Stride() + x]; };
                const int32_t hpY = w.y + w.topMargin + w.rowHeight + 4, spY = hpY + w.rowHeight;
                seen.window = at(w.x + 2, w.y + 2) == windowColor;
                seen.face = at(w.x + 4, hpY + 36) == faceColor && at(w.x + 84, hpY + 36) != faceColor;
                seen.hp = at(w.x + 52, hpY) == digit[1] && at(w.x + 60, hpY) == digit[0] &&
                          at(w.x + 68, hpY) == digit[0];
                seen.sp = at(w.x + 68, spY) == digit[0];
                seen.spTens = at(w.x + 60, spY) == digit[0];
                checked = true;
            }
        };
        EXPECT_EQ(run.Run({"BattleTest", "", "Window", "1", "0", "0", "0"}, 3000), 0);
        EXPECT_TRUE(checked);
        return seen;
    }
};

TEST_F(BattleStatusArea, LayoutOneDrawsTheWindowWithoutBattleDigits) {
    Seen seen = Sample(1);
    EXPECT_TRUE(seen.window);
    EXPECT_FALSE(seen.face);
    EXPECT_FALSE(seen.hp);
    EXPECT_FALSE(seen.sp);
}

// No frame or background; the member's face, HP right-aligned on the gauge's end, SP drawn even
// without any.
TEST_F(BattleStatusArea, LayoutTwoShowsDigitsWithoutAWindow) {
    Seen seen = Sample(2);
    EXPECT_FALSE(seen.window);
    EXPECT_TRUE(seen.face);
    EXPECT_TRUE(seen.hp);
    EXPECT_TRUE(seen.sp);
    EXPECT_FALSE(seen.spTens);
}

// The full-screen frame is drawn over the battle by the database's setting, as on the field.
class BattleFrameOverlay : public BattleRun, public ::testing::WithParamInterface<int32_t> {};

TEST_P(BattleFrameOverlay, FollowsTheDatabaseSetting) {
    const int32_t showFrame = GetParam();
    WriteGame([showFrame](TOrvMonsterItem&, TOrvPlayerItem&) { DbSystem->showFrame = showFrame; });
    int probes = 0;
    bool checked = false, shown = false;
    run.events.probe = [&] {
        if (!BattleScene || !GameSystem || GameSystem->sceneNumber != 2 || !BattleScene->opened || checked)
            return;
        if (++probes == 30) {
            TSorvikSheet& frame = GameSystem->SystemGraphic().FrameSheet();
            frame.SetSize(320, 240);
            frame.SetPaletteEntry(1, 250, 250, 0);
            frame.UpdatePalette();
            frame.Transparent = true;
            frame.FillRect(Bounds(300, 0, 20, 20), 1);
        } else if (probes == 32) {
            const TSorvikBoard& board = *GameDisplay->Board();
            // Beside the painted corner the board shows the plain battle.
            shown = board.GetBits()[5 * board.Stride() + 310] != board.GetBits()[5 * board.Stride() + 290];
            checked = true;
        }
    };
    EXPECT_EQ(run.Run({"BattleTest", "", "Window", "1", "0", "0", "0"}, 3000), 0);
    EXPECT_TRUE(checked);
    EXPECT_EQ(shown, showFrame == 1);
}

INSTANTIATE_TEST_SUITE_P(ShowFrame, BattleFrameOverlay, ::testing::Values(0, 1));

// The battle test sampled once per frame wait of the display, with a start message of its own.
class BattleTimeline : public BattleRun {
  protected:
    struct Frame {
        int32_t inputState = 0, endPhase = 0, partyX = 0, statusX = 0, heroRun = 0, heroFacing = 0,
                enemyFacing = 0;
        bool lit = false, startMessage = false, endMessage = false;
    };

    void Write(int32_t layout, const std::function<void(TOrvMonsterItem&, TOrvPlayerItem&)>& edit = {}) {
        WriteGame([&](TOrvMonsterItem& slime, TOrvPlayerItem& hero) {
            DbBattleSettings->layout = layout;
            DbVocabulary->firstStrike = "Go";
            DbSystem->escapeSound.fileName = "Flee";
            if (edit) edit(slime, hero);
        });
    }

    void Sample() {
        const TOrvBattleScene& b = *BattleScene;
        result = b.lastResult;
        const uint64_t waits = GameDisplay->FrameWaits();
        // The battle's end resets the scene before its last wait.
        if ((!b.opened && b.endPhase != 3) || (!frames.empty() && waits == lastWaits)) return;
        lastWaits = waits;
        Frame f;
        f.inputState = b.inputState;
        f.endPhase = b.endPhase;
        f.partyX = b.partyCommandWindow.x;
        f.statusX = b.statusWindow.x;
        if (TOrvgPlayerItem* h = GamePartyInfo->GetMember(0)) {
            f.heroRun = h->X - h->HomeX;
            f.heroFacing = h->Facing;
        }
        if (EnemyTroop && EnemyTroop->Count() > 0) f.enemyFacing = EnemyTroop->EnemyAt(0)->Facing;
        f.lit = moment::Lit();
        f.startMessage = b.messageWindow.IsVisible() && b.messageWindow.lines[0] == "Go";
        f.endMessage = GameMessageWindow && GameMessageWindow->IsVisible();
        frames.push_back(f);
    }

    // Samples without keys of its own; `keys` runs on every probe too.
    int RunSampled(const std::string& condition, uint64_t closeAtMs, std::function<void()> keys = {}) {
        run.events.probe = [this, keys] {
            if (keys) keys();
            if (BattleScene && GameSystem && GameSystem->sceneNumber == 2) Sample();
        };
        return run.Run({"BattleTest", "", "Window", "1", "0", condition, "0"}, closeAtMs);
    }

    // Frames from the first sample that matches `from` to the first from there on that matches `to`.
    int64_t Between(const std::function<bool(const Frame&)>& from,
                    const std::function<bool(const Frame&)>& to) const {
        auto i = std::find_if(frames.begin(), frames.end(), from);
        auto j = std::find_if(i, frames.end(), to);
        return i == frames.end() || j == frames.end() ? -1 : j - i;
    }

    int64_t Count(const std::function<bool(const Frame&)>& match) const {
        return std::count_if(frames.begin(), frames.end(), match);
    }

    std::vector<Frame> frames;
    uint64_t lastWaits = 0;
};

// Layout 0 against a slime of agility 1, the hero of agility 100: S = 101, the hero gains 3000 a frame.
// The start wait lasts 90 frames, with the message when the party strikes first, without it in a back
// attack; then the gauges run at once. The hero's half gauge of an ordinary start exceeds 300000 on its
// 51st frame, the full one of a first strike on its first. The battlers take their later facings as the
// wait ends: the troop of a first strike turns back, the party of a back attack turns round.
struct StartCase {
    const char* condition;
    int64_t message, untilGauges, untilCommands;
    int32_t heroFacing[2], enemyFacing[2];
};

class BattleStart : public BattleTimeline, public ::testing::WithParamInterface<StartCase> {};

TEST_P(BattleStart, WaitFacingsAndTheHerosFirstCommands) {
    const StartCase c = GetParam();
    Write(0);
    RunSampled(c.condition, 3000);
    const auto gauges = [](const Frame& f) { return f.inputState == 1; };
    EXPECT_EQ(Count([](const Frame& f) { return f.startMessage; }), c.message);
    EXPECT_EQ(Between([](const Frame& f) { return f.lit; }, gauges), c.untilGauges);
    if (c.untilCommands >= 0) {
        EXPECT_EQ(Between(gauges, [](const Frame& f) { return f.inputState == 2; }), c.untilCommands);
    }
    const auto lit = std::find_if(frames.begin(), frames.end(), [](const Frame& f) { return f.lit; });
    const auto running = std::find_if(frames.begin(), frames.end(), gauges);
    ASSERT_TRUE(lit != frames.end() && running != frames.end());
    EXPECT_EQ(lit->heroFacing, c.heroFacing[0]);
    EXPECT_EQ(lit->enemyFacing, c.enemyFacing[0]);
    EXPECT_EQ(running->heroFacing, c.heroFacing[1]);
    EXPECT_EQ(running->enemyFacing, c.enemyFacing[1]);
}

INSTANTIATE_TEST_SUITE_P(Conditions, BattleStart,
                         ::testing::Values(StartCase{"0", 0, 1, 51, {0, 0}, {0, 0}},
                                           StartCase{"1", 90, 91, 1, {0, 0}, {1, 0}},
                                           StartCase{"2", 0, 91, -1, {0, 1}, {1, 1}}));

// A decision key held from the start ends the start wait after its frame 30.
TEST_F(BattleTimeline, AHeldDecisionEndsTheStartMessageAfterThirtyOneFrames) {
    Write(1);
    run.platform.events.PushKey(vk::Return, 0);
    RunSampled("1", 3000);
    EXPECT_EQ(Count([](const Frame& f) { return f.startMessage; }), 31);
}

// The end music is followed by a wait of 30 frames (victory) or 60 (defeat) before the message; the
// battle test's end waits 30 frames after its erase.
class BattleEndWaits : public BattleTimeline, public ::testing::WithParamInterface<bool> {};

TEST_P(BattleEndWaits, BeforeTheMessageAndBeforeTheProgramEnds) {
    const bool defeat = GetParam();
    Write(0, [defeat](TOrvMonsterItem& slime, TOrvPlayerItem& hero) {
        if (defeat) SlimeWins(slime, hero);
    });
    for (int64_t f = 20; f < 2000; f += 7)
        Tap(vk::Return, f);
    EXPECT_EQ(RunSampled("0", 60000), 0);
    const int32_t phase = defeat ? 1 : 2;
    EXPECT_EQ(Between([phase](const Frame& f) { return f.endPhase == phase; },
                      [](const Frame& f) { return f.endMessage; }),
              defeat ? 60 : 30);
    EXPECT_EQ(Count([](const Frame& f) { return f.endPhase == 3; }), 30);
}

INSTANTIATE_TEST_SUITE_P(VictoryAndDefeat, BattleEndWaits, ::testing::Bool());

// The party's escape plays the escape sound as it starts and again as it ends; the heroes run 6 pixels a
// frame from the next frame on, through the 30 frames of the wait before the erase: 31 steps.
TEST_F(BattleTimeline, ThePartyEscapePlaysItsSoundTwiceAndTheHeroesRunAway) {
    Write(1, [](TOrvMonsterItem& slime, TOrvPlayerItem&) { slime.maxHp = 9999; });
    KeyScript keys(run);
    const auto partyCommand = [] {
        return moment::BattleOpen() && BattleScene->inputState == 0 && BattleScene->partyCommandWindow.active;
    };
    keys.Then(partyCommand, vk::Down).Then(partyCommand, vk::Down).Then(partyCommand, vk::Return);
    EXPECT_EQ(RunSampled("1", 20000, [&keys] { keys.Probe(); }), 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(CountCalls(run.MusicCalls(), "CantrelPlaySoundEx", "Flee"), 2);
    // Until the battle's end; the battle test's closing wait behind the erased screen goes on ticking.
    int32_t furthest = 0;
    for (const Frame& f : frames)
        if (f.endPhase == 0) furthest = std::max(furthest, f.heroRun);
    EXPECT_EQ(furthest, 186);
}

// Fight slides the party command out and the status list and commands to the left in 9 frames of 8
// pixels; cancel while the gauges run slides them back in 9 frames.
TEST_F(BattleTimeline, ThePartyCommandSlidesOutOnFightAndBackOnCancel) {
    Write(1);
    KeyScript keys(run);
    keys.Then(
            [] {
                return moment::BattleOpen() && BattleScene->inputState == 0 &&
                       BattleScene->partyCommandWindow.active;
            },
            vk::Return)
        .Then([] { return moment::BattleOpen() && BattleScene->inputState == 1; }, vk::Escape);
    RunSampled("0", 4000, [&keys] { keys.Probe(); });
    ASSERT_EQ(keys.Done(), 2u);
    std::vector<std::pair<int32_t, int32_t>> seen;
    // From the party command's first frame on.
    for (const Frame& f : frames)
        if (f.lit && (!seen.empty() || f.statusX == 76) &&
            (seen.empty() || seen.back() != std::pair{f.partyX, f.statusX}))
            seen.emplace_back(f.partyX, f.statusX);
    std::vector<std::pair<int32_t, int32_t>> expected{{0, 76}};
    for (int32_t i = 1; i <= 9; ++i)
        expected.emplace_back(-8 * i - 4, 72 - 8 * i);
    for (int32_t n = 8; n >= 0; --n)
        expected.emplace_back(-8 * n, 76 - 8 * n);
    EXPECT_EQ(seen, expected);
}

// In layouts 1 and 2 the ready hero under the status list's cursor flashes white (strength 24 over 16
// frames) as the cursor comes to it and again each time the list's frame counter reaches a multiple of
// 30, until the player takes it.
TEST_F(BattleTimeline, TheReadyHeroUnderTheCursorFlashesEveryThirtyFrames) {
    Write(1);
    KeyScript keys(run);
    keys.Then(
        [] {
            return moment::BattleOpen() && BattleScene->inputState == 0 &&
                   BattleScene->partyCommandWindow.active;
        },
        vk::Return);
    std::vector<int64_t> starts;
    double last = 0;
    uint64_t seen = 0;
    run.events.probe = [&] {
        keys.Probe();
        if (!BattleScene || !GameSystem || GameSystem->sceneNumber != 2) return;
        TOrvgPlayerItem* h = GamePartyInfo->GetMember(0);
        const uint64_t waits = GameDisplay->FrameWaits();
        if (!h || waits == seen) return;
        seen = waits;
        if (h->FlashStrength > last) {
            EXPECT_DOUBLE_EQ(h->FlashStrength, 24.0);
            EXPECT_EQ(BattleScene->statusWindow.frameCounter % 30 == 0, !starts.empty());
            starts.push_back(static_cast<int64_t>(waits));
        }
        last = h->FlashStrength;
    };
    run.Run({"BattleTest", "", "Window", "1", "0", "0", "0"}, 6000);
    ASSERT_GE(starts.size(), 4u);
    for (size_t i = 2; i < starts.size(); ++i)
        EXPECT_EQ(starts[i] - starts[i - 1], 30) << i;
}

// A failed escape shows its message for the 60 frames of its wait when no key comes.
TEST_F(BattleTimeline, AFailedEscapeShowsItsMessageSixtyFrames) {
    Write(0, [](TOrvMonsterItem& slime, TOrvPlayerItem& hero) {
        TOrvBattleCMDItem& escape = *DbBattleSettings->commands.GetOrCreate(2);
        escape.name = "Flee";
        escape.kind = TOrvBattleCMDItem::ckEscape;
        hero.battleCommands[0] = 2;
        slime.maxHp = 9999;
        slime.agility = 999;
        DbVocabulary->escapeFailed = "Go";
    });
    KeyScript keys(run);
    keys.Then([] { return moment::BattleCommands(1); }, vk::Return);
    RunSampled("0", 20000, [&keys] { keys.Probe(); });
    ASSERT_EQ(keys.Done(), 1u);
    // The message is sampled by the text "Go", as the start message is; the first failure only.
    const auto shown =
        std::find_if(frames.begin(), frames.end(), [](const Frame& f) { return f.startMessage; });
    const auto gone = std::find_if(shown, frames.end(), [](const Frame& f) { return !f.startMessage; });
    ASSERT_TRUE(shown != frames.end());
    EXPECT_EQ(gone - shown, 60);
}

// An event battle's escape permission and condition as the troop's page sees them: when it makes the
// party flee, the escape case of the battle command runs on the field afterwards; otherwise the battle
// goes on.
TEST(EventBattle, EscapePermissionAndConditionReachTheFleeCommandAndTheResultItsCase) {
    struct Case {
        bool escapable;
        int32_t condition, respect;
        bool flees;
    };
    // A surrounded party that respects its condition stays.
    for (const Case c : {Case{true, 0, 1, true}, Case{false, 0, 0, false}, Case{true, 4, 1, false},
                         Case{true, 4, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.escapable << " " << c.condition << " " << c.respect);
        const bool escapable = c.escapable;
        TGameRunner run;
        {
            TOrvDataBase db;
            TOrvPlayerItem& hero = DbHeroes->ById(1);
            hero.name = "Ayla";
            hero.charsetName = "Hero";
            for (int p = 0; p < 6; ++p)
                for (int level = 1; level <= 99; ++level)
                    hero.SetParameter(p, level, 100);
            DbSystem->SetStartParty({1});
            DbSystem->windowSkin = "Skin";
            writer::BuildDemoTileSet(DbTileSets->ById(1), "Meadow");
            writer::BuildDemoTerrains(*DbTerrains);
            DbVocabulary->titleNewGame = "New Game";
            TOrvMonsterItem& slime = *DbMonsters->GetOrCreate(1);
            slime.name = "Slime";
            slime.maxHp = 9999;
            TOrvMonGroupItem& group = *DbMonsterGroups->GetOrCreate(1);
            // Two, placed by the layout, so that the party can be surrounded.
            DbBattleSettings->placement = 1;
            group.members.Add()->monsterId = 1;
            group.members.Add()->monsterId = 1;
            TOrvBattleEventPageItem& page = *group.pages.GetOrCreate(1);
            page.trigger.flags = TOrvBattleEventTrigger::tfSwitch1;
            page.trigger.switch1Id = 3;
            writer::SetCommands(page, {{1006, 0, "", {0, 0, c.respect}}, {writer::kCmdEnd, 0, "", {}}});
            writer::WriteDatabase(run.folder + TOrvDataBase::kFileName, db);
        }
        TOrvMap map(1);
        writer::BuildDemoMap(map);
        map.events.Clear();
        TOrvEventItem& e = writer::AddEvent(map, "Auto", 1, 1);
        e.pages.ById(1).trigger = 3;
        // Switch 3 arms the troop's page; the escape case turns switch 5 on, the victory case switch 6.
        writer::SetCommands(e.pages.ById(1),
                            {{writer::kCmdSwitches, 0, "", {0, 3, 3, 0}},
                             {10710, 0, "Plains", {0, 1, 1, escapable ? 2 : 0, 0, 0, c.condition}},
                             {20710, 0, "", {}},
                             {writer::kCmdSwitches, 1, "", {0, 6, 6, 0}},
                             {20711, 0, "", {}},
                             {writer::kCmdSwitches, 1, "", {0, 5, 5, 0}},
                             {20713, 0, "", {}},
                             {writer::kCmdSwitches, 0, "", {0, 2, 2, 0}},
                             {writer::kCmdEnd, 0, "", {}}});
        TOrvEventPageItem& done = writer::AddPage(e);
        done.condition.flags = TOrvEventCondition::cfSwitch1;
        done.condition.switch1Id = 2;
        writer::WriteMap(run.folder, map);
        TOrvMapTree tree;
        writer::BuildSimpleMapTree(tree, 9, 8);
        writer::WriteMapTree(run.folder + TOrvMapTree::kFileName, tree);
        writer::WriteDemoPictures(run.folder);
        std::filesystem::create_directories(run.folder + "Backdrop");
        writer::WriteBytes(run.folder + "Backdrop/Plains.bmp",
                           writer::BmpBytes(writer::PatternImage(320, 160, 16, 1)));

        bool started = false, battled = false, escapeAllowed = !escapable, backOnField = false;
        bool escapeCase = false, victoryCase = false;
        int32_t condition = -1;
        run.events.probe = [&] {
            if (!GameSystem) return;
            if (!started && GameSystem->sceneNumber == 6 && TitleScene && TitleScene->opened &&
                TitleScene->commandWindow.IsReady()) {
                started = true;
                run.platform.events.PushKey(vk::Return, run.platform.clock.Milliseconds());
                TPlatformEvent up;
                up.Kind = TEventKind::KeyUp;
                up.Key = vk::Return;
                run.platform.events.Push(up, run.platform.clock.Milliseconds() + FramesToMs(2));
            }
            if (GameSystem->sceneNumber == 2 && BattleScene && BattleScene->opened) {
                battled = true;
                escapeAllowed = BattleScene->escapeAllowed;
                condition = BattleScene->battleCondition;
            }
            if (battled && GameSystem->sceneNumber == 0 && GameSystem->GetSwitch(2)) backOnField = true;
            escapeCase = GameSystem->GetSwitch(5);
            victoryCase = GameSystem->GetSwitch(6);
        };
        run.Run({"TestPlay", "", "Window"}, c.flees ? 20000 : 6000);
        EXPECT_TRUE(battled);
        EXPECT_EQ(escapeAllowed, escapable);
        EXPECT_EQ(condition, c.condition);
        EXPECT_EQ(backOnField, c.flees);
        EXPECT_EQ(escapeCase, c.flees);
        EXPECT_FALSE(victoryCase);
        EXPECT_TRUE(run.platform.window.Messages.empty());
    }
}

} // namespace
