// Terrains, attributes and conditions.
#pragma once

#include <cstdint>
#include <string>

#include "database/Catalog.h"
#include "database/OD_System.h"
#include "database/StringTable.h"

class TOrvGroundItem : public TCatalogItem {
  public:
    explicit TOrvGroundItem(int32_t id) : TCatalogItem(id) { TOrvGroundItem::Clear(); }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    // Above 0: hit points lost per step by unprotected members; below 0: regained.
    int32_t damage = 0;
    int32_t encounterRate = 100;
    // In "Backdrop".
    std::string backdropFile;
    bool vehicle1Passes = false;
    bool vehicle2Passes = false;
    bool flyingPasses = true;
    bool flyingLands = true;
    uint8_t bushDepth = 0;
    TOrvSound stepSound;
    bool soundOnlyOnDamage = false;
    // 1 draws the two frame layers, anything else the backdrop picture.
    int32_t backgroundKind = 0;
    // In "Frame".
    std::string frame1File;
    bool frame1ScrollH = false;
    bool frame1ScrollV = false;
    int32_t frame1SpeedH = 0;
    int32_t frame1SpeedV = 0;
    bool frame2On = false;
    std::string frame2File;
    bool frame2ScrollH = false;
    bool frame2ScrollV = false;
    int32_t frame2SpeedH = 0;
    int32_t frame2SpeedV = 0;
    // Bits: 1 party strikes first, 2 back attack, 4 party surrounds, 8 party surrounded.
    int32_t specialStarts = 0;
    int32_t firstStrikeChance = 15;
    int32_t backAttackChance = 10;
    int32_t surroundChance = 10;
    int32_t surroundedChance = 5;
    int32_t unused45 = 0;
    int32_t layout46 = 120;
    int32_t layout47 = 392;
    int32_t layout48 = 16000;
};

class TOrvGround : public TCatalogOf<TOrvGroundItem> {
  public:
    TOrvGroundItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::TerrainMissing); }
};

class TOrvAttribItem : public TCatalogItem {
  public:
    explicit TOrvAttribItem(int32_t id) : TCatalogItem(id) { TOrvAttribItem::Clear(); }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    // Damage rate in percent against rank 0 to 4 (A to E); 0 for any other rank.
    int32_t GetRate(int rank) const { return rank >= 0 && rank < 5 ? rates[rank] : 0; }

    // 0 weapon attribute, 1 magic attribute.
    uint8_t kind = 0;
    int32_t rates[5] = {300, 200, 100, 50, 0};
};

class TOrvAttrib : public TCatalogOf<TOrvAttribItem> {
  public:
    TOrvAttribItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::AttributeMissing); }
};

// Condition 1 is knocked out; its defaults differ.
class TOrvStatusItem : public TCatalogItem {
  public:
    explicit TOrvStatusItem(int32_t id) : TCatalogItem(id) { TOrvStatusItem::Clear(); }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;
    void LoadFromStream(TStream& s) override;

    // Chance in percent of taking hold on rank 0 to 4; 0 for any other rank.
    int32_t GetHoldChance(int rank) const { return rank >= 0 && rank < 5 ? holdChances[rank] : 0; }

    // 0 ends with the battle, 1 persists.
    uint8_t lasting = 0;
    int32_t color = 6;
    int32_t priority = 50;
    // 0 none, 1 cannot act, 2 attacks enemies at random, 3 attacks allies at random.
    uint8_t restriction = 0;
    int32_t holdChances[5] = {100, 80, 60, 30, 0};
    int32_t recoveryTurns = 0;
    int32_t recoveryChance = 0;
    int32_t hitCureChance = 0;
    // 0 halves, 1 doubles, otherwise leaves the flagged parameters.
    int32_t paramChange = 0;
    bool changesAttack = false;
    bool changesDefence = false;
    bool changesSpirit = false;
    bool changesAgility = false;
    int32_t hitRateLimit = 100;
    bool evadesAttacks = false;
    bool reflectsSkills = false;
    bool lockedEquipment = false;
    int32_t battlePose = 6;
    bool restrictsByAttack = false;
    int32_t attackInfluenceLimit = 0;
    bool restrictsBySpirit = false;
    int32_t spiritInfluenceLimit = 0;
    // 0 loss, 1 gain, other values no effect.
    int32_t hpEffect = 0;
    int32_t spEffect = 0;
    std::string message51;
    std::string message52;
    std::string message53;
    std::string message54;
    std::string message55;
    int32_t hpTurnPercent = 0;
    int32_t hpTurnAmount = 0;
    int32_t hpMapSteps = 0;
    int32_t hpMapAmount = 0;
    int32_t spTurnPercent = 0;
    int32_t spTurnAmount = 0;
    int32_t spMapSteps = 0;
    int32_t spMapAmount = 0;
};

class TOrvStatus : public TCatalogOf<TOrvStatusItem> {
  public:
    TOrvStatusItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::ConditionMissing); }
};
