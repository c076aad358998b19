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

class TOrvPlayerItem : public TOrvClassTraitsItem {
  public:
    static constexpr int kSlots = 5;
    static constexpr int32_t kMaxExperience = 9999999;

    explicit TOrvPlayerItem(int32_t id) : TOrvClassTraitsItem(id) { TOrvPlayerItem::Clear(); }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    // Item id of equipment slot 0 to 4; 0 outside.
    int32_t GetInitialEquipment(int slot) const;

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
    uint16_t initialEquipment[kSlots] = {};
    int32_t unarmedAnimation = 1;
    int32_t initialJob = 0;
    int32_t unread58 = 0;
    int32_t battleX = 220;
    int32_t battleY = 120;
    TOrvPlayerLearning skills;
    bool unread66 = false;
    std::string unread67;
};

class TOrvPlayer : public TCatalogOf<TOrvPlayerItem> {
  public:
    TOrvPlayerItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::HeroMissing); }
};
