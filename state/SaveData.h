// Owner of every game-state singleton; new games and the save file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/Catalog.h"

class TOrvgScriptState;

// What the slot list shows of a save.
class TOrvgSaveHeader : public TCatalogBaseItem {
  public:
    static constexpr int kFaces = 4;

    TOrvgSaveHeader() { TOrvgSaveHeader::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;
    // Fills the header from the party and the clock first.
    void SaveToStream(TStream& s) override;

    // Face of party member i + 1; empty and 0 for any other i.
    std::string GetFaceName(int i) const;
    int32_t GetFaceIndex(int i) const;

    // The local date and time as days since 30 December 1899.
    static double LocalDayCount();
    // The time a save records; LocalDayCount unless replaced.
    static std::function<double()> Clock;

    // Days since 30 December 1899, the fraction the time of day; above 0 marks a used slot.
    double timeSaved = 0;
    std::string leaderName;
    int32_t leaderLevel = 0;
    int32_t leaderHitPoints = 0;
    std::string faceFile[kFaces];
    int32_t faceIndex[kFaces] = {};
};

// Calls from the save data into the units above it; each is installed by the unit that provides it
// and left out while unset.
struct TOrvgSaveLinks {
    // The field scene's transfer of the party to a map position (facing kept), performed at once.
    std::function<void(int32_t mapId, int32_t x, int32_t y)> transferParty;
    // Whether the database save counter that the party character recorded in the save being read
    // matches the database now loaded; unset, it does not.
    std::function<bool()> databaseSaveCounterMatches;
};

extern TOrvgSaveLinks SaveLinks;

class TOrvgSaveData {
  public:
    static constexpr int32_t kSlots = 15;
    static constexpr const char* kHeader = "OrvSaveData";
    static constexpr int32_t kFirstChunk = 100;
    static constexpr int32_t kLastChunk = 114;
    // The party character and the party's members: a save without either is refused.
    static constexpr int32_t kPartyChunk = 104;
    static constexpr int32_t kMembersChunk = 109;

    TOrvgSaveData();
    ~TOrvgSaveData();
    TOrvgSaveData(const TOrvgSaveData&) = delete;
    TOrvgSaveData& operator=(const TOrvgSaveData&) = delete;

    // Resets every singleton, in creation order.
    void NewGameState();
    // A new game at the party's start position; raises the general exception without one.
    void StartNewGame();

    // The slot's file, its folder created; empty for a slot outside 1 to 15.
    std::string SlotFileName(int32_t slot);
    // The folder saves are written to, with a trailing "/"; decided on first use and then kept.
    const std::string& SaveFolder();
    // The slot's existing file, in any letter case, looked for in the save folder and then in the
    // other folders a read-only game may have saved to; empty when there is none.
    std::string FindSlotFile(int32_t slot);
    // False when the file cannot be written; an existing save of the slot then stays as it was.
    bool SaveSlot(int32_t slot);
    // False for a missing slot file, and for one that cannot be read whole, with the game state then
    // as it was before.
    bool LoadSlot(int32_t slot);
    // Reads only the slot's header into GameSaveHeader; false (and an empty header) for a missing or
    // bad file.
    bool LoadHeader(int32_t slot);

    void SaveToFile(const std::string& path);
    // Resets the game state first unless in header-only mode; raises on a bad file.
    void LoadFromFile(const std::string& path);
    void WriteToStream(TStream& s);
    void ReadFromStream(TStream& s);

    // Set by LoadHeader, cleared by LoadSlot.
    bool headerOnly = false;

  private:
    // The record or the list that a save chunk holds.
    struct TChunk {
        int32_t id;
        TCatalogBaseItem* record;
        TCatalog* list;
    };
    // The saved singletons in chunk order.
    std::vector<TChunk> Chunks() const;
    // Where a read-only game's saves may be, in order of preference.
    static std::vector<std::string> ReadOnlySaveFolders();

    std::string saveFolder_;
    // The map interpreter (saved) and the battle interpreter, made through InterpreterLinks.
    std::unique_ptr<TOrvgScriptState> mapInterpreter_;
    std::unique_ptr<TOrvgScriptState> battleInterpreter_;
};

extern TOrvgSaveData* GameSaveData;
extern TOrvgSaveHeader* GameSaveHeader;
