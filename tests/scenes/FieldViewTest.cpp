// Where the field draws its characters: the view set up around the party's start on maps of several
// sizes, and a page route's sprite frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "database/DataBaseObj.h"
#include "database/OD_ChipSet.h"
#include "database/OD_Map.h"
#include "database/OD_MapTree.h"
#include "database/OD_Player.h"
#include "database/OD_System.h"
#include "engine/SorvikDraw.h"
#include "scenes/GameScenes.h"
#include "scenes/GameWindows.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Map.h"
#include "state/OGD_Party.h"
#include "state/OGD_Ship.h"
#include "state/OGD_System.h"
#include "state/SaveData.h"
#include "tests/scenes/SceneScript.h"
#include "tests/support/GameMoments.h"
#include "tests/support/GameRunner.h"
#include "tests/support/writer/DemoPictures.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/ImageWriter.h"
#include "tests/support/writer/MapWriter.h"

namespace {

const writer::TRgb kHeroRgb{200, 8, 160}, kWalkerRgb{8, 200, 160};
constexpr uint16_t Rgb565(const writer::TRgb& c) {
    return static_cast<uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
}
const uint16_t kHero = Rgb565(kHeroRgb), kWalker = Rgb565(kWalkerRgb);
// Figure 2 shows its facing: up, right, down, left; figure 3 its pattern: left foot, middle, right foot.
const writer::TRgb kFacingRgb[4] = {{248, 248, 8}, {8, 248, 248}, {248, 128, 8}, {128, 8, 248}};
const writer::TRgb kPatternRgb[3] = {{80, 160, 40}, {160, 40, 80}, {40, 80, 160}};

// A sheet whose figures 0 and 1 are one colour each, figure 2 one colour per facing and figure 3 one per
// pattern, every pixel opaque.
writer::TIndexedImage TwoFigureSheet() {
    writer::TIndexedImage image;
    image.width = 288;
    image.height = 256;
    image.palette = {{0, 0, 0}, kHeroRgb, kWalkerRgb, {0, 0, 248}};
    for (const writer::TRgb& c : kFacingRgb)
        image.palette.push_back(c);
    for (const writer::TRgb& c : kPatternRgb)
        image.palette.push_back(c);
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 3);
    for (int32_t y = 0; y < 128; ++y)
        for (int32_t x = 0; x < 288; ++x) {
            const int32_t figure = x / 72;
            const int32_t index = figure < 2 ? figure + 1 : figure == 2 ? 4 + y / 32 : 8 + (x - 216) / 24;
            image.pixels[static_cast<size_t>(y) * image.width + x] = static_cast<uint8_t>(index);
        }
    return image;
}

// Runs of equal values, each with its length: the value extends the last run or starts one.
using Runs = std::vector<std::pair<int32_t, int>>;
void AddToRuns(Runs& runs, int32_t value) {
    if (!runs.empty() && runs.back().first == value)
        ++runs.back().second;
    else
        runs.push_back({value, 1});
}

// The facing row of figure 2 whose colour is at (x, y), -1 for none.
int32_t FacingAt(const NullWindow::Frame& f, int32_t x, int32_t y) {
    for (int32_t d = 0; d < 4; ++d)
        if (f.At(x, y) == Rgb565(kFacingRgb[d])) return d;
    return -1;
}

// A grass map of the given size with the party starting at (x, y); Play starts a new game from the
// title and calls onField on every field frame drawn at full brightness, once a frame.
struct ViewGame {
    TGameRunner run;
    TOrvMap map{1};
    int32_t startX, startY;
    int32_t heroIndex = 0;
    std::function<void()> editDatabase;
    std::function<void(TOrvMapTree&)> editTree;

    ViewGame(int32_t w, int32_t h, int32_t x, int32_t y) : startX(x), startY(y) {
        writer::InitMap(map, w, h);
        writer::FillRect(map.lowerLayer, 0, 0, w, h, writer::kDemoGrass);
    }

    // Figure 1 of "Two" on the party's level at (x, y), repeating the route at the frequency and speed.
    TOrvEventPageItem& AddRouteSprite(const std::string& name, int32_t x, int32_t y, int32_t frequency,
                                      int32_t speed, std::initializer_list<int32_t> route) {
        TOrvEventPageItem& page = writer::AddEvent(map, name, x, y).pages.ById(1);
        page.charGraphic = "Two";
        page.graphicIndex = 1;
        page.layer = 1;
        page.moveType = 6;
        page.moveFrequency = frequency;
        page.moveSpeed = speed;
        for (int32_t code : route)
            page.route.Add(code);
        page.route.repeat = true;
        page.route.Encode();
        return page;
    }

    void Play(uint64_t closeAtMs, const std::function<void(const NullWindow::Frame&)>& onField,
              const std::function<void()>& onProbe = nullptr) {
        {
            TOrvDataBase db;
            DbHeroes->ById(1).name = "Ayla";
            DbHeroes->ById(1).charsetName = "Two";
            DbHeroes->ById(1).charsetIndex = heroIndex;
            DbSystem->SetStartParty({1});
            DbSystem->windowSkin = "Skin";
            writer::BuildDemoTileSet(DbTileSets->ById(1), "Meadow");
            writer::BuildDemoTerrains(*DbTerrains);
            if (editDatabase) editDatabase();
            writer::WriteDatabase(run.folder + TOrvDataBase::kFileName, db);
        }
        writer::WriteMap(run.folder, map);
        TOrvMapTree tree;
        writer::BuildSimpleMapTree(tree, startX, startY);
        if (editTree) editTree(tree);
        writer::WriteMapTree(run.folder + TOrvMapTree::kFileName, tree);
        writer::WriteDemoPictures(run.folder);
        writer::WritePicture(run.folder, "CharSet", "Two", TwoFigureSheet());
        bool started = false, inProbe = false;
        int32_t lastFrame = -1;
        run.events.probe = [&] {
            if (inProbe || !GameSystem || !TitleScene) return;
            inProbe = true;
            if (onProbe) onProbe();
            if (!moment::StartFromTitle(started) && started && GameSystem->sceneNumber == 0 &&
                FieldScene->entered && GameDisplay->Board()->Brightness() >= 100 &&
                GameSystem->frameCounter != lastFrame) {
                lastFrame = GameSystem->frameCounter;
                onField(run.platform.window.Last);
            }
            inProbe = false;
        };
        run.Run({"TestPlay", "HideTitle", "Window"}, closeAtMs);
    }
};

// The bounding box of a colour: left, top, right, bottom (inclusive); all -1 when absent.
std::vector<int32_t> BoxOf(const NullWindow::Frame& f, uint16_t colour) {
    std::vector<int32_t> box{-1, -1, -1, -1};
    for (int32_t y = 0; y < f.Height; ++y)
        for (int32_t x = 0; x < f.Width; ++x)
            if (f.At(x, y) == colour) {
                if (box[0] < 0 || x < box[0]) box[0] = x;
                if (box[1] < 0) box[1] = y;
                box[2] = std::max(box[2], x);
                box[3] = y;
            }
    return box;
}

// The view starts with the party at the tenth column and eighth row, held inside the map.
TEST(FieldView, ThePartysStartPlacesTheViewInsideTheMap) {
    struct Case {
        int32_t w, h, x, y, footX, footY;
    };
    const Case cases[] = {
        {20, 15, 9, 7, 152, 128},   // the view at the origin
        {60, 40, 30, 20, 152, 128}, // centred
        {30, 20, 25, 18, 248, 224}, // held at the right and bottom edges
        {30, 20, 2, 2, 40, 48},     // held at the origin
    };
    for (const Case& c : cases) {
        ViewGame g(c.w, c.h, c.x, c.y);
        std::vector<int32_t> box;
        g.Play(2500, [&](const NullWindow::Frame& f) { box = BoxOf(f, kHero); });
        EXPECT_TRUE(g.run.platform.window.Messages.empty());
        // A 24 x 32 frame standing on its foot point.
        EXPECT_EQ(box, (std::vector<int32_t>{c.footX - 12, c.footY - 32, c.footX + 11, c.footY - 1}))
            << c.w << " x " << c.h << " from " << c.x << ", " << c.y;
    }
}

// A page route of right and left at speed 4, frequency 7: 2 pixels a frame for 8 frames, then 4 more
// frames at rest on each end.
TEST(FieldView, PageRouteSpriteMovesTwoPixelsAFrameAndRestsBetweenSteps) {
    ViewGame g(20, 15, 9, 7);
    g.AddRouteSprite("Walker", 5, 3, 7, 4, {1, 3});
    std::vector<int32_t> lefts;
    g.Play(3000, [&](const NullWindow::Frame& f) { lefts.push_back(BoxOf(f, kWalker)[0]); });
    EXPECT_TRUE(g.run.platform.window.Messages.empty());
    // Runs of equal positions from the first time the sprite is seen arriving at column 6.
    std::vector<std::pair<int32_t, int>> runs;
    for (int32_t x : lefts)
        AddToRuns(runs, x);
    size_t first = 1;
    while (first < runs.size() && runs[first].first != 92)
        ++first;
    ASSERT_GT(runs.size(), first + 16);
    std::vector<std::pair<int32_t, int>> expected{{92, 5}};
    for (int32_t x = 90; x >= 78; x -= 2)
        expected.push_back({x, 1});
    expected.push_back({76, 5});
    for (int32_t x = 78; x <= 90; x += 2)
        expected.push_back({x, 1});
    expected.push_back({92, 5});
    const std::vector<std::pair<int32_t, int>> seen(runs.begin() + static_cast<ptrdiff_t>(first),
                                                    runs.begin() + static_cast<ptrdiff_t>(first + 17));
    EXPECT_EQ(seen, expected);
}

// Talked to from its left, an event facing down turns toward the party while its message shows and
// back to its own direction once its commands have run.
TEST(FieldView, TalkedToEventFacesThePartyUntilItsCommandsEnd) {
    ViewGame g(20, 15, 9, 7);
    TOrvEventPageItem& page = writer::AddEvent(g.map, "Villager", 10, 7).pages.ById(1);
    page.charGraphic = "Two";
    page.graphicIndex = 2;
    page.layer = 1;
    page.direction = 2;
    writer::SetCommands(page, writer::MessageCommands({"Hi"}));
    KeyScript keys(g.run);
    keys.Then(moment::FieldReady, vk::Right).Then(moment::FieldReady, vk::Return);
    keys.Then(moment::MessageReady, vk::Return);
    std::vector<int32_t> facings;
    int32_t partyX = -1;
    g.Play(
        6000,
        [&](const NullWindow::Frame& f) {
            partyX = PartyCharacter->X;
            const int32_t d = FacingAt(f, 168, 110);
            if (facings.empty() || facings.back() != d) facings.push_back(d);
        },
        [&] { keys.Probe(); });
    EXPECT_TRUE(g.run.platform.window.Messages.empty());
    EXPECT_EQ(keys.Done(), 3u);
    EXPECT_EQ(partyX, 9) << "the event blocks the step";
    EXPECT_EQ(facings, (std::vector<int32_t>{2, 3, 2}));
}

// Boarding a ship on the water to the party's right: the party's sprite walks onto it 2 pixels a frame
// and is gone once the step ends; the ship, facing left as a boarded vehicle does, then sails with the
// party and stops where its terrain ends.
TEST(FieldView, BoardingAShipAndSailingToTheShore) {
    ViewGame g(20, 15, 9, 7);
    writer::FillRect(g.map.lowerLayer, 10, 0, 3, 15, writer::kDemoWall);
    g.editDatabase = [] {
        DbTerrains->ById(2).vehicle1Passes = true;
        DbSystem->vehicleSheet[0] = "Two";
        DbSystem->vehicleIndex[0] = 2;
        DbSystem->vehicleMusic[0].fileName = "Boat";
    };
    g.editTree = [](TOrvMapTree& tree) { tree.startPositions.Set(1, 1, 10, 7); };
    KeyScript keys(g.run);
    keys.Then(moment::FieldReady, vk::Right).Then(moment::FieldReady, vk::Return);
    keys.Then([] { return moment::FieldReady() && PartyCharacter->Aboard; }, vk::Right, 40);
    std::vector<int32_t> heroLefts, shipLefts, shipFacings;
    g.Play(
        6000,
        [&](const NullWindow::Frame& f) {
            const int32_t hero = BoxOf(f, kHero)[0];
            if (heroLefts.empty() || heroLefts.back() != hero) heroLefts.push_back(hero);
            int32_t ship = -1, facing = -1;
            for (int32_t d = 0; d < 4 && ship < 0; ++d)
                if ((ship = BoxOf(f, Rgb565(kFacingRgb[d]))[0]) >= 0) facing = d;
            if (shipLefts.empty() || shipLefts.back() != ship) shipLefts.push_back(ship);
            if (shipFacings.empty() || shipFacings.back() != facing) shipFacings.push_back(facing);
        },
        [&] { keys.Probe(); });
    EXPECT_TRUE(g.run.platform.window.Messages.empty());
    EXPECT_EQ(keys.Done(), 3u);
    EXPECT_EQ(heroLefts, (std::vector<int32_t>{140, 142, 144, 146, 148, 150, 152, 154, -1}));
    // The party is drawn over the ship on its row while it steps onto it.
    std::vector<int32_t> ship;
    for (int32_t x = 164; x <= 178; x += 2)
        ship.push_back(x);
    for (int32_t x = 156; x <= 188; x += 2)
        ship.push_back(x);
    EXPECT_EQ(shipLefts, ship) << "two tiles of water, then the shore";
    EXPECT_EQ(shipFacings, (std::vector<int32_t>{3, 1}));
    EXPECT_EQ(CountCalls(g.run.MusicCalls(), "CantrelPlayMusic", "Boat"), 1);
}

// The flying vehicle boarded on the party's tile rises a pixel every two frames to 16 pixels in 32
// frames, and on landing comes down the same way, from the lifted height.
TEST(FieldView, FlyingVehicleRisesAndLandsAPixelEveryTwoFrames) {
    ViewGame g(20, 15, 9, 7);
    g.editDatabase = [] {
        DbSystem->vehicleSheet[2] = "Two";
        DbSystem->vehicleIndex[2] = 2;
    };
    g.editTree = [](TOrvMapTree& tree) { tree.startPositions.Set(3, 1, 9, 7); };
    KeyScript keys(g.run);
    keys.Then(moment::FieldReady, vk::Return);
    keys.Then([] { return moment::FieldReady() && PartyCharacter->Aboard && FlyingVehicle->AscentLeft == 0; },
              vk::Return);
    std::vector<std::pair<int32_t, int>> tops;
    g.Play(
        5000,
        [&](const NullWindow::Frame& f) {
            int32_t top = -1;
            for (int32_t d = 0; d < 4 && top < 0; ++d)
                top = BoxOf(f, Rgb565(kFacingRgb[d]))[1];
            AddToRuns(tops, top);
        },
        [&] { keys.Probe(); });
    EXPECT_TRUE(g.run.platform.window.Messages.empty());
    EXPECT_EQ(keys.Done(), 2u);
    size_t i = 0;
    while (i < tops.size() && tops[i].first != 95)
        ++i;
    ASSERT_GE(tops.size(), i + 33);
    std::vector<std::pair<int32_t, int>> rising(tops.begin() + static_cast<ptrdiff_t>(i),
                                                tops.begin() + static_cast<ptrdiff_t>(i + 15));
    std::vector<std::pair<int32_t, int>> expected;
    for (int32_t top = 95; top >= 81; --top)
        expected.push_back({top, 2});
    EXPECT_EQ(rising, expected);
    EXPECT_EQ(tops[i + 15].first, 80);
    // Landing: 16 pixels up on the frame of the key, then 15 for two frames, down to 0 on the 31st.
    std::vector<std::pair<int32_t, int>> landing(tops.begin() + static_cast<ptrdiff_t>(i + 16),
                                                 tops.begin() + static_cast<ptrdiff_t>(i + 32));
    expected.clear();
    for (int32_t top = 81; top <= 95; ++top)
        expected.push_back({top, 2});
    expected.push_back({96, 1});
    EXPECT_EQ(landing, expected);
}

// The party stands on its middle pattern; a step at speed 4 shows the right foot from its first frame for
// 6 frames, then the middle, where it stays once released. Walking on, each pattern lasts 6 frames.
TEST(FieldView, WalkingPatternsChangeEverySixFramesAtSpeedFour) {
    ViewGame g(60, 15, 20, 7);
    g.heroIndex = 3;
    KeyScript keys(g.run);
    keys.Then(moment::FieldReady, vk::Right).Then(moment::FieldReady, vk::Right, 30);
    std::vector<std::pair<int32_t, int>> runs;
    g.Play(
        4000,
        [&](const NullWindow::Frame& f) {
            int32_t pattern = -1;
            for (int32_t p = 0; p < 3; ++p)
                if (f.At(152, 110) == Rgb565(kPatternRgb[p])) pattern = p;
            AddToRuns(runs, pattern);
        },
        [&] { keys.Probe(); });
    EXPECT_TRUE(g.run.platform.window.Messages.empty());
    EXPECT_EQ(keys.Done(), 2u);
    ASSERT_GE(runs.size(), 7u);
    // Standing, one step and standing again, then a walk of several steps.
    EXPECT_EQ(runs[0].first, 1);
    EXPECT_EQ(runs[1], std::make_pair(2, 6));
    EXPECT_EQ(runs[2].first, 1);
    // The single step left the walk on its fourth frame, drawn as the middle: the left foot comes next.
    EXPECT_EQ(runs[3], std::make_pair(0, 6));
    EXPECT_EQ(runs[4], std::make_pair(1, 6));
    EXPECT_EQ(runs[5], std::make_pair(2, 6));
    EXPECT_EQ(runs[6], std::make_pair(1, 6));
}

// An event gives the party a route and waits for all movement: the commands after the wait run on the
// frame the route's last command completes, as many frames after the route was given as the route takes
// (turns at frequency 6 stand 8 / 2 frames each).
TEST(FieldView, WaitForAllMovementEndsOnTheFrameTheRouteEnds) {
    struct Case {
        std::vector<int32_t> codes;
        int32_t frequency, frames;
    };
    const Case cases[] = {{{1, 1}, 8, 16}, {{1, 1}, 7, 20}, {{23}, 8, 21}, {{12, 13}, 6, 9}};
    for (const Case& c : cases) {
        ViewGame g(20, 15, 9, 7);
        std::vector<int32_t> args{10001, c.frequency, 0, 0};
        args.insert(args.end(), c.codes.begin(), c.codes.end());
        moment::AddAutoStart(g.map, {writer::Command{11330, 0, "", args}, writer::Command{11340, 0, "", {}}});
        int32_t given = -1, done = -1;
        g.Play(
            2500, [](const NullWindow::Frame&) {},
            [&] {
                if (!PartyCharacter || !GameSystem) return;
                if (given < 0 && PartyCharacter->RouteForced) given = GameSystem->frameCounter;
                if (done < 0 && GameSystem->GetSwitch(20)) done = GameSystem->frameCounter;
            });
        EXPECT_TRUE(g.run.platform.window.Messages.empty());
        ASSERT_GE(given, 0);
        EXPECT_EQ(done - given, c.frames) << c.codes.size() << " commands at frequency " << c.frequency;
    }
}

// A page route that jumps in place at speed 4 and frequency 8 lifts the sprite by 16 - (b - 128)^2 / 1024
// pixels at each frame's progress b = 232, 208, ..., 16 and lands on the 11th frame; the next jump starts
// on the frame after.
TEST(FieldView, JumpingInPlaceLiftsTheSpriteAlongItsArc) {
    ViewGame g(20, 15, 9, 7);
    g.AddRouteSprite("Jumper", 5, 3, 8, 4, {24, 25});
    std::vector<int32_t> tops, lefts;
    g.Play(2500, [&](const NullWindow::Frame& f) {
        const std::vector<int32_t> box = BoxOf(f, kWalker);
        tops.push_back(box[1]);
        lefts.push_back(box[0]);
    });
    EXPECT_TRUE(g.run.platform.window.Messages.empty());
    size_t first = 1;
    while (first < tops.size() && !(tops[first - 1] == 32 && tops[first] == 26))
        ++first;
    ASSERT_GE(tops.size(), first + 22);
    const std::vector<int32_t> arc{26, 22, 19, 17, 16, 16, 17, 20, 23, 28, 32};
    std::vector<int32_t> expected = arc;
    expected.insert(expected.end(), arc.begin(), arc.end());
    EXPECT_EQ(std::vector<int32_t>(tops.begin() + static_cast<ptrdiff_t>(first),
                                   tops.begin() + static_cast<ptrdiff_t>(first + 22)),
              expected);
    EXPECT_EQ(lefts[first + 5], 5 * 16 + 8 - 12);
}

// A collision event on the party's level walking left into the party: two 8-frame steps, then on the
// 17th frame its blocked step starts it and its message opens in the same frame; while the message
// shows it stands.
TEST(FieldView, EventWalkingIntoThePartyStartsOnTheFrameItsStepIsBlocked) {
    ViewGame g(20, 15, 9, 7);
    TOrvEventPageItem& page = g.AddRouteSprite("Walker", 12, 7, 8, 4, {3});
    page.trigger = 2;
    writer::SetCommands(page, writer::MessageCommands({"Bump"}));
    int32_t lastFrame = -1, firstMove = -1, opened = -1, xWhileOpen = -1;
    g.Play(
        3000, [](const NullWindow::Frame&) {},
        [&] {
            if (!GameMap || !GameSystem || GameMap->Events.Count() == 0 ||
                GameSystem->frameCounter == lastFrame)
                return;
            lastFrame = GameSystem->frameCounter;
            const TOrvgCharacter& e = *GameMap->Events.Items(0);
            if (firstMove < 0 && e.X == 11) firstMove = lastFrame;
            if (opened < 0 && GameMessageWindow && GameMessageWindow->IsVisible()) opened = lastFrame;
            if (opened >= 0 && lastFrame == opened + 60) xWhileOpen = e.X;
        });
    EXPECT_TRUE(g.run.platform.window.Messages.empty());
    ASSERT_GE(firstMove, 0);
    EXPECT_EQ(opened - firstMove, 16);
    EXPECT_EQ(xWhileOpen, 10);
}

} // namespace
