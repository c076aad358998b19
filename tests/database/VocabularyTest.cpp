/*
 * Checks that the vocabulary record loads into the right fields and is written back byte for byte.
 * The tests build a record with the packed writers, wrap it in a database stream, load it with
 * LoadDatabase and then look at the global DbVocabulary, which SaveRecord turns into bytes again.
 * VocabularyChunks is the shared id list behind both the fully named record and the empty one, so
 * a chunk added to the vocabulary has to be added there too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "tests/support/DatabaseTestUtil.h"

using namespace dbtest;

namespace {

// Every chunk id the vocabulary record has.
std::vector<int> VocabularyChunks() {
    // Saved records are compared byte by byte, so the ids have to be listed in the ascending order
    // in which the record is written.
    std::vector<int> ids;
    for (int id = 1; id <= 37; ++id)
        ids.push_back(id);
    // Three shop sets of eleven texts: 41 to 51, 54 to 64 and 67 to 77. The array shopFirst in the
    // first test repeats these starts.
    for (int first : {41, 54, 67})
        for (int i = 0; i < 11; ++i)
            ids.push_back(first + i);
    // Two inn sets of five texts, 80 to 84 and 85 to 89.
    for (int id = 80; id <= 89; ++id)
        ids.push_back(id);
    for (int id : {92, 93, 95})
        ids.push_back(id);
    for (int id = 101; id <= 108; ++id)
        ids.push_back(id);
    for (int id : {110, 112, 114, 115, 117})
        ids.push_back(id);
    for (int id = 118; id <= 140; ++id)
        ids.push_back(id);
    for (int id : {146, 147, 148, 151, 152, 153})
        ids.push_back(id);
    return ids;
}

// A record holding "cN" under every chunk id N of the list, in ascending order.
Bytes RecordNamingEveryChunk(const std::vector<int>& ids) {
    TMemoryStream s;
    for (int id : ids) {
        WritePackedInt(s, id);
        WritePackedString(s, "c" + std::to_string(id));
    }
    // A zero in the place of the next chunk id ends the record.
    s.WriteByte(0);
    return s.TakeBytes();
}

// The database chunk of the vocabulary.
constexpr int32_t kVocabularyChunk = 21;

using Vocabulary = DatabaseFixture;

// Since a text names its own chunk, a failed comparison shows which chunk landed in the field
// instead.
TEST_F(Vocabulary, EveryChunkLandsInItsEntryAndIsWrittenBackUnchanged) {
    const std::vector<int> ids = VocabularyChunks();
    // The runs add up as 37 + 33 + 10 + 3 + 8 + 5 + 23 + 6 = 125.
    ASSERT_EQ(ids.size(), 125u);
    Bytes record = RecordNamingEveryChunk(ids);
    LoadDatabase(db, DatabaseWith(kVocabularyChunk, record));
    const TOrvVocabulary& v = *DbVocabulary;

    // Arrays are checked at their two ends: unread11to35[24] is chunk 11 + 24 = 35,
    // equipmentSlot[4] is chunk 136 + 4 = 140. Chunks 3 and 104 and the inner array elements have
    // no row here and take part only in the byte comparison at the end.
    const std::pair<const std::string*, int> named[] = {
        {&v.unread1, 1},
        {&v.firstStrike, 2},
        {&v.escapeFailed, 4},
        {&v.victory, 5},
        {&v.defeat, 6},
        {&v.experienceGained, 7},
        {&v.moneyGainedBefore, 8},
        {&v.moneyGainedAfter, 9},
        {&v.itemGained, 10},
        {&v.unread11to35[0], 11},
        {&v.unread11to35[24], 35},
        {&v.levelUp, 36},
        {&v.skillLearned, 37},
        {&v.possessed, 92},
        {&v.equipped, 93},
        {&v.currency, 95},
        {&v.battleFight, 101},
        {&v.battleAuto, 102},
        {&v.battleEscape, 103},
        {&v.unread105, 105},
        {&v.menuItem, 106},
        {&v.menuSkill, 107},
        {&v.menuEquipment, 108},
        {&v.menuSave, 110},
        {&v.menuQuit, 112},
        {&v.titleNewGame, 114},
        {&v.titleContinue, 115},
        {&v.titleQuit, 117},
        {&v.menuStatus, 118},
        {&v.menuRow, 119},
        {&v.menuOrder, 120},
        {&v.menuWaitOn, 121},
        {&v.menuWaitOff, 122},
        {&v.levelLong, 123},
        {&v.hpLong, 124},
        {&v.spLong, 125},
        {&v.normalCondition, 126},
        {&v.experience, 127},
        {&v.levelShort, 128},
        {&v.hpShort, 129},
        {&v.spShort, 130},
        {&v.spCost, 131},
        {&v.attack, 132},
        {&v.defence, 133},
        {&v.spirit, 134},
        {&v.agility, 135},
        {&v.equipmentSlot[0], 136},
        {&v.equipmentSlot[4], 140},
        {&v.savePrompt, 146},
        {&v.loadPrompt, 147},
        {&v.slotWord, 148},
        {&v.endQuestion, 151},
        {&v.endYes, 152},
        {&v.endNo, 153},
    };
    for (auto [field, chunk] : named)
        EXPECT_EQ(*field, "c" + std::to_string(chunk));

    const int shopFirst[] = {41, 54, 67};
    for (int kind = 0; kind < 3; ++kind)
        for (int i = 0; i < TOrvVocabularyShop::kEntries; ++i)
            EXPECT_EQ(v.ShopTerms(kind).Entry(i), "c" + std::to_string(shopFirst[kind] + i));
    EXPECT_EQ(v.ShopTerms(0).greeting, "c41");
    EXPECT_EQ(v.ShopTerms(2).sold, "c77");
    // Inn kind 1 starts at 80 + 5 = 85, so its fifth and last text is chunk 89.
    for (int kind = 0; kind < 2; ++kind)
        for (int i = 0; i < TOrvVocabularyInn::kEntries; ++i)
            EXPECT_EQ(v.InnTerms(kind).Entry(i), "c" + std::to_string(80 + kind * 5 + i));
    EXPECT_EQ(v.InnTerms(1).cancelChoice, "c89");

    EXPECT_EQ(SaveRecord(*DbVocabulary), record);
}

TEST_F(Vocabulary, EmptyEntriesAreStillWritten) {
    // A text is stored first so that Clear has something to remove.
    DbVocabulary->currency = "G";
    DbVocabulary->Clear();
    TMemoryStream expected;
    for (int id : VocabularyChunks()) {
        WritePackedInt(expected, id);
        // A size of zero with no text bytes after it: the chunk is present but empty.
        expected.WriteByte(0);
    }
    expected.WriteByte(0);
    EXPECT_EQ(SaveRecord(*DbVocabulary), expected.Bytes());
}

TEST_F(Vocabulary, AbsentRecordLeavesEveryEntryEmpty) {
    // Both texts are set before the load, so they also show that loading resets what the
    // vocabulary held earlier.
    DbVocabulary->victory = "Won";
    DbVocabulary->shops[1].bought = "Thanks";
    LoadDatabase(db, DatabaseHeader());
    const TOrvVocabulary& v = *DbVocabulary;
    EXPECT_EQ(v.victory, "");
    EXPECT_EQ(v.ShopTerms(1).bought, "");
    EXPECT_EQ(SaveRecord(*DbVocabulary), SaveRecord(*std::make_unique<TOrvVocabulary>()));
}

TEST_F(Vocabulary, ChunksItDoesNotHaveAreSkipped) {
    // 38 and 90 lie between known chunks; 200 lies beyond them.
    TMemoryStream s;
    // The stray chunks sit between known ones, so the reader has to step over their text by its
    // size; otherwise "hello" after 38 and "own" after 90 would be misread.
    for (auto [id, text] : std::initializer_list<std::pair<int, const char*>>{
             {37, "learned"}, {38, "stray"}, {41, "hello"}, {90, "xx"}, {92, "own"}, {200, "end"}}) {
        WritePackedInt(s, id);
        WritePackedString(s, text);
    }
    s.WriteByte(0);
    LoadDatabase(db, DatabaseWith(kVocabularyChunk, s.Bytes()));
    EXPECT_EQ(DbVocabulary->skillLearned, "learned");
    EXPECT_EQ(DbVocabulary->shops[0].greeting, "hello");
    EXPECT_EQ(DbVocabulary->possessed, "own");
    // A skipped chunk is dropped for good and does not come back on saving.
    Bytes saved = SaveRecord(*DbVocabulary);
    EXPECT_EQ(std::string(saved.begin(), saved.end()).find("stray"), std::string::npos);
}

TEST_F(Vocabulary, KindsOutsideTheStoredSetsGiveEmptyTexts) {
    // The highest stored kinds get a text, so a lookup that clamped shop kind 3 to 2 or inn kind 2
    // to 1 would return it and fail.
    DbVocabulary->shops[2].greeting = "Welcome";
    DbVocabulary->inns[1].stayChoice = "Stay";
    for (int kind : {-1, 3, 1000}) {
        const TOrvVocabularyShop& shop = DbVocabulary->ShopTerms(kind);
        for (int i = 0; i < TOrvVocabularyShop::kEntries; ++i)
            EXPECT_EQ(shop.Entry(i), "") << kind;
    }
    for (int kind : {-1, 2}) {
        const TOrvVocabularyInn& inn = DbVocabulary->InnTerms(kind);
        for (int i = 0; i < TOrvVocabularyInn::kEntries; ++i)
            EXPECT_EQ(inn.Entry(i), "") << kind;
    }
    EXPECT_EQ(DbVocabulary->ShopTerms(2).greeting, "Welcome");
    EXPECT_EQ(DbVocabulary->InnTerms(1).stayChoice, "Stay");
}

} // namespace
