// Monsters and their action patterns.
#pragma once

#include <cstdint>
#include <string>

#include "database/Catalog.h"
#include "database/StringTable.h"

// One action a monster may choose, with the condition under which it may and its rating; the name
// is not stored.
class TOrvMonsterActItem : public TCatalogItem {
  public:
    enum Kind : uint8_t { akBasic = 0, akSkill = 1, akTransform = 2 };
    enum Basic : uint8_t {
        baAttack = 0,
        baDoubleAttack = 1,
        baDefend = 2,
        baObserve = 3,
        baCharge = 4,
        baSelfDestruct = 5,
        baEscape = 6,
        baWait = 7,
    };
    // Any other condition kind holds always.
    enum Condition : uint8_t {
        acAlways = 0,
        acSwitch = 1,
        acTurn = 2,
        acEnemyCount = 3,
        acHpPercent = 4,
        acSpPercent = 5,
        acPartyLevel = 6,
        acPartyExhaustion = 7,
    };

    explicit TOrvMonsterActItem(int32_t id) : TCatalogItem(id) { TOrvMonsterActItem::Clear(); }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    uint8_t kind = akBasic;
    uint8_t basic = baAttack;
    int32_t skillId = 1;
    int32_t transformId = 1;
    uint8_t condition = acAlways;
    int32_t conditionA = 0;
    int32_t conditionB = 0;
    int32_t conditionSwitch = 1;
    bool switchOnAfter = false;
    int32_t switchOnId = 1;
    bool switchOffAfter = false;
    int32_t switchOffId = 1;
    int32_t rating = 50;
};

// Read by position.
class TOrvMonsterAct : public TCatalogOf<TOrvMonsterActItem> {
  public:
    // A basic attack that always holds, made when the list is first used.
    void SetDefaults() { DeferDefaults(); }

  protected:
    void MakeDefaults() override { GetOrCreate(1); }
};

class TOrvMonsterItem : public TCatalogItem {
  public:
    static constexpr uint8_t kDefaultConditionRank = 1;
    static constexpr uint8_t kDefaultAttributeRank = 2;

    explicit TOrvMonsterItem(int32_t id) : TCatalogItem(id) { TOrvMonsterItem::Clear(); }

    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;
    // Shortens the rank lists first, as the editor does.
    void SaveToStream(TStream& s) override;

    // Rank of condition n (1-based), 1 outside the stored list; of attribute n, 2 outside.
    int32_t GetConditionRank(int n) const;
    int32_t GetAttributeRank(int n) const;
    // Resize a rank list; new entries get the list's default rank.
    void SetConditionRankCount(int n);
    void SetAttributeRankCount(int n);

    // Chance of a critical hit in percent, 0 when the monster lands none.
    double GetCriticalChance() const;
    // 70 for a monster that misses often, else 90.
    int32_t GetHitRate() const { return missesOften ? 70 : 90; }

    // In "Monster".
    std::string graphic;
    // Degrees.
    int32_t hue = 0;
    int32_t maxHp = 10;
    int32_t maxSp = 10;
    int32_t attack = 10;
    int32_t defence = 10;
    int32_t spirit = 10;
    int32_t agility = 10;
    bool translucent = false;
    int32_t experience = 0;
    int32_t money = 0;
    // 0 none.
    int32_t dropItem = 0;
    int32_t dropChance = 100;
    bool criticalHits = false;
    // One hit in this many is critical.
    int32_t criticalRate = 30;
    bool missesOften = false;
    bool floats = false;
    int32_t conditionRankCount = 0;
    TCatalogBlock conditionRanks;
    int32_t attributeRankCount = 0;
    TCatalogBlock attributeRanks;
    TOrvMonsterAct actions;
};

class TOrvMonster : public TCatalogOf<TOrvMonsterItem> {
  public:
    TOrvMonsterItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::MonsterMissing); }
};
