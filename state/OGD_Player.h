// The heroes of the running game and the roster that holds one for every database hero.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/Catalog.h"
#include "engine/GR_Animation.h"
#include "engine/SorvikSheet.h"
#include "state/OGD_Unit.h"

class TOrvPlayerItem;
class TOrvItemItem;
class TOrvAnimationGraphic;
class TOrvAnimationItem;
class TOrvAnimation2Item;
class TOrvCBADataItem;

class TOrvgPlayerItem : public TOrvgUnitItem {
  public:
    static constexpr int kSlots = 5;
    static constexpr int kCommands = 7;
    static constexpr int32_t kMaxExp = 9999999;
    // The name and title overrides hold this to show the database's value.
    static constexpr const char* kDatabaseValue = "\x01";

    explicit TOrvgPlayerItem(int32_t id) : TOrvgUnitItem(id) { TOrvgPlayerItem::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    // The new-game state from the database hero.
    void Clear() override;

    std::string GetName() override;
    void SetName(const std::string& text);
    std::string GetTitle();
    void SetTitle(const std::string& text);
    std::string GetCharsetName();
    int32_t GetCharsetIndex();
    int32_t GetCharsetTransparency();
    void SetCharset(const std::string& name, int32_t index, bool transparent);
    std::string GetFaceName();
    int32_t GetFaceIndex();
    void SetFace(const std::string& name, int32_t index);
    int32_t GetBattlerAnimationId();
    void SetBattlerAnimationId(int32_t animation) { BattlerAnimationId = animation; }

    int32_t ExpForLevel(int64_t level);
    int32_t GetExpForNextLevel() { return ExpForLevel(static_cast<int64_t>(Level) + 1); }
    int32_t GetLevel() const { return Level; }
    int32_t GetExp() const { return Exp; }
    int32_t GetMaxReachableLevel();
    void GainExp(int32_t amount, bool showMessages);
    void LoseExp(int32_t amount);
    void RaiseLevel(int32_t n, bool showMessages);
    void LowerLevel(int32_t n);

    int32_t GetMaxHp() override;
    int32_t GetMaxSp() override;
    int32_t GetBaseAttack() override;
    int32_t GetBaseDefense() override;
    int32_t GetBaseSpirit() override;
    int32_t GetBaseAgility() override;
    // kind 0 max HP, 1 max SP, 2 attack, 3 defence, 4 spirit, 5 agility.
    void AddParamBonus(int32_t kind, int32_t amount);
    void SubtractParamBonus(int32_t kind, int32_t amount);
    int32_t GetParamSum();
    int32_t GetBaseAttributeRank(int32_t attribute) override;
    int32_t GetConditionRank(int32_t condition) override;

    int32_t GetSkillCount() const;
    int32_t GetSkillId(int32_t position) const;
    bool HasSkill(int32_t skillId) const;
    void LearnSkill(int32_t skillId);
    void ForgetSkill(int32_t skillId);

    int32_t GetEquipment(int32_t slot) const;
    bool IsEquipped(int32_t itemId) const;
    bool CanEquip(int32_t slot, int32_t itemId);
    void Equip(int32_t slot, int32_t itemId);
    void Unequip(int32_t slot) { Equip(slot, 0); }
    void SetEquipmentDirect(int32_t slot, int32_t itemId);
    int32_t CountEquipChoices(int32_t slot);
    int32_t GetEquipChoice(int32_t slot, int32_t n);
    void ApplyEquipmentConditions();
    void FullRecovery() override;

    // The battle item window's list: the inventory and the equipped items that invoke skills.
    void BuildItemList();
    void AddItemChoice(int32_t itemId, int32_t count);
    int32_t GetItemListCount() const { return static_cast<int32_t>(ItemChoices.size()); }
    int32_t GetItemListId(int32_t position) const;
    int32_t GetItemListCount(int32_t position) const;

    int32_t GetBattleCommand(int32_t position);
    void SetBattleCommand(int32_t position, int32_t commandId);
    void ChangeBattleCommand(int32_t commandId, bool add);

    // levelMode 0 keeps the level; skillMode 0 keeps, 2 merges the old skills; paramMode 0 keeps,
    // 1 halves, 2 gives the level-1 values, 3 drops the bonuses.
    void ChangeJob(int32_t job, int32_t levelMode, int32_t skillMode, int32_t paramMode, bool showMessages);
    // One step of the party on the map with the party's step counter.
    void ApplyStepConditionEffects(int32_t steps);

    bool WeaponHasAttribute(int32_t attribute) override;
    int32_t GetWeaponConditionChance(int32_t condition) override;
    int32_t GetArmorConditionProtection(int32_t condition) override;
    double GetCriticalRate() override;
    int32_t GetHitRate() override;
    bool HasStrongDefense() override { return StrongDefense; }
    bool HasFirstStrikeWeapon() override;
    bool AttacksTwice() override;
    bool AttacksAllEnemies() override;
    bool IgnoresEvasion() override;
    bool PreventsCriticalHits() override;
    bool RaisesEvasion() override;
    bool HalvesSpCost() override;
    bool PreventsTerrainDamage() override;
    int32_t GetAttackSpCost() override;
    bool IsSameSide(TOrvgUnitItem& other) override { return other.IsHero(); }
    bool IsHero() override { return true; }
    bool IsEnemy() override { return false; }
    bool CanUseItem(int32_t itemId) override;

    // The battle graphic's resting state: 15 without conditions, 7 when dead, 9 otherwise.
    void RefreshIdlePose() override;

    // Automatic battle: the best-rated skill, or the attack when nothing rates higher.
    void ChooseAction() override;
    // Ratings of the automatic choice, each at least 0.
    double RateSkill(int32_t skillId);
    double RateSkillOnTarget(const TOrvSkillItem& skill, TOrvgUnitItem& target);
    double RateBestAttack();
    double RateAttackOnTarget(TOrvgUnitItem& enemy);

    // The battle sprite: poses, weapons, missiles and the attack and skill sequences.
    static constexpr int kPoseSheets = 64;
    static constexpr int kWeaponSheets = 8;
    static constexpr int kMissiles = 8;
    static constexpr uint8_t kNoPoseAnimState = 18;
    void ClearBattleSprite();
    void PrepareBattleSprite();
    void LoadBattleGraphics();
    // Whether slot 0 strikes.
    bool SelectAttackWeapon(int32_t slot);
    int32_t GetWeaponAnimationId();
    int32_t GetSecondWeaponAnimationId();
    void PlayActionAnimation(int32_t animation);
    void DeliverActionHit();
    void UpdateBattleSprite();
    void DrawBattleSprite(TSorvikBoard& board);
    void SetBattleAnimation(int32_t animation, int32_t mirror);
    int32_t GetBattleBaseY() const { return Y + 24; }
    // The pose of the current battle state, 0..31.
    int32_t CurrentPose();
    bool UsesAnimationPose();
    bool PoseFinished();

    std::string Name;
    std::string Title;
    // In "CharSet"; empty: the database graphic.
    std::string CharsetName;
    int32_t CharsetIndex = 0;
    // 0 opaque, 3 transparent.
    int32_t CharsetTransparency = 0;
    // In "FaceSet"; empty: the database face.
    std::string FaceName;
    int32_t FaceIndex = 0;
    int32_t Level = 1;
    int32_t Exp = 0;
    int32_t MaxHpBonus = 0;
    int32_t MaxSpBonus = 0;
    int32_t AttackBonus = 0;
    int32_t DefenseBonus = 0;
    int32_t SpiritBonus = 0;
    int32_t AgilityBonus = 0;
    // 16-bit skill ids, ascending.
    int32_t SkillCount = 0;
    TCatalogBlock Skills;
    // Slots 0 weapon, 1 shield or second weapon, 2 armour, 3 helmet, 4 accessory.
    uint16_t Equipment[kSlots] = {};
    bool TwoWeapons = false;
    bool FixedEquipment = false;
    bool AutoBattle = false;
    bool StrongDefense = false;
    // 0: the database hero's battle character.
    int32_t BattlerAnimationId = 0;
    bool CommandsChanged = false;
    // -1 for an empty position.
    int32_t BattleCommands[kCommands] = {-1, -1, -1, -1, -1, -1, -1};
    bool JobChanged = false;
    int32_t CurrentCommand = 0;
    int32_t RepeatCommand = 0;
    int32_t RepeatCount = 1;
    struct ItemChoice {
        uint16_t id;
        uint8_t count;
    };
    std::vector<ItemChoice> ItemChoices;

    // Created when the sprite is prepared for a battle.
    std::unique_ptr<TSorvikSheet> PoseSheets[kPoseSheets];
    std::unique_ptr<TSorvikSheet> WeaponSheets[kWeaponSheets];
    int32_t PoseFrame = 0;
    int32_t RepeatCounter = 0;
    int32_t MissileTicks = 20;
    int32_t MissileX[kMissiles] = {};
    int32_t MissileY[kMissiles] = {};
    // Newest first.
    struct TrailPoint {
        int32_t x = 0, y = 0;
    };
    TrailPoint Trail[3];
    // 0 none, 1 a step, 2 a step with a jump, 3 a walk up to the target.
    int32_t Movement = 0;
    int32_t AfterImages = 0;
    int32_t RepeatSetting = 0;
    bool Ranged = false;
    int32_t MissileArc = 0;
    // 0 the target, 1 the enemies' centre, 2 every enemy at once, 3 each enemy in turn.
    int32_t MissileMode = 0;
    int32_t MissileSpeed = 0;
    int32_t WeaponSlotInUse = 0;
    std::unique_ptr<TOrvAnimationGraphic> PoseGraphic = std::make_unique<TOrvAnimationGraphic>();
    int32_t PoseAnimationId = 0;
    int32_t PoseAnimCounter = 0;
    uint8_t PoseAnimState = kNoPoseAnimState;
    bool AutoBattleNow = false;
    int32_t TotalRepeats = 0;
    bool SpritePrepared = false;

  protected:
    bool KeepsConditionByEquipment(int32_t condition) override;

  private:
    // The record of the database hero; raises when the database lacks it.
    TOrvPlayerItem& Db() const;
    // The job whose tables are in force, or 0.
    int32_t JobInForce() const { return JobOverride > 0 ? JobOverride : 0; }
    int32_t Curve(int32_t parameter);
    int32_t CurveAt(int32_t parameter, int32_t level);
    int32_t EquipmentBonus(int32_t TOrvItemItem::*bonus);
    // Equipped items in slots 0 and 1 of type weapon, and equipped items of the armour types.
    std::vector<const TOrvItemItem*> Weapons();
    std::vector<const TOrvItemItem*> Armour();
    bool FitsSlot(int32_t slot, const TOrvItemItem& item) const;
    void LowerToMaxima();
    void SetSkills(const std::vector<uint16_t>& skills);
    std::vector<uint16_t> SkillList() const;
    // Drops the other hand when a two-handed weapon meets a second item; through the inventory or not.
    void SettleHands(int32_t slot, bool direct);
    void AddArmourConditions(const TOrvItemItem& item, bool all);
    void LearnFromLists(int32_t oldLevel, int32_t newLevel, bool jobStart, bool showMessages);
    // The weapon item in slot 0 or 1, or null.
    const TOrvItemItem* WeaponInSlot(int32_t slot) const;
    // Its battle-motion entry for this hero, or null.
    const TOrvCBADataItem* MotionInSlot(int32_t slot) const;
    const TOrvAnimation2Item* BattleSet();
    const TOrvAnimationItem* PoseAnimationRecord();
    int32_t PoseAnimationFrames();
    bool WalkToTarget();
    bool WalkHome();
    bool AdvanceAttackRepeat();
    bool FlyMissile();
    void MoveMissile(int32_t i, int32_t tx, int32_t ty);
    void RunAwayStep();
    void StartSequence();
    // The second weapon's strikes, or the way back.
    void SecondWeaponOrReturn();
    void EnterReturn(uint8_t state);
    void DrawAfterImages(TSorvikBoard& board, int32_t x, int32_t y, int32_t pose);
    void DrawWeapon(TSorvikBoard& board, int32_t x, int32_t y);
    void DrawMissile(TSorvikBoard& board, int32_t x, int32_t y);
    void DrawPoseAnimation(TSorvikBoard& board, int32_t x, int32_t y, bool withFlash);
};

// The roster: one hero for every database hero, by database id.
class TOrvgPlayer : public TCatalogOf<TOrvgPlayerItem> {
  public:
    TOrvgPlayer();
    ~TOrvgPlayer() override;

    // Every database hero in its new-game state.
    void Reset();
    // The saved list, then heroes that the database gained since.
    void LoadFromStream(TStream& s) override;
    TOrvgPlayerItem& GetByIndex(int32_t position) const;
    TOrvgPlayerItem& GetById(int32_t heroId) const;

    void ResetBattle();
    // Places the party on the battle screen at the start of a battle: condition is the battle's
    // start kind, firstStrike the battle's first-strike flag.
    void PlaceForBattle(int32_t condition, int32_t formation, int32_t terrain, bool firstStrike);
    void UpdateFacing(int32_t condition);
    // After the party changed during a battle; gauges stay.
    void RelayoutForBattle(int32_t condition, int32_t formation, int32_t terrain);
    void ResetTurnCounts();
    // A battle animation on the hero side; target is a party position, -1 every member, -2 the screen.
    void StartAnimation(int32_t animation, int32_t mirror, int32_t target);
    // The animation's frame: its flashes, shakes and sounds.
    void UpdateBattle();
    // Frame of an animation drawn over a hero, anchored by the animation's position setting.
    static void DrawAnimationOnHero(TOrvgUnitItem& hero, TOrvAnimationGraphic& graphic,
                                    const TOrvAnimationItem& animation, int32_t frame);

    bool Playing = false;
    std::unique_ptr<TOrvAnimationGraphic> AnimGraphic;
    int32_t AnimationId = 0;
    // A party position, -1 every member, -2 the whole screen.
    int32_t AnimTarget = 0;
    int32_t AnimCounter = 0;

  private:
    void PlaceMember(TOrvgPlayerItem& hero, int32_t k, int32_t n, int32_t condition, int32_t formation,
                     int32_t terrain);
};

extern TOrvgPlayer* HeroRoster;
