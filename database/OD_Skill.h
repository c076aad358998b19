// Skills that heroes learn, monsters use and items invoke.
#pragma once

#include <cstdint>
#include <string>

#include "database/Catalog.h"
#include "database/OD_Item.h"
#include "database/OD_System.h"
#include "database/StringTable.h"

class TOrvSkillItem : public TOrvFlagListsItem {
  public:
    enum Kind : uint8_t { skNormal = 0, skTeleport = 1, skEscape = 2, skSwitch = 3 };
    enum Scope : uint8_t { scOneEnemy = 0, scAllEnemies = 1, scUser = 2, scOneAlly = 3, scAllAllies = 4 };

    explicit TOrvSkillItem(int32_t id) : TOrvFlagListsItem(id, 41) { TOrvSkillItem::Clear(); }

    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    // Every kind but teleport, escape and switch counts as normal.
    bool IsNormalSkill() const { return kind != skTeleport && kind != skEscape && kind != skSwitch; }
    // Scopes 0 and 1.
    bool TargetsEnemies() const { return scope == scOneEnemy || scope == scAllEnemies; }

    // Spell points that a battler with these maximum spell points pays; halved by equipment,
    // a fixed cost rounds up and a percentage cost down.
    int32_t GetSpCost(int32_t maxSp, bool halved) const;
    // The effect before the attribute weighting and the variance: the base effect plus the user's
    // influences, less the target's defence and spirit for an enemy scope that does not ignore
    // them; never below 0.
    int32_t GetBaseEffect(int32_t userAttack, int32_t userSpirit, int32_t targetDefence,
                          int32_t targetSpirit) const;

    // Empties the battle-motion list and gives it one default entry.
    void ResetTable() { motions.ResetTable(); }

    std::string description;
    std::string unread3;
    std::string unread4;
    // 3: a skill of an enemy scope hits like an attack.
    int32_t hitKind = 0;
    uint8_t kind = skNormal;
    // 0 the fixed cost, else the percentage of the maximum spell points.
    int32_t costKind = 0;
    int32_t costPercent = 0;
    int32_t cost = 0;
    uint8_t scope = scOneEnemy;
    int32_t switchId = 1;
    int32_t animationId = 1;
    TOrvSound sound;
    bool switchInMenu = true;
    bool switchInBattle = false;
    // 0 cures the listed conditions on allies and inflicts them on enemies, else the opposite.
    int32_t conditionDirection = 0;
    int32_t attackInfluence = 0;
    int32_t spiritInfluence = 3;
    // In tenths of the effect.
    int32_t variance = 4;
    int32_t baseEffect = 0;
    int32_t hitRate = 100;
    bool affectsHp = false;
    bool affectsSp = false;
    bool affectsAttack = false;
    bool affectsDefence = false;
    bool affectsSpirit = false;
    bool affectsAgility = false;
    bool drains = false;
    bool ignoresDefence = false;
    bool unread39 = false;
    // Each listed attribute also moves the targets' rank for it by one step.
    bool shiftsAttributes = false;
    int32_t unread49 = -1;
    TOrvCBAData motions;
};

class TOrvSkill : public TCatalogOf<TOrvSkillItem> {
  public:
    TOrvSkillItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::SkillMissing); }
};
