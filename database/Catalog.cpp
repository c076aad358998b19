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

// Counts nesting while a record or list is read; too deep a file is a read error.
struct DepthGuard {
    DepthGuard() {
        if (++g_depth > kMaxCatalogDepth) {
            --g_depth;
            throw EReadError();
        }
    }
    ~DepthGuard() { --g_depth; }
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
    TCatalogVarData d;
    for (;;) {
        uint32_t id = static_cast<uint32_t>(ReadPackedInt(s));
        if (id == 0) break;
        uint32_t len = static_cast<uint32_t>(ReadPackedInt(s));
        if (len > s.Remaining()) throw EReadError();
        const uint64_t start = s.Position();
        const uint8_t* data = s.Cursor();
        // The setters fill every field that reading looks at.
        d.kind = TCatalogVarData::vkNone;
        d.length = len;
        GetVarData(static_cast<int32_t>(id), d, true);
        switch (d.kind) {
        case TCatalogVarData::vkInteger:
            // The value is read whole even when it runs past the stated length.
            *static_cast<int32_t*>(d.field) = ReadPackedInt(s);
            break;
        case TCatalogVarData::vkFixed:
        case TCatalogVarData::vkDouble:
            if (len == static_cast<uint32_t>(d.size) && len > 0) std::memcpy(d.field, data, len);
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
        case TCatalogVarData::vkList:
            static_cast<TCatalog*>(d.field)->LoadFromStream(s);
            break;
        case TCatalogVarData::vkRecord:
            static_cast<TCatalogBaseItem*>(d.field)->LoadFromStream(s);
            break;
        case TCatalogVarData::vkNone:
            break;
        }
        // A sub-list or sub-record that read on past its chunk is not read again: the reader never
        // goes back over it, so nested overruns cannot multiply the work.
        const bool nested = d.kind == TCatalogVarData::vkList || d.kind == TCatalogVarData::vkRecord;
        if (!nested || s.Position() < start + len) s.SetPosition(start + len);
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
    TMemoryStream scratch;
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
        case TCatalogVarData::vkString: {
            auto* str = static_cast<std::string*>(d.field);
            if (d.skipIfEmpty && str->empty()) continue;
            WritePackedInt(s, id);
            WritePackedString(s, *str);
            break;
        }
        case TCatalogVarData::vkList:
        case TCatalogVarData::vkRecord:
            scratch.Clear();
            if (d.kind == TCatalogVarData::vkList)
                static_cast<TCatalog*>(d.field)->SaveToStream(scratch);
            else
                static_cast<TCatalogBaseItem*>(d.field)->SaveToStream(scratch);
            WritePackedInt(s, id);
            WritePackedInt(s, static_cast<int32_t>(scratch.Size()));
            s.Write(scratch.Data(), scratch.Size());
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

} // namespace

TCatalog::~TCatalog() {
    DestroyItems();
    while (blocks_) {
        TBlock* next = blocks_->next;
        // The items kept for reuse.
        if (reuse_ == TReuse::yes)
            for (size_t i = 0; i < blocks_->used; ++i)
                maker_->at(Slot(blocks_, i))->~TCatalogItem();
        ::operator delete(blocks_, BlockAlign());
        blocks_ = next;
    }
}

std::align_val_t TCatalog::BlockAlign() const {
    return std::align_val_t{std::max(maker_->align, alignof(TBlock))};
}

TCatalogItem* TCatalog::MakeItem(int32_t id, size_t more) {
    if (!maker_) return (*factory_)(id).release();
    if (spareNext_ < spare_.size()) {
        // Made before and kept: cleared, it is as the constructor leaves it.
        TCatalogItem* item = spare_[spareNext_++];
        item->id = id;
        item->Clear();
        return item;
    }
    TBlock* last = nullptr;
    for (TBlock* b = current_; b; b = b->next) {
        last = b;
        if (b->used == b->capacity) continue;
        current_ = b;
        TCatalogItem* item = maker_->makeAt(Slot(b, b->used), id);
        ++b->used;
        if (reuse_ == TReuse::unknown) reuse_ = item->MadeCleared() ? TReuse::yes : TReuse::no;
        return item;
    }
    // A single item goes on the heap; many get a block, never larger than the items that follow.
    if (more == 0) {
        TCatalogItem* item = maker_->makeNew(id);
        ++heapItems_;
        return item;
    }
    const size_t capacity = std::min(more + 1, std::max(kFirstBlock, blockCapacity_));
    auto* b = static_cast<TBlock*>(::operator new(maker_->slots + capacity * maker_->size, BlockAlign()));
    *b = TBlock{nullptr, capacity, 0};
    (last ? last->next : blocks_) = b;
    current_ = b;
    blockCapacity_ += capacity;
    TCatalogItem* item = maker_->makeAt(Slot(b, 0), id);
    b->used = 1;
    if (reuse_ == TReuse::unknown) reuse_ = item->MadeCleared() ? TReuse::yes : TReuse::no;
    return item;
}

void TCatalog::ReserveOne() {
    if (items_.size() == items_.capacity()) items_.reserve(std::max<size_t>(8, 2 * items_.size()));
}

bool TCatalog::InBlocks(const TCatalogItem* item) const {
    const auto at = reinterpret_cast<uintptr_t>(item);
    for (const TBlock* b = blocks_; b; b = b->next) {
        const auto slots = reinterpret_cast<uintptr_t>(b) + maker_->slots;
        if (at >= slots && at < slots + b->capacity * maker_->size) return true;
    }
    return false;
}

void TCatalog::DestroyItem(TCatalogItem* item) {
    if (!maker_ || (heapItems_ > 0 && !InBlocks(item))) {
        if (maker_) --heapItems_;
        delete item;
    } else if (reuse_ == TReuse::yes) {
        spare_.push_back(item);
    } else {
        item->~TCatalogItem();
    }
}

void TCatalog::DestroyItems() {
    if (reuse_ == TReuse::yes) {
        if (items_.empty()) return;
        // The items of the blocks wait for reuse; those on the heap go.
        if (heapItems_ > 0) {
            size_t kept = 0;
            for (TCatalogItem* item : items_) {
                if (InBlocks(item))
                    items_[kept++] = item;
                else
                    delete item;
            }
            items_.resize(kept);
            heapItems_ = 0;
        }
        if (spareNext_ == spare_.size()) {
            spare_.swap(items_);
        } else {
            spare_.erase(spare_.begin(), spare_.begin() + static_cast<std::ptrdiff_t>(spareNext_));
            spare_.insert(spare_.end(), items_.begin(), items_.end());
        }
        spareNext_ = 0;
        items_.clear();
        return;
    }
    if (!items_.empty()) {
        // Taken out first: an item's destructor may look at the list.
        TItems items;
        items.swap(items_);
        for (TCatalogItem* item : items)
            DestroyItem(item);
        items.clear();
        items_.swap(items);
    }
    if (items_.empty()) {
        // Blocks are used in order: those past the first unused one are unused too.
        for (TBlock* b = blocks_; b && b->used > 0; b = b->next)
            b->used = 0;
        current_ = blocks_;
    }
}

TCatalogItem* TCatalog::Find(int32_t id) const {
    Use();
    if (items_.empty()) return nullptr;
    if (id > items_.back()->id) return nullptr;
    if (id >= 1 && static_cast<size_t>(id) <= items_.size() && items_[static_cast<size_t>(id - 1)]->id == id)
        return items_[static_cast<size_t>(id - 1)];
    auto it = std::lower_bound(items_.begin(), items_.end(), id,
                               [](const TCatalogItem* i, int32_t v) { return i->id < v; });
    return it != items_.end() && (*it)->id == id ? *it : nullptr;
}

TCatalogItem* TCatalog::GetOrCreate(int32_t id) {
    Use();
    ReserveOne();
    if (!items_.empty() && id <= items_.back()->id) {
        auto it = LowerBound(items_, items_.size(), id);
        if ((*it)->id == id) return *it;
        return *items_.insert(it, MakeItem(id, 0));
    }
    items_.push_back(MakeItem(id, 0));
    return items_.back();
}

TCatalogItem* TCatalog::Add() {
    Use();
    int32_t id = items_.empty() ? 1 : items_.back()->id + 1;
    ReserveOne();
    items_.push_back(MakeItem(id, 0));
    return items_.back();
}

void TCatalog::Delete(int32_t id) {
    Use();
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->id != id) continue;
        TCatalogItem* item = items_[i];
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
        DestroyItem(item);
        for (size_t j = i; j < items_.size(); ++j)
            items_[j]->SetId(items_[j]->id - 1);
        return;
    }
}

void TCatalog::SetCount(int n) {
    Clear();
    items_.reserve(n > 0 ? static_cast<size_t>(n) : 0);
    for (int32_t id = 1; id <= n; ++id)
        items_.push_back(MakeItem(id, static_cast<size_t>(n - id)));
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
    for (TCatalogItem* it : source.items_)
        GetOrCreate(it->id)->Assign(*it);
}

void TCatalog::LoadFromStream(TStream& s) {
    DepthGuard guard;
    try {
        uint32_t count = static_cast<uint32_t>(ReadPackedInt(s));
        // Every item takes at least its id and its terminator.
        if (count > s.Remaining() / 2) throw EReadError();
        PrepareLoad(count);
        // A record of an id the list holds is read into that item; new items are appended in file
        // order and put in id order once at the end, so that any order of ids loads in n log n.
        const size_t kept = items_.size();
        items_.reserve(kept + count);
        bool ordered = true;
        int64_t lastId = kept > 0 ? items_.back()->id : INT64_MIN;
        for (uint32_t i = 0; i < count; ++i) {
            int32_t id = ReadPackedInt(s);
            TCatalogItem* item = nullptr;
            if (kept > 0) {
                auto it = LowerBound(items_, kept, id);
                if (it != items_.begin() + static_cast<std::ptrdiff_t>(kept) && (*it)->id == id) item = *it;
            }
            if (!item) {
                if (id <= lastId) ordered = false;
                lastId = id;
                item = MakeItem(id, count - 1 - i);
                items_.push_back(item);
                if (reuse_ == TReuse::yes || (reuse_ == TReuse::unknown && item->MadeCleared()))
                    g_made = item;
            }
            item->LoadFromStream(s);
            g_made = nullptr;
        }
        if (!ordered) SortLoaded(kept);
    } catch (...) {
        g_made = nullptr;
        Clear();
        throw;
    }
}

void TCatalog::PrepareLoad(uint32_t) {
    Clear();
}

void TCatalog::SortLoaded(size_t kept) {
    auto byId = [](const TCatalogItem* a, const TCatalogItem* b) { return a->id < b->id; };
    const auto added = items_.begin() + static_cast<std::ptrdiff_t>(kept);
    std::stable_sort(added, items_.end(), byId);
    // A later record of an id replaces the earlier one.
    size_t out = kept;
    for (size_t i = kept; i < items_.size(); ++i) {
        if (i + 1 < items_.size() && items_[i + 1]->id == items_[i]->id) {
            DestroyItem(items_[i]);
            continue;
        }
        items_[out++] = items_[i];
    }
    items_.resize(out);
    // The new ids are none of the kept ones.
    std::inplace_merge(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(kept), items_.end(),
                       byId);
}

void TCatalog::SaveToStream(TStream& s) {
    Use();
    WritePackedInt(s, Count());
    for (TCatalogItem* it : items_) {
        WritePackedInt(s, it->id);
        it->SaveToStream(s);
    }
}
