// Battle event pages and the commands that only make sense in a battle.
#include <algorithm>
#include <climits>

#include "database/DataBaseObj.h"
#include "database/OD_Animation.h"
#include "database/OD_MonGroup.h"
#include "interpreter/OGD_Scripter.h"
#include "interpreter/OGD_ScripterHooks.h"
#include "state/OGD_HeroSprite.h"
#include "state/OGD_Monster.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_System.h"
#include "state/OGD_Unit.h"

namespace {

// Troop indexes beyond any troop.
constexpr int32_t kMaxTroop = 64;

// An unset link reads the same as an empty troop index, so callers only have to test for null.
TOrvgUnitItem* EnemyOrNull(int32_t index) {
    return ScripterLinks.enemyAt ? ScripterLinks.enemyAt(index) : nullptr;
}

// For commands that name one enemy and cannot go on without it: the lookup passes through
// CheckedItem with the MonsterMissing message. Code that tolerates gaps in the troop uses
// EnemyOrNull instead.
TOrvgUnitItem& Enemy(int32_t index) {
    return CheckedItem(EnemyOrNull(index), msg::MonsterMissing);
}

// Compares whole percents, rounded down, with both bounds inclusive: 1 HP of 300 gives 0 and so
// fits a range of 0 to 0. The product is taken in 64 bits because Hp times 100 can exceed 32 bits.
// A maximum of 0 or less counts as 0 percent.
bool HpPercentIn(TOrvgUnitItem& unit, int32_t low, int32_t high) {
    const int32_t maxHp = unit.GetMaxHp();
    const int64_t percent = maxHp > 0 ? static_cast<int64_t>(unit.Hp) * 100 / maxHp : 0;
    return percent >= low && percent <= high;
}

bool IsHero(TOrvgUnitItem* battler, int32_t heroId) {
    return battler && battler->IsHero() && battler->id == heroId;
}

// IsHero has to stand before the cast: it rules out a null battler and enemies, for which reading
// CurrentCommand through TOrvgPlayerItem would be undefined.
bool HeroCommandMatches(const TOrvBattleEventTrigger& t, TOrvgUnitItem* battler) {
    return (t.flags & TOrvBattleEventTrigger::tfHeroCommand) && IsHero(battler, t.heroCommandId) &&
           static_cast<TOrvgPlayerItem*>(battler)->CurrentCommand == t.commandId;
}

// Conditions of bits 0 to 8; the HP conditions need a battler, the turn conditions hold for their own
// battler or, without one, by that battler's turn count.
bool ConditionsHold(const TOrvBattleEventTrigger& t, TOrvgUnitItem* battler) {
    using T = TOrvBattleEventTrigger;
    // A condition whose bit is clear is skipped, and those set must all hold. Flags of 0 would
    // therefore pass everything, which is why StartBattlePage drops such pages beforehand.
    const uint16_t f = t.flags;
    if ((f & T::tfSwitch1) && !GameSystem->GetSwitch(t.switch1Id)) return false;
    if ((f & T::tfSwitch2) && !GameSystem->GetSwitch(t.switch2Id)) return false;
    if ((f & T::tfVariable) && GameSystem->GetVariable(t.variableId) < t.variableValue) return false;
    if ((f & T::tfTurn) && !GamePartyInfo->IsBattleTurn(t.turnInterval, t.turn)) return false;
    if (f & T::tfPartyExhaustion) {
        const int32_t p = GamePartyInfo->DamagePercent();
        if (p < t.exhaustionMin || p > t.exhaustionMax) return false;
    }
    if (f & T::tfEnemyHp) {
        TOrvgUnitItem* enemy = EnemyOrNull(t.enemyHpPosition);
        // The percentage is that of the enemy at the given position, not of the battler. The
        // battler only has to be present, so a call with a null battler never passes this
        // condition.
        if (!battler || !enemy || !HpPercentIn(*enemy, t.enemyHpMin, t.enemyHpMax)) return false;
    }
    if (f & T::tfHeroHp) {
        // Party membership is asked first, so a hero who is in the roster but has left the party
        // fails the condition.
        TOrvgPlayerItem* hero = GamePartyInfo->HasMember(t.heroHpId) ? HeroRoster->Find(t.heroHpId) : nullptr;
        if (!battler || !hero || !HpPercentIn(*hero, t.heroHpMin, t.heroHpMax)) return false;
    }
    if (f & T::tfEnemyTurn) {
        TOrvgUnitItem* enemy = EnemyOrNull(t.enemyTurnPosition);
        // With a battler present it must be this very enemy, compared by pointer. Without one, the
        // enemy's own turn count decides alone.
        if (!enemy || (battler && battler != enemy) ||
            !enemy->TurnCountMatchesTurn(t.enemyTurnInterval, t.enemyTurn))
            return false;
    }
    if (f & T::tfHeroTurn) {
        // With no battler the hero comes from the roster. IsHero then covers three cases at once:
        // nothing found, an enemy as battler, and a different hero as battler.
        TOrvgUnitItem* hero = battler ? battler : HeroRoster->Find(t.heroTurnId);
        if (!IsHero(hero, t.heroTurnId) || !hero->TurnCountMatchesTurn(t.heroTurnInterval, t.heroTurn))
            return false;
    }
    return true;
}

bool PageQualifies(const TOrvBattleEventTrigger& t, int32_t timing, TOrvgUnitItem* battler) {
    // Timing 1 is decided by the hero command alone; ConditionsHold is not consulted.
    if (timing == 1) return HeroCommandMatches(t, battler);
    if (!ConditionsHold(t, battler)) return false;
    const bool commandPage = (t.flags & TOrvBattleEventTrigger::tfHeroCommand) != 0;
    // Timing 2 leaves out pages tied to a hero command. The remaining timings accept them when the
    // battler's current command matches, so a null battler can only start pages without that bit.
    if (timing == 2) return !commandPage;
    return !commandPage || HeroCommandMatches(t, battler);
}

bool BattleAllowsEscape() {
    return BattleLinks.escapeAllowed && BattleLinks.escapeAllowed();
}

void Flee(TOrvgUnitItem& battler) {
    if (ScripterHooks.flee) ScripterHooks.flee(battler);
}

void SetEscapeChance() {
    if (ScripterHooks.setEscapeChance) ScripterHooks.setEscapeChance(100);
}

// Argument 0 picks who flees: 0 the party, 1 the whole troop, 2 the enemy at argument 1. In each
// case the escape chance is set before the first Flee call. For example, arguments 1, 0, 1 during
// battle condition 3 return before anything changes.
void ForceFlee(const TOrvEventScriptLine& line) {
    if (!BattleAllowsEscape()) return;
    const int32_t condition = CurrentBattleCondition();
    const bool respect = line.GetArg(2) != 0;
    switch (line.GetArg(0)) {
    case 0:
        if (respect && condition == 4) return;
        SetEscapeChance();
        for (int32_t i = 0; i < GamePartyInfo->GetMemberCount(); ++i)
            if (TOrvgPlayerItem* hero = GamePartyInfo->GetMember(i); hero && !hero->IsIncapacitated())
                Flee(*hero);
        return;
    case 1:
        if (respect && condition == 3) return;
        SetEscapeChance();
        // The link offers no troop size, so every index up to kMaxTroop is tried and those without
        // an enemy are passed over.
        for (int32_t i = 0; i < kMaxTroop; ++i)
            if (TOrvgUnitItem* enemy = EnemyOrNull(i); enemy && enemy->IsAlive()) Flee(*enemy);
        return;
    case 2:
        if (condition == 3) return;
        SetEscapeChance();
        if (TOrvgUnitItem* enemy = EnemyOrNull(line.GetArg(1)); enemy && enemy->IsAlive()) Flee(*enemy);
        return;
    default:
        return;
    }
}

// Argument 1 chooses recovery (0) or damage, argument 2 the source of the amount: constant,
// variable or percentage. An unknown source leaves the amount at 0.
void ChangeMonsterHp(const TOrvEventScriptLine& line) {
    TOrvgUnitItem& enemy = Enemy(line.GetArg(0));
    int32_t amount = 0;
    switch (line.GetArg(2)) {
    case 0:
        amount = line.GetArg(3);
        break;
    case 1:
        amount = GameSystem->GetVariable(line.GetArg(3));
        break;
    case 2:
        // The percentage is of the current HP, not the maximum, and is raised to at least 1: 2
        // percent of 30 HP is 0 after division and becomes 1. The 64-bit product and the upper
        // clamp keep large values from overflowing.
        amount = static_cast<int32_t>(
            std::clamp<int64_t>(static_cast<int64_t>(enemy.Hp) * line.GetArg(3) / 100, 1, INT32_MAX));
        break;
    default:
        break;
    }
    // Remembered so that the death sound and fade start only on the step from above 0 to 0; a
    // further hit on an enemy already at 0 does not replay them.
    const int32_t before = enemy.Hp;
    if (line.GetArg(1) == 0)
        enemy.RecoverHp(amount);
    else
        enemy.DamageHpQuiet(amount, line.GetArg(4) != 0);
    if (before > 0 && enemy.Hp == 0) {
        TOrvgSystem::PlaySound(GameSystem->GetSystemSound(11));
        if (auto* monster = dynamic_cast<TOrvgMonsterItem*>(&enemy)) monster->StartDeathFade();
    }
}

// Handles kinds 2 to 5 of the battle branch; kinds 0 and 1 go to EvaluateCondition in command
// 13310.
bool BattleCondition(const TOrvEventScriptLine& line) {
    const int32_t p1 = line.GetArg(1);
    switch (line.GetArg(0)) {
    case 2:
        return HeroRoster->GetById(p1).ActsFreely();
    case 3:
        return Enemy(p1).ActsFreely();
    case 4: {
        // Without the hook the side is 0, which fails the test below whatever index was asked for.
        const int32_t side = ScripterHooks.lastTargetSide ? ScripterHooks.lastTargetSide() : 0;
        const int32_t index = ScripterHooks.lastTargetIndex ? ScripterHooks.lastTargetIndex() : -1;
        return (side == 3 || side == 4) && index == p1;
    }
    case 5: {
        const int32_t hero = ScripterHooks.lastCommandHero ? ScripterHooks.lastCommandHero() : 0;
        return hero == p1 && HeroRoster->GetById(p1).CurrentCommand == line.GetArg(2);
    }
    default:
        return false;
    }
}

} // namespace

bool TOrvgBattleScripter::StartBattlePage(int32_t groupId, int32_t timing, TOrvgUnitItem* battler) {
    const TOrvMonGroupItem* group = DbMonsterGroups->Find(groupId);
    if (!group) return false;
    // Pages beyond the flags could never be marked as run and would start again and again.
    const int32_t last = std::min(group->pages.Count(), kPages);
    // Lower page numbers take precedence, and at most one page is pushed per call. Further
    // qualifying pages need further calls, which pass over this one because its flag is set.
    for (int32_t i = 1; i <= last; ++i) {
        const TOrvBattleEventPageItem* page = group->pages.Find(i);
        if (!page || pageDone[i - 1] || page->trigger.flags == 0) continue;
        if (!PageQualifies(page->trigger, timing, battler)) continue;
        // Count() + 1 addresses the place above the current top, so the page's commands go into a
        // frame of their own.
        stack.GetOrCreate(stack.Count() + 1)->commands.Assign(page->commands);
        pageDone[i - 1] = 1;
        return true;
    }
    return false;
}

// True means the code belongs to this family, even if the command had no effect, as with an
// unknown hero or an unset hook.
bool TOrvgBaseScripter::DispatchBattleCommand(TOrvgScriptData& frame, TOrvEventScriptLine& line) {
    switch (line.code) {
    case 1006:
        ForceFlee(line);
        return true;
    case 1007:
        // An id beyond the roster, or one without a hero, is ignored here.
        if (line.GetArg(0) <= HeroRoster->Count())
            if (TOrvgPlayerItem* hero = HeroRoster->Find(line.GetArg(0))) {
                hero->RepeatCommand = line.GetArg(1);
                hero->RepeatCount = line.GetArg(2);
            }
        return true;
    case 13110:
        ChangeMonsterHp(line);
        return true;
    case 13120: {
        TOrvgUnitItem& enemy = Enemy(line.GetArg(0));
        // Unlike the HP command this has no percentage: with arguments 2 and 3 being 1 and 7 the
        // amount is the value of variable 7, and a selector above 1 gives 0.
        const int32_t amount = SelectValue(line.GetArg(2), line.GetArg(3));
        if (line.GetArg(1) == 0)
            enemy.RecoverSp(amount);
        else
            enemy.DamageSp(amount);
        return true;
    }
    case 13130: {
        TOrvgUnitItem& enemy = Enemy(line.GetArg(0));
        if (line.GetArg(1) == 0)
            enemy.AddCondition(line.GetArg(2));
        else
            enemy.RemoveCondition(line.GetArg(2));
        return true;
    }
    case 13150:
        Enemy(line.GetArg(0)).Present = true;
        return true;
    case 13210:
        if (ScripterHooks.changeBackdrop) ScripterHooks.changeBackdrop(line.text, 0);
        return true;
    case 13260: {
        // Animation 0 has no record: the troop plays it as a sound alone.
        const int32_t id = line.GetArg(0);
        if (EnemyTroop) EnemyTroop->StartAnimation(id, 0, line.GetArg(1));
        // Only the low byte of the argument decides about waiting, so a value of 256 does not
        // wait.
        if ((line.GetArg(2) & 0xFF) != 0) {
            // Id 0 must not reach ById, and its wait is 0. Otherwise the wait is two counts per
            // animation frame: 15 frames set waitCounter to 30. The doubling is done in 64 bits
            // and capped.
            const int64_t frames = id > 0 ? DbAnimations->ById(id).FrameCount() : 0;
            waitCounter = static_cast<int32_t>(std::min<int64_t>(2 * frames, INT32_MAX));
        }
        return true;
    }
    case 13310: {
        const int32_t kind = line.GetArg(0);
        const bool holds = kind == 0 || kind == 1 ? EvaluateCondition(frame, line) : BattleCondition(line);
        // TakeBranch writes the result byte at this indent, so room for it is made first. Indents
        // count from 0, hence the + 1: indent 2 needs three bytes.
        frame.EnsureBranchCount(line.indent + 1);
        TakeBranch(frame, line, holds);
        return true;
    }
    case 13410:
        if (ScripterHooks.abortBattle) ScripterHooks.abortBattle();
        return true;
    default:
        return false;
    }
}
