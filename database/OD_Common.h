// Record parts that several tables share: lists kept as a count chunk and a byte block, the parameter
// curves and battle commands of heroes and jobs, and the skills they learn by level.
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

// Six parameter curves (hit points, spell points, attack, defence, spirit, agility) over levels 1 to
// 99 in one block of 16-bit values: parameter p at level L is entry p * 99 + L - 1.
constexpr int kCurveParameters = 6;
constexpr int kCurveLevels = 99;
using TParameterCurves = uint16_t[kCurveParameters * kCurveLevels];
// 0 outside the curves, where setting is ignored.
int32_t GetCurveValue(const TParameterCurves& curves, int p, int level);
void SetCurveValue(TParameterCurves& curves, int p, int level, int32_t value);
// Every level at 1, spell points at 0.
void ResetCurves(TParameterCurves& curves);

// Seven battle command ids of which six are read; -1 is no command.
constexpr int kBattleCommandSlots = 7;
constexpr int kReadBattleCommandSlots = 6;
using TBattleCommands = int32_t[kBattleCommandSlots];
// Slot i; -1 for slots 6 and above.
int32_t BattleCommandOfSlot(const TBattleCommands& commands, int i);
void ResetBattleCommands(TBattleCommands& commands);

// One skill learned at a level; the name is not stored.
class TOrvLearningItem : public TCatalogItem {
  public:
    explicit TOrvLearningItem(int32_t id) : TCatalogItem(id) { TOrvLearningItem::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    int32_t level = 1;
    int32_t skillId = 1;
};
