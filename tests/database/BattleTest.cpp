#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/writer/GameWriter.h"

using namespace dbtest;

namespace {

// The database chunk of the battle settings.
constexpr int32_t kBattleChunk = 29;

using BattleSettings = DatabaseFixture;

TEST_F(BattleSettings, DefaultsWhenChunksAreAbsent) {
    DbBattleSettings->layout = 2;
    DbBattleSettings->commands.GetOrCreate(4);
    LoadDatabase(db, DatabaseWith(kBattleChunk, {0}));
    const TOrvBattle& b = *DbBattleSettings;
    ASSERT_EQ(b.commands.Count(), 1);
    EXPECT_EQ(b.commands.ById(1).name, "");
    EXPECT_EQ(b.commands.ById(1).kind, TOrvBattleCMDItem::ckAttack);
    EXPECT_EQ(b.placement, 0);
    EXPECT_EQ(b.surviveDefeat, 0);
    EXPECT_EQ(b.layout, 0);
    EXPECT_TRUE(b.unread9);
    EXPECT_EQ(b.defeatCommonEvent, 1);
    EXPECT_FALSE(b.translucentWindows);
    EXPECT_FALSE(b.defeatTransfer);
    EXPECT_EQ(b.defeatMapId, 1);
    EXPECT_EQ(b.defeatFacing, 0);
    // Only the command list is written: one command whose name is written even when empty.
    EXPECT_EQ(SaveRecord(*DbBattleSettings), (Bytes{10, 5, 1, 1, 1, 0, 0, 0}));
}

TEST_F(BattleSettings, EveryFieldRoundTripsThroughTheDatabase) {
    TOrvBattle& b = *DbBattleSettings;
    b.placement = 1;
    b.surviveDefeat = 1;
    b.unread6 = 3;
    b.layout = 2;
    b.unread9 = false;
    b.commands.Clear();
    const char* names[] = {"Fight", "Magic", "Sword", "Guard", "Item", "Run", "Call"};
    for (int i = 0; i < 7; ++i) {
        TOrvBattleCMDItem* c = b.commands.Add();
        c->name = names[i];
        c->kind = i;
    }
    b.defeatCommonEvent = 12;
    b.smallWindows = 1;
    b.translucentWindows = true;
    b.defeatTransfer = true;
    b.defeatMapId = 4;
    b.defeatX = 17;
    b.defeatY = 9;
    b.defeatFacing = 3;
    Bytes first = writer::DatabaseBytes(db);

    LoadDatabase(db, first);
    const TOrvBattle& r = *DbBattleSettings;
    EXPECT_EQ(r.placement, 1);
    EXPECT_EQ(r.surviveDefeat, 1);
    EXPECT_EQ(r.unread6, 3);
    EXPECT_EQ(r.layout, 2);
    EXPECT_FALSE(r.unread9);
    ASSERT_EQ(r.commands.Count(), 7);
    EXPECT_EQ(r.commands.Items(6).name, "Call");
    EXPECT_EQ(r.commands.ById(3).kind, TOrvBattleCMDItem::ckSkillKind);
    EXPECT_EQ(r.defeatCommonEvent, 12);
    EXPECT_EQ(r.smallWindows, 1);
    EXPECT_TRUE(r.translucentWindows);
    EXPECT_TRUE(r.defeatTransfer);
    EXPECT_EQ(r.defeatMapId, 4);
    EXPECT_EQ(r.defeatX, 17);
    EXPECT_EQ(r.defeatY, 9);
    EXPECT_EQ(r.defeatFacing, 3);

    EXPECT_EQ(ResavedDatabaseBytes(db), first);
}

TEST_F(BattleSettings, SurvivingDefeatLiesUnderTwoChunks) {
    for (int chunk : {4, 15}) {
        LoadDatabase(db, DatabaseWith(kBattleChunk, {static_cast<uint8_t>(chunk), 1, 1, 0}));
        EXPECT_EQ(DbBattleSettings->surviveDefeat, 1) << chunk;
    }
    // Both chunks are written; the later one wins on reading.
    EXPECT_EQ(SaveRecord(*DbBattleSettings), (Bytes{4, 1, 1, 10, 5, 1, 1, 1, 0, 0, 15, 1, 1, 0}));
    LoadDatabase(db, DatabaseWith(kBattleChunk, {4, 1, 1, 15, 1, 0, 0}));
    EXPECT_EQ(DbBattleSettings->surviveDefeat, 0);
}

TEST_F(BattleSettings, MissingCommandsRaiseTheCommandMessage) {
    const TOrvBattleCMD& commands = DbBattleSettings->commands;
    for (auto lookup :
         {+[](const TOrvBattleCMD& c) { c.ById(2); }, +[](const TOrvBattleCMD& c) { c.ById(0); },
          +[](const TOrvBattleCMD& c) { c.Items(1); }, +[](const TOrvBattleCMD& c) { c.Items(-1); }}) {
        EXPECT_EQ(MessageOf([&] { lookup(commands); }),
                  "Event script referenced a battle command that does not exist.");
    }
}

struct Placement {
    int startKind, formation, terrain, n, i, extra; // extra: hero offset or enemy half width
    int x, y;
};

// Positions worked out by hand from the layout tables; sin(0.392) x 120 = 45.8, sin(0.196) x 120 = 23.4.
TEST_F(BattleSettings, HeroPositions) {
    const Placement cases[] = {
        {0, 0, 0, 1, 0, 0, 288, 134},  // normal, one hero in the middle
        {0, 0, 0, 1, 0, 24, 264, 134}, // front row offset
        {0, 2, 0, 1, 0, 0, 284, 143},  // formation 2: wider and lower
        {0, 0, 0, 4, 1, 0, 286, 127},  // spread 0.33
        {1, 0, 0, 2, 1, 0, 296, 157},  // first strike places like normal
        {2, 0, 0, 1, 0, 24, 32, 134},  // back attack: the other side
        {3, 0, 0, 2, 0, 0, 280, 134},  // surrounding: position 0 on the right, split spread for y
        {3, 0, 0, 2, 1, 0, 24, 134},   // position 1 on the left
        {4, 0, 0, 3, 2, 24, 148, 157}, // surrounded: the middle
        {0, 0, 0, 9, 8, 0, 280, 112},  // beyond the tables: spread 0
        {0, 0, 0, 0, 0, 0, 280, 112},
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.startKind << " n " << c.n << " i " << c.i);
        EXPECT_EQ(DbBattleSettings->GetBattlerX(c.startKind, c.formation, c.terrain, c.n, c.i, c.extra), c.x);
        EXPECT_EQ(DbBattleSettings->GetBattlerY(c.startKind, c.formation, c.terrain, c.n, c.i), c.y);
    }
}

TEST_F(BattleSettings, EnemyPositions) {
    const Placement cases[] = {
        {0, 0, 0, 2, 0, 10, 26, 112},  // normal: left side
        {0, 0, 0, 2, 1, 10, 58, 157},  // odd position one column further in
        {2, 0, 0, 2, 0, 10, 294, 112}, // back attack: mirrored
        {2, 0, 0, 2, 1, 10, 262, 157},
        {3, 0, 0, 2, 0, 10, 144, 112}, // surrounded by the party: about the centre
        {3, 0, 0, 2, 1, 10, 176, 157},
        {4, 0, 0, 2, 0, 10, 278, 112}, // pincer without a terrain keeps the plain spread
        {4, 0, 0, 2, 1, 10, 26, 157},
        {4, 0, 1, 2, 0, 10, 278, 142}, // with a terrain the split spread
        {4, 0, 1, 2, 1, 10, 26, 142},
        {0, 0, 1, 1, 0, 0, 8, 142}, // terrain 1 holds the default layout values
    };
    for (const Placement& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "kind " << c.startKind << " terrain " << c.terrain << " i " << c.i);
        EXPECT_EQ(DbBattleSettings->GetBattlerScreenX(c.startKind, c.formation, c.terrain, c.n, c.i, c.extra),
                  c.x);
        EXPECT_EQ(DbBattleSettings->GetBattlerScreenY(c.startKind, c.formation, c.terrain, c.n, c.i), c.y);
    }
}

TEST_F(BattleSettings, TerrainLayoutValues) {
    TOrvGroundItem* t = DbTerrains->GetOrCreate(2);
    t->layout46 = 100;
    t->layout47 = 0;
    t->layout48 = 20000;
    EXPECT_EQ(DbBattleSettings->GetBattlerX(0, 2, 2, 1, 0, 0), 286);
    EXPECT_EQ(DbBattleSettings->GetBattlerY(0, 2, 2, 1, 0), 100);
    EXPECT_EQ(DbBattleSettings->GetBattlerScreenX(0, 0, 2, 1, 0, 0), 10);
    EXPECT_THROW(DbBattleSettings->GetBattlerX(0, 0, 3, 1, 0, 0), Exception);
}

TEST(BattleFacings, ByStartKind) {
    // Per start kind 0 to 4: facing of positions 0 and 1.
    const int a[5][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 1}, {0, 0}};
    const int b[5][2] = {{0, 0}, {0, 0}, {1, 1}, {0, 1}, {0, 1}};
    const int c[5][2] = {{0, 0}, {1, 1}, {1, 1}, {1, 1}, {1, 0}};
    const int d[5][2] = {{0, 0}, {0, 0}, {1, 1}, {1, 0}, {1, 0}};
    for (int kind = 0; kind < 5; ++kind)
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << " i " << i);
            EXPECT_EQ(TOrvBattle::GetPositionA(kind, i), a[kind][i]);
            EXPECT_EQ(TOrvBattle::GetPositionB(kind, i), b[kind][i]);
            EXPECT_EQ(TOrvBattle::GetPositionC(kind, i), c[kind][i]);
            EXPECT_EQ(TOrvBattle::GetPositionD(kind, i), d[kind][i]);
        }
}

} // namespace
