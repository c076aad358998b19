// The battle scene: the side-view battle with an active-time gauge, its action queue, battle events,
// escape, victory and defeat.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/StreamUtils.h"
#include "scenes/BattleWindows.h"
#include "scenes/OS_Base.h"

class TOrvgUnitItem;
class TOrvgPlayerItem;
class TOrvgMonsterItem;
class TOrvgPanorama;
class TOrvSkillItem;

// Unwinds the battle's nested loops to Update when the battle ends.
class EOrvBattleEnd : public Exception {
  public:
    EOrvBattleEnd() : Exception("battle end") {}
};

class TOrvBattleScene : public TOrvScene {
  public:
    TOrvBattleScene();
    ~TOrvBattleScene() override;

    void Reset() override;
    void Update();
    void Draw() override;

    void Tick();
    void Wait(int32_t minFrames, int32_t maxFrames);
    void StartBattle();
    void LoadBackdrop();
    void OpenPartyCommand();
    void CommandFight();
    void CommandAuto();
    // The hero fights automatically in this battle.
    void SetAutoThisBattle(TOrvgPlayerItem& hero, bool on);
    bool IsAutoThisBattle(const TOrvgPlayerItem& hero) const;
    void SlideWindowsOut();
    void SlideWindowsIn();
    void QueueHeroAction(int32_t partyIndex);
    void QueueEnemyAction(int32_t troopIndex);
    void ExecuteNextAction();
    void RunBattleEvents(TOrvgUnitItem* battler, int32_t timing);
    void CheckBattleEnd();
    [[noreturn]] void EndBattle(int32_t result);
    [[noreturn]] void AbortBattle() { EndBattle(3); }

    // Gauges and command input.
    void SetReadyHero(int32_t slot, int32_t value) { readyQueue[slot] = value; }
    int32_t GetReadyHero(int32_t slot) const { return readyQueue[slot]; }
    void RemoveReadySlot(int32_t slot);
    void SetInputState(int32_t state);
    bool IsEscapeCommandEnabled() const;
    bool IsHeroEscapeEnabled() const;
    void ResumeGauges();
    void BeginHeroInput(int32_t partyIndex);
    void ShowHeroCommands();
    void SetupCommandWindow(int32_t heroId, int32_t x, int32_t y);
    bool SelectTargetEnemy();
    bool SelectTargetHero();
    bool ChooseSkillTarget(int32_t skillId);
    bool SelectSkill(int32_t commandId);
    bool ChooseItemTarget(int32_t itemId);
    bool SelectItem();

    // Escape, victory and defeat.
    void BeginEscape();
    bool TryEscape();
    [[noreturn]] void FinishEscape();
    [[noreturn]] void Victory();
    // Experience and money of the present enemies and the items they drop in troop order.
    void CollectRewards(int64_t& exp, int64_t& money, std::vector<int32_t>& drops);
    [[noreturn]] void Defeat();
    void ShowPooledMessages();
    // max(min(150 - Round(100 * enemy / party), 100), 0).
    static int32_t EscapeChanceFor(int32_t enemyAverageAgility, int32_t partyAverageAgility);

    // Action execution.
    bool PerformAction(TOrvgUnitItem& b);
    void ProcessConditionTurn(TOrvgUnitItem& b);
    bool RetargetIfDead(TOrvgUnitItem& b);
    void PerformBasicAction(TOrvgUnitItem& b);
    void SetAttackMotion(TOrvgPlayerItem& hero);
    void PerformAttack(TOrvgUnitItem& b);
    void AttackTarget(TOrvgUnitItem& a, TOrvgUnitItem& t);
    void PhysicalHit(TOrvgUnitItem& a, TOrvgUnitItem& t);
    void SelfDestruct(TOrvgMonsterItem& enemy);
    void Flee(TOrvgUnitItem& b);
    void PerformTransform(TOrvgMonsterItem& enemy);
    // Percent to miss (may exceed 100), before the random roll.
    static double PhysicalMissChance(TOrvgUnitItem& a, TOrvgUnitItem& t, int32_t condition);

    // Skill and item effects.
    void PerformSkill(TOrvgUnitItem& b);
    void ApplySkill(TOrvgUnitItem& b);
    bool ApplySkillToTarget(TOrvgUnitItem& u, TOrvgUnitItem& t);
    void PerformItem(TOrvgUnitItem& b);
    void ApplyItemToTarget(TOrvgUnitItem& b, TOrvgUnitItem& t);
    bool DealDamage(TOrvgUnitItem& t, int32_t amount, int32_t rate, int32_t recoveryChance);
    bool HealHp(TOrvgUnitItem& t, int32_t amount, int32_t rate);
    bool LowerParameter(TOrvgUnitItem& t, int32_t kind, int32_t amount, int32_t rate);
    bool RaiseParameter(TOrvgUnitItem& t, int32_t kind, int32_t amount, int32_t rate);
    bool DrainHp(TOrvgUnitItem& u, TOrvgUnitItem& t, int32_t amount, int32_t rate);
    bool DrainSp(TOrvgUnitItem& u, TOrvgUnitItem& t, int32_t amount, int32_t rate);
    bool InflictCondition(TOrvgUnitItem& t, int32_t condition, int32_t rate);
    bool CureCondition(TOrvgUnitItem& t, int32_t condition, int32_t rate);
    bool LowerAttributeRank(TOrvgUnitItem& t, int32_t attribute, int32_t rate);
    bool RaiseAttributeRank(TOrvgUnitItem& t, int32_t attribute, int32_t rate);
    void DefeatBattler(TOrvgUnitItem& t);
    void RecoverOnHit(TOrvgUnitItem& t);
    void ShowMiss();
    void ClearMessageLines();

    // The layout of the battle settings: 0, 1 or 2.
    static int32_t Layout();
    // The party member at a position, or null.
    static TOrvgPlayerItem* Member(int32_t position);
    static int32_t PartySize();

    // Filled by the caller before the scene is entered.
    int32_t troopId = 0;
    std::string backdropName;
    bool escapeAllowed = false;
    bool defeatHandled = false;
    bool firstStrike = false;
    uint8_t* resultByte = nullptr;
    bool keepFieldErased = false;
    int32_t formation = 0;
    int32_t battleCondition = 0;
    int32_t terrainId = 0;
    bool eventBattle = false;

    TSorvikSheet backdrop;
    int32_t inputState = 0;
    bool opened = false;
    TOrvBattleStatusWindow statusWindow;
    TOrvWindow partyCommandWindow;
    TOrvCommandWindow2 commandWindow;
    TOrvSkillWindow skillWindow;
    TOrvItemWindow itemWindow;
    TOrvBattleStatusWindow targetStatusWindow;
    TOrvBattleMonsterWindow monsterWindow;
    TOrvBattleMessageWindow messageWindow;
    int32_t messageLine = 0;
    int32_t actingPartyIndex = -1;
    TOrvgPlayerItem* actingHero = nullptr;
    int32_t itemTopRow = 0;
    int32_t itemCursor = 0;
    int32_t escapeChance = 0;
    std::vector<TOrvgUnitItem*> actionQueue;
    int32_t readyQueue[5] = {-1, -1, -1, -1, -1};
    bool targetCursorShown = false;
    int32_t endPhase = 0;
    int32_t countdown = 0;
    bool defeatCountdown = false;
    bool victoryCountdown = false;
    int32_t targetCursorX = 0, targetCursorY = 0;
    std::unique_ptr<TOrvgPanorama> panorama1;
    std::unique_ptr<TOrvgPanorama> panorama2;
    TOrvgUnitItem* reflector = nullptr;
    uint8_t reflectionDirection = 0;
    bool reflectionAllowed = false;
    bool autoBattleChosen = false;
    uint8_t lastTargetSide = 0;
    int32_t lastTargetIndex = -1;
    int32_t lastActingHeroId = 0;
    bool checkBattleEvents = false;
    // The last battle's result: 0 victory, 1 escape, 2 defeat, 3 ended early; -1 none yet.
    int32_t lastResult = -1;

  private:
    // One frame of a nested loop: input, tick, draw.
    void NestedFrame();
    bool UsesPanorama() const;
    void DrawBattlers();
    std::vector<TOrvgUnitItem*> Living(bool heroes);
};
