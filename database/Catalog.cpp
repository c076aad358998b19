#include "database/Catalog.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <typeinfo>
#include <utility>

namespace {

thread_local int g_depth = 0;
// The item that a list has just made and reads next; its read skips the clear.
thread_local const TCatalogBaseItem* g_made = nullptr;
// Bytes that sub-records and sub-lists of the load under way read past the ends of their chunks, and
// that their parents then read again.
thread_local uint64_t g_overrun = 0;

// Counts nesting while a record or list is read; too deep a file is a read error.
struct DepthGuard {
    DepthGuard() {
        if (g_depth == 0) g_overrun = 0;
        if (++g_depth > kMaxCatalogDepth) {
            --g_depth;
            throw EReadError();
        }
    }
    ~DepthGuard() { --g_depth; }
};

// The depth of a list's records while the list reads them itself; its caller has checked it.
struct RecordsDepth {
    explicit RecordsDepth(bool on) : on(on) { g_depth += on; }
    ~RecordsDepth() { g_depth -= on; }
    const bool on;
};

} // namespace

void TCatalogBaseItem::Assign(TCatalogBaseItem& source) {
    Clear();
    TMemoryStream tmp;
    source.BeforeSave();
    source.WriteRecord(tmp);
    tmp.SetPosition(0);
    ReadRecord(tmp);
    AfterLoad();
}

void TCatalogBaseItem::LoadFromStream(TStream& s) {
    ReadRecord(s);
    AfterLoad();
}

void TCatalogBaseItem::SaveToStream(TStream& s) {
    BeforeSave();
    WriteRecord(s);
}

void TCatalogBaseItem::ReadRecord(TStream& s) {
    DepthGuard guard;
    if (g_made == this)
        g_made = nullptr;
    else
        Clear();
    // Many records hold no chunk at all.
    const uint32_t id = static_cast<uint32_t>(ReadPackedInt(s));
    if (id != 0) ReadChunks(s, id);
}

void TCatalogBaseItem::ReadChunks(TStream& s, uint32_t id) {
    TCatalogVarData d;
    // The position is kept here, and handed to the stream only for what reads through it.
    const uint8_t* const bytes = s.Cursor() - s.Position();
    const uint64_t size = s.Size();
    uint64_t pos = s.Position();
    const auto packed = [&]() -> int32_t {
        if (pos < size && bytes[pos] < 0x80) return bytes[pos++];
        s.SetPosition(pos);
        const int32_t v = ReadPackedInt(s);
        pos = s.Position();
        return v;
    };
    uint32_t len = static_cast<uint32_t>(packed());
    for (;;) {
        if (len > (pos < size ? size - pos : 0)) {
            s.SetPosition(pos);
            throw EReadError();
        }
        const uint64_t start = pos;
        const uint8_t* data = bytes + pos;
        // The setters fill every field that reading looks at.
        d.kind = TCatalogVarData::vkNone;
        d.length = len;
        GetVarData(static_cast<int32_t>(id), d, true);
        bool nested = false;
        switch (d.kind) {
        case TCatalogVarData::vkInteger:
            // The value is read whole even when it runs past the stated length.
            *static_cast<int32_t*>(d.field) = packed();
            break;
        case TCatalogVarData::vkFixed:
        case TCatalogVarData::vkDouble:
            // Most fixed fields are single bytes.
            if (len != static_cast<uint32_t>(d.size) || len == 0)
                break;
            else if (len == 1)
                *static_cast<uint8_t*>(d.field) = data[0];
            else
                std::memcpy(d.field, data, len);
            break;
        case TCatalogVarData::vkBoolean:
            if (len == 1) *static_cast<bool*>(d.field) = data[0] != 0;
            break;
        case TCatalogVarData::vkGrowable:
            static_cast<TCatalogBlock*>(d.field)->Assign(data, len);
            break;
        case TCatalogVarData::vkString:
            static_cast<std::string*>(d.field)->assign(reinterpret_cast<const char*>(data), len);
            break;
        case TCatalogVarData::vkCatalogString:
            *static_cast<TCatalogString*>(d.field) =
                std::string_view(reinterpret_cast<const char*>(data), len);
            break;
        case TCatalogVarData::vkList:
            // A list of no items, within the depth limit, is only emptied.
            if (d.plainList && len == 1 && data[0] == 0 && g_depth < kMaxCatalogDepth) {
                static_cast<TCatalog*>(d.field)->PrepareLoad(0);
                break;
            }
            nested = true;
            s.SetPosition(pos);
            static_cast<TCatalog*>(d.field)->LoadFromStream(s);
            pos = s.Position();
            break;
        case TCatalogVarData::vkRecord:
            nested = true;
            s.SetPosition(pos);
            static_cast<TCatalogBaseItem*>(d.field)->LoadFromStream(s);
            pos = s.Position();
            break;
        case TCatalogVarData::vkNone:
            break;
        }
        // A sub-list or sub-record that read on past its chunk leaves those bytes to be read again
        // from the chunk's end. Overruns within overruns multiply the work: a load whose overruns add
        // up to more than the nesting limit times the stream's size raises the read error.
        if (nested && pos > start + len) {
            g_overrun += pos - (start + len);
            if (g_overrun > size * kMaxCatalogDepth) {
                s.SetPosition(pos);
                throw EReadError();
            }
        }
        pos = start + len;
        // The next id and its length, most often a byte each.
        if (pos < size && size - pos >= 2 && (bytes[pos] | bytes[pos + 1]) < 0x80) {
            id = bytes[pos];
            if (id == 0) {
                s.SetPosition(pos + 1);
                return;
            }
            len = bytes[pos + 1];
            pos += 2;
        } else {
            id = static_cast<uint32_t>(packed());
            if (id == 0) {
                s.SetPosition(pos);
                return;
            }
            len = static_cast<uint32_t>(packed());
        }
    }
}

const std::vector<int32_t>& TCatalogBaseItem::WrittenChunkIds() {
    static const std::vector<int32_t> every = [] {
        std::vector<int32_t> ids(999);
        std::iota(ids.begin(), ids.end(), 1);
        return ids;
    }();
    const int32_t layout = ChunkLayout();
    if (layout < 0) return every;
    // Keyed by the address of the type's info: one object per type in practice, and a second one
    // would only make a second, equal entry. Names are never compared.
    thread_local std::map<std::pair<const std::type_info*, int32_t>, std::vector<int32_t>> known;
    const auto key = std::make_pair(&typeid(*this), layout);
    if (auto it = known.find(key); it != known.end()) return it->second;
    std::vector<int32_t> ids;
    for (int32_t id : every) {
        TCatalogVarData d;
        GetVarData(id, d, false);
        if (d.kind != TCatalogVarData::vkNone) ids.push_back(id);
    }
    return known.emplace(key, std::move(ids)).first->second;
}

void TCatalogBaseItem::WriteRecord(TStream& s) {
    TCatalogVarData d;
    for (int32_t id : WrittenChunkIds()) {
        d = TCatalogVarData();
        GetVarData(id, d, false);
        switch (d.kind) {
        case TCatalogVarData::vkNone:
            continue;
        case TCatalogVarData::vkInteger: {
            int32_t v = *static_cast<int32_t*>(d.field);
            if (!d.always && v == d.intDefault) continue;
            WritePackedInt(s, id);
            WritePackedInt(s, v, true);
            break;
        }
        case TCatalogVarData::vkFixed:
        case TCatalogVarData::vkDouble:
            if (d.kind == TCatalogVarData::vkDouble && *static_cast<double*>(d.field) == d.doubleDefault)
                continue;
            WritePackedInt(s, id);
            WritePackedInt(s, d.size);
            s.Write(d.field, static_cast<size_t>(d.size));
            break;
        case TCatalogVarData::vkBoolean: {
            uint8_t b = *static_cast<bool*>(d.field) ? 1 : 0;
            if (b == d.boolDefault) continue;
            WritePackedInt(s, id);
            WritePackedInt(s, 1);
            s.WriteByte(b);
            break;
        }
        case TCatalogVarData::vkGrowable: {
            auto* block = static_cast<TCatalogBlock*>(d.field);
            // Never more than the block holds, whatever its count field asks for.
            size_t n = d.size < 0 ? 0 : static_cast<size_t>(d.size);
            if (n > block->Size()) n = block->Size();
            WritePackedInt(s, id);
            WritePackedInt(s, static_cast<int32_t>(n));
            s.Write(block->Data(), n);
            break;
        }
        case TCatalogVarData::vkString:
        case TCatalogVarData::vkCatalogString: {
            const std::string& str = d.kind == TCatalogVarData::vkString
                                         ? *static_cast<std::string*>(d.field)
                                         : static_cast<TCatalogString*>(d.field)->Str();
            if (d.skipIfEmpty && str.empty()) continue;
            WritePackedInt(s, id);
            WritePackedString(s, str);
            break;
        }
        case TCatalogVarData::vkList:
        case TCatalogVarData::vkRecord:
            WritePackedInt(s, id);
            WriteWithLength(s, [&] {
                if (d.kind == TCatalogVarData::vkList)
                    static_cast<TCatalog*>(d.field)->SaveToStream(s);
                else
                    static_cast<TCatalogBaseItem*>(d.field)->SaveToStream(s);
            });
            break;
        }
    }
    s.WriteByte(0);
}

namespace {

using TItems = std::vector<TCatalogItem*>;

// The first of the first n items whose id is not below id.
TItems::iterator LowerBound(TItems& items, size_t n, int32_t id) {
    return std::lower_bound(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(n), id,
                            [](const TCatalogItem* it, int32_t v) { return it->id < v; });
}

// Items a list makes in a block at first; later blocks are as large as the list has become.
constexpr size_t kFirstBlock = 32;
// Lists of up to this many new items are sorted in place, without a buffer.
constexpr size_t kFewToSort = 16;

} // namespace

TCatalog::TCatalog(ItemFactory factory) : state_(new TState(nullptr)) {
    state_->factory = std::make_unique<const ItemFactory>(std::move(factory));
}

TCatalog::~TCatalog() {
    if (!state_) return;
    DestroyItems();
    TState& st = *state_;
    while (st.blocks) {
        TBlock* next = st.blocks->next;
        // The items kept for reuse.
        if (st.reuse == TReuse::yes)
            for (size_t i = 0; i < st.blocks->used; ++i)
                st.maker->at(Slot(st, st.blocks, i))->~TCatalogItem();
        ::operator delete(st.blocks, BlockAlign(st));
        st.blocks = next;
    }
    delete state_;
}

std::align_val_t TCatalog::BlockAlign(const TState& st) {
    return std::align_val_t{std::max(st.maker->align, alignof(TBlock))};
}

// Inline where a list load makes its items: most of them are kept ones.
inline TCatalogItem* TCatalog::MakeItem(TState& st, int32_t id, size_t run) {
    // A list with a factory keeps no spares.
    if (st.spareNext < st.spare.size()) {
        // Made before and kept: cleared, it is as the constructor leaves it.
        TCatalogItem* item = st.spare[st.spareNext++];
        item->id = id;
        item->Clear();
        return item;
    }
    return MakeNewItem(st, id, run);
}

TCatalogItem* TCatalog::MakeNewItem(TState& st, int32_t id, size_t run) {
    if (!st.maker) return (*st.factory)(id).release();
    TBlock* last = nullptr;
    for (TBlock* b = st.current; b; b = b->next) {
        last = b;
        if (b->used == b->capacity) continue;
        st.current = b;
        TCatalogItem* item = st.maker->makeAt(Slot(st, b, b->used), id);
        ++b->used;
        if (st.reuse == TReuse::unknown) st.reuse = item->MadeCleared() ? TReuse::yes : TReuse::no;
        return item;
    }
    // An item added alone goes on the heap; a run gets a block, never larger than the run, so that a
    // load of a single item keeps it for the next load too.
    if (run == 0) {
        TCatalogItem* item = st.maker->makeNew(id);
        ++st.heapItems;
        return item;
    }
    const size_t capacity = std::min(run, std::max(kFirstBlock, st.blockCapacity));
    auto* b =
        static_cast<TBlock*>(::operator new(st.maker->slots + capacity * st.maker->size, BlockAlign(st)));
    *b = TBlock{nullptr, capacity, 0};
    (last ? last->next : st.blocks) = b;
    st.current = b;
    st.blockCapacity += capacity;
    TCatalogItem* item = st.maker->makeAt(Slot(st, b, 0), id);
    b->used = 1;
    if (st.reuse == TReuse::unknown) st.reuse = item->MadeCleared() ? TReuse::yes : TReuse::no;
    return item;
}

void TCatalog::ReserveOne(TState& st) {
    if (st.items.size() == st.items.capacity()) st.items.reserve(std::max<size_t>(8, 2 * st.items.size()));
}

bool TCatalog::InBlocks(const TState& st, const TCatalogItem* item) {
    const auto at = reinterpret_cast<uintptr_t>(item);
    for (const TBlock* b = st.blocks; b; b = b->next) {
        const auto slots = reinterpret_cast<uintptr_t>(b) + st.maker->slots;
        if (at >= slots && at < slots + b->capacity * st.maker->size) return true;
    }
    return false;
}

void TCatalog::DestroyItem(TState& st, TCatalogItem* item) {
    if (!st.maker || (st.heapItems > 0 && !InBlocks(st, item))) {
        if (st.maker) --st.heapItems;
        delete item;
    } else if (st.reuse == TReuse::yes) {
        st.spare.push_back(item);
    } else {
        item->~TCatalogItem();
    }
}

void TCatalog::EmptyItems() {
    TState& st = *state_;
    if (st.reuse == TReuse::yes) {
        // The items of the blocks wait for reuse; those on the heap go.
        if (st.heapItems > 0) {
            size_t kept = 0;
            for (TCatalogItem* item : st.items) {
                if (InBlocks(st, item))
                    st.items[kept++] = item;
                else
                    delete item;
            }
            st.items.resize(kept);
            st.heapItems = 0;
        }
        if (st.spareNext == st.spare.size()) {
            st.spare.swap(st.items);
        } else {
            st.spare.erase(st.spare.begin(), st.spare.begin() + static_cast<std::ptrdiff_t>(st.spareNext));
            st.spare.insert(st.spare.end(), st.items.begin(), st.items.end());
        }
        st.spareNext = 0;
        st.items.clear();
        return;
    }
    if (!st.items.empty()) {
        // Taken out first: an item's destructor may look at the list.
        TItems items;
        items.swap(st.items);
        for (TCatalogItem* item : items)
            DestroyItem(st, item);
        items.clear();
        st.items.swap(items);
    }
    if (st.items.empty()) {
        // Blocks are used in order: those past the first unused one are unused too.
        for (TBlock* b = st.blocks; b && b->used > 0; b = b->next)
            b->used = 0;
        st.current = st.blocks;
    }
}

void TCatalog::Truncate(size_t n) {
    Use();
    if (!state_) return;
    TState& st = *state_;
    while (st.items.size() > n) {
        TCatalogItem* item = st.items.back();
        st.items.pop_back();
        DestroyItem(st, item);
    }
}

TCatalogItem* TCatalog::Find(int32_t id) const {
    Use();
    if (!state_) return nullptr;
    const TItems& items = state_->items;
    if (items.empty()) return nullptr;
    if (id > items.back()->id) return nullptr;
    if (id >= 1 && static_cast<size_t>(id) <= items.size() && items[static_cast<size_t>(id - 1)]->id == id)
        return items[static_cast<size_t>(id - 1)];
    auto it = std::lower_bound(items.begin(), items.end(), id,
                               [](const TCatalogItem* i, int32_t v) { return i->id < v; });
    return it != items.end() && (*it)->id == id ? *it : nullptr;
}

TCatalogItem* TCatalog::GetOrCreate(int32_t id) {
    Use();
    TState& st = State();
    ReserveOne(st);
    if (!st.items.empty() && id <= st.items.back()->id) {
        auto it = LowerBound(st.items, st.items.size(), id);
        if ((*it)->id == id) return *it;
        return *st.items.insert(it, MakeItem(st, id, 0));
    }
    st.items.push_back(MakeItem(st, id, 0));
    return st.items.back();
}

TCatalogItem* TCatalog::Add() {
    Use();
    TState& st = State();
    int32_t id = st.items.empty() ? 1 : st.items.back()->id + 1;
    ReserveOne(st);
    st.items.push_back(MakeItem(st, id, 0));
    return st.items.back();
}

void TCatalog::Delete(int32_t id) {
    Use();
    if (!state_) return;
    TState& st = *state_;
    for (size_t i = 0; i < st.items.size(); ++i) {
        if (st.items[i]->id != id) continue;
        TCatalogItem* item = st.items[i];
        st.items.erase(st.items.begin() + static_cast<std::ptrdiff_t>(i));
        DestroyItem(st, item);
        for (size_t j = i; j < st.items.size(); ++j)
            st.items[j]->SetId(st.items[j]->id - 1);
        return;
    }
}

void TCatalog::SetCount(int n) {
    Clear();
    if (n <= 0) return;
    TState& st = State();
    st.items.reserve(static_cast<size_t>(n));
    for (int32_t id = 1; id <= n; ++id)
        st.items.push_back(MakeItem(st, id, static_cast<size_t>(n - id) + 1));
}

void TCatalog::MakeDeferred() const {
    deferred_ = false;
    // The list is only ever const through a reference; the object itself is not.
    const_cast<TCatalog*>(this)->MakeDefaults();
}

void TCatalog::Assign(const TCatalog& source) {
    if (&source == this) return;
    source.Use();
    Clear();
    if (!source.state_) return;
    for (TCatalogItem* it : source.state_->items)
        GetOrCreate(it->id)->Assign(*it);
}

void TCatalog::LoadFromStream(TStream& s) {
    // The depth check first; most lists hold no items and are left without stepping the depth.
    if (g_depth >= kMaxCatalogDepth) throw EReadError();
    try {
        uint32_t count = static_cast<uint32_t>(ReadPackedInt(s));
        // Every item takes at least its id and its terminator.
        if (count > s.Remaining() / 2) throw EReadError();
        PrepareLoad(count);
        if (count == 0) return;
        const DepthGuard guard;
        TState& st = State();
        TItems& items = st.items;
        // A record of an id the list holds is read into that item; new items are appended in file
        // order and put in id order once at the end, so that any order of ids loads in n log n.
        const size_t kept = items.size();
        items.reserve(kept + count);
        bool ordered = true;
        int64_t lastId = kept > 0 ? items.back()->id : INT64_MIN;
        // Items of a class read by the generic record read alone are read here at the records' depth,
        // checked once for the list: no call into the item's load and no depth step for each one.
        const bool plain = st.maker && st.maker->plainLoad && g_depth < kMaxCatalogDepth;
        const RecordsDepth depth(plain);
        uint32_t i = 0;
        // The usual load into an emptied list: its kept records are taken in turn, cleared and read,
        // with nothing else looked at for each.
        if (plain && kept == 0 && st.reuse == TReuse::yes) {
            const size_t n = std::min<size_t>(count, st.spare.size() - st.spareNext);
            // The position is kept here between the records' reads.
            const uint8_t* const bytes = s.Cursor() - s.Position();
            const uint64_t size = s.Size();
            uint64_t pos = s.Position();
            for (; i < n; ++i) {
                int32_t id;
                uint32_t first;
                // A small id and a record without chunks, or the first chunk's id, most often.
                if (pos < size && size - pos >= 2 && (bytes[pos] | bytes[pos + 1]) < 0x80) {
                    id = bytes[pos];
                    first = bytes[pos + 1];
                    pos += 2;
                } else {
                    s.SetPosition(pos);
                    id = ReadPackedInt(s);
                    first = static_cast<uint32_t>(ReadPackedInt(s));
                    pos = s.Position();
                }
                if (id <= lastId) ordered = false;
                lastId = id;
                TCatalogItem* item = st.spare[st.spareNext++];
                items.push_back(item);
                item->id = id;
                item->Clear();
                if (first != 0) {
                    s.SetPosition(pos);
                    item->ReadChunks(s, first);
                    pos = s.Position();
                }
            }
            s.SetPosition(pos);
        }
        for (; i < count; ++i) {
            int32_t id = ReadPackedInt(s);
            TCatalogItem* item = nullptr;
            if (kept > 0) {
                auto it = LowerBound(items, kept, id);
                if (it != items.begin() + static_cast<std::ptrdiff_t>(kept) && (*it)->id == id) item = *it;
            }
            bool cleared = false;
            if (!item) {
                if (id <= lastId) ordered = false;
                lastId = id;
                item = MakeItem(st, id, count - i);
                items.push_back(item);
                cleared = st.reuse == TReuse::yes || (st.reuse == TReuse::unknown && item->MadeCleared());
            }
            if (plain) {
                if (!cleared) item->Clear();
                const uint32_t first = static_cast<uint32_t>(ReadPackedInt(s));
                if (first != 0) item->ReadChunks(s, first);
                continue;
            }
            if (cleared) g_made = item;
            item->LoadFromStream(s);
            g_made = nullptr;
        }
        if (!ordered) SortLoaded(st, kept);
    } catch (...) {
        g_made = nullptr;
        Clear();
        throw;
    }
}

void TCatalog::PrepareLoad(uint32_t) {
    Clear();
}

void TCatalog::SortLoaded(TState& st, size_t kept) {
    TItems& items = st.items;
    const size_t n = items.size() - kept;
    auto byId = [](const TCatalogItem* a, const TCatalogItem* b) { return a->id < b->id; };
    if (n <= kFewToSort) {
        // Few items are put in place one at a time: in file order among equal ids, with nothing made.
        for (size_t i = kept + 1; i < items.size(); ++i) {
            TCatalogItem* item = items[i];
            size_t j = i;
            for (; j > kept && items[j - 1]->id > item->id; --j)
                items[j] = items[j - 1];
            items[j] = item;
        }
    } else if (n <= UINT32_MAX) {
        // Sorted as keys of id and place in the file, which lie side by side, instead of through the
        // items; each key then makes way for its item.
        std::vector<uint64_t> keys(n);
        for (size_t i = 0; i < n; ++i)
            keys[i] =
                static_cast<uint64_t>(static_cast<uint32_t>(items[kept + i]->id) ^ 0x80000000u) << 32 | i;
        std::sort(keys.begin(), keys.end());
        for (uint64_t& k : keys)
            k = reinterpret_cast<uintptr_t>(items[kept + static_cast<uint32_t>(k)]);
        for (size_t i = 0; i < n; ++i)
            items[kept + i] = reinterpret_cast<TCatalogItem*>(static_cast<uintptr_t>(keys[i]));
    } else {
        std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end(), byId);
    }
    // A later record of an id replaces the earlier one.
    size_t out = kept;
    for (size_t i = kept; i < items.size(); ++i) {
        if (i + 1 < items.size() && items[i + 1]->id == items[i]->id) {
            DestroyItem(st, items[i]);
            continue;
        }
        items[out++] = items[i];
    }
    items.resize(out);
    // The new ids are none of the kept ones.
    std::inplace_merge(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(kept), items.end(), byId);
}

void TCatalog::SaveToStream(TStream& s) {
    Use();
    WritePackedInt(s, Count());
    if (!state_) return;
    for (TCatalogItem* it : state_->items) {
        WritePackedInt(s, it->id);
        it->SaveToStream(s);
    }
}
