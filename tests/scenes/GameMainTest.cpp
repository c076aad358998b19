/*
 * Runs the whole game on a simulated platform and checks how it starts, reads its command line,
 * sets up a battle test, reports start-up errors and closes. A runner supplies a playable game
 * folder, which a test may change before calling Run with the arguments and the virtual time, in
 * milliseconds, at which to close. Where a test looks inside the running game, its probe must be
 * set before Run. The probe copies values from the game's globals into locals, because those
 * objects are gone once Run returns. Run gives 0 for a normal close and 1 when an error ended the
 * game.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "database/DataBaseObj.h"
#include "database/GameRandom.h"
#include "scenes/GameMain.h"
#include "scenes/GameScenes.h"
#include "state/GameDataUnit.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_System.h"
#include "tests/support/GameRunner.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/ImageWriter.h"

namespace {

// One observation of the running game. Keeping the virtual time beside the frame counter lets the
// test work out the frame rate afterwards.
struct Sample {
    uint64_t ms;
    int scene;
    int32_t frame;
};

using MessageList = std::vector<std::pair<std::string, std::string>>;

} // namespace

TEST(GameMain, StartsInAWindowEntersTheTitleAndClosesCleanly) {
    TGameRunner run;
    std::vector<Sample> samples;
    // The probe can fire while no GameSystem exists, so it samples only when there is one.
    run.events.probe = [&] {
        if (GameSystem)
            samples.push_back(
                {run.platform.clock.Milliseconds(), GameSystem->sceneNumber, GameSystem->frameCounter});
    };
    EXPECT_EQ(run.Run({"", "", "Window"}, 5000), 0);
    EXPECT_EQ(run.platform.window.Caption, "Test Game");
    EXPECT_FALSE(run.platform.window.FullScreen);
    EXPECT_EQ(run.platform.window.ModeWidth, 640);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    ASSERT_FALSE(samples.empty());
    // Scene 6 is the title, and the last sample shows the game was still there when it closed.
    EXPECT_EQ(samples.back().scene, 6);
    // About 60 frames a second of virtual time once the title has opened (its logo and fades run
    // frames of their own during the first frame).
    auto opened = std::find_if(samples.begin(), samples.end(), [](const Sample& s) { return s.frame >= 2; });
    ASSERT_NE(opened, samples.end());
    // The frames counted must match the virtual time passed, give or take 3: a span of 4000 ms
    // asks for 237 to 243 frames.
    EXPECT_NEAR(samples.back().frame - opened->frame,
                static_cast<double>(samples.back().ms - opened->ms) * 60 / 1000, 3);
    EXPECT_GT(samples.back().frame, 30);

    auto names = run.MusicCallNames();
    // Taking at most three names keeps the range inside the list, so a short list fails the
    // comparison instead of being read past its end.
    std::vector<std::string> start(names.begin(), names.begin() + std::min<size_t>(3, names.size()));
    EXPECT_EQ(start, (std::vector<std::string>{"CantrelCreate", "CantrelInitMidi", "CantrelInitWave"}));
    // The game reset silences music and sounds.
    auto stop = std::find(names.begin(), names.end(), "CantrelStopMusic");
    ASSERT_NE(stop, names.end());
    // The entry after the stop call is read next, so it has to exist.
    ASSERT_NE(stop + 1, names.end());
    EXPECT_EQ(stop[1], "CantrelStopSound");
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "CantrelRelease");
    EXPECT_EQ(names.back(), "CantrelRelease");
    // Everything the form created is freed again.
    EXPECT_EQ(DataBase, nullptr);
    EXPECT_EQ(MapTree, nullptr);
    EXPECT_EQ(GameSystem, nullptr);
    EXPECT_EQ(TitleScene, nullptr);
}

// The random numbers are seeded from the wall clock's seconds at start-up: the same second gives the
// same game, another second another one.
TEST(GameMain, RandomNumbersFollowTheWallClockAtStartUp) {
    // Each call plays a fresh game, with the wall clock set before Run because the seed is taken
    // at start-up.
    auto firstDraw = [](uint32_t seconds) {
        TGameRunner run;
        run.platform.clock.wallSeconds = seconds;
        int32_t draw = -1;
        run.events.probe = [&] {
            // The number is drawn at the first probe that finds a GameSystem, so runs are compared
            // at the same point of their sequences. A draw is not negative, so -1 marks that none
            // was made yet. The wide range makes it unlikely that two different seeds give the
            // same number.
            if (draw < 0 && GameSystem) draw = Random(1 << 30);
        };
        EXPECT_EQ(run.Run({"", "", "Window"}, 500), 0);
        return draw;
    };
    const int32_t a = firstDraw(1766188800);
    EXPECT_GE(a, 0);
    EXPECT_EQ(firstDraw(1766188800), a);
    EXPECT_NE(firstDraw(1766188801), a);
}

// The count is 32 bits and wraps; a loaded save may hold the largest value.
TEST(GameMain, FrameCounterWrapsAfterItsLargestValue) {
    TGameRunner run;
    bool set = false;
    int32_t next = 0;
    run.events.probe = [&] {
        if (!GameSystem || !TitleScene) return;
        // The counter is changed once, and not before the title's command window is ready, so that
        // the frames run while the title opens are already over.
        if (!set && GameSystem->sceneNumber == 6 && TitleScene->commandWindow.IsReady()) {
            set = true;
            GameSystem->frameCounter = INT32_MAX;
        } else if (set && next == 0 && GameSystem->frameCounter != INT32_MAX) {
            // The first value other than the largest is what the game made of it. Zero can mean
            // "not recorded yet" because the expected value is not zero.
            next = GameSystem->frameCounter;
        }
    };
    EXPECT_EQ(run.Run({"TestPlay", "", "Window"}, 3000), 0);
    ASSERT_TRUE(set);
    // One step past 2147483647 is -2147483648.
    EXPECT_EQ(next, INT32_MIN);
}

TEST(GameMain, CommandLineFlags) {
    // Without arguments the game is full screen and shows its title. The lower-case row gives the
    // same result, so flags must match in letter case. The last row shows that a battle test also
    // counts as test play.
    struct Case {
        std::vector<std::string> args;
        bool battleTest, testPlay, showTitle, fullScreen;
    } cases[] = {
        {{}, false, false, true, true},
        {{"TestPlay", "HideTitle", "Window"}, false, true, false, false},
        {{"testplay", "hidetitle", "window"}, false, false, true, true},
        {{"BattleTest", "", "Window", "1", "0", "0", "0"}, true, true, true, false},
    };
    for (auto& c : cases) {
        TGameRunner run;
        bool seen = false, battleTest = false, testPlay = false, showTitle = false, showLogo = false;
        run.events.probe = [&] {
            if (!GameSystem) return;
            seen = true;
            battleTest = BattleTestMode;
            testPlay = TestPlayMode;
            showTitle = ShowTitle;
            showLogo = ShowLogo;
        };
        run.Run(c.args, 1000);
        ASSERT_TRUE(seen);
        EXPECT_EQ(battleTest, c.battleTest);
        EXPECT_EQ(testPlay, c.testPlay);
        EXPECT_EQ(showTitle, c.showTitle);
        // The table has no column for the logo because it follows from test play: it is shown
        // exactly when test play is off.
        EXPECT_EQ(showLogo, !c.testPlay);
        EXPECT_EQ(run.platform.window.FullScreen, c.fullScreen);
    }
}

// F12 is down before the game starts and is released at the first probe from 500 ms on. The title
// may appear only after that, once the further frames have passed.
TEST(GameMain, ResetWaitsWhileF12IsHeldAnd20FramesMore) {
    TGameRunner run;
    run.platform.keys.SetKey(vk::F12, true);
    uint64_t titleAt = 0;
    run.events.probe = [&] {
        if (run.platform.clock.Milliseconds() >= 500) run.platform.keys.SetKey(vk::F12, false);
        // Only the first sight of the title is kept. If it never came, the time would stay 0 and
        // miss the lower bound.
        if (GameSystem && GameSystem->sceneNumber == 6 && titleAt == 0)
            titleAt = run.platform.clock.Milliseconds();
    };
    run.Run({"", "", "Window"}, 1500);
    // The bounds leave room around the 20 frames because both the release and the title are
    // noticed at a probe, which need not fall on the exact millisecond.
    EXPECT_GE(titleAt, 500 + FramesToMs(19));
    EXPECT_LE(titleAt, 500 + FramesToMs(23));
}

TEST(GameMain, BattleTestSetsUpTheBattleFromItsArguments) {
    // Arguments 3 to 6, counted from 0, are the troop, formation, condition and terrain. The
    // terrain's own backdrop "Cave" is used only when placement is 1, the formation is 0 and a
    // terrain is given. The other three rows each break one of these conditions and get the
    // system's "Plains".
    struct Case {
        std::vector<std::string> args;
        int32_t placement;
        const char* backdrop;
    } cases[] = {
        {{"BattleTest", "", "Window", "3", "1", "2", "1"}, 1, "Plains"}, // formation 1
        {{"BattleTest", "", "Window", "3", "0", "2", "1"}, 1, "Cave"},   // automatic placement
        {{"BattleTest", "", "Window", "3", "0", "2", "1"}, 0, "Plains"},
        {{"BattleTest", "", "Window", "3", "0", "2", "0"}, 1, "Plains"}, // no terrain
    };
    for (auto& c : cases) {
        TGameRunner run;
        {
            // The inner block ends before Run, so this database is destroyed before the game loads
            // its own from the written file.
            TOrvDataBase db;
            DbBattleSettings->placement = c.placement;
            DbSystem->battleTestBackdrop = "Plains";
            DbTerrains->ById(1).backdropFile = "Cave";
            // An empty troop, won at once, and the two backdrops.
            DbMonsterGroups->GetOrCreate(3);
            writer::WriteDatabase(run.folder + TOrvDataBase::kFileName, db);
            std::filesystem::create_directories(run.folder + "Backdrop");
            for (const char* name : {"Plains", "Cave"})
                writer::WriteBytes(run.folder + "Backdrop/" + name + ".bmp",
                                   writer::BmpBytes(writer::PatternImage(320, 160, 16, 1)));
        }
        int32_t troop = -1, formation = -1, condition = -1, terrain = -1;
        std::string backdrop;
        bool escape = false;
        // Scene 2 is the battle. Should it never be reached, the values stay at -1 and the checks
        // below fail.
        run.events.probe = [&] {
            if (!BattleScene || !GameSystem || GameSystem->sceneNumber != 2) return;
            troop = BattleScene->troopId;
            formation = BattleScene->formation;
            condition = BattleScene->battleCondition;
            terrain = BattleScene->terrainId;
            backdrop = BattleScene->backdropName;
            escape = BattleScene->escapeAllowed;
        };
        EXPECT_EQ(run.Run(c.args, 1000), 0);
        EXPECT_EQ(troop, 3);
        EXPECT_EQ(formation, std::stoi(c.args[4]));
        EXPECT_EQ(condition, 2);
        EXPECT_EQ(terrain, std::stoi(c.args[6]));
        EXPECT_EQ(backdrop, c.backdrop);
        EXPECT_TRUE(escape);
        EXPECT_TRUE(run.platform.window.Messages.empty());
    }
}

TEST(GameMain, BattleTestWithBadArgumentsEndsWithTheMonsterGroupMessage) {
    // The first row has a letter where the condition belongs, the second stops after the
    // formation, and the third is well formed but names an unknown terrain. They all end with the
    // same message.
    const std::vector<std::vector<std::string>> cases = {
        {"BattleTest", "", "Window", "1", "0", "x", "0"},
        {"BattleTest", "", "Window", "1", "0"},
        {"BattleTest", "", "Window", "1", "0", "0", "7"}, // a terrain that has no record
    };
    for (auto& args : cases) {
        TGameRunner run;
        {
            // Automatic placement makes formation 0 take the terrain's backdrop.
            TOrvDataBase db;
            DbBattleSettings->placement = 1;
            writer::WriteDatabase(run.folder + TOrvDataBase::kFileName, db);
        }
        // An error that ends the game is not a normal close.
        EXPECT_EQ(run.Run(args, 5000), 1);
        // This has to stop the test on failure, since the next line reads the first message.
        ASSERT_EQ(run.platform.window.Messages.size(), 1u);
        EXPECT_EQ(run.platform.window.Messages[0],
                  (MessageList::value_type{"Test Game",
                                           "Event script referenced a monster group that does not exist."}));
    }
}

TEST(GameMain, StartUpFailuresShowTheirMessages) {
    {
        TGameRunner run;
        // With an ini that holds just the title, the error comes up under a fixed caption and not
        // under "T". The inis in the caption test below carry FullPackageFlag=1 and get further.
        writer::WriteIni(run.folder + "Zandor_RT.ini", "Zandor_RT", {{"GameTitle", "T"}});
        EXPECT_EQ(run.Run({}, 1000), 1);
        EXPECT_EQ(run.platform.window.Messages,
                  (MessageList{{"Velmora", "Velmora Error: Install English Kelvopack"}}));
    }
    {
        TGameRunner run;
        std::remove((run.folder + TOrvMapTree::kFileName).c_str());
        EXPECT_EQ(run.Run({}, 1000), 1);
        ASSERT_EQ(run.platform.window.Messages.size(), 1u);
        EXPECT_EQ(run.platform.window.Messages[0].first, "Test Game");
        // Only the name of the absent map tree file is looked for, so the wording around it may
        // change.
        EXPECT_NE(run.platform.window.Messages[0].second.find("Zandor_RT.omt"), std::string::npos);
    }
    {
        TGameRunner run;
        // This header differs from the one in the next case and gets a message about a missing
        // record, while the next case passes the header and fails on reading the data.
        writer::WriteBytes(run.folder + TOrvDataBase::kFileName, {5, 'O', 'r', 'v', 'D', 'b'});
        EXPECT_EQ(run.Run({}, 1000), 1);
        EXPECT_EQ(
            run.platform.window.Messages,
            (MessageList{{"Test Game", "Event script referenced a \"shigunichi\" that does not exist."}}));
    }
    {
        TGameRunner run;
        // The header and a chunk that runs past the end.
        writer::WriteBytes(run.folder + TOrvDataBase::kFileName,
                           {11, 'O', 'r', 'v', 'D', 'a', 't', 'a', 'B', 'a', 's', 'e', 11, 40, 1, 1});
        EXPECT_EQ(run.Run({}, 1000), 1);
        EXPECT_EQ(run.platform.window.Messages, (MessageList{{"Test Game", "Stream read error"}}));
    }
}

TEST(GameMain, ProgramFolderAndReadOnlyRules) {
    std::string game = writer::MakeTempFolder("zandor-folder");
    // The folder holds no database yet, so it is not taken for the game's.
    EXPECT_NE(FindProgramFolder(game + "Zandor_RT"), game);
    // A single byte is enough, as the folder is recognised by the file's name and not its content.
    writer::WriteBytes(game + TOrvDataBase::kFileName, {0});
    EXPECT_EQ(FindProgramFolder(game + "Zandor_RT"), game);
    // The program path here lies outside the game's folder, and the game does not count as
    // read-only.
    EXPECT_FALSE(IsReadOnlyGame(game, "/usr/bin/Zandor_RT"));
    writer::WriteBytes(game + "Zandor_RT", {0});
    // Mode 0444 removes write permission from the program file inside the folder, which is what
    // makes the game read-only below.
    chmod((game + "Zandor_RT").c_str(), 0444);
    // root may write anything, so the mode bits only count for other users.
    if (geteuid() != 0) {
        EXPECT_TRUE(IsReadOnlyGame(game, game + "Zandor_RT"));
    }
    writer::RemoveFolder(game);
    // A game copied from Windows with the database's name in other letters.
    std::string copied = writer::MakeTempFolder("zandor-folder");
    writer::WriteBytes(copied + "ZANDOR_RT.ODB", {0});
    EXPECT_EQ(FindProgramFolder(copied + "Zandor_RT"), copied);
    writer::RemoveFolder(copied);
}

TEST(GameMain, BattleTestSetsUpThePartyItsItemsAndTheMusic) {
    TGameRunner run;
    {
        TOrvDataBase db;
        TOrvPlayerItem& second = *DbHeroes->GetOrCreate(2);
        // Hero 2 gets a value for six parameters at all 99 levels, 10 * (p + 1) + level: at level
        // 3 the first is 13 and the last 63.
        for (int p = 0; p < 6; ++p)
            for (int level = 1; level <= 99; ++level)
                second.SetParameter(p, level, 10 * (p + 1) + level);
        second.initialEquipment[4] = 6; // the test party's empty slot must not return it to the inventory
        DbItems->GetOrCreate(2)->type = TOrvItemItem::itWeapon;
        TOrvItemItem& shield = *DbItems->GetOrCreate(3);
        shield.type = TOrvItemItem::itShield;
        shield.heroFlagCount = 2;
        shield.heroFlags.Resize(2); // no hero may carry it
        DbItems->GetOrCreate(4)->type = TOrvItemItem::itMedicine;
        DbItems->GetOrCreate(5)->type = TOrvItemItem::itMedicine;
        // Medicine 5 differs from medicine 4 in this flag alone, and it keeps the item out of the
        // inventory checked below.
        DbItems->Find(5)->onlyOutsideBattle = true;
        DbItems->GetOrCreate(6)->type = TOrvItemItem::itAccessory;
        DbItems->GetOrCreate(9)->type = TOrvItemItem::itMedicine; // an id beyond the record count
        // The default entries must go, or the party would not consist of just the two heroes added
        // here.
        DbSystem->testParty.Clear();
        TOrvTestPlayerItem& a = *DbSystem->testParty.GetOrCreate(1);
        a.heroId = 2;
        a.level = 3;
        a.equipment[0] = 2;
        a.equipment[1] = 3;
        TOrvTestPlayerItem& b = *DbSystem->testParty.GetOrCreate(2);
        b.heroId = 1;
        // A level below the lowest, which the game is expected to raise to 1.
        b.level = -4;
        DbSystem->battleMusic.fileName = "Fight";
        DbSystem->battleStartSound.fileName = "Start";
        writer::WriteDatabase(run.folder + TOrvDataBase::kFileName, db);
    }
    bool seen = false;
    std::vector<int32_t> members, levels, hp, maxHp, equipment;
    std::vector<std::pair<int32_t, int32_t>> inventory;
    run.events.probe = [&] {
        // Only the first probe in the battle counts, because hit points and items could change as
        // the fight goes on.
        if (seen || !GameSystem || GameSystem->sceneNumber != 2 || !GamePartyInfo) return;
        seen = true;
        for (int32_t i = 0; i < GamePartyInfo->GetMemberCount(); ++i) {
            TOrvgPlayerItem& hero = *GamePartyInfo->GetMember(i);
            members.push_back(hero.id);
            levels.push_back(hero.Level);
            hp.push_back(hero.Hp);
            maxHp.push_back(hero.GetMaxHp());
        }
        TOrvgPlayerItem& first = *GamePartyInfo->GetMember(0);
        for (int slot = 0; slot < 5; ++slot)
            equipment.push_back(first.GetEquipment(slot));
        for (int32_t i = 0; i < GamePartyInfo->GetItemEntryCount(); ++i)
            inventory.emplace_back(GamePartyInfo->GetItemIdAt(i), GamePartyInfo->GetItemCountAt(i));
    };
    EXPECT_EQ(run.Run({"BattleTest", "", "Window", "1", "0", "0", "0"}, 1000), 0);
    ASSERT_TRUE(seen);
    // The members follow the order of the test party's entries, not of the hero ids.
    EXPECT_EQ(members, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(levels, (std::vector<int32_t>{3, 1}));
    EXPECT_EQ(hp, maxHp);
    // Weapon 2 is worn, but shield 3 is refused and leaves its slot at 0. The last slot is empty
    // although the hero's initial equipment names item 6.
    EXPECT_EQ(equipment, (std::vector<int32_t>{2, 0, 0, 0, 0}));
    // Both usable medicines are handed out 99 times. The weapon, the shield and the accessory do
    // not appear, so neither refused nor replaced equipment ends up here.
    EXPECT_EQ(inventory, (std::vector<std::pair<int32_t, int32_t>>{{4, 99}, {9, 99}}));

    auto calls = run.MusicCalls();
    auto music = std::find_if(calls.begin(), calls.end(), [](const cantrel::TCantrelCall& c) {
        return c.name == "CantrelPlayMusic" && !c.args.empty() &&
               c.args[0].find("Fight") != std::string::npos;
    });
    ASSERT_NE(music, calls.end());
    // The search begins at the music call, so the battle's start sound has to come after its
    // music.
    EXPECT_TRUE(std::any_of(music, calls.end(), [](const cantrel::TCantrelCall& c) {
        return c.name == "CantrelPlaySoundEx" && !c.args.empty() &&
               c.args[0].find("Start") != std::string::npos;
    }));
}

namespace {

// The caption is the ini's game title, read with the profile's rules: section and key in any letter
// case, "Untitled" when the key is missing; an error's message box carries it too.
TEST(GameMain, CaptionIsTheIniTitle) {
    // In the last row the title stands under another section and must be ignored. The middle row
    // finds its title although section and key are in lower case.
    const struct {
        std::string ini, caption;
    } cases[] = {
        {"[Zandor_RT]\r\nFullPackageFlag=1\r\n", "Untitled"},
        {"[zandor_rt]\r\ngametitle=Quest\r\nFullPackageFlag=1\r\n", "Quest"},
        {"[Other]\r\nGameTitle=Wrong\r\n[Zandor_RT]\r\nFullPackageFlag=1\r\n", "Untitled"},
    };
    for (const auto& c : cases) {
        TGameRunner run;
        // The text is written byte for byte so that the letter case and the sections reach the
        // game exactly as given.
        writer::WriteBytes(run.folder + "Zandor_RT.ini", std::vector<uint8_t>(c.ini.begin(), c.ini.end()));
        // Without the map tree the start fails, which brings up the message box whose caption is
        // checked below.
        std::remove((run.folder + TOrvMapTree::kFileName).c_str());
        EXPECT_EQ(run.Run({"", "", "Window"}, 1000), 1);
        EXPECT_EQ(run.platform.window.Caption, c.caption);
        ASSERT_EQ(run.platform.window.Messages.size(), 1u);
        EXPECT_EQ(run.platform.window.Messages[0].first, c.caption);
    }
}

} // namespace
