// Event command lists and move routes: compact byte blocks inside records, decoded into object lists.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/Catalog.h"

// Integer arguments of a command: the first few inline, more on the heap.
using TOrvScriptArgs = TSmallArray<int32_t, uint32_t, 6>;

// One command: code, nesting depth, one string and integer arguments.
class TOrvEventScriptLine {
  public:
    // Missing trailing arguments read as 0.
    int32_t GetArg(int i) const { return i < 0 || i >= ArgCount() ? 0 : args_.Data()[i]; }
    void SetArg(int i, int32_t value) {
        if (i >= 0 && i < ArgCount()) args_.Data()[i] = value;
    }
    void SetArgCount(int n) { args_.Resize(n < 0 ? 0 : static_cast<uint32_t>(n)); }
    int ArgCount() const { return static_cast<int>(args_.Size()); }
    std::vector<int32_t> Args() const { return {args_.Data(), args_.Data() + args_.Size()}; }

    void LoadFromStream(TStream& s);
    void SaveToStream(TStream& s) const;

    int32_t code = 0;
    int32_t indent = 0;
    std::string text;

  private:
    TOrvScriptArgs args_;
};

class TOrvEventScriptList {
  public:
    TOrvEventScriptList() = default;
    TOrvEventScriptList(const TOrvEventScriptList&) = delete;
    TOrvEventScriptList& operator=(const TOrvEventScriptList&) = delete;

    int Count() const { return static_cast<int>(count_); }
    // Index outside 0..Count()-1 raises std::out_of_range.
    TOrvEventScriptLine& Items(int index) const;
    // Takes ownership. Adding a line may move the lines held: references to them do not stay.
    TOrvEventScriptLine& Add(std::unique_ptr<TOrvEventScriptLine> line);
    TOrvEventScriptLine& Add(int32_t code, int32_t indent, std::string text, std::vector<int32_t> args = {});
    // Keeps the lines themselves, with their memory, for the next ones.
    void Clear() { count_ = 0; }

    // Reads lines until the end of the stream.
    void LoadFromStream(TStream& s);
    void SaveToStream(TStream& s) const;
    void Assign(const TOrvEventScriptList& source);

  private:
    // The first count_ lines are the list; the rest wait for reuse.
    mutable std::vector<TOrvEventScriptLine> lines_;
    size_t count_ = 0;
    TOrvEventScriptLine& Next();
};

// A record that stores a command block under two chunks of its own (byte length, block) and keeps
// the decoded list beside it. Subclasses pass their two chunk ids and call this GetVarData, Clear,
// AfterLoad and BeforeSave from their own overrides.
class TOrvBaseEventPageItem : public TCatalogItem {
  public:
    TOrvBaseEventPageItem(int32_t id, int32_t lengthChunk, int32_t blockChunk)
        : TCatalogItem(id), lengthChunk_(lengthChunk), blockChunk_(blockChunk) {
        TOrvBaseEventPageItem::Clear();
    }

    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;
    int32_t ChunkLayout() const override { return lengthChunk_ * 1000 + blockChunk_; }

    void DecodeCommands();
    void EncodeCommands();

    int32_t commandLength = 4;
    TCatalogBlock commandBlock;
    TOrvEventScriptList commands;

  protected:
    void AfterLoad() override { DecodeCommands(); }
    void BeforeSave() override { EncodeCommands(); }

  private:
    int32_t lengthChunk_;
    int32_t blockChunk_;
};

// One movement command; only codes 32 to 35 carry parameters.
class TOrvMoveRouteItem {
  public:
    enum : int32_t { mcSwitchOn = 32, mcSwitchOff = 33, mcChangeGraphic = 34, mcPlaySound = 35 };

    void Clear();
    void LoadFromStream(TStream& s);
    void SaveToStream(TStream& s) const;

    int32_t code = 0;
    int32_t switchId = 0;
    std::string graphicFile;
    int32_t graphicIndex = 0;
    std::string soundFile;
    int32_t volume = 0;
    int32_t tempo = 0;
    int32_t balance = 0;
};

class TOrvMoveRoute : public TCatalogBaseItem {
  public:
    TOrvMoveRoute() { TOrvMoveRoute::Clear(); }
    TOrvMoveRoute(const TOrvMoveRoute&) = delete;
    TOrvMoveRoute& operator=(const TOrvMoveRoute&) = delete;

    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    void Decode();
    void Encode();
    // Takes a copy of an encoded route and decodes it.
    void SetEncoded(const uint8_t* bytes, size_t size);

    int Count() const { return static_cast<int>(count_); }
    // Index outside 0..Count()-1 raises std::out_of_range.
    TOrvMoveRouteItem& Items(int index) const;
    // Adding a command may move the commands held: references to them do not stay.
    TOrvMoveRouteItem& Add(int32_t code);
    // Same length and the same codes position by position; parameters are not compared.
    bool SameCommands(const TOrvMoveRoute& other) const;

    int32_t blockLength = 0;
    TCatalogBlock block;
    bool repeat = true;
    bool skip = false;

  protected:
    void AfterLoad() override { Decode(); }
    void BeforeSave() override { Encode(); }

  private:
    // The first count_ commands are the route; the rest wait for reuse.
    mutable std::vector<TOrvMoveRouteItem> commands_;
    size_t count_ = 0;
};
