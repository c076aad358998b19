/*
 * Checks a common event's record: its defaults, its start and switch fields, and its command list.
 * The commands are stored as one encoded block with a separate length chunk, and loading decodes
 * the block back into the list. The tests feed hand-written chunks to single events and also pass
 * a whole database through saving and loading.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/writer/GameWriter.h"

using namespace dbtest;

namespace {

using CommonEvents = DatabaseFixture;

TEST_F(CommonEvents, DefaultsWhenChunksAreAbsent) {
    TOrvCommonEventItem ev(1);
    // Every field gets a non-default value first, so the load of a bare terminator must reset them
    // and not just leave them alone.
    ev.name = "Old";
    ev.start = TOrvCommonEventItem::stAutoStart;
    ev.switchCondition = true;
    ev.switchId = 9;
    ev.commands.Add(10110, 0, "x");
    LoadRecord(ev, {0});
    EXPECT_TRUE(ev.name.empty());
    EXPECT_EQ(ev.start, TOrvCommonEventItem::stCalled);
    EXPECT_FALSE(ev.switchCondition);
    EXPECT_EQ(ev.switchId, 1);
    EXPECT_EQ(ev.commandLength, 4);
    ASSERT_EQ(ev.commands.Count(), 1);
    EXPECT_EQ(ev.commands.Items(0).code, 0);

    // The start byte is always written, then the four-byte empty command list.
    EXPECT_EQ(SaveRecord(ev), (Bytes{11, 1, 5, 22, 4, 0, 0, 0, 0, 0}));
}

TEST_F(CommonEvents, EveryFieldRoundTripsThroughTheDatabase) {
    DbCommonEvents->SetCount(3);
    TOrvCommonEventItem& a = DbCommonEvents->ById(2);
    a.name = "Clock";
    a.start = TOrvCommonEventItem::stParallel;
    a.switchCondition = true;
    a.switchId = 12;
    // Whatever the event starts with is dropped, so exactly three commands come back.
    a.commands.Clear();
    a.commands.Add(10110, 0, "Tick", {1, -2, 300});
    a.commands.Add(12010, 1, "", {0, 4});
    a.commands.Add(0, 0, "");
    DbCommonEvents->ById(3).start = TOrvCommonEventItem::stAutoStart;
    Bytes first = writer::DatabaseBytes(db);

    LoadDatabase(db, first);
    ASSERT_EQ(DbCommonEvents->Count(), 3);
    const TOrvCommonEventItem& r = DbCommonEvents->Items(1);
    EXPECT_EQ(r.id, 2);
    EXPECT_EQ(r.name, "Clock");
    EXPECT_EQ(r.start, TOrvCommonEventItem::stParallel);
    EXPECT_TRUE(r.switchCondition);
    EXPECT_EQ(r.switchId, 12);
    ASSERT_EQ(r.commands.Count(), 3);
    EXPECT_EQ(r.commands.Items(0).text, "Tick");
    EXPECT_EQ(r.commands.Items(0).Args(), (std::vector<int32_t>{1, -2, 300}));
    EXPECT_EQ(r.commands.Items(1).indent, 1);
    // No test line sets the length, so it has to follow from the encoded commands.
    EXPECT_EQ(r.commandLength, static_cast<int32_t>(r.commandBlock.Size()));
    EXPECT_EQ(DbCommonEvents->ById(3).start, TOrvCommonEventItem::stAutoStart);
    EXPECT_EQ(DbCommonEvents->ById(1).start, TOrvCommonEventItem::stCalled);

    // Saving what was loaded must give identical bytes, which also covers fields not checked
    // above.
    EXPECT_EQ(ResavedDatabaseBytes(db), first);
}

TEST_F(CommonEvents, CommandBlockIsDecodedWithinLengthAndBlock) {
    TOrvCommonEventItem ev(1);
    // Length 4 over a block of eight bytes: the second line is not decoded.
    LoadRecord(ev, {21, 1, 4, 22, 8, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0});
    // A command without text or arguments takes four bytes, code first and argument count last, so
    // length 4 covers just the first one.
    EXPECT_EQ(ev.commands.Count(), 1);
    // Length 40 over a block of four bytes: nothing is read past the block.
    LoadRecord(ev, {21, 1, 40, 22, 4, 0x0A, 0, 0, 0, 0});
    ASSERT_EQ(ev.commands.Count(), 1);
    EXPECT_EQ(ev.commands.Items(0).code, 10);
    // Length 0 decodes an empty list.
    LoadRecord(ev, {21, 1, 0, 22, 4, 0, 0, 0, 0, 0});
    EXPECT_EQ(ev.commands.Count(), 0);
    // A start chunk of two bytes is skipped.
    LoadRecord(ev, {11, 2, 3, 3, 12, 1, 1, 0});
    EXPECT_EQ(ev.start, TOrvCommonEventItem::stCalled);
    // The switch chunk follows the skipped one, so its value shows that exactly two bytes were
    // passed over.
    EXPECT_TRUE(ev.switchCondition);
    // A command that promises more arguments than its block holds.
    EXPECT_THROW(LoadRecord(ev, {21, 1, 5, 22, 5, 1, 0, 0, 9, 1, 0}), EReadError);
}

TEST_F(CommonEvents, MissingEventRaisesItsMessage) {
    const char* message = "Event script referenced a common event does not exist.";
    // ById takes ids from 1 and Items takes indexes from 0, so both calls ask for the second event
    // of a database that has one.
    EXPECT_EQ(MessageOf([] { DbCommonEvents->ById(2); }), message);
    EXPECT_EQ(MessageOf([] { DbCommonEvents->Items(1); }), message);
    EXPECT_EQ(&DbCommonEvents->Items(0), &DbCommonEvents->ById(1));
}

} // namespace
