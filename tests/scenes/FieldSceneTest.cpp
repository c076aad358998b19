#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "database/GameRandom.h"
#include "database/OD_Animation.h"
#include "database/OD_ChipSet.h"
#include "database/OD_Ground.h"
#include "database/OD_Map.h"
#include "database/OD_MapTree.h"
#include "database/OD_Player.h"
#include "database/OD_System.h"
#include "engine/SorvikDraw.h"
#include "interpreter/OGD_Scripter.h"
#include "platform/KeyMirror.h"
#include "scenes/GameScenes.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Map.h"
#include "state/OGD_Party.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Picture.h"
#include "state/OGD_Player.h"
#include "state/OGD_Screen.h"
#include "state/OGD_Ship.h"
#include "state/OGD_System.h"
#include "state/SaveData.h"
#include "tests/scenes/SceneScript.h"
#include "tests/support/GameMoments.h"
#include "tests/support/GameRunner.h"
#include "tests/support/writer/DemoPictures.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/MapWriter.h"

namespace {

// Figure k of the "Solid" sheet is filled with colour k + 1; index 0 is transparent.
const writer::TRgb kSolid[9] = {{0, 0, 0},     {248, 0, 0},   {0, 248, 0},   {0, 0, 248},  {248, 248, 0},
                                {0, 248, 248}, {248, 0, 248}, {248, 128, 0}, {128, 0, 248}};

uint16_t Rgb565(const writer::TRgb& c) {
    return static_cast<uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
}
uint16_t Figure(int k) {
    return Rgb565(kSolid[k + 1]);
}

writer::TIndexedImage SolidCharacterSheet() {
    writer::TIndexedImage image;
    image.width = 288;
    image.height = 256;
    image.palette.assign(std::begin(kSolid), std::end(kSolid));
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const int figure = (y / 128) * 4 + x / 72;
            image.pixels[static_cast<size_t>(y) * image.width + x] = static_cast<uint8_t>(figure + 1);
        }
    return image;
}

// 20 x 15 grass, the party starting at (9, 7) with the view at the map's origin.
struct FieldGame {
    TGameRunner run;
    TOrvMap map{1};
    std::function<void(TOrvDataBase&)> editDatabase;
    std::vector<TOrvMap*> extraMaps;
    TOrvMap pathMap{2};

    FieldGame() {
        writer::InitMap(map, 20, 15);
        writer::FillRect(map.lowerLayer, 0, 0, 20, 15, writer::kDemoGrass);
    }

    // A page of the event that does nothing, once switch 2 is on.
    static void QuietOnSwitch2(TOrvEventItem& e) {
        TOrvEventPageItem& done = writer::AddPage(e);
        done.condition.flags = TOrvEventCondition::cfSwitch1;
        done.condition.switch1Id = 2;
    }

    // The map's only event, an automatic sprite at (1, 1) that runs the command, turns switch 1 on and
    // then switch 2, which quiets it.
    void AddCommandThenSwitches(const std::string& name, const writer::Command& command) {
        TOrvEventPageItem& page = AddSprite(name, 1, 1, 1, 0);
        page.trigger = 3;
        writer::SetCommands(page, {command,
                                   {writer::kCmdSwitches, 0, "", {0, 1, 1, 0}},
                                   {writer::kCmdSwitches, 0, "", {0, 2, 2, 0}},
                                   {writer::kCmdEnd, 0, "", {}}});
        QuietOnSwitch2(*map.events.Find(1));
    }

    // Animation 1 in the database: the given number of frames on the "Solid" picture.
    void AddAnimation(int32_t frames) {
        editDatabase = [frames](TOrvDataBase&) {
            TOrvAnimationItem& a = *DbAnimations->GetOrCreate(1);
            a.fileName = "Solid";
            a.frames.SetCount(frames);
        };
    }

    // Map 2 in the game: 20 x 15 of path.
    void AddPathMap() {
        writer::InitMap(pathMap, 20, 15);
        writer::FillRect(pathMap.lowerLayer, 0, 0, 20, 15, writer::kDemoPath);
        extraMaps.push_back(&pathMap);
    }

    TOrvEventPageItem& AddSprite(const std::string& name, int32_t x, int32_t y, int32_t figure,
                                 uint8_t layer) {
        TOrvEventPageItem& page = writer::AddEvent(map, name, x, y).pages.ById(1);
        page.charGraphic = "Solid";
        page.graphicIndex = figure;
        page.layer = layer;
        return page;
    }

    void Write() {
        {
            TOrvDataBase db;
            DbHeroes->ById(1).name = "Ayla";
            DbHeroes->ById(1).charsetName = "Solid";
            DbHeroes->ById(1).charsetIndex = 0;
            DbSystem->SetStartParty({1});
            DbSystem->windowSkin = "Skin";
            writer::BuildDemoTileSet(DbTileSets->ById(1), "Meadow");
            writer::BuildDemoTerrains(*DbTerrains);
            if (editDatabase) editDatabase(db);
            writer::WriteDatabase(run.folder + TOrvDataBase::kFileName, db);
        }
        writer::WriteMap(run.folder, map);
        TOrvMapTree tree;
        writer::BuildSimpleMapTree(tree, 9, 7);
        for (TOrvMap* m : extraMaps) {
            writer::WriteMap(run.folder, *m);
            TOrvMapTreeItem* node = tree.GetOrCreate(m->id);
            node->name = "Extra";
            node->parentId = 0;
            tree.order.push_back(node);
        }
        writer::WriteMapTree(run.folder + TOrvMapTree::kFileName, tree);
        writer::WriteDemoPictures(run.folder);
        writer::WritePicture(run.folder, "CharSet", "Solid", SolidCharacterSheet());
    }

    // Runs in test play; once the title is up the probe starts a new game from a black screen, then
    // calls onField on every frame the field has drawn since.
    void Play(uint64_t closeAtMs, const std::function<void()>& onField, bool testPlay = true,
              const std::function<void()>& onStart = nullptr) {
        Write();
        bool started = false, inProbe = false;
        run.events.probe = [&] {
            if (inProbe || !GameSystem || !TitleScene) return;
            inProbe = true;
            if (moment::StartFromTitle(started)) {
                if (onStart) onStart();
            } else if (started && onField) {
                onField();
            }
            inProbe = false;
        };
        run.Run({testPlay ? "TestPlay" : "", "HideTitle", "Window"}, closeAtMs);
    }
};

bool OnFieldAndShown() {
    return GameSystem->sceneNumber == 0 && FieldScene->entered && GameDisplay->Board()->Brightness() >= 100;
}

TEST(FieldScene, NewGameShowsTheMapWithThePartyOnIt) {
    FieldGame g;
    NullWindow::Frame frame;
    int32_t map = 0, x = 0, y = 0;
    g.Play(3000, [&] {
        if (!OnFieldAndShown()) return;
        frame = g.run.platform.window.Last;
        map = PartyCharacter->MapId, x = PartyCharacter->X, y = PartyCharacter->Y;
    });
    EXPECT_TRUE(g.run.platform.window.Messages.empty());
    EXPECT_EQ((std::vector<int32_t>{map, x, y}), (std::vector<int32_t>{1, 9, 7}));
    ASSERT_EQ(frame.Width, 320);
    // The party's sprite: 24 x 32 above its tile's bottom edge, centred on the tile.
    EXPECT_EQ(frame.At(152, 112), Figure(0));
    EXPECT_EQ(std::count(frame.Pixels.begin(), frame.Pixels.end(), Figure(0)), 24 * 32);
    // Grass elsewhere repeats tile by tile.
    EXPECT_EQ(frame.At(40, 40), frame.At(40 + 64, 40 + 32));
    EXPECT_NE(frame.At(40, 40), 0);
}

TEST(FieldScene, CharactersAreDrawnByLayerRowAndColumn) {
    FieldGame g;
    g.AddSprite("Beside", 10, 7, 1, 1); // overlaps the party's right edge
    g.AddSprite("Left", 13, 7, 2, 1);
    g.AddSprite("Right", 14, 7, 3, 1);
    g.AddSprite("Below", 9, 8, 4, 1); // a row further down covers the party's feet
    g.AddSprite("Under", 3, 7, 5, 0);
    g.AddSprite("Over", 3, 7, 6, 2);
    NullWindow::Frame frame;
    g.Play(3000, [&] {
        if (OnFieldAndShown()) frame = g.run.platform.window.Last;
    });
    ASSERT_EQ(frame.Width, 320);
    EXPECT_EQ(frame.At(146, 109), Figure(0));
    EXPECT_EQ(frame.At(159, 109), Figure(0)) << "the party is drawn over an event on its row";
    EXPECT_EQ(frame.At(174, 109), Figure(1));
    EXPECT_EQ(frame.At(222, 109), Figure(3)) << "events of one row are drawn left to right";
    EXPECT_EQ(frame.At(206, 109), Figure(2));
    EXPECT_EQ(frame.At(142, 125), Figure(4));
    EXPECT_EQ(frame.At(50, 109), Figure(6)) << "layer 2 over layer 0";
}

TEST(FieldScene, StarTilesCoverThePartyButNotTheUpperLayerEvents) {
    FieldGame g;
    g.editDatabase = [](TOrvDataBase&) {
        DbTileSets->ById(1).lowerPass[TileIdToChipIndex(writer::kDemoGrass)] = kPassStar | 15;
    };
    g.AddSprite("Over", 3, 7, 6, 2);
    g.AddSprite("Level", 5, 7, 2, 1);
    NullWindow::Frame frame;
    g.Play(3000, [&] {
        if (OnFieldAndShown()) frame = g.run.platform.window.Last;
    });
    ASSERT_EQ(frame.Width, 320);
    EXPECT_EQ(frame.At(152, 112), frame.At(152 - 128, 112 + 64)) << "grass drawn over the party";
    EXPECT_EQ(frame.At(88, 112), frame.At(88 - 64, 112 + 64));
    EXPECT_EQ(frame.At(56, 112), Figure(6));
}

// An automatic event, or a parallel process whose request the field carries out at the end of its frame,
// transfers the party on to map 2 facing left.
TEST(FieldScene, TransferLoadsTheMapAndSetsTheFacing) {
    for (uint8_t trigger : {3, 4}) {
        FieldGame g;
        g.AddPathMap();
        TOrvEventPageItem& page = g.AddSprite("Door", 1, 1, 1, 0);
        page.trigger = trigger;
        writer::SetCommands(page, {{10810, 0, "", {2, 4, 5, 4}}, {writer::kCmdEnd, 0, "", {}}});
        std::vector<int32_t> seen;
        g.Play(4000, [&] {
            if (GameSystem->sceneNumber != 0 || !PartyCharacter) return;
            if (PartyCharacter->MapId == 2 && seen.empty())
                seen = {PartyCharacter->X, PartyCharacter->Y, PartyCharacter->Facing, GameMap->GetWidth()};
        });
        EXPECT_TRUE(g.run.platform.window.Messages.empty());
        EXPECT_EQ(seen, (std::vector<int32_t>{4, 5, 3, 20})) << int(trigger);
    }
}

TEST(FieldScene, TransferToAnotherMapClearsTheScreenFlash) {
    FieldGame g;
    g.AddPathMap();
    bool requested = false;
    std::vector<double> seen;
    g.Play(4000, [&] {
        if (!requested && OnFieldAndShown()) {
            requested = true;
            GameScreen->StartFlash(31, 20, 10, 24, 10, TOrvgScreen::fmRepeat);
            FieldScene->RequestTransfer(2, 4, 5, 0);
        } else if (requested && seen.empty() && PartyCharacter->MapId == 2) {
            seen = {double(GameScreen->FlashMode), double(GameScreen->FlashRed),
                    double(GameScreen->FlashGreen), GameScreen->FlashStrength,
                    GameScreen->FlashRepeatStrength};
        }
    });
    EXPECT_TRUE(g.run.platform.window.Messages.empty());
    EXPECT_EQ(seen, (std::vector<double>{0, 0, 0, 0, 0}));
}

// An event tints the screen, starts rain, a continuous shake, a repeating flash, a picture and a long
// map animation, then transfers the party. To another map the picture, the flash and the animation are
// gone while tone, weather and shake stay; to a place on the same map everything stays.
TEST(FieldScene, TransferByAnEventKeepsTheScreenEffectsAndDropsPicturesOnlyForAnotherMap) {
    for (int32_t target : {2, 1}) {
        FieldGame g;
        g.AddPathMap();
        g.AddAnimation(200);
        TOrvEventPageItem& page = g.AddSprite("Door", 1, 1, 1, 0);
        page.trigger = 3;
        writer::SetCommands(
            page, {{11030, 0, "", {50, 60, 70, 80, 0, 0}},
                   {11070, 0, "", {1, 2}},
                   {11050, 0, "", {3, 4, 0, 0, 1}},
                   {11040, 0, "", {31, 0, 0, 20, 10, 0, 1}},
                   {11110, 0, "Solid", {1, 0, 160, 120, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0, 0, 0}},
                   {11210, 0, "", {1, 10001, 0, 0}},
                   {10810, 0, "", {target, 4, 5, 0}},
                   {writer::kCmdEnd, 0, "", {}}});
        writer::WritePicture(g.run.folder, "Picture", "Solid", SolidCharacterSheet());
        writer::WritePicture(g.run.folder, "Battle", "Solid", SolidCharacterSheet());
        std::vector<int32_t> seen;
        g.Play(4000, [&] {
            if (!seen.empty() || !OnFieldAndShown() || PartyCharacter->X != 4 || PartyCharacter->Y != 5)
                return;
            const TOrvgPictureItem* picture = GamePictures->GetPicture(1);
            seen = {PartyCharacter->MapId,    picture->PictureName.empty() ? 0 : 1,
                    GameScreen->FlashMode,    GameScreen->AnimationRunning ? 1 : 0,
                    GameScreen->GetToneRed(), GameScreen->ToneTargetGray,
                    GameScreen->WeatherKind,  GameScreen->WeatherStrength,
                    GameScreen->ShakeMode,    GameScreen->ShakeFrames > 0 ? 1 : 0};
        });
        EXPECT_TRUE(g.run.platform.window.Messages.empty());
        const int32_t kept = target == 1 ? 1 : 0;
        EXPECT_EQ(seen, (std::vector<int32_t>{target, kept, kept, kept, 50, 80, 1, 2, 1, 1})) << target;
    }
}

TEST(FieldScene, TransferToAMapThatDoesNotExistEndsWithTheMapMessage) {
    FieldGame g;
    bool requested = false;
    g.Play(4000, [&] {
        if (!requested && OnFieldAndShown()) {
            requested = true;
            FieldScene->RequestTransfer(99, 1, 1, 0);
        }
    });
    ASSERT_TRUE(requested);
    ASSERT_EQ(g.run.platform.window.Messages.size(), 1u);
    EXPECT_EQ(g.run.platform.window.Messages[0].second, "Event script referenced a map that does not exist.");
}

// The debug scene's first update follows the field's in the same frame time, each counting a frame.
TEST(FieldScene, F9OpensTheDebugSceneOnlyInTestPlay) {
    for (bool testPlay : {true, false}) {
        FieldGame g;
        bool pressed = false, openedAtOnce = false;
        int scene = -1;
        int32_t lastFieldFrame = 0, firstDebugFrame = 0;
        uint64_t lastFieldMs = 0, firstDebugMs = 0;
        g.Play(
            3000,
            [&] {
                if (!pressed && OnFieldAndShown()) {
                    pressed = true;
                    g.run.platform.keys.SetKey(vk::F9, true);
                }
                scene = GameSystem->sceneNumber;
                if (scene == 0) {
                    lastFieldFrame = GameSystem->frameCounter;
                    lastFieldMs = g.run.platform.clock.Milliseconds();
                } else if (scene == 8 && firstDebugMs == 0) {
                    firstDebugFrame = GameSystem->frameCounter;
                    firstDebugMs = g.run.platform.clock.Milliseconds();
                    openedAtOnce = DebugScene->opened;
                }
            },
            testPlay);
        ASSERT_TRUE(pressed);
        EXPECT_EQ(scene, testPlay ? 8 : 0) << testPlay;
        if (!testPlay) continue;
        EXPECT_TRUE(openedAtOnce);
        EXPECT_EQ(firstDebugFrame - lastFieldFrame, 2);
        EXPECT_LE(firstDebugMs - lastFieldMs, FramesToMs(1) + 1);
    }
}

TEST(FieldScene, MenuKeyLeavesForTheMenu) {
    FieldGame g;
    bool pressed = false;
    std::vector<int> scenes;
    g.Play(3000, [&] {
        if (!pressed && OnFieldAndShown()) {
            pressed = true;
            g.run.platform.keys.Script(vk::Escape, g.run.platform.clock.Milliseconds(),
                                       g.run.platform.clock.Milliseconds() + 100);
        }
        if (pressed && (scenes.empty() || scenes.back() != GameSystem->sceneNumber))
            scenes.push_back(GameSystem->sceneNumber);
    });
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.back(), 1);
    EXPECT_FALSE(std::find(scenes.begin(), scenes.end(), 8) != scenes.end());
}

// The frame whose update hands over to another scene is neither drawn nor waited for: the menu's first
// update follows the field's fade-out at once, with the frame counter one higher.
TEST(FieldScene, TheNextScenesUpdateFollowsAHandOverAtOnce) {
    FieldGame g;
    struct Sample {
        int scene;
        int32_t frame;
        uint64_t waits;
    };
    std::vector<Sample> samples;
    bool pressed = false;
    g.Play(3000, [&] {
        if (!pressed && OnFieldAndShown()) {
            pressed = true;
            g.run.platform.keys.Script(vk::Escape, g.run.platform.clock.Milliseconds(),
                                       g.run.platform.clock.Milliseconds() + 100);
        }
        if (pressed)
            samples.push_back({GameSystem->sceneNumber, GameSystem->frameCounter, GameDisplay->FrameWaits()});
    });
    // The field's update that asks for the menu erases the screen over frame waits of its own.
    auto handOver =
        std::find_if(samples.begin(), samples.end(), [](const Sample& s) { return s.scene == 1; });
    ASSERT_NE(handOver, samples.end());
    const int32_t frame = handOver->frame;
    auto menu = std::find_if(handOver, samples.end(), [frame](const Sample& s) { return s.frame != frame; });
    ASSERT_NE(menu, samples.end());
    const Sample& lastOfField = *(menu - 1);
    // The fade-out by 10 takes 10 frame waits, and no draw and wait of the main loop follows it.
    EXPECT_EQ(lastOfField.waits - handOver->waits + 1, 10u);
    EXPECT_EQ(menu->scene, 1);
    EXPECT_EQ(menu->frame, frame + 1);
    EXPECT_EQ(menu->waits, lastOfField.waits + 1);
}

struct BattleStart {
    int scene = -1;
    int32_t condition = -1;
    bool keepErased = false;
    bool done = false;
    // Draws of Random(100) that follow the start, from a generator seeded just before it.
    std::vector<int32_t> after;
};

BattleStart StartEncounter(bool fromBlack, int32_t terrainBits, int32_t condition = 0) {
    FieldGame g;
    g.editDatabase = [terrainBits](TOrvDataBase&) {
        TOrvGroundItem& t = DbTerrains->ById(1);
        t.specialStarts = terrainBits;
        t.firstStrikeChance = 0;
        t.backAttackChance = 100;
        t.surroundChance = 100;
        t.surroundedChance = 0;
    };
    BattleStart r;
    g.Play(3000, [&] {
        if (r.done || !OnFieldAndShown()) return;
        r.done = true;
        if (fromBlack) GameDisplay->Board()->SetBrightness(0);
        TOrvgEncounterBattle b;
        b.troopId = 1;
        b.terrainId = 1;
        b.battleCondition = condition;
        SeedRandom(4242);
        PartyLinks.startBattle(b);
        for (int i = 0; i < 12; ++i)
            r.after.push_back(Random(100));
        r.scene = GameSystem->sceneNumber;
        r.condition = BattleScene->battleCondition;
        r.keepErased = BattleScene->keepFieldErased;
    });
    return r;
}

// Only the set bits draw, in the order 1, 2, 4, 8, until one succeeds; a condition given by the caller
// draws nothing.
TEST(FieldScene, TerrainConditionDrawsOnlyForTheSetBitsInOrder) {
    const BattleStart none = StartEncounter(false, 0);
    ASSERT_TRUE(none.done);
    struct Case {
        int32_t bits, preset, condition;
        size_t draws;
    } cases[] = {
        {1, 0, 0, 1},         // chance 0: drawn and failed
        {1 | 4, 0, 3, 2},     // bit 1 fails, bit 4 succeeds
        {2 | 8, 0, 2, 1},     // bit 2 succeeds, bit 8 is not tried
        {8, 0, 0, 1},         // chance 0
        {1 | 2 | 4, 4, 4, 0}, // set by the caller
    };
    for (const Case& c : cases) {
        const BattleStart r = StartEncounter(false, c.bits, c.preset);
        ASSERT_TRUE(r.done) << c.bits;
        EXPECT_EQ(r.condition, c.condition) << c.bits;
        const std::vector<int32_t> expected(none.after.begin() + static_cast<ptrdiff_t>(c.draws),
                                            none.after.begin() + static_cast<ptrdiff_t>(c.draws) + 8);
        EXPECT_EQ(std::vector<int32_t>(r.after.begin(), r.after.begin() + 8), expected) << c.bits;
    }
}

TEST(FieldScene, EncounterStartsTheBattleWithATerrainCondition) {
    // Bit 1 is set but its chance is 0; bit 2 is tried next and succeeds.
    BattleStart r = StartEncounter(false, 1 | 2 | 4);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.scene, 2);
    EXPECT_EQ(r.condition, 2);
    EXPECT_FALSE(r.keepErased);

    BattleStart black = StartEncounter(true, 0);
    EXPECT_EQ(black.condition, 0);
    EXPECT_TRUE(black.keepErased);
}

TEST(FieldScene, InnRestsThePartyAndWaitsAtMostTenSeconds) {
    FieldGame g;
    g.editDatabase = [](TOrvDataBase&) { DbSystem->innMusic.fileName = "Inn"; };
    bool done = false;
    int32_t hp = -1, maxHp = 0;
    uint64_t took = 0;
    g.Play(20000, [&] {
        if (done || !OnFieldAndShown()) return;
        done = true;
        TOrvgPlayerItem& hero = *GamePartyInfo->GetMember(0);
        hero.Hp = 1;
        const uint64_t start = g.run.platform.clock.Milliseconds();
        ScripterLinks.innRest();
        took = g.run.platform.clock.Milliseconds() - start;
        hp = hero.Hp, maxHp = hero.GetMaxHp();
    });
    ASSERT_TRUE(done);
    EXPECT_EQ(hp, maxHp);
    EXPECT_LE(took, FramesToMs(600 + 80));
    bool innPlayed = false;
    for (auto& c : g.run.MusicCalls())
        if (c.name == "CantrelPlayMusic" && !c.args.empty() && c.args[0].find("Inn") != std::string::npos)
            innPlayed = true;
    EXPECT_TRUE(innPlayed);
}

// An inn at price 0 run by an automatic event: no message opens, the party rests free of charge and the
// stay case runs.
TEST(FieldScene, AFreeInnRestsAtOnceAndRunsTheStayCase) {
    FieldGame g;
    TOrvEventItem& e = writer::AddEvent(g.map, "Inn", 1, 1);
    e.pages.ById(1).trigger = 3;
    writer::SetCommands(e.pages.ById(1), {{10730, 0, "", {0, 0}},
                                          {20730, 0, "", {}},
                                          {10220, 1, "", {0, 1, 1, 0, 0, 1}},
                                          {20731, 0, "", {}},
                                          {10220, 1, "", {0, 1, 1, 0, 0, 2}},
                                          {20732, 0, "", {}},
                                          {writer::kCmdSwitches, 0, "", {0, 2, 2, 0}},
                                          {writer::kCmdEnd, 0, "", {}}});
    FieldGame::QuietOnSwitch2(e);
    bool messageSeen = false;
    std::vector<int32_t> seen;
    g.Play(
        6000,
        [&] {
            messageSeen = messageSeen || (GameMessageWindow && GameMessageWindow->IsVisible());
            if (seen.empty() && GameSystem->GetSwitch(2)) {
                TOrvgPlayerItem& hero = *GamePartyInfo->GetMember(0);
                seen = {GameSystem->GetVariable(1), hero.Hp == hero.GetMaxHp() ? 1 : 0, GamePartyInfo->Money};
            }
        },
        true,
        [] {
            GamePartyInfo->GetMember(0)->Hp = 1;
            GamePartyInfo->Money = 30;
        });
    EXPECT_TRUE(g.run.platform.window.Messages.empty());
    EXPECT_FALSE(messageSeen);
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 1, 30}));
}

// The decision key that starts an event does not end its wait for a key, and the press that ends that
// wait does not answer the key input that follows: each needs a press of its own.
TEST(FieldScene, TheStartingPressEndsNeitherTheKeyWaitNorTheKeyInput) {
    FieldGame g;
    TOrvEventPageItem& page = g.AddSprite("Bell", 9, 8, 1, 1);
    page.trigger = 0;
    writer::SetCommands(page, {{11410, 0, "", {0, 1}},
                               {writer::kCmdSwitches, 0, "", {0, 1, 1, 0}},
                               {11610, 0, "", {5, 1, 0, 1, 0}},
                               {writer::kCmdSwitches, 0, "", {0, 3, 3, 0}},
                               {writer::kCmdEnd, 0, "", {}}});
    KeyScript keys(g.run);
    keys.Then([] { return OnFieldAndShown() && !GameInterpreter->IsRunning(); }, vk::Return)
        .Then([] { return GameInterpreter->keyPressWait && !GameSystem->GetSwitch(1); }, vk::Return)
        .Then([] { return GameInterpreter->keyInputWait && GameSystem->GetSwitch(1); }, vk::Return);
    bool waited = false, answered = false;
    int32_t key = -1;
    g.Play(
        6000,
        [&] {
            keys.Probe();
            waited = GameSystem->GetSwitch(1);
            answered = GameSystem->GetSwitch(3);
            key = GameSystem->GetVariable(5);
        },
        true,
        [] {
            PartyCharacter->Direction = 2;
            PartyCharacter->UpdateFacing();
        });
    EXPECT_TRUE(g.run.platform.window.Messages.empty());
    EXPECT_EQ(keys.Done(), 3u);
    EXPECT_TRUE(waited);
    EXPECT_TRUE(answered);
    EXPECT_EQ(key, 5);
}

// A tint or a flash over 1 tenth with its wait: the next command runs on the frame whose screen update
// lands the change on its target (six updates after the command), not a frame earlier.
TEST(FieldScene, ATintOrFlashWaitEndsOnTheFrameTheChangeArrives) {
    for (const bool flash : {false, true}) {
        FieldGame g;
        g.AddCommandThenSwitches("Lamp", flash ? writer::Command{11040, 0, "", {31, 31, 31, 31, 1, 1, 0}}
                                               : writer::Command{11030, 0, "", {0, 100, 100, 100, 1, 1}});
        std::vector<std::pair<bool, double>> frames;
        g.Play(4000, [&] {
            if (!OnFieldAndShown() || (!frames.empty() && frames.back().first)) return;
            frames.push_back(
                {GameSystem->GetSwitch(1), flash ? GameScreen->FlashStrength : GameScreen->ToneRed});
        });
        EXPECT_TRUE(g.run.platform.window.Messages.empty());
        ASSERT_GE(frames.size(), 2u);
        EXPECT_TRUE(frames.back().first);
        EXPECT_EQ(frames.back().second, 0) << flash;
        EXPECT_FALSE(frames[frames.size() - 2].first);
        EXPECT_NEAR(frames[frames.size() - 2].second, flash ? 31.0 / 6 : 100.0 / 6, 1e-9) << flash;
    }
}

// A map animation of 4 frames over the party with its wait: the next command runs on the 8th frame after
// the command, the frame on which the animation stops.
TEST(FieldScene, AnAnimationWaitEndsOnTheFrameTheAnimationStops) {
    FieldGame g;
    g.AddAnimation(4);
    g.AddCommandThenSwitches("Spark", {11210, 0, "", {1, 10001, 1, 0}});
    writer::WritePicture(g.run.folder, "Battle", "Solid", SolidCharacterSheet());
    std::vector<std::vector<int32_t>> frames;
    g.Play(4000, [&] {
        if (!OnFieldAndShown() || (!frames.empty() && frames.back()[0])) return;
        if (!GameScreen->AnimationRunning && !GameSystem->GetSwitch(1) && frames.empty()) return;
        frames.push_back({GameSystem->GetSwitch(1) ? 1 : 0, GameScreen->AnimationRunning ? 1 : 0,
                          GameScreen->AnimationCount});
    });
    EXPECT_TRUE(g.run.platform.window.Messages.empty());
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames.back(), (std::vector<int32_t>{1, 0, 8}));
    EXPECT_EQ(frames[frames.size() - 2], (std::vector<int32_t>{0, 1, 7}));
}

TEST(FieldScene, GameOverOnlyWhenMembersExistAndAllAreDown) {
    struct Case {
        bool emptyParty;
        int expectedScene;
    } cases[] = {{true, 0}, {false, 7}};
    for (const Case& c : cases) {
        FieldGame g;
        bool done = false;
        int scene = -1;
        g.Play(3000, [&] {
            if (done || !OnFieldAndShown()) return;
            done = true;
            if (c.emptyParty)
                GamePartyInfo->RemoveMember(1);
            else
                GamePartyInfo->GetMember(0)->Hp = 0;
            ScripterLinks.checkGameOver();
            scene = GameSystem->sceneNumber;
        });
        ASSERT_TRUE(done);
        EXPECT_EQ(scene, c.expectedScene) << c.emptyParty;
    }
}

} // namespace

namespace {

TEST(FieldScene, UpdateAtTheSeventhClosingStepForcesTheNextDraw) {
    FieldGame g;
    TOrvEventPageItem& page = g.AddSprite("Talker", 1, 1, 1, 0);
    page.trigger = 3;
    writer::SetCommands(page, writer::MessageCommands({"Hello."}));
    bool closing = false, checked = false, setByUpdate = false, clearedByDraw = false;
    g.Play(4000, [&] {
        if (checked || GameSystem->sceneNumber != 0) return;
        if (!closing && GameMessageWindow->IsReady()) {
            closing = true;
            GameMessageWindow->StartClosing();
        }
        if (closing && GameMessageWindow->closingStep == 6) {
            checked = true;
            FieldScene->Update();
            setByUpdate = GameMessageWindow->closingStep == 7 && FieldScene->forcedDraw;
            FieldScene->Draw();
            clearedByDraw = !FieldScene->forcedDraw;
        }
    });
    ASSERT_TRUE(checked);
    EXPECT_TRUE(setByUpdate);
    EXPECT_TRUE(clearedByDraw);
}

// Erase kind 20 leaves the screen as it is; any other kind blacks it out before the map changes.
TEST(FieldScene, TransferErasesUnlessTheKindIsTwentyAndStaysBlackWhenBlack) {
    struct Case {
        bool black;
        uint8_t eraseKind;
        bool erased, shownAfter;
    } cases[] = {{false, 0, true, true}, {false, 20, false, true}, {true, 0, false, false}};
    for (const Case& c : cases) {
        FieldGame g;
        g.AddPathMap();
        bool requested = false, sawBlackOnMap1 = false;
        int32_t brightnessLater = -1;
        int framesOnMap2 = 0;
        g.Play(4000, [&] {
            if (GameSystem->sceneNumber != 0) return;
            if (!requested && OnFieldAndShown()) {
                requested = true;
                GameSystem->SetTransition1(c.eraseKind);
                if (c.black) GameDisplay->Board()->SetBrightness(0);
                FieldScene->RequestTransfer(2, 3, 3, 0);
                return;
            }
            if (!requested) return;
            if (PartyCharacter->MapId == 1 && GameDisplay->Board()->Brightness() <= 0) sawBlackOnMap1 = true;
            if (PartyCharacter->MapId == 2 && ++framesOnMap2 == 120)
                brightnessLater = GameDisplay->Board()->Brightness();
        });
        ASSERT_TRUE(requested);
        EXPECT_EQ(sawBlackOnMap1, c.erased || c.black) << int(c.eraseKind);
        EXPECT_EQ(brightnessLater, c.shownAfter ? 100 : 0) << int(c.eraseKind);
    }
}

} // namespace

namespace {

int CountPixels(const NullWindow::Frame& frame, uint16_t colour) {
    return static_cast<int>(std::count(frame.Pixels.begin(), frame.Pixels.end(), colour));
}

// With every grass tile drawn over the characters, only an airborne flying vehicle stays in sight.
TEST(FieldScene, FlyingVehicleInTheAirIsDrawnOverTheStarTiles) {
    for (bool airborne : {true, false}) {
        FieldGame g;
        g.editDatabase = [](TOrvDataBase&) {
            DbTileSets->ById(1).lowerPass[TileIdToChipIndex(writer::kDemoGrass)] = kPassStar | 15;
        };
        int shown = 0;
        NullWindow::Frame frame;
        g.Play(3000, [&] {
            if (!OnFieldAndShown()) return;
            if (shown++ == 0) {
                FlyingVehicle->MapId = 1;
                FlyingVehicle->X = 4;
                FlyingVehicle->Y = 5;
                FlyingVehicle->Airborne = airborne;
                FlyingVehicle->SetGraphic("Solid", 7);
                FlyingVehicle->RefreshGraphic();
            } else if (shown == 3) {
                frame = g.run.platform.window.Last;
            }
        });
        ASSERT_EQ(frame.Width, 320);
        EXPECT_EQ(CountPixels(frame, Figure(7)) > 0, airborne) << airborne;
    }
}

TEST(FieldScene, EmptyPartyWalksNothingAndDrawsNoHero) {
    FieldGame g;
    g.editDatabase = [](TOrvDataBase&) { DbSystem->SetStartParty({}); };
    int frames = 0;
    NullWindow::Frame frame;
    g.Play(3000, [&] {
        if (!OnFieldAndShown()) return;
        ++frames;
        frame = g.run.platform.window.Last;
    });
    EXPECT_TRUE(g.run.platform.window.Messages.empty());
    EXPECT_GT(frames, 60);
    ASSERT_EQ(frame.Width, 320);
    EXPECT_EQ(CountPixels(frame, Figure(0)), 0);
}

} // namespace

namespace {

// Pixels in the box that differ from the grass one tile row further down or up.
int ChangedFromGrass(const NullWindow::Frame& f, int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t dy) {
    int n = 0;
    for (int32_t y = y0; y < y0 + h; ++y)
        for (int32_t x = x0; x < x0 + w; ++x)
            n += f.At(x, y) != f.At(x, y + dy);
    return n;
}

// The first timer at the top left, or at the bottom while a message stands at the top.
TEST(FieldScene, TimersMoveDownUnderATopMessage) {
    for (bool messageAtTop : {false, true}) {
        FieldGame g;
        if (messageAtTop) {
            TOrvEventPageItem& page = g.AddSprite("Talker", 1, 1, 1, 0);
            page.trigger = 3;
            writer::SetCommands(page, writer::MessageCommands({"Hello."}));
        }
        NullWindow::Frame frame;
        g.Play(
            3000,
            [&] {
                if (OnFieldAndShown() && (!messageAtTop || GameMessageWindow->IsReady()))
                    frame = g.run.platform.window.Last;
            },
            true,
            [&] {
                GameSystem->messagePosition = 0;
                GameSystem->messageAutoPlace = false;
                GamePartyInfo->SetTimer(false, 75);
                GamePartyInfo->StartTimer(false, true, false);
                // Solid digit cells, whatever the skin holds there.
                GameSystem->SystemGraphic().SystemSheet().FillRect(Bounds(32, 32, 88, 16), 7);
            });
        ASSERT_EQ(frame.Width, 320) << messageAtTop;
        const int top = ChangedFromGrass(frame, 4, 4, 40, 16, 64);
        const int bottom = ChangedFromGrass(frame, 4, 220, 40, 16, -64);
        EXPECT_EQ(bottom > 0, messageAtTop);
        if (!messageAtTop) {
            EXPECT_GT(top, 0);
        }
    }
}

} // namespace

namespace {

// Each frame a parallel common event counts variable 1 up, a parallel map event copies it into
// variable 2 and the map interpreter, running an automatic page, copies that into variable 3: in the
// field's order all three agree after every frame.
TEST(FieldScene, CommonEventsThenMapEventsThenTheMapInterpreter) {
    FieldGame g;
    g.editDatabase = [](TOrvDataBase&) {
        TOrvCommonEventItem& counter = *DbCommonEvents->GetOrCreate(1);
        counter.start = TOrvCommonEventItem::stParallel;
        writer::SetCommands(counter, {{10220, 0, "", {0, 1, 0, 1, 0, 1}}, {writer::kCmdEnd, 0, "", {}}});
    };
    TOrvEventPageItem& copy = g.AddSprite("Copy", 1, 1, 1, 0);
    copy.trigger = 4;
    writer::SetCommands(copy, {{10220, 0, "", {0, 2, 0, 0, 1, 1}}, {writer::kCmdEnd, 0, "", {}}});
    TOrvEventPageItem& last = g.AddSprite("Last", 2, 1, 1, 0);
    last.trigger = 3;
    writer::SetCommands(last, {{10220, 0, "", {0, 3, 0, 0, 1, 2}}, {writer::kCmdEnd, 0, "", {}}});
    int frames = 0, agreed = 0;
    int32_t count = 0;
    g.Play(2000, [&] {
        if (!OnFieldAndShown()) return;
        ++frames;
        count = GameSystem->GetVariable(1);
        agreed += count == GameSystem->GetVariable(2) && count == GameSystem->GetVariable(3);
    });
    EXPECT_GT(frames, 30);
    EXPECT_EQ(agreed, frames);
    EXPECT_GT(count, 30);
}

} // namespace
