/*
 * Checks the system state: switches, variables, music, sounds, transitions, window skin and face
 * picture, and finally the save data object that owns the global game state. Most settings are
 * overrides on top of the database: a getter returns the database record until a different value
 * is set, and setting the database's own value clears the override again. Calls to the music
 * library are recorded in a log, so tests compare the exact calls and their order, usually after
 * emptying the log to isolate one step. Saved records are compared both by reading them back and
 * byte for byte.
 */
#include <climits>

#include "engine/HelperUtils.h"
#include "state/OGD_Panorama.h"
#include "state/OGD_Picture.h"
#include "state/OGD_Screen.h"
#include "state/OGD_System.h"
#include "state/OGD_Teleport.h"
#include "state/SaveData.h"
#include "tests/state/StateFixture.h"

namespace {

using cantrel::TCantrelCall;

TOrvMusic Music(const std::string& name, int32_t fade, int32_t volume, int32_t tempo, int32_t balance) {
    TOrvMusic m;
    m.fileName = name;
    m.fadeIn = fade;
    m.volume = volume;
    m.tempo = tempo;
    m.balance = balance;
    return m;
}

TOrvSound Sound(const std::string& name, int32_t volume = 100) {
    TOrvSound s;
    s.fileName = name;
    s.volume = volume;
    return s;
}

// Drops the arguments, for tests in which only the order of the calls matters.
std::vector<std::string> Names(const std::vector<TCantrelCall>& calls) {
    std::vector<std::string> names;
    for (const auto& c : calls)
        names.push_back(c.name);
    return names;
}

class SystemState : public StateTest {
  protected:
    void SetUp() override {
        StateTest::SetUp();
        sys = std::make_unique<TOrvgSystem>();
        // Building the system already reserves sounds through the library. Emptying the log lets
        // each test see only the calls it causes itself.
        ClearCalls();
    }
    void TearDown() override {
        sys.reset();
        StateTest::TearDown();
    }
    std::unique_ptr<TOrvgSystem> sys;
};

TEST_F(SystemState, EveryChunkSurvivesSaveAndLoad) {
    sys->sceneNumber = 5;
    sys->frameCounter = 123456;
    sys->windowSkinOverride = "skin";
    sys->windowOption1Override = 1;
    sys->windowOption2Override = 1;
    sys->SetSwitch(3, true);
    sys->SetVariable(2, -77);
    sys->messageTransparent = 1;
    sys->messagePosition = 0;
    sys->messageAutoPlace = false;
    sys->charactersMoveWhileEvents = true;
    sys->faceIndex = 6;
    sys->faceRight = 1;
    sys->faceMirrored = true;
    sys->faceShown = true;
    sys->musicStopped = true;
    // Four different numbers make it visible if two fields of a music record are swapped in saving
    // or loading.
    sys->battleMusicOverride = Music("b", 1, 2, 3, 4);
    sys->victoryMusicOverride = Music("v", 0, 90, 100, 50);
    sys->innMusicOverride = Music("i", 0, 90, 100, 50);
    sys->currentMusic = Music("c", 5, 6, 7, 8);
    sys->aboardMusic = Music("a", 0, 100, 100, 50);
    sys->beforeBattleMusic = Music("bb", 0, 100, 100, 50);
    sys->rememberedMusic = Music("r", 0, 100, 100, 50);
    sys->vehicleMusicOverride[2] = Music("fly", 0, 100, 100, 50);
    sys->gameOverMusicOverride = Music("go", 0, 100, 100, 50);
    sys->systemSoundOverride[11] = Sound("item", 40);
    sys->transitionOverride[5] = 7;
    sys->teleportAllowed = sys->escapeAllowed = sys->saveAllowed = sys->menuAllowed = false;
    sys->battleBackdropOverride = "back";
    sys->saveCount = 9;
    sys->lastSaveSlot = 15;
    sys->battleWaitMode = true;
    // The skin is found only when loaded.
    WritePicture("System", "skin.png", 160, 80, [](int32_t, int32_t) { return 1; });

    std::vector<uint8_t> bytes = Saved(*sys);
    TOrvgSystem copy;
    Load(copy, bytes);
    // The byte comparison covers what was written, and the checks by name below catch a field that
    // is missing from both directions.
    EXPECT_EQ(Saved(copy), bytes);
    EXPECT_EQ(copy.sceneNumber, 5);
    EXPECT_EQ(copy.frameCounter, 123456);
    EXPECT_EQ(copy.GetWindowSkinName(), "skin");
    EXPECT_TRUE(copy.GetSwitch(3));
    EXPECT_EQ(copy.GetVariable(2), -77);
    EXPECT_EQ(copy.messagePosition, 0);
    EXPECT_FALSE(copy.messageAutoPlace);
    EXPECT_TRUE(copy.faceMirrored);
    EXPECT_TRUE(copy.battleMusicOverride.Equals(Music("b", 1, 2, 3, 4)));
    EXPECT_TRUE(copy.currentMusic.Equals(Music("c", 5, 6, 7, 8)));
    // The override array counts from 0 and the getters from 1, so index 11 is sound 12.
    EXPECT_EQ(copy.GetSystemSound12().fileName, "item");
    EXPECT_EQ(copy.transitionOverride[5], 7);
    EXPECT_FALSE(copy.menuAllowed);
    EXPECT_EQ(copy.battleBackdropOverride, "back");
    EXPECT_EQ(copy.lastSaveSlot, 15);
    EXPECT_TRUE(copy.battleWaitMode);
}

// The fields are first moved off their defaults, so the test shows that loading resets them and
// does not merely leave them alone.
TEST_F(SystemState, AnEmptyRecordReadsAsTheDefaults) {
    sys->messagePosition = 0;
    sys->lastSaveSlot = 4;
    sys->transitionOverride[0] = 3;
    sys->menuAllowed = false;
    sys->SetSwitch(5, true);
    sys->battleBackdropTerrain = 8;
    Load(*sys, {0});
    EXPECT_EQ(sys->messagePosition, 2);
    EXPECT_TRUE(sys->messageAutoPlace);
    EXPECT_EQ(sys->lastSaveSlot, 1);
    // 255 marks a transition without an override, since 0 is itself a usable transition value.
    EXPECT_EQ(sys->transitionOverride[0], 255);
    EXPECT_TRUE(sys->menuAllowed && sys->teleportAllowed && sys->escapeAllowed && sys->saveAllowed);
    EXPECT_EQ(sys->switchCount, 0);
    EXPECT_EQ(sys->battleBackdropTerrain, 0);
    // The playing music defaults to "(OFF)", while an override defaults to an empty name, which
    // makes the getter fall back to the database.
    EXPECT_EQ(sys->currentMusic.fileName, "(OFF)");
    EXPECT_EQ(sys->rememberedMusic.volume, 100);
    EXPECT_EQ(sys->battleMusicOverride.fileName, "");
    EXPECT_EQ(sys->GetBattleMusic().fileName, DbSystem->battleMusic.fileName);
    // Loading does not preload the system sounds again.
    EXPECT_TRUE(Calls().empty());
}

// A new game's record as the save file holds it: the scene byte, the two empty blocks, every music and
// sound record with its name written even when empty, the four state musics "(OFF)" and the six
// transition bytes 255; every other field holds its default and is left out.
TEST_F(SystemState, ANewGameIsWrittenByteForByte) {
    // Read as id, size, payload: chunk 1 holds one byte 0, and chunks 32 and 34 are the switch and
    // variable blocks with size 0.
    std::vector<uint8_t> expected = {1, 1, 0, 32, 0, 34, 0};
    // A nested record of 3 bytes: name chunk 1 with size 0, then the record's own terminator.
    const std::vector<uint8_t> emptyName = {3, 1, 0, 0};
    // The nested size 8 is made up of the chunk id, the length 5, the five characters and the
    // terminator.
    const std::vector<uint8_t> off = {8, 1, 5, '(', 'O', 'F', 'F', ')', 0};
    for (uint8_t id = 71; id <= 82; ++id) {
        expected.push_back(id);
        // Ids 75 to 78 are the four state musics. The other ids from 71 to 82 are overrides and
        // carry an empty name.
        const auto& body = id >= 75 && id <= 78 ? off : emptyName;
        expected.insert(expected.end(), body.begin(), body.end());
    }
    for (uint8_t id = 91; id <= 102; ++id) {
        expected.push_back(id);
        expected.insert(expected.end(), emptyName.begin(), emptyName.end());
    }
    for (uint8_t id = 111; id <= 116; ++id)
        expected.insert(expected.end(), {id, 1, 255});
    expected.push_back(0);
    EXPECT_EQ(Saved(*sys), expected);
}

TEST_F(SystemState, SwitchesAndVariablesGrowAndReadOffOutside) {
    // Ids count from 1, so setting switch 10 grows the list to 10 entries and fills the nine
    // before it with off.
    sys->SetSwitch(10, true);
    EXPECT_EQ(sys->switchCount, 10);
    for (int id = 1; id <= 9; ++id)
        EXPECT_FALSE(sys->GetSwitch(id));
    EXPECT_TRUE(sys->GetSwitch(10));
    EXPECT_FALSE(sys->GetSwitch(11));
    EXPECT_FALSE(sys->GetSwitch(0));
    // Ids of 0 and below are ignored on writing and read as off or 0, so a bad id neither throws
    // nor changes the count.
    sys->SetSwitch(0, true);
    sys->SetSwitch(-4, true);
    EXPECT_EQ(sys->switchCount, 10);

    EXPECT_EQ(sys->GetVariable(-5), 0);
    sys->SetVariable(3, INT32_MIN);
    EXPECT_EQ(sys->GetVariable(3), INT32_MIN);
    EXPECT_EQ(sys->variableCount, 3);
    EXPECT_EQ(sys->GetVariable(1), 0);

    // Ids beyond the limit neither grow the lists nor store anything.
    sys->SetSwitch(INT32_MAX, true);
    sys->SetVariable(TOrvgSystem::kMaxVariableId + 1, 5);
    EXPECT_EQ(sys->switchCount, 10);
    EXPECT_EQ(sys->variableCount, 3);
    // The limit itself is still a valid id. Only the ones above it are refused.
    sys->SetVariable(TOrvgSystem::kMaxVariableId, 5);
    EXPECT_EQ(sys->GetVariable(TOrvgSystem::kMaxVariableId), 5);
}

// The count and the block are separate chunks and can disagree. After loading, the block must have
// exactly as many bytes as the capped count, or later access by id would run past its end.
TEST_F(SystemState, SavedCountsAreReconciledWithTheirBlocks) {
    struct Case {
        int32_t switchCount;
        std::vector<uint8_t> switchBytes;
        int32_t expectCount;
        bool expectSwitch2;
    };
    const Case cases[] = {
        {50, {0, 1, 0}, 50, true},                          // count beyond the block: the rest reads off
        {1, {0, 1, 0}, 1, false},                           // the count decides
        {INT32_MAX, {1}, TOrvgSystem::kMaxSwitchId, false}, // capped, no huge block
        {-3, {1, 1}, 0, false},
    };
    for (const Case& c : cases) {
        TMemoryStream s;
        // Chunk 31 carries the count and chunk 32 the bytes, one per switch, so {0, 1, 0} turns on
        // switch 2 alone.
        WritePackedInt(s, 31);
        TMemoryStream v;
        WritePackedInt(v, c.switchCount);
        WritePackedInt(s, static_cast<int32_t>(v.Size()));
        s.Write(v.Data(), v.Size());
        WritePackedInt(s, 32);
        WritePackedInt(s, static_cast<int32_t>(c.switchBytes.size()));
        s.Write(c.switchBytes.data(), c.switchBytes.size());
        s.WriteByte(0);
        Load(*sys, s.TakeBytes());
        EXPECT_EQ(sys->switchCount, c.expectCount) << c.switchCount;
        EXPECT_EQ(sys->switches.Size(), static_cast<size_t>(c.expectCount));
        EXPECT_EQ(sys->GetSwitch(2), c.expectSwitch2) << c.switchCount;
        // Setting the last counted switch must fit into the existing block. With a count of 0 this
        // is switch 0, which is ignored, so the size stays 0 as well.
        sys->SetSwitch(c.expectCount, true);
        EXPECT_EQ(sys->switches.Size(), static_cast<size_t>(c.expectCount));
    }
    // A variable count beyond its block.
    Load(*sys, IntChunks({{33, 4}}));
    EXPECT_EQ(sys->GetVariable(4), 0);
    // The size is in bytes: 4 variables of 4 bytes each, all zero because no block was given.
    EXPECT_EQ(sys->variables.Size(), 16u);
}

TEST_F(SystemState, MusicOverridesFallBackAndClearWhenGivenTheDatabaseValue) {
    DbSystem->battleMusic = Music("fight", 0, 100, 100, 50);
    sys->SetBattleMusic(Music("fight", 0, 100, 100, 50));
    EXPECT_EQ(sys->battleMusicOverride.fileName, "");
    // Comparing addresses proves that the getter hands out the database record itself, not an
    // equal copy, so later database changes show through.
    EXPECT_EQ(&sys->GetBattleMusic(), &DbSystem->battleMusic);

    // A different volume alone is enough to make it an override, because the whole record is
    // compared and not just the name.
    sys->SetBattleMusic(Music("fight", 0, 90, 100, 50));
    EXPECT_EQ(sys->GetBattleMusic().volume, 90);
    sys->SetBattleMusic(DbSystem->battleMusic);
    EXPECT_EQ(sys->GetBattleMusic().volume, 100);

    // The empty override is still written, with an empty name.
    TOrvgSystem copy;
    Load(copy, Saved(*sys));
    EXPECT_EQ(copy.battleMusicOverride.fileName, "");
    EXPECT_EQ(&copy.GetBattleMusic(), &DbSystem->battleMusic);

    // Pairs each setter and getter with its database record, so a setter wired to the wrong slot
    // fails in the loop below.
    struct Setter {
        void (TOrvgSystem::*set)(const TOrvMusic&);
        const TOrvMusic& (TOrvgSystem::*get)() const;
        TOrvMusic* db;
    };
    const Setter setters[] = {
        {&TOrvgSystem::SetVictoryMusic, &TOrvgSystem::GetVictoryMusic, &DbSystem->victoryMusic},
        {&TOrvgSystem::SetInnMusic, &TOrvgSystem::GetInnMusic, &DbSystem->innMusic},
        {&TOrvgSystem::SetVehicle1Music, &TOrvgSystem::GetVehicle1Music, &DbSystem->vehicleMusic[0]},
        {&TOrvgSystem::SetVehicle2Music, &TOrvgSystem::GetVehicle2Music, &DbSystem->vehicleMusic[1]},
        {&TOrvgSystem::SetVehicle3Music, &TOrvgSystem::GetVehicle3Music, &DbSystem->vehicleMusic[2]},
        {&TOrvgSystem::SetGameOverMusic, &TOrvgSystem::GetGameOverMusic, &DbSystem->gameOverMusic},
    };
    for (const Setter& s : setters) {
        (sys.get()->*s.set)(Music("own", 0, 100, 100, 50));
        EXPECT_EQ((sys.get()->*s.get)().fileName, "own");
        (sys.get()->*s.set)(*s.db);
        // Giving back the database value has to remove the override "own", after which the getter
        // returns the database record by address again.
        EXPECT_EQ(&(sys.get()->*s.get)(), s.db);
    }
    EXPECT_EQ(&sys->GetTitleMusic(), &DbSystem->titleMusic);
}

TEST_F(SystemState, TransitionsAndWindowSkinOverrides) {
    DbSystem->transitions[0] = 4;
    sys->SetTransition1(4);
    // Setting the value the database already has stores no override, so the slot stays at 255.
    EXPECT_EQ(sys->transitionOverride[0], 255);
    EXPECT_EQ(sys->GetTransition1(), 4);
    sys->SetTransition1(9);
    EXPECT_EQ(sys->transitionOverride[0], 9);
    EXPECT_EQ(sys->GetTransition1(), 9);
    // Transitions are numbered 1 to 6, and the numbers just outside read as 0.
    EXPECT_EQ(sys->GetTransition(0), 0);
    EXPECT_EQ(sys->GetTransition(7), 0);

    WritePicture("System", "blue.png", 160, 80, [](int32_t x, int32_t) { return x % 7; });
    sys->SetWindowSkin("blue", 1, 0);
    EXPECT_EQ(sys->GetWindowSkinName(), "blue");
    EXPECT_EQ(sys->GetWindowSkinOption1(), 1);
    EXPECT_TRUE(sys->SystemGraphic().TiledBackground);
    // The picture's colour is x % 7, so column 3 holding 3 shows that this file was loaded and not
    // the previous skin.
    EXPECT_EQ(sys->SystemGraphic().SystemSheet().GetScanLine(0)[3], 3);
    // The override is dropped only because name, background and font together match the database,
    // and the graphic has to be reloaded with it.
    sys->SetWindowSkin(DbSystem->windowSkin, DbSystem->windowBackground, DbSystem->messageFont);
    EXPECT_EQ(sys->windowSkinOverride, "");
    EXPECT_EQ(sys->windowOption1Override, 0);
    EXPECT_FALSE(sys->SystemGraphic().TiledBackground);
}

TEST_F(SystemState, PlayingMusicRestartsOnlyWhatIsNotPlaying) {
    const std::string song = "song";
    sys->PlayMusic(Music(song, 300, 80, 110, 40), false);
    const std::vector<TCantrelCall> first = {{"CantrelPlayMusic", {ProgramFolder + "song"}},
                                             {"CantrelFadeInMusic", {"300"}},
                                             {"CantrelSetMusicVolume", {"80"}},
                                             {"CantrelSetMusicSpeed", {"110"}},
                                             {"CantrelSetMusicPanpot", {"40"}}};
    EXPECT_EQ(Calls(), first);
    EXPECT_TRUE(sys->currentMusic.Equals(Music(song, 300, 80, 110, 40)));

    ClearCalls();
    // The same name is already playing, so only volume, speed and balance are sent. There is no
    // restart and no fade-in.
    sys->PlayMusic(Music(song, 0, 60, 100, 50), false);
    EXPECT_EQ(Names(Calls()), (std::vector<std::string>{"CantrelSetMusicVolume", "CantrelSetMusicSpeed",
                                                        "CantrelSetMusicPanpot"}));

    ClearCalls();
    // The argument refers to the very field that PlayMusic assigns to, so its values must survive
    // that assignment. The flag forces a restart of the same song.
    sys->PlayMusic(sys->currentMusic, true);
    EXPECT_EQ(Names(Calls()).front(), "CantrelPlayMusic");

    ClearCalls();
    sys->FadeOutMusic(1000);
    // The second fade is swallowed because the music already counts as stopped, which is why one
    // call is logged.
    sys->FadeOutMusic(1000);
    EXPECT_EQ(Calls(), (std::vector<TCantrelCall>{{"CantrelFadeOutMusic", {"1000"}}}));
    EXPECT_TRUE(sys->musicStopped);
    ClearCalls();
    // After a fade-out the same name has to start anew, since the stopped flag outweighs the
    // matching name.
    sys->PlayMusic(Music(song, 0, 60, 100, 50), false);
    EXPECT_EQ(Names(Calls()).front(), "CantrelPlayMusic");
    EXPECT_FALSE(sys->musicStopped);

    ClearCalls();
    // "(OFF)" stops the music instead of playing a file, yet the three settings are still sent.
    sys->PlayMusic(Music("(OFF)", 0, 100, 100, 50), false);
    EXPECT_EQ(Names(Calls()), (std::vector<std::string>{"CantrelStopMusic", "CantrelSetMusicVolume",
                                                        "CantrelSetMusicSpeed", "CantrelSetMusicPanpot"}));
    EXPECT_EQ(sys->currentMusic.fileName, "(OFF)");

    ClearCalls();
    sys->StopMusic();
    EXPECT_EQ(Names(Calls()), (std::vector<std::string>{"CantrelStopMusic"}));
    EXPECT_TRUE(sys->musicStopped);
}

TEST_F(SystemState, MusicAndSoundFilesAreLookedUpInTheirFolders) {
    std::filesystem::create_directories(folder + "Music");
    std::filesystem::create_directories(folder + "Sound");
    writer::WriteBytes(folder + "Music/theme.mid", {'M', 'T', 'h', 'd'});
    writer::WriteBytes(folder + "Sound/ding.wav", {'R', 'I', 'F', 'F'});
    sys->PlayMusic(Music("theme", 0, 100, 100, 50), false);
    // The name comes without an extension. The lookup finds the file in the Music folder and adds
    // ".mid".
    EXPECT_EQ(Calls().front().args.at(0), folder + "Music/theme.mid");

    ClearCalls();
    TOrvgSystem::PlaySound(Sound("ding", 70));
    TOrvgSystem::PlaySound(Sound("(OFF)"));
    TOrvgSystem::PlaySound(Sound("missing"));
    // "(OFF)" makes no call at all. A name without a file is still passed on, as the program
    // folder plus the bare name.
    EXPECT_EQ(Calls(), (std::vector<TCantrelCall>{
                           {"CantrelPlaySoundEx", {folder + "Sound/ding.wav", "70", "100", "50"}},
                           {"CantrelPlaySoundEx", {ProgramFolder + "missing", "100", "100", "50"}}}));
}

TEST_F(SystemState, SystemSoundsSwapTheirReserve) {
    DbSystem->cursorSound = Sound("tick");
    DbSystem->buzzerSound = Sound("buzz");
    sys->Clear();
    // Clear reserves the first four system sounds in order. The second and third have no name in
    // the database and are reserved as "(OFF)".
    EXPECT_EQ(Calls(), (std::vector<TCantrelCall>{{"CantrelReserveSound", {ProgramFolder + "tick"}},
                                                  {"CantrelReserveSound", {ProgramFolder + "(OFF)"}},
                                                  {"CantrelReserveSound", {ProgramFolder + "(OFF)"}},
                                                  {"CantrelReserveSound", {ProgramFolder + "buzz"}}}));
    ClearCalls();
    sys->SetCursorSound(Sound("tock"));
    // The old sound is cancelled before the new one is reserved, so reserves do not pile up as
    // sounds change.
    EXPECT_EQ(Calls(), (std::vector<TCantrelCall>{{"CantrelCancelSound", {ProgramFolder + "tick"}},
                                                  {"CantrelReserveSound", {ProgramFolder + "tock"}}}));
    EXPECT_EQ(sys->GetCursorSound().fileName, "tock");
    ClearCalls();
    // Going back to the database's sound clears the override, but the reserve must be swapped all
    // the same, because "tock" is still held.
    sys->SetCursorSound(Sound("tick"));
    EXPECT_EQ(Calls(), (std::vector<TCantrelCall>{{"CantrelCancelSound", {ProgramFolder + "tock"}},
                                                  {"CantrelReserveSound", {ProgramFolder + "tick"}}}));
    EXPECT_EQ(sys->systemSoundOverride[0].fileName, "");

    // Sounds 5 to 12 are not preloaded.
    ClearCalls();
    sys->SetSystemSound8(Sound("hit"));
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(sys->GetSystemSound8().fileName, "hit");
    EXPECT_EQ(sys->GetSystemSound(13).fileName, "(OFF)");
}

TEST_F(SystemState, FaceCellIsLoadedMirroredAndReloadedFromASave) {
    // Four 48x48 cells a row, two rows; each cell filled with its own number + 1, a mark at its left.
    WritePicture("FaceSet", "faces.png", 192, 96,
                 [](int32_t x, int32_t y) { return x % 48 == 0 ? 200 : x / 48 + 4 * (y / 48) + 1; });
    sys->faceFile = "faces";
    // Cell 6 is column 6 % 4 = 2 in row 6 / 4 = 1, filled with 2 + 4 + 1 = 7. Column 0 of each
    // cell holds the mark 200, which shows the direction.
    sys->faceIndex = 6;
    sys->LoadFaceGraphic();
    TSorvikSheet& face = sys->FaceSheet();
    EXPECT_EQ(face.Width(), 48);
    EXPECT_EQ(face.GetScanLine(10)[0], 200);
    EXPECT_EQ(face.GetScanLine(10)[20], 7);
    EXPECT_TRUE(face.Transparent);

    sys->faceMirrored = true;
    sys->faceShown = true;
    EXPECT_TRUE(sys->IsFaceShown());
    std::vector<uint8_t> withFace = Saved(*sys);
    sys->faceFile.clear();
    // An empty name blanks the sheet to 0. The face then counts as not shown, although the
    // faceShown flag is still set.
    sys->LoadFaceGraphic();
    EXPECT_EQ(face.GetScanLine(10)[47], 0);
    EXPECT_FALSE(sys->IsFaceShown());

    Load(*sys, withFace);
    // Loading the save reads the picture again with the mirror flag, so the mark moves from column
    // 0 to column 47.
    EXPECT_EQ(face.GetScanLine(10)[47], 200);
    EXPECT_EQ(face.GetScanLine(10)[0], 7);
    Load(*sys, {0});
    EXPECT_EQ(face.GetScanLine(10)[47], 0);

    // Indexes from data far outside the image load nothing and stay safe.
    sys->faceFile = "faces";
    // The picture has 8 cells, so 8 is the first index past the end. A bad index leaves the sheet
    // blank, while a missing file throws.
    for (int32_t index : {INT32_MAX, INT32_MIN, -1, 8}) {
        sys->faceIndex = index;
        sys->LoadFaceGraphic();
        EXPECT_EQ(face.GetScanLine(10)[20], 0) << index;
    }
    sys->faceFile = "nothing";
    EXPECT_ANY_THROW(sys->LoadFaceGraphic());
}

TEST_F(SystemState, SaveDataOwnsTheSingletons) {
    // The fixture's own system is released first, so the save data object below is the only owner
    // in play.
    sys.reset();
    {
        TOrvgSaveData data;
        ASSERT_NE(GameSystem, nullptr);
        ASSERT_NE(GameScreen, nullptr);
        ASSERT_NE(GamePictures, nullptr);
        ASSERT_NE(GameTeleports, nullptr);
        ASSERT_NE(GamePanorama, nullptr);
        // Each part of the state is changed first, so that the checks after NewGameState can tell
        // a reset from a value that was never touched.
        GameSystem->SetSwitch(4, true);
        GameScreen->StartTone(0, 0, 0, 0, 0);
        GamePictures->GetPicture(40)->PicX = 5;
        GameTeleports->SetDestination(3, 1, 1, false, 0);
        GamePanorama->OffsetX = 7;
        data.NewGameState();
        EXPECT_EQ(GameSystem->switchCount, 0);
        EXPECT_EQ(GameScreen->ToneRed, 100);
        // The list keeps its 40 entries, and it is the content of picture 40 that goes back to 0.
        EXPECT_EQ(GamePictures->Count(), 40);
        EXPECT_EQ(GamePictures->GetPicture(40)->PicX, 0);
        EXPECT_EQ(GameTeleports->Count(), 1);
        EXPECT_EQ(GamePanorama->OffsetX, 0);
    }
    // Leaving the block destroys the owner, which has to null the global pointers. Otherwise they
    // would point at freed objects.
    EXPECT_EQ(GameSystem, nullptr);
    EXPECT_EQ(GameScreen, nullptr);
    EXPECT_EQ(GamePictures, nullptr);
    EXPECT_EQ(GameTeleports, nullptr);
    EXPECT_EQ(GamePanorama, nullptr);
}

} // namespace
