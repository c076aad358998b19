/*
 * Checks what the current map answers about its tiles, scrolling and characters, and what it takes
 * from the map file, the database and a saved game. MapState tests work on the fixture's 20 x 15
 * map and change tiles or characters in place, while MapSetup tests write a map file and let
 * SetupMap load it for the party's map number. Scroll positions count 256 units per tile, or 16
 * pixels. The panorama, pictures and screen are globals the fixture does not create, so a test
 * that needs them makes them, then deletes and clears them before it ends.
 */
#include <filesystem>
#include <vector>

#include "database/GameRandom.h"
#include "database/MapEditUtils.h"
#include "state/OGD_Panorama.h"
#include "state/OGD_Picture.h"
#include "state/OGD_Screen.h"
#include "tests/state/MapFixture.h"
#include "tests/support/writer/ImageWriter.h"

namespace {

using MapState = MapTest;

TEST_F(MapState, PassabilityOfBothLayers) {
    // Side 0 asks about the bottom, 1 the left and 2 the right; 4 asks about the whole tile, which
    // passes if any one side is open. The upper tile answers first, and just a star with at least
    // one open side hands the question down to the lower tile.
    struct Case {
        uint8_t lower, upper;
        int side;
        bool passable;
    };
    const Case cases[] = {
        {0, 15, 0, true},                  // a plain upper tile decides alone
        {15, 15 & ~kPassBottom, 0, false}, // and its missing side blocks
        {15, kPassStar | 15, 2, true},     // a star leaves it to the lower tile
        {15 & ~kPassRight, kPassStar | 15, 2, false},
        {15, kPassStar, 1, false}, // a star without sides blocks everything
        {15, kPassStar, 4, false},
        {0, kPassLeft, 4, true},       // the whole tile: any side of the upper
        {0, kPassStar | 15, 4, false}, // under a star: any side of the lower
        {kPassTop, kPassStar | 15, 4, true},
        {15, kPassCounter | 15, 3, true}, // the counter bit does not block
        {15, 15, 5, false},               // no such side
        {kPassEdge | kPassLeft, kPassStar | 15, 1, true},
    };
    for (const Case& c : cases) {
        SetLower(5, 5, 0, c.lower);
        SetUpper(5, 5, 1, c.upper);
        EXPECT_EQ(GameMap->IsPassable(5, 5, c.side, 0), c.passable)
            << int(c.lower) << " " << int(c.upper) << " side " << c.side;
    }
    EXPECT_FALSE(GameMap->IsPassable(-1, 5, 4, 0)) << "outside a map that does not loop";
}

// Of the 50 shapes of a terrain autotile, the 13 listed are passable by the edge bit alone, with
// no side bit set. The star tile above is needed for the lower tile to be asked at all.
TEST_F(MapState, EdgeShapesUnderAStarTile) {
    const std::vector<int> edges = {20, 21, 22, 23, 33, 34, 35, 36, 37, 42, 43, 45, 46};
    // Terrain autotile kind 6 starts at 4000; its shape is the id modulo 50.
    Tiles().lowerPass[6] = kPassEdge;
    SetUpper(5, 5, 1, kPassStar | 15);
    for (int shape = 0; shape < 50; ++shape) {
        CurrentMap->lowerLayer.SetTile(5, 5, static_cast<uint16_t>(4000 + shape));
        const bool edge = std::find(edges.begin(), edges.end(), shape) != edges.end();
        EXPECT_EQ(GameMap->IsPassable(5, 5, 4, 0), edge) << "shape " << shape;
        EXPECT_EQ(GameMap->IsPassable(5, 5, 0, 0), edge) << "shape " << shape;
    }
    Tiles().lowerPass[6] = 0;
    CurrentMap->lowerLayer.SetTile(5, 5, 4020);
    EXPECT_FALSE(GameMap->IsPassable(5, 5, 4, 0)) << "without the edge bit";
}

// An event on layer 0 without a graphic name counts as upper tile 10000 + GraphicIndex. The last
// argument of IsPassable is the id of an event to leave out, so that an event does not block
// itself; 0 leaves out none.
TEST_F(MapState, TileGraphicEventsStandInForTheUpperTile) {
    Tiles().upperPass[2] = 0;
    Tiles().upperPass[3] = kPassStar;
    TTestCharacter& e = AddEvent(1, 5, 5);
    e.Layer = 0;
    e.GraphicIndex = 2;
    EXPECT_EQ(GameMap->TileEventChipAt(5, 5, 0), 10002);
    EXPECT_FALSE(GameMap->IsPassable(5, 5, 4, 0));
    EXPECT_TRUE(GameMap->IsPassable(5, 5, 4, 1)) << "its own test leaves it out";

    e.GraphicIndex = 3;
    EXPECT_TRUE(GameMap->IsPassable(5, 5, 4, 0)) << "a star tile event changes nothing";

    TTestCharacter& f = AddEvent(2, 5, 5);
    f.Layer = 0;
    f.GraphicIndex = 2;
    EXPECT_EQ(GameMap->TileEventChipAt(5, 5, 0), 10002) << "the last one wins";
    EXPECT_EQ(GameMap->EventIdAt(5, 5), 2);
    // Through takes an event out of the tile lookup, so the earlier event with index 3 shows
    // again. EventIdAt does not look at Through and still answers 2.
    f.Through = true;
    EXPECT_EQ(GameMap->TileEventChipAt(5, 5, 0), 10003);
    e.GraphicName = "Sheet";
    EXPECT_EQ(GameMap->TileEventChipAt(5, 5, 0), 0);
    EXPECT_EQ(GameMap->EventIdAt(5, 5), 2) << "whatever its state";
    EXPECT_EQ(GameMap->EventIdAt(6, 5), 0);
}

// A replacement changes the table entries that currently hold the old chip, so replacements chain.
// After 5 to 7, entries 5 and 7 both hold 7, and 7 to 9 then turns both into 9.
TEST_F(MapState, ChipSubstitutionTables) {
    CurrentMap->lowerLayer.SetTile(1, 1, 5005);
    CurrentMap->lowerLayer.SetTile(2, 1, 5007);
    CurrentMap->upperLayer.SetTile(1, 1, 10004);
    GameMap->ReplaceChip(0, 5, 7);
    GameMap->ReplaceChip(0, 7, 9);
    EXPECT_EQ(GameMap->GetLowerChip(1, 1), 5009);
    EXPECT_EQ(GameMap->GetLowerChip(2, 1), 5009);
    EXPECT_EQ(GameMap->GetUpperChip(1, 1), 10004);
    GameMap->ReplaceChip(1, 4, 8);
    // There is no layer 2, so the call changes nothing; otherwise the upper chip would come out as
    // 10001.
    GameMap->ReplaceChip(2, 8, 1);
    EXPECT_EQ(GameMap->GetUpperChip(1, 1), 10008);
    GameMap->ReplaceChip(1, 8, 200);
    GameMap->ReplaceChip(1, 8, -1);
    EXPECT_EQ(GameMap->GetUpperChip(1, 1), 10008) << "a chip outside the table is refused";
    // Ids beyond the substituted block come back unchanged, as does the plain 0 at (0, 0), while a
    // cell outside the map gives -1.
    CurrentMap->lowerLayer.SetTile(3, 1, 5200);
    EXPECT_EQ(GameMap->GetLowerChip(3, 1), 5200);
    EXPECT_EQ(GameMap->GetLowerChip(0, 0), 0);
    EXPECT_EQ(GameMap->GetLowerChip(20, 0), -1);
}

// Reading a whole row must agree with reading its cells one by one, in substitution as well as in
// wrapping. The tile formulas make neighbours differ, so a row shifted by one cell would show.
TEST_F(MapState, ChipRowsReadAsTheCellsDo) {
    for (int32_t y = 0; y < 15; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            CurrentMap->lowerLayer.SetTile(x, y, static_cast<uint16_t>(5000 + (x * 7 + y) % 150));
            CurrentMap->upperLayer.SetTile(x, y, static_cast<uint16_t>(10000 + (x + y * 3) % 150));
        }
    GameMap->ReplaceChip(0, 3, 9);
    GameMap->ReplaceChip(1, 4, 1);
    // Rows and spans inside, across the edges, wider than the map and far outside it.
    const struct {
        int32_t x, y, count;
    } rows[] = {{0, 0, 20}, {3, 7, 5}, {-4, 2, 10}, {15, 14, 9}, {-25, -1, 70}, {-3, 15, 4}, {100, -40, 6}};
    // The four values stand for no looping, vertical, horizontal and both. The span of 70 from x
    // -25 passes the 20-tile width several times, which a single wrap would not cover.
    for (uint8_t looping = 0; looping < 4; ++looping) {
        SetLooping(looping);
        for (const auto& r : rows) {
            std::vector<int32_t> lower(static_cast<size_t>(r.count)), upper(lower.size());
            GameMap->GetChipRow(r.x, r.y, r.count, lower.data(), upper.data());
            for (int32_t i = 0; i < r.count; ++i) {
                EXPECT_EQ(lower[static_cast<size_t>(i)], GameMap->GetLowerChip(r.x + i, r.y))
                    << int{looping} << " " << r.x + i << "," << r.y;
                EXPECT_EQ(upper[static_cast<size_t>(i)], GameMap->GetUpperChip(r.x + i, r.y))
                    << int{looping} << " " << r.x + i << "," << r.y;
            }
        }
    }
}

TEST_F(MapState, WrappingMaps) {
    EXPECT_FALSE(GameMap->IsValidTile(20, 0));
    EXPECT_FALSE(GameMap->IsValidTile(0, -1));
    EXPECT_EQ(GameMap->WrapX(-1), -1);
    party->X = 19;
    party->Y = 5;
    party->StepInDirection(1);
    EXPECT_EQ(party->X, 19) << "the edge of a map that does not loop";

    SetLooping(3);
    EXPECT_TRUE(GameMap->IsValidTile(-5, 99));
    EXPECT_EQ(GameMap->WrapX(-1), 19);
    EXPECT_EQ(GameMap->WrapX(41), 1);
    EXPECT_EQ(GameMap->WrapY(15), 0);
    party->StepInDirection(1);
    EXPECT_EQ(party->X, 0);
    EXPECT_EQ(GameMap->GetLowerChip(-1, -1), GameMap->GetLowerChip(19, 14));
    // The sprite stays next to the view across the seam.
    party->StepLeft = 0;
    // Five tiles of scrolling are 80 pixels, so the party at x 0 would appear at 0 - 80 + 8 = -72,
    // left of the view. Adding the map width of 320 pixels gives 248, inside it.
    GameMap->ScrollX = 5 * 256;
    EXPECT_EQ(party->GetScreenX(), 0 * 16 - 80 + 8 + 320);
    party->Y = 0;
    GameMap->ScrollY = 512;
    EXPECT_EQ(party->GetScreenY(), 0 * 16 - 32 + 16 + 240);

    // A jump across the seam flies over it rather than across the whole map.
    GameMap->ScrollX = GameMap->ScrollY = 0;
    party->X = 19;
    party->Y = 5;
    party->StepLeft = 0;
    // The target 21 wraps to 1, and the origin moves from 19 to 19 - 20 = -1, so the jump still
    // covers two tiles. With StepLeft at 128 it is half done, at tile 0, and the screen x is 0 *
    // 16 + 8 = 8.
    party->Jump(21, 5);
    EXPECT_EQ(party->X, 1);
    EXPECT_EQ(party->JumpOriginX, -1);
    party->StepLeft = 128;
    EXPECT_EQ(party->GetScreenX(), 8);
}

// The view is 5120 x 3840 units, or 20 x 15 tiles, and a map that does not loop stops scrolling at
// its size minus the view: 40 * 256 - 5120 = 5120.
TEST_F(MapState, ScrollLimits) {
    GameMap->SetScrollX(9999);
    GameMap->SetScrollY(9999);
    EXPECT_EQ(GameMap->ScrollX, 0) << "a 20 x 15 map does not scroll";
    EXPECT_EQ(GameMap->ScrollY, 0);
    EXPECT_FALSE(GameMap->ScrollRight(256));

    Resize(40, 30);
    GameMap->SetScrollX(-10);
    EXPECT_EQ(GameMap->ScrollX, 0);
    GameMap->SetScrollX(99999);
    EXPECT_EQ(GameMap->ScrollX, 40 * 256 - 5120);
    GameMap->SetScrollY(99999);
    EXPECT_EQ(GameMap->ScrollY, 30 * 256 - 3840);

    SetLooping(2);
    GameMap->SetScrollX(-256);
    EXPECT_EQ(GameMap->ScrollX, 40 * 256 - 256);
    // More than three map widths to the left must land on the same place as -256, so wrapping once
    // is not enough.
    GameMap->SetScrollX(-3 * 40 * 256 - 256);
    EXPECT_EQ(GameMap->ScrollX, 40 * 256 - 256);
    // 9984 + 512 = 10496, and less the width of 10240 that leaves 256.
    EXPECT_TRUE(GameMap->ScrollRight(512));
    EXPECT_EQ(GameMap->ScrollX, 256);

    Resize(10, 8);
    GameMap->SetScrollX(700);
    GameMap->SetScrollY(-700);
    EXPECT_EQ(GameMap->ScrollX, 0) << "a map smaller than the view stays at its top left";
    EXPECT_EQ(GameMap->ScrollY, 0);
}

TEST_F(MapState, FollowersMoveOnlyWithTheView) {
    GamePanorama = new TOrvgPanorama;
    GamePictures = new TOrvgPicture;
    GameScreen = new TOrvgScreen;
    Resize(40, 30);
    GamePanorama->Setup("", true, true, true, false, false, false, false, false, true, 0, 0, 40, 30);
    // Set by hand because the panorama was set up with an empty name and has no picture to take a
    // size from.
    GamePanorama->PanoramaWidth = GamePanorama->PanoramaHeight = 1000;
    TOrvgPictureItem& pic = *GamePictures->GetPicture(1);
    pic.ScrollsWithMap = true;
    pic.PicX = pic.BaseX = pic.TargetX = 100;
    GameScreen->WeatherX = 1000;

    // 256 units are one tile: the panorama offset grows by 256, while the picture moves 16 pixels
    // to the left, from 100 to 84.
    EXPECT_TRUE(GameMap->ScrollRight(256));
    EXPECT_EQ(GamePanorama->OffsetX, 256);
    EXPECT_DOUBLE_EQ(pic.PicX, 84);
    EXPECT_NE(GameScreen->WeatherX, 1000);
    EXPECT_EQ(GamePanorama->MapScrollX, 256);

    // The weather is read before SetScrollX and the panorama offset after it. So a direct jump of
    // the view must leave weather and picture alone, and the refused scroll must leave all three.
    const int32_t weather = GameScreen->WeatherX;
    GameMap->SetScrollX(40 * 256 - 5120);
    const int32_t offset = GamePanorama->OffsetX;
    EXPECT_FALSE(GameMap->ScrollRight(256)) << "at the right edge";
    EXPECT_EQ(GamePanorama->OffsetX, offset);
    EXPECT_DOUBLE_EQ(pic.PicX, 84);
    EXPECT_EQ(GameScreen->WeatherX, weather);

    delete GameScreen;
    GameScreen = nullptr;
    delete GamePictures;
    GamePictures = nullptr;
    delete GamePanorama;
    GamePanorama = nullptr;
}

// Characters are numbered as events by list position, then the party, then the vehicles on the
// party's map in array order. A vehicle that joins the map therefore shifts the ones behind it, as
// v2 does with flying.
TEST_F(MapState, CharacterOrder) {
    TTestCharacter v1(0), v2(0), flying(0);
    GameMap->Vehicles[0] = &v1;
    GameMap->Vehicles[1] = &v2;
    GameMap->Vehicles[2] = &flying;
    TTestCharacter& a = AddEvent(1, 0, 0);
    TTestCharacter& b = AddEvent(4, 0, 0);
    v1.MapId = v2.MapId = 2;
    flying.MapId = 1;
    ASSERT_EQ(GameMap->CharacterCount(), 4);
    EXPECT_EQ(GameMap->GetCharacter(0), &a);
    EXPECT_EQ(GameMap->GetCharacter(1), &b);
    EXPECT_EQ(GameMap->GetCharacter(2), party.get());
    EXPECT_EQ(GameMap->GetCharacter(3), &flying) << "only the vehicles on the party's map count";
    EXPECT_EQ(GameMap->GetCharacter(4), nullptr);
    EXPECT_EQ(GameMap->GetCharacter(-1), nullptr);
    v2.MapId = 1;
    EXPECT_EQ(GameMap->GetCharacter(3), &v2);
    EXPECT_EQ(GameMap->GetCharacter(4), &flying);
}

// The tile questions follow a character however it gets to its tile.
TEST_F(MapState, TileQuestionsFollowEveryMove) {
    // Each entry moves event 3 away from (5, 5) in a different way and names the tile it ends on.
    // A lookup that remembers positions has to notice them all, including a plain write to X.
    struct Case {
        const char* how;
        void (*move)(TTestCharacter&);
        int32_t x, y;
    };
    const Case cases[] = {
        {"a step", [](TTestCharacter& e) { e.StepInDirection(1); }, 6, 5},
        {"a jump", [](TTestCharacter& e) { e.Jump(7, 8); }, 7, 8},
        {"MoveTo", [](TTestCharacter& e) { e.MoveTo(1, 0, 14); }, 0, 14},
        {"assignment", [](TTestCharacter& e) { e.X = 19; }, 19, 5},
        {"off the map", [](TTestCharacter& e) { e.X = -3; }, -3, 5},
        {"a loaded record",
         [](TTestCharacter& e) {
             // Loading replaces the whole record, so the source needs the tile graphic fields too,
             // or the chip check would fail for a reason other than position.
             TTestCharacter source(e.id);
             source.Layer = 0;
             source.GraphicIndex = 2;
             source.X = 2;
             source.Y = 9;
             TMemoryStream s;
             source.SaveToStream(s);
             s.SetPosition(0);
             e.LoadFromStream(s);
         },
         2, 9},
        {"an assigned record",
         [](TTestCharacter& e) {
             TTestCharacter source(e.id);
             source.Layer = 0;
             source.GraphicIndex = 2;
             source.X = 11;
             source.Y = 1;
             e.Assign(source);
         },
         11, 1},
    };
    for (const Case& c : cases) {
        GameMap->Events.Clear();
        TTestCharacter& e = AddEvent(3, 5, 5);
        e.Layer = 0;
        e.GraphicIndex = 2;
        c.move(e);
        // Asserts the move itself first, so that a failure below points to the lookup.
        ASSERT_EQ(e.X, c.x) << c.how;
        ASSERT_EQ(e.Y, c.y) << c.how;
        EXPECT_EQ(GameMap->EventIdAt(5, 5), 0) << c.how;
        EXPECT_EQ(GameMap->EventIdAt(c.x, c.y), 3) << c.how;
        EXPECT_EQ(GameMap->TileEventChipAt(c.x, c.y, 0), 10002) << c.how;
        EXPECT_EQ(GameMap->TileEventChipAt(5, 5, 0), 0) << c.how;
    }

    // The party character blocks where it stands now, also on a map loaded with another size.
    GameMap->Events.Clear();
    TTestCharacter& walker = AddEvent(1, 3, 3);
    party->X = 4;
    party->Y = 3;
    EXPECT_FALSE(walker.CanPass(3, 3, 4, 3));
    // The map grows from 20 to 40 columns under the existing characters. The party then stands at
    // x 30, a column the old size did not have, and must block there and no longer at x 4.
    writer::InitMap(*CurrentMap, 40, 30);
    party->X = 30;
    EXPECT_TRUE(walker.CanPass(3, 3, 4, 3));
    EXPECT_FALSE(walker.CanPass(29, 3, 30, 3));
    EXPECT_EQ(GameMap->EventIdAt(3, 3), 1);
}

// A step scans the characters on its target tile in the order of GetCharacter and looks again after
// each one it brings up to date.
TEST_F(MapState, CharactersOnATileInCharacterOrder) {
    TTestCharacter v1(0), flying(0);
    GameMap->Vehicles[0] = &v1;
    GameMap->Vehicles[2] = &flying;
    v1.MapId = 1;
    flying.MapId = 2;
    for (TTestCharacter* c : {&v1, &flying, party.get()}) {
        c->X = 4;
        c->Y = 4;
    }
    // Added as 7 before 2, yet visited as 2 before 7, because the event list is kept in id order.
    // Event 5 is one tile off and flying is on another map, so neither belongs in the result.
    AddEvent(7, 4, 4);
    AddEvent(2, 4, 4);
    TTestCharacter& late = AddEvent(9, 1, 1);
    AddEvent(5, 4, 5);
    std::vector<TOrvgCharacter*> seen;
    GameMap->VisitCharactersOn(4, 4, [&](TOrvgCharacter& c) {
        seen.push_back(&c);
        // Event 9 arrives during the visit and is still found, since it comes after 2 in the
        // order. Returning false carries on with the next character.
        if (c.id == 2) late.X = 4, late.Y = 4;
        return false;
    });
    const std::vector<TOrvgCharacter*> order = {GameMap->Events.Find(2), GameMap->Events.Find(7), &late,
                                                party.get(), &v1};
    EXPECT_EQ(seen, order) << "events by list position, the party, the vehicles on its map";

    seen.clear();
    // The first call, for event 2, moves event 7 away before its turn. Event 9 then returns true,
    // which ends the visit before the party and v1.
    GameMap->VisitCharactersOn(4, 4, [&](TOrvgCharacter& c) {
        seen.push_back(&c);
        GameMap->Events.Find(7)->X = 0;
        return c.id == 9;
    });
    EXPECT_EQ(seen, (std::vector<TOrvgCharacter*>{GameMap->Events.Find(2), &late}))
        << "one that left is passed over, and the visit stops when asked";
    // The vehicles are locals of this test, so the map must not keep their addresses.
    GameMap->Vehicles[0] = GameMap->Vehicles[2] = nullptr;
}

TEST_F(MapState, OverridesFallBackToTheMapFile) {
    EXPECT_EQ(GameMap->GetEncounterSteps(), 25);
    GameMap->SetEncounterSteps(7);
    EXPECT_EQ(GameMap->GetEncounterSteps(), 7);
    // -1 stands for no override, so the steps come from the map tree again, including a value
    // changed there since.
    GameMap->SetEncounterSteps(-1);
    MapTree->ById(1).encounterSteps = 40;
    EXPECT_EQ(GameMap->GetEncounterSteps(), 40);

    EXPECT_EQ(GameMap->GetChipSetId(), 1);
    GameMap->SetChipSet(2);
    EXPECT_EQ(GameMap->GetChipSetId(), 2);
    EXPECT_EQ(GameMap->ChipSet, &DbTileSets->ById(2));
    EXPECT_EQ(ChipGraphic().ChipSet(), GameMap->ChipSet) << "the tile set graphic takes it";
    EXPECT_THROW(GameMap->SetChipSet(9), Exception);

    CurrentMap->panoramaOn = true;
    CurrentMap->panoramaFile = "Sky";
    CurrentMap->panoramaSpeedH = 3;
    // The speed is stored but not used yet: until PanoramaOverride names a picture, the answers
    // come from the map file. Once it does, the panorama counts as on even if the map file turns
    // it off.
    GameMap->SetPanoramaHSpeed(-4);
    EXPECT_EQ(GameMap->GetPanoramaName(), "Sky");
    EXPECT_EQ(GameMap->GetPanoramaHSpeed(), 3) << "the override's settings wait for its picture";
    GameMap->PanoramaOverride = "Sea";
    EXPECT_EQ(GameMap->GetPanoramaName(), "Sea");
    EXPECT_EQ(GameMap->GetPanoramaHSpeed(), -4);
    CurrentMap->panoramaOn = false;
    EXPECT_TRUE(GameMap->IsPanoramaEnabled());
}

TEST_F(MapState, SetPanoramaSetsThePanoramaUpAgain) {
    writer::TIndexedImage img;
    img.width = 64;
    img.height = 48;
    img.palette.resize(256);
    img.pixels.assign(64 * 48, 1);
    std::filesystem::create_directories(folder + "Panorama");
    writer::WriteBytes(folder + "Panorama/Sea.png", writer::PngBytes(img));
    GamePanorama = new TOrvgPanorama;
    GameMap->SetPanorama("Sea");
    EXPECT_EQ(GamePanorama->PanoramaFile, "Sea");
    EXPECT_TRUE(GamePanorama->Enabled);
    EXPECT_EQ(GamePanorama->PanoramaWidth, 64);
    // Serves as a marker: a second set-up would write "Sea" over it.
    GamePanorama->PanoramaFile = "changed";
    GameMap->SetPanorama("Sea");
    EXPECT_EQ(GamePanorama->PanoramaFile, "changed") << "the same name only stores it";
    delete GamePanorama;
    GamePanorama = nullptr;
}

// Writes map 3, 30 x 20 with tile set 2 and three events, and puts the party on it, but loads
// nothing. A test calls SetupMap itself, after changing whatever it needs.
class MapSetup : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        TOrvMap map(3);
        writer::InitMap(map, 30, 20, 2);
        writer::AddEvent(map, "A", 2, 3);
        writer::AddEvent(map, "B", 4, 5);
        writer::AddEvent(map, "C", 6, 7);
        writer::WriteMap(folder, map);
        MapTree->GetOrCreate(3);
        party->MapId = 3;
        party->X = 15;
        party->Y = 14;
    }
};

TEST_F(MapSetup, LoadsThePartysMapAndMakesItsEvents) {
    // Static, so that the link needs no capture, and set to 0 here because a static keeps its
    // value if the test runs again in the same process.
    static int calls = 0;
    calls = 0;
    GameMap->Links.setupParty = [] { ++calls; };
    // Leftovers of a map visited before; the set-up has to drop the scroll, the substitution, the
    // override and event 9.
    GameMap->ScrollX = 77;
    GameMap->ReplaceChip(0, 1, 2);
    GameMap->SetEncounterSteps(3);
    AddEvent(9, 0, 0);
    GameMap->SetupMap();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(CharGraphic().Transparent);
    EXPECT_EQ(ChipGraphic().ChipSet(), &DbTileSets->ById(2)) << "the map's own tile set graphic";
    EXPECT_EQ(CurrentMap->id, 3);
    EXPECT_EQ(GameMap->GetWidth(), 30);
    // The view starts nine tiles (2304 units) to the left of the party: 3840 - 2304 = 1536.
    // Vertically it is held at the limit 20 * 256 - 3840 = 1280.
    EXPECT_EQ(GameMap->ScrollX, 15 * 256 - 2304);
    EXPECT_EQ(GameMap->ScrollY, 20 * 256 - 3840) << "the view stops at the bottom edge";
    EXPECT_EQ(GameMap->EncounterStepsOverride, -1);
    EXPECT_EQ(GameMap->LowerChipTable[1], 1);
    EXPECT_EQ(GameMap->ChipSet, &DbTileSets->ById(2));
    ASSERT_EQ(GameMap->Events.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GameMap->Events.Items(i)->id, i + 1);
}

TEST_F(MapSetup, PartyOnMapZeroRaises) {
    party->MapId = 0;
    try {
        GameMap->SetupMap();
        // Reached only if the set-up returns without raising.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Event script referenced a map that does not exist.");
    }
}

TEST_F(MapSetup, GeneratedMapGetsNewLayersAroundTheParty) {
    TOrvMap map(4);
    writer::InitMap(map, 30, 20, 1);
    map.generated = true;
    map.generatorType = 0;
    map.SetGeneratorTile(0, 5001);
    map.SetGeneratorTile(3, 5002);
    map.SetGeneratorTile(4, 5002);
    map.SetGeneratorTile(5, 5002);
    writer::WriteMap(folder, map);
    MapTree->GetOrCreate(4);
    party->MapId = 4;
    party->X = 7;
    party->Y = 9;
    GameMap->SetupMap();
    EXPECT_EQ(CurrentMap->lowerLayer.GetTile(7, 9), 5002) << "the party stands on floor";
    // Counting walls shows that the generator really ran; a map of floor alone would pass the
    // party check as well.
    int walls = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x) {
            walls += CurrentMap->lowerLayer.GetTile(x, y) == 5001;
            EXPECT_EQ(CurrentMap->upperLayer.GetTile(x, y), 10000);
        }
    EXPECT_GT(walls, 0);
}

TEST_F(MapSetup, GeneratedRoomKeepsDecorationsOffTheParty) {
    TOrvMap map(4);
    writer::InitMap(map, 20, 15, 1);
    map.generated = true;
    map.generatorType = 3;
    for (int n = 0; n < 6; ++n)
        map.SetGeneratorTile(n, 5002);
    // Numbers 6 to 9 are upper tiles 10007 to 10010, the decorations; 10000 in the upper layer
    // means none.
    for (int n = 6; n < 10; ++n)
        map.SetGeneratorTile(n, static_cast<uint16_t>(10001 + n));
    writer::WriteMap(folder, map);
    MapTree->GetOrCreate(4);
    party->MapId = 4;
    party->X = 7;
    party->Y = 9;
    int decorated = 0;
    // Decorations fall at random, so one layout could miss the party's tile by luck. Forty fixed
    // seeds give repeatable layouts, and the total at the end shows that decorations were placed
    // at all.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SeedRandom(seed);
        GameMap->SetupMap();
        EXPECT_EQ(CurrentMap->upperLayer.GetTile(7, 9), 10000) << "seed " << seed;
        for (int32_t y = 0; y < 15; ++y)
            for (int32_t x = 0; x < 20; ++x)
                decorated += CurrentMap->upperLayer.GetTile(x, y) != 10000;
    }
    EXPECT_GT(decorated, 0);
}

// Gives the fields values other than their defaults, so that one lost on the way would show when
// the loaded map is saved again and the bytes are compared.
TEST_F(MapState, SaveAndLoadEveryChunk) {
    AddEvent(2, 3, 4).Speed = 5;
    GameMap->ScrollX = 11;
    GameMap->ScrollY = 12;
    GameMap->EncounterStepsOverride = 13;
    GameMap->ChipSetOverride = 2;
    GameMap->ReplaceChip(0, 3, 4);
    GameMap->ReplaceChip(1, 5, 6);
    GameMap->PanoramaOverride = "Sea";
    GameMap->PanoramaHScroll = GameMap->PanoramaVScroll = GameMap->PanoramaHAuto = GameMap->PanoramaVAuto =
        true;
    GameMap->PanoramaHSpeed = -3;
    GameMap->PanoramaVSpeed = 4;
    TMemoryStream s;
    GameMap->SaveToStream(s);

    // Has to exist before the load, which passes the panorama settings on to it.
    GamePanorama = new TOrvgPanorama;
    TOrvgMap loaded;
    s.SetPosition(0);
    loaded.LoadFromStream(s);
    TMemoryStream again;
    loaded.SaveToStream(again);
    const std::vector<uint8_t> bytes = s.TakeBytes();
    EXPECT_EQ(bytes, again.TakeBytes());
    ASSERT_EQ(loaded.Events.Count(), 1);
    EXPECT_EQ(loaded.Events.Items(0)->Speed, 5);
    EXPECT_EQ(loaded.LowerChipTable[3], 4);
    EXPECT_EQ(loaded.ChipSet, &DbTileSets->ById(2)) << "the tile set override is applied";
    EXPECT_EQ(GamePanorama->PanoramaFile, "Sea") << "the panorama takes the loaded settings";
    EXPECT_EQ(GamePanorama->HSpeed, -3);
    delete GamePanorama;
    GamePanorama = nullptr;

    // Events saved for another version of the map file keep what the set-up gave them.
    TOrvgMapEvents::SavedStateMatches = [] { return false; };
    // Differs from the saved speed of 5, so keeping 2 proves the saved events were not applied.
    // The scroll check shows that the rest of the record is still read correctly.
    loaded.Events.Items(0)->Speed = 2;
    TMemoryStream saved(bytes);
    loaded.LoadFromStream(saved);
    // The link is static and would otherwise affect later loads, here and in other tests.
    TOrvgMapEvents::SavedStateMatches = nullptr;
    EXPECT_EQ(loaded.Events.Items(0)->Speed, 2);
    EXPECT_EQ(loaded.ScrollY, 12) << "the rest of the record is read";

    TOrvgMap fresh;
    // A record of a single zero byte holds no fields, so loading it must put the defaults back
    // over the earlier values: -1 and 0 for the overrides, and each chip standing for itself.
    TMemoryStream empty(std::vector<uint8_t>{0});
    loaded.LoadFromStream(empty);
    EXPECT_EQ(loaded.EncounterStepsOverride, -1);
    EXPECT_EQ(loaded.ChipSetOverride, 0);
    EXPECT_EQ(loaded.UpperChipTable[5], 5);
    EXPECT_TRUE(loaded.PanoramaOverride.empty());
    TMemoryStream a, b;
    fresh.SaveToStream(a);
    // With the events gone, the bytes can differ from those of a new map just through the map's
    // own fields.
    loaded.Events.Clear();
    loaded.SaveToStream(b);
    EXPECT_EQ(a.TakeBytes(), b.TakeBytes());
}

} // namespace
