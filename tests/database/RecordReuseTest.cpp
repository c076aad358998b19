// Lists keep the records they made and use them again after being emptied; a record used again must
// be exactly what a new one is.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "database/OD_Animation.h"
#include "database/OD_Animation2.h"
#include "database/OD_CommonEvent.h"
#include "database/OD_Event.h"
#include "database/OD_Ground.h"
#include "database/OD_Item.h"
#include "database/OD_Job.h"
#include "database/OD_MonGroup.h"
#include "database/OD_Monster.h"
#include "database/OD_Player.h"
#include "database/OD_Skill.h"
#include "database/OD_Switch.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/MapWriter.h"

using namespace dbtest;

namespace {

// Gives every field the chunk table names a value other than its default, sub-records and the items
// of sub-lists included.
void Scramble(TCatalogBaseItem& record, int depth = 0) {
    static const uint8_t bytes[40] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                      15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                                      29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40};
    for (int32_t id = 1; id <= 999; ++id) {
        TCatalogVarData d;
        record.GetVarData(id, d, false);
        switch (d.kind) {
        case TCatalogVarData::vkInteger:
            *static_cast<int32_t*>(d.field) = d.intDefault == INT_MAX ? 5 : d.intDefault + 7;
            break;
        case TCatalogVarData::vkFixed:
            std::memset(d.field, 0x5A, static_cast<size_t>(d.size));
            break;
        case TCatalogVarData::vkGrowable:
            static_cast<TCatalogBlock*>(d.field)->Assign(bytes, sizeof bytes);
            break;
        case TCatalogVarData::vkString:
            *static_cast<std::string*>(d.field) = "a text too long to be held inline";
            break;
        case TCatalogVarData::vkCatalogString:
            *static_cast<TCatalogString*>(d.field) = "a text too long to be held inline";
            break;
        case TCatalogVarData::vkBoolean:
            *static_cast<bool*>(d.field) = !d.boolDefault;
            break;
        case TCatalogVarData::vkDouble:
            *static_cast<double*>(d.field) = d.doubleDefault + 1;
            break;
        case TCatalogVarData::vkList: {
            auto* list = static_cast<TCatalog*>(d.field);
            list->SetCount(3);
            if (depth < 3)
                for (int i = 0; i < list->Count(); ++i)
                    Scramble(*list->Items(i), depth + 1);
            break;
        }
        case TCatalogVarData::vkRecord:
            if (depth < 3) Scramble(*static_cast<TCatalogBaseItem*>(d.field), depth + 1);
            break;
        case TCatalogVarData::vkNone:
            break;
        }
    }
    // The decoded forms that a save writes in place of their blocks.
    if (auto* page = dynamic_cast<TOrvBaseEventPageItem*>(&record))
        page->commands.Add(10110, 1, "a message line too long to be held inline", {1, 2, 3, 4, 5, 6, 7, 8});
    if (auto* route = dynamic_cast<TOrvMoveRoute*>(&record)) {
        route->Add(TOrvMoveRouteItem::mcPlaySound).soundFile = "a sound name too long to be inline";
        route->Add(TOrvMoveRouteItem::mcSwitchOn).switchId = 4;
    }
}

template <class T> class ReusedRecord : public ::testing::Test {};
using ReusedClasses =
    ::testing::Types<TOrvAnimationCellItem, TOrvAnimationPatternItem, TOrvAnimationTimingItem,
                     TOrvAnimationItem, TOrvBattleMyCharacterItem, TOrvCBAWeaponItem, TOrvAnimation2Item,
                     TOrvEventPageItem, TOrvEventItem, TOrvPlayerItem, TOrvJobItem, TOrvCommonEventItem,
                     TOrvSkillItem, TOrvItemItem, TOrvGroundItem, TOrvAttribItem, TOrvStatusItem,
                     TOrvMonsterItem, TOrvMonGroupItem, TOrvChipSetItem, TOrvSwitchItem, TOrvVariableItem,
                     TOrvBattleEventPageItem, TOrvCBADataItem, TOrvMonsterActItem, TOrvMonGroupMonsterItem,
                     TOrvLearningItem>;
TYPED_TEST_SUITE(ReusedRecord, ReusedClasses);

TYPED_TEST(ReusedRecord, ClearGivesWhatTheConstructorGives) {
    TypeParam fresh(3);
    ASSERT_TRUE(fresh.MadeCleared());
    const Bytes made = SaveRecord(fresh);
    TypeParam used(3);
    Scramble(used);
    ASSERT_NE(SaveRecord(used), made);
    used.Clear();
    EXPECT_EQ(SaveRecord(used), made);
    // And read back from its own bytes, as a list reads a record it uses again.
    Scramble(used);
    LoadRecord(used, SaveRecord(used));
    used.Clear();
    EXPECT_EQ(SaveRecord(used), made);
}

// Counts the objects alive; reused, its value and text go back to their defaults.
class Kept : public TCatalogItem {
  public:
    explicit Kept(int32_t id) : TCatalogItem(id) {
        ++alive;
        ++made;
    }
    ~Kept() override { --alive; }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool) override {
        if (chunk == 1) d.SetInt(&value, 0);
        if (chunk == 2) d.SetString(&text, true);
    }
    void Clear() override {
        value = 0;
        text.clear();
    }
    int32_t value = 0;
    std::string text;
    static inline int alive = 0;
    static inline int made = 0;
};

// Records of the given ids in that order; even ids store a value and a long text, odd ids nothing.
Bytes KeptList(const std::vector<int>& ids) {
    TMemoryStream s;
    WritePackedInt(s, static_cast<int32_t>(ids.size()));
    for (int id : ids) {
        WritePackedInt(s, id);
        if (id % 2 == 0) {
            WritePackedInt(s, 1);
            WritePackedInt(s, 10 * id, true);
            WritePackedInt(s, 2);
            WritePackedString(s, "text of a record that needs the heap " + std::to_string(id));
        }
        s.WriteByte(0);
    }
    return s.Bytes();
}

TEST(RecordReuse, ListsUseTheirRecordsAgainAndDestroyEachOnce) {
    {
        TCatalogOf<Kept> list;
        std::vector<int> many;
        for (int id = 1; id <= 70; ++id)
            many.push_back(id);
        LoadList(list, KeptList(many));
        EXPECT_EQ(Kept::alive, 70);
        // Fewer records, in a new order, stored where odd ids stood before: nothing of the last load shows.
        const std::vector<std::vector<int>> rounds = {{5, 2, 9, 1}, {1, 2, 3, 4, 5, 6}, {8, 8, 3}};
        for (const auto& ids : rounds) {
            LoadList(list, KeptList(ids));
            TCatalogOf<Kept> fresh;
            LoadList(fresh, KeptList(ids));
            EXPECT_EQ(ListBytes(list), ListBytes(fresh));
            // The fresh list keeps the record that a later one of the same id replaced.
            EXPECT_EQ(Kept::alive, 70 + static_cast<int>(ids.size()));
            for (int i = 0; i < list.Count(); ++i) {
                const Kept* k = list.Items(i);
                EXPECT_EQ(k->value, k->id % 2 == 0 ? 10 * k->id : 0) << k->id;
                EXPECT_EQ(k->text.empty(), k->id % 2 != 0) << k->id;
            }
        }
        // Edits between loads: a deleted record, one on the heap, one added at the end.
        list.Delete(3);
        list.GetOrCreate(40)->value = 1;
        list.Add()->text = "added";
        list.SetCount(2);
        EXPECT_EQ(list.Items(1)->value, 0);
        EXPECT_TRUE(list.Items(1)->text.empty());
        list.SetCount(100);
        EXPECT_EQ(Kept::alive, 100);
        EXPECT_EQ(list.Find(100)->value, 0);
    }
    EXPECT_EQ(Kept::alive, 0);
}

TEST(RecordReuse, AReloadTakesTheKeptRecordsFirstAndSurvivesBeingCutShort) {
    {
        TCatalogOf<Kept> list;
        LoadList(list, KeptList({1, 2, 3, 4, 5}));
        // More records than are kept, ids of one and two bytes, out of order: the kept ones run out
        // in the middle of the load.
        const std::vector<int> more = {300, 2, 7, 130, 1, 6, 127, 128};
        LoadList(list, KeptList(more));
        TCatalogOf<Kept> fresh;
        LoadList(fresh, KeptList(more));
        EXPECT_EQ(ListBytes(list), ListBytes(fresh));
        EXPECT_EQ(Kept::alive, 16);
        // Cut inside the text of the fourth record, while kept records are being taken.
        const Bytes whole = KeptList({2, 4, 6, 8, 10});
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * 3 / 4));
        TMemoryStream s(cut);
        EXPECT_THROW(list.LoadFromStream(s), EReadError);
        EXPECT_EQ(list.Count(), 0);
        // Then more records than the list kept: each kept one is taken once.
        std::vector<int> twelve;
        for (int id = 1; id <= 12; ++id)
            twelve.push_back(id);
        LoadList(list, KeptList(twelve));
        TCatalogOf<Kept> again;
        LoadList(again, KeptList(twelve));
        EXPECT_EQ(ListBytes(list), ListBytes(again));
        EXPECT_EQ(Kept::alive, 12 + 8 + 12);
    }
    EXPECT_EQ(Kept::alive, 0);
}

TEST(RecordReuse, AListLoadedWithOneRecordKeepsItForTheNextLoad) {
    TCatalogOf<Kept> list;
    LoadList(list, KeptList({2}));
    const int made = Kept::made;
    for (int id : {4, 3, 6}) {
        LoadList(list, KeptList({id}));
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Items(0)->id, id);
        EXPECT_EQ(list.Items(0)->value, id % 2 == 0 ? 10 * id : 0);
    }
    EXPECT_EQ(Kept::made, made);
    EXPECT_EQ(Kept::alive, 1);
}

// Long texts, many arguments and routes with names, so that what a later load reuses holds memory.
std::vector<uint8_t> MapOf(int events, const std::string& word) {
    TOrvMap map(1);
    writer::InitMap(map, 30 + events, 20);
    for (int i = 0; i < events; ++i) {
        TOrvEventItem& event = writer::AddEvent(map, word + " event " + std::to_string(i), i, i % 20);
        TOrvEventPageItem& first = event.pages.ById(1);
        first.charGraphic = word + " people sheet name";
        first.moveType = 6;
        for (int c = 0; c < 3 + i % 4; ++c)
            first.route.Add(c % 2 ? TOrvMoveRouteItem::mcPlaySound : c).soundFile = word + " sound file name";
        std::vector<writer::Command> cmds = writer::MessageCommands({word + " says a long line", "and more"});
        cmds.push_back(writer::Command{writer::kCmdSwitches, 0, "", {0, i + 1, i + 2, 0, 5, 6, 7, 8, 9}});
        writer::SetCommands(first, cmds);
        if (i % 3 == 0) writer::SetCommands(writer::AddPage(event), writer::MessageCommands({word}));
    }
    return writer::MapBytes(map);
}

TEST(RecordReuse, AMapLoadedOverAnotherSavesAsALoneLoadOfIt) {
    const std::vector<uint8_t> big = MapOf(40, "Large"), small = MapOf(7, "Short"), broken = [&] {
        std::vector<uint8_t> b = MapOf(9, "Broken");
        b.resize(b.size() - 40);
        return b;
    }();
    TOrvMap map(0);
    for (const std::vector<uint8_t>* bytes : {&big, &small, &big, &broken, &small}) {
        TMemoryStream s(*bytes);
        TOrvMap fresh(0);
        TMemoryStream f(*bytes);
        if (bytes == &broken) {
            EXPECT_THROW(map.LoadUnit(s), EReadError);
            EXPECT_THROW(fresh.LoadUnit(f), EReadError);
        } else {
            map.LoadUnit(s);
            fresh.LoadUnit(f);
        }
        TMemoryStream a, b;
        map.SaveUnit(a);
        fresh.SaveUnit(b);
        EXPECT_EQ(a.Bytes(), b.Bytes());
        ASSERT_EQ(map.events.Count(), fresh.events.Count());
        for (int i = 0; i < map.events.Count(); ++i)
            for (int p = 0; p < map.events.Items(i).pages.Count(); ++p) {
                const TOrvEventPageItem& page = map.events.Items(i).pages.Items(p);
                const TOrvEventPageItem& other = fresh.events.Items(i).pages.Items(p);
                ASSERT_EQ(page.commands.Count(), other.commands.Count());
                ASSERT_EQ(page.route.Count(), other.route.Count());
                for (int c = 0; c < page.route.Count(); ++c)
                    EXPECT_EQ(page.route.Items(c).soundFile, other.route.Items(c).soundFile);
            }
    }
}

TEST(RecordReuse, ADatabaseLoadedOverAnotherSavesAsALoneLoadOfIt) {
    auto bytesOf = [](int n, const std::string& word) {
        TOrvDataBase db;
        for (TCatalog* t : std::initializer_list<TCatalog*>{DbHeroes, DbJobs, DbAnimations,
                                                            DbBattleCharacters, DbCommonEvents}) {
            t->SetCount(n);
            for (int i = 0; i < n; ++i)
                t->Items(i)->name = word + " record with a long name " + std::to_string(i);
        }
        DbAnimations->Items(0).frames.SetCount(n);
        DbBattleCharacters->Items(0).poses.Items(3).fileName = word + " battle sheet";
        writer::SetCommands(DbCommonEvents->Items(0), writer::MessageCommands({word + " common line"}));
        return writer::DatabaseBytes(db);
    };
    const std::vector<uint8_t> big = bytesOf(30, "Large"), small = bytesOf(4, "Short");
    const std::vector<const std::vector<uint8_t>*> order = {&big, &small, &big};
    // One set of tables at a time: they are reached through the global table pointers.
    std::vector<Bytes> expected;
    for (const std::vector<uint8_t>* bytes : order) {
        TOrvDataBase fresh;
        LoadDatabase(fresh, *bytes);
        expected.push_back(ResavedDatabaseBytes(fresh));
    }
    TOrvDataBase db;
    for (size_t i = 0; i < order.size(); ++i) {
        LoadDatabase(db, *order[i]);
        EXPECT_EQ(ResavedDatabaseBytes(db), expected[i]) << "load " << i;
    }
}

TEST(RecordReuse, ACommandListOrRouteReadOverAnotherIsWhatANewOneReads) {
    TOrvEventScriptList longer;
    for (int i = 0; i < 6; ++i)
        longer.Add(10110 + i, i, "a line of text long enough for the heap " + std::to_string(i),
                   {1, 2, 3, 4, 5, 6, 7, 8, 9});
    const Bytes full = writer::CommandBytes(longer);
    const std::vector<Bytes> cases = {
        {5, 1, 2, 'h', 'i', 2, 7, 8},
        {5, 0, 0, 3, 1},       // arguments cut short
        {5, 0, 4, 'a', 'b'},   // text cut short
        {5, 0, 0, 0, 6, 1, 0}, // second line without its text
        Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(full.size() / 2)),
    };
    for (const Bytes& b : cases) {
        TOrvEventScriptList used, fresh;
        TMemoryStream s(full);
        used.LoadFromStream(s);
        TMemoryStream u(b), f(b);
        bool usedFailed = false, freshFailed = false;
        try {
            used.LoadFromStream(u);
        } catch (const EReadError&) {
            usedFailed = true;
        }
        try {
            fresh.LoadFromStream(f);
        } catch (const EReadError&) {
            freshFailed = true;
        }
        EXPECT_EQ(usedFailed, freshFailed);
        ASSERT_EQ(used.Count(), fresh.Count());
        for (int i = 0; i < used.Count(); ++i) {
            EXPECT_EQ(used.Items(i).code, fresh.Items(i).code);
            EXPECT_EQ(used.Items(i).indent, fresh.Items(i).indent);
            EXPECT_EQ(used.Items(i).text, fresh.Items(i).text);
            EXPECT_EQ(used.Items(i).Args(), fresh.Items(i).Args());
        }
    }
    // A route: a command cut inside its sound name after a longer route with names.
    TOrvMoveRoute route;
    for (int c = 0; c < 5; ++c)
        route.Add(TOrvMoveRouteItem::mcPlaySound).soundFile = "a sound name long enough for the heap";
    route.Encode();
    route.Decode();
    const Bytes cut = {0x20, 0x03, 0x23, 0x05, 'A', 'c'};
    EXPECT_THROW(route.SetEncoded(cut.data(), cut.size()), EReadError);
    ASSERT_EQ(route.Count(), 1);
    EXPECT_EQ(route.Items(0).switchId, 3);
    // The commands kept, the cut one among them, bring nothing into the next route.
    const Bytes unnamed = {0x20, 0x03, 0x23, 0x00, 0x01, 0x02, 0x03};
    route.SetEncoded(unnamed.data(), unnamed.size());
    ASSERT_EQ(route.Count(), 2);
    EXPECT_EQ(route.Items(1).code, TOrvMoveRouteItem::mcPlaySound);
    EXPECT_EQ(route.Items(1).soundFile, "");
    EXPECT_EQ(route.Items(1).volume, 1);
}

} // namespace
