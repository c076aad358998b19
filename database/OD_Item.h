// Items, and the battle-motion entries that items and skills keep per hero.
#pragma once

#include <cstdint>
#include <string>

#include "database/Catalog.h"
#include "database/OD_Common.h"
#include "database/StringTable.h"

// How one hero's battle sprite shows an attack with a weapon or the use of a skill; the id is the
// hero id and the name is not stored.
class TOrvCBADataItem : public TCatalogItem {
  public:
    explicit TOrvCBADataItem(int32_t id) : TCatalogItem(id) { TOrvCBADataItem::Clear(); }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    // The movement that an action takes: walking up to the target (3 and above) needs a single
    // enemy as its target, else the hero stays in place.
    int32_t GetMovement(bool targetsOneEnemy) const;

    int32_t unread2 = 0;
    // 0 the weapon graphic, 1 the battle animation, anything else neither.
    int32_t motionKind = 0;
    // Position in the hero's battle character set; negative: none.
    int32_t weaponGraphic = 0;
    // 0 none, 1 a step forward, 2 a step with a jump, 3 a walk up to the target.
    int32_t movement = 0;
    int32_t afterImages = 0;
    // The motion runs this many times more.
    int32_t repeats = 0;
    bool ranged = false;
    int32_t missileGraphic = 0;
    // 0, 1, 2: flights of 40, 80, 120.
    int32_t missileSpeed = 0;
    int32_t animationId = 1;
    int32_t pose = 3;
};

class TOrvCBAData : public TCatalogOf<TOrvCBADataItem> {
  public:
    TOrvCBADataItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::BattleMotionMissing); }
    // One default entry, id 1, made when the list is first used.
    void ResetTable() { DeferDefaults(); }

  protected:
    void MakeDefaults() override { GetOrCreate(1); }
};

class TOrvItemItem : public TOrvFlagListsItem {
  public:
    enum Type : uint8_t {
        itCommon = 0,
        itWeapon = 1,
        itShield = 2,
        itArmor = 3,
        itHelmet = 4,
        itAccessory = 5,
        itMedicine = 6,
        itSkillBook = 7,
        itSeed = 8,
        itSpecial = 9,
        itSwitch = 10,
    };
    static constexpr int kParameters = 6;

    explicit TOrvItemItem(int32_t id) : TOrvFlagListsItem(id, 63) { TOrvItemItem::Clear(); }

    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    // Entry n (1-based) of the hero or job list; 1 outside the stored list, so that an item
    // without a list suits everybody. Job entry n stands for job id n - 1.
    int32_t GetHeroFlag(int n) const;
    int32_t GetJobFlag(int n) const;

    // Whether a hero with this id and job (0 none) may equip or use the item: by the job list when
    // the system record says so, else by the hero list.
    bool AllowsHero(int32_t heroId, int32_t jobId) const;

    // Slot 0 to 4 for the five kinds of equipment, else -1.
    int32_t GetEquipSlot() const;
    bool IsWeapon() const { return type == itWeapon; }
    bool IsArmor() const { return type >= itShield && type <= itAccessory; }
    bool IsTwoHandedWeapon() const { return type == itWeapon && twoHanded == 1; }
    // The missile target that applies: the centre of the enemies and every enemy at once need a
    // weapon that attacks all enemies, else the missile flies at the target.
    int32_t GetMissileMode() const;

    // Empties the battle-motion list and gives it one default entry.
    void ResetTable() { motions.ResetTable(); }

    std::string description;
    uint8_t type = itCommon;
    int32_t price = 0;
    // 0 never consumes.
    int32_t uses = 1;
    int32_t attackBonus = 0;
    int32_t defenceBonus = 0;
    int32_t spiritBonus = 0;
    int32_t agilityBonus = 0;
    // 1 on a weapon: needs both hands.
    uint8_t twoHanded = 0;
    int32_t attackSpCost = 0;
    int32_t hitRate = 90;
    int32_t criticalBonus = 0;
    int32_t animationId = 1;
    bool firstStrike = false;
    bool attacksTwice = false;
    bool attacksAll = false;
    bool ignoresEvasion = false;
    bool preventsCriticals = false;
    bool raisesEvasion = false;
    bool halvesSpCost = false;
    bool preventsTerrainDamage = false;
    bool cursed = false;
    // 0 one party member, 1 all.
    uint8_t medicineTarget = 0;
    int32_t hpPercent = 0;
    int32_t hpAmount = 0;
    int32_t spPercent = 0;
    int32_t spAmount = 0;
    bool onlyOutsideBattle = false;
    bool onlyKnockedOut = false;
    // Permanent raise of parameters 0 to 5.
    int32_t seedRaise[kParameters] = {};
    // Nonzero: the invoked skill is performed as a skill action.
    uint8_t skillAsAction = 0;
    int32_t skillId = 1;
    int32_t switchId = 1;
    bool switchInMenu = true;
    bool switchInBattle = false;
    int32_t heroFlagCount = 0;
    TCatalogBlock heroFlags;
    int32_t conditionChance = 0;
    // 1: a weapon cures the listed conditions, an armour lays them on its wearer.
    int32_t conditionMode = 0;
    int32_t unread69 = -1;
    TOrvCBAData motions;
    // Invokes the skill of skillId, also as equipment; never consumed.
    bool invokesSkill = false;
    int32_t jobFlagCount = 0;
    TCatalogBlock jobFlags;
    // 0 straight, else an arc.
    int32_t missileArc = 0;
    // 0 the target, 1 the centre of the enemies, 2 every enemy at once, 3 each enemy in turn.
    int32_t missileMode = 0;
};

class TOrvItem : public TCatalogOf<TOrvItemItem> {
  public:
    TOrvItemItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::ItemMissing); }
};
