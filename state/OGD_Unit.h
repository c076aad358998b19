// The battler base shared by heroes and enemies: hit and spell points, battle boosts, conditions,
// attribute shifts, the gauge, the chosen action, the battle graphic's position, flash, shake and
// number popup, and the attack and skill arithmetic.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "database/Catalog.h"

class TSorvikSheet;
class TSorvikBoard;
class TOrvSkillItem;
class TOrvStatusItem;

// A full active-time gauge.
constexpr int32_t AtbGaugeMax = 300000;

// The action a battler has chosen or carries out.
class TOrvgUnitActItem {
  public:
    // Kind: 0 basic, 1 skill, 2 transform, 3 item, 4 none, 5 decided when the action starts.
    enum : uint8_t { akBasic = 0, akSkill = 1, akTransform = 2, akItem = 3, akNone = 4, akAutomatic = 5 };

    TOrvgUnitActItem() { Clear(); }
    void Clear();

    uint8_t Kind = akNone;
    // For kind 0: 0 attack, 1 double attack, 2 defend, 3 nothing, 4 charge, 5 self-destruct, 6 escape,
    // 7 pose only, 8 change row.
    uint8_t BasicKind = 0;
    int32_t SkillId = 0;
    int32_t TransformId = 0;
    int32_t ItemId = 0;
    // The skill list's cursor when the choice was made.
    int32_t ListPosition = 0;
    // Switches set when the action is done; 0 none.
    int32_t SwitchOn = 0;
    int32_t SwitchOff = 0;
    // 0 none, 1 one hero, 2 all heroes, 3 one enemy, 4 all enemies.
    uint8_t TargetSide = 0;
    int32_t TargetIndex = 0;
};

class TOrvgUnitItem : public TCatalogItem {
  public:
    explicit TOrvgUnitItem(int32_t id);
    ~TOrvgUnitItem() override;
    TOrvgUnitItem(const TOrvgUnitItem&) = delete;
    TOrvgUnitItem& operator=(const TOrvgUnitItem&) = delete;

    // A battler keeps nothing of its own in a record; heroes add their chunks.
    void GetVarData(int32_t, TCatalogVarData&, bool) override {}
    void Clear() override;

    // What heroes and enemies answer differently.
    virtual std::string GetName() = 0;
    virtual int32_t GetMaxHp() = 0;
    virtual int32_t GetMaxSp() = 0;
    virtual int32_t GetBaseAttack() = 0;
    virtual int32_t GetBaseDefense() = 0;
    virtual int32_t GetBaseSpirit() = 0;
    virtual int32_t GetBaseAgility() = 0;
    virtual int32_t GetBaseAttributeRank(int32_t attribute) = 0;
    virtual int32_t GetConditionRank(int32_t condition) = 0;
    virtual bool WeaponHasAttribute(int32_t) { return false; }
    virtual int32_t GetWeaponConditionChance(int32_t) { return 0; }
    virtual int32_t GetArmorConditionProtection(int32_t) { return 0; }
    virtual double GetCriticalRate() = 0;
    virtual int32_t GetHitRate() = 0;
    virtual bool HasStrongDefense() { return false; }
    virtual bool HasFirstStrikeWeapon() { return false; }
    virtual bool AttacksTwice() { return false; }
    virtual bool AttacksAllEnemies() { return false; }
    virtual bool IgnoresEvasion() { return false; }
    virtual bool PreventsCriticalHits() { return false; }
    virtual bool RaisesEvasion() { return false; }
    virtual bool HalvesSpCost() { return false; }
    virtual bool PreventsTerrainDamage() { return false; }
    virtual int32_t GetAttackSpCost() { return 0; }
    virtual bool IsSameSide(TOrvgUnitItem& other) = 0;
    virtual bool IsHero() = 0;
    virtual bool IsEnemy() = 0;
    virtual bool CanUseItem(int32_t) { return false; }
    virtual bool CanUseSkill(int32_t skillId);
    // Fills the action without the player (auto battle, enemy patterns); clears it first.
    virtual void ChooseAction() {}

    // Hit and spell points; each gives the change made.
    int32_t RecoverHp(int32_t amount);
    int32_t DamageHp(int32_t amount, bool mayKill);
    void DamageHpQuiet(int32_t amount, bool mayKill);
    void DamageHpNonLethal(int32_t amount);
    int32_t RecoverSp(int32_t amount);
    int32_t DamageSp(int32_t amount);
    virtual void FullRecovery();
    // Font colours of the system graphic.
    int32_t GetHpTextColor();
    int32_t GetSpTextColor();
    bool IsAlive() const { return Present && Hp > 0; }

    // Effective parameters: base plus boost within 1..9999, then halved or doubled by a condition.
    int32_t GetAttack();
    int32_t GetDefense();
    int32_t GetSpirit();
    int32_t GetAgility();
    // kind 2 attack, 3 defence, 4 spirit, 5 agility.
    int32_t ChangeBattleParam(int32_t kind, int32_t amount);
    int32_t LowerBattleParam(int32_t kind, int32_t amount);
    int32_t GetJobId();

    int32_t GetAttributeRank(int32_t attribute);
    // Shifts of attribute n (1-based), -1..+1.
    int32_t GetAttributeShift(int32_t n);
    void SetAttributeShift(int32_t n, int32_t shift);
    bool ShiftAttributeDown(int32_t n);
    bool ShiftAttributeUp(int32_t n);

    // Turn counters of condition n (1-based); 0 not afflicted.
    int32_t GetConditionTurns(int32_t n);
    void SetConditionTurns(int32_t n, int32_t value);
    bool HasCondition(int32_t n) { return GetConditionTurns(n) > 0; }
    void AddCondition(int32_t n);
    void RemoveCondition(int32_t n);
    int32_t GetTopConditionId();
    std::string GetTopConditionName();
    int32_t GetTopConditionColor();
    void SortConditionsForDisplay();
    bool CanAct();
    bool IsRandomAttackerOfEnemies();
    bool IsRandomAttackerOfAllies();
    bool ActsFreely();
    bool IsIncapacitated();
    int32_t GetHitRateLimit();
    bool EvadesAllAttacks();
    bool ReflectsSkills();
    bool LocksEquipment();

    void EndBattle();
    void IncrementTurnCount() { ++TurnCount; }
    bool TurnCountMatchesTurn(int32_t interval, int32_t n) const;
    int32_t GetMirrorFlag(bool heroSide) const;
    void StartFlash(int32_t red, int32_t green, int32_t blue, int32_t strength, int32_t frames);
    void StartShake(int32_t power, int32_t speed, int32_t frames);
    void UpdateFlashAndShake();
    void RenderDamageNumber(int32_t value, int32_t color);
    void DrawDamagePopup(TSorvikBoard& board, int32_t offsetX, int32_t offsetY);

    // Normal attack damage, before hit, critical, charge and variance; below 0 only through a
    // negative attribute rate.
    static int32_t CalcAttackDamage(TOrvgUnitItem& attacker, TOrvgUnitItem& target);
    // A skill's amount, its variance included.
    static int32_t CalcSkillEffect(const TOrvSkillItem& skill, TOrvgUnitItem& user, TOrvgUnitItem& target);
    static int32_t GetSkillSpCost(TOrvgUnitItem& battler, const TOrvSkillItem& skill);
    static bool IsSkillUsefulOn(TOrvgUnitItem& battler, int32_t skillId);
    // The value after the rates of a list of attributes against a target; inList tells whether an
    // attribute id is in the list.
    static int32_t ApplyAttributeRate(int32_t value, TOrvgUnitItem& target,
                                      const std::function<bool(int32_t)>& inList);

    bool Present = true;
    std::unique_ptr<TOrvgUnitActItem> Action;
    int32_t Hp = 0;
    int32_t Sp = 0;
    int32_t AttackBoost = 0;
    int32_t DefenseBoost = 0;
    int32_t SpiritBoost = 0;
    int32_t AgilityBoost = 0;
    // Entry n - 1 holds shift + 1 of attribute n (16 bits each).
    int32_t AttributeShiftCount = 0;
    TCatalogBlock AttributeShifts;
    // Entry n - 1 holds the turn counter of condition n (16 bits each).
    int32_t ConditionTurnCount = 0;
    TCatalogBlock ConditionTurns;
    bool Charged = false;
    int32_t Gauge = 0;
    int32_t Facing = 0;
    int32_t AnimCounter = 0;
    uint8_t BattleState = 0;
    int32_t X = 0, Y = 0;
    int32_t HomeX = 0, HomeY = 0;
    int32_t TargetX = 0, TargetY = 0;
    int32_t RequestedRow = 0;
    int32_t Row = 0;
    int32_t PopupTimer = 0;
    std::unique_ptr<TSorvikSheet> PopupSheet;
    int32_t FlashRed = 0, FlashGreen = 0, FlashBlue = 0;
    double FlashStrength = 0;
    int32_t FlashFrames = 0;
    int32_t ShakePower = 0, ShakeSpeed = 0;
    int32_t ShakeOffset = 0;
    int32_t ShakeFrames = 0;
    int32_t TurnCount = 0;
    // 0 basic, 1 skill, 2 item.
    uint8_t ActingKind = 0;
    // 0 idle, 1 queued, 2 acting.
    int32_t ActionProgress = 0;
    // -1: the database hero's job.
    int32_t JobOverride = -1;
    int32_t DisplayConditions[5] = {};

  protected:
    // A hero wearing armour that lays the condition on it keeps it.
    virtual bool KeepsConditionByEquipment(int32_t) { return false; }
    // The battle graphic's resting pose after a change of conditions.
    virtual void RefreshIdlePose() {}

  private:
    int32_t EffectiveParam(int32_t base, int32_t boost, bool TOrvStatusItem::*flag);
    int32_t* BoostOf(int32_t kind);
    int32_t BaseOf(int32_t kind);
    void GrowConditions();
    void GrowAttributes();
    int32_t ConditionLength() const;
    int32_t AttributeLength() const;
    // The afflicted condition n's record, or null.
    const TOrvStatusItem* Afflicted(int32_t n);
    bool AnyAfflicted(bool (*test)(const TOrvStatusItem&));
    void ShowPopup(int32_t value, int32_t color, int32_t timer);
    // The popup sheet takes the system graphic's palette.
    void CopyPopupPalette();
};

// The battle start kind of the running battle: 0 normal, 1 the party strikes first, 2 back attack,
// 3 the party surrounds, 4 the party is surrounded.
int32_t CurrentBattleCondition();
// The system state's scene number; 0 when there is no system state.
int32_t CurrentSceneNumber();
// Whether a teleport or escape skill or item may be used from the menu now: a skill not while the
// party is aboard any vehicle, an item not while it is in the air.
bool MenuTeleportPossible(bool byItem);
bool MenuEscapePossible(bool byItem);
