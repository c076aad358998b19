/*
 * Checks the system record, the music and sound records nested in it, and the battle test party,
 * from raw chunk bytes to getters and back. The record is reached through the shared DbSystem,
 * which LoadDatabase fills; a database without the record resets it to defaults. Saving has a side
 * effect that shapes several tests: it raises saveCounter in the record being saved, so two saves
 * match only if the counter is set back in between. Other tests feed counts and lengths that
 * disagree with their data, and check that the getters stay within bounds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/writer/GameWriter.h"

using namespace dbtest;

namespace {

// Adds only the characters. The caller must write the chunk id and the length before them, and any
// terminator after them.
void AppendText(Bytes& b, const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
}

// The database chunk of the system record.
constexpr int32_t kSystemChunk = 22;

void ExpectMusic(const TOrvMusic& m, const std::string& file, int fade, int vol, int tempo, int bal) {
    EXPECT_EQ(m.fileName, file);
    EXPECT_EQ(m.fadeIn, fade);
    EXPECT_EQ(m.volume, vol);
    EXPECT_EQ(m.tempo, tempo);
    EXPECT_EQ(m.balance, bal);
}

using SystemRecord = DatabaseFixture;

TEST_F(SystemRecord, DefaultsWhenTheDatabaseLacksTheRecord) {
    Bytes header = DatabaseHeader();
    // Changed beforehand, so an empty windowSkin after the load shows that a header without a
    // system record still resets the shared object.
    DbSystem->windowSkin = "Changed";
    LoadDatabase(db, header);

    const TOrvSystem& s = *DbSystem;
    EXPECT_EQ(s.unread10, 2000);
    EXPECT_TRUE(s.windowSkin.empty());
    EXPECT_EQ(s.startPartyCount, 1);
    EXPECT_EQ(s.GetStartPartyMember(0), 1);
    EXPECT_EQ(s.menuCommandCount, 1);
    EXPECT_EQ(s.GetMenuCommand(0), TOrvSystem::mcItem);
    ExpectMusic(s.titleMusic, "(OFF)", 0, 100, 100, 50);
    ExpectMusic(s.vehicleMusic[2], "(OFF)", 0, 100, 100, 50);
    EXPECT_EQ(s.itemUsedSound.fileName, "(OFF)");
    EXPECT_EQ(s.itemUsedSound.volume, 100);
    EXPECT_EQ(s.itemUsedSound.balance, 50);
    EXPECT_EQ(s.transitions[0], 0);
    EXPECT_EQ(s.unread81, 1);
    EXPECT_EQ(s.unread82, 1);
    EXPECT_EQ(s.unread94, 1);
    EXPECT_EQ(s.testParty.Count(), 0);
    EXPECT_EQ(s.saveCounter, 0);
    EXPECT_FALSE(s.mirrorBattleGraphics);
}

// The default record, chunk by chunk: only blocks, sub-records, fixed bytes and the list are written.
TEST_F(SystemRecord, DefaultRecordBytes) {
    TOrvSystem s;
    s.saveCounter = -1; // the save raises it back to the default
    // Entries of both blocks are 16 bits with the low byte first, so 1, 0 is one entry of value 1.
    // The count chunks 21 and 26 are missing because a count of 1 is the default.
    Bytes expected = Raw({22, 2, 1, 0, 27, 2, 1, 0});
    // A sound or music record at its defaults is 8 bytes: chunk 1, length 5, the five characters
    // and the closing 0. The name is written even when it is the default, while volume, tempo and
    // balance are left out.
    Bytes off = Raw({1, 5});
    AppendText(off, "(OFF)");
    off.push_back(0);
    for (int chunk = 31; chunk <= 38; ++chunk) {
        Append(expected, Raw({chunk, static_cast<int>(off.size())}));
        Append(expected, off);
    }
    for (int chunk = 41; chunk <= 52; ++chunk) {
        Append(expected, Raw({chunk, static_cast<int>(off.size())}));
        Append(expected, off);
    }
    for (int chunk = 61; chunk <= 66; ++chunk)
        Append(expected, Raw({chunk, 1, 0}));
    // Chunk 85 is the empty test party, whose payload is just a count of 0. The final 0 ends the
    // record.
    Append(expected, Raw({82, 1, 1, 85, 1, 0, 0}));
    EXPECT_EQ(SaveRecord(s), expected);
}

TEST_F(SystemRecord, EveryFieldRoundTripsThroughTheDatabase) {
    TOrvSystem& s = *DbSystem;
    s.unread10 = 2003;
    for (int i = 0; i < 3; ++i) {
        s.vehicleSheet[i] = "Vehicle" + std::to_string(i);
        s.vehicleIndex[i] = i + 2;
        s.vehicleMusic[i].fileName = "Ride" + std::to_string(i);
    }
    s.titlePicture = "Title1";
    s.gameOverPicture = "Over";
    s.windowSkin = "Skin";
    s.system2Graphic = "Sys2";
    // The setter also updates the count, which is read back as 3 below.
    s.SetStartParty({3, 1, 7});
    s.SetMenuCommands({1, 2, 3, 4, 5, 6, 7, 8});
    s.titleMusic = TOrvMusic();
    s.titleMusic.fileName = "Opening";
    s.titleMusic.fadeIn = 1500;
    s.titleMusic.volume = 80;
    s.titleMusic.tempo = 120;
    s.titleMusic.balance = 30;
    // The default name is "(OFF)", so an empty name is a value of its own and must survive the
    // round trip.
    s.gameOverMusic.fileName = "";
    s.cursorSound.fileName = "Cursor1";
    s.itemUsedSound.volume = 0;
    s.itemUsedSound.tempo = 50;
    s.itemUsedSound.balance = 100;
    // Gives 1, 4, 7, 10, 13 and 16, all different, so a transition stored in the wrong slot would
    // show.
    for (int i = 0; i < 6; ++i)
        s.transitions[i] = static_cast<uint8_t>(i * 3 + 1);
    s.windowBackground = 1;
    s.messageFont = 1;
    s.unread81 = 4;
    s.unread82 = 0;
    s.battleTestBackdrop = "Grass";
    // Member 2 is created before member 1 on purpose: the list is kept in id order, so after the
    // load member 2 is found at index 1.
    TOrvTestPlayerItem* p = s.testParty.GetOrCreate(2);
    p->heroId = 5;
    p->level = 40;
    p->equipment[0] = 12;
    // The largest 16-bit value; it must come back as 65535 and not as a negative number.
    p->equipment[4] = 65535;
    s.testParty.GetOrCreate(1);
    s.saveCounter = 41;
    s.unread94 = 0;
    s.unread95 = 7;
    s.unread96 = -3;
    s.equipByJob = 1;
    s.unread98 = 2;
    s.showFrame = 1;
    s.framePicture = "Frame";
    s.mirrorBattleGraphics = true;

    Bytes first = writer::DatabaseBytes(db);
    // The save raised the counter in the live record, not just in the bytes written.
    EXPECT_EQ(s.saveCounter, 42);

    LoadDatabase(db, first);
    TOrvSystem& r = *DbSystem;
    EXPECT_EQ(r.saveCounter, 42);
    EXPECT_EQ(r.vehicleSheet[2], "Vehicle2");
    EXPECT_EQ(r.vehicleIndex[1], 3);
    EXPECT_EQ(r.system2Graphic, "Sys2");
    ASSERT_EQ(r.startPartyCount, 3);
    EXPECT_EQ(r.GetStartPartyMember(0), 3);
    EXPECT_EQ(r.GetStartPartyMember(2), 7);
    EXPECT_EQ(r.GetMenuCommand(7), TOrvSystem::mcWaitMode);
    ExpectMusic(r.titleMusic, "Opening", 1500, 80, 120, 30);
    EXPECT_EQ(r.vehicleMusic[1].fileName, "Ride1");
    // An empty name is written and read back as empty, not as "(OFF)".
    EXPECT_EQ(r.gameOverMusic.fileName, "");
    EXPECT_EQ(r.itemUsedSound.tempo, 50);
    EXPECT_EQ(r.transitions[5], 16);
    EXPECT_EQ(r.unread82, 0);
    ASSERT_EQ(r.testParty.Count(), 2);
    EXPECT_EQ(r.testParty.Items(1)->heroId, 5);
    EXPECT_EQ(r.testParty.Items(1)->GetEquipment(4), 65535);
    EXPECT_EQ(r.unread96, -3);
    EXPECT_TRUE(r.mirrorBattleGraphics);

    // The helper has to cancel the counter increase of the second save, or the bytes would differ
    // in that one value.
    EXPECT_EQ(ResavedDatabaseBytes(db), first);
}

TEST_F(SystemRecord, AssignCopiesWithoutRaisingTheCounter) {
    TOrvSystem a, b;
    a.saveCounter = 9;
    a.windowSkin = "Skin";
    a.testParty.GetOrCreate(1)->level = 3;
    // The test party is copied along with the plain fields, and the counter stays at 9 on both
    // sides because only a save raises it.
    b.Assign(a);
    EXPECT_EQ(a.saveCounter, 9);
    EXPECT_EQ(b.saveCounter, 9);
    EXPECT_EQ(b.windowSkin, "Skin");
    EXPECT_EQ(b.testParty.Items(0)->level, 3);
}

// The getters never read past the block that was loaded, whatever the count chunk says.
TEST_F(SystemRecord, ListGettersStayInsideCountAndBlock) {
    struct Case {
        const char* what;
        Bytes record;
        std::vector<int> party; // entries 0, 1, 2, 3
        std::vector<int> menu;
    };
    // In the first case the menu block has three bytes, 4, 0, 9: one full entry and half of
    // another, which is not read. Where a count or block chunk is missing, its default applies,
    // one entry of value 1, so the third case answers 1 and then zeros. The five bytes 0x8F to
    // 0x7F carry 7 bits each, high part first, and give 0xFFFFFFFF, which is -1; with that count
    // even entry 0 is out of range.
    const Case cases[] = {
        {"count above block",
         Raw({21, 1, 3, 22, 2, 5, 0, 26, 1, 2, 27, 3, 4, 0, 9, 0}),
         {5, 0, 0, 0},
         {4, 0, 0, 0}},
        {"block above count",
         Raw({21, 1, 1, 22, 4, 5, 0, 6, 0, 27, 4, 4, 0, 8, 0, 0}),
         {5, 0, 0, 0},
         {4, 0, 0, 0}},
        {"count without block", Raw({21, 1, 4, 26, 1, 2, 0}), {1, 0, 0, 0}, {1, 0, 0, 0}},
        {"negative count",
         Raw({21, 5, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 22, 2, 5, 0, 0}),
         {0, 0, 0, 0},
         {1, 0, 0, 0}},
        {"empty block", Raw({21, 1, 2, 22, 0, 27, 0, 0}), {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadDatabase(db, DatabaseWith(kSystemChunk, c.record));
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(DbSystem->GetStartPartyMember(n), c.party[static_cast<size_t>(n)]) << n;
            EXPECT_EQ(DbSystem->GetMenuCommand(n), c.menu[static_cast<size_t>(n)]) << n;
        }
        EXPECT_EQ(DbSystem->GetStartPartyMember(-1), 0);
        EXPECT_EQ(DbSystem->GetMenuCommand(-1), 0);
        // The index equal to the count is the first one outside the list; for the negative count
        // this asks for entry -1 again.
        EXPECT_EQ(DbSystem->GetStartPartyMember(DbSystem->startPartyCount), 0);

        // Such a record still saves and reloads to the same bytes.
        Bytes saved = SaveRecord(*DbSystem);
        TOrvSystem copy;
        LoadRecord(copy, saved);
        // The loaded copy holds the counter as already raised by the first save. Taking 1 off lets
        // the second save raise it to the same value, so the bytes can be equal.
        copy.saveCounter -= 1;
        EXPECT_EQ(SaveRecord(copy), saved);
    }
}

TEST_F(SystemRecord, MalformedChunksAreSkippedByTheirLength) {
    // Transition 61 with two bytes and a boolean 101 with two bytes keep their defaults; 62 still reads.
    Bytes record = Raw({61, 2, 7, 7, 62, 1, 9, 101, 2, 1, 1, 0});
    // The reader must step over both bytes of chunk 61; if it took only one, the second 7 would be
    // read as the next chunk id and chunk 62 would be lost.
    LoadDatabase(db, DatabaseWith(kSystemChunk, record));
    EXPECT_EQ(DbSystem->transitions[0], 0);
    EXPECT_EQ(DbSystem->transitions[1], 9);
    EXPECT_FALSE(DbSystem->mirrorBattleGraphics);

    // A truncated record is a read error.
    Bytes cut = DatabaseWith(kSystemChunk, Raw({17, 4, 'A', 'B'}));
    // Chunk 17 announces four bytes but only two follow, and the load throws instead of keeping a
    // shortened text.
    EXPECT_THROW(LoadDatabase(db, cut), EReadError);
}

TEST(MusicAndSound, AbsentChunksGiveTheDefaults) {
    Bytes music = Raw({1, 4});
    AppendText(music, "Town");
    music.push_back(0);
    TOrvMusic m;
    // Loading must put this back to 100, since the bytes hold nothing but the name.
    m.volume = 3;
    LoadRecord(m, music);
    ExpectMusic(m, "Town", 0, 100, 100, 50);
    EXPECT_EQ(SaveRecord(m), music);

    // A sound has no chunk 2: it is skipped.
    Bytes sound = Raw({1, 0, 2, 1, 9, 3, 1, 40, 0});
    TOrvSound s;
    LoadRecord(s, sound);
    EXPECT_EQ(s.fileName, "");
    EXPECT_EQ(s.volume, 40);
    EXPECT_EQ(s.tempo, 100);
    // The skipped chunk is not kept for saving, and the empty name is written as a chunk of length
    // 0.
    EXPECT_EQ(SaveRecord(s), Raw({1, 0, 3, 1, 40, 0}));
}

TEST(MusicAndSound, EqualsAndAssign) {
    TOrvMusic a, b;
    a.fileName = "Battle";
    a.tempo = 90;
    EXPECT_FALSE(a.Equals(b));
    b.Assign(a);
    EXPECT_TRUE(a.Equals(b));
    b.balance = 49;
    EXPECT_FALSE(a.Equals(b));
    b.Assign(a);
    b.fileName = "battle"; // names compare byte for byte
    EXPECT_FALSE(a.Equals(b));

    TOrvSound x, y;
    x.fileName = "Hit";
    x.volume = 70;
    y.Assign(x);
    EXPECT_TRUE(x.Equals(y));
    y.tempo = 101;
    EXPECT_FALSE(x.Equals(y));

    // A record of another class is ignored.
    TOrvMusic keep;
    keep.fileName = "Keep";
    // Sound and music share field names but not a class, so Assign leaves the target untouched in
    // both directions.
    keep.Assign(x);
    EXPECT_EQ(keep.fileName, "Keep");
    x.Assign(keep);
    EXPECT_EQ(x.fileName, "Hit");
}

TEST(TestParty, EquipmentSlots) {
    TOrvTestPlayer party;
    // Member 1 has no equipment chunks; member 2 has slot 0 and a slot 2 value beyond 16 bits.
    Bytes list = Raw({2, 1, 1, 1, 4, 0, 2, 2, 1, 30, 11, 1, 6, 13, 3, 0x84, 0xA2, 0x70, 0});
    // The list starts with its count, then each member's id and chunks. Slot n is stored in chunk
    // 11 + n, so 13 is slot 2, and its bytes 0x84, 0xA2, 0x70 give 4 * 16384 + 34 * 128 + 112 =
    // 70000.
    LoadList(party, list);
    ASSERT_EQ(party.Count(), 2);
    const TOrvTestPlayerItem& bare = *party.Items(0);
    EXPECT_EQ(bare.heroId, 4);
    // Member 1 stores no level and member 2 no hero id; both fall back to 1.
    EXPECT_EQ(bare.level, 1);
    for (int slot = 0; slot < TOrvTestPlayerItem::kSlots; ++slot)
        EXPECT_EQ(bare.GetEquipment(slot), 0);

    const TOrvTestPlayerItem& armed = *party.Items(1);
    EXPECT_EQ(armed.heroId, 1);
    EXPECT_EQ(armed.level, 30);
    EXPECT_EQ(armed.GetEquipment(0), 6);
    // Only the low 16 bits are kept, 70000 - 65536 = 4464.
    EXPECT_EQ(armed.GetEquipment(2), 70000 & 0xFFFF);
    EXPECT_EQ(armed.GetEquipment(-1), 0);
    EXPECT_EQ(armed.GetEquipment(5), 0);

    // Saved with the 16-bit value; the name is not stored.
    party.Items(1)->name = "Ignored";
    Bytes saved = ListBytes(party);
    // 4464 needs only two bytes, 0xA2 and 0x70, so chunk 13 shrinks from length 3 to 2 and the
    // saved list differs from the one loaded.
    EXPECT_EQ(saved, Raw({2, 1, 1, 1, 4, 0, 2, 2, 1, 30, 11, 1, 6, 13, 2, 0xA2, 0x70, 0}));
    TOrvTestPlayer copy;
    copy.Assign(party);
    EXPECT_EQ(copy.Items(1)->GetEquipment(2), 70000 & 0xFFFF);
    EXPECT_EQ(ListBytes(copy), saved);
}

} // namespace
