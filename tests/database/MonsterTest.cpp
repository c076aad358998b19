/*
 * Checks loading, saving and the derived values of monsters, including their action list and their
 * condition and attribute ranks. Hand-built records cover absent, short and malformed chunks, and
 * one test sends a fully filled monster through a written and reloaded database. The rank lists
 * depend on shared state: saving a monster cuts them by the sizes of DbConditions and
 * DbAttributes, so tests that save filled lists set those counts first. Saving also changes the
 * monster itself, which is why the order of copying, saving and checking matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/writer/GameWriter.h"

using namespace dbtest;

namespace {

using Monsters = DatabaseFixture;

TEST_F(Monsters, DefaultsWhenChunksAreAbsent) {
    TOrvMonsterItem monster(1);
    // These values differ from the defaults, so the checks below show that an empty record
    // overwrites them. The cleared action list must come back with one action, and the two
    // condition ranks must be gone.
    monster.maxHp = 1;
    monster.dropChance = 0;
    monster.actions.Clear();
    monster.SetConditionRankCount(2);
    LoadRecord(monster, {0});
    EXPECT_EQ(monster.hue, 0);
    for (int32_t v :
         {monster.maxHp, monster.maxSp, monster.attack, monster.defence, monster.spirit, monster.agility})
        EXPECT_EQ(v, 10);
    EXPECT_EQ(monster.dropItem, 0);
    EXPECT_EQ(monster.dropChance, 100);
    EXPECT_FALSE(monster.criticalHits);
    EXPECT_EQ(monster.criticalRate, 30);
    EXPECT_EQ(monster.GetHitRate(), 90);
    EXPECT_EQ(monster.conditionRankCount, 0);
    // With an empty list the getters fall back to a default rank, and the two lists differ in it:
    // 1 for conditions and 2 for attributes.
    EXPECT_EQ(monster.GetConditionRank(1), 1);
    EXPECT_EQ(monster.GetAttributeRank(1), 2);

    // Without an action list the monster attacks every turn.
    ASSERT_EQ(monster.actions.Count(), 1);
    const TOrvMonsterActItem& act = *monster.actions.Items(0);
    EXPECT_EQ(act.id, 1);
    EXPECT_EQ(act.kind, TOrvMonsterActItem::akBasic);
    EXPECT_EQ(act.basic, TOrvMonsterActItem::baAttack);
    EXPECT_EQ(act.condition, TOrvMonsterActItem::acAlways);
    EXPECT_EQ(act.rating, 50);
    EXPECT_EQ(act.skillId, 1);
    EXPECT_EQ(act.transformId, 1);
    EXPECT_EQ(act.conditionSwitch, 1);
    EXPECT_EQ(act.switchOnId, 1);
    EXPECT_EQ(act.switchOffId, 1);

    // Both rank blocks and the action list, whose action writes its three one-byte fields.
    EXPECT_EQ(SaveRecord(monster), (Bytes{32, 0, 34, 0, 42, 12, 1, 1, 1, 1, 0, 2, 1, 0, 5, 1, 0, 0, 0}));
}

TEST_F(Monsters, EveryFieldRoundTripsThroughTheDatabase) {
    // Four conditions and four attributes leave room for the three and two ranks set below. With
    // smaller tables saving would cut the lists, and the rank checks after loading would fail.
    // Neither list ends in its own default rank either, so nothing is trimmed from its end.
    DbConditions->SetCount(4);
    DbAttributes->SetCount(4);
    DbMonsters->Clear();
    TOrvMonsterItem& m = *DbMonsters->GetOrCreate(3);
    m.name = "Slime";
    m.graphic = "Slime1";
    m.hue = 120;
    m.maxHp = 300;
    m.maxSp = 0;
    m.attack = 25;
    m.defence = 8;
    m.spirit = 4;
    m.agility = 999;
    m.translucent = true;
    m.experience = 40;
    m.money = 15;
    m.dropItem = 2;
    m.dropChance = 35;
    m.criticalHits = true;
    m.criticalRate = 5;
    m.missesOften = true;
    m.floats = true;
    SetCountedList(m.conditionRanks, m.conditionRankCount, {0, 1, 4});
    SetCountedList(m.attributeRanks, m.attributeRankCount, {4, 0});
    // A new monster already has action 1, so id 2 is added behind it. After loading, the list
    // therefore holds two actions, and the first still has the default rating 50.
    TOrvMonsterActItem& a = *m.actions.GetOrCreate(2);
    a.kind = TOrvMonsterActItem::akSkill;
    a.basic = TOrvMonsterActItem::baEscape;
    a.skillId = 6;
    // The basic action and the transformation target are set although the kind is a skill. Fields
    // that do not belong to the chosen kind must survive saving as well.
    a.transformId = 4;
    a.condition = TOrvMonsterActItem::acHpPercent;
    a.conditionA = 10;
    a.conditionB = 50;
    a.conditionSwitch = 7;
    a.switchOnAfter = true;
    a.switchOnId = 8;
    a.switchOffAfter = true;
    a.switchOffId = 9;
    a.rating = 80;
    Bytes first = writer::DatabaseBytes(db);

    LoadDatabase(db, first);
    ASSERT_EQ(DbMonsters->Count(), 1);
    const TOrvMonsterItem& r = DbMonsters->ById(3);
    EXPECT_EQ(r.name, "Slime");
    EXPECT_EQ(r.graphic, "Slime1");
    EXPECT_EQ(r.hue, 120);
    EXPECT_EQ(r.maxHp, 300);
    EXPECT_EQ(r.maxSp, 0);
    EXPECT_EQ(r.attack, 25);
    EXPECT_EQ(r.defence, 8);
    EXPECT_EQ(r.spirit, 4);
    EXPECT_EQ(r.agility, 999);
    EXPECT_TRUE(r.translucent);
    EXPECT_EQ(r.experience, 40);
    EXPECT_EQ(r.money, 15);
    EXPECT_EQ(r.dropItem, 2);
    EXPECT_EQ(r.dropChance, 35);
    EXPECT_TRUE(r.criticalHits);
    EXPECT_EQ(r.criticalRate, 5);
    // missesOften is checked through the hit rate, which drops from 90 to 70 when the flag is set.
    EXPECT_EQ(r.GetHitRate(), 70);
    EXPECT_TRUE(r.floats);
    EXPECT_EQ(r.GetConditionRank(1), 0);
    EXPECT_EQ(r.GetConditionRank(3), 4);
    EXPECT_EQ(r.GetAttributeRank(2), 0);
    ASSERT_EQ(r.actions.Count(), 2);
    EXPECT_EQ(r.actions.Items(0)->rating, 50);
    const TOrvMonsterActItem& ra = *r.actions.Items(1);
    EXPECT_EQ(ra.id, 2);
    EXPECT_EQ(ra.kind, TOrvMonsterActItem::akSkill);
    EXPECT_EQ(ra.basic, TOrvMonsterActItem::baEscape);
    EXPECT_EQ(ra.skillId, 6);
    EXPECT_EQ(ra.transformId, 4);
    EXPECT_EQ(ra.condition, TOrvMonsterActItem::acHpPercent);
    EXPECT_EQ(ra.conditionA, 10);
    EXPECT_EQ(ra.conditionB, 50);
    EXPECT_EQ(ra.conditionSwitch, 7);
    EXPECT_TRUE(ra.switchOnAfter && ra.switchOffAfter);
    EXPECT_EQ(ra.switchOnId, 8);
    EXPECT_EQ(ra.switchOffId, 9);
    EXPECT_EQ(ra.rating, 80);

    EXPECT_EQ(ResavedDatabaseBytes(db), first);
    // The table holds one monster, but its id is 3. ById goes by id, so 1 raises an exception
    // instead of giving the first entry.
    EXPECT_THROW(DbMonsters->ById(1), Exception);
}

TEST_F(Monsters, RankListsHaveTheirOwnDefaults) {
    TOrvMonsterItem monster(1);
    // Conditions: count 4 over 2 bytes. Attributes: count 1 over 3 bytes.
    LoadRecord(monster, {31, 1, 4, 32, 2, 3, 0, 33, 1, 1, 34, 3, 4, 4, 4, 0});
    // The count of 4 exceeds the two stored bytes, so conditions 1 and 2 read 3 and 0 while
    // condition 3 falls back to 1. The attributes are the other way round: with a count of 1, the
    // second stored 4 is not used and attribute 2 reads the default 2.
    EXPECT_EQ(monster.GetConditionRank(1), 3);
    EXPECT_EQ(monster.GetConditionRank(2), 0);
    EXPECT_EQ(monster.GetConditionRank(3), 1);
    EXPECT_EQ(monster.GetConditionRank(0), 1);
    EXPECT_EQ(monster.GetAttributeRank(1), 4);
    EXPECT_EQ(monster.GetAttributeRank(2), 2);

    // Setting the count also lengthens a block that is too short and fills the new bytes with the
    // list's default. Here the block grows from two to three bytes, and the third becomes 1.
    monster.SetConditionRankCount(3);
    EXPECT_EQ(monster.GetConditionRank(3), 1);
    EXPECT_EQ(monster.conditionRanks.Get<uint8_t>(2), 1);
    monster.SetAttributeRankCount(2);
    EXPECT_EQ(monster.GetAttributeRank(2), 4); // the loaded byte comes back into the list
    // The attribute block still has its three loaded bytes, so a count of 4 adds only one, filled
    // with the attribute default 2.
    monster.SetAttributeRankCount(4);
    EXPECT_EQ(monster.attributeRanks.Get<uint8_t>(3), 2);
}

TEST_F(Monsters, SavingShortensEachRankListByItsDefault) {
    DbConditions->SetCount(3);
    DbAttributes->SetCount(10);
    TOrvMonsterItem monster(1);
    SetCountedList(monster.conditionRanks, monster.conditionRankCount, {2, 1, 1});
    SetCountedList(monster.attributeRanks, monster.attributeRankCount, {1, 1, 2, 2});
    TOrvMonsterItem copy(1);
    // The copy is made before saving, because saving would already have shortened the source.
    // Assign itself takes over the four attribute ranks untrimmed.
    copy.Assign(monster);
    EXPECT_EQ(copy.attributeRankCount, 4);

    // Trailing default ranks are dropped from the monster being saved. Conditions {2, 1, 1} lose
    // both 1s and keep one entry; attributes {1, 1, 2, 2} lose the 2s and keep two, since 1 is not
    // the default there.
    SaveRecord(monster);
    EXPECT_EQ(monster.conditionRankCount, 1);
    EXPECT_EQ(monster.GetConditionRank(1), 2);
    EXPECT_EQ(monster.attributeRankCount, 2);
    EXPECT_EQ(monster.attributeRanks.Size(), 2u);

    // Neither 0 is a default rank, so here it is the table size that cuts the list: one condition
    // leaves one entry.
    DbConditions->SetCount(1);
    SetCountedList(monster.conditionRanks, monster.conditionRankCount, {0, 0});
    SaveRecord(monster);
    EXPECT_EQ(monster.conditionRankCount, 1);
}

TEST_F(Monsters, CriticalChanceAndHitRate) {
    TOrvMonsterItem monster(1);
    EXPECT_DOUBLE_EQ(monster.GetCriticalChance(), 0.0);
    monster.criticalHits = true;
    // The chance in percent is 100 divided by the rate: 100 / 30 gives 3.3333. A rate of 0 must
    // give 0 instead of a division by zero, and without criticalHits the rate does not count.
    EXPECT_NEAR(monster.GetCriticalChance(), 3.3333, 1e-4);
    monster.criticalRate = 0;
    EXPECT_DOUBLE_EQ(monster.GetCriticalChance(), 0.0);
    monster.missesOften = true;
    EXPECT_EQ(monster.GetHitRate(), 70);
}

TEST_F(Monsters, MalformedActionListIsAReadError) {
    TOrvMonsterItem monster(1);
    // The list claims two actions but its chunk holds one.
    EXPECT_THROW(LoadRecord(monster, {42, 3, 2, 1, 0, 0}), EReadError);
    // A kind chunk of the wrong size is skipped and the action keeps its default.
    LoadRecord(monster, {42, 7, 1, 1, 1, 2, 1, 1, 0, 0});
    // The action is kept although one of its chunks was unusable: the kind chunk has two bytes, is
    // passed over by its length, and the 0 after it ends the action normally.
    ASSERT_EQ(monster.actions.Count(), 1);
    EXPECT_EQ(monster.actions.Items(0)->kind, TOrvMonsterActItem::akBasic);
}

} // namespace
