// Job classes. While a hero has a job, the job's curves, ranks, options, battle character set,
// battle commands and learned skills replace the hero's own.
#pragma once

#include <cstdint>

#include "database/Catalog.h"
#include "database/OD_Common.h"
#include "database/StringTable.h"

// One skill a job learns at a level.
class TOrvJobLearningItem : public TOrvLearningItem {
  public:
    using TOrvLearningItem::TOrvLearningItem;
};

class TOrvJobLearning : public TCatalogOf<TOrvJobLearningItem> {};

class TOrvJobItem : public TCatalogItem {
  public:
    static constexpr int kParameters = kCurveParameters;
    static constexpr int kLevels = kCurveLevels;
    static constexpr int kBattleCommands = kBattleCommandSlots;
    static constexpr int kReadBattleCommands = kReadBattleCommandSlots;
    static constexpr uint8_t kDefaultRank = 2;

    explicit TOrvJobItem(int32_t id) : TCatalogItem(id) { TOrvJobItem::Clear(); }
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

    std::string unread2;
    bool twoWeapons = false;
    bool equipmentFixed = false;
    bool autoBattle = false;
    bool strongDefence = false;
    // Parameter p at level L is entry p * 99 + L - 1.
    TParameterCurves parameters = {};
    int32_t expBase = 300;
    int32_t expIncrease = 300;
    int32_t expCorrection = 0;
    int32_t battleCharacterSet = 1;
    TOrvJobLearning skills;
    int32_t conditionRankCount = 0;
    TCatalogBlock conditionRanks;
    int32_t attributeRankCount = 0;
    TCatalogBlock attributeRanks;
    // Entries 0 to 5 are read; -1 is no command.
    TBattleCommands battleCommands = {};
};

class TOrvJob : public TCatalogOf<TOrvJobItem> {
  public:
    TOrvJobItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::JobMissing); }
};
