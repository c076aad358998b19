// Moving the party to a teleport destination or the escape point.
#include <gtest/gtest.h>

#include <string>

#include "database/OD_MapTree.h"
#include "scenes/OS_Menu.h"
#include "state/OGD_Teleport.h"
#include "tests/state/MapCharsFixture.h"

namespace {

// Map 5 on disk; tree node 2 is an area on map 5.
class TeleportDestination : public MapCharsTest {
  protected:
    // The base fixture comes first, as it provides the folder and the game objects used here. The
    // map is written to disk because the teleport has to load it.
    void SetUp() override {
        MapCharsTest::SetUp();
        TOrvMap map(5);
        writer::InitMap(map, 30, 20);
        writer::WriteMap(folder, map);
        MapTree->GetOrCreate(0);
        MapTree->GetOrCreate(5);
        TOrvMapTreeItem& area = *MapTree->GetOrCreate(2);
        area.kind = 2;
        area.parentId = 5;
        refreshes = 0;
        switchAtRefresh = false;
        // Keeps the switch as the latest refresh saw it, which shows whether the pages were
        // checked after the switch was set. The counters are static, so they are reset for each
        // test.
        CharacterLinks.refreshEventPages = [] {
            ++refreshes;
            switchAtRefresh = GameSystem->GetSwitch(9);
        };
    }
    void TearDown() override {
        // Removed so that later tests do not call into this one's counters.
        CharacterLinks.refreshEventPages = nullptr;
        MapCharsTest::TearDown();
    }
    // All destinations lead to (7, 3) and name switch 9; the flag decides whether it is turned on.
    static TOrvgTeleportItem Destination(int32_t mapId, bool setSwitch) {
        TOrvgTeleportItem d(mapId);
        d.mapId = mapId;
        d.x = 7;
        d.y = 3;
        d.setSwitch = setSwitch;
        d.switchId = 9;
        return d;
    }

    static inline int refreshes = 0;
    static inline bool switchAtRefresh = false;
};

TEST_F(TeleportDestination, AnAreaLeadsToItsParentMapFacingDown) {
    Vehicle1->MapId = 1;
    Vehicle1->X = 5;
    Vehicle1->Y = 5;
    P().Aboard = true;
    P().VehicleKind = 1;
    // Starts with another direction, so that the expected 2 must come from the teleport.
    P().Direction = P().Facing = 4;
    // Node 2 is the area, so the party must arrive on its parent, map 5.
    TeleportToDestination(Destination(2, true));
    EXPECT_EQ(CurrentMap->id, 5);
    EXPECT_EQ(P().MapId, 5);
    EXPECT_EQ(P().X, 7);
    EXPECT_EQ(P().Y, 3);
    EXPECT_EQ(P().Direction, 2);
    EXPECT_EQ(P().Facing, 2);
    // The vehicle is left before the move, so it stays behind.
    EXPECT_FALSE(P().Aboard);
    EXPECT_EQ(Vehicle1->MapId, 1);
    EXPECT_TRUE(GameSystem->GetSwitch(9));
    EXPECT_GE(refreshes, 1);
    EXPECT_TRUE(switchAtRefresh) << "the pages are checked again after the switch";
}

TEST_F(TeleportDestination, AMapTurnsNoSwitchWithoutTheFlag) {
    TeleportToDestination(Destination(5, false));
    EXPECT_EQ(CurrentMap->id, 5);
    EXPECT_EQ(P().X, 7);
    EXPECT_FALSE(GameSystem->GetSwitch(9));
    EXPECT_GE(refreshes, 1);
}

TEST_F(TeleportDestination, AMapTheTreeLacksRaises) {
    try {
        TeleportToDestination(Destination(40, false));
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "Event script referenced a map that does not exist.");
    }
    // The error is raised before anything moves: the party's old map is still the current one.
    EXPECT_EQ(CurrentMap->id, 1);
}

} // namespace
