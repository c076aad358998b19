/*
 * Checks hero records, from parameter curves, equipment, skills, ranks and battle commands to the
 * experience needed for a level and the critical chance. Hand-built records show which values
 * apply when a chunk is absent or has the wrong size, and a full round trip through the database
 * compares fields first and then the complete bytes. The experience formula is tested against
 * StepwiseExperience, a slow second implementation that adds up the curve term by term. As with
 * other ranked items, saving shortens the rank lists in place and depends on the sizes of
 * DbConditions and DbAttributes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "database/DataBaseObj.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/writer/GameWriter.h"

using namespace dbtest;

namespace {

// The experience rule step by step, as the curve is defined: capped as soon as a step passes it.
int32_t StepwiseExperience(int32_t base, int32_t increase, int32_t correction, int level) {
    if (level < 2) return 0;
    double s = 0, requirement = 0;
    // Only the increase part grows with k; the base and correction parts count level - 1 times
    // from the first step on. For level 3 with 300, 300 and 0 the steps give 600 + 300 = 900 and
    // then 600 + 900 = 1500.
    for (int k = 1; k <= level - 1; ++k) {
        s += static_cast<double>(increase) * k;
        requirement = std::trunc(double(level - 1) * correction + double(level - 1) * base + s);
        // Returning inside the loop matters when increase is negative: a later step could fall
        // below the cap again, but the result stays at 9999999.
        if (requirement > 9999999) return 9999999;
    }
    // Strongly negative inputs can go below the range of int32_t, and converting such a double
    // would be undefined. The sum is held at INT_MIN first.
    return static_cast<int32_t>(std::max(requirement, double(INT_MIN)));
}

using Heroes = DatabaseFixture;

TEST_F(Heroes, DefaultsWhenChunksAreAbsent) {
    TOrvPlayerItem hero(1);
    // One entry of each table is changed before loading, so a load that left old contents in place
    // would fail the checks below.
    hero.SetParameter(0, 5, 77);
    hero.battleCommands[3] = 4;
    hero.initialEquipment[0] = 9;
    hero.skills.Add();
    hero.SetConditionRankCount(2);
    LoadRecord(hero, {0});
    for (int level : {1, 50, 99}) {
        EXPECT_EQ(hero.GetParameter(0, level), 1);
        EXPECT_EQ(hero.GetParameter(1, level), 0);
        for (int p = 2; p < 6; ++p)
            EXPECT_EQ(hero.GetParameter(p, level), 1);
    }
    // The loop runs one step past both ends of the seven entries, so it covers the bounds of the
    // getter as well as the default -1. The equipment loop below does the same around its five
    // slots.
    for (int i = -1; i <= 7; ++i)
        EXPECT_EQ(hero.GetBattleCommand(i), -1) << i;
    for (int slot = -1; slot <= 5; ++slot)
        EXPECT_EQ(hero.GetInitialEquipment(slot), 0) << slot;
    EXPECT_EQ(hero.initialLevel, 1);
    EXPECT_EQ(hero.maxLevel, 99);
    EXPECT_TRUE(hero.criticalHits);
    EXPECT_EQ(hero.criticalRate, 30);
    EXPECT_EQ(hero.expBase, 300);
    EXPECT_EQ(hero.expIncrease, 300);
    EXPECT_EQ(hero.expCorrection, 0);
    EXPECT_EQ(hero.unarmedAnimation, 1);
    EXPECT_EQ(hero.initialJob, 0);
    EXPECT_EQ(hero.battleX, 220);
    EXPECT_EQ(hero.battleY, 120);
    EXPECT_EQ(hero.battleCharacterSet, 1);
    EXPECT_EQ(hero.skills.Count(), 0);
    EXPECT_EQ(hero.conditionRankCount, 0);
    EXPECT_EQ(hero.GetConditionRank(1), 2);
    EXPECT_EQ(hero.GetAttributeRank(1), 2);

    // The curves, the equipment, the empty skill list, both rank blocks and the commands are written.
    Bytes saved = SaveRecord(hero);
    // The curves take 1188 bytes, six parameters by 99 levels by two bytes, behind an id and a
    // two-byte length. The length bytes 0x89 0x24 mean 9 * 128 + 36 = 1188. Then come five 16-bit
    // equipment entries, the skill list, two empty rank blocks, seven 32-bit commands and the end
    // byte. The offsets below follow from these sizes: 3 + 1188 = 1191 is where the equipment
    // starts.
    ASSERT_EQ(saved.size(), (3u + 1188u) + (2u + 10u) + 3u + 2u + 2u + 30u + 1u);
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 5), (Bytes{31, 0x89, 0x24, 1, 0}));
    EXPECT_EQ(Bytes(saved.begin() + 1191, saved.begin() + 1193), (Bytes{51, 10}));
    EXPECT_EQ(Bytes(saved.begin() + 1203, saved.begin() + 1210), (Bytes{63, 1, 0, 72, 0, 74, 0}));
    EXPECT_EQ(Bytes(saved.end() - 31, saved.end() - 25), (Bytes{80, 28, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Bytes(saved.end() - 5, saved.end()), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0})); // all seven -1
}

TEST_F(Heroes, EveryFieldRoundTripsThroughTheDatabase) {
    // The tables are at least as long as the rank lists set further down, so saving does not cut
    // them.
    DbConditions->SetCount(4);
    DbAttributes->SetCount(3);
    DbHeroes->Clear();
    TOrvPlayerItem& h = *DbHeroes->GetOrCreate(2);
    h.name = "Ayla";
    h.title = "Knight";
    h.charsetName = "Hero1";
    h.charsetIndex = 3;
    h.charsetTranslucent = true;
    h.initialLevel = 5;
    h.maxLevel = 50;
    h.criticalHits = false;
    h.criticalRate = 12;
    h.faceName = "Face1";
    h.faceIndex = 7;
    h.twoWeapons = h.equipmentFixed = h.autoBattle = h.strongDefence = true;
    // Each cell gets its own value, so a mix-up of parameter and level shows: parameter 3 at level
    // 42 holds 3042. The largest value, 5099, fits the 16-bit entries.
    for (int p = 0; p < 6; ++p)
        for (int level = 1; level <= 99; ++level)
            h.SetParameter(p, level, p * 1000 + level);
    h.expBase = 10;
    h.expIncrease = 20;
    h.expCorrection = -3;
    for (int slot = 0; slot < 5; ++slot)
        h.initialEquipment[slot] = static_cast<uint16_t>(slot + 40);
    h.unarmedAnimation = 6;
    h.initialJob = 2;
    // This field has no check of its own after loading; the comparison of the complete bytes at
    // the end covers it.
    h.unread58 = 1;
    h.battleX = 250;
    h.battleY = 80;
    h.battleCharacterSet = 3;
    TOrvPlayerLearningItem* learn = h.skills.Add();
    learn->level = 4;
    learn->skillId = 11;
    // A second skill left at its defaults shows that an entry without set fields still keeps its
    // place in the list and reads back with level 1.
    h.skills.Add();
    h.unread66 = true;
    h.unread67 = "Note";
    SetCountedList(h.conditionRanks, h.conditionRankCount, {0, 4, 1});
    SetCountedList(h.attributeRanks, h.attributeRankCount, {2, 3});
    for (int i = 0; i < 7; ++i)
        h.battleCommands[i] = i + 1;
    Bytes first = writer::DatabaseBytes(db);

    LoadDatabase(db, first);
    ASSERT_EQ(DbHeroes->Count(), 1);
    const TOrvPlayerItem& r = DbHeroes->ById(2);
    EXPECT_EQ(r.name, "Ayla");
    EXPECT_EQ(r.title, "Knight");
    EXPECT_EQ(r.charsetName, "Hero1");
    EXPECT_EQ(r.charsetIndex, 3);
    EXPECT_TRUE(r.charsetTranslucent);
    EXPECT_EQ(r.initialLevel, 5);
    EXPECT_EQ(r.maxLevel, 50);
    EXPECT_FALSE(r.criticalHits);
    EXPECT_EQ(r.criticalRate, 12);
    EXPECT_EQ(r.faceName, "Face1");
    EXPECT_EQ(r.faceIndex, 7);
    EXPECT_TRUE(r.twoWeapons && r.equipmentFixed && r.autoBattle && r.strongDefence);
    EXPECT_EQ(r.GetParameter(0, 1), 1);
    EXPECT_EQ(r.GetParameter(3, 42), 3042);
    EXPECT_EQ(r.GetParameter(5, 99), 5099);
    EXPECT_EQ(r.expCorrection, -3);
    EXPECT_EQ(r.GetInitialEquipment(4), 44);
    EXPECT_EQ(r.unarmedAnimation, 6);
    EXPECT_EQ(r.initialJob, 2);
    EXPECT_EQ(r.battleX, 250);
    EXPECT_EQ(r.battleY, 80);
    EXPECT_EQ(r.battleCharacterSet, 3);
    ASSERT_EQ(r.skills.Count(), 2);
    EXPECT_EQ(r.skills.Items(0)->level, 4);
    EXPECT_EQ(r.skills.Items(0)->skillId, 11);
    EXPECT_EQ(r.skills.Items(1)->level, 1);
    EXPECT_TRUE(r.unread66);
    EXPECT_EQ(r.unread67, "Note");
    EXPECT_EQ(r.GetConditionRank(2), 4);
    EXPECT_EQ(r.GetConditionRank(3), 1);
    EXPECT_EQ(r.GetAttributeRank(2), 3);
    EXPECT_EQ(r.GetBattleCommand(5), 6);
    EXPECT_EQ(r.GetBattleCommand(6), -1); // the seventh entry is kept but never read
    EXPECT_EQ(r.battleCommands[6], 7);

    EXPECT_EQ(ResavedDatabaseBytes(db), first);
    EXPECT_THROW(DbHeroes->ById(1), Exception);
}

TEST_F(Heroes, ParametersAndEquipmentStayInsideTheirTables) {
    TOrvPlayerItem hero(1);
    // Parameter values are stored in 16 bits, so 70000 wraps to 4464 and -1 to 65535. They are not
    // clamped to a limit.
    hero.SetParameter(2, 10, 70000);
    EXPECT_EQ(hero.GetParameter(2, 10), 70000 & 0xFFFF);
    hero.SetParameter(3, 1, -1);
    EXPECT_EQ(hero.GetParameter(3, 1), 65535);
    // Valid parameters are 0 to 5 and valid levels 1 to 99. Outside these, setting does nothing
    // and getting gives 0, and the extreme pair also makes sure that no index calculation
    // overflows.
    for (auto [p, level] : {std::pair{0, 0}, {0, 100}, {6, 1}, {-1, 1}, {INT_MIN, INT_MAX}}) {
        hero.SetParameter(p, level, 5);
        EXPECT_EQ(hero.GetParameter(p, level), 0) << p << " " << level;
    }
    // These are the neighbours that a stray write would hit. With rows of 99 levels, level 100 of
    // parameter 0 would land on level 1 of parameter 1, which must still hold 0.
    EXPECT_EQ(hero.GetParameter(0, 99), 1);
    EXPECT_EQ(hero.GetParameter(1, 1), 0);

    // Equipment entries are 16 bits; a block of the wrong size is skipped.
    LoadRecord(hero, {51, 10, 0xFF, 0xFF, 2, 0, 0, 0, 0, 0, 5, 0, 0});
    EXPECT_EQ(hero.GetInitialEquipment(0), 65535);
    EXPECT_EQ(hero.GetInitialEquipment(1), 2);
    EXPECT_EQ(hero.GetInitialEquipment(4), 5);
    LoadRecord(hero, {51, 2, 7, 0, 31, 2, 9, 0, 7, 1, 4, 0});
    // The two-byte equipment and curve chunks of the second record are passed over, so both tables
    // return to their defaults instead of keeping the values of the first record. The level chunk
    // after them is still read.
    EXPECT_EQ(hero.GetInitialEquipment(0), 0);
    EXPECT_EQ(hero.GetParameter(0, 1), 1);
    EXPECT_EQ(hero.initialLevel, 4);
}

TEST_F(Heroes, RankListsStayInsideCountAndBlock) {
    TOrvPlayerItem hero(1);
    // Conditions: count 3 over 3 bytes. Attributes: count 4 over 1 byte.
    LoadRecord(hero, {71, 1, 3, 72, 3, 0, 1, 4, 73, 1, 4, 74, 1, 3, 0});
    EXPECT_EQ(hero.GetConditionRank(3), 4);
    EXPECT_EQ(hero.GetConditionRank(4), 2);
    EXPECT_EQ(hero.GetConditionRank(0), 2);
    EXPECT_EQ(hero.GetAttributeRank(1), 3);
    EXPECT_EQ(hero.GetAttributeRank(2), 2);

    // The block has one byte although its count was 4. Setting the count to 3 lengthens it to
    // three bytes, keeps the loaded 3 and fills the rest with 2, the default of both hero lists.
    hero.SetAttributeRankCount(3);
    EXPECT_EQ(hero.attributeRanks.Size(), 3u);
    EXPECT_EQ(hero.GetAttributeRank(1), 3);
    EXPECT_EQ(hero.GetAttributeRank(3), 2);
    hero.SetConditionRankCount(5);
    EXPECT_EQ(hero.GetConditionRank(5), 2);
}

TEST_F(Heroes, SavingShortensRankListsButAssignDoesNot) {
    DbConditions->SetCount(3);
    DbAttributes->SetCount(5);
    TOrvPlayerItem hero(1);
    SetCountedList(hero.conditionRanks, hero.conditionRankCount, {1, 0, 4, 4}); // one beyond the conditions
    SetCountedList(hero.attributeRanks, hero.attributeRankCount, {3, 2, 2});    // trailing default ranks

    TOrvPlayerItem copy(1);
    copy.Assign(hero);
    EXPECT_EQ(copy.conditionRankCount, 4);

    // The three conditions cut the fourth rank even though it is not a default. The attributes fit
    // their table and lose only their two trailing 2s, which leaves the single rank 3.
    SaveRecord(hero);
    EXPECT_EQ(hero.conditionRankCount, 3);
    EXPECT_EQ(hero.conditionRanks.Size(), 3u);
    EXPECT_EQ(hero.attributeRankCount, 1);
    EXPECT_EQ(hero.GetAttributeRank(1), 3);
}

TEST_F(Heroes, ExperienceCurve) {
    TOrvPlayerItem hero(1);
    EXPECT_EQ(hero.ExpForLevel(0), 0);
    EXPECT_EQ(hero.ExpForLevel(1), 0);
    // With the default base and increase of 300, level 2 needs 300 + 300 = 600 and level 3 needs 2
    // * 300 + 300 * (1 + 2) = 1500.
    EXPECT_EQ(hero.ExpForLevel(2), 600);
    EXPECT_EQ(hero.ExpForLevel(3), 1500);
    // 98 * 300 + 300 * 98 * 99 / 2
    EXPECT_EQ(hero.ExpForLevel(99), 1484700);

    // The closed form agrees with the stepwise rule, also where the cap is passed on the way only.
    for (auto [base, increase, correction] : {std::tuple{300, 300, 0},
                                              {25, 40, -5},
                                              {0, 0, 0},
                                              {100000, 100000, 0},
                                              {200000, -4000, 0},
                                              {-50, 10, 0},
                                              {10, -100, 5},
                                              {INT_MAX, INT_MAX, INT_MAX},
                                              {INT_MIN, 0, 0},
                                              {0, INT_MIN, 7}}) {
        // Levels run past 99 and below 1 on purpose. The row 200000, -4000 is the hard one for a
        // closed form: at level 99 the first step gives 19596000, above the cap, while the full
        // sum is only 19600000 - 19404000 = 196000. The stepwise rule answers 9999999, and the
        // closed form has to notice that too.
        for (int level = 0; level <= 120; ++level)
            ASSERT_EQ(ExperienceForLevel(base, increase, correction, level),
                      StepwiseExperience(base, increase, correction, level))
                << base << " " << increase << " " << correction << " level " << level;
    }
    // A huge first step caps even when the last step would not.
    EXPECT_EQ(ExperienceForLevel(200000, -4000, 0, 99), 9999999);
    // Levels from data far beyond 99 neither hang nor overflow.
    EXPECT_EQ(ExperienceForLevel(0, 0, 0, INT64_C(1) << 40), 0);
    EXPECT_EQ(ExperienceForLevel(300, 300, 0, INT_MAX), 9999999);
    // The lower end is limited as well: a result far below the 32-bit range comes back as INT_MIN.
    EXPECT_EQ(ExperienceForLevel(INT_MIN, 0, INT_MIN, INT_MAX), INT_MIN);
}

TEST_F(Heroes, CriticalChance) {
    TOrvPlayerItem hero(1);
    EXPECT_NEAR(hero.GetCriticalChance(), 3.3333, 1e-4);
    hero.criticalRate = 4;
    EXPECT_DOUBLE_EQ(hero.GetCriticalChance(), 25.0);
    hero.criticalRate = 0;
    EXPECT_DOUBLE_EQ(hero.GetCriticalChance(), 0.0);
    hero.criticalRate = 4;
    // The rate alone gives 25 percent here, but switching critical hits off overrides it.
    hero.criticalHits = false;
    EXPECT_DOUBLE_EQ(hero.GetCriticalChance(), 0.0);
}

} // namespace
