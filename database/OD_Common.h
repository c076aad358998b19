// Record parts that several tables share: lists kept as a count chunk and a byte block, the part of
// hero records that jobs replace, the skills both learn by level, and the flag lists of items and
// skills.
#pragma once

#include <cstdint>

#include "database/Catalog.h"

// Lists that a record stores as a count chunk and a byte block (permissions, flags, ranks).
// Entry n (1-based), or def at or beyond the smaller of the count and the block.
int32_t CountedListEntry(const TCatalogBlock& block, int32_t count, int64_t n, int32_t def);
// Resizes to n entries, new ones set to fill.
void ResizeCountedList(TCatalogBlock& block, int32_t& count, int n, uint8_t fill);
// Drops trailing entries equal to def and entries beyond the table that the list refers to.
void ShortenCountedList(TCatalogBlock& block, int32_t& count, const TCatalog* table, uint8_t def);
// The editor's form before a save: a condition list within the conditions and an attribute list
// within the attributes, each without its trailing defaults.
void ShortenConditionAndAttributeLists(TCatalogBlock& conditions, int32_t& conditionCount,
                                       uint8_t conditionDefault, TCatalogBlock& attributes,
                                       int32_t& attributeCount, uint8_t attributeDefault);

// What hero and job records share under the same chunks: while a hero has a job, the job's options,
// curves, battle character set, ranks and battle commands replace the hero's own. Each record keeps
// its own list of learned skills under chunk 63.
class TOrvClassTraitsItem : public TCatalogItem {
  public:
    static constexpr int kParameters = 6; // hit points, spell points, attack, defence, spirit, agility
    static constexpr int kLevels = 99;
    static constexpr int kBattleCommands = 7;
    static constexpr int kReadBattleCommands = 6;
    static constexpr uint8_t kDefaultRank = 2;

    explicit TOrvClassTraitsItem(int32_t id) : TCatalogItem(id) { TOrvClassTraitsItem::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;
    // Shortens the rank lists first, as the editor does.
    void SaveToStream(TStream& s) override;

    // Parameter p at a level 1 to 99; 0 outside, where setting is ignored. Values are 16 bits.
    int32_t GetParameter(int p, int level) const;
    void SetParameter(int p, int level, int32_t value);
    // Battle command id of slot i; -1 for slots 6 and above.
    int32_t GetBattleCommand(int i) const;
    // Rank of condition or attribute n (1-based); 2 outside the stored list.
    int32_t GetConditionRank(int n) const;
    int32_t GetAttributeRank(int n) const;
    // Resize a rank list; new entries get rank 2.
    void SetConditionRankCount(int n);
    void SetAttributeRankCount(int n);

    bool twoWeapons = false;
    bool equipmentFixed = false;
    bool autoBattle = false;
    bool strongDefence = false;
    // Parameter p at level L is entry p * 99 + L - 1.
    uint16_t parameters[kParameters * kLevels] = {};
    int32_t expBase = 300;
    int32_t expIncrease = 300;
    int32_t expCorrection = 0;
    int32_t battleCharacterSet = 1;
    int32_t conditionRankCount = 0;
    TCatalogBlock conditionRanks;
    int32_t attributeRankCount = 0;
    TCatalogBlock attributeRanks;
    // Entries 0 to 5 are read; -1 is no command.
    int32_t battleCommands[kBattleCommands] = {};
};

// The condition and attribute lists of 0/1 flags of items and skills: count and block of the
// conditions, then of the attributes, under four chunks in a row.
class TOrvFlagListsItem : public TCatalogItem {
  public:
    TOrvFlagListsItem(int32_t id, int32_t firstChunk) : TCatalogItem(id), firstChunk_(firstChunk) {
        TOrvFlagListsItem::Clear();
    }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;
    int32_t ChunkLayout() const override { return firstChunk_; }
    // Shortens the condition and attribute lists first, as the editor does.
    void SaveToStream(TStream& s) override;

    // Entry n (1-based) of the condition or attribute list; 0 outside the stored list.
    int32_t GetConditionFlag(int n) const;
    int32_t GetAttributeFlag(int n) const;
    // Resize a list; new entries are 0.
    void SetConditionFlagCount(int n);
    void SetAttributeFlagCount(int n);

    int32_t conditionFlagCount = 0;
    TCatalogBlock conditionFlags;
    int32_t attributeFlagCount = 0;
    TCatalogBlock attributeFlags;

  private:
    int32_t firstChunk_;
};

// One skill learned at a level; the name is not stored.
class TOrvLearningItem : public TCatalogItem {
  public:
    explicit TOrvLearningItem(int32_t id) : TCatalogItem(id) { TOrvLearningItem::Clear(); }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    int32_t level = 1;
    int32_t skillId = 1;
};
