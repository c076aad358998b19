/*
 * Checks item records: defaults, saved form, the per-hero, per-job, per-condition and
 * per-attribute flag lists, and the small rules derived from an item's fields. A flag list is a
 * count plus a byte block, and the two may disagree in a file, so the getters test a number
 * against both. What lies outside a list differs by kind: heroes and jobs count as allowed,
 * conditions and attributes as not set. Saving trims the latter two lists inside the item itself,
 * against the sizes of the condition and attribute tables, so tests that save such lists set up
 * those tables first.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>
#include <vector>

#include "database/DataBaseObj.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/writer/GameWriter.h"

using namespace dbtest;

namespace {

using Items = DatabaseFixture;

// An empty record has to undo every change made here, the cleared motion list and the condition
// count included. In the bytes saved at the end, chunks 62, 64, 66 and 73 are empty blocks, and
// chunk 70 is the motion list: a count of 1, id 1 and a record that consists of its terminator
// alone. The remaining four chunks are single bytes with the value 0.
TEST_F(Items, DefaultsWhenChunksAreAbsent) {
    TOrvItemItem item(1);
    item.uses = 0;
    item.hitRate = 5;
    item.switchInMenu = false;
    item.motions.Clear();
    item.SetConditionFlagCount(3);
    LoadRecord(item, {0});
    EXPECT_EQ(item.type, TOrvItemItem::itCommon);
    EXPECT_EQ(item.uses, 1);
    EXPECT_EQ(item.hitRate, 90);
    EXPECT_EQ(item.animationId, 1);
    EXPECT_EQ(item.skillId, 1);
    EXPECT_EQ(item.switchId, 1);
    EXPECT_TRUE(item.switchInMenu);
    EXPECT_FALSE(item.switchInBattle);
    EXPECT_EQ(item.unread69, -1);
    EXPECT_EQ(item.conditionFlagCount, 0);
    EXPECT_EQ(item.conditionFlags.Size(), 0u);
    // Without a hero or job list everybody may equip it.
    for (int n : {-1, 0, 1, 2, 500}) {
        // -1 and 0 lie below the first number and 500 far above any list. All of them get the same
        // answer as an ordinary number without an entry.
        EXPECT_EQ(item.GetHeroFlag(n), 1) << n;
        EXPECT_EQ(item.GetJobFlag(n), 1) << n;
        EXPECT_EQ(item.GetConditionFlag(n), 0) << n;
        EXPECT_EQ(item.GetAttributeFlag(n), 0) << n;
    }
    ASSERT_EQ(item.motions.Count(), 1);
    const TOrvCBADataItem& motion = item.motions.ById(1);
    EXPECT_EQ(motion.animationId, 1);
    EXPECT_EQ(motion.pose, 3);
    EXPECT_EQ(motion.weaponGraphic, 0);

    // Fixed one-byte fields, growable blocks and the motion list are always written.
    EXPECT_EQ(SaveRecord(item),
              (Bytes{3, 1, 0, 15, 1, 0, 31, 1, 0, 51, 1, 0, 62, 0, 64, 0, 66, 0, 70, 3, 1, 1, 0, 73, 0, 0}));
}

TEST_F(Items, EveryFieldRoundTripsThroughTheDatabase) {
    // Saving cuts the condition flags down to the number of conditions. The item below sets flag
    // 4, so with the single default condition that flag would be lost before it reached the file.
    DbConditions->SetCount(5);
    DbAttributes->SetCount(5);
    // Removes the default item 1. The table then holds only id 2, which gives the count of 1 and
    // the raise for id 1 after the load.
    DbItems->Clear();
    TOrvItemItem& i = *DbItems->GetOrCreate(2);
    i.name = "Bow";
    i.description = "Shoots far";
    i.type = TOrvItemItem::itWeapon;
    i.price = 1200;
    // Zero differs from the default of 1, so it has to be written and must not be mistaken for an
    // absent value.
    i.uses = 0;
    i.attackBonus = 30;
    i.defenceBonus = -2;
    i.spiritBonus = 3;
    i.agilityBonus = 4;
    i.twoHanded = 1;
    i.attackSpCost = 5;
    i.hitRate = 75;
    i.criticalBonus = 12;
    i.animationId = 9;
    i.firstStrike = i.attacksTwice = i.attacksAll = i.ignoresEvasion = true;
    i.preventsCriticals = i.raisesEvasion = i.halvesSpCost = i.preventsTerrainDamage = i.cursed = true;
    i.medicineTarget = 1;
    i.hpPercent = 50;
    i.hpAmount = 100;
    i.spPercent = 25;
    i.spAmount = 10;
    i.onlyOutsideBattle = i.onlyKnockedOut = true;
    for (int p = 0; p < 6; ++p)
        i.seedRaise[p] = p + 1;
    i.skillAsAction = 1;
    i.skillId = 7;
    i.switchId = 8;
    i.switchInMenu = false;
    i.switchInBattle = true;
    // Flags are numbered from 1 when read: {1, 0, 1} answers 1 for hero 1, 0 for hero 2 and 1 for
    // hero 3.
    SetCountedList(i.heroFlags, i.heroFlagCount, {1, 0, 1});
    SetCountedList(i.conditionFlags, i.conditionFlagCount, {0, 1, 0, 1});
    // The list ends in a set flag, so the trimming of trailing zeros on save leaves it as it is.
    SetCountedList(i.attributeFlags, i.attributeFlagCount, {1});
    i.conditionChance = 40;
    i.conditionMode = 1;
    i.unread69 = 3;
    TOrvCBADataItem& m = *i.motions.GetOrCreate(4);
    m.unread2 = 1;
    m.motionKind = 1;
    m.weaponGraphic = -1;
    m.movement = 3;
    m.afterImages = 1;
    m.repeats = 2;
    m.ranged = true;
    m.missileGraphic = 5;
    m.missileSpeed = 2;
    m.animationId = 11;
    m.pose = 7;
    i.invokesSkill = true;
    SetCountedList(i.jobFlags, i.jobFlagCount, {0, 1});
    i.missileArc = 1;
    i.missileMode = 3;
    Bytes first = writer::DatabaseBytes(db);

    LoadDatabase(db, first);
    ASSERT_EQ(DbItems->Count(), 1);
    const TOrvItemItem& r = DbItems->ById(2);
    EXPECT_EQ(r.name, "Bow");
    EXPECT_EQ(r.description, "Shoots far");
    EXPECT_EQ(r.type, TOrvItemItem::itWeapon);
    EXPECT_EQ(r.price, 1200);
    EXPECT_EQ(r.uses, 0);
    EXPECT_EQ(r.defenceBonus, -2);
    EXPECT_EQ(r.agilityBonus, 4);
    EXPECT_TRUE(r.IsTwoHandedWeapon());
    EXPECT_EQ(r.hitRate, 75);
    EXPECT_EQ(r.criticalBonus, 12);
    EXPECT_TRUE(r.ignoresEvasion && r.cursed && r.preventsTerrainDamage);
    EXPECT_EQ(r.medicineTarget, 1);
    EXPECT_EQ(r.spAmount, 10);
    EXPECT_TRUE(r.onlyKnockedOut);
    EXPECT_EQ(r.seedRaise[5], 6);
    EXPECT_EQ(r.skillAsAction, 1);
    EXPECT_EQ(r.skillId, 7);
    EXPECT_EQ(r.switchId, 8);
    EXPECT_FALSE(r.switchInMenu);
    EXPECT_TRUE(r.switchInBattle);
    EXPECT_EQ(r.GetHeroFlag(2), 0);
    // Hero 3 would also get 1 from a lost list; the 0 for hero 2 is what shows that the list was
    // stored.
    EXPECT_EQ(r.GetHeroFlag(3), 1);
    EXPECT_EQ(r.GetConditionFlag(4), 1);
    EXPECT_EQ(r.GetAttributeFlag(1), 1);
    EXPECT_EQ(r.conditionMode, 1);
    EXPECT_EQ(r.unread69, 3);
    // The list was given entry 4 besides the default entry 1.
    ASSERT_EQ(r.motions.Count(), 2);
    const TOrvCBADataItem& rm = r.motions.ById(4);
    EXPECT_EQ(rm.weaponGraphic, -1);
    EXPECT_EQ(rm.repeats, 2);
    EXPECT_TRUE(rm.ranged);
    EXPECT_EQ(rm.missileSpeed, 2);
    EXPECT_EQ(rm.animationId, 11);
    EXPECT_EQ(rm.pose, 7);
    EXPECT_TRUE(r.invokesSkill);
    EXPECT_EQ(r.GetJobFlag(1), 0);
    EXPECT_EQ(r.missileMode, 3);

    // Comparing the whole file covers the fields that are not checked one by one above.
    EXPECT_EQ(ResavedDatabaseBytes(db), first);
    EXPECT_EQ(MessageOf([] { DbItems->ById(1); }), "Event script referenced an item does not exist.");
    EXPECT_EQ(MessageOf([&] { r.motions.ById(2); }),
              "Event script referenced a battle animation that does not exist.");
}

TEST_F(Items, ListsAnswerOnlyInsideTheirCountAndBlock) {
    TOrvItemItem item(1);
    // Hero list: count 10 over 4 bytes. Condition list: count 2 over 3 bytes.
    LoadRecord(item, {61, 1, 10, 62, 4, 0, 0, 1, 0, 63, 1, 2, 64, 3, 1, 1, 1, 0});
    EXPECT_EQ(item.GetHeroFlag(1), 0);
    EXPECT_EQ(item.GetHeroFlag(3), 1);
    EXPECT_EQ(item.GetHeroFlag(4), 0);
    for (int n = 5; n <= 11; ++n)
        EXPECT_EQ(item.GetHeroFlag(n), 1) << n;
    EXPECT_EQ(item.GetConditionFlag(0), 0);
    EXPECT_EQ(item.GetConditionFlag(2), 1);
    EXPECT_EQ(item.GetConditionFlag(3), 0); // inside the block but beyond the count

    // Raising the count from 2 to 4 uncovers the third loaded byte, which is 1. The fourth flag
    // has no loaded byte and starts as 0.
    item.SetConditionFlagCount(4);
    EXPECT_EQ(item.GetConditionFlag(3), 1); // the loaded byte comes back into the list
    EXPECT_EQ(item.GetConditionFlag(4), 0);
    item.SetAttributeFlagCount(2);
    EXPECT_EQ(item.attributeFlags.Size(), 2u);
    EXPECT_EQ(item.GetAttributeFlag(2), 0);

    // A block that claims more bytes than the record holds is a read error.
    EXPECT_THROW(LoadRecord(item, {62, 9, 1, 1, 0}), EReadError);
}

TEST_F(Items, SavingShortensConditionAndAttributeListsButAssignDoesNot) {
    DbConditions->SetCount(3);
    DbAttributes->SetCount(4);
    TOrvItemItem item(1);
    SetCountedList(item.conditionFlags, item.conditionFlagCount, {1, 0, 1, 1}); // one beyond the conditions
    SetCountedList(item.attributeFlags, item.attributeFlagCount, {0, 1, 0, 0}); // trailing zeros
    // The table has four attributes, so its size does not shorten this list. What goes are the two
    // zeros at its end, since a missing attribute flag reads as 0 anyway.
    SetCountedList(item.heroFlags, item.heroFlagCount, {1, 0, 0});
    SetCountedList(item.jobFlags, item.jobFlagCount, {0, 0});

    TOrvItemItem copy(1);
    // The copy is made before the save because saving changes the item it is called on. Assign has
    // to keep all four flags.
    copy.Assign(item);
    EXPECT_EQ(copy.conditionFlagCount, 4);
    EXPECT_EQ(item.attributeFlagCount, 4);

    SaveRecord(item);
    EXPECT_EQ(item.conditionFlagCount, 3);
    EXPECT_EQ(item.conditionFlags.Size(), 3u);
    EXPECT_EQ(item.attributeFlagCount, 2);
    EXPECT_EQ(item.attributeFlags.Size(), 2u);
    // Hero and job lists keep their trailing zeros. A missing entry there means allowed, so
    // dropping a 0 would let someone equip the item who must not.
    EXPECT_EQ(item.heroFlagCount, 3);
    EXPECT_EQ(item.jobFlagCount, 2);
}

TEST_F(Items, EquipmentSlotsFollowTheType) {
    struct Case {
        uint8_t type;
        int32_t slot;
        bool weapon, armor;
    };
    // Types 1 to 5 use slot type - 1, so the weapon type 1 goes to slot 0 and type 5 to slot 4.
    // Every other type listed gets -1 and is neither weapon nor armour.
    for (Case c : {Case{0, -1, false, false},
                   {1, 0, true, false},
                   {2, 1, false, true},
                   {3, 2, false, true},
                   {4, 3, false, true},
                   {5, 4, false, true},
                   {6, -1, false, false},
                   {10, -1, false, false},
                   {200, -1, false, false}}) {
        TOrvItemItem item(1);
        item.type = c.type;
        EXPECT_EQ(item.GetEquipSlot(), c.slot) << int(c.type);
        EXPECT_EQ(item.IsWeapon(), c.weapon) << int(c.type);
        EXPECT_EQ(item.IsArmor(), c.armor) << int(c.type);
    }
    TOrvItemItem weapon(1);
    weapon.type = TOrvItemItem::itWeapon;
    // Only the value 1 means two-handed; 2 does not, so the byte cannot be tested as merely
    // non-zero.
    for (auto [hands, twoHanded] : {std::pair{0, false}, {1, true}, {2, false}}) {
        weapon.twoHanded = static_cast<uint8_t>(hands);
        EXPECT_EQ(weapon.IsTwoHandedWeapon(), twoHanded) << hands;
    }
    TOrvItemItem shield(1);
    shield.type = TOrvItemItem::itShield;
    // The same byte on a shield has no effect, because the type is checked too.
    shield.twoHanded = 1;
    EXPECT_FALSE(shield.IsTwoHandedWeapon());
}

TEST_F(Items, TheSystemSettingChoosesHeroOrJobList) {
    TOrvItemItem item(1);
    SetCountedList(item.heroFlags, item.heroFlagCount, {0, 1});
    SetCountedList(item.jobFlags, item.jobFlagCount, {1, 0, 1}); // entry 1: no job, entry 2: job 1
    DbSystem->equipByJob = 0;
    // With equipByJob at 0 the second argument plays no part. Hero 1 has flag 0, hero 2 has flag
    // 1, and hero 3 is beyond the list and so allowed.
    EXPECT_FALSE(item.AllowsHero(1, 1));
    EXPECT_TRUE(item.AllowsHero(2, 1));
    EXPECT_TRUE(item.AllowsHero(3, 1));
    DbSystem->equipByJob = 1;
    // Now the entry is the job number plus 1: job 0 reads entry 1, job 1 reads the 0 in entry 2,
    // and job 3 is past the end and allowed. Hero 2 is refused here although the hero list allows
    // it.
    EXPECT_TRUE(item.AllowsHero(1, 0));
    EXPECT_FALSE(item.AllowsHero(2, 1));
    EXPECT_TRUE(item.AllowsHero(2, 2));
    EXPECT_TRUE(item.AllowsHero(2, 3));
    // Adding 1 to this job number would overflow a 32-bit integer. It has to be treated as beyond
    // the list like any other large number.
    EXPECT_TRUE(item.AllowsHero(2, INT32_MAX));
}

TEST_F(Items, MissilesAndMovementNeedTheirTargets) {
    TOrvItemItem item(1);
    // Modes 1 and 2 take effect only when the item attacks all targets, and otherwise count as 0.
    // Mode 3 applies either way. The stored field keeps its value; only the getter filters it.
    for (auto [mode, all, used] : {std::tuple{0, false, 0},
                                   {1, false, 0},
                                   {2, false, 0},
                                   {3, false, 3},
                                   {1, true, 1},
                                   {2, true, 2},
                                   {3, true, 3}}) {
        item.missileMode = mode;
        item.attacksAll = all;
        EXPECT_EQ(item.GetMissileMode(), used) << mode << " " << all;
    }
    TOrvCBADataItem motion(1);
    // Movements 1 and 2 need no condition. Movements 3 and 4 become 0 unless the argument is true.
    for (auto [movement, one, used] :
         {std::tuple{1, false, 1}, {2, false, 2}, {3, false, 0}, {3, true, 3}, {4, false, 0}, {4, true, 4}}) {
        motion.movement = movement;
        EXPECT_EQ(motion.GetMovement(one), used) << movement << " " << one;
    }
}

} // namespace
