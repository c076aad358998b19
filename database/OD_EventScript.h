// Event command lists and move routes: compact byte blocks inside records, decoded into object lists.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/Catalog.h"

// One command: code, nesting depth, one string and integer arguments.
class TOrvEventScriptLine {
  public:
    // Missing trailing arguments read as 0.
    int32_t GetArg(int i) const { return i < 0 || i >= ArgCount() ? 0 : args_[static_cast<size_t>(i)]; }
    void SetArg(int i, int32_t value) {
        if (i >= 0 && i < ArgCount()) args_[static_cast<size_t>(i)] = value;
    }
    void SetArgCount(int n) { args_.resize(n < 0 ? 0 : static_cast<size_t>(n), 0); }
    int ArgCount() const { return static_cast<int>(args_.size()); }
    const std::vector<int32_t>& Args() const { return args_; }

    void LoadFromStream(TStream& s);
    void SaveToStream(TStream& s) const;

    int32_t code = 0;
    int32_t indent = 0;
    std::string text;

  private:
    std::vector<int32_t> args_;
};

class TOrvEventScriptList {
  public:
    TOrvEventScriptList() = default;
    TOrvEventScriptList(const TOrvEventScriptList&) = delete;
    TOrvEventScriptList& operator=(const TOrvEventScriptList&) = delete;

    int Count() const { return static_cast<int>(lines_.size()); }
    // Index outside 0..Count()-1 raises std::out_of_range.
    TOrvEventScriptLine& Items(int index) const;
    // Takes ownership.
    TOrvEventScriptLine& Add(std::unique_ptr<TOrvEventScriptLine> line);
    TOrvEventScriptLine& Add(int32_t code, int32_t indent, std::string text, std::vector<int32_t> args = {});
    void Clear() { lines_.clear(); }

    // Reads lines until the end of the stream.
    void LoadFromStream(TStream& s);
    void SaveToStream(TStream& s) const;
    void Assign(const TOrvEventScriptList& source);

  private:
    std::vector<std::unique_ptr<TOrvEventScriptLine>> lines_;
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

    int Count() const { return static_cast<int>(commands_.size()); }
    // Index outside 0..Count()-1 raises std::out_of_range.
    TOrvMoveRouteItem& Items(int index) const;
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
    std::vector<std::unique_ptr<TOrvMoveRouteItem>> commands_;
};
