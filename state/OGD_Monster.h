// The enemies of the running battle: each a database monster with its pictures and fade timers, and the
// troop that places them on the battle screen and plays the battle animations shown on their side.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "database/Catalog.h"
#include "state/OGD_Unit.h"

class TSorvikSheet;
class TSorvikBoard;
class TOrvAnimationGraphic;
class TOrvAnimationItem;
class TOrvMonsterItem;
class TOrvMonsterActItem;

class TOrvgMonsterItem : public TOrvgUnitItem {
  public:
    static constexpr int32_t kDeathFadeFrames = 36;
    static constexpr int32_t kEscapeFadeFrames = 20;

    explicit TOrvgMonsterItem(int32_t id);
    ~TOrvgMonsterItem() override;

    void Clear() override;
    void Setup(int32_t monsterId);
    // Keeps HP and SP unless the new monster's maxima are lower; flashes white.
    void TransformTo(int32_t monsterId);

    std::string GetName() override;
    int32_t GetMaxHp() override;
    int32_t GetMaxSp() override;
    int32_t GetBaseAttack() override;
    int32_t GetBaseDefense() override;
    int32_t GetBaseSpirit() override;
    int32_t GetBaseAgility() override;
    int32_t GetBaseAttributeRank(int32_t attribute) override;
    int32_t GetConditionRank(int32_t condition) override;
    double GetCriticalRate() override;
    int32_t GetHitRate() override;
    bool IsSameSide(TOrvgUnitItem& other) override { return other.IsEnemy(); }
    bool IsHero() override { return false; }
    bool IsEnemy() override { return true; }
    // One of the monster's action patterns, weighted by rating among those whose condition holds.
    void ChooseAction() override;

    // The battle's rewards.
    int32_t GetExp();
    int32_t GetGold();
    int32_t GetDropItem();
    int32_t GetDropRate();

    void SetBlinkTimer(int32_t frames) { BlinkTimer = frames; }
    void StartDeathFade() { DeathTimer = kDeathFadeFrames; }
    void StartEscapeFade() { EscapeTimer = kEscapeFadeFrames; }
    bool IsVisible() const { return IsAlive() || DeathTimer > 0 || EscapeTimer > 0; }
    // The battle scene draws enemies in ascending key; an escaping one comes last.
    int32_t GetDrawOrderKey() const;

    void UpdateBattle();
    void DrawBattler(TSorvikBoard& board);
    void DrawAnimationOnEnemy(TSorvikBoard& board, TOrvAnimationGraphic& graphic,
                              const TOrvAnimationItem& animation, int32_t frame);

    // The database monster; raises when the database lacks it.
    const TOrvMonsterItem& Db() const;
    TSorvikSheet& PictureFacing() { return Facing == 1 ? *MirroredPicture : *Picture; }

    int32_t MonsterId = 0;
    std::unique_ptr<TSorvikSheet> Picture;
    std::unique_ptr<TSorvikSheet> MirroredPicture;
    int32_t BlinkTimer = 0;
    int32_t DeathTimer = 0;
    int32_t EscapeTimer = 0;

  private:
    void LoadPictures();
    bool PatternConditionHolds(const TOrvMonsterActItem& pattern);
    // A troop position on which a normal skill would have an effect, for the scope that needs one.
    bool SkillUsefulOnTroop(int32_t skillId, int32_t scope);
};

// The troop: the enemies of the current battle by troop position, an enemy's id its position plus 1.
class TOrvgMonster : public TCatalogOf<TOrvgMonsterItem> {
  public:
    static constexpr int32_t kNoAnimationFrames = 20;

    TOrvgMonster();
    ~TOrvgMonster() override;

    void Reset();
    // Raises the monster message when there is no enemy at the position.
    TOrvgMonsterItem& GetByIndex(int32_t position) const;
    // The enemy at a position, or null.
    TOrvgMonsterItem* EnemyAt(int32_t position) const { return Items(position); }

    // Fills the troop from a monster group and places it for the battle's start kind (condition), formation
    // and terrain; gives the start kind as lowered for the troop and the party.
    int32_t SetupTroop(int32_t groupId, int32_t condition, int32_t formation, int32_t terrain,
                       bool firstStrike);
    void UpdateFacing(int32_t condition);

    // target is a troop position, -1 every enemy.
    void StartAnimation(int32_t animation, int32_t mirror, int32_t target);
    void UpdateBattle();

    // 1 for an empty troop.
    int32_t GetAverageAgility();
    int32_t CountAlive() const;
    void ResetTurnCounts();

    bool Playing = false;
    std::unique_ptr<TOrvAnimationGraphic> AnimGraphic;
    int32_t AnimationId = 0;
    int32_t AnimTarget = 0;
    int32_t AnimCounter = 0;
    int32_t TroopId = 0;
};

extern TOrvgMonster* EnemyTroop;
