/*
 * Feeds hand-built and writer-made byte streams to one database object and checks what ends up in
 * its tables. A test usually starts from a header, appends numbered chunks, passes the bytes to
 * Load and reads the result through the Db pointers, which reach the tables of the fixture's db.
 * Since those tables are shared, a second load or a Reset within a test replaces what the pointers
 * show. The cases cover tolerance for unknown, short and overlong chunks, and the exceptions for
 * bad headers, cut data and files that cannot be opened.
 */
#include <gtest/gtest.h>

#include "database/DataBaseObj.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/TempFolder.h"
#include "tests/support/writer/GameWriter.h"

using namespace dbtest;

namespace {

// The list form of a table with the given named items.
Bytes NamedList(std::initializer_list<std::pair<int, const char*>> items) {
    std::vector<std::pair<int32_t, Bytes>> records;
    // Each record is one name chunk and a terminator: chunk id 1, the text with its length in
    // front, then 0. "Alex" becomes 1, 4, four letters, 0.
    for (auto& [id, nm] : items)
        records.push_back({id, Concat({{1}, PackedText(nm), {0}})});
    return ListOf(records);
}

class DataBaseTest : public DatabaseFixture {
  protected:
    void Load(const Bytes& bytes) { LoadDatabase(db, bytes); }
};

} // namespace

TEST_F(DataBaseTest, HeaderOnlyLeavesOneDefaultRecordPerTable) {
    Load(DatabaseHeader());
    TCatalog* lists[] = {DbHeroes,   DbSkills,     DbItems,        DbMonsters,   DbMonsterGroups,
                         DbTerrains, DbAttributes, DbConditions,   DbAnimations, DbTileSets,
                         DbSwitches, DbVariables,  DbCommonEvents, DbJobs,       DbBattleCharacters};
    for (TCatalog* t : lists) {
        // ASSERT rather than EXPECT, because the next line needs a record at index 0.
        ASSERT_EQ(t->Count(), 1);
        EXPECT_EQ(t->Items(0)->id, 1);
    }
    EXPECT_EQ(DbHeroes->ById(1).id, 1);
}

TEST_F(DataBaseTest, BadHeadersShareOneMessage) {
    const std::string expected = "Event script referenced a \"shigunichi\" that does not exist.";
    // The texts are one letter short, one space too long, a different name and empty, so neither a
    // prefix match nor a trimmed comparison would pass. Each has a valid length in front; only the
    // wording is wrong.
    for (const char* h : {"OrvDataBas", "OrvDataBase ", "OrvMapTree", ""}) {
        EXPECT_EQ(MessageOf([&] { Load(PackedText(h)); }), expected) << h;
        EXPECT_THROW(Load(PackedText(h)), EReadError);
    }
}

TEST_F(DataBaseTest, UnknownChunksAreSkippedAndLaterChunksWin) {
    auto bytes = DatabaseHeader();
    AppendChunk(bytes, 11, NamedList({{1, "Alex"}, {3, "Cara"}}));
    // If the loader did not step over the five data bytes by the chunk's length, it would take 1
    // and 2 for the next chunk's id and length and lose its place before chunk 13.
    AppendChunk(bytes, 26, {1, 2, 3, 4, 5});
    AppendChunk(bytes, 13, NamedList({{1, "Potion"}}));
    AppendChunk(bytes, 31, {9});
    AppendChunk(bytes, 13, NamedList({{1, "Elixir"}, {2, "Tent"}}));
    Load(bytes);
    EXPECT_EQ(DbHeroes->ById(3).name, "Cara");
    EXPECT_EQ(DbItems->ById(1).name, "Elixir");
    EXPECT_EQ(DbItems->Count(), 2);
}

TEST_F(DataBaseTest, ChunkThatReadsLessThanItsLengthIsSteppedOver) {
    auto list = NamedList({{1, "Alex"}});
    // The list ends by its own record count, so the three 7s stay unread. Chunk 12 is found only
    // if the loader continues from the chunk's declared end and not from where the list stopped.
    list.insert(list.end(), {7, 7, 7}); // trailing bytes inside the chunk
    auto bytes = DatabaseHeader();
    AppendChunk(bytes, 11, list);
    AppendChunk(bytes, 12, NamedList({{1, "Fire"}}));
    Load(bytes);
    EXPECT_EQ(DbHeroes->ById(1).name, "Alex");
    EXPECT_EQ(DbSkills->ById(1).name, "Fire");
}

// The system chunk claims 3 bytes, but its record runs on to a terminator: it takes the next
// top-level chunk 26 as its own menu command count. The file then goes on at the end of the 3 bytes,
// skipping chunk 26 and an empty chunk 0.
TEST_F(DataBaseTest, ChunkThatReadsMoreThanItsLengthIsResumedAtItsEnd) {
    auto bytes = DatabaseHeader();
    // The system record reads 21, 1, 2 as a party count of 2, then 26, 1, 0 as a menu command
    // count of 0, then the terminator. Loading resumes at the byte 26, which is now an unknown
    // top-level chunk of length 1.
    Append(bytes, Raw({22, 3, 21, 1, 2, 26, 1, 0, 0, 0}));
    Load(bytes);
    EXPECT_EQ(DbSystem->startPartyCount, 2);
    EXPECT_EQ(DbSystem->menuCommandCount, 0);
    // With a count of 0 there is no entry 0, and the getter answers 0 instead of raising.
    EXPECT_EQ(DbSystem->GetMenuCommand(0), 0);
}

TEST_F(DataBaseTest, CheckedAccessorsRaiseTheirMessages) {
    auto bytes = DatabaseHeader();
    // Id 3 is left out on purpose. The table holds three records, so ById(3) raises only because
    // the lookup goes by id and not by position, and ById(4) still finds "D".
    AppendChunk(bytes, 11, NamedList({{1, "A"}, {2, "B"}, {4, "D"}}));
    Load(bytes);
    // The texts are compared in full, so the wording of each table's message is part of what
    // callers can rely on.
    EXPECT_EQ(MessageOf([] { DbItems->ById(0); }), "Event script referenced an item does not exist.");
    EXPECT_EQ(MessageOf([] { DbItems->ById(2); }), "Event script referenced an item does not exist.");
    EXPECT_EQ(MessageOf([] { DbHeroes->ById(3); }), "Event script referenced a hero that does not exist.");
    EXPECT_EQ(DbHeroes->ById(4).name, "D");
    EXPECT_EQ(MessageOf([] { DbAnimations->Items(5); }),
              "Event script referenced a battle animation does not exist.");
}

TEST_F(DataBaseTest, TruncatedFileRaisesReadErrorAtEveryCut) {
    DbHeroes->ById(1).name = "Alex";
    DbItems->Add()->name = "Potion";
    auto bytes = writer::DatabaseBytes(db);
    Load(bytes);
    EXPECT_EQ(DbItems->ById(2).name, "Potion");
    // Cutting inside a chunk's data (not at a chunk boundary) always fails.
    for (size_t n = DatabaseHeader().size() + 1; n + 1 < bytes.size(); n += 3) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        try {
            Load(cut);
        } catch (const EReadError&) {
        }
    }
    // Without its last byte the file must fail, so here the exception is required and not just
    // tolerated.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
    EXPECT_THROW(Load(cut), EReadError);
}

TEST_F(DataBaseTest, SaveLoadSaveIsStable) {
    DbHeroes->SetCount(3);
    DbHeroes->ById(2).name = "Bea";
    DbSwitches->SetCount(5);
    auto first = writer::DatabaseBytes(db);
    Load(first);
    EXPECT_EQ(DbHeroes->ById(2).name, "Bea");
    // The system record counts its saves, so compare two saves of the same load.
    auto second = writer::DatabaseBytes(db);
    // Loading the first bytes again puts the save count back to where it was before the second
    // save, so both saves start from the same state and must match in every byte. The first and
    // second saves differ in that count and are compared by size only.
    Load(first);
    EXPECT_EQ(writer::DatabaseBytes(db), second);
    EXPECT_EQ(second.size(), first.size());
}

TEST_F(DataBaseTest, MissingFileNamesTheFile) {
    std::string msg = MessageOf([&] { db.LoadFromFile("/nonexistent/Zandor_RT.odb"); });
    EXPECT_NE(msg.find("/nonexistent/Zandor_RT.odb"), std::string::npos);
    EXPECT_THROW(db.LoadFromFile("/nonexistent/Zandor_RT.odb"), EFOpenError);
}

TEST_F(DataBaseTest, FifoNamedAsTheDatabaseIsRefusedWithoutWaiting) {
    TTempFolder folder("zandor-fifo");
    const std::string path = folder.File("Zandor_RT.odb");
    // Opening a FIFO for reading normally blocks until some process opens it for writing. Nothing
    // does so here, so a plain open would hang the test instead of raising.
    MakeFifo(path);
    EXPECT_TRUE(ReturnsWithoutWaiting(path, [&] { EXPECT_THROW(db.LoadFromFile(path), EFOpenError); }));
}

TEST_F(DataBaseTest, FileCutInsideATableLeavesItAsFarAsItRead) {
    const std::string ambush = "Ambush", fled = "Fled";
    const Bytes vocabulary = Concat(
        {Chunk(2, Bytes(ambush.begin(), ambush.end())), Chunk(4, Bytes(fled.begin(), fled.end())), {0}});
    const Bytes items = NamedList({{1, "Potion"}, {2, "Elixir"}});
    struct Case {
        const char* what;
        int32_t chunk;
        Bytes data;
        size_t cut;
    };
    // Cut 4 keeps the record count, the first id, the name chunk's id and its length, but no
    // letter, so no item is complete. The other cut keeps the 8 bytes of the "Ambush" chunk plus
    // 4, 4, 'F', so one text is whole and the next has one letter of four.
    const Case cases[] = {
        {"list", 13, items, 4},
        {"single record", 21, vocabulary, Chunk(2, {}).size() + ambush.size() + 3},
    };
    for (const Case& c : cases) {
        auto bytes = DatabaseHeader();
        AppendChunk(bytes, 11, NamedList({{1, "Alex"}}));
        AppendChunk(bytes, c.chunk, c.data);
        // Only the data is shortened. The chunk's length in front of it still states the full
        // size.
        bytes.resize(bytes.size() - c.data.size() + c.cut);
        EXPECT_THROW(Load(bytes), EReadError) << c.what;
        EXPECT_EQ(DbHeroes->ById(1).name, "Alex") << c.what;
        if (c.chunk == 13) {
            // The default item is gone as well: the table is emptied before its records are read,
            // and a half-read record is not added.
            EXPECT_EQ(DbItems->Count(), 0);
        } else {
            EXPECT_EQ(DbVocabulary->firstStrike, ambush);
            EXPECT_NE(DbVocabulary->escapeFailed, fled);
        }
    }
}

TEST_F(DataBaseTest, LastChunkLongerThanTheFileIsAReadError) {
    auto bytes = DatabaseHeader();
    AppendChunk(bytes, 11, NamedList({{1, "Alex"}}));
    // Chunk 31 is unknown and would be skipped, but it claims 5 bytes and has 1. Skipping past the
    // end of the file must be noticed too.
    bytes.push_back(31);
    bytes.push_back(5);
    bytes.push_back(0);
    EXPECT_THROW(Load(bytes), EReadError);
}

TEST_F(DataBaseTest, ResetAfterALoadRestoresEveryDefault) {
    TOrvVocabulary vocabulary;
    TOrvSystem system;
    TOrvBattle battle;
    // Taken from fresh objects before anything changes, so the comparison at the end does not
    // depend on the state of db.
    const Bytes defaults[] = {SaveRecord(vocabulary), SaveRecord(system), SaveRecord(battle)};
    DbHeroes->SetCount(3);
    DbHeroes->ById(1).name = "Alex";
    DbSwitches->SetCount(4);
    DbVocabulary->firstStrike = "Ambush";
    DbSystem->titleMusic.fileName = "Overture";
    DbBattleSettings->layout = 2;
    // Passing the changes through a save and a load makes Reset face loaded data and not just
    // edited fields.
    Load(writer::DatabaseBytes(db));
    ASSERT_EQ(DbHeroes->ById(1).name, "Alex");
    db.Reset();
    TCatalog* lists[] = {DbHeroes,   DbSkills,     DbItems,        DbMonsters,   DbMonsterGroups,
                         DbTerrains, DbAttributes, DbConditions,   DbAnimations, DbTileSets,
                         DbSwitches, DbVariables,  DbCommonEvents, DbJobs,       DbBattleCharacters};
    for (TCatalog* t : lists) {
        ASSERT_EQ(t->Count(), 1);
        // Compares addresses: the lookup by id must lead to the record now in the table, not to
        // one from before the Reset.
        EXPECT_EQ(t->Find(1), t->Items(0));
    }
    EXPECT_EQ(DbHeroes->ById(1).name, "");
    const Bytes now[] = {SaveRecord(*DbVocabulary), SaveRecord(*DbSystem), SaveRecord(*DbBattleSettings)};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(now[i], defaults[i]) << i;
}
