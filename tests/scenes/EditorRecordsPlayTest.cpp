// Map events and common events laid out by hand as the editor writes them, written back by the
// program and played through it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "database/DataBaseObj.h"
#include "database/OD_CommonEvent.h"
#include "database/OD_Event.h"
#include "database/OD_Map.h"
#include "database/OD_MapTree.h"
#include "database/OD_System.h"
#include "engine/SorvikDraw.h"
#include "scenes/GameScenes.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Event.h"
#include "state/OGD_Map.h"
#include "state/OGD_Party.h"
#include "state/OGD_System.h"
#include "state/SaveData.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/GameMoments.h"
#include "tests/support/GameRunner.h"
#include "tests/support/writer/DemoPictures.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/MapWriter.h"

namespace {

using dbtest::Bytes;
using dbtest::Concat;
using dbtest::Raw;

const Bytes kEnd = {0};

// Event 1 at (5, 3) with an unknown chunk 4 and its pages stored as 2, then 1. Page 1 shows upper
// tile 1 facing left and runs its own route once: switch 7 on. Page 2, upper tile 2, needs switch 7.
const Bytes kPage1 = Raw(
    {0x16, 1, 1, 0x17, 1, 3, 0x1F, 1, 6, 0x20, 1, 8, 0x29, 11, 0x0B, 1, 2, 0x0C, 2, 0x20, 7, 0x15, 1, 0, 0});
const Bytes kPage2 = Raw({0x02, 7, 1, 1, 1, 2, 1, 7, 0, 0x16, 1, 2, 0});
Bytes LampEvent() {
    const Bytes pages = Concat({Raw({2, 2}), kPage2, Raw({1}), kPage1});
    return Concat(
        {Raw({1, 4, 'L', 'a', 'm', 'p', 2, 1, 5, 3, 1, 3, 4, 2, 0xAA, 0xBB}), dbtest::Chunk(5, pages), kEnd});
}

// The bell runs as a parallel process while switch 7 is on: variable 3 set to 50, switch 9
// on. The idle one has no start chunk, so it is only called: variable 4 set to 99.
const Bytes kBellCommands = Raw({0xCF, 0x6C, 0, 0, 7, 0, 3, 0, 0, 0, 50, 0, // variables
                                 0xCF, 0x62, 0, 0, 4, 0, 9, 0, 0,           // switches
                                 0,    0,    0, 0});
const Bytes kIdleCommands = Raw({0xCF, 0x6C, 0, 0, 7, 0, 4, 0, 0, 0, 99, 0, 0, 0, 0, 0});
const Bytes kBell = Concat({Raw({1, 4, 'B', 'e', 'l', 'l', 0x0B, 1, 4, 0x0C, 1, 1, 0x0D, 1, 7, 0x15, 1, 25}),
                            dbtest::Chunk(22, kBellCommands), kEnd});
const Bytes kIdle =
    Concat({Raw({1, 4, 'I', 'd', 'l', 'e', 0x15, 1, 16}), dbtest::Chunk(22, kIdleCommands), kEnd});

TEST(EditorRecords, WrittenBackInIdOrderWithEveryAlwaysWrittenChunk) {
    // Pages in id order, the unknown chunk gone; each page gains its condition, its one-byte fields, the
    // route's repeat-off stays, and the four zero bytes of commands. Integers at their defaults stay out.
    const Bytes page1 =
        Raw({0x02, 4, 1,    1,    0,    0, 0x16, 1, 1, 0x17, 1,    3, 0x19, 1, 0, 0x1F, 1,  6,
             0x20, 1, 8,    0x21, 1,    0, 0x22, 1, 0, 0x23, 1,    0, 0x24, 1, 0, 0x29, 11, 0x0B,
             1,    2, 0x0C, 2,    0x20, 7, 0x15, 1, 0, 0,    0x34, 4, 0,    0, 0, 0,    0});
    const Bytes page2 = Raw({0x02, 7, 1, 1,    1, 2,    1,    7, 0,    0x16, 1, 2, 0x17, 1, 2,
                             0x19, 1, 0, 0x1F, 1, 0,    0x21, 1, 0,    0x22, 1, 0, 0x23, 1, 0,
                             0x24, 1, 0, 0x29, 3, 0x0C, 0,    0, 0x34, 4,    0, 0, 0,    0, 0});
    TOrvEventItem lamp(1);
    dbtest::LoadRecord(lamp, LampEvent());
    const Bytes pages = Concat({Raw({2, 1}), page1, Raw({2}), page2});
    EXPECT_EQ(dbtest::SaveRecord(lamp),
              Concat({Raw({1, 4, 'L', 'a', 'm', 'p', 2, 1, 5, 3, 1, 3}), dbtest::Chunk(5, pages), kEnd}));
    EXPECT_EQ(lamp.pages.ById(2).direction, 2);
    EXPECT_EQ(lamp.pages.ById(1).route.Count(), 1);
    EXPECT_FALSE(lamp.pages.ById(1).route.repeat);

    // The bell comes back as it was; the idle event gains its start byte 5.
    TOrvCommonEvent table;
    dbtest::LoadList(table, dbtest::ListOf({{5, kIdle}, {2, kBell}}));
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.Items(0).commands.Count(), 3);
    EXPECT_EQ(dbtest::ListBytes(table),
              Concat({Raw({2, 2}), kBell, Raw({5, 1, 4, 'I', 'd', 'l', 'e', 0x0B, 1, 5, 0x15, 1, 16}),
                      dbtest::Chunk(22, kIdleCommands), kEnd}));
}

// A 20 x 15 grass map (tile 5000, lower chip 18) with the party at (9, 7); tile set 1 from the given
// bytes, or the demo one; the map's event list from lamp bytes when given.
void WriteGame(TGameRunner& run, const Bytes* tileSet, const Bytes* lamp) {
    {
        TOrvDataBase db;
        DbSystem->SetStartParty({1});
        DbSystem->windowSkin = "Skin";
        writer::BuildDemoTileSet(DbTileSets->ById(1), "Meadow");
        if (tileSet) dbtest::LoadRecord(DbTileSets->ById(1), *tileSet);
        dbtest::LoadList(*DbCommonEvents, dbtest::ListOf({{2, kIdle}, {1, kBell}}));
        writer::WriteDatabase(run.folder + TOrvDataBase::kFileName, db);
    }
    TOrvMap map(1);
    writer::InitMap(map, 20, 15);
    writer::FillRect(map.lowerLayer, 0, 0, 20, 15, writer::kDemoGrass);
    map.events.Clear();
    if (lamp) dbtest::LoadRecord(*map.events.GetOrCreate(1), *lamp);
    writer::WriteMap(run.folder, map);
    TOrvMapTree tree;
    writer::BuildSimpleMapTree(tree, 9, 7);
    writer::WriteMapTree(run.folder + TOrvMapTree::kFileName, tree);
    writer::WriteDemoPictures(run.folder);
}

// Starts a new game once the title is up; then calls onField every frame of the field.
void PlayField(TGameRunner& run, uint64_t closeAtMs, const std::function<void()>& onField) {
    bool started = false;
    run.events.probe = [&] {
        if (!GameSystem || !TitleScene) return;
        if (moment::StartFromTitle(started)) return;
        if (started && GameSystem->sceneNumber == 0 && FieldScene && FieldScene->entered) onField();
    };
    run.Run({"TestPlay", "HideTitle", "Window"}, closeAtMs);
    run.events.probe = nullptr;
}

TEST(EditorRecords, RouteSwitchTurnsThePageAndStartsTheCommonEvent) {
    TGameRunner run;
    const Bytes lampBytes = LampEvent();
    WriteGame(run, nullptr, &lampBytes);
    bool settled = false;
    int32_t page = 0, tile = 0, var3 = -1, var4 = -1;
    bool sw7 = false, sw9 = false;
    PlayField(run, 2000, [&] {
        if (settled || !GameMap || !GameMap->Events.Find(1)) return;
        TOrvgCharacter* lamp = GameMap->Events.Find(1);
        page = static_cast<TOrvgEventItem*>(lamp)->GetPageIndex();
        tile = lamp->GraphicIndex;
        sw7 = GameSystem->GetSwitch(7);
        sw9 = GameSystem->GetSwitch(9);
        var3 = GameSystem->GetVariable(3);
        var4 = GameSystem->GetVariable(4);
        settled = sw9;
    });
    EXPECT_TRUE(run.platform.window.Messages.empty());
    EXPECT_TRUE(settled);
    EXPECT_EQ(page, 2);
    EXPECT_EQ(tile, 2);
    EXPECT_TRUE(sw7);
    EXPECT_TRUE(sw9);
    EXPECT_EQ(var3, 50);
    EXPECT_EQ(var4, 0);
}

// Lower chip 18 with passability 14 (no bottom side): the party can neither leave its tile downward
// nor enter one moving up, while left still walks. A chunk of 161 bytes leaves every chip at 15.
TEST(EditorRecords, TileSetPassabilityDecidesWhichWayThePartyWalks) {
    for (const size_t length : {size_t{162}, size_t{161}}) {
        SCOPED_TRACE(length);
        Bytes table(length, 15);
        table[18] = 14;
        const Bytes tileSet =
            Concat({Raw({2, 6, 'M', 'e', 'a', 'd', 'o', 'w'}), dbtest::Chunk(4, table), kEnd});
        TGameRunner run;
        WriteGame(run, &tileSet, nullptr);
        int32_t frames = 0;
        std::vector<std::pair<int32_t, int32_t>> at; // after Down, Up and Left, each held 40 frames
        PlayField(run, 6000, [&] {
            if (!PartyCharacter || GameDisplay->Board()->Brightness() < 100 || at.size() == 3) return;
            const int keys[3] = {vk::Down, vk::Up, vk::Left};
            const int k = static_cast<int>(at.size());
            run.platform.keys.SetKey(keys[k], ++frames <= 40);
            if (frames == 60) {
                at.emplace_back(PartyCharacter->X, PartyCharacter->Y);
                frames = 0;
            }
        });
        using Points = std::vector<std::pair<int32_t, int32_t>>;
        if (length == 162)
            EXPECT_EQ(at, (Points{{9, 7}, {9, 7}, {6, 7}}));
        else
            EXPECT_EQ(at, (Points{{9, 10}, {9, 7}, {6, 7}}));
    }
}

} // namespace
