/*
 * Checks how monster groups are read from and written to chunked database records. The tests build
 * records by hand, where a chunk is an id, a length and a payload and a 0 ends the record, then
 * load them into an item and compare its fields or the bytes it saves. The round trip goes through
 * the whole database instead: it fills DbMonsterGroups, writes it, loads the bytes back and writes
 * them again. The remaining cases cover lists that disagree with their counts, data that ends
 * early and lookups of ids that have no group.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/writer/GameWriter.h"

using namespace dbtest;

namespace {

using MonGroups = DatabaseFixture;

TEST_F(MonGroups, DefaultsWhenChunksAreAbsent) {
    TOrvMonGroupItem group(1);
    // The fields leave their defaults first, so the checks prove that loading an empty record
    // resets them. Three pages must shrink to the one page with id 1 that a group has when its
    // page chunk is absent.
    group.members.Add();
    group.pages.SetCount(3);
    group.randomPresence = true;
    LoadRecord(group, {0});
    EXPECT_TRUE(group.name.empty());
    EXPECT_EQ(group.members.Count(), 0);
    EXPECT_EQ(group.autoPlacement, 0);
    EXPECT_EQ(group.terrainCount, 0);
    EXPECT_FALSE(group.randomPresence);
    ASSERT_EQ(group.pages.Count(), 1);
    const TOrvBattleEventPageItem& page = *group.pages.Find(1);
    ASSERT_EQ(page.commands.Count(), 1);
    EXPECT_EQ(page.commands.Items(0).code, 0);
    const TOrvBattleEventTrigger& t = page.trigger;
    EXPECT_EQ(t.flags, 0);
    EXPECT_EQ((std::vector{t.switch1Id, t.switch2Id, t.variableId, t.heroHpId, t.heroTurnId, t.heroCommandId,
                           t.commandId}),
              std::vector<int32_t>(7, 1));
    EXPECT_EQ((std::vector{t.variableValue, t.turnInterval, t.turn, t.exhaustionMin, t.enemyHpPosition,
                           t.enemyHpMin, t.heroHpMin, t.enemyTurnPosition, t.enemyTurnInterval, t.enemyTurn,
                           t.heroTurnInterval, t.heroTurn}),
              std::vector<int32_t>(12, 0));
    EXPECT_EQ((std::vector{t.exhaustionMax, t.enemyHpMax, t.heroHpMax}), std::vector<int32_t>(3, 100));

    TOrvMonGroupMonsterItem member(1);
    LoadRecord(member, {2, 1, 9, 4, 1, 1, 0});
    // The same item is loaded twice. The first record carries chunks 2 and 4, the second only its
    // end byte, so values left over from the first load would show up in the checks.
    LoadRecord(member, {0});
    EXPECT_EQ(member.monsterId, 1);
    EXPECT_EQ(member.x, 0);
    EXPECT_EQ(member.y, 0);
    EXPECT_FALSE(member.hidden);

    // The empty member list, the empty terrain block and one page: its trigger's bit set and its
    // four-byte command block; the page's length chunk holds its default and is left out.
    Bytes page1 = {2, 5, 1, 2, 0, 0, 0, 12, 4, 0, 0, 0, 0, 0};
    // Chunk 11 is 16 bytes long: the page count 1, the page id 1 and the 14 bytes of page1. The 0
    // pushed after page1 ends the group's own record.
    Bytes expected = {2, 1, 0, 5, 0, 11, 16, 1, 1};
    expected.insert(expected.end(), page1.begin(), page1.end());
    expected.push_back(0);
    EXPECT_EQ(SaveRecord(group), expected);
}

TEST_F(MonGroups, EveryFieldRoundTripsThroughTheDatabase) {
    DbMonsterGroups->Clear();
    TOrvMonGroupItem& g = *DbMonsterGroups->GetOrCreate(4);
    g.name = "Slimes";
    for (int i = 0; i < 2; ++i) {
        TOrvMonGroupMonsterItem& m = *g.members.Add();
        m.monsterId = 7 + i;
        m.x = 100 + i;
        m.y = -3 - i;
        m.hidden = i == 1;
    }
    g.autoPlacement = 1;
    g.terrainCount = 3;
    // Setting a byte at the index Size() appends it. The block ends up as long as terrainCount,
    // three bytes for terrains 1 to 3.
    for (uint8_t v : {uint8_t{0}, uint8_t{1}, uint8_t{0}})
        g.terrains.Set<uint8_t>(g.terrains.Size(), v);
    g.randomPresence = true;
    g.pages.Clear();
    TOrvBattleEventPageItem& p = *g.pages.GetOrCreate(2);
    p.commands.Clear();
    p.commands.Add(10110, 0, "Boo", {5, -1});
    p.commands.Add(0, 0, "");
    TOrvBattleEventTrigger& t = p.trigger;
    t.flags = 0x03FF;
    // The fields stand in the order of their chunks, starting at chunk 2 because the flags take
    // chunk 1. They get the distinct values 200 to 221, so two swapped fields cannot cancel out.
    // The array of read values further down must keep the same order.
    int32_t* fields[] = {&t.switch1Id,       &t.switch2Id,  &t.variableId,        &t.variableValue,
                         &t.turnInterval,    &t.turn,       &t.exhaustionMin,     &t.exhaustionMax,
                         &t.enemyHpPosition, &t.enemyHpMin, &t.enemyHpMax,        &t.heroHpId,
                         &t.heroHpMin,       &t.heroHpMax,  &t.enemyTurnPosition, &t.enemyTurnInterval,
                         &t.enemyTurn,       &t.heroTurnId, &t.heroTurnInterval,  &t.heroTurn,
                         &t.heroCommandId,   &t.commandId};
    for (size_t i = 0; i < std::size(fields); ++i)
        *fields[i] = 200 + static_cast<int32_t>(i);
    DbMonsterGroups->GetOrCreate(5);
    Bytes first = writer::DatabaseBytes(db);

    LoadDatabase(db, first);
    ASSERT_EQ(DbMonsterGroups->Count(), 2);
    const TOrvMonGroupItem& r = DbMonsterGroups->ById(4);
    EXPECT_EQ(r.name, "Slimes");
    ASSERT_EQ(r.members.Count(), 2);
    EXPECT_EQ(r.members.Items(1)->monsterId, 8);
    EXPECT_EQ(r.members.Items(1)->x, 101);
    EXPECT_EQ(r.members.Items(1)->y, -4);
    EXPECT_FALSE(r.members.Items(0)->hidden);
    EXPECT_TRUE(r.members.Items(1)->hidden);
    EXPECT_EQ(r.members.Items(2), nullptr);
    EXPECT_EQ(r.autoPlacement, 1);
    EXPECT_TRUE(r.randomPresence);
    // Terrain numbers start at 1, so terrain 2 reads the second byte. Terrain 4 lies beyond the
    // count of 3 and gets the default flag 1.
    EXPECT_EQ(
        (std::vector{r.GetTerrainFlag(1), r.GetTerrainFlag(2), r.GetTerrainFlag(3), r.GetTerrainFlag(4)}),
        (std::vector{0, 1, 0, 1}));
    ASSERT_EQ(r.pages.Count(), 1);
    // Find looks a page up by id and not by position: the only page has id 2, so id 1 gives null.
    EXPECT_EQ(r.pages.Find(1), nullptr);
    const TOrvBattleEventPageItem& rp = *r.pages.Find(2);
    ASSERT_EQ(rp.commands.Count(), 2);
    EXPECT_EQ(rp.commands.Items(0).code, 10110);
    EXPECT_EQ(rp.commands.Items(0).text, "Boo");
    EXPECT_EQ(rp.commands.Items(0).GetArg(1), -1);
    // The first command takes 14 bytes: two for 10110, one for the indent, four for the text with
    // its length, one for the argument count, one for 5 and five for -1. The closing command adds
    // four zero bytes, which makes 18.
    EXPECT_EQ(rp.commandLength, 18);
    const TOrvBattleEventTrigger& rt = rp.trigger;
    EXPECT_EQ(rt.flags, 0x03FF);
    const int32_t got[] = {rt.switch1Id,       rt.switch2Id,  rt.variableId,        rt.variableValue,
                           rt.turnInterval,    rt.turn,       rt.exhaustionMin,     rt.exhaustionMax,
                           rt.enemyHpPosition, rt.enemyHpMin, rt.enemyHpMax,        rt.heroHpId,
                           rt.heroHpMin,       rt.heroHpMax,  rt.enemyTurnPosition, rt.enemyTurnInterval,
                           rt.enemyTurn,       rt.heroTurnId, rt.heroTurnInterval,  rt.heroTurn,
                           rt.heroCommandId,   rt.commandId};
    for (size_t i = 0; i < std::size(got); ++i)
        EXPECT_EQ(got[i], 200 + static_cast<int32_t>(i)) << "trigger chunk " << i + 2;
    EXPECT_EQ(DbMonsterGroups->ById(5).pages.Count(), 1);

    EXPECT_EQ(ResavedDatabaseBytes(db), first);
}

TEST_F(MonGroups, TerrainListStaysInsideCountAndBlock) {
    struct Case {
        Bytes record;
        std::vector<int> flags; // terrains 0 to 5
    };
    // Chunk 4 is the count and chunk 5 the block of flags. A stored flag is used only if the
    // terrain number is at least 1 and within both the count and the block; otherwise the result
    // is 1. In the second case the count is 5 but the block has two bytes, so terrains 1 and 2
    // read 0 and terrain 3 reads 1.
    const Case cases[] = {
        {{4, 1, 3, 5, 3, 0, 1, 0, 0}, {1, 0, 1, 0, 1, 1}},
        {{4, 1, 5, 5, 2, 0, 0, 0}, {1, 0, 0, 1, 1, 1}},                            // count beyond the block
        {{4, 1, 1, 5, 3, 0, 0, 0, 0}, {1, 0, 1, 1, 1, 1}},                         // block beyond the count
        {{4, 5, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 5, 2, 0, 0, 0}, {1, 1, 1, 1, 1, 1}}, // negative count
        {{5, 2, 0, 0, 0}, {1, 1, 1, 1, 1, 1}},                                     // block without a count
    };
    for (const Case& c : cases) {
        TOrvMonGroupItem group(1);
        LoadRecord(group, c.record);
        for (int n = 0; n < 6; ++n)
            EXPECT_EQ(group.GetTerrainFlag(n), c.flags[static_cast<size_t>(n)]) << "terrain " << n;
        EXPECT_EQ(group.GetTerrainFlag(-1), 1);
        SaveRecord(group); // never writes more than the block holds
    }
}

TEST_F(MonGroups, MalformedRecordsRaiseTheReadErrorOrAreSkipped) {
    TOrvMonGroupItem group(1);
    // A bit set of three bytes is skipped; the next chunk is still read.
    LoadRecord(group, {11, 14, 1, 1, 2, 9, 1, 3, 1, 2, 3, 2, 1, 6, 0, 0, 0});
    const TOrvBattleEventTrigger& t = group.pages.Find(1)->trigger;
    EXPECT_EQ(t.flags, 0);
    EXPECT_EQ(t.switch1Id, 6);

    // A command block that ends inside a command.
    EXPECT_THROW(LoadRecord(group, {11, 9, 1, 1, 12, 4, 0xCE, 0x7E, 1, 3, 0, 0}), EReadError);
    // A member list that promises more members than it holds.
    EXPECT_THROW(LoadRecord(group, {2, 4, 3, 1, 0, 2, 0}), EReadError);

    // A database whose group table ends early leaves the table empty.
    EXPECT_THROW(LoadDatabase(db, DatabaseWith(15, {1, 1, 2, 3, 1, 1, 1})), EReadError);
    // The table announces one group, but its data stops before that group's closing 0. The
    // half-read group must not stay behind in the table.
    EXPECT_EQ(DbMonsterGroups->Count(), 0);
}

TEST_F(MonGroups, MissingGroupRaisesItsMessage) {
    EXPECT_NO_THROW(DbMonsterGroups->ById(1));
    for (int32_t id : {0, 2, -1})
        EXPECT_EQ(MessageOf([&] { DbMonsterGroups->ById(id); }),
                  "Event script referenced a monster group that does not exist.")
            << id;
}

} // namespace
