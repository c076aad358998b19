/*
 * Checks how tile ids map to entries of a tile set's tables, and how those tables are saved and
 * loaded. Tile getters turn an id into a chip index first, while chip getters take the index
 * directly. Records are compared as raw bytes, and the last test sends a whole database through a
 * save, a reset and a load.
 */
#include <gtest/gtest.h>

#include "database/DataBaseObj.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/MapWriter.h"

using namespace dbtest;

TEST(ChipSet, TileIdToChipIndexByRange) {
    // Ids from 4000 advance one chip per 50 ids: 4599 gives 6 + 599 / 50 = 17. Ids from 10000 stop
    // at 143, and negative ids divide by 1000 toward zero, so -999 gives 0.
    const std::pair<int32_t, int> cases[] = {
        {0, 0},       {999, 0},     {1000, 1},  {2999, 2},   {3000, 3},   {3049, 3},
        {3050, 4},    {4000, 6},    {4599, 17}, {5000, 18},  {5143, 161}, {10000, 0},
        {10143, 143}, {10500, 143}, {-999, 0},  {-1000, -1}, {-5000, -5},
    };
    for (auto [id, index] : cases)
        EXPECT_EQ(TileIdToChipIndex(id), index) << id;
}

TEST(ChipSet, ClearedTablesAndGettersOutsideTheTables) {
    TOrvChipSetItem set(1);
    EXPECT_EQ(set.GetUpperPassOfTile(10000), 31);
    EXPECT_EQ(set.GetUpperPassOfTile(10001), 15);
    EXPECT_EQ(set.GetTerrainOfTile(5000), 1);
    EXPECT_EQ(set.GetLowerPassOfTile(0), 15);
    // Ids beyond the tables, and negative indexes, give 0 instead of reading outside.
    for (int32_t id : {5144, 9999, -1000, -2000000000}) {
        EXPECT_EQ(set.GetTerrainOfTile(id), 0) << id;
        EXPECT_EQ(set.GetLowerPassOfTile(id), 0) << id;
    }
    EXPECT_EQ(set.GetUpperPassOfChip(144), 0);
    EXPECT_EQ(set.GetUpperPassOfChip(-1), 0);
    EXPECT_EQ(set.GetLowerPassOfChip(162), 0);
}

TEST(ChipSet, DefaultTablesAreLeftOutOfTheSave) {
    TOrvChipSetItem set(1);
    EXPECT_EQ(SaveRecord(set), Bytes{0});
    // Entry 0 of the upper table is not compared.
    set.upperPass[0] = 0;
    EXPECT_EQ(SaveRecord(set), Bytes{0});
    set.upperPass[1] = 0;
    Bytes bytes = SaveRecord(set);
    // Chunk id, two bytes of packed length (144 needs more than seven bits), 144 table bytes and
    // the terminator.
    ASSERT_EQ(bytes.size(), 3u + 144u + 1u);
    EXPECT_EQ(bytes[0], 5);
    set.Clear();
    set.terrain[161] = 3;
    EXPECT_EQ(SaveRecord(set)[0], 3);
}

TEST(ChipSet, TableChunksOfTheWrongLengthKeepTheDefaults) {
    TOrvChipSetItem set(1);
    Bytes raw = {4, 0x81, 0x21}; // 161 bytes
    raw.resize(raw.size() + 161);
    raw.push_back(11);
    raw.push_back(1);
    // This chunk after the short table sets waterOrder, proving that reading resumed at the right
    // byte.
    raw.push_back(1);
    raw.push_back(0);
    LoadRecord(set, raw);
    EXPECT_EQ(set.GetLowerPassOfChip(0), 15);
    EXPECT_EQ(set.GetLowerPassOfChip(160), 15);
    EXPECT_EQ(set.waterOrder, 1);
}

TEST(ChipSet, EveryChunkRoundTripsThroughTheDatabase) {
    TOrvDataBase db;
    DbTileSets->SetCount(3);
    TOrvChipSetItem& a = DbTileSets->ById(2);
    writer::BuildDemoTileSet(a, "World");
    a.waterOrder = 1;
    a.waterSpeed = 1;
    // Values reach 161 * 300 = 48300, which would turn negative if read back as signed 16-bit.
    for (int i = 0; i < kLowerChipCount; ++i)
        a.terrain[i] = static_cast<uint16_t>(i * 300);
    Bytes table = ListBytes(*DbTileSets);
    Bytes bytes = writer::DatabaseBytes(db);

    db.Reset();
    TMemoryStream s(bytes);
    db.LoadFromStream(s);
    ASSERT_EQ(DbTileSets->Count(), 3);
    const TOrvChipSetItem& b = DbTileSets->ById(2);
    EXPECT_EQ(b.name, "Demo");
    EXPECT_EQ(b.graphicFile, "World");
    EXPECT_EQ(b.GetTerrainOfChip(161), 161 * 300);
    EXPECT_EQ(b.GetLowerPassOfTile(writer::kDemoWall), 0);
    EXPECT_EQ(b.GetUpperPassOfTile(writer::kDemoSign), kPassStar | 15);
    EXPECT_EQ(b.waterSpeed, 1);
    EXPECT_EQ(ListBytes(*DbTileSets), table);
    // Three tile sets were loaded, so id 4 must raise.
    EXPECT_THROW(DbTileSets->ById(4), Exception);
}
