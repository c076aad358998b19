// The chunked record container: records made of (chunk id, length, data) runs ended by chunk id 0,
// and id-ordered lists of records. Every data file and the save file are trees of these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "database/SmallArray.h"
#include "database/StreamUtils.h"

class TCatalog;
class TCatalogBaseItem;

// A raw variable-length block beside an explicit count field of its record. Blocks of up to 16 bytes
// are held inline.
class TCatalogBlock : public TSmallArray<uint8_t, size_t, 16> {
  public:
    // Element i of type T, or def when the block does not hold it.
    template <class T> T Get(size_t i, T def = T()) const {
        if (i >= Size() / sizeof(T)) return def;
        T v;
        std::memcpy(&v, Data() + i * sizeof(T), sizeof(T));
        return v;
    }
    // Sets element i, growing the block when needed.
    template <class T> void Set(size_t i, T v) {
        if ((i + 1) * sizeof(T) > Size()) Resize((i + 1) * sizeof(T));
        std::memcpy(Data() + i * sizeof(T), &v, sizeof(T));
    }
    template <class T> size_t Length() const { return Size() / sizeof(T); }
    bool operator==(const TCatalogBlock& other) const {
        return Size() == other.Size() && (Empty() || std::memcmp(Data(), other.Data(), Size()) == 0);
    }
};

// A text that takes one pointer while it has never held anything: for the many records whose texts
// are mostly empty. Once made, its string is kept for later contents.
class TCatalogString {
  public:
    TCatalogString() = default;
    TCatalogString(const TCatalogString& other) { *this = other.Str(); }
    TCatalogString(TCatalogString&&) noexcept = default;
    TCatalogString& operator=(const TCatalogString& other) {
        if (this != &other) *this = other.Str();
        return *this;
    }
    TCatalogString& operator=(TCatalogString&&) noexcept = default;
    TCatalogString& operator=(std::string_view v) {
        if (text_ || !v.empty()) Text().assign(v.data(), v.size());
        return *this;
    }

    const std::string& Str() const { return text_ ? *text_ : Empty(); }
    operator const std::string&() const { return Str(); }
    bool empty() const { return !text_ || text_->empty(); }
    void clear() {
        if (text_) text_->clear();
    }
    // The string itself, made when needed.
    std::string& Text() {
        if (!text_) text_ = std::make_unique<std::string>();
        return *text_;
    }
    friend bool operator==(const TCatalogString& a, std::string_view b) { return a.Str() == b; }

  private:
    std::unique_ptr<std::string> text_;
    static const std::string& Empty() {
        static const std::string empty;
        return empty;
    }
};

// Describes the field that lies under one chunk id.
struct TCatalogVarData {
    enum Kind : uint8_t {
        vkInteger = 0,
        vkFixed = 1,
        vkGrowable = 2,
        vkString = 3,
        vkList = 4,
        vkRecord = 5,
        vkBoolean = 6,
        vkDouble = 7,
        vkNone = 8,
        vkCatalogString = 9,
    };

    Kind kind = vkNone;
    void* field = nullptr;
    int32_t size = 0;
    int32_t intDefault = 0;
    uint8_t boolDefault = 0;
    double doubleDefault = 0;
    bool skipIfEmpty = false;
    // Written whatever the value, 2147483647 included.
    bool always = false;
    // While reading: the length of the chunk asked about.
    uint32_t length = 0;
    // A list read by the list load alone, with nothing of its own class around it.
    bool plainList = false;

    // Integers declared this way are always written; their default is 2147483647.
    void SetField(Kind k, void* f, int32_t sz) {
        kind = k;
        field = f;
        size = sz;
        intDefault = 2147483647;
        always = true;
    }
    void SetInt(int32_t* f, int32_t def) {
        kind = vkInteger;
        field = f;
        size = 0;
        intDefault = def;
        always = false;
    }
    void SetBool(bool* f, bool def) {
        kind = vkBoolean;
        field = f;
        size = 1;
        boolDefault = def ? 1 : 0;
    }
    void SetDouble(double* f, double def) {
        kind = vkDouble;
        field = f;
        size = 8;
        doubleDefault = def;
    }
    void SetString(std::string* f, bool skipEmpty) {
        kind = vkString;
        field = f;
        size = 0;
        skipIfEmpty = skipEmpty;
    }
    void SetString(TCatalogString* f, bool skipEmpty) {
        kind = vkCatalogString;
        field = f;
        size = 0;
        skipIfEmpty = skipEmpty;
    }

    // Shorthands for the SetField forms.
    void SetAlwaysInt(int32_t* f) { SetField(vkInteger, f, 0); }
    void SetFixed(void* f, int32_t sz) { SetField(vkFixed, f, sz); }
    void SetByte(uint8_t* f) { SetField(vkFixed, f, 1); }
    // A growable block whose stored size is elementSize * count.
    void SetBlock(TCatalogBlock* f, int32_t bytes) { SetField(vkGrowable, f, bytes); }
    // f is a list of type L itself, not of a class derived from L.
    template <class L> void SetList(L* f) {
        SetField(vkList, f, 0);
        plainList = std::is_same_v<decltype(&L::LoadFromStream), void (TCatalog::*)(TStream&)>;
    }
    void SetRecord(TCatalogBaseItem* f) { SetField(vkRecord, f, 0); }
};

// A record.
class TCatalogBaseItem {
  public:
    virtual ~TCatalogBaseItem() = default;
    virtual void GetVarData(int32_t id, TCatalogVarData& d, bool reading) = 0;
    virtual void Clear() {}
    // Copies what the chunk table describes, through the generic encoding.
    virtual void Assign(TCatalogBaseItem& source);
    virtual void LoadFromStream(TStream& s);
    virtual void SaveToStream(TStream& s);
    // Objects of one type and layout answer the same chunk ids when written, so those are found
    // once; -1 for a type whose written ids depend on the object's state.
    virtual int32_t ChunkLayout() const { return 0; }
    // True for a class whose constructor leaves the object as Clear() does: a list that has just made
    // it then reads it without clearing it again.
    virtual bool MadeCleared() const { return false; }
    // True for a class read by the generic record read alone, with nothing of its own after it.
    template <class T> static constexpr bool PlainLoad() {
        // A class's own AfterLoad is protected in it, out of reach here.
        if constexpr (requires { &T::AfterLoad; })
            return std::is_same_v<decltype(&T::LoadFromStream), void (TCatalogBaseItem::*)(TStream&)> &&
                   std::is_same_v<decltype(&T::AfterLoad), void (TCatalogBaseItem::*)()>;
        else
            return false;
    }

  protected:
    // Hooks for records that keep a decoded form beside a stored block.
    virtual void AfterLoad() {}
    virtual void BeforeSave() {}
    // The generic encoding alone, without what a class adds to its own save.
    void ReadRecord(TStream& s);
    void WriteRecord(TStream& s);

  private:
    // Lists read the records of plain classes themselves.
    friend class TCatalog;
    // The chunks of a record from the one of id on.
    void ReadChunks(TStream& s, uint32_t id);
    // The ids from 1 to 999 that GetVarData answers when writing.
    const std::vector<int32_t>& WrittenChunkIds();
};

// A record with an id.
class TCatalogItem : public TCatalogBaseItem {
  public:
    explicit TCatalogItem(int32_t id) : id(id) {}
    virtual void SetId(int32_t newId) { id = newId; }

    std::string name;
    // Last, so that a derived class's first 4-byte field fills the space after it.
    int32_t id;
};

// A list of records kept in ascending id order. A list that has never held an item is a pointer and a
// flag: most records hold lists, and most of those lists stay empty.
class TCatalog {
  public:
    using ItemFactory = std::function<std::unique_ptr<TCatalogItem>(int32_t)>;

    explicit TCatalog(ItemFactory factory);
    virtual ~TCatalog();
    TCatalog(const TCatalog&) = delete;
    TCatalog& operator=(const TCatalog&) = delete;

    int Count() const {
        Use();
        return state_ ? static_cast<int>(state_->items.size()) : 0;
    }
    TCatalogItem* Items(int pos) const {
        Use();
        if (!state_ || pos < 0 || pos >= static_cast<int>(state_->items.size())) return nullptr;
        return state_->items[static_cast<size_t>(pos)];
    }
    TCatalogItem* Find(int32_t id) const;
    TCatalogItem* GetOrCreate(int32_t id);
    TCatalogItem* Add();
    void Delete(int32_t id);
    // The list keeps the memory of its items for the next ones; items of a class that MadeCleared
    // stay made and are cleared again when they are used next.
    void Clear() {
        DestroyItems();
        deferred_ = false;
    }
    void SetCount(int n);

    virtual void Assign(const TCatalog& source);
    virtual void LoadFromStream(TStream& s);
    virtual void SaveToStream(TStream& s);

  protected:
    // Records read a list of no items themselves.
    friend class TCatalogBaseItem;
    // A run of item slots; the slots follow the header. In a list that reuses its items every slot
    // below used holds one, in the list or waiting for reuse.
    struct TBlock {
        TBlock* next;
        size_t capacity;
        size_t used;
    };
    // Makes the items of a list of one class: many at a time in blocks that the list owns.
    struct TItemMaker {
        size_t size;
        size_t align;
        // Where a block's slots begin.
        size_t slots;
        TCatalogItem* (*makeAt)(void* at, int32_t id);
        TCatalogItem* (*makeNew)(int32_t id);
        // The object that makeAt made at a slot.
        TCatalogItem* (*at)(void* slot);
        // The items are read by the generic record read alone.
        bool plainLoad;
    };
    TCatalog() = default;
    // The maker of a list of one class; null where the list has a factory.
    virtual const TItemMaker* Maker() const { return nullptr; }

    // Called by the list load once the stored count is read, before any item; empties the list.
    virtual void PrepareLoad(uint32_t count);
    // Empties the list and lets MakeDefaults fill it when it is first used: a record whose default is
    // a set of items then costs nothing until it is looked at, however many of them a file holds.
    void DeferDefaults() {
        DestroyItems();
        deferred_ = true;
    }
    virtual void MakeDefaults() {}
    // Removes the items from position n on, the last first.
    void Truncate(size_t n);

  private:
    // Whether emptying the list keeps the items in its blocks made for reuse: known from the first
    // one made.
    enum class TReuse : uint8_t { unknown, yes, no };
    // Everything but the flag, made when the list first holds an item and kept from then on.
    struct TState {
        explicit TState(const TItemMaker* m) : maker(m) {}
        const TItemMaker* maker;
        std::unique_ptr<const ItemFactory> factory;
        std::vector<TCatalogItem*> items;
        // Where the maker's items live, in order; kept from one load to the next.
        TBlock* blocks = nullptr;
        // The first block that may have a free slot.
        TBlock* current = nullptr;
        size_t blockCapacity = 0;
        // Items made on the heap and not in a block.
        size_t heapItems = 0;
        // Items of the blocks that wait for reuse, from spareNext on.
        std::vector<TCatalogItem*> spare;
        size_t spareNext = 0;
        TReuse reuse = TReuse::unknown;
    };
    TState* state_ = nullptr;
    // The list stands for its defaults, which are not made yet; it looks the same either way.
    mutable bool deferred_ = false;

    void Use() const {
        if (deferred_) MakeDeferred();
    }
    void MakeDeferred() const;
    TState& State() {
        if (!state_) state_ = new TState(Maker());
        return *state_;
    }
    // A new item of id; run counts it and the items about to follow it, 0 for an item added alone.
    TCatalogItem* MakeItem(TState& st, int32_t id, size_t run);
    // The same when no kept item waits.
    TCatalogItem* MakeNewItem(TState& st, int32_t id, size_t run);
    void DestroyItem(TState& st, TCatalogItem* item);
    void DestroyItems() {
        // Most lists that are emptied are empty already, or have never held an item.
        if (state_ && (state_->reuse != TReuse::yes || !state_->items.empty())) EmptyItems();
    }
    void EmptyItems();
    static void* Slot(const TState& st, TBlock* b, size_t i) {
        return reinterpret_cast<std::byte*>(b) + st.maker->slots + i * st.maker->size;
    }
    static bool InBlocks(const TState& st, const TCatalogItem* item);
    static std::align_val_t BlockAlign(const TState& st);
    // Room for one more item, so that adding the one made cannot fail.
    static void ReserveOne(TState& st);
    // Id order after a load that met ids out of order: the items from position kept on are new; of
    // equal ids among them the last one read stays.
    void SortLoaded(TState& st, size_t kept);
};

// A list of one item class with typed access.
template <class T> class TCatalogOf : public TCatalog {
  public:
    TCatalogOf() = default;
    T* Items(int pos) const { return static_cast<T*>(TCatalog::Items(pos)); }
    T* Find(int32_t id) const { return static_cast<T*>(TCatalog::Find(id)); }
    T* GetOrCreate(int32_t id) { return static_cast<T*>(TCatalog::GetOrCreate(id)); }
    T* Add() { return static_cast<T*>(TCatalog::Add()); }

  protected:
    const TItemMaker* Maker() const final { return &kMaker; }

  private:
    static constexpr TItemMaker kMaker = {
        sizeof(T),
        alignof(T),
        (sizeof(TBlock) + alignof(T) - 1) / alignof(T) * alignof(T),
        [](void* at, int32_t id) -> TCatalogItem* { return new (at) T(id); },
        [](int32_t id) -> TCatalogItem* { return new T(id); },
        [](void* slot) -> TCatalogItem* { return std::launder(static_cast<T*>(slot)); },
        TCatalogBaseItem::PlainLoad<T>()};
};

// Deepest nesting of records and lists a reader accepts.
constexpr int kMaxCatalogDepth = 64;
