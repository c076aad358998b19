/*
 * Drives the save and load scene frame by frame with simulated key presses and checks its cursor,
 * scrolling, slot windows, sounds and save files. The fixture builds a small game in a temporary
 * folder, with one hero, a face sheet and one map, and leaves scene number 5 current. A test makes
 * its saves through saveData at times it picks, sets the scene's flags, and then takes a first
 * step, which opens the list; later presses act on that open list. Game state lives in globals
 * shared with the scene, so setup order matters and teardown has to undo it.
 */
#include "scenes/OS_SaveFile.h"

#include <filesystem>
#include <memory>

#include "database/OD_Map.h"
#include "database/OD_MapTree.h"
#include "engine/GR_MapGraphics.h"
#include "engine/HelperUtils.h"
#include "interpreter/OGD_Scripter.h"
#include "state/OGD_Map.h"
#include "state/OGD_Party.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_Screen.h"
#include "state/SaveData.h"
#include "tests/scenes/WindowFixture.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/ImageWriter.h"
#include "tests/support/writer/MapWriter.h"

using namespace windowtest;

namespace {

class SaveFileScene : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        folder = writer::MakeTempFolder("savescene");
        ProgramFolder = folder;
        ReadOnlyGame = false;
        DbConditions->GetOrCreate(1)->name = "Dead";
        TOrvPlayerItem& hero = *DbHeroes->GetOrCreate(1);
        hero.name = "Ayla";
        hero.faceName = "faceA";
        hero.faceIndex = 1;
        DbSystem->SetStartParty({1});
        DbVocabulary->slotWord = "File";
        DbVocabulary->levelShort = "L";
        DbVocabulary->hpShort = "H";
        DbVocabulary->savePrompt = "Save where?";
        DbVocabulary->loadPrompt = "Load which?";
        WriteFace();
        MapTree = new TOrvMapTree;
        writer::BuildSimpleMapTree(*MapTree, 3, 4);
        InstallMapGraphics();
        CurrentMap = new TOrvMap(0);
        // This local map is only written to the folder as map 1, the id that EnterMap gives the
        // party; CurrentMap is a separate object with id 0.
        TOrvMap map(1);
        writer::InitMap(map, 20, 15);
        writer::WriteMap(folder, map);
        // The save data brings its own system state.
        delete GameSystem;
        // Null until NewGameState supplies a new state, so nothing can reach the deleted object in
        // between. EnterMap and PrepareSystem have to follow NewGameState for the same reason.
        GameSystem = nullptr;
        TOrvgSaveHeader::Clock = [this] { return clock; };
        InstallInterpreterLinks();
        saveData = std::make_unique<TOrvgSaveData>();
        GameSaveData = saveData.get();
        saveData->NewGameState();
        EnterMap();
        PrepareSystem();
        // The number stays 5 while the list is in charge; the tests read the scene's outcome from
        // what replaces it.
        GameSystem->sceneNumber = 5;
    }
    void TearDown() override {
        // The global pointer is cleared before its object is freed. The link structures and hooks
        // below are static, so they go back to their defaults or the next test in the process
        // would inherit them.
        GameSaveData = nullptr;
        saveData.reset();
        SaveLinks = TOrvgSaveLinks();
        ScripterLinks = TOrvgScripterLinks();
        InterpreterLinks = TOrvgInterpreterLinks();
        ScreenLinks = TOrvgScreenLinks();
        CharacterLinks = TOrvgCharacterLinks();
        TOrvgMapEvents::EventFactory = nullptr;
        TOrvgMapEvents::SavedStateMatches = nullptr;
        delete CurrentMap;
        CurrentMap = nullptr;
        delete MapTree;
        MapTree = nullptr;
        // The installed clock captures this fixture and would dangle once the fixture is gone.
        TOrvgSaveHeader::Clock = TOrvgSaveHeader::LocalDayCount;
        ProgramFolder.clear();
        writer::RemoveFolder(folder);
        WindowFixture::TearDown();
    }

    // The party on map 1, where a game's saves are made.
    static void EnterMap() {
        PartyCharacter->MapId = 1;
        GameMap->SetupMap();
    }
    // The skin and the recorded system sounds, which a new game state replaces.
    static void PrepareSystem() {
        PaintSkin(GameSystem->SystemGraphic().SystemSheet());
        const char* names[] = {"cursor", "decision", "cancel", "buzzer"};
        for (int i = 0; i < 4; ++i)
            GameSystem->systemSoundOverride[i].fileName = names[i];
    }

    // Writes one row of four 48-pixel cells, with cell n filled with palette index n + 1. A face
    // read back as 2 is therefore the second cell, and 0 means that no face was drawn.
    void WriteFace() const {
        writer::TIndexedImage img;
        img.width = 192;
        img.height = 48;
        for (int i = 0; i < 256; ++i)
            img.palette.push_back(writer::TRgb{static_cast<uint8_t>(i), 0, static_cast<uint8_t>(255 - i)});
        for (int32_t y = 0; y < img.height; ++y)
            for (int32_t x = 0; x < img.width; ++x)
                img.pixels.push_back(static_cast<uint8_t>(x / 48 + 1));
        std::filesystem::create_directories(folder + "FaceSet");
        writer::WriteBytes(folder + "FaceSet/faceA.png", writer::PngBytes(img));
    }

    // A save in the slot, made at the given time.
    void SaveAt(int32_t slot, double time) {
        clock = time;
        ASSERT_TRUE(saveData->SaveSlot(slot));
    }

    // Input is sampled and updated before the scene, so a key held just before the call counts in
    // this very frame.
    void Step() {
        input.Sample();
        input.Update();
        scene.Update();
    }
    // A new press for one scene frame; the release is sampled without a scene frame.
    void Press(int key) {
        Hold(key);
        Step();
        Hold(key, false);
        input.Sample();
        input.Update();
    }
    // Cursor moves, each waiting for its scroll to end.
    void Move(int key, int times) {
        for (int i = 0; i < times; ++i) {
            Press(key);
            // Presses are ignored during a scroll, so without this wait the next one would be
            // lost.
            while (scene.scrollOffset != 0)
                Step();
        }
    }
    // Draws first so that the position belongs to the current scroll offset.
    int32_t SlotY(int32_t slot) {
        scene.Draw();
        return scene.SlotWindow(slot).y;
    }
    // Tests a single pixel, in the middle column and four rows below y, against the arrow's
    // colour.
    bool ArrowAt(int32_t y, uint8_t arrow) { return Board().GetScanLine(y + 4)[160] == Color(arrow); }

    std::string folder;
    // The time the next save is stamped with; SaveAt changes it, which lets a test decide which
    // save is newest.
    double clock = 45000;
    std::unique_ptr<TOrvgSaveData> saveData;
    TOrvSaveFileScene scene;
};

TEST_F(SaveFileScene, LoadWithEverySlotEmpty) {
    Step();
    EXPECT_TRUE(scene.opened);
    EXPECT_EQ(scene.cursorSlot, 1);
    EXPECT_EQ(scene.topSlot, 1);
    // The space inside the prompt comes back as character 1, while the space that pads a one-digit
    // slot number to two places stays an ordinary one.
    EXPECT_EQ(scene.helpWindow.Text(), "Load\x01which?");
    for (int32_t s : {1, 9, 15})
        EXPECT_TRUE(ShowsText(scene.SlotWindow(s).contentsSheet, 8, 8,
                              "File\x01" + std::string(s < 10 ? " " : "") + std::to_string(s), 3))
            << s;
    // Drops the sounds made so far, so the count below belongs to the key press alone.
    PlayedSounds().clear();
    Press(vk::Return);
    EXPECT_EQ(CountSounds("buzzer"), 1);
    EXPECT_EQ(GameSystem->sceneNumber, 5);
    EXPECT_TRUE(scene.opened);
}

TEST_F(SaveFileScene, SlotShowsTheSavedLeaderAndFace) {
    // Set before saving, so the 42 in the slot window has to come through the file.
    HeroRoster->GetById(1).Hp = 42;
    SaveAt(2, 45001);
    scene.saveMode = true;
    Step();
    TOrvSaveFileWindow& w = scene.SlotWindow(2);
    EXPECT_TRUE(w.HoldsSave());
    EXPECT_TRUE(ShowsText(w.contentsSheet, 8, 8, "File\x01 2", 0));
    EXPECT_TRUE(ShowsText(w.contentsSheet, 8, 24, "Ayla", 0));
    EXPECT_TRUE(ShowsText(w.contentsSheet, 8, 40, "L", 1));
    EXPECT_TRUE(ShowsText(w.contentsSheet, 20, 40, " 1", 0));
    EXPECT_TRUE(ShowsText(w.contentsSheet, 50, 40, "H", 1));
    EXPECT_TRUE(ShowsText(w.contentsSheet, 62, 40, " 42", 0));
    // Face index 1 is the second cell of the first row.
    EXPECT_EQ(w.faces[0].GetScanLine(10)[10], 2);
    // The party has one member, so the second face stays blank.
    EXPECT_EQ(w.faces[1].GetScanLine(10)[10], 0);
    // An empty slot in save mode is not greyed and has no faces.
    EXPECT_FALSE(scene.SlotWindow(3).HoldsSave());
    EXPECT_TRUE(ShowsText(scene.SlotWindow(3).contentsSheet, 8, 8, "File\x01 3", 0));
    EXPECT_EQ(scene.SlotWindow(3).faces[0].GetScanLine(10)[10], 0);
}

// Slots 8 and 11 share the newest time and the lower one wins. The list then starts at 8 - 2 = 6,
// with the chosen slot as the last of the three in view.
TEST_F(SaveFileScene, LoadPutsTheCursorOnTheNewestSave) {
    SaveAt(3, 45002);
    SaveAt(8, 45005);
    SaveAt(11, 45005);
    SaveAt(12, 45001);
    Step();
    EXPECT_EQ(scene.cursorSlot, 8);
    EXPECT_EQ(scene.topSlot, 6);
    EXPECT_TRUE(scene.SlotWindow(8).active);
}

TEST_F(SaveFileScene, SaveOnTheLastSlotShowsTheLastThree) {
    GameSystem->lastSaveSlot = 15;
    scene.saveMode = true;
    Step();
    EXPECT_EQ(scene.cursorSlot, 15);
    EXPECT_EQ(scene.topSlot, 13);
    // Windows are 64 pixels apart from y 40: slot 13 at 40, slot 14 at 104, slot 15 at 168.
    EXPECT_EQ(SlotY(13), 40);
    EXPECT_EQ(SlotY(15), 168);
    EXPECT_TRUE(ArrowAt(32, kUpArrow));
    EXPECT_FALSE(ArrowAt(232, kDownArrow));
    // A slot number outside the list from an old save.
    scene.Reset();
    GameSystem->lastSaveSlot = 40;
    scene.saveMode = true;
    Step();
    EXPECT_EQ(scene.cursorSlot, 15);
}

TEST_F(SaveFileScene, MovingPastTheThirdSlotScrollsOverEightFrames) {
    Step();
    scene.Draw();
    EXPECT_FALSE(ArrowAt(32, kUpArrow));
    EXPECT_TRUE(ArrowAt(232, kDownArrow));
    Move(vk::Down, 2);
    EXPECT_EQ(scene.cursorSlot, 3);
    EXPECT_EQ(scene.topSlot, 1);
    EXPECT_EQ(scene.scrollOffset, 0);
    PlayedSounds().clear();
    Press(vk::Down);
    EXPECT_EQ(scene.cursorSlot, 4);
    EXPECT_EQ(scene.topSlot, 2);
    // The offset is negative when the list moves down and positive when it moves up. It starts at
    // a full window height and shrinks by 8 a frame, so 64 / 8 = 8 frames.
    EXPECT_EQ(scene.scrollOffset, -64);
    EXPECT_EQ(CountSounds("cursor"), 1);
    EXPECT_FALSE(scene.SlotWindow(3).cursorVisible);
    EXPECT_TRUE(scene.SlotWindow(4).active);
    // Slot 2 still shows at the top and moves up 8 pixels a frame; keys wait for the scroll.
    EXPECT_EQ(SlotY(2), 104);
    for (int i = 1; i <= 7; ++i) {
        Press(vk::Down);
        EXPECT_EQ(scene.scrollOffset, -64 + 8 * i);
        EXPECT_EQ(SlotY(2), 104 - 8 * i);
    }
    // The seven presses made during the scroll have not moved the cursor.
    EXPECT_EQ(scene.cursorSlot, 4);
    Step();
    EXPECT_EQ(scene.scrollOffset, 0);
    EXPECT_EQ(SlotY(2), 40);
    // Going from slot 4 to 2 stays within the visible slots 2 to 4, so only the third press up
    // scrolls.
    Move(vk::Up, 2);
    EXPECT_EQ(scene.cursorSlot, 2);
    EXPECT_EQ(scene.topSlot, 2);
    Press(vk::Up);
    EXPECT_EQ(scene.cursorSlot, 1);
    EXPECT_EQ(scene.topSlot, 1);
    EXPECT_EQ(scene.scrollOffset, 64);
}

// The scroll arrows blink by the scene's frame counter, which the opening update leaves at 1: shown for
// updates 1 to 19, hidden for 20 to 39, shown for 40 to 59, hidden at 60.
TEST_F(SaveFileScene, ArrowsBlinkEveryTwentyFrames) {
    std::vector<int> changes;
    bool was = false;
    for (int n = 1; n <= 60; ++n) {
        Step();
        scene.Draw();
        const bool shown = ArrowAt(232, kDownArrow);
        // Records a change as the update number, negative when the arrow vanishes; the first
        // update is recorded as the starting state.
        if (n == 1 || shown != was) changes.push_back(shown ? n : -n);
        was = shown;
    }
    EXPECT_EQ(changes, (std::vector<int>{1, -20, 40, -60}));
}

// Round 0 moves from slot 1 to 4 and saves, round 1 must reopen on slot 4 and saves there again,
// and round 2 only checks the opening cursor. Two saves take the count from 3 to 5.
TEST_F(SaveFileScene, SavingTwiceIntoOneSlot) {
    GameSystem->saveCount = 3;
    for (int round = 0; round < 3; ++round) {
        scene.Reset();
        scene.saveMode = true;
        scene.fromMenu = true;
        GameSystem->sceneNumber = 5;
        Step();
        if (round == 0) Move(vk::Down, 3);
        EXPECT_EQ(scene.cursorSlot, 4) << round;
        if (round == 2) break;
        Press(vk::Return);
        EXPECT_FALSE(scene.opened);
        EXPECT_EQ(GameSystem->sceneNumber, 1);
    }
    EXPECT_EQ(GameSystem->saveCount, 5);
    EXPECT_EQ(GameSystem->lastSaveSlot, 4);
    EXPECT_TRUE(scene.SlotWindow(4).HoldsSave());
    EXPECT_FALSE(scene.SlotWindow(1).HoldsSave());
}

TEST_F(SaveFileScene, FailedSaveKeepsTheGameAndTheScene) {
    SaveAt(1, 45001);
    const auto old = ReadFileBytes(folder + "Save01.osd");
    // A directory with the temporary file's name keeps that file from being created, so the save
    // fails before the old one is replaced.
    std::filesystem::create_directory(folder + "Save01.osd.tmp");
    // A successful save would raise this count and set the last slot to 1, so unchanged values
    // show the failure left the game alone.
    GameSystem->saveCount = 2;
    GameSystem->lastSaveSlot = 6;
    scene.saveMode = true;
    Step();
    // The list opens on the last used slot, 6, and five moves up reach slot 1.
    Move(vk::Up, 5);
    ASSERT_EQ(scene.cursorSlot, 1);
    PlayedSounds().clear();
    Press(vk::Return);
    EXPECT_EQ(CountSounds("buzzer"), 1);
    EXPECT_EQ(GameSystem->saveCount, 2);
    EXPECT_EQ(GameSystem->lastSaveSlot, 6);
    EXPECT_EQ(GameSystem->sceneNumber, 5);
    EXPECT_TRUE(scene.opened);
    EXPECT_EQ(ReadFileBytes(folder + "Save01.osd"), old);
}

TEST_F(SaveFileScene, LoadingASlotStartsTheSavedGame) {
    GameSystem->SetVariable(5, 123);
    SaveAt(6, 45003);
    // A fresh state forgets variable 5, so the 123 checked below can come only from the file.
    saveData->NewGameState();
    EnterMap();
    PrepareSystem();
    GameSystem->sceneNumber = 5;
    Step();
    ASSERT_EQ(scene.cursorSlot, 6);
    Press(vk::Return);
    EXPECT_EQ(GameSystem->sceneNumber, 0);
    EXPECT_EQ(GameSystem->GetVariable(5), 123);
    EXPECT_FALSE(saveData->headerOnly);
    EXPECT_FALSE(scene.opened);
}

TEST_F(SaveFileScene, LoadedMusicStartsAgainWithoutItsFadeIn) {
    // Static because a lambda without captures is needed to fit the function pointer, and it can
    // still reach a static variable.
    static std::vector<int32_t> fades;
    fades.clear();
    const auto savedFade = CantrelBinding::CantrelFadeInMusic;
    CantrelBinding::CantrelFadeInMusic = [](int32_t ms) {
        fades.push_back(ms);
        return 1;
    };
    TOrvMusic town;
    town.fileName = "town";
    town.fadeIn = 1500;
    GameSystem->PlayMusic(town, false);
    SaveAt(3, 45003);
    saveData->NewGameState();
    EnterMap();
    PrepareSystem();
    GameSystem->sceneNumber = 5;
    Step();
    ASSERT_EQ(scene.cursorSlot, 3);
    // Leaves out the fade of the first PlayMusic and any from the new game; only calls made by
    // loading count.
    fades.clear();
    Press(vk::Return);
    // Restored ahead of the next ASSERT, which would leave the test on failure with the hook still
    // installed.
    CantrelBinding::CantrelFadeInMusic = savedFade;
    ASSERT_EQ(GameSystem->sceneNumber, 0);
    EXPECT_EQ(GameSystem->currentMusic.fileName, "town");
    EXPECT_EQ(GameSystem->currentMusic.fadeIn, 0);
    EXPECT_EQ(fades, std::vector<int32_t>{0});
}

TEST_F(SaveFileScene, BadSlotFileIsRefusedWithTheBuzzer) {
    SaveAt(2, 45003);
    // The header reads, the rest is cut off.
    auto bytes = ReadFileBytes(folder + "Save02.osd");
    // Enough remains for the slot to be listed as a save, so the failure shows up only when the
    // slot is chosen.
    bytes.resize(bytes.size() - 10);
    writer::WriteBytes(folder + "Save02.osd", bytes);
    GameSystem->SetVariable(5, 9);
    Step();
    ASSERT_EQ(scene.cursorSlot, 2);
    ASSERT_TRUE(scene.SlotWindow(2).HoldsSave());
    PlayedSounds().clear();
    Press(vk::Return);
    EXPECT_EQ(CountSounds("buzzer"), 1);
    EXPECT_EQ(GameSystem->sceneNumber, 5);
    // The refused load must leave the running game's variable at 9 and not half replace it.
    EXPECT_EQ(GameSystem->GetVariable(5), 9);
    // The list opens again.
    Step();
    EXPECT_TRUE(scene.opened);
}

// Load mode leaves for scene 6 whatever fromMenu says; save mode returns to 1 from the menu and to
// 0 otherwise.
TEST_F(SaveFileScene, CancelGoesBackWhereTheSceneCameFrom) {
    const struct {
        bool saveMode, fromMenu;
        int expected;
    } cases[] = {{false, false, 6}, {false, true, 6}, {true, true, 1}, {true, false, 0}};
    for (const auto& c : cases) {
        // Closes the list of the previous case; the flags are set before the next step because
        // that step opens it again.
        scene.Reset();
        scene.saveMode = c.saveMode;
        scene.fromMenu = c.fromMenu;
        GameSystem->sceneNumber = 5;
        Step();
        PlayedSounds().clear();
        Press(vk::Escape);
        EXPECT_EQ(CountSounds("cancel"), 1);
        EXPECT_EQ(GameSystem->sceneNumber, c.expected) << c.saveMode << c.fromMenu;
        EXPECT_FALSE(scene.opened);
        EXPECT_FALSE(scene.helpWindow.IsVisible());
    }
}

} // namespace
