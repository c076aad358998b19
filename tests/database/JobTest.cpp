/*
 * Checks job records: the defaults that absent chunks give, the answers to out-of-range reads and
 * the exact bytes a save produces. Some tests pass the raw chunks of one record through LoadRecord
 * and SaveRecord, while the round trip puts a job in the shared DbJobs table and sends the whole
 * database through bytes and back. Saving cuts condition ranks to the size of DbConditions, so
 * tests that save ranks size the condition and attribute tables first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/writer/GameWriter.h"

using namespace dbtest;

namespace {

using Jobs = DatabaseFixture;

TEST_F(Jobs, DefaultsWhenChunksAreAbsent) {
    TOrvJobItem job(1);
    // Dirty two fields first, so that the checks prove loading resets a record rather than leaving
    // it untouched. The lone 0 loaded below is the terminator of a record without chunks.
    job.SetParameter(0, 5, 77);
    job.battleCommands[0] = 3;
    LoadRecord(job, {0});
    for (int level : {1, 50, 99}) {
        EXPECT_EQ(job.GetParameter(0, level), 1);
        EXPECT_EQ(job.GetParameter(1, level), 0);
        for (int p = 2; p < 6; ++p)
            EXPECT_EQ(job.GetParameter(p, level), 1);
    }
    // Only indexes 0 to 5 can be read; -1, 6 and 7 give the same -1 as an unset command.
    for (int i = -1; i <= 7; ++i)
        EXPECT_EQ(job.GetBattleCommand(i), -1) << i;
    EXPECT_EQ(job.expBase, 300);
    EXPECT_EQ(job.expIncrease, 300);
    EXPECT_EQ(job.expCorrection, 0);
    EXPECT_EQ(job.battleCharacterSet, 1);
    EXPECT_EQ(job.skills.Count(), 0);
    EXPECT_EQ(job.GetConditionRank(1), 2);
    EXPECT_EQ(job.GetAttributeRank(0), 2);
    EXPECT_FALSE(job.twoWeapons || job.equipmentFixed || job.autoBattle || job.strongDefence);

    // A default job writes its fixed blocks, the empty skill list and the two empty rank blocks.
    Bytes saved = SaveRecord(job);
    // The curves take a one-byte id, a two-byte length and 6 parameters * 99 levels * 2 bytes =
    // 1188. Chunks 63, 72 and 74 follow with 3, 2 and 2 bytes, then chunk 80 with id, length and
    // seven 4-byte commands, then the terminator.
    ASSERT_EQ(saved.size(), 3u + 1188u + 3u + 2u + 2u + 30u + 1u);
    EXPECT_EQ(Bytes(saved.begin() + 1191, saved.begin() + 1198), (Bytes{63, 1, 0, 72, 0, 74, 0}));
    // The length is stored in 7-bit groups, high group first: 0x89 0x24 is 9 * 128 + 36 = 1188.
    // The 1, 0 after it is the first curve value, low byte first.
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 5), (Bytes{31, 0x89, 0x24, 1, 0}));
    EXPECT_EQ(Bytes(saved.end() - 31, saved.end() - 25), (Bytes{80, 28, 0xFF, 0xFF, 0xFF, 0xFF}));
    // Unlike a hero's, a job's seventh command is 0 by default.
    EXPECT_EQ(job.battleCommands[6], 0);
    EXPECT_EQ(Bytes(saved.end() - 9, saved.end()), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0}));
}

TEST_F(Jobs, EveryFieldRoundTripsThroughTheDatabase) {
    // The four condition ranks set below survive saving only because the table holds at least four
    // conditions.
    DbConditions->SetCount(4);
    DbAttributes->SetCount(3);
    DbJobs->Clear();
    TOrvJobItem& j = *DbJobs->GetOrCreate(3);
    j.name = "Knight";
    j.unread2 = "Note";
    j.twoWeapons = true;
    j.strongDefence = true;
    for (int p = 0; p < 6; ++p)
        for (int level = 1; level <= 99; ++level)
            j.SetParameter(p, level, p * 1000 + level);
    j.expBase = 25;
    j.expIncrease = 40;
    j.expCorrection = -5;
    j.battleCharacterSet = 4;
    TOrvJobLearningItem* learn = j.skills.Add();
    learn->level = 7;
    learn->skillId = 12;
    // Left at its defaults, to show that an untouched entry is still saved and comes back with
    // skill 1.
    j.skills.Add();
    SetCountedList(j.conditionRanks, j.conditionRankCount, {0, 4, 2, 1});
    SetCountedList(j.attributeRanks, j.attributeRankCount, {3});
    for (int i = 0; i < 7; ++i)
        j.battleCommands[i] = i + 1;
    Bytes first = writer::DatabaseBytes(db);

    LoadDatabase(db, first);
    ASSERT_EQ(DbJobs->Count(), 1);
    const TOrvJobItem& r = DbJobs->ById(3);
    EXPECT_EQ(r.name, "Knight");
    EXPECT_EQ(r.unread2, "Note");
    EXPECT_TRUE(r.twoWeapons);
    EXPECT_FALSE(r.autoBattle);
    EXPECT_TRUE(r.strongDefence);
    EXPECT_EQ(r.GetParameter(0, 1), 1);
    EXPECT_EQ(r.GetParameter(5, 99), 5099);
    EXPECT_EQ(r.expCorrection, -5);
    EXPECT_EQ(r.battleCharacterSet, 4);
    ASSERT_EQ(r.skills.Count(), 2);
    EXPECT_EQ(r.skills.Items(0)->level, 7);
    EXPECT_EQ(r.skills.Items(0)->skillId, 12);
    EXPECT_EQ(r.skills.Items(1)->skillId, 1);
    // Ranks are looked up by id, counted from 1, so id 2 reads the second list entry, 4.
    EXPECT_EQ(r.GetConditionRank(2), 4);
    EXPECT_EQ(r.GetConditionRank(4), 1);
    EXPECT_EQ(r.GetAttributeRank(1), 3);
    EXPECT_EQ(r.GetBattleCommand(5), 6);
    EXPECT_EQ(r.GetBattleCommand(6), -1); // the seventh entry is kept but never read
    EXPECT_EQ(r.battleCommands[6], 7);

    // Comparing all bytes also covers fields without a check of their own here, such as expBase
    // and expIncrease.
    EXPECT_EQ(ResavedDatabaseBytes(db), first);
    EXPECT_THROW(DbJobs->ById(1), Exception);
}

TEST_F(Jobs, RankListsStayInsideCountAndBlock) {
    TOrvJobItem job(1);
    // Count 5 over a block of 2, and count 1 over a block of 3.
    LoadRecord(job, {71, 1, 5, 72, 2, 0, 1, 73, 1, 1, 74, 3, 4, 3, 3, 0});
    // A rank needs both the count and the block to reach it, otherwise it reads as 2. Condition 3
    // is within the count of 5 but past the two stored bytes; attribute 2 has a stored 3 but lies
    // past the count of 1.
    EXPECT_EQ(job.GetConditionRank(1), 0);
    EXPECT_EQ(job.GetConditionRank(2), 1);
    EXPECT_EQ(job.GetConditionRank(3), 2);
    EXPECT_EQ(job.GetConditionRank(5), 2);
    EXPECT_EQ(job.GetAttributeRank(1), 4);
    EXPECT_EQ(job.GetAttributeRank(2), 2);
    EXPECT_EQ(job.GetAttributeRank(-1), 2);

    // Changing the count keeps the stored ranks and fills the new places with the default 2.
    job.SetConditionRankCount(4);
    EXPECT_EQ(job.conditionRankCount, 4);
    EXPECT_EQ(job.GetConditionRank(2), 1);
    EXPECT_EQ(job.GetConditionRank(3), 2);
    EXPECT_EQ(job.GetConditionRank(4), 2);
    job.SetAttributeRankCount(0);
    EXPECT_EQ(job.GetAttributeRank(1), 2);
    EXPECT_EQ(job.attributeRanks.Size(), 0u);
}

TEST_F(Jobs, SavingShortensRankListsButAssignDoesNot) {
    DbConditions->SetCount(3);
    DbAttributes->SetCount(5);
    TOrvJobItem job(1);
    SetCountedList(job.conditionRanks, job.conditionRankCount, {1, 0, 4, 4}); // one beyond the conditions
    SetCountedList(job.attributeRanks, job.attributeRankCount, {3, 2, 2});    // trailing default ranks

    TOrvJobItem copy(1);
    copy.Assign(job);
    EXPECT_EQ(copy.conditionRankCount, 4);
    EXPECT_EQ(job.conditionRankCount, 4);

    // Saving changes the job itself. The condition list drops to the three existing conditions
    // although its last rank is not a default; the attribute list loses its two trailing 2s, which
    // read the same when absent.
    SaveRecord(job);
    EXPECT_EQ(job.conditionRankCount, 3);
    EXPECT_EQ(job.conditionRanks.Size(), 3u);
    EXPECT_EQ(job.GetConditionRank(3), 4);
    EXPECT_EQ(job.attributeRankCount, 1);
    EXPECT_EQ(job.attributeRanks.Size(), 1u);
    EXPECT_EQ(job.GetAttributeRank(1), 3);
}

TEST_F(Jobs, ParametersAreSixteenBitsWithinTheirRanges) {
    TOrvJobItem job(1);
    job.SetParameter(2, 10, 70000);
    // Only the low 16 bits are kept: 70000 - 65536 = 4464.
    EXPECT_EQ(job.GetParameter(2, 10), 70000 & 0xFFFF);
    job.SetParameter(3, 1, -1);
    EXPECT_EQ(job.GetParameter(3, 1), 65535);
    // Parameters run from 0 to 5 and levels from 1 to 99. Outside them a write is dropped and a
    // read gives 0, which no default curve value of parameter 0 equals.
    for (auto [p, level] : {std::pair{0, 0}, {0, 100}, {6, 1}, {-1, 1}}) {
        job.SetParameter(p, level, 5);
        EXPECT_EQ(job.GetParameter(p, level), 0) << p << " " << level;
    }
    EXPECT_EQ(job.GetParameter(0, 99), 1);

    // A curve block of the wrong size is skipped and the curves keep their defaults.
    Bytes shortCurve = {31, 4, 9, 0, 9, 0, 41, 1, 50, 0};
    LoadRecord(job, shortCurve);
    EXPECT_EQ(job.GetParameter(0, 1), 1);
    // Chunk 41 follows the rejected block, so reading 50 here proves that exactly its 4 bytes were
    // skipped.
    EXPECT_EQ(job.expBase, 50);
}

} // namespace
