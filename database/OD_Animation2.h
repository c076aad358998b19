// Battle character sets: the 32 poses of a hero in battle and the 32 weapon graphics its attacks show.
#pragma once

#include <cstdint>
#include <string>

#include "database/Catalog.h"
#include "database/StringTable.h"

// One pose: a row of three 48x48 frames of a battle character sheet, or a battle animation.
class TOrvBattleMyCharacterItem : public TCatalogItem {
  public:
    explicit TOrvBattleMyCharacterItem(int32_t id) : TCatalogItem(id) { TOrvBattleMyCharacterItem::Clear(); }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    int32_t row = 0;
    // In "BattleCharSet".
    TCatalogString fileName;
    // 0 the sheet's frames; nonzero the battle animation below.
    int32_t kind = 0;
    int32_t animationId = 1;
};

class TOrvBattleMyCharacter : public TCatalogOf<TOrvBattleMyCharacterItem> {
  public:
    TOrvBattleMyCharacterItem& Items(int pos) const {
        return CheckedItem(TCatalogOf::Items(pos), msg::BattlePoseMissing);
    }
    // The 32 poses, twelve of them named, made when the list is first used.
    void SetDefaults() { DeferDefaults(); }

  protected:
    void MakeDefaults() override;
};

// One weapon graphic: a row of three 64x64 cells of a weapon sheet.
class TOrvCBAWeaponItem : public TCatalogItem {
  public:
    explicit TOrvCBAWeaponItem(int32_t id) : TCatalogItem(id) { TOrvCBAWeaponItem::Clear(); }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    int32_t row = 0;
    // In "BattleWeapon".
    TCatalogString fileName;
};

class TOrvCBAWeapon : public TCatalogOf<TOrvCBAWeaponItem> {
  public:
    TOrvCBAWeaponItem& Items(int pos) const {
        return CheckedItem(TCatalogOf::Items(pos), msg::WeaponAnimationMissing);
    }
    // The 32 weapon graphics, made when the list is first used.
    void SetDefaults() { DeferDefaults(); }

  protected:
    void MakeDefaults() override;
};

class TOrvAnimation2Item : public TCatalogItem {
  public:
    enum Pose : int {
        bpIdle = 0,
        bpRightHand = 1,
        bpLeftHand = 2,
        bpSkill = 3,
        bpDead = 4,
        bpDamage = 5,
        bpBadStatus = 6,
        bpDefend = 7,
        bpWalkLeft = 8,
        bpWalkRight = 9,
        bpVictory = 10,
        bpItem = 11,
    };
    static constexpr int kPoses = 32;
    static constexpr int kNamedPoses = 12;
    static constexpr int kWeapons = 32;

    explicit TOrvAnimation2Item(int32_t id) : TCatalogItem(id) { TOrvAnimation2Item::Clear(); }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    // Read by position; a set loaded from the file holds what the file stores.
    TOrvBattleMyCharacter poses;
    TOrvCBAWeapon weapons;
};

class TOrvAnimation2 : public TCatalogOf<TOrvAnimation2Item> {
  public:
    TOrvAnimation2Item& ById(int32_t id) const { return CheckedItem(Find(id), msg::AnimationMissing); }
    TOrvAnimation2Item& Items(int pos) const {
        return CheckedItem(TCatalogOf::Items(pos), msg::AnimationMissing);
    }
    // The record of the set at a position alone.
    void LoadItem(int pos, TStream& s) { Items(pos).LoadFromStream(s); }
    void SaveItem(int pos, TStream& s) { Items(pos).SaveToStream(s); }
};
