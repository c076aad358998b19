/*
 * Covers reading, writing and caching of animations, from single cells and timings up to the table
 * behind DbAnimations. Most inputs are raw bytes: a field number, a length and the value, with a 0
 * ending the record, while lists start with a count and put an id before the item. LoadRecord and
 * SaveRecord work on one object, LoadDatabase and DatabaseBytes on the whole database. An
 * animation also holds the bytes it was loaded from or saved as, so an unchanged one can be
 * written back byte for byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/writer/GameWriter.h"

using namespace dbtest;

namespace {

using Animations = DatabaseFixture;

TEST_F(Animations, DefaultsWhenChunksAreAbsent) {
    TOrvAnimationItem anim(1);
    // Values unlike the defaults are set first, so the checks prove that loading resets fields
    // whose chunks are absent.
    anim.fileName = "Old";
    anim.largeCells = true;
    anim.timings.Add();
    anim.frames.Clear();
    LoadRecord(anim, {0});
    EXPECT_TRUE(anim.name.empty() && anim.fileName.empty());
    EXPECT_FALSE(anim.largeCells);
    EXPECT_EQ(anim.timings.Count(), 0);
    EXPECT_EQ(anim.scope, 0);
    EXPECT_EQ(anim.anchor, TOrvAnimationItem::anBottom);
    ASSERT_EQ(anim.FrameCount(), 20);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(anim.frames.Items(i)->id, i + 1);
        EXPECT_EQ(anim.frames.Items(i)->cells.Count(), 0);
    }

    TOrvAnimationCellItem cell(1);
    // Field 1 with value 0 hides the cell and field 5 sets the zoom to 50. The lone 0 loaded next
    // into the same cell must bring back true and 100.
    LoadRecord(cell, {1, 1, 0, 5, 1, 50, 0});
    EXPECT_FALSE(cell.visible);
    EXPECT_EQ(cell.zoom, 50);
    LoadRecord(cell, {0});
    EXPECT_TRUE(cell.visible);
    EXPECT_EQ((std::vector{cell.cellIndex, cell.x, cell.y, cell.transparency}), std::vector<int32_t>(4, 0));
    EXPECT_EQ((std::vector{cell.zoom, cell.red, cell.green, cell.blue, cell.saturation}),
              std::vector<int32_t>(5, 100));

    TOrvAnimationTimingItem timing(1);
    LoadRecord(timing, {0});
    EXPECT_EQ(timing.frame, 0);
    EXPECT_EQ(timing.sound.fileName, "(OFF)");
    EXPECT_EQ(timing.flash, 0);
    EXPECT_EQ((std::vector{timing.flashRed, timing.flashGreen, timing.flashBlue, timing.flashStrength}),
              std::vector<int32_t>(4, 31));
    EXPECT_EQ(timing.shake, 0);

    // Unchanged since it was read, it writes back the bytes it was read from.
    EXPECT_EQ(SaveRecord(anim), (Bytes{0}));

    // A new record: empty timings, the two always-written bytes and the twenty empty frames.
    TOrvAnimationItem fresh(1);
    // The list starts with its count. A frame is its id, field 1 of length 1 with cell count 0,
    // and an end byte, so the list takes 1 + 20 x 5 = 101 bytes. That length fits in one byte, as
    // values up to 127 do.
    Bytes frames = {20};
    for (uint8_t id = 1; id <= 20; ++id)
        frames.insert(frames.end(), {id, 1, 1, 0, 0});
    Bytes expected = {6, 1, 0, 9, 1, 0, 10, 1, 2, 12, static_cast<uint8_t>(frames.size())};
    expected.insert(expected.end(), frames.begin(), frames.end());
    expected.push_back(0);
    EXPECT_EQ(SaveRecord(fresh), expected);
    EXPECT_EQ(fresh.Cache(), expected);
}

TEST_F(Animations, EveryFieldRoundTripsThroughTheDatabase) {
    DbAnimations->SetCount(2);
    TOrvAnimationItem& a = DbAnimations->ById(2);
    a.name = "Fire";
    a.fileName = "Flames";
    a.largeCells = true;
    a.scope = 1;
    a.anchor = TOrvAnimationItem::anMiddle;
    a.frames.SetCount(3);
    TOrvAnimationCellItem& c = *a.frames.Items(1)->cells.Add();
    c.visible = false;
    c.cellIndex = 7;
    c.x = -40;
    c.y = 12;
    c.zoom = 150;
    c.red = 90;
    c.green = 80;
    c.blue = 70;
    c.saturation = 60;
    c.transparency = 25;
    a.frames.Items(1)->cells.Add();
    TOrvAnimationTimingItem& t = *a.timings.Add();
    t.frame = 2;
    t.sound.fileName = "Boom";
    t.sound.volume = 80;
    t.flash = TOrvAnimationTimingItem::ftScreen;
    t.flashRed = 1;
    t.flashGreen = 2;
    t.flashBlue = 3;
    t.flashStrength = 4;
    t.shake = TOrvAnimationTimingItem::ftTargets;
    // Both timings use frame 2; the list must keep them apart and in order.
    a.timings.Add()->frame = 2;
    Bytes first = writer::DatabaseBytes(db);

    LoadDatabase(db, first);
    ASSERT_EQ(DbAnimations->Count(), 2);
    const TOrvAnimationItem& r = DbAnimations->Items(1);
    EXPECT_EQ(r.name, "Fire");
    EXPECT_EQ(r.fileName, "Flames");
    EXPECT_TRUE(r.largeCells);
    EXPECT_EQ(r.scope, 1);
    EXPECT_EQ(r.anchor, TOrvAnimationItem::anMiddle);
    ASSERT_EQ(r.FrameCount(), 3);
    ASSERT_EQ(r.frames.Items(1)->cells.Count(), 2);
    const TOrvAnimationCellItem& rc = *r.frames.Items(1)->cells.Items(0);
    EXPECT_FALSE(rc.visible);
    EXPECT_EQ((std::vector{rc.cellIndex, rc.x, rc.y, rc.zoom, rc.red, rc.green, rc.blue, rc.saturation,
                           rc.transparency}),
              (std::vector{7, -40, 12, 150, 90, 80, 70, 60, 25}));
    EXPECT_TRUE(r.frames.Items(1)->cells.Items(1)->visible);
    ASSERT_EQ(r.timings.Count(), 2);
    const TOrvAnimationTimingItem& rt = *r.timings.Items(0);
    EXPECT_EQ(rt.frame, 2);
    EXPECT_EQ(rt.sound.fileName, "Boom");
    EXPECT_EQ(rt.sound.volume, 80);
    EXPECT_EQ(rt.flash, TOrvAnimationTimingItem::ftScreen);
    EXPECT_EQ((std::vector{rt.flashRed, rt.flashGreen, rt.flashBlue, rt.flashStrength}),
              (std::vector{1, 2, 3, 4}));
    EXPECT_EQ(rt.shake, TOrvAnimationTimingItem::ftTargets);
    EXPECT_EQ(r.timings.Items(1)->frame, 2);
    EXPECT_EQ(r.timings.Items(1)->flash, 0);

    EXPECT_EQ(ResavedDatabaseBytes(db), first);
}

TEST_F(Animations, CacheKeepsStoredBytesUntilTheRecordChanges) {
    // Scope 0 stored although it is the default form, an unknown chunk 50 and a shake above 16 bits.
    Bytes timing = {1, 1, 1, 8, 3, 0x84, 0x80, 0x02, 0};
    Bytes record = {2, 3, 'F', 'o', 'g', 6, static_cast<uint8_t>(timing.size() + 2), 1, 1};
    record.insert(record.end(), timing.begin(), timing.end());
    record.insert(record.end(), {9, 1, 0, 50, 2, 7, 7, 0});
    Bytes file = DatabaseHeader();
    AppendChunk(file, 19, ListOf({{1, record}}));
    LoadDatabase(db, file);

    TOrvAnimationItem& a = DbAnimations->ById(1);
    EXPECT_EQ(a.Cache(), record);
    EXPECT_FALSE(a.Stale());
    EXPECT_EQ(a.fileName, "Fog");
    // The stored number has 7 bits per byte, highest first: 4 x 16384 + 0 x 128 + 2 = 65538. The
    // field keeps the low 16 bits, 65538 - 65536 = 2, so the original bytes cannot be rebuilt from
    // it and have to come from the cache.
    EXPECT_EQ(a.timings.Items(0)->shake, 2);
    EXPECT_EQ(SaveRecord(a), record);
    Bytes resaved = ResavedDatabaseBytes(db);
    EXPECT_NE(std::search(resaved.begin(), resaved.end(), record.begin(), record.end()), resaved.end());

    // A change made after loading is written, and the cache follows it.
    a.anchor = TOrvAnimationItem::anTop;
    // The anchor was set with no call that marks the record as changed. Saving has to notice it,
    // or the old cached bytes would go out and the edit would be lost.
    Bytes changed = SaveRecord(a);
    EXPECT_NE(changed, record);
    EXPECT_EQ(a.Cache(), changed);
    TOrvAnimationItem back(1);
    LoadRecord(back, changed);
    EXPECT_EQ(back.anchor, TOrvAnimationItem::anTop);
    EXPECT_EQ(back.fileName, "Fog");

    // Loading again reads the new bytes even though the cache is filled.
    LoadRecord(a, {2, 4, 'R', 'a', 'i', 'n', 0});
    EXPECT_EQ(a.fileName, "Rain");
    EXPECT_EQ(a.timings.Count(), 0);
    EXPECT_EQ(a.Cache(), (Bytes{2, 4, 'R', 'a', 'i', 'n', 0}));
}

TEST_F(Animations, StoredTableWithoutAnimationOneKeepsTheDefaultOne) {
    Bytes file = DatabaseHeader();
    AppendChunk(file, 19, ListOf({{2, {2, 4, 'B', 'o', 'l', 't', 0}}}));
    LoadDatabase(db, file);
    ASSERT_EQ(DbAnimations->Count(), 2);
    const TOrvAnimationItem& first = DbAnimations->ById(1);
    EXPECT_EQ(first.fileName, "");
    EXPECT_EQ(first.FrameCount(), 20);
    EXPECT_EQ(first.anchor, TOrvAnimationItem::anBottom);
    EXPECT_EQ(DbAnimations->ById(2).fileName, "Bolt");
}

TEST_F(Animations, LaterTableChunkLoadsOverTheEarlierOne) {
    Bytes file = DatabaseHeader();
    AppendChunk(file, 19, ListOf({{1, {2, 1, 'X', 0}}, {2, {2, 1, 'X', 0}}, {3, {2, 1, 'X', 0}}}));
    // This chunk holds one item, so the three loaded before are cut to one: ids 3 and 2 go, id 1
    // stays. Id 5 is not found and is added behind it, which makes 2 items.
    AppendChunk(file, 19, ListOf({{5, {2, 1, 'Y', 0}}}));
    LoadDatabase(db, file);
    // Items beyond the stored count go from the end; the stored ones are found or made.
    ASSERT_EQ(DbAnimations->Count(), 2);
    EXPECT_EQ(DbAnimations->Items(0).id, 1);
    EXPECT_EQ(DbAnimations->Items(0).fileName, "X");
    EXPECT_EQ(DbAnimations->Items(1).id, 5);
    EXPECT_EQ(DbAnimations->Items(1).fileName, "Y");
}

TEST_F(Animations, TableWithoutAnimationOneReadsBackAsItWasWritten) {
    // An empty table chunk and then one without id 1 leave a table that a single chunk cannot hold.
    for (int32_t id : {0, 2}) {
        Bytes file = DatabaseHeader();
        // The empty list removes the default animation 1, so the next chunk leaves its item alone
        // in the table. Saved as a single chunk holding only id 2, the table would load with the
        // default 1 as well, and the count after reloading would be 2.
        AppendChunk(file, 19, ListOf({}));
        AppendChunk(file, 19, ListOf({{id, {2, 4, 'B', 'o', 'l', 't', 0}}}));
        LoadDatabase(db, file);
        ASSERT_EQ(DbAnimations->Count(), 1);
        const Bytes written = writer::DatabaseBytes(db);
        LoadDatabase(db, written);
        ASSERT_EQ(DbAnimations->Count(), 1) << id;
        EXPECT_EQ(DbAnimations->Items(0).id, id);
        EXPECT_EQ(DbAnimations->Items(0).fileName, "Bolt");
    }
}

TEST_F(Animations, MalformedTablesRaiseTheReadError) {
    Bytes file = DatabaseHeader();
    // The frame list promises two frames and holds one.
    AppendChunk(file, 19, ListOf({{1, {12, 3, 2, 1, 0, 0}}}));
    // Chunk 12 is 3 bytes long: count 2, id 1 and the 0 that ends this frame. No byte is left for
    // the second frame, and after the error the table lacks even its default animation.
    EXPECT_THROW(LoadDatabase(db, file), EReadError);
    EXPECT_EQ(DbAnimations->Count(), 0);

    // Fixed bytes of the wrong length are skipped; the next chunk is read.
    TOrvAnimationItem a(1);
    // Field 9 has length 2 instead of 1, so both bytes are passed over and the scope stays 0.
    // Field 10 then gives 0, anTop, which differs from the default anBottom and so proves that
    // reading went on at the right byte.
    LoadRecord(a, {9, 2, 1, 1, 10, 1, 0, 0});
    EXPECT_EQ(a.scope, 0);
    EXPECT_EQ(a.anchor, TOrvAnimationItem::anTop);
}

TEST_F(Animations, LookupsAndPerItemCopies) {
    const char* message = "Event script referenced a battle animation does not exist.";
    // The plus turns a lambda without captures into a function pointer. Without it the three
    // lambdas would have three types and the loop could not deduce one for the list.
    for (auto lookup : {+[] { DbAnimations->ById(2); }, +[] { DbAnimations->Items(1); },
                        +[] { DbAnimations->Items(-1); }}) {
        EXPECT_EQ(MessageOf(lookup), message);
    }

    DbAnimations->SetCount(2);
    DbAnimations->Items(0).fileName = "Bolt";
    TMemoryStream s;
    DbAnimations->SaveItem(0, s);
    // Unlike SaveRecord, SaveItem leaves the cache behind the fields, and the item filled by
    // LoadItem below is stale too.
    EXPECT_TRUE(DbAnimations->Items(0).Stale());
    s.SetPosition(0);
    DbAnimations->LoadItem(1, s);
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_EQ(DbAnimations->Items(1).fileName, "Bolt");
    EXPECT_TRUE(DbAnimations->Items(1).Stale());
    EXPECT_THROW(DbAnimations->SaveItem(2, s), Exception);
}

} // namespace
