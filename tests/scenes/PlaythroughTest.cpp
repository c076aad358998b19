// The whole program played on the null platform: title, field, events, menu, saving, battle and game over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <set>
#include <vector>

#include "database/DataBaseObj.h"
#include "database/OD_MapTree.h"
#include "interpreter/OGD_ScripterHooks.h"
#include "scenes/GameScenes.h"
#include "scenes/GameWindows.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Event.h"
#include "state/OGD_Map.h"
#include "state/OGD_Party.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_System.h"
#include "tests/scenes/SceneScript.h"
#include "tests/support/GameMoments.h"
#include "tests/support/GoldenGame.h"
#include "tests/support/writer/DemoPictures.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/ImageWriter.h"
#include "tests/support/writer/MapWriter.h"

namespace {

using namespace moment;
using writer::Command;

using golden::kStartX;
using golden::kStartY;

// The demo map with the villager standing still below the tile right of the start and the sign right
// of that tile; change edits the map before it is written.
void WritePlayGame(TGameRunner& run, const std::function<void(TOrvMap&)>& change = {}) {
    {
        // The database lives only inside this block: it is filled through the Db pointers, written
        // to the game folder and destroyed before the map is written and the program runs.
        TOrvDataBase db;
        DbHeroes->ById(1).name = "Ayla";
        DbHeroes->ById(1).charsetName = "Hero";
        DbSystem->SetStartParty({1});
        // The order matters to the save test, which reaches the save command with a single Down.
        DbSystem->SetMenuCommands({TOrvSystem::mcItem, TOrvSystem::mcSave});
        DbSystem->windowSkin = "Skin";
        writer::BuildDemoTileSet(DbTileSets->ById(1), "Meadow");
        writer::BuildDemoTerrains(*DbTerrains);
        DbVocabulary->titleNewGame = "New Game";
        DbVocabulary->titleContinue = "Continue";
        DbVocabulary->titleQuit = "Quit";
        // An empty troop, won at once.
        DbMonsterGroups->GetOrCreate(1);
        writer::WriteDatabase(run.folder + TOrvDataBase::kFileName, db);
    }
    golden::WriteStartMap(run, change);
    std::filesystem::create_directories(run.folder + "Backdrop");
    writer::WriteBytes(run.folder + "Backdrop/Plains.bmp",
                       writer::BmpBytes(writer::PatternImage(320, 160, 16, 1)));
}

// The play game starting with a battle against troop 1 on the "Plains" backdrop, escape allowed.
void WriteBattleStartGame(TGameRunner& run) {
    WritePlayGame(run, [](TOrvMap& map) {
        AddAutoStart(map, {Command{10710, 0, "Plains", {0, 1, 1, 1, 0, 0, 0}}}, 2);
    });
}

// The villager is event 2 of the map. -1 stands for no map or no such event, so a probe may call
// this at any time, also on the title screen.
int32_t VillagerPage() {
    TOrvgCharacter* c = GameMap ? GameMap->Events.Find(2) : nullptr;
    // The cast is not checked at run time and relies on this entry being an event item.
    return c ? static_cast<TOrvgEventItem*>(c)->GetPageIndex() : -1;
}

// The set keeps each pixel value once. A screen in a single color gives 1 and an empty frame 0.
size_t DistinctColours(const NullWindow::Frame& frame) {
    return std::set<uint16_t>(frame.Pixels.begin(), frame.Pixels.end()).size();
}

} // namespace

TEST(Playthrough, NewGamePutsThePartyOnTheFieldAndItWalks) {
    TGameRunner run;
    WritePlayGame(run);
    KeyScript keys(run);
    keys.Then(TitleReady, vk::Return).Then(FieldReady, vk::Right);
    int32_t startX = -1, startY = -1, mapId = 0, walkedX = -1, walkedY = -1;
    size_t colours = 0;
    run.events.probe = [&] {
        // Overwritten on every ready frame after the second key, so the value left at the end is
        // where the party came to rest.
        if (keys.Done() == 2 && FieldReady()) walkedX = PartyCharacter->X, walkedY = PartyCharacter->Y;
        // The start is read before keys.Probe at the end of the probe. The other way round, the
        // Right key could go out on the first ready frame, the count would be 2 already and the
        // start would be missed.
        if (FieldReady() && keys.Done() == 1 && startX < 0) {
            startX = PartyCharacter->X, startY = PartyCharacter->Y;
            mapId = PartyCharacter->MapId;
        }
        if (FieldReady() && keys.Done() == 1) colours = DistinctColours(run.platform.window.Last);
        keys.Probe();
    };
    EXPECT_EQ(run.Run({"TestPlay", "", "Window"}, 5000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    EXPECT_EQ(keys.Done(), 2u);
    EXPECT_EQ(mapId, 1);
    EXPECT_EQ(startX, kStartX);
    EXPECT_EQ(startY, kStartY);
    // Grass, walls, path, trees and the two figures: far more than a black or single-colour screen.
    EXPECT_GT(colours, 8u);
    EXPECT_EQ(walkedX, kStartX + 1);
    EXPECT_EQ(walkedY, kStartY);
}

// Games copied from Windows carry their data files in any letter case.
TEST(Playthrough, DataFilesInAnyLetterCaseStartAndPlay) {
    for (const bool upper : {true, false}) {
        SCOPED_TRACE(upper ? "upper case" : "lower case");
        TGameRunner run;
        WritePlayGame(run);
        // Every data file and asset folder and file; the program file keeps its name.
        std::vector<std::filesystem::path> entries;
        // All paths are collected before the first rename, because renaming during the walk would
        // change the folders under the iterator.
        for (const auto& e : std::filesystem::recursive_directory_iterator(run.folder))
            if (e.path().filename() != "Zandor_RT") entries.push_back(e.path());
        // Deepest first, so that a folder is renamed after what it holds.
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            // The distance is the number of parts in a path, so Backdrop/Plains.bmp comes before
            // Backdrop.
            return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
        });
        for (const auto& path : entries) {
            std::string renamed = path.filename().string();
            // The conversion to unsigned char is needed because toupper and tolower are undefined
            // for negative values other than EOF, which a plain char can hold.
            for (char& c : renamed)
                c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                            : std::tolower(static_cast<unsigned char>(c)));
            // The parent still has its old name at this point, since folders get their turn only
            // after their contents.
            std::filesystem::rename(path, path.parent_path() / renamed);
        }
        KeyScript keys(run);
        keys.Then(TitleReady, vk::Return).Then(FieldReady, vk::Right);
        int32_t walkedX = -1;
        size_t colours = 0;
        run.events.probe = [&] {
            // Colors are taken after the step, so one frame shows both that the party could move
            // and that the pictures were loaded.
            if (keys.Done() == 2 && FieldReady()) {
                walkedX = PartyCharacter->X;
                colours = DistinctColours(run.platform.window.Last);
            }
            keys.Probe();
        };
        EXPECT_EQ(run.Run({"TestPlay", "", "Window"}, 5000), 0);
        EXPECT_TRUE(run.platform.window.Messages.empty());
        EXPECT_EQ(run.platform.window.Caption, "Test Game");
        EXPECT_EQ(walkedX, kStartX + 1);
        // The tiles and the figures were found: far more than a black or single-colour screen.
        EXPECT_GT(colours, 8u);
    }
}

TEST(Playthrough, TalkingToTheSignAndTheVillager) {
    TGameRunner run;
    WritePlayGame(run);
    KeyScript keys(run);
    // The step to the right puts the party between the sign on its right and the villager below.
    // The villager blocks the way down, so that key only turns the party.
    keys.Then(TitleReady, vk::Return)
        .Then(FieldReady, vk::Right)
        .Then(FieldReady, vk::Return)   // the sign in front
        .Then(MessageReady, vk::Return) // closes it
        .Then(FieldReady, vk::Down)     // turns to the villager
        .Then(FieldReady, vk::Return)
        .Then(MessageReady, vk::Return);
    std::vector<std::string> signLines, villagerLines;
    int32_t pageBefore = -1, pageAfter = -1;
    // Each starts with the opposite of what is expected, so a moment that never came fails the
    // test.
    bool switchBefore = true, switchAfter = false, closedAfterSign = false;
    run.events.probe = [&] {
        // The count of keys sent tells which message is open: three have gone out before the
        // sign's text shows and six before the villager's.
        if (keys.Done() == 3 && MessageReady()) signLines = GameMessageWindow->lines;
        if (keys.Done() == 4 && FieldReady()) {
            closedAfterSign = true;
            pageBefore = VillagerPage();
            switchBefore = GameSystem->GetSwitch(1);
        }
        if (keys.Done() == 6 && MessageReady()) villagerLines = GameMessageWindow->lines;
        // Talking turned switch 1 on, and with it the villager changed from page 1 to page 2.
        if (keys.Done() == 7 && FieldReady()) {
            pageAfter = VillagerPage();
            switchAfter = GameSystem->GetSwitch(1);
        }
        keys.Probe();
    };
    run.Run({"TestPlay", "", "Window"}, 10000);
    EXPECT_EQ(keys.Done(), 7u);
    EXPECT_EQ(signLines,
              (std::vector<std::string>{"Welcome to the demo map.", "Walk along the path to explore."}));
    EXPECT_TRUE(closedAfterSign);
    EXPECT_EQ(pageBefore, 1);
    EXPECT_FALSE(switchBefore);
    EXPECT_EQ(villagerLines, (std::vector<std::string>{"Hello, traveller!", "Lovely weather today."}));
    EXPECT_TRUE(switchAfter);
    EXPECT_EQ(pageAfter, 2);
    EXPECT_TRUE(run.platform.window.Messages.empty());
}

TEST(Playthrough, MenuOpensAndClosesBackToTheField) {
    TGameRunner run;
    WritePlayGame(run);
    KeyScript keys(run);
    keys.Then(TitleReady, vk::Return).Then(FieldReady, vk::Escape).Then(MenuReady, vk::Escape);
    bool menu = false;
    int scene = -1;
    run.events.probe = [&] {
        // Remembered over all frames, because the scene is back at 0 by the end and would look the
        // same if the menu had never opened.
        menu = menu || MenuReady();
        keys.Probe();
        scene = Scene();
    };
    run.Run({"TestPlay", "", "Window"}, 5000);
    EXPECT_EQ(keys.Done(), 3u);
    EXPECT_TRUE(menu);
    EXPECT_EQ(scene, 0);
}

TEST(Playthrough, SaveThroughTheMenuAndContinueFromTheTitle) {
    TGameRunner run;
    WritePlayGame(run);
    KeyScript keys(run);
    keys.Then(TitleReady, vk::Return)
        .Then(FieldReady, vk::Right)
        .Then(FieldReady, vk::Escape)
        .Then(MenuReady, vk::Down)
        .Then(vk::Return)                // save
        .Then(SaveListReady, vk::Return) // slot 1
        .Then([] { return Scene() == 1 && MenuScene->opened; }, vk::Escape)
        .Then(TitleReady, vk::Down)
        .Then(vk::Return) // continue
        .Then(SaveListReady, vk::Return);
    bool saved = false, loadedOnField = false, reset = false;
    int32_t x = -1, y = -1;
    run.events.probe = [&] {
        // Seven keys have been sent once the save is made and the menu is left, so the file must
        // exist by now.
        if (keys.Done() == 7) saved = std::filesystem::exists(run.folder + "Save01.osd");
        if (keys.Done() == 7 && FieldReady() && !reset) {
            // Back to the title; a new game would start one tile to the left of the saved position.
            run.platform.events.PushKeyPress(vk::F12, run.platform.clock.Milliseconds());
            reset = true;
        }
        // Ten keys also cover the load, so this is the field of the saved game and not the one
        // from before F12.
        if (keys.Done() == 10 && FieldReady()) {
            loadedOnField = true;
            x = PartyCharacter->X, y = PartyCharacter->Y;
        }
        keys.Probe();
    };
    run.Run({"TestPlay", "", "Window"}, 15000);
    EXPECT_EQ(keys.Done(), 10u);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(loadedOnField);
    EXPECT_EQ(x, kStartX + 1);
    EXPECT_EQ(y, kStartY);
    EXPECT_TRUE(run.platform.window.Messages.empty());
}

TEST(Playthrough, EventBattleEndsAndReturnsToTheField) {
    TGameRunner run;
    WriteBattleStartGame(run);
    KeyScript keys(run);
    // No check asks how many of these keys were used: twenty are on offer, and the test only needs
    // the battle to end.
    keys.Then(TitleReady, vk::Return);
    // The decision key through the battle's messages.
    for (int i = 0; i < 20; ++i)
        keys.Then([] { return Scene() == 2; }, vk::Return);
    std::vector<int> scenes;
    bool doneOnField = false;
    run.events.probe = [&] {
        // Only changes of scene are recorded, which keeps the list short and in order.
        if (scenes.empty() || scenes.back() != Scene()) scenes.push_back(Scene());
        // The switch is checked together with the field, since the event must have continued after
        // the battle and not merely ended there.
        if (Scene() == 0 && GameSystem->GetSwitch(2) && FieldReady()) doneOnField = true;
        keys.Probe();
    };
    run.Run({"TestPlay", "", "Window"}, 20000);
    auto battle = std::find(scenes.begin(), scenes.end(), 2);
    ASSERT_NE(battle, scenes.end());
    // The search begins at the battle, so the field from before it does not count as the return.
    EXPECT_NE(std::find(battle, scenes.end(), 0), scenes.end());
    // The command after the battle ran on the field.
    EXPECT_TRUE(doneOnField);
    EXPECT_TRUE(run.platform.window.Messages.empty());
}

TEST(Playthrough, TheBattleReloadsAHerosBattleGraphicsForTheInterpreter) {
    TGameRunner run;
    WriteBattleStartGame(run);
    KeyScript keys(run);
    keys.Then(TitleReady, vk::Return);
    bool hooked = false, reloaded = false, tried = false;
    run.events.probe = [&] {
        // Runs once, on the first battle frame with a party. The pointer is tested before its
        // member count, as the probe is also called while no game is loaded.
        if (!tried && Scene() == 2 && GamePartyInfo && GamePartyInfo->GetMemberCount() > 0) {
            tried = true;
            TOrvgPlayerItem& hero = *GamePartyInfo->GetMember(0);
            hooked = static_cast<bool>(ScripterHooks.reloadBattleGraphics);
            // The sheet is dropped first, so that a sheet found afterwards can only come from the
            // hook.
            hero.PoseSheets[0].reset();
            if (hooked) ScripterHooks.reloadBattleGraphics(hero);
            reloaded = hero.PoseSheets[0] != nullptr;
        }
        keys.Probe();
    };
    run.Run({"TestPlay", "", "Window"}, 6000);
    // Without this the two checks below would report a failed hook when the battle was never
    // reached.
    ASSERT_TRUE(tried);
    EXPECT_TRUE(hooked);
    EXPECT_TRUE(reloaded);
}

TEST(Playthrough, GameOverReturnsToTheTitle) {
    TGameRunner run;
    WritePlayGame(run, [](TOrvMap& map) { AddAutoStart(map, {Command{12420, 0, "", {}}}, 2); });
    KeyScript keys(run);
    uint64_t overAt = 0;
    // The second key waits until 110 frames' worth of clock time have passed in the game over
    // scene. The condition reads overAt by reference and so sees the time that the probe stores
    // later.
    keys.Then(TitleReady, vk::Return)
        .Then([&] { return Scene() == 7 && run.platform.clock.Milliseconds() > overAt + FramesToMs(110); },
              vk::Return);
    bool titleAgain = false;
    run.events.probe = [&] {
        // The time must be stored before keys.Probe. With overAt still 0 the condition would
        // compare the clock with the program's start and could send the key at once.
        if (Scene() == 7 && overAt == 0) overAt = run.platform.clock.Milliseconds();
        keys.Probe();
        // The count of two separates this title screen from the first one, which also satisfies
        // TitleReady.
        if (keys.Done() == 2 && TitleReady()) titleAgain = true;
    };
    run.Run({"TestPlay", "", "Window"}, 8000);
    EXPECT_EQ(keys.Done(), 2u);
    EXPECT_TRUE(titleAgain);
}
