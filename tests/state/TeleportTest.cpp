/*
 * Drives the teleport list through its public calls and compares whole lists by their ids and
 * whole saves by their bytes. Entry 0 is the escape point: a new list already has it and it stays
 * first, while the destinations follow in rising id order. Setting, removing and loading must all
 * keep that order.
 */
#include "state/OGD_Teleport.h"
#include "tests/state/StateFixture.h"
#include "tests/support/DatabaseTestUtil.h"

namespace {

std::vector<int32_t> Ids(const TOrvgTeleport& t) {
    std::vector<int32_t> ids;
    for (int i = 0; i < t.Count(); ++i)
        ids.push_back(t.GetByIndex(i)->id);
    return ids;
}

std::vector<uint8_t> Saved(TOrvgTeleport& t) {
    return dbtest::ListBytes(t);
}

TEST(Teleport, ANewGameHoldsOnlyTheEmptyEscapePoint) {
    TOrvgTeleport t;
    ASSERT_EQ(t.Count(), 1);
    EXPECT_EQ(t.GetEscapePoint()->id, 0);
    EXPECT_EQ(t.GetEscapePoint()->mapId, 0);
    EXPECT_EQ(t.GetByIndex(1), nullptr);
    EXPECT_EQ(t.GetByIndex(-1), nullptr);
}

TEST(Teleport, DestinationsKeepMapOrderAndTheirIds) {
    TOrvgTeleport t;
    t.SetDestination(8, 1, 2, false, 0);
    t.SetDestination(3, 4, 5, true, 7);
    t.SetDestination(12, 6, 7, false, 0);
    EXPECT_EQ(Ids(t), (std::vector<int32_t>{0, 3, 8, 12}));
    // Id 8 is already present, so this overwrites that entry in place, and its mapId stays equal
    // to its id.
    t.SetDestination(8, 9, 9, true, 2);
    EXPECT_EQ(Ids(t), (std::vector<int32_t>{0, 3, 8, 12}));
    EXPECT_EQ(t.Find(8)->x, 9);
    EXPECT_EQ(t.Find(8)->mapId, 8);
    EXPECT_TRUE(t.Find(8)->setSwitch);

    t.Remove(8);
    EXPECT_EQ(Ids(t), (std::vector<int32_t>{0, 3, 12}));
    t.SetDestination(12, 1, 1, false, 0);
    EXPECT_EQ(Ids(t), (std::vector<int32_t>{0, 3, 12}));
    t.Remove(99);
    t.Remove(0);
    // Ids of 0 and below are refused here, so the escape point's x is still 0 afterwards and not
    // 5.
    t.SetDestination(0, 5, 5, false, 0);
    t.SetDestination(-4, 5, 5, false, 0);
    EXPECT_EQ(Ids(t), (std::vector<int32_t>{0, 3, 12}));
    EXPECT_EQ(t.GetEscapePoint()->x, 0);
}

TEST(Teleport, EveryChunkSurvivesSaveAndLoadAndTheEscapePointReturns) {
    TOrvgTeleport t;
    TOrvgTeleportItem* escape = t.GetEscapePoint();
    escape->mapId = 4;
    escape->x = 10;
    escape->y = 11;
    escape->setSwitch = true;
    escape->switchId = 12;
    t.SetDestination(5, 6, 7, true, 8);
    std::vector<uint8_t> bytes = Saved(t);

    TOrvgTeleport copy;
    TMemoryStream in(bytes);
    copy.LoadFromStream(in);
    EXPECT_EQ(Saved(copy), bytes);
    EXPECT_EQ(copy.GetEscapePoint()->switchId, 12);
    EXPECT_EQ(copy.Find(5)->y, 7);

    // A save without the escape point, and one with an item below it.
    for (int32_t id : {5, -3}) {
        // A count of 1, one id and a closing 0 byte make a save whose item has no fields. Loading
        // id 5 gives {0, 5} and loading -3 gives {0}; in both cases the escape point starts
        // afresh.
        TMemoryStream s;
        WritePackedInt(s, 1);
        WritePackedInt(s, id);
        s.WriteByte(0);
        TMemoryStream raw(s.TakeBytes());
        copy.LoadFromStream(raw);
        EXPECT_EQ(Ids(copy), (id > 0 ? std::vector<int32_t>{0, 5} : std::vector<int32_t>{0})) << id;
        EXPECT_EQ(copy.GetEscapePoint()->mapId, 0);
    }
}

} // namespace
