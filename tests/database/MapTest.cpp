/*
 * Checks maps at three levels: tile layers in memory, the chunked byte format, and numbered files
 * loaded through ProgramFolder. Most format tests build a map with the writer helpers or assemble
 * raw chunks, load it with LoadBytes and then inspect cells or compare resaved bytes. The two
 * layers keep their own sizes, loop flags and fill values, 0 for the lower and 10000 for the
 * upper, so several tests check them separately.
 */
#include <gtest/gtest.h>

#include "database/DataBaseObj.h"
#include "database/OD_Map.h"
#include "platform/Files.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/MapWriter.h"

using namespace dbtest;

namespace {

// Lets read errors pass to the caller, which the failure tests depend on.
void LoadBytes(TOrvMap& map, const Bytes& bytes) {
    TMemoryStream s(bytes);
    map.LoadUnit(s);
}

// The header, then the given chunks and the terminator.
Bytes RawMap(const Bytes& chunks) {
    return Concat({PackedText("OrvMapUnit"), chunks, {0}});
}

// A 30 x 20 map whose cell (x, y) holds 100 * y + x on the lower layer.
void NumberedMap(TOrvMap& map, uint8_t scrollType) {
    writer::InitMap(map, 30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            map.lowerLayer.SetTile(x, y, static_cast<uint16_t>(100 * y + x));
    // Goes through the map because each layer holds its own loop flags, and GetTile consults
    // those. Type 1 loops vertically, 2 horizontally and 3 both ways.
    map.SetScrollType(scrollType);
}

} // namespace

TEST(Map, TileKindConversions) {
    // Below 3000 a kind spans 1000 ids, from 3000 and from 4000 it spans 50, and from 5000 each id
    // is its own kind. So 3149 is 3 + 149 / 50 = 5, 4599 is 6 + 599 / 50 = 17, and 5143 is 18 +
    // 143 = 161. A negative id gives -1.
    const std::pair<int32_t, int> kinds[] = {{0, 0},     {2999, 2},  {3000, 3},   {3149, 5}, {4000, 6},
                                             {4599, 17}, {5000, 18}, {5143, 161}, {-1, -1},  {1050, 1}};
    for (auto [id, kind] : kinds)
        EXPECT_EQ(TileIdToTileKind(id), kind) << id;
    // The way back yields the first id of a kind, so it is not an exact inverse: 4599 has kind 17,
    // which returns 4550.
    const std::pair<int, int32_t> ids[] = {{0, 0},    {2, 2000},  {3, 3000},  {5, 3100},
                                           {6, 4000}, {17, 4550}, {18, 5000}, {161, 5143}};
    for (auto [kind, id] : ids)
        EXPECT_EQ(TileKindToTileId(kind), id) << kind;
}

TEST(Map, GetTileWrapsOnLoopingAxesOnly) {
    struct Case {
        uint8_t scroll;
        int32_t x, y;
        int32_t expected;
    };
    // Wrapping must handle more than one lap and negative values: x = -61 is 29 after adding 3 *
    // 30, and y = 40 is 0 after two laps of 20. On an axis that does not loop, an outside cell
    // reads as -1.
    const Case cases[] = {
        {0, 30, 5, -1},    {2, 30, 5, 500},   {3, 30, 5, 500}, {2, -1, 5, 529},
        {2, 5, -1, -1},    {1, 5, -1, 1905},  {2, -61, 0, 29}, {1, 30, 5, -1},
        {3, -1, -1, 1929}, {0, 29, 19, 1929}, {1, 3, 40, 3},   {0, -1, 0, -1},
    };
    TOrvMap map(1);
    for (const Case& c : cases) {
        NumberedMap(map, c.scroll);
        EXPECT_EQ(map.lowerLayer.GetTile(c.x, c.y), c.expected)
            << "scroll " << int(c.scroll) << " at " << c.x << "," << c.y;
    }
    EXPECT_TRUE(map.upperLayer.loopsHorizontally == map.lowerLayer.loopsHorizontally);
}

TEST(Map, SetTileOutsideChangesNothingEvenWhenLooping) {
    TOrvMap map(1);
    NumberedMap(map, 3);
    // If writes wrapped as reads do, these two would land on x = 29 and x = 0, the cells checked
    // below.
    map.lowerLayer.SetTile(-1, 0, 7);
    map.lowerLayer.SetTile(30, 0, 7);
    EXPECT_EQ(map.lowerLayer.GetTile(29, 0), 29);
    EXPECT_EQ(map.lowerLayer.GetTile(0, 0), 0);
}

TEST(Map, ResizeKeepsTheOverlapAndFillsTheRest) {
    TOrvMap map(1);
    writer::InitMap(map, 20, 15);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x)
            map.upperLayer.SetTile(x, y, static_cast<uint16_t>(100 * y + x));
    map.upperLayer.Resize(10, 30);
    EXPECT_EQ(map.upperLayer.Width(), 10);
    EXPECT_EQ(map.upperLayer.Height(), 30);
    // The last kept cell is (9, 14), 100 * 14 + 9 = 1409. Rows from 15 on are new and take the
    // upper layer's fill value.
    EXPECT_EQ(map.upperLayer.GetTile(9, 14), 1409);
    EXPECT_EQ(map.upperLayer.GetTile(0, 15), 10000);
    EXPECT_EQ(map.upperLayer.GetTile(9, 29), 10000);
    EXPECT_EQ(map.upperLayer.GetTile(10, 0), -1);
}

TEST(Map, ResizeToEverySideKeepsEachOverlappingCellInPlace) {
    // The sizes leave each axis alone, grow it and shrink it, in mixed combinations too. With a
    // zero side no cell is compared, only the reported width and height.
    const std::pair<int, int> sizes[] = {{20, 15}, {7, 15},  {33, 15}, {20, 4}, {20, 31}, {5, 40},
                                         {41, 3},  {45, 29}, {3, 2},   {0, 9},  {12, 0}};
    for (auto [w, h] : sizes) {
        TOrvMap map(1);
        writer::InitMap(map, 20, 15);
        // The added 1 keeps cell (0, 0) distinct from the fill value 0, so a lost cell cannot pass
        // for a kept one.
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 20; ++x)
                map.lowerLayer.SetTile(x, y, static_cast<uint16_t>(100 * y + x + 1));
        map.lowerLayer.Resize(w, h);
        ASSERT_EQ(map.lowerLayer.Width(), w);
        ASSERT_EQ(map.lowerLayer.Height(), h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(map.lowerLayer.GetTile(x, y), x < 20 && y < 15 ? 100 * y + x + 1 : 0)
                    << w << "x" << h << " at " << x << "," << y;
    }
}

TEST(Map, FreshMapHasNoCellsUntilLoaded) {
    TOrvMap map(0);
    EXPECT_EQ(map.width, 0);
    EXPECT_EQ(map.lowerLayer.Width(), 0);
    EXPECT_EQ(map.lowerLayer.GetTile(0, 0), -1);
    // There is no cell to write, so the call must return without storing anything.
    map.lowerLayer.SetTile(0, 0, 5);
    EXPECT_EQ(map.GetGeneratorTile(0), 0);
}

TEST(Map, EveryChunkRoundTripsByteForByte) {
    TOrvMap map(4);
    writer::InitMap(map, 33, 21, 2);
    // Set on the field without SetScrollType, so the loop flags checked on the loaded layers have
    // to come from the loader.
    map.scrollType = 3;
    map.panoramaOn = true;
    map.panoramaFile = "Sky";
    map.panoramaFollowH = map.panoramaFollowV = true;
    map.panoramaAutoH = map.panoramaAutoV = true;
    map.panoramaSpeedH = -3;
    map.panoramaSpeedV = 4;
    map.generated = true;
    map.generatorType = 2;
    map.generatorFlag42 = true;
    for (int i = 0; i < 5; ++i)
        map.generatorSettings43[i] = i + 1;
    map.corridorWidening = 1;
    // The defaults are 4, 2 and true for the flags below. Other values are used because a loader
    // that skipped one of these chunks would otherwise go unnoticed.
    map.blobWidth = 6;
    map.blobHeight = 3;
    map.solidBorder = map.tallWalls = map.floorVariant1 = false;
    map.floorVariant2 = map.decorationB = map.decorationC = false;
    for (int i = 0; i < 36; ++i) {
        map.table60[i] = static_cast<uint8_t>(i);
        map.table61[i] = static_cast<uint8_t>(100 + i);
    }
    for (int n = 0; n < 18; ++n)
        map.SetGeneratorTile(n, static_cast<uint16_t>(5000 + n * 300));
    map.saveCounter = 77;
    // The arguments are left, top, width and height, so the last filled cell is (2 + 10 - 1, 2 + 5
    // - 1) = (11, 6), which is checked after loading.
    writer::FillRect(map.lowerLayer, 2, 2, 10, 5, 4321);
    map.upperLayer.SetTile(32, 20, 10143);
    writer::AddEvent(map, "A", 1, 2);
    TOrvEventItem& b = writer::AddEvent(map, "B", 32, 20);
    writer::SetCommands(writer::AddPage(b), writer::MessageCommands({"Hi"}));
    Bytes bytes = writer::MapBytes(map);

    TOrvMap back(0);
    LoadBytes(back, bytes);
    EXPECT_EQ(writer::MapBytes(back), bytes);
    EXPECT_EQ(back.tileSetId, 2);
    EXPECT_EQ(back.width, 33);
    EXPECT_EQ(back.lowerLayer.Height(), 21);
    EXPECT_EQ(back.lowerLayer.GetTile(11, 6), 4321);
    EXPECT_EQ(back.upperLayer.GetTile(32, 20), 10143);
    EXPECT_EQ(back.upperLayer.GetTile(0, 0), 10000);
    EXPECT_TRUE(back.lowerLayer.loopsHorizontally && back.upperLayer.loopsVertically);
    EXPECT_EQ(back.GetGeneratorTile(17), 5000 + 17 * 300);
    // There are 18 generator tiles, 0 to 17; an index past them reads as 0.
    EXPECT_EQ(back.GetGeneratorTile(18), 0);
    EXPECT_EQ(back.panoramaSpeedH, -3);
    EXPECT_FALSE(back.decorationC);
    EXPECT_EQ(back.generatorSettings43[4], 5);
    EXPECT_EQ(back.saveCounter, 77);
    ASSERT_EQ(back.events.Count(), 2);
    EXPECT_EQ(back.events.ById(2).pages.ById(2).commands.Items(0).text, "Hi");

    // A copy goes through the same encoding; the size limit of an earlier small file does not apply.
    TOrvMap copy(0);
    LoadBytes(copy, RawMap({}));
    // Each layer of back takes 33 * 21 * 2 = 1386 bytes, far more than the 12-byte file last read
    // into copy, so a limit left over from that file would refuse it.
    copy.Assign(back);
    EXPECT_EQ(writer::MapBytes(copy), bytes);
}

TEST(Map, AbsentChunksGiveTheDefaultsAndKeepTheGeneratorTables) {
    TOrvMap map(1);
    map.SetGeneratorTile(3, 5005);
    map.table60[0] = 9;
    // Loading resets the other fields checked here but leaves the generator tiles and table60
    // alone when their chunks are absent. A map object reused for another file therefore carries
    // the earlier tables over.
    LoadBytes(map, RawMap({}));
    EXPECT_EQ(map.tileSetId, 1);
    EXPECT_EQ(map.width, 20);
    EXPECT_EQ(map.height, 15);
    EXPECT_EQ(map.blobWidth, 4);
    EXPECT_EQ(map.blobHeight, 2);
    EXPECT_TRUE(map.solidBorder && map.tallWalls && map.floorVariant1 && map.floorVariant2);
    EXPECT_TRUE(map.decorationB && map.decorationC);
    EXPECT_EQ(map.lowerLayer.Width(), 20);
    EXPECT_EQ(map.lowerLayer.GetTile(19, 14), 0);
    EXPECT_EQ(map.upperLayer.GetTile(19, 14), 10000);
    EXPECT_EQ(map.events.Count(), 0);
    EXPECT_EQ(map.GetGeneratorTile(3), 5005);
    EXPECT_EQ(map.table60[0], 9);
}

TEST(Map, LayerChunkOfTheWrongSizeKeepsTheFillValue) {
    // 4 x 3: layers take 24 bytes; the lower one is a byte short.
    Bytes raw =
        RawMap(Concat({IntChunk(2, 4), IntChunk(3, 3), BlockChunk(71, 23, 0x11), BlockChunk(72, 24, 0x22)}));
    TOrvMap map(1);
    LoadBytes(map, raw);
    EXPECT_EQ(map.lowerLayer.Width(), 4);
    EXPECT_EQ(map.lowerLayer.Height(), 3);
    // The short block is ignored as a whole, without an error: no cell reads 0x1111, not even one
    // its 23 bytes would cover. The upper layer's chunk is still read correctly after it.
    EXPECT_EQ(map.lowerLayer.GetTile(3, 2), 0);
    EXPECT_EQ(map.upperLayer.GetTile(3, 2), 0x2222);
}

TEST(Map, MissingLayerChunkLeavesThatLayerAtTheClearedSize) {
    Bytes raw = RawMap(Concat({IntChunk(2, 30), IntChunk(3, 4), BlockChunk(72, 240, 0x22)}));
    TOrvMap map(1);
    LoadBytes(map, raw);
    EXPECT_EQ(map.upperLayer.Width(), 30);
    EXPECT_EQ(map.upperLayer.GetTile(29, 3), 0x2222);
    // A layer takes the map's size only when its own chunk is read, so its width can differ from
    // the map's. Column 25 is inside this 30-wide map but outside the lower layer.
    EXPECT_EQ(map.lowerLayer.Width(), 20);
    EXPECT_EQ(map.lowerLayer.Height(), 15);
    EXPECT_EQ(map.lowerLayer.GetTile(19, 14), 0);
    EXPECT_EQ(map.lowerLayer.GetTile(25, 0), -1);
}

TEST(Map, BadSizesAreReadErrors) {
    struct Case {
        const char* what;
        int32_t w, h;
        size_t layerBytes;
    };
    // Each case gets past a weaker check. 65536 * 65536 is 2^32, which wraps to 0 in 32 bits; 4000
    // * 4000 cells need 32,000,000 bytes where 8 are present; and -4 * -3 gives 12 cells, matching
    // the 24 bytes supplied, so the sides must be tested one by one.
    const Case cases[] = {
        {"zero width", 0, 15, 0},
        {"negative height", 20, -1, 0},
        {"product overflows", 65536, 65536, 8},
        {"more than the file holds", 4000, 4000, 8},
        {"negative both", -4, -3, 24},
    };
    for (const Case& c : cases) {
        Bytes raw = RawMap(Concat({IntChunk(2, c.w), IntChunk(3, c.h), BlockChunk(71, c.layerBytes, 0)}));
        TOrvMap map(1);
        EXPECT_THROW(LoadBytes(map, raw), EReadError) << c.what;
    }
    // Without layer chunks a nonsense size is refused as well.
    TOrvMap map(1);
    EXPECT_THROW(LoadBytes(map, RawMap(IntChunk(2, -5))), EReadError);
}

TEST(Map, BadHeaderAndTruncatedFilesAreReadErrors) {
    TOrvMap map(1);
    writer::InitMap(map, 20, 15);
    Bytes good = writer::MapBytes(map);

    Bytes header = good;
    // Byte 0 is the length, so index 10 is the header's last letter; a change of case alone is
    // enough to be refused.
    header[10] = 'T';
    EXPECT_EQ(MessageOf([&] { LoadBytes(map, header); }), LoadResString(msg::BadHeader));
    EXPECT_THROW(LoadBytes(map, header), EReadError);

    // 5 cuts inside the 11-byte header, 12 leaves one byte after it, and the last cut removes only
    // the final terminator.
    for (size_t cut : {size_t{5}, size_t{12}, good.size() / 2, good.size() - 1}) {
        Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(LoadBytes(map, truncated), EReadError) << cut;
    }
}

TEST(Map, LoadMapReadsTheNumberedFileAndChecksTheTileSet) {
    TOrvDataBase db;
    // Map 3 uses tile set 2, which exists, while map 9 uses tile set 5, which does not.
    DbTileSets->SetCount(2);
    std::string folder = writer::MakeTempFolder("zandor-map");
    // LoadMap takes its folder from this global, so it must be set before the first load and
    // cleared at the end to keep later tests from using a removed folder.
    ProgramFolder = folder;

    TOrvMap map(3);
    writer::BuildDemoMap(map, 2);
    writer::WriteMap(folder, map);
    TOrvMap other(9);
    writer::InitMap(other, 20, 15, 5);
    writer::WriteMap(folder, other);

    // Without the engine's sheets plugged in, the events' character sheets are not needed.
    TOrvMap current(0);
    current.LoadMap(3);
    EXPECT_EQ(current.id, 3);
    EXPECT_EQ(current.width, 25);
    EXPECT_EQ(current.events.ById(1).name, "Sign");
    EXPECT_EQ(writer::MapBytes(current), writer::MapBytes(map));

    EXPECT_EQ(MessageOf([&] { current.LoadMap(9); }), LoadResString(msg::TileSetMissing));
    EXPECT_THROW(current.LoadMap(42), EFOpenError);
    EXPECT_EQ(TOrvMap::FileName(1), "Map0001.omu");
    // The number is padded to four digits but not cut to them.
    EXPECT_EQ(TOrvMap::FileName(12345), "Map12345.omu");
    writer::RemoveFolder(folder);
    ProgramFolder.clear();
}

TEST(Map, DemoMapIsWalledAndHasItsEvents) {
    std::string folder = writer::MakeTempFolder("zandor-demo");
    writer::WriteDemoMaps(folder);
    TOrvMap map(0);
    TFileStream file(folder + "Map0001.omu");
    map.LoadUnit(file);
    // The map is already in memory. Removing the folder before the checks cleans up even when an
    // ASSERT ends the test early.
    writer::RemoveFolder(folder);

    EXPECT_GE(map.width, 20);
    EXPECT_GE(map.height, 15);
    EXPECT_EQ(map.lowerLayer.GetTile(0, 0), writer::kDemoWall);
    EXPECT_EQ(map.lowerLayer.GetTile(5, 5), writer::kDemoGrass);
    ASSERT_EQ(map.events.Count(), 2);
    const TOrvEventItem& villager = map.events.ById(2);
    ASSERT_EQ(villager.pages.Count(), 2);
    EXPECT_EQ(villager.pages.ById(1).commands.Items(0).code, writer::kCmdShowMessage);
    EXPECT_EQ(villager.pages.ById(2).condition.flags, TOrvEventCondition::cfSwitch1);
    const TOrvEventScriptList& sign = map.events.ById(1).pages.ById(1).commands;
    EXPECT_EQ(sign.Items(sign.Count() - 1).code, writer::kCmdEnd);
}
