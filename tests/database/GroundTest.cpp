/*
 * Checks the records for terrains, attributes and conditions: their defaults, their saved bytes
 * and a full trip through a database file. The rule behind most cases is that a value equal to its
 * default is left out when saved and filled in again on load. For conditions that default depends
 * on the id, so a record has to be loaded under the id it was saved with. Some one-byte fields and
 * nested records are written even at their defaults.
 */
#include <gtest/gtest.h>

#include "database/DataBaseObj.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/MapWriter.h"

using namespace dbtest;

TEST(Ground, AbsentChunksGiveTheDefaults) {
    TOrvGroundItem t(1);
    // The fields are moved off their defaults first, so the checks below cannot pass on values the
    // constructor left behind.
    t.encounterRate = 0;
    t.flyingPasses = t.flyingLands = false;
    t.firstStrikeChance = t.layout48 = 0;
    t.stepSound.fileName = "Step";
    // The record is just its terminator, so everything checked afterwards comes from the load's
    // own defaults.
    LoadRecord(t, {0});
    EXPECT_EQ(t.damage, 0);
    EXPECT_EQ(t.encounterRate, 100);
    EXPECT_FALSE(t.vehicle1Passes);
    EXPECT_TRUE(t.flyingPasses);
    EXPECT_TRUE(t.flyingLands);
    EXPECT_EQ(t.stepSound.fileName, TOrvSound().fileName);
    EXPECT_EQ(t.firstStrikeChance, 15);
    EXPECT_EQ(t.backAttackChance, 10);
    EXPECT_EQ(t.surroundChance, 10);
    EXPECT_EQ(t.surroundedChance, 5);
    EXPECT_EQ(t.layout46, 120);
    EXPECT_EQ(t.layout47, 392);
    EXPECT_EQ(t.layout48, 16000);
}

TEST(Ground, AttributeRatesByRank) {
    TOrvAttribItem a(1);
    // Ranks 0 to 4 index the rate table. Ranks 5 and -1 lie outside it and give 0, the same number
    // as the default rate of rank 4.
    const std::pair<int, int32_t> cases[] = {{0, 300}, {1, 200}, {2, 100}, {3, 50}, {4, 0}, {5, 0}, {-1, 0}};
    for (auto [rank, rate] : cases)
        EXPECT_EQ(a.GetRate(rank), rate) << rank;
}

TEST(Ground, KnockedOutConditionHasItsOwnDefaults) {
    TOrvStatusItem ko(1), other(2);
    EXPECT_EQ(ko.priority, 100);
    EXPECT_EQ(ko.restriction, 1);
    EXPECT_EQ(ko.lasting, 1);
    EXPECT_EQ(ko.color, 5);
    EXPECT_EQ(other.priority, 50);
    EXPECT_EQ(other.restriction, 0);
    EXPECT_EQ(other.color, 6);
    EXPECT_EQ(other.hitRateLimit, 100);
    EXPECT_EQ(other.battlePose, 6);
    EXPECT_EQ(other.GetHoldChance(1), 80);
    // Hold chances exist for five ranks. A rank beyond them gives 0 and does not raise.
    EXPECT_EQ(other.GetHoldChance(7), 0);
    // Defaults written under the id's own values read back unchanged.
    TOrvStatusItem back(1);
    // The colour 5 and priority 100 equal the defaults of id 1 and are not in the saved bytes.
    // Loaded under id 2, the same bytes would give 6 and 50.
    LoadRecord(back, SaveRecord(ko));
    EXPECT_EQ(back.color, 5);
    EXPECT_EQ(back.priority, 100);
}

TEST(Ground, KnockedOutConditionDropsTwoMessagesOnLoad) {
    // The same four texts are stored for both ids. Only condition 1 comes back without messages 53
    // and 54; 51 and 55 show that the rule does not reach the others.
    for (int32_t id : {1, 2}) {
        TOrvStatusItem s(id);
        s.message51 = "a";
        s.message53 = "b";
        s.message54 = "c";
        s.message55 = "d";
        TOrvStatusItem back(id);
        LoadRecord(back, SaveRecord(s));
        EXPECT_EQ(back.message51, "a");
        EXPECT_EQ(back.message53, id == 1 ? "" : "b");
        EXPECT_EQ(back.message54, id == 1 ? "" : "c");
        EXPECT_EQ(back.message55, "d");
    }
}

TEST(Ground, EveryChunkOfTheThreeTablesRoundTripsThroughTheDatabase) {
    // There is no fixture here. The Db pointers are used only once db exists, and they reach its
    // tables.
    TOrvDataBase db;
    writer::BuildDemoTerrains(*DbTerrains);
    TOrvGroundItem& t = DbTerrains->ById(2);
    // From here on fields get values that differ from their defaults, and mostly from each other,
    // so a lost or swapped chunk changes the result.
    t.damage = -5;
    t.vehicle1Passes = t.vehicle2Passes = true;
    t.bushDepth = 12;
    t.stepSound.fileName = "Crunch";
    t.soundOnlyOnDamage = true;
    t.backgroundKind = 1;
    t.frame1File = "Sea";
    t.frame1ScrollH = t.frame1ScrollV = true;
    t.frame1SpeedH = -2;
    t.frame1SpeedV = 3;
    t.frame2On = true;
    t.frame2File = "Clouds";
    t.frame2ScrollH = t.frame2ScrollV = true;
    t.frame2SpeedH = 4;
    t.frame2SpeedV = 5;
    t.specialStarts = 15;
    t.firstStrikeChance = 1;
    t.backAttackChance = 2;
    t.surroundChance = 3;
    t.surroundedChance = 4;
    t.unused45 = 6;
    t.layout46 = 7;
    t.layout47 = 8;
    t.layout48 = 9;

    DbAttributes->SetCount(2);
    TOrvAttribItem& a = DbAttributes->ById(2);
    a.name = "Fire";
    a.kind = 1;
    // The rates become 1, 11, 21, 31 and 41, so the check on rank 4 further down expects 41.
    for (int i = 0; i < 5; ++i)
        a.rates[i] = 10 * i + 1;

    DbConditions->SetCount(2);
    TOrvStatusItem& c = DbConditions->ById(2);
    c.name = "Poison";
    c.lasting = 1;
    c.color = 3;
    c.priority = 40;
    c.restriction = 2;
    // The chances fall from 90 to 86, so each rank can be told apart.
    for (int i = 0; i < 5; ++i)
        c.holdChances[i] = 90 - i;
    c.recoveryTurns = 2;
    c.recoveryChance = 30;
    c.hitCureChance = 20;
    c.paramChange = 1;
    c.changesAttack = c.changesDefence = c.changesSpirit = c.changesAgility = true;
    c.hitRateLimit = 50;
    c.evadesAttacks = c.reflectsSkills = c.lockedEquipment = true;
    c.battlePose = 9;
    c.restrictsByAttack = c.restrictsBySpirit = true;
    c.attackInfluenceLimit = 3;
    c.spiritInfluenceLimit = 4;
    c.hpEffect = 1;
    c.spEffect = 2;
    c.message51 = "m1";
    c.message52 = "m2";
    c.message53 = "m3";
    c.message54 = "m4";
    c.message55 = "m5";
    c.hpTurnPercent = 5;
    c.hpTurnAmount = 6;
    c.hpMapSteps = 7;
    c.hpMapAmount = 8;
    c.spTurnPercent = 9;
    c.spTurnAmount = 10;
    c.spMapSteps = 11;
    c.spMapAmount = 12;
    // The tables are recorded before the Reset, one by one, so a mismatch points to the table that
    // caused it.
    Bytes tables[] = {ListBytes(*DbTerrains), ListBytes(*DbAttributes), ListBytes(*DbConditions)};
    Bytes bytes = writer::DatabaseBytes(db);

    // Empties the tables of the values set above; otherwise a load that skipped a chunk could
    // still pass.
    db.Reset();
    TMemoryStream s(bytes);
    db.LoadFromStream(s);
    EXPECT_EQ(ListBytes(*DbTerrains), tables[0]);
    EXPECT_EQ(ListBytes(*DbAttributes), tables[1]);
    EXPECT_EQ(ListBytes(*DbConditions), tables[2]);
    const TOrvGroundItem& bt = DbTerrains->ById(2);
    EXPECT_EQ(bt.damage, -5);
    EXPECT_EQ(bt.bushDepth, 12);
    EXPECT_EQ(bt.stepSound.fileName, "Crunch");
    EXPECT_EQ(bt.frame2File, "Clouds");
    EXPECT_EQ(bt.layout48, 9);
    EXPECT_EQ(DbTerrains->ById(1).name, "Grass");
    EXPECT_EQ(DbAttributes->ById(2).GetRate(4), 41);
    EXPECT_EQ(DbAttributes->ById(2).kind, 1);
    const TOrvStatusItem& bc = DbConditions->ById(2);
    EXPECT_EQ(bc.restriction, 2);
    EXPECT_EQ(bc.GetHoldChance(4), 86);
    EXPECT_EQ(bc.message54, "m4");
    EXPECT_EQ(bc.spMapAmount, 12);
    // Condition 1 was only created by SetCount and not edited. It must still have the priority of
    // its own id after the load.
    EXPECT_EQ(DbConditions->ById(1).priority, 100);

    // Each table holds ids 1 and 2 after the load, so 3 is just past the end and 0 is no id at
    // all.
    EXPECT_EQ(MessageOf([] { DbTerrains->ById(3); }), LoadResString(msg::TerrainMissing));
    EXPECT_EQ(MessageOf([] { DbAttributes->ById(0); }), LoadResString(msg::AttributeMissing));
    EXPECT_EQ(MessageOf([] { DbConditions->ById(3); }), LoadResString(msg::ConditionMissing));
}

TEST(Ground, DefaultRecordsWriteTheirFixedBytesAndSubRecordsOnly) {
    TOrvSound sound;
    Bytes soundBytes = SaveRecord(sound);
    // Chunk 11 is written although its value is 0, and chunk 15 holds the nested sound record. The
    // sound's length is put in as one byte, which is right only while that record stays below 128
    // bytes.
    Bytes terrain = {11, 1, 0, 15, static_cast<uint8_t>(soundBytes.size())};
    terrain.insert(terrain.end(), soundBytes.begin(), soundBytes.end());
    terrain.push_back(0);
    TOrvGroundItem t(3);
    EXPECT_EQ(SaveRecord(t), terrain);
    TOrvAttribItem a(3);
    EXPECT_EQ(SaveRecord(a), (Bytes{2, 1, 0, 0}));
    TOrvStatusItem ko(1), other(2);
    // Chunk 2 holds lasting and chunk 5 restriction. Both are written in either state, and colour
    // and priority are missing because they match the id's defaults.
    EXPECT_EQ(SaveRecord(ko), (Bytes{2, 1, 1, 5, 1, 1, 0}));
    EXPECT_EQ(SaveRecord(other), (Bytes{2, 1, 0, 5, 1, 0, 0}));

    // The other condition's colour and priority are written for condition 1, and the reverse.
    ko.color = 6;
    ko.priority = 50;
    other.color = 5;
    other.priority = 100;
    // Chunk 3 is the colour and chunk 4 the priority. A save that compared with one common default
    // for all ids would leave them out for one of the two conditions.
    EXPECT_EQ(SaveRecord(ko), (Bytes{2, 1, 1, 3, 1, 6, 4, 1, 50, 5, 1, 1, 0}));
    EXPECT_EQ(SaveRecord(other), (Bytes{2, 1, 0, 3, 1, 5, 4, 1, 100, 5, 1, 0, 0}));
}
