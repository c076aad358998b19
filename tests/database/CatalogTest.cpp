#include <functional>

#include <gtest/gtest.h>

#include "database/Catalog.h"
#include "tests/support/DatabaseTestUtil.h"

using namespace dbtest;

namespace {

// A record with one field of every kind.
class Rec : public TCatalogItem {
  public:
    explicit Rec(int32_t id) : TCatalogItem(id) { Rec::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool) override {
        switch (chunk) {
        case 1:
            d.SetString(&name, true);
            break;
        case 2:
            d.SetInt(&value, 0);
            break;
        case 3:
            d.SetBool(&flag, false);
            break;
        case 4:
            d.SetDouble(&real, 1.5);
            break;
        case 5:
            d.SetFixed(&fixed, sizeof fixed);
            break;
        case 6:
            d.SetInt(&count, 0);
            break;
        case 7:
            d.SetBlock(&block, count * 2);
            break;
        case 8:
            d.SetString(&always, false);
            break;
        }
    }
    void Clear() override {
        name.clear();
        value = 0;
        flag = false;
        real = 1.5;
        fixed = 0;
        count = 0;
        block.Resize(0);
        always.clear();
    }
    int32_t value = 0;
    bool flag = false;
    double real = 1.5;
    int32_t fixed = 0;
    int32_t count = 0;
    TCatalogBlock block;
    std::string always;
};

class Child;
class Child : public TCatalogItem {
  public:
    explicit Child(int32_t id) : TCatalogItem(id) { Child::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool) override {
        if (chunk == 1) d.SetInt(&value, 0);
        if (chunk == 2) d.SetList(&kids);
    }
    void Clear() override {
        value = 0;
        kids.Clear();
    }
    int32_t value = 0;
    TCatalogOf<Child> kids;
};

// Only a few plain fields: writes as 00 when all hold their defaults.
class Plain : public TCatalogItem {
  public:
    explicit Plain(int32_t id) : TCatalogItem(id) { Plain::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool) override {
        if (chunk == 1) d.SetString(&name, true);
        if (chunk == 2) d.SetInt(&value, 0);
        if (chunk == 3) d.SetBool(&flag, false);
        if (chunk == 4) d.SetRecord(&music);
    }
    void Clear() override {
        name.clear();
        value = 0;
        flag = false;
    }
    int32_t value = 0;
    bool flag = false;
    struct Sub : TCatalogBaseItem {
        void GetVarData(int32_t chunk, TCatalogVarData& d, bool) override {
            if (chunk == 1) d.SetInt(&v, 7);
        }
        void Clear() override { v = 7; }
        int32_t v = 7;
    } music;
};

// Chunk ids taken from the object: its own pair, and one more only while it is switched on.
class Shifting : public TCatalogItem {
  public:
    Shifting(int32_t first, int32_t layout) : TCatalogItem(1), first(first), layout(layout) {}
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool) override {
        if (chunk == first) d.SetAlwaysInt(&value);
        if (chunk == 900 && extra) d.SetAlwaysInt(&value);
    }
    int32_t ChunkLayout() const override { return layout; }
    int32_t first, layout, value = 1;
    bool extra = false;
};

// Counts its loads through the hook that follows the generic read, or through its own load.
class Hooked : public TCatalogItem {
  public:
    explicit Hooked(int32_t id) : TCatalogItem(id) {}
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool) override {
        if (chunk == 1) d.SetInt(&value, 0);
    }
    int32_t value = 0;
    int hooks = 0;

  protected:
    void AfterLoad() override { ++hooks; }
};
class OwnLoad : public Hooked {
  public:
    using Hooked::Hooked;
    void LoadFromStream(TStream& s) override {
        Hooked::LoadFromStream(s);
        hooks += 10;
    }
};

// A list class with a load of its own, and a record that holds one.
class ListWithOwnLoad : public TCatalogOf<Child> {
  public:
    void LoadFromStream(TStream& s) override {
        ++loads;
        TCatalog::LoadFromStream(s);
    }
    int loads = 0;
};
class HoldsCounted : public TCatalogItem {
  public:
    explicit HoldsCounted(int32_t id) : TCatalogItem(id) {}
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool) override {
        if (chunk == 1) d.SetList(&list);
    }
    ListWithOwnLoad list;
};

} // namespace

TEST(List, ClassesWithLoadsOfTheirOwnAreReadThroughThem) {
    // An empty list chunk still goes through a list class's own load.
    HoldsCounted holder(1);
    holder.list.Add();
    TMemoryStream empty(Raw({1, 1, 0, 0}));
    holder.LoadFromStream(empty);
    EXPECT_EQ(holder.list.loads, 1);
    EXPECT_EQ(holder.list.Count(), 0);

    static_assert(TCatalogBaseItem::PlainLoad<Child>() && TCatalogBaseItem::PlainLoad<Plain>());
    static_assert(!TCatalogBaseItem::PlainLoad<Hooked>() && !TCatalogBaseItem::PlainLoad<OwnLoad>());
    // Records without chunks and with one, twice over into the items kept from the first load.
    const Bytes bytes = Raw({2, 1, 0, 2, 1, 1, 9, 0});
    TCatalogOf<Hooked> hooked;
    TCatalogOf<OwnLoad> own;
    for (int load = 1; load <= 2; ++load) {
        TMemoryStream a(bytes), b(bytes);
        hooked.LoadFromStream(a);
        own.LoadFromStream(b);
        for (TCatalog* list : {static_cast<TCatalog*>(&hooked), static_cast<TCatalog*>(&own)}) {
            ASSERT_EQ(list->Count(), 2);
            EXPECT_EQ(static_cast<Hooked*>(list->Items(1))->value, 9);
        }
        EXPECT_EQ(hooked.Items(0)->hooks, 1);
        EXPECT_EQ(own.Items(1)->hooks, 11);
    }
}

TEST(PackedInt, WritesFewestBytesAndReadsBack) {
    struct Case {
        int32_t value;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0, Raw({0x00})},
        {127, Raw({0x7F})},
        {128, Raw({0x81, 0x00})},
        {300, Raw({0x82, 0x2C})},
        {16384, Raw({0x81, 0x80, 0x00})},
        {268435456, Raw({0x81, 0x80, 0x80, 0x80, 0x00})},
        {2147483647, Raw({0x87, 0xFF, 0xFF, 0xFF, 0x7F})},
        {-1, Raw({0x8F, 0xFF, 0xFF, 0xFF, 0x7F})},
        {-2147483647 - 1, Raw({0x88, 0x80, 0x80, 0x80, 0x00})},
    };
    for (auto& c : cases) {
        TMemoryStream s;
        WritePackedInt(s, c.value);
        EXPECT_EQ(s.Bytes(), c.bytes) << c.value;
        s.SetPosition(0);
        EXPECT_EQ(ReadPackedInt(s), c.value);
        EXPECT_EQ(s.Position(), s.Size());
    }
}

TEST(PackedInt, ReaderKeepsLowBitsOfLongRunsAndFailsAtEnd) {
    TMemoryStream s(Raw({0x80, 0x80, 0x80, 0x80, 0x80, 0x81, 0x00}));
    EXPECT_EQ(ReadPackedInt(s), 128);
    TMemoryStream cut(Raw({0x81, 0x80}));
    EXPECT_THROW(ReadPackedInt(cut), EReadError);
}

TEST(PackedString, RoundTripAndLengthPastEnd) {
    TMemoryStream s;
    WritePackedString(s, "\x82\xa0"
                         "abc");
    EXPECT_EQ(s.Bytes(), Raw({5, 0x82, 0xa0, 'a', 'b', 'c'}));
    s.SetPosition(0);
    EXPECT_EQ(ReadPackedString(s), "\x82\xa0"
                                   "abc");
    TMemoryStream bad(Raw({0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}));
    EXPECT_THROW(ReadPackedString(bad), EReadError);
}

TEST(Record, ChunkIdsThatDependOnTheObjectAreWrittenForEachObject) {
    Shifting a(5, 5), b(9, 9);
    EXPECT_EQ(SaveRecord(a), Raw({0x05, 0x01, 0x01, 0x00}));
    EXPECT_EQ(SaveRecord(b), Raw({0x09, 0x01, 0x01, 0x00}));
    Shifting state(3, -1);
    EXPECT_EQ(SaveRecord(state), Raw({0x03, 0x01, 0x01, 0x00}));
    state.extra = true;
    EXPECT_EQ(SaveRecord(state), Raw({0x03, 0x01, 0x01, 0x87, 0x04, 0x01, 0x01, 0x00}));
}

TEST(Record, AlwaysWrittenIntegerIsWrittenWhateverItsValue) {
    // 2147483647 is also the descriptor's default: it must not make the chunk go missing.
    struct Case {
        int32_t value;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0, Raw({0x05, 0x01, 0x00, 0x00})},
        {2147483647, Raw({0x05, 0x05, 0x87, 0xFF, 0xFF, 0xFF, 0x7F, 0x00})},
    };
    for (const Case& c : cases) {
        Shifting a(5, 5);
        a.value = c.value;
        const auto bytes = SaveRecord(a);
        EXPECT_EQ(bytes, c.bytes) << c.value;
        Shifting b(5, 5);
        TMemoryStream s(bytes);
        b.LoadFromStream(s);
        EXPECT_EQ(b.value, c.value);
    }
}

TEST(Record, OmitsDefaultsAndWritesChunksInIdOrder) {
    Plain p(1);
    EXPECT_EQ(SaveRecord(p), Raw({0x04, 0x01, 0x00, 0x00})); // the sub-record is always written
    p.value = 300;
    p.flag = true;
    EXPECT_EQ(SaveRecord(p), Raw({0x02, 0x02, 0x82, 0x2C, 0x03, 0x01, 0x01, 0x04, 0x01, 0x00, 0x00}));
}

TEST(Record, RoundTripsEveryKind) {
    Rec a(1);
    a.name = "Hero";
    a.value = -5;
    a.flag = true;
    a.real = 2.25;
    a.fixed = 0x01020304;
    a.count = 3;
    a.block.Resize(6);
    a.block.Set<int16_t>(2, 42);
    auto bytes = SaveRecord(a);
    Rec b(1);
    TMemoryStream s(bytes);
    b.LoadFromStream(s);
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_EQ(b.name, "Hero");
    EXPECT_EQ(b.value, -5);
    EXPECT_TRUE(b.flag);
    EXPECT_EQ(b.real, 2.25);
    EXPECT_EQ(b.fixed, 0x01020304);
    EXPECT_EQ(b.count, 3);
    EXPECT_EQ(b.block.Get<int16_t>(2), 42);
    EXPECT_EQ(b.block.Size(), 6u);
    EXPECT_EQ(SaveRecord(b), bytes);
}

TEST(Record, GrowableBlockNeverWritesMoreThanItHolds) {
    Rec a(1);
    a.count = 100; // asks for 200 bytes
    a.block.Resize(4);
    auto bytes = SaveRecord(a);
    Rec b(1);
    TMemoryStream s(bytes);
    b.LoadFromStream(s);
    EXPECT_EQ(b.block.Size(), 4u);
    EXPECT_EQ(b.count, 100);
}

TEST(Record, BlockKeepsItsBytesAcrossInlineAndHeapSizes) {
    auto bytes = [](const TCatalogBlock& b) { return std::vector<uint8_t>(b.Data(), b.Data() + b.Size()); };
    TCatalogBlock b;
    for (size_t i = 0; i < 40; ++i)
        b.Set<uint8_t>(i, static_cast<uint8_t>(i + 1));
    ASSERT_EQ(b.Size(), 40u);
    EXPECT_EQ(b.Get<uint8_t>(39), 40);
    b.Resize(10);
    b.Resize(20);
    std::vector<uint8_t> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(bytes(b), expected);
    TCatalogBlock copy(b);
    EXPECT_TRUE(copy == b);
    // From its own bytes: on the heap, then back inline.
    b.Assign(b.Data() + 2, 18);
    EXPECT_EQ(bytes(b), std::vector<uint8_t>(expected.begin() + 2, expected.end()));
    b.Assign(b.Data() + 1, 5);
    EXPECT_EQ(bytes(b), (std::vector<uint8_t>{4, 5, 6, 7, 8}));
    b.Resize(12);
    EXPECT_EQ(bytes(b), (std::vector<uint8_t>{4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0}));
    TCatalogBlock moved(std::move(copy));
    EXPECT_EQ(bytes(moved), expected);
    EXPECT_TRUE(copy.Empty());
    moved = b;
    EXPECT_TRUE(moved == b);
    b.Resize(0);
    EXPECT_TRUE(b.Empty());
    EXPECT_FALSE(moved == b);
}

TEST(Record, SkipsUnknownAndMissizedChunks) {
    // chunk 3 (boolean) with length 2 is skipped, unknown chunk 50 too; chunk 2 follows.
    TMemoryStream s(Raw({0x03, 0x02, 0x01, 0x01, 0x32, 0x03, 9, 9, 9, 0x02, 0x01, 0x05, 0x00}));
    Rec r(1);
    r.LoadFromStream(s);
    EXPECT_FALSE(r.flag);
    EXPECT_EQ(r.value, 5);
    EXPECT_EQ(s.Position(), s.Size());
}

TEST(Record, IntegerChunkReadsWholeValueThenReturnsToItsEnd) {
    // A zero-length integer chunk reads on into the following bytes; the position returns to its end.
    TMemoryStream s(Raw({0x02, 0x00, 0x08, 0x00}));
    Rec r(1);
    EXPECT_THROW(r.LoadFromStream(s), EReadError); // 08 is then read as the next chunk id: no length
    TMemoryStream s2(Raw({0x02, 0x01, 0x82, 0x2C, 0x00}));
    Rec r2(1);
    EXPECT_THROW(r2.LoadFromStream(s2), EReadError);
    EXPECT_EQ(r2.value, 300);
}

TEST(Record, TruncatedStreamsRaiseReadError) {
    Rec a(1);
    a.name = "abc";
    a.value = 77;
    auto bytes = SaveRecord(a);
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        TMemoryStream s(cut);
        Rec r(1);
        EXPECT_THROW(r.LoadFromStream(s), EReadError) << n;
    }
}

TEST(Record, LengthPastEndRaisesBeforeAllocating) {
    // A string chunk that claims 2 GB.
    TMemoryStream s(Raw({0x01, 0x87, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0x00}));
    Rec r(1);
    EXPECT_THROW(r.LoadFromStream(s), EReadError);
}

TEST(Record, AssignCopiesThroughTheEncoding) {
    Rec a(1);
    a.name = "x";
    a.value = 9;
    a.count = 1;
    a.block.Resize(2);
    Rec b(2);
    b.always = "gone";
    b.Assign(a);
    EXPECT_EQ(b.name, "x");
    EXPECT_EQ(b.value, 9);
    EXPECT_EQ(b.block.Size(), 2u);
    EXPECT_EQ(b.always, "");
    EXPECT_EQ(b.id, 2);
}

TEST(List, OrdersIdsAndReplacesDuplicates) {
    // ids 3, 1, 2 then 4 twice, each record with chunk 1 = its value.
    TMemoryStream s(Raw({5, 3, 1, 1, 30, 0, 1, 1, 1, 10, 0, 2, 1, 1, 20, 0, 4, 1, 1, 40, 0, 4, 1, 1, 41, 0}));
    TCatalogOf<Child> list;
    list.LoadFromStream(s);
    ASSERT_EQ(list.Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list.Items(i)->id, i + 1);
    EXPECT_EQ(list.Find(3)->value, 30);
    EXPECT_EQ(list.Find(4)->value, 41);
}

TEST(List, OrdersIdsOfShortAndLongListsWithTheLastDuplicateStaying) {
    for (int n : {10, 100}) {
        SCOPED_TRACE(n);
        // ids 1..n in a scattered order, then -3, then id 5 twice more; each record's value tells which
        // it was.
        std::vector<std::pair<int32_t, int32_t>> records;
        for (int i = 0; i < n; ++i) {
            const int32_t id = (i * 7) % n + 1;
            records.push_back({id, id == 5 ? 51 : 10 * id});
        }
        records.push_back({-3, -30});
        records.push_back({5, 52});
        records.push_back({5, 53});
        TMemoryStream s;
        WritePackedInt(s, static_cast<int32_t>(records.size()));
        for (auto [id, value] : records) {
            WritePackedInt(s, id);
            WritePackedInt(s, 1);
            WritePackedInt(s, value, true);
            s.WriteByte(0);
        }
        s.SetPosition(0);
        TCatalogOf<Child> list;
        list.LoadFromStream(s);
        ASSERT_EQ(list.Count(), n + 1);
        EXPECT_EQ(list.Items(0)->id, -3);
        for (int i = 1; i <= n; ++i)
            EXPECT_EQ(list.Items(i)->id, i);
        EXPECT_EQ(list.Find(5)->value, 53);
        EXPECT_EQ(list.Find(n)->value, 10 * n);
    }
}

TEST(List, CountLargerThanItemsClearsAndRaises) {
    TMemoryStream s(Raw({3, 1, 1, 1, 10, 0, 2, 0}));
    TCatalogOf<Child> list;
    list.Add();
    EXPECT_THROW(list.LoadFromStream(s), EReadError);
    EXPECT_EQ(list.Count(), 0);
    TMemoryStream huge(Raw({0x87, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0}));
    EXPECT_THROW(list.LoadFromStream(huge), EReadError);
}

TEST(List, EmptyListWritesOneZero) {
    TCatalogOf<Child> list;
    TMemoryStream s;
    list.SaveToStream(s);
    EXPECT_EQ(s.Bytes(), Raw({0}));
}

// Lengths of one, two and three bytes go before the bytes of nested lists, two levels deep, in a
// stream that already holds bytes.
TEST(List, NestedListLengthsOfEverySizeComeBeforeTheirBytes) {
    auto chunk = [](int32_t id, const Bytes& body) {
        TMemoryStream s;
        WritePackedInt(s, id);
        WritePackedInt(s, static_cast<int32_t>(body.size()));
        s.Write(body.data(), body.size());
        return s.TakeBytes();
    };
    for (int n : {0, 13, 14, 20, 5000}) {
        Child outer(1);
        Child* inner = outer.kids.GetOrCreate(7);
        for (int i = 1; i <= n; ++i)
            inner->kids.GetOrCreate(i)->value = 300;
        TMemoryStream kidsAlone;
        inner->kids.SaveToStream(kidsAlone);
        Bytes innerRecord = chunk(2, kidsAlone.Bytes());
        innerRecord.push_back(0);
        Bytes outerList = {1, 7};
        outerList.insert(outerList.end(), innerRecord.begin(), innerRecord.end());
        Bytes expected = {0xAA};
        const Bytes outerChunk = chunk(2, outerList);
        expected.insert(expected.end(), outerChunk.begin(), outerChunk.end());
        expected.push_back(0);

        TMemoryStream s;
        s.WriteByte(0xAA);
        outer.SaveToStream(s);
        EXPECT_EQ(s.Bytes(), expected) << n;
        EXPECT_EQ(s.Position(), s.Size());
        s.SetPosition(1);
        Child back(1);
        back.LoadFromStream(s);
        ASSERT_NE(back.kids.Find(7), nullptr);
        EXPECT_EQ(back.kids.Find(7)->kids.Count(), n);
    }
}

TEST(List, NestingIsLimited) {
    // Build 100 levels of nested lists by bytes: each level: count 1, id 1, chunk 2, length, <inner>, 0.
    std::vector<uint8_t> inner = {0}; // empty list
    for (int depth = 0; depth < 100; ++depth) {
        TMemoryStream rec;
        WritePackedInt(rec, 2);
        WritePackedInt(rec, static_cast<int32_t>(inner.size()));
        rec.Write(inner.data(), inner.size());
        rec.WriteByte(0);
        TMemoryStream list;
        WritePackedInt(list, 1);
        WritePackedInt(list, 1);
        list.Write(rec.Data(), rec.Size());
        inner = list.Bytes();
    }
    TMemoryStream s(inner);
    TCatalogOf<Child> list;
    EXPECT_THROW(list.LoadFromStream(s), EReadError);
    // A modest depth still reads.
    Child c(1);
    c.kids.Add()->kids.Add()->value = 5;
    Child d(1);
    TMemoryStream ok;
    c.SaveToStream(ok);
    ok.SetPosition(0);
    d.LoadFromStream(ok);
    EXPECT_EQ(d.kids.Find(1)->kids.Find(1)->value, 5);
}

// Records and lists nested to just within and just past the depth limit, ending in each of the forms
// that lists read without the generic record read: the limit falls at the same depth in all of them.
TEST(List, NestingLimitIsExactForEveryInnermostForm) {
    const auto chunk2 = [](const Bytes& inner) {
        TMemoryStream rec;
        WritePackedInt(rec, 2);
        WritePackedInt(rec, static_cast<int32_t>(inner.size()));
        rec.Write(inner.data(), inner.size());
        rec.WriteByte(0);
        return rec.Bytes();
    };
    const auto listOfOne = [](const Bytes& record) {
        TMemoryStream b;
        b.WriteByte(1);
        b.WriteByte(1);
        b.Write(record.data(), record.size());
        return b.Bytes();
    };
    struct Innermost {
        const char* what;
        Bytes bytes;
        int depth; // of the deepest record or list in it
    };
    const Innermost forms[] = {
        {"empty list", Raw({0}), 1},
        {"list of a record without chunks", listOfOne(Raw({0})), 2},
        {"list of a record with a value", listOfOne(Raw({1, 1, 5, 0})), 2},
        {"list of a record with an empty list", listOfOne(chunk2(Raw({0}))), 3},
    };
    for (const Innermost& form : forms) {
        for (bool topRecord : {false, true}) {
            for (int levels = 28; levels <= 33; ++levels) {
                Bytes b = form.bytes;
                for (int i = 0; i < levels; ++i)
                    b = listOfOne(chunk2(b));
                const int deepest = 2 * levels + form.depth + (topRecord ? 1 : 0);
                SCOPED_TRACE(std::string(form.what) + (topRecord ? " under a record, " : ", ") +
                             std::to_string(levels) + " levels");
                TMemoryStream s(topRecord ? chunk2(b) : b);
                Child top(1);
                if (deepest > kMaxCatalogDepth) {
                    EXPECT_THROW(topRecord ? top.LoadFromStream(s) : top.kids.LoadFromStream(s), EReadError);
                    continue;
                }
                EXPECT_NO_THROW(topRecord ? top.LoadFromStream(s) : top.kids.LoadFromStream(s));
                EXPECT_EQ(s.Position(), s.Size());
            }
        }
    }
}

TEST(List, LookupsAndEdits) {
    TCatalogOf<Child> list;
    EXPECT_EQ(list.Add()->id, 1);
    list.Clear();
    for (int id : {2, 5, 9})
        list.GetOrCreate(id);
    list.GetOrCreate(7);
    list.GetOrCreate(12);
    std::vector<int> ids;
    for (int i = 0; i < list.Count(); ++i)
        ids.push_back(list.Items(i)->id);
    EXPECT_EQ(ids, (std::vector<int>{2, 5, 7, 9, 12}));
    EXPECT_EQ(list.Items(-1), nullptr);
    EXPECT_EQ(list.Items(list.Count()), nullptr);
    EXPECT_EQ(list.Find(13), nullptr);
    EXPECT_EQ(list.Find(6), nullptr);
    EXPECT_EQ(list.Add()->id, 13);

    TCatalogOf<Child> zero;
    zero.GetOrCreate(0)->value = 4;
    zero.GetOrCreate(1);
    EXPECT_EQ(zero.Find(0)->value, 4);

    TCatalogOf<Child> nine;
    nine.SetCount(9);
    nine.Delete(5);
    ASSERT_EQ(nine.Count(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(nine.Items(i)->id, i + 1);
    nine.Delete(42);
    EXPECT_EQ(nine.Count(), 8);

    TCatalogOf<Child> copy;
    list.Find(7)->value = 70;
    copy.Assign(list);
    EXPECT_EQ(copy.Count(), list.Count());
    EXPECT_EQ(copy.Find(7)->value, 70);
}

// Counts the objects alive; each holds a string on the heap, so one never destroyed also leaks.
class Counted : public TCatalogItem {
  public:
    explicit Counted(int32_t id) : TCatalogItem(id), text(40, 'x') { ++alive; }
    ~Counted() override { --alive; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool) override {
        if (chunk == 1) d.SetInt(&value, 0);
    }
    int32_t value = 0;
    std::string text;
    static inline int alive = 0;
};

// A list of records of the given ids in that order, each valued 10 times its id.
Bytes CountedList(const std::vector<int>& ids) {
    TMemoryStream s;
    WritePackedInt(s, static_cast<int32_t>(ids.size()));
    for (int id : ids) {
        WritePackedInt(s, id);
        WritePackedInt(s, 1);
        WritePackedInt(s, 10 * id, true);
        s.WriteByte(0);
    }
    return s.Bytes();
}

TEST(List, ItemsMadeByLoadsAndEditsAreEachDestroyedOnce) {
    std::vector<int> ids(40);
    for (int i = 0; i < 40; ++i)
        ids[static_cast<size_t>(i)] = 40 - i;
    ids.push_back(7);
    {
        TCatalogOf<Counted> list;
        for (int round = 0; round < 3; ++round) {
            TMemoryStream s(CountedList(ids));
            list.LoadFromStream(s);
            ASSERT_EQ(list.Count(), 40);
            EXPECT_EQ(Counted::alive, 40);
            for (int i = 0; i < 40; ++i)
                EXPECT_EQ(list.Items(i)->value, 10 * (i + 1));
            list.Delete(3);
            list.Add()->value = 5;
            list.GetOrCreate(100)->value = 6;
            EXPECT_EQ(Counted::alive, 41);
            EXPECT_EQ(list.Find(40)->value, 5);
            EXPECT_EQ(list.Find(100)->value, 6);
        }
        list.SetCount(60);
        EXPECT_EQ(Counted::alive, 60);
        list.Clear();
        list.Add();
        EXPECT_EQ(Counted::alive, 1);
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST(Record, SubRecordThatReadsOnPastItsChunkLeavesThoseBytesToItsParent) {
    // Chunk 4 claims one byte, but its sub-record runs on to its own terminator: its chunk 1 of two
    // bytes holds 1. The parent goes back to the end of chunk 4 and reads the sub-record's bytes from
    // there as its own chunks: 02 01 07 sets its value, and the 00 inside the sub-record's chunk ends
    // it.
    TMemoryStream s(Bytes({0x04, 0x01, 0x01, 0x02, 0x01, 0x07, 0x00}));
    Plain p(1);
    p.LoadFromStream(s);
    EXPECT_EQ(p.music.v, 1);
    EXPECT_EQ(p.value, 7);
    EXPECT_EQ(s.Position(), s.Size());

    // A list chunk of length 0 reads its count from the next byte, the parent's terminator, which the
    // parent then reads again.
    Child c(1);
    c.kids.Add();
    LoadRecord(c, Raw({0x01, 0x01, 0x09, 0x02, 0x00, 0x00}));
    EXPECT_EQ(c.value, 9);
    EXPECT_EQ(c.kids.Count(), 0);
}

TEST(Record, OverrunsThatReadTheStreamOverTooOftenRaiseReadError) {
    // Every empty chunk 4 makes a sub-record that reads all the chunks after it, up to the parent's
    // terminator: n chunks read n * n / 2 of them.
    const auto emptyChunks = [](int n) {
        Bytes b;
        for (int i = 0; i < n; ++i)
            Append(b, Raw({0x04, 0x00}));
        b.push_back(0);
        return b;
    };
    Plain few(1);
    LoadRecord(few, emptyChunks(50));
    EXPECT_EQ(few.music.v, 7);
    Plain many(1);
    EXPECT_THROW(LoadRecord(many, emptyChunks(20000)), EReadError);
}

// Each field kind's chunk, byte for byte, and what reads it back.
TEST(Record, EachKindIsWrittenInItsByteForm) {
    struct Case {
        const char* what;
        std::function<void(Rec&)> set;
        Bytes bytes;
    };
    // The always-written string (chunk 8) and the block (chunk 7) of a cleared record.
    const Bytes tail = Raw({0x07, 0x00, 0x08, 0x00, 0x00});
    const auto with = [&](Bytes front) {
        Append(front, tail);
        return front;
    };
    const Case cases[] = {
        {"defaults", [](Rec&) {}, Raw({0x05, 0x04, 0, 0, 0, 0, 0x07, 0x00, 0x08, 0x00, 0x00})},
        {"string", [](Rec& r) { r.name = "ab"; }, with(Raw({0x01, 0x02, 'a', 'b', 0x05, 0x04, 0, 0, 0, 0}))},
        {"negative integer", [](Rec& r) { r.value = -1; },
         with(Raw({0x02, 0x05, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F, 0x05, 0x04, 0, 0, 0, 0}))},
        {"boolean", [](Rec& r) { r.flag = true; }, with(Raw({0x03, 0x01, 0x01, 0x05, 0x04, 0, 0, 0, 0}))},
        {"double", [](Rec& r) { r.real = -2.0; },
         with(Raw({0x04, 0x08, 0, 0, 0, 0, 0, 0, 0x00, 0xC0, 0x05, 0x04, 0, 0, 0, 0}))},
        {"fixed block", [](Rec& r) { r.fixed = 0x01020304; }, with(Raw({0x05, 0x04, 4, 3, 2, 1}))},
        {"counted block",
         [](Rec& r) {
             r.count = 1;
             r.block.Set<int16_t>(0, 0x0201);
         },
         Raw({0x05, 0x04, 0, 0, 0, 0, 0x06, 0x01, 0x01, 0x07, 0x02, 0x01, 0x02, 0x08, 0x00, 0x00})},
    };
    for (const Case& c : cases) {
        Rec r(1);
        c.set(r);
        const Bytes bytes = SaveRecord(r);
        EXPECT_EQ(bytes, c.bytes) << c.what;
        Rec back(1);
        LoadRecord(back, bytes);
        EXPECT_EQ(SaveRecord(back), bytes) << c.what;
    }

    // All fields at their defaults, without blocks, lists, sub-records or always-written strings.
    struct : TCatalogBaseItem {
        void GetVarData(int32_t chunk, TCatalogVarData& d, bool) override {
            if (chunk == 1) d.SetInt(&v, 3);
            if (chunk == 2) d.SetString(&s, true);
            if (chunk == 3) d.SetBool(&b, true);
        }
        int32_t v = 3;
        std::string s;
        bool b = true;
    } defaults;
    EXPECT_EQ(SaveRecord(defaults), Raw({0x00}));
    // A list and a record are written with their byte lengths.
    Child parent(1);
    parent.kids.GetOrCreate(2)->value = 300;
    EXPECT_EQ(SaveRecord(parent),
              Raw({0x02, 0x0A, 0x01, 0x02, 0x01, 0x02, 0x82, 0x2C, 0x02, 0x01, 0x00, 0x00, 0x00}));
    Plain p(1);
    p.music.v = 1;
    EXPECT_EQ(SaveRecord(p), Raw({0x04, 0x04, 0x01, 0x01, 0x01, 0x00, 0x00}));
}
