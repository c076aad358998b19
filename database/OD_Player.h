// The hero table. A hero of the running game starts from its record; while it has a job, the job's
// record supplies the curves, ranks, options, battle character set, commands and learned skills.
#pragma once

#include <cstdint>
#include <string>

#include "database/Catalog.h"
#include "database/OD_Common.h"
#include "database/StringTable.h"

// Experience needed for a level under a curve: 0 below level 2, capped at 9999999 as soon as the
// requirement passes it on the way up.
int32_t ExperienceForLevel(int32_t base, int32_t increase, int32_t correction, int64_t level);

// One skill a hero learns at a level.
class TOrvPlayerLearningItem : public TOrvLearningItem {
  public:
    using TOrvLearningItem::TOrvLearningItem;
};

// Read in list order by position.
class TOrvPlayerLearning : public TCatalogOf<TOrvPlayerLearningItem> {};

class TOrvPlayerItem : public TCatalogItem {
  public:
    static constexpr int kParameters = kCurveParameters;
    static constexpr int kLevels = kCurveLevels;
    static constexpr int kSlots = 5;
    static constexpr int kBattleCommands = kBattleCommandSlots;
    static constexpr int kReadBattleCommands = kReadBattleCommandSlots;
    static constexpr uint8_t kDefaultRank = 2;
    static constexpr int32_t kMaxExperience = 9999999;

    explicit TOrvPlayerItem(int32_t id) : TCatalogItem(id) { TOrvPlayerItem::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;
    // Shortens the rank lists first, as the editor does.
    void SaveToStream(TStream& s) override;

    // Parameter p at a level 1 to 99; 0 outside, where setting is ignored. Values are 16 bits.
    int32_t GetParameter(int p, int level) const;
    void SetParameter(int p, int level, int32_t value);
    // Item id of equipment slot 0 to 4; 0 outside.
    int32_t GetInitialEquipment(int slot) const;
    // Battle command id of slot i; -1 for slots 6 and above.
    int32_t GetBattleCommand(int i) const;
    // Rank of condition or attribute n (1-based); 2 outside the stored list.
    int32_t GetConditionRank(int n) const;
    int32_t GetAttributeRank(int n) const;
    // Resize a rank list; new entries get rank 2.
    void SetConditionRankCount(int n);
    void SetAttributeRankCount(int n);

    // Experience needed for a level under the hero's own curve.
    int32_t ExpForLevel(int64_t level) const {
        return ExperienceForLevel(expBase, expIncrease, expCorrection, level);
    }
    // Chance of a critical hit in percent, 0 when the hero lands none.
    double GetCriticalChance() const;

    std::string title;
    // In "CharSet".
    std::string charsetName;
    int32_t charsetIndex = 0;
    bool charsetTranslucent = false;
    int32_t initialLevel = 1;
    int32_t maxLevel = 99;
    bool criticalHits = true;
    // One hit in this many is critical.
    int32_t criticalRate = 30;
    // In "FaceSet".
    std::string faceName;
    int32_t faceIndex = 0;
    bool twoWeapons = false;
    bool equipmentFixed = false;
    bool autoBattle = false;
    bool strongDefence = false;
    // Parameter p at level L is entry p * 99 + L - 1.
    TParameterCurves parameters = {};
    int32_t expBase = 300;
    int32_t expIncrease = 300;
    int32_t expCorrection = 0;
    uint16_t initialEquipment[kSlots] = {};
    int32_t unarmedAnimation = 1;
    int32_t initialJob = 0;
    int32_t unread58 = 0;
    int32_t battleX = 220;
    int32_t battleY = 120;
    int32_t battleCharacterSet = 1;
    TOrvPlayerLearning skills;
    bool unread66 = false;
    std::string unread67;
    int32_t conditionRankCount = 0;
    TCatalogBlock conditionRanks;
    int32_t attributeRankCount = 0;
    TCatalogBlock attributeRanks;
    // Entries 0 to 5 are read; -1 is no command.
    TBattleCommands battleCommands = {};
};

class TOrvPlayer : public TCatalogOf<TOrvPlayerItem> {
  public:
    TOrvPlayerItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::HeroMissing); }
};
