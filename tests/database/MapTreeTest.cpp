/*
 * Checks that the map tree survives saving and loading, that area rectangles are half open, and
 * that bad input raises the expected exception or message. A tree holds its nodes, a separate
 * display order pointing at them, an active node and start positions. The order is stored as node
 * ids, so loading has to resolve each id against the node list.
 */
#include <gtest/gtest.h>

#include "database/OD_MapTree.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/writer/GameWriter.h"

using namespace dbtest;

namespace {

void LoadBytes(TOrvMapTree& tree, const std::vector<uint8_t>& bytes) {
    TMemoryStream s(bytes);
    tree.LoadTree(s);
}

} // namespace

TEST(MapTree, RoundTripsNodesOrderAndStartPositions) {
    TOrvMapTree tree;
    writer::BuildSimpleMapTree(tree, 4, 7);
    TOrvMapTreeItem* area = tree.GetOrCreate(2);
    area->parentId = 1;
    area->kind = 2;
    area->area = {2, 3, 5, 6};
    area->encounterSteps = 40;
    area->encounters.GetOrCreate(1)->monsterGroupId = 3;
    area->encounters.GetOrCreate(2);
    area->musicSetting = 2;
    area->music.fileName = "Town";
    area->saveSetting = 2;
    // Creating a node does not place it in the order; without this line order would hold two
    // entries, not three.
    tree.order.push_back(area);
    // The arguments are index, map, x and y. Indexes run from 0 to 3, and reading the map of one
    // outside that range gives 0.
    tree.startPositions.Set(3, 1, 9, 10);
    auto bytes = writer::MapTreeBytes(tree);

    TOrvMapTree back;
    LoadBytes(back, bytes);
    ASSERT_EQ(back.Count(), 3);
    ASSERT_EQ(back.order.size(), 3u);
    EXPECT_EQ(back.order[2]->id, 2);
    EXPECT_EQ(back.activeNode, 1);
    const TOrvMapTreeItem& a = back.ById(2);
    EXPECT_TRUE(a.IsArea());
    EXPECT_EQ(a.encounterSteps, 40);
    EXPECT_EQ(a.encounters.Find(1)->monsterGroupId, 3);
    EXPECT_EQ(a.encounters.Find(2)->monsterGroupId, 1);
    EXPECT_EQ(a.music.fileName, "Town");
    EXPECT_EQ(a.saveSetting, 2);
    EXPECT_EQ(back.ById(1).encounterSteps, 25);
    EXPECT_EQ(back.startPositions.GetMap(0), 1);
    EXPECT_EQ(back.startPositions.GetX(0), 4);
    EXPECT_EQ(back.startPositions.GetY(3), 10);
    EXPECT_EQ(back.startPositions.GetMap(4), 0);
    EXPECT_EQ(back.startPositions.GetMap(-1), 0);
    EXPECT_EQ(writer::MapTreeBytes(back), bytes);
}

TEST(MapTree, AreaRectangleExcludesRightAndBottom) {
    // Left, top, right, bottom: columns 2 to 4 and rows 3 to 5 are inside, 9 cells.
    TOrvAreaRect r{2, 3, 5, 6};
    EXPECT_TRUE(r.Contains(2, 3));
    EXPECT_TRUE(r.Contains(4, 5));
    EXPECT_FALSE(r.Contains(5, 3));
    EXPECT_FALSE(r.Contains(2, 6));
    EXPECT_FALSE(r.Contains(1, 4));
}

TEST(MapTree, FailuresRaiseTheirMessages) {
    TOrvMapTree tree;
    writer::BuildSimpleMapTree(tree, 0, 0);
    auto good = writer::MapTreeBytes(tree);

    EXPECT_EQ(MessageOf([&] { LoadBytes(tree, PackedText("OrvMapTre")); }),
              "Event script referenced a \"shigunichi\" that does not exist.");

    // The order list names node 9, which the node list lacks.
    TOrvMapTree orphan;
    writer::BuildSimpleMapTree(orphan, 0, 0);
    // SaveToStream writes just the node list, so the header and the order are added by hand: a
    // count of 3, then ids 0, 1 and 9.
    TMemoryStream s;
    WritePackedString(s, "OrvMapTree");
    orphan.SaveToStream(s);
    WritePackedInt(s, 3);
    for (int id : {0, 1, 9})
        WritePackedInt(s, id);
    WritePackedInt(s, 1);
    s.WriteByte(0);
    EXPECT_EQ(MessageOf([&] { LoadBytes(tree, s.Bytes()); }),
              "Event script referenced a map that does not exist.");

    // Every proper prefix must fail, from the empty file to one byte short. The same tree is
    // reused throughout, so a failed load must leave it fit for another.
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(LoadBytes(tree, cut), EReadError) << n;
    }
    EXPECT_THROW(tree.LoadFromFile("/nonexistent/Zandor_RT.omt"), EFOpenError);
}
