// Golden frames of what the field draws over and under its map: pictures, the screen's tone, flash and
// shake, weather, the panorama, the timers, characters see-through, flashing and flying, and the screen
// transitions half-way.
#include <gtest/gtest.h>

#include <array>

#include "database/DataBaseObj.h"
#include "database/GameRandom.h"
#include "database/OD_Animation.h"
#include "interpreter/OGD_Scripter.h"
#include "platform/KeyMirror.h"
#include "state/OGD_Panorama.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Picture.h"
#include "state/OGD_Screen.h"
#include "state/OGD_Ship.h"
#include "tests/golden/GoldenMoments.h"
#include "tests/support/GoldenFrame.h"
#include "tests/support/GoldenGame.h"
#include "tests/support/writer/DemoPictures.h"
#include "tests/support/writer/MapWriter.h"

using namespace goldenmoment;
using writer::Command;

namespace {

// 40x24: red over blue halves in a frame of index 0 (magenta), a white mark at the top left and a
// hole of index 0 in the middle.
writer::TIndexedImage Card() {
    writer::TIndexedImage image =
        writer::Blank(40, 24, {{255, 0, 255}, {255, 255, 255}, {255, 0, 0}, {0, 0, 255}});
    writer::Fill(image, 0, 0, 40, 12, 2);
    writer::Fill(image, 0, 12, 40, 12, 3);
    writer::Outline(image, 0, 0, 40, 24, 0);
    writer::Fill(image, 4, 4, 8, 4, 1);
    writer::Fill(image, 16, 8, 8, 8, 0);
    return image;
}

// 64x48: eight 8-pixel columns of their own colour, a white top row and a black row every 16.
writer::TIndexedImage Sky() {
    std::vector<writer::TRgb> palette = {{0, 0, 0},      {255, 255, 255}, {200, 40, 40},  {200, 140, 40},
                                         {180, 200, 40}, {40, 200, 80},   {40, 180, 200}, {40, 80, 200},
                                         {120, 40, 200}, {200, 40, 160}};
    writer::TIndexedImage image = writer::Blank(64, 48, palette);
    for (int32_t c = 0; c < 8; ++c)
        writer::Fill(image, 8 * c, 0, 8, 48, static_cast<uint8_t>(2 + c));
    writer::Fill(image, 0, 0, 64, 1, 1);
    for (int32_t y = 16; y < 48; y += 16)
        writer::Fill(image, 0, y, 64, 1, 0);
    return image;
}

// Two 96x96 cells: a yellow ring and a smaller orange one, each with a white dot right of the centre.
writer::TIndexedImage Rings() {
    writer::TIndexedImage image =
        writer::Blank(192, 96, {{0, 0, 0}, {255, 240, 90}, {255, 140, 30}, {255, 255, 255}});
    for (int32_t c = 0; c < 2; ++c) {
        for (int32_t y = 0; y < 96; ++y)
            for (int32_t x = 0; x < 96; ++x) {
                const int32_t dx = x - 48, dy = y - 48, d = dx * dx + dy * dy;
                const int32_t r = 40 - 16 * c;
                if (d <= r * r && d >= (r - 6) * (r - 6))
                    image.pixels[static_cast<size_t>(y) * 192 + 96 * c + x] = static_cast<uint8_t>(1 + c);
            }
        writer::Fill(image, 96 * c + 56, 46, 4, 4, 3);
    }
    return image;
}

// Show picture: number, file, centre, zoom, top and bottom transparency, transparent colour, tone,
// effect and its power.
Command ShowPicture(int32_t id, int32_t x, int32_t y, int32_t zoom = 100, int32_t top = 0, int32_t bottom = 0,
                    bool transparentColour = false, std::array<int32_t, 4> tone = {100, 100, 100, 100},
                    int32_t effect = 0, int32_t power = 0) {
    return Command{11110,
                   0,
                   "Card",
                   {id, 0, x, y, 0, zoom, top, transparentColour ? 1 : 0, tone[0], tone[1], tone[2], tone[3],
                    effect, power, bottom, 0}};
}

// The interpreter's top frame is at the line after the command at index `line`: that command runs.
bool RunsCommand(int32_t line) {
    return GameInterpreter && GameInterpreter->IsRunning() && GameInterpreter->TopFrame().line == line + 1;
}

bool Started() {
    return FieldReady() && GamePictures && GameScreen;
}

} // namespace

// Six pictures still and one moving, taken 6 updates after they were shown: the rotating one stands at
// 48/256 of a turn, the wave at phase 48, the moving one half way.
TEST(Golden, FieldPictures) {
    TGameRunner run;
    golden::WriteGame(run, {}, [](TOrvMap& map) {
        AddAutoStart(
            map,
            {
                ShowPicture(1, 40, 36),
                ShowPicture(2, 130, 36, 200),
                ShowPicture(3, 210, 36, 100, 50, 0, true),
                ShowPicture(4, 280, 36, 100, 0, 0, false, {100, 100, 100, 0}),
                ShowPicture(5, 60, 120, 100, 0, 0, true, {100, 100, 100, 100}, 1, 8),
                ShowPicture(6, 170, 120, 100, 0, 0, true, {100, 100, 100, 100}, 2, 5),
                ShowPicture(7, 40, 200, 100, 0, 0, true, {200, 100, 50, 100}),
                Command{11120, 0, "", {7, 0, 280, 200, 0, 100, 80, 0, 200, 100, 50, 100, 0, 0, 2, 0, 80}},
                Command{11410, 0, "", {30}},
            });
    });
    writer::WritePicture(run.folder, "Picture", "Card", Card());
    golden::TScript script(run);
    int32_t moveFrames = -1, wavePhase = -1;
    double movingX = 0;
    script.Key(TitleReady, vk::Return)
        .Shot(
            "pictures",
            [&] {
                const TOrvgPictureItem* p = Started() ? GamePictures->GetPicture(5) : nullptr;
                if (!p || p->PictureName.empty() || p->Angle != 48) return false;
                moveFrames = GamePictures->GetPicture(7)->MoveFrames;
                movingX = GamePictures->GetPicture(7)->PicX;
                wavePhase = GamePictures->GetPicture(6)->WavePhase;
                return true;
            },
            0);
    EXPECT_EQ(script.Run({"TestPlay", "", "Window"}, 30000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
    EXPECT_EQ(moveFrames, 12 - 6);
    EXPECT_DOUBLE_EQ(movingX, 160);
    EXPECT_EQ(wavePhase, 48);
}

// The screen tinted (a picture keeps its own colours), a red flash half way through its 60 frames, and
// the shake at its first offset of 10 pixels or more.
TEST(Golden, ScreenToneFlashAndShake) {
    TGameRunner run;
    golden::WriteGame(run, {}, [](TOrvMap& map) {
        AddAutoStart(map, {
                              Command{11030, 0, "", {150, 100, 50, 50, 0, 1}},
                              ShowPicture(1, 160, 60),
                              Command{11410, 0, "", {10}},
                              Command{11030, 0, "", {100, 100, 100, 100, 0, 1}},
                              Command{11040, 0, "", {31, 8, 0, 30, 10, 1, 0}},
                              Command{11050, 0, "", {6, 5, 10, 1, 0}},
                              Command{11410, 0, "", {10}},
                          });
    });
    writer::WritePicture(run.folder, "Picture", "Card", Card());
    golden::TScript script(run);
    script.Key(TitleReady, vk::Return)
        .Shot("screen-tone", [] { return Started() && GameScreen->ToneRed == 150 && RunsCommand(2); })
        .Shot(
            "screen-flash", [] { return Started() && GameScreen->FlashFrames == 30 && RunsCommand(4); }, 0)
        .Shot(
            "screen-shake", [] { return Started() && GameScreen->ShakeX >= 10; }, 0);
    EXPECT_EQ(script.Run({"TestPlay", "", "Window"}, 30000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}

// Rain, snow, fog and a sandstorm at strength 2, each 40 frames after it began, from a fixed seed and
// fog pattern; then the rain again under a screen tone.
TEST(Golden, Weather) {
    const int32_t kinds[] = {1, 2, 3, 4, 1};
    const char* names[] = {"weather-rain", "weather-snow", "weather-fog", "weather-sandstorm",
                           "weather-rain-tinted"};
    std::vector<Command> commands;
    std::vector<int32_t> lines;
    for (size_t k = 0; k < std::size(kinds); ++k) {
        // The rain's streaks take the screen's tone too.
        if (k == 4) commands.push_back(Command{11030, 0, "", {50, 50, 150, 100, 0, 0}});
        commands.push_back(Command{11070, 0, "", {kinds[k], 2}});
        lines.push_back(static_cast<int32_t>(commands.size()));
        commands.push_back(Command{11410, 0, "", {10}});
    }
    TGameRunner run;
    golden::WriteGame(run, {}, [&](TOrvMap& map) { AddAutoStart(map, commands); });
    golden::TScript script(run);
    script.Do(TitleReady, [] { SeedRandom(7); }).Key(TitleReady, vk::Return);
    int64_t first = -1;
    for (size_t k = 0; k < std::size(kinds); ++k) {
        const int32_t line = lines[k];
        script
            .Do([line] { return Started() && RunsCommand(line); },
                [&] {
                    // The fog pattern is random from the program's start: a fixed one in its place.
                    TSorvikSheet& fog = GameScreen->FogSheet();
                    for (int32_t row = 0; row < 16; ++row)
                        for (int32_t col = 0; col < 16; ++col)
                            fog.GetScanLine(row)[col] =
                                static_cast<uint8_t>(1 + (row * 7 + col * 3 + row * col) % 3);
                    first = run.platform.window.PresentCount;
                })
            .Shot(
                names[k], [&] { return run.platform.window.PresentCount == first + 40; }, 0);
    }
    EXPECT_EQ(script.Run({"TestPlay", "", "Window"}, 30000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}

// A panorama behind the map's top rows of an empty tile, scrolling with the map and by itself 2 pixels a
// frame to the left, taken at 40 pixels of offset; then set again without the auto-scroll, after the
// view was panned 2 tiles right: the panorama follows 16 pixels, half the map's 32, and a picture that
// scrolls with the map all 32; then the panorama shaking with the map, 10 pixels to the right.
TEST(Golden, PanoramaBehindTheMap) {
    TGameRunner run;
    golden::WriteGame(run, {}, [](TOrvMap& map) {
        writer::FillRect(map.lowerLayer, 1, 1, 23, 5, 5004);
        map.panoramaOn = true;
        map.panoramaFile = "Sky";
        map.panoramaFollowH = true;
        map.panoramaAutoH = true;
        map.panoramaSpeedH = -8;
        AddAutoStart(
            map,
            {
                Command{11410, 0, "", {10}},
                Command{11110, 0, "Card", {1, 0, 160, 160, 1, 100, 0, 0, 100, 100, 100, 100, 0, 0, 0, 0}},
                Command{11720, 0, "Sky", {1, 0, 0, 0, 0, 0}},
                Command{11060, 0, "", {2, 1, 2, 4, 1}},
                Command{11410, 0, "", {10}},
                Command{11050, 0, "", {6, 5, 10, 1, 0}},
            });
    });
    writer::WritePicture(run.folder, "Panorama", "Sky", Sky());
    writer::WritePicture(run.folder, "Picture", "Card", Card());
    // Lower tile 5004 left empty: index 0 all over its cell.
    writer::TIndexedImage tiles = writer::DemoTileSheet();
    writer::Fill(tiles, 256, 0, 16, 16, 0);
    writer::WritePicture(run.folder, "ChipSet", "Meadow", tiles);
    golden::TScript script(run);
    script.Key(TitleReady, vk::Return)
        .Shot(
            "panorama", [] { return FieldReady() && GamePanorama->OffsetX == 40 * 32; }, 0)
        .Shot("panorama-map-panned", [] { return FieldReady() && RunsCommand(4); })
        .Shot(
            "panorama-shaking", [] { return FieldReady() && GameScreen->ShakeX >= 10; }, 0);
    EXPECT_EQ(script.Run({"TestPlay", "", "Window"}, 30000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}

// Both timers at the top corners with their colon shown, then at the bottom while a message is at the
// top.
TEST(Golden, Timers) {
    TGameRunner run;
    golden::WriteGame(run, {}, [](TOrvMap& map) {
        AddAutoStart(map, {
                              Command{10230, 0, "", {0, 0, 65, 0, 0, 0}},
                              Command{10230, 0, "", {1, 0, 0, 1, 0, 0}},
                              Command{10230, 0, "", {0, 0, 5, 0, 0, 1}},
                              Command{10230, 0, "", {1, 0, 0, 1, 0, 1}},
                              Command{11410, 0, "", {10}},
                              Command{10120, 0, "", {0, 0, 0, 0}},
                              Command{10110, 0, "Time runs.", {}},
                          });
    });
    golden::TScript script(run);
    script.Key(TitleReady, vk::Return)
        .Shot(
            "timers",
            [] {
                return FieldReady() && GamePartyInfo->Timer1Visible &&
                       GamePartyInfo->Timer1Frames == 3959 - 20;
            },
            0)
        .Shot(
            "timers-message-top",
            [] {
                return MessageReady() && !GameMessageWindow->active &&
                       GameMessageWindow->frameCounter % 40 == 10 && GamePartyInfo->Timer1Frames % 60 >= 30;
            },
            0);
    EXPECT_EQ(script.Run({"TestPlay", "", "Window"}, 30000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}

// Step 20 of the 41 steps of the transitions without a golden elsewhere, from a fixed seed. Half way,
// a divide, a scroll, a mosaic or a wave looks the same erasing and showing (the other screen being
// black), so each has one golden; an instant erase (type 19) stands between two shows. The cross-fade
// goes from the field to the field with a picture.
TEST(Golden, MoreTransitionsHalfWay) {
    struct Case {
        const char* name; // none: no golden
        int32_t code, type;
        bool picture = false; // a picture shown just before: the cross-fade's new screen has it
    };
    const Case cases[] = {
        {"erase-fade", 11010, 0},
        {"show-fade", 11020, 0},
        {"erase-random-blocks", 11010, 1},
        {"show-blocks-from-top", 11020, 2},
        {"erase-blocks-from-bottom", 11010, 3},
        {"show-horizontal-stripes", 11020, 5},
        {"erase-vertical-stripes", 11010, 6},
        {"show-border-inward", 11020, 7},
        {nullptr, 11010, 19},
        {"show-scroll-up", 11020, 9},
        {nullptr, 11010, 19},
        {"show-scroll-down", 11020, 10},
        {nullptr, 11010, 19},
        {"show-scroll-right", 11020, 12},
        {nullptr, 11010, 19},
        {"show-horizontal-divide", 11020, 14},
        {nullptr, 11010, 19},
        {"show-mosaic", 11020, 17},
        {"erase-wave", 11010, 18},
        {nullptr, 11020, 19},
        {"show-cross-fade", 11020, 0, true},
    };
    std::vector<Command> commands;
    std::vector<int32_t> lines;
    for (const Case& c : cases) {
        commands.push_back(Command{11410, 0, "", {5}});
        if (c.picture) commands.push_back(ShowPicture(1, 160, 60, 200));
        lines.push_back(static_cast<int32_t>(commands.size()));
        commands.push_back(Command{c.code, 0, "", {c.type}});
    }
    TGameRunner run;
    golden::WriteGame(run, {}, [&](TOrvMap& map) { AddAutoStart(map, commands); });
    writer::WritePicture(run.folder, "Picture", "Card", Card());
    golden::TScript script(run);
    script.Key(TitleReady, vk::Return);
    int64_t first = -1;
    for (size_t k = 0; k < std::size(cases); ++k) {
        if (!cases[k].name) continue;
        const int32_t line = lines[k];
        script
            .Do([line] { return RunsCommand(line); },
                [&] {
                    SeedRandom(11);
                    first = run.platform.window.PresentCount;
                })
            .Shot(
                cases[k].name, [&] { return run.platform.window.PresentCount == first + 20; }, 0);
    }
    EXPECT_EQ(script.Run({"TestPlay", "", "Window"}, 60000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}

// The villager on a transparent page, the party flashing red half way through its flash; then the party
// aboard the flying vehicle half way up, with its shadow.
TEST(Golden, TransparentFlashingAndFlyingCharacters) {
    TGameRunner run;
    golden::WriteGame(
        run,
        [] {
            DbSystem->vehicleSheet[2] = "Villager";
            DbSystem->vehicleIndex[2] = 2;
        },
        [](TOrvMap& map) {
            map.events.Find(2)->pages.ById(1).semiTransparent = 1;
            AddAutoStart(map, {
                                  Command{11320, 0, "", {10001, 31, 0, 0, 30, 10, 1}},
                                  Command{10850, 0, "", {2, 0, 1, golden::kStartX, golden::kStartY, 3}},
                              });
        });
    golden::TScript script(run);
    script.Key(TitleReady, vk::Return)
        .Shot(
            "character-transparent-flash",
            [] { return Started() && PartyCharacter->FlashFrames == 30 && RunsCommand(0); }, 0)
        .Key([] { return FieldReady() && !GameInterpreter->IsRunning(); }, vk::Return)
        .Shot(
            "flying-vehicle-rising",
            [] { return Lit() && PartyCharacter->Aboard && FlyingVehicle->AscentLeft == 128; }, 0);
    EXPECT_EQ(script.Run({"TestPlay", "", "Window"}, 30000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}

// A battle animation over the villager at its third frame (game frame 5): cell 0 at half opacity,
// anchored 12 pixels above the villager's feet, which flash red from the timing of frame 1. Then, after
// the view was panned 2 tiles right, the same over the whole screen: tiled every 320 x 160 pixels from
// the weather origin, which moved 32 pixels left with the view.
TEST(Golden, AnimationOnTheField) {
    TGameRunner run;
    golden::WriteGame(
        run,
        [] {
            TOrvAnimationItem& a = *DbAnimations->GetOrCreate(1);
            a.fileName = "Rings";
            a.anchor = TOrvAnimationItem::anMiddle;
            a.frames.SetCount(4);
            for (int32_t f = 0; f < 4; ++f) {
                TOrvAnimationCellItem& cell = *a.frames.Items(f)->cells.Add();
                cell.cellIndex = f % 2;
                cell.transparency = f == 2 ? 50 : 0;
            }
            TOrvAnimationTimingItem& t = *a.timings.Add();
            t.frame = 1;
            t.flash = TOrvAnimationTimingItem::ftTargets;
            t.flashRed = 31;
            t.flashGreen = 0;
            t.flashBlue = 0;
            t.flashStrength = 31;
        },
        [](TOrvMap& map) {
            AddAutoStart(map, {
                                  Command{11210, 0, "", {1, 2, 1, 0}},
                                  Command{11060, 0, "", {2, 1, 2, 4, 1}},
                                  Command{11210, 0, "", {1, 10001, 1, 1}},
                              });
        });
    writer::WritePicture(run.folder, "Battle", "Rings", Rings());
    golden::TScript script(run);
    script.Key(TitleReady, vk::Return)
        .Shot(
            "field-animation",
            [] { return Started() && GameScreen->AnimationRunning && GameScreen->AnimationCount == 5; }, 0)
        .Shot(
            "field-animation-whole-screen",
            [] {
                return Started() && GameScreen->AnimationRunning && GameScreen->AnimationWholeScreen &&
                       GameScreen->AnimationCount == 5;
            },
            0);
    EXPECT_EQ(script.Run({"TestPlay", "", "Window"}, 30000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}

// Terrain 1 with bush depth 2: the party and the villager show their lower 16 rows at half opacity.
TEST(Golden, CharactersInABush) {
    TGameRunner run;
    golden::WriteGame(run, [] { DbTerrains->ById(1).bushDepth = 2; });
    golden::TScript script(run);
    script.Key(TitleReady, vk::Return).Shot("characters-in-bush", FieldReady);
    EXPECT_EQ(script.Run({"TestPlay", "", "Window"}, 30000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}
