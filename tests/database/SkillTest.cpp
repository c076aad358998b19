/*
 * Checks how a skill record is loaded, saved and used to work out costs and effects. A record is a
 * run of chunks, each an id, a length and a payload, closed by a 0 byte; the tests feed such bytes
 * to LoadRecord or compare them with what SaveRecord returns. The condition and attribute tables
 * are shared state: saving can shorten a skill's flag lists, so tests that save flags set the
 * table sizes first. The cost and effect tests use no stream and call the getters on records
 * filled by hand.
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

using Skills = DatabaseFixture;

TEST_F(Skills, DefaultsWhenChunksAreAbsent) {
    TOrvSkillItem skill(1);
    // These fields are changed first so the checks prove that loading resets the record: hitRate
    // goes from 10 back to 100 although the input is only the closing 0.
    skill.scope = TOrvSkillItem::scAllAllies;
    skill.hitRate = 10;
    skill.sound.fileName = "Zap";
    skill.motions.Clear();
    LoadRecord(skill, {0});
    EXPECT_EQ(skill.scope, TOrvSkillItem::scOneEnemy);
    EXPECT_TRUE(skill.TargetsEnemies());
    EXPECT_EQ(skill.hitRate, 100);
    EXPECT_EQ(skill.kind, TOrvSkillItem::skNormal);
    EXPECT_EQ(skill.switchId, 1);
    EXPECT_EQ(skill.animationId, 1);
    EXPECT_TRUE(skill.switchInMenu);
    EXPECT_EQ(skill.attackInfluence, 0);
    EXPECT_EQ(skill.spiritInfluence, 3);
    EXPECT_EQ(skill.variance, 4);
    EXPECT_EQ(skill.unread49, -1);
    EXPECT_EQ(skill.sound.fileName, TOrvSound().fileName);
    EXPECT_EQ(skill.motions.Count(), 1);
    EXPECT_EQ(skill.motions.ById(1).pose, 3);
    EXPECT_EQ(skill.GetAttributeFlag(0), 0);
    EXPECT_EQ(skill.GetConditionFlag(1), 0);

    // One-byte fields, the sound, both blocks and the motion list are always written.
    TMemoryStream sound;
    TOrvSound().SaveToStream(sound);
    // Chunk 16 nests a whole sound record, terminator included, so its length is taken from a
    // sound saved on its own.
    Bytes expected = {8, 1, 0, 12, 1, 0, 16, static_cast<uint8_t>(sound.Size())};
    expected.insert(expected.end(), sound.Bytes().begin(), sound.Bytes().end());
    // Chunks 42 and 44 are empty flag blocks. Chunk 50 holds three bytes: a count of one motion,
    // its id 1 and the 0 that ends it. The last 0 ends the skill.
    expected.insert(expected.end(), {42, 0, 44, 0, 50, 3, 1, 1, 0, 0});
    EXPECT_EQ(SaveRecord(skill), expected);
}

TEST_F(Skills, OnlyTeleportEscapeAndSwitchAreSpecialKinds) {
    // An unknown kind such as 255 counts as normal, so only 1, 2 and 3 are singled out.
    for (auto [kind, normal] :
         {std::pair{0, true}, {1, false}, {2, false}, {3, false}, {4, true}, {5, true}, {255, true}}) {
        TOrvSkillItem skill(1);
        skill.kind = static_cast<uint8_t>(kind);
        EXPECT_EQ(skill.IsNormalSkill(), normal) << kind;
    }
    TOrvSkillItem skill(1);
    for (auto [scope, enemies] : {std::pair{0, true}, {1, true}, {2, false}, {3, false}, {4, false}}) {
        skill.scope = static_cast<uint8_t>(scope);
        EXPECT_EQ(skill.TargetsEnemies(), enemies) << scope;
    }
}

TEST_F(Skills, EveryFieldRoundTripsThroughTheDatabase) {
    // Both tables need at least four entries here, because saving cuts a longer attribute list
    // down to its table and flag 4 would be lost.
    DbConditions->SetCount(4);
    DbAttributes->SetCount(4);
    DbSkills->Clear();
    TOrvSkillItem& s = *DbSkills->GetOrCreate(5);
    s.name = "Fire";
    s.description = "Burns one enemy";
    s.unread3 = "Three";
    s.unread4 = "Four";
    s.hitKind = 3;
    s.kind = TOrvSkillItem::skSwitch;
    s.costKind = 1;
    s.costPercent = 20;
    s.cost = 7;
    s.scope = TOrvSkillItem::scOneAlly;
    s.switchId = 9;
    s.animationId = 12;
    s.sound.fileName = "Flame";
    s.sound.volume = 80;
    s.switchInMenu = false;
    s.switchInBattle = true;
    s.conditionDirection = 1;
    s.attackInfluence = 10;
    // Zero is not the default for these two (3 and 4), so it has to be written out; if it were
    // dropped as empty, the load would bring the defaults back.
    s.spiritInfluence = 0;
    s.variance = 0;
    s.baseEffect = 250;
    s.hitRate = 95;
    s.affectsHp = s.affectsSp = s.affectsAttack = s.affectsDefence = s.affectsSpirit = s.affectsAgility =
        true;
    s.drains = s.ignoresDefence = s.unread39 = true;
    // Both lists end in 1 because trailing zeros may be dropped on save. Flag ids start at 1, so
    // the last entries are read back below as condition 3 and attribute 4.
    SetCountedList(s.conditionFlags, s.conditionFlagCount, {0, 0, 1});
    SetCountedList(s.attributeFlags, s.attributeFlagCount, {1, 0, 0, 1});
    s.shiftsAttributes = true;
    s.unread49 = 0;
    s.motions.GetOrCreate(3)->movement = 2;
    Bytes first = writer::DatabaseBytes(db);

    LoadDatabase(db, first);
    ASSERT_EQ(DbSkills->Count(), 1);
    const TOrvSkillItem& r = DbSkills->ById(5);
    EXPECT_EQ(r.name, "Fire");
    EXPECT_EQ(r.description, "Burns one enemy");
    EXPECT_EQ(r.unread4, "Four");
    EXPECT_EQ(r.hitKind, 3);
    EXPECT_EQ(r.kind, TOrvSkillItem::skSwitch);
    EXPECT_EQ(r.costKind, 1);
    EXPECT_EQ(r.costPercent, 20);
    EXPECT_EQ(r.cost, 7);
    EXPECT_EQ(r.scope, TOrvSkillItem::scOneAlly);
    EXPECT_EQ(r.switchId, 9);
    EXPECT_EQ(r.animationId, 12);
    EXPECT_EQ(r.sound.fileName, "Flame");
    EXPECT_EQ(r.sound.volume, 80);
    EXPECT_FALSE(r.switchInMenu);
    EXPECT_TRUE(r.switchInBattle);
    EXPECT_EQ(r.attackInfluence, 10);
    EXPECT_EQ(r.spiritInfluence, 0);
    EXPECT_EQ(r.variance, 0);
    EXPECT_EQ(r.baseEffect, 250);
    EXPECT_EQ(r.hitRate, 95);
    EXPECT_TRUE(r.affectsAgility && r.drains && r.ignoresDefence && r.unread39);
    EXPECT_EQ(r.GetConditionFlag(3), 1);
    EXPECT_EQ(r.GetAttributeFlag(4), 1);
    EXPECT_EQ(r.GetAttributeFlag(5), 0);
    EXPECT_TRUE(r.shiftsAttributes);
    EXPECT_EQ(r.unread49, 0);
    // A new skill already owns motion 1, so adding motion 3 makes two.
    ASSERT_EQ(r.motions.Count(), 2);
    EXPECT_EQ(r.motions.ById(3).movement, 2);

    // Comparing bytes also covers values with no check of their own above, such as unread3 and
    // conditionDirection: one that loaded differently would change the second save.
    EXPECT_EQ(ResavedDatabaseBytes(db), first);
    EXPECT_THROW(DbSkills->ById(1), Exception);
}

TEST_F(Skills, ListsAnswerOnlyInsideTheirCountAndBlockAndShortenOnSave) {
    TOrvSkillItem skill(1);
    // Conditions: count 6 over 2 bytes. Attributes: count 1 over 2 bytes.
    LoadRecord(skill, {41, 1, 6, 42, 2, 1, 1, 43, 1, 1, 44, 2, 1, 1, 0});
    EXPECT_EQ(skill.GetConditionFlag(2), 1);
    // Flag 3 lies within the count of 6 but past the two bytes of the block, and flag 7 is past
    // both; each reads as 0.
    EXPECT_EQ(skill.GetConditionFlag(3), 0);
    EXPECT_EQ(skill.GetConditionFlag(7), 0);
    EXPECT_EQ(skill.GetAttributeFlag(1), 1);
    // The opposite case: the block has a second byte set to 1, but the count of 1 hides it.
    EXPECT_EQ(skill.GetAttributeFlag(2), 0);
    skill.SetConditionFlagCount(3);
    EXPECT_EQ(skill.conditionFlagCount, 3);
    EXPECT_EQ(skill.GetConditionFlag(3), 0);

    DbConditions->SetCount(8);
    DbAttributes->SetCount(1);
    SetCountedList(skill.conditionFlags, skill.conditionFlagCount, {0, 1, 0, 0});
    SetCountedList(skill.attributeFlags, skill.attributeFlagCount, {1, 1, 1});
    TOrvSkillItem copy(1);
    copy.Assign(skill);
    // Assign copies the list as it stands, without cutting it to the one attribute in the table.
    EXPECT_EQ(copy.attributeFlagCount, 3);
    SaveRecord(skill);
    // Saving changes the skill itself. {0, 1, 0, 0} loses its trailing zeros and keeps 2 entries,
    // while {1, 1, 1} is cut to the table's single attribute.
    EXPECT_EQ(skill.conditionFlagCount, 2);
    EXPECT_EQ(skill.conditionFlags.Size(), 2u);
    EXPECT_EQ(skill.attributeFlagCount, 1);
}

TEST_F(Skills, SpellPointCost) {
    struct Case {
        int32_t costKind, percent, cost, maxSp;
        bool halved;
        int32_t expected;
    };
    // Kind 0 charges the flat cost, kinds 1 and 2 a percentage of maxSp rounded down. Halving
    // rounds a flat cost up, 5 to 3, but a percentage down: 50% of 10 is 5, halved to 2.
    for (Case c : {Case{0, 0, 5, 0, false, 5},
                   {0, 0, 5, 0, true, 3},
                   {0, 50, 4, 999, true, 2},
                   {1, 25, 0, 10, false, 2},
                   {1, 25, 0, 10, true, 1},
                   {1, 50, 9, 10, true, 2},
                   {1, 100, 0, 11, true, 5},
                   {2, 10, 0, 999, false, 99},
                   // Costs from data that would overflow 32 bits stay in range.
                   {0, 0, INT32_MAX, 0, true, 1073741824},
                   {1, INT32_MAX, 0, 999, false, INT32_MAX},
                   {1, INT32_MIN, 0, 999, false, INT32_MIN}}) {
        TOrvSkillItem skill(1);
        skill.costKind = c.costKind;
        skill.costPercent = c.percent;
        skill.cost = c.cost;
        EXPECT_EQ(skill.GetSpCost(c.maxSp, c.halved), c.expected)
            << c.costKind << " " << c.percent << " " << c.cost << " " << c.maxSp << " " << c.halved;
    }
}

TEST_F(Skills, BaseEffectOfTheInfluences) {
    TOrvSkillItem skill(1);
    skill.baseEffect = 100;
    skill.attackInfluence = 3;
    skill.spiritInfluence = 5;
    // 100 + 50 * 3 / 20 (7) + 30 * 5 / 40 (3) = 110; less 40 * 3 / 40 (3) and 17 * 5 / 80 (1).
    EXPECT_EQ(skill.GetBaseEffect(50, 30, 40, 17), 106);
    skill.ignoresDefence = true;
    EXPECT_EQ(skill.GetBaseEffect(50, 30, 40, 17), 110);
    skill.ignoresDefence = false;
    // A scope that does not target enemies skips the defence part as well, which is why
    // ignoresDefence is cleared first.
    skill.scope = TOrvSkillItem::scUser;
    EXPECT_EQ(skill.GetBaseEffect(50, 30, 40, 17), 110);

    skill.scope = TOrvSkillItem::scAllEnemies;
    // Influence adds 0, while defence takes 9999 * 3 / 40 (749) and 9999 * 5 / 80 (624), so the
    // sum is negative before it is raised to 0.
    skill.baseEffect = 0;
    EXPECT_EQ(skill.GetBaseEffect(1, 1, 9999, 9999), 0); // never below 0
    skill.baseEffect = INT32_MAX;
    // The product with 9999 exceeds 32 bits, so the result has to be capped, not wrapped.
    skill.attackInfluence = INT32_MAX;
    EXPECT_EQ(skill.GetBaseEffect(9999, 9999, 0, 0), INT32_MAX);
}

} // namespace
