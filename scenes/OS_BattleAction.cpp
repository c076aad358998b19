// Performing the action at the head of the queue: the checks, the condition turn, the basic actions
// and the physical hit.
#include <algorithm>

#include "database/DataBaseObj.h"
#include "database/GameRandom.h"
#include "database/OD_Ground.h"
#include "database/OD_Item.h"
#include "database/OD_Skill.h"
#include "scenes/OS_Battle.h"
#include "state/OGD_Monster.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_System.h"

namespace {

// Without a GameSystem no sound is looked up, so the call quietly does nothing.
void PlaySystemSound(int n) {
    if (GameSystem) TOrvgSystem::PlaySound(GameSystem->GetSystemSound(n));
}

// Party and troop each run their own animation, and either one is enough to hold back the next
// action in PerformAction. A roster that does not exist counts as idle.
bool AnimationPlays() {
    return (HeroRoster && HeroRoster->Playing) || (EnemyTroop && EnemyTroop->Playing);
}

// The battler on side 1 (party) or 3 (troop) at an index, or null.
TOrvgUnitItem* SideMember(int32_t side, int32_t index) {
    // Sides 2 and 4 stand for a whole group and have no single battler, so they give null and
    // callers loop over the group themselves.
    if (side == 1) return TOrvBattleScene::Member(index);
    if (side == 3) return EnemyTroop->EnemyAt(index);
    return nullptr;
}

} // namespace

double TOrvBattleScene::PhysicalMissChance(TOrvgUnitItem& a, TOrvgUnitItem& t, int32_t condition) {
    // The base is what the hit rate leaves over: with a hit rate of 90 and a limit of 100, g
    // starts at 10.
    double g = 100 - a.GetHitRate() * a.GetHitRateLimit() / 100;
    if (!a.IgnoresEvasion()) {
        const double ta = t.GetAgility(), aa = a.GetAgility();
        // Half of the relative agility difference scales the chance. Equal agility changes
        // nothing; a target twice as fast turns 10 into 15, one half as fast into 7.5. An
        // attacker's agility below 1 counts as 1, which avoids a division by zero.
        g *= aa < 1 ? (ta - 1) * 0.5 + 1 : (ta / aa - 1) * 0.5 + 1;
        if (t.RaisesEvasion()) g += 25;
        if (t.IsHero()) {
            // Which row earns the extra 25 depends on the battle condition: row 1 under 0 and 1,
            // row 0 under 2, and both rows under 3. Enemies never get it.
            const bool back = ((condition == 0 || condition == 1) && t.Row == 1) ||
                              (condition == 2 && t.Row == 0) || condition == 3;
            if (back) g += 25;
        }
    }
    // This must come last, because it overrides agility, evasion and row: a target that cannot act
    // is not missed.
    if (!t.CanAct()) g = 0;
    return g;
}

// Returns false while something on screen has to finish, so the same action must be tried again
// later, and true once the action has been carried out or given up. The waiting checks come first,
// so that conditions do not advance during a wait.
bool TOrvBattleScene::PerformAction(TOrvgUnitItem& b) {
    if (AnimationPlays()) return false;
    for (int32_t i = 0; i < EnemyTroop->Count(); ++i)
        if (TOrvgMonsterItem* e = EnemyTroop->EnemyAt(i); e && e->ActionProgress == 2) return false;
    TOrvgUnitActItem& a = *b.Action;
    if (b.IsHero()) {
        bool inParty = false;
        for (int32_t i = 0; i < PartySize(); ++i)
            if (Member(i) == &b) inParty = true;
        if (!inParty || b.IsIncapacitated()) return true;
        bool waiting = false;
        for (int32_t i = 0; i < PartySize(); ++i) {
            TOrvgPlayerItem* m = Member(i);
            if (!m || m == &b || m->ActionProgress != 2) continue;
            // A hero knocked out in mid-action would block the queue forever, so the progress is
            // cleared here. This call still waits; the next one no longer finds that hero busy.
            if (m->IsIncapacitated()) {
                m->ActionProgress = 0;
                checkBattleEvents = true;
            }
            waiting = true;
        }
        if (waiting) return false;
    } else {
        for (int32_t i = 0; i < PartySize(); ++i)
            if (TOrvgPlayerItem* m = Member(i); m && m->ActionProgress == 2) return false;
        // During a first strike enemy actions are given up without effect. The flag falls further
        // down, once a hero's action has gone through.
        if (firstStrike) return true;
    }
    // The situation may have changed since the action was queued: the skill can no longer be used,
    // the item is gone, or the party shrank. With three members, a target index of 3 is already
    // out of range.
    const bool dropped = (a.Kind == TOrvgUnitActItem::akSkill && !b.CanUseSkill(a.SkillId)) ||
                         (a.Kind == TOrvgUnitActItem::akItem && !GamePartyInfo->HasItem(a.ItemId)) ||
                         (a.TargetSide == 1 && a.TargetIndex >= PartySize());
    if (dropped) {
        b.ActionProgress = 0;
        checkBattleEvents = true;
        return true;
    }
    // An enemy's skill for its own side is tested again now, since the target may have vanished or
    // no longer need it.
    if (b.IsEnemy() && a.Kind == TOrvgUnitActItem::akSkill && a.TargetSide == 3) {
        TOrvgMonsterItem* t = EnemyTroop->EnemyAt(a.TargetIndex);
        if (!t || !TOrvgUnitItem::IsSkillUsefulOn(*t, a.SkillId)) return true;
    }
    // These battlers get their action at the moment of execution, so the switch below works on
    // what ChooseAction decides here.
    if (a.Kind == TOrvgUnitActItem::akAutomatic || b.IsRandomAttackerOfEnemies() ||
        b.IsRandomAttackerOfAllies())
        b.ChooseAction();
    if (b.IsEnemy()) b.StartFlash(31, 31, 31, 10, 10);
    // Conditions advance once for each executed action, not once per round: with three heroes and
    // two enemies, one action makes five calls. The actor comes last, just before acting.
    for (int32_t i = 0; i < PartySize(); ++i)
        if (TOrvgPlayerItem* m = Member(i); m && m != &b) ProcessConditionTurn(*m);
    for (int32_t i = 0; i < EnemyTroop->Count(); ++i)
        if (TOrvgMonsterItem* e = EnemyTroop->EnemyAt(i); e && e != &b) ProcessConditionTurn(*e);
    ProcessConditionTurn(b);
    // Tested only after the condition turns, so a battler with nothing to do still has conditions
    // progress and wear off.
    if (a.Kind == TOrvgUnitActItem::akNone) {
        if (b.IsEnemy()) {
            b.StartFlash(31, 31, 31, 0, 0);
            return true;
        }
        if (b.ActionProgress == 0) return true;
    }
    // Progress 2 marks the hero as busy, and the checks at the top hold back other battlers'
    // actions while it stands.
    if (b.IsHero()) b.ActionProgress = 2;
    // Zero is the plain case; PerformSkill overwrites it with 1 and PerformItem with 2.
    b.ActingKind = 0;
    switch (a.Kind) {
    case TOrvgUnitActItem::akBasic:
        PerformBasicAction(b);
        break;
    case TOrvgUnitActItem::akSkill:
        PerformSkill(b);
        break;
    case TOrvgUnitActItem::akTransform:
        if (b.IsEnemy()) PerformTransform(static_cast<TOrvgMonsterItem&>(b));
        break;
    case TOrvgUnitActItem::akItem:
        PerformItem(b);
        break;
    default:
        // Nothing will play for this action, so the progress is released at once; otherwise the
        // queue would wait for it.
        b.ActionProgress = 0;
        break;
    }
    // An action without a motion of its own ends through the sprite's finishing pose.
    if (b.IsHero() && b.ActionProgress == 2 && (b.BattleState == 0 || b.BattleState == 9)) b.BattleState = 15;
    firstStrike = false;
    // An id of 0 or less means no switch. Off is applied after on, so an id named in both ends up
    // off.
    if (a.SwitchOn > 0) GameSystem->SetSwitch(a.SwitchOn, true);
    if (a.SwitchOff > 0) GameSystem->SetSwitch(a.SwitchOff, false);
    return true;
}

void TOrvBattleScene::ProcessConditionTurn(TOrvgUnitItem& b) {
    // Remembered before the loop, because removing a condition can change which one is on top, and
    // the idle pose needs refreshing only when the top one goes.
    const int32_t top = b.GetTopConditionId();
    for (int32_t i = 1; i <= DbConditions->Count(); ++i) {
        const int32_t turns = b.GetConditionTurns(i);
        if (turns <= 0) continue;
        const TOrvStatusItem* c = DbConditions->Find(i);
        if (!c) continue;
        // Recovery is possible only after recoveryTurns has been exceeded: with 3 turns and a
        // chance of 40, the first 40 percent roll comes when the count is 4. A condition that ends
        // here has no HP or SP effect on this turn.
        if (turns > c->recoveryTurns && ::Random(100) < c->recoveryChance) {
            b.RemoveCondition(i);
            if (i == top && b.IsHero()) static_cast<TOrvgPlayerItem&>(b).RefreshIdlePose();
            continue;
        }
        b.SetConditionTurns(i, turns + 1);
        // Fixed amount plus a share of the maximum: 5 plus 10 percent of 200 gives 25. The product
        // is formed in 64 bits so that a large maximum cannot overflow.
        const int32_t hp =
            c->hpTurnAmount + static_cast<int32_t>(int64_t{b.GetMaxHp()} * c->hpTurnPercent / 100);
        if (c->hpEffect == 0)
            b.DamageHpNonLethal(hp);
        else if (c->hpEffect == 1)
            b.RecoverHp(hp);
        const int32_t sp =
            c->spTurnAmount + static_cast<int32_t>(int64_t{b.GetMaxSp()} * c->spTurnPercent / 100);
        if (c->spEffect == 0)
            b.DamageSp(sp);
        else if (c->spEffect == 1)
            b.RecoverSp(sp);
    }
}

// Redirects a single-target action from a dead or missing battler to the first living one on the
// same side and stores the new index in the action. Group targets pass unchanged. False means
// nobody there is alive, and the caller gives up.
bool TOrvBattleScene::RetargetIfDead(TOrvgUnitItem& b) {
    TOrvgUnitActItem& a = *b.Action;
    if (a.TargetSide != 1 && a.TargetSide != 3) return true;
    TOrvgUnitItem* t = SideMember(a.TargetSide, a.TargetIndex);
    if (t && t->IsAlive()) return true;
    const int32_t n = a.TargetSide == 1 ? PartySize() : EnemyTroop->Count();
    for (int32_t i = 0; i < n; ++i)
        if (TOrvgUnitItem* c = SideMember(a.TargetSide, i); c && c->IsAlive()) {
            a.TargetIndex = i;
            return true;
        }
    return false;
}

void TOrvBattleScene::PerformBasicAction(TOrvgUnitItem& b) {
    TOrvgUnitActItem& a = *b.Action;
    switch (a.BasicKind) {
    // Both kinds attack alike here; AttackTarget later reads kind 1 as a second hit for an enemy.
    case 0:
    case 1:
        PerformAttack(b);
        break;
    case 2:
        if (b.IsHero()) b.BattleState = 10;
        break;
    case 4:
        // The charge stays until PhysicalHit lands a blow and uses it up.
        b.Charged = true;
        break;
    case 5:
        if (b.IsEnemy()) SelfDestruct(static_cast<TOrvgMonsterItem&>(b));
        break;
    case 6:
        // Under battle condition 3 an enemy cannot flee, and its action is rewritten to kind 7.
        if (b.IsEnemy() && battleCondition == 3)
            a.BasicKind = 7;
        else
            Flee(b);
        break;
    case 7:
        b.BattleState = 17;
        break;
    case 8:
        if (b.IsHero()) {
            b.BattleState = 11;
            // Only the wish to change rows is recorded here; Row itself, which the miss chance
            // reads, is left alone.
            b.RequestedRow = b.RequestedRow == 0 ? 1 : 0;
        }
        break;
    default:
        break;
    }
}

// Prepares the sprite's movement, afterimages and destination for an attack or a skill; no damage
// is dealt here. Movement 1 and 2 are a short step, while higher values head for one enemy.
void TOrvBattleScene::SetAttackMotion(TOrvgPlayerItem& hero) {
    hero.BattleState = 12;
    hero.AnimCounter = 0;
    // All trail points start at the home position, so no afterimage appears where the previous
    // action ended.
    for (auto& t : hero.Trail)
        t = {hero.HomeX, hero.HomeY};
    const TOrvgUnitActItem& a = *hero.Action;
    int32_t m = 0, v = 0;
    const TOrvCBADataItem* motion = nullptr;
    if (a.Kind == TOrvgUnitActItem::akSkill) {
        if (const TOrvSkillItem* skill = DbSkills->Find(a.SkillId)) {
            motion = skill->motions.Find(hero.id);
            if (motion) {
                m = motion->movement;
                v = motion->afterImages;
                // Running up to a target makes sense only with a single enemy, so any other scope
                // falls back to standing still.
                if (m > 2 && skill->scope != 0) m = 0;
            }
        }
    } else {
        const TOrvItemItem* weapon = DbItems->Find(hero.GetEquipment(0));
        // With the first slot empty, the second counts only if it holds a weapon, since it may
        // hold something else.
        if (!weapon || hero.GetEquipment(0) == 0) {
            const TOrvItemItem* second = DbItems->Find(hero.GetEquipment(1));
            weapon = second && second->IsWeapon() ? second : nullptr;
        }
        if (weapon && (motion = weapon->motions.Find(hero.id)) != nullptr) {
            m = motion->movement;
            v = motion->afterImages;
        } else if (!weapon) {
            hero.RepeatSetting = 1;
        }
    }
    hero.AfterImages = v;
    if (m > 2 && a.TargetSide != 3) m = 0;
    hero.Movement = m;
    if (a.TargetSide == 3) {
        if (TOrvgMonsterItem* e = EnemyTroop->EnemyAt(a.TargetIndex)) {
            // Half the picture width puts the hero at the enemy's edge instead of its centre: an
            // enemy at 80 that is 60 wide, approached from the right, gives a TargetX of 110. If
            // the enemy is behind, the hero turns round first.
            const int32_t ex = e->X, h = e->Picture ? e->Picture->Width() / 2 : 0;
            if (hero.Facing == 1) {
                if (ex >= hero.HomeX)
                    hero.TargetX = ex - h;
                else {
                    hero.Facing = 0;
                    hero.TargetX = ex + h;
                }
            } else if (hero.HomeX >= ex) {
                hero.TargetX = ex + h;
            } else {
                hero.Facing = 1;
                hero.TargetX = ex - h;
            }
            if (m == 3) hero.TargetY = e->Y;
        }
    }
    // Must follow the turning above, as the step goes the way the hero now faces: from 240 to 264
    // with Facing 1, otherwise to 216.
    if (m == 1 || m == 2) {
        hero.TargetX = hero.Facing == 1 ? hero.HomeX + 24 : hero.HomeX - 24;
        hero.TargetY = hero.HomeY;
    }
}

void TOrvBattleScene::PerformAttack(TOrvgUnitItem& b) {
    if (!RetargetIfDead(b)) return;
    if (b.IsHero()) SetAttackMotion(static_cast<TOrvgPlayerItem&>(b));
    int32_t cost = b.GetAttackSpCost();
    // Halving rounds up, so 5 becomes 3 and a cost of 1 stays 1.
    if (b.HalvesSpCost()) cost = (cost + 1) / 2;
    b.DamageSp(cost);
    TOrvgUnitActItem& a = *b.Action;
    // The hero's sprite strikes at its hit frame.
    if (b.IsHero()) return;
    // The last argument is the member's index for one hero, -1 for the whole party and -2 when the
    // blow goes to the troop.
    HeroRoster->StartAnimation(1, b.GetMirrorFlag(false),
                               a.TargetSide == 1   ? a.TargetIndex
                               : a.TargetSide == 2 ? -1
                                                   : -2);
    switch (a.TargetSide) {
    case 1:
        if (TOrvgPlayerItem* t = Member(a.TargetIndex)) AttackTarget(b, *t);
        break;
    case 2:
        for (int32_t i = 0; i < PartySize(); ++i)
            if (TOrvgPlayerItem* t = Member(i)) AttackTarget(b, *t);
        break;
    case 3:
        if (TOrvgMonsterItem* t = EnemyTroop->EnemyAt(a.TargetIndex)) AttackTarget(b, *t);
        break;
    case 4:
        for (int32_t i = 0; i < EnemyTroop->Count(); ++i)
            if (TOrvgMonsterItem* t = EnemyTroop->EnemyAt(i)) AttackTarget(b, *t);
        break;
    default:
        break;
    }
}

void TOrvBattleScene::AttackTarget(TOrvgUnitItem& a, TOrvgUnitItem& t) {
    if (t.IsAlive()) PhysicalHit(a, t);
    // A hero's weapon that attacks twice already doubles the strikes of its sprite, each strike with
    // its own animation and hit; only an enemy's attack hits a second time here.
    if (!a.IsEnemy()) return;
    if ((a.AttacksTwice() || a.Action->BasicKind == 1) && t.IsAlive() &&
        a.Action->Kind != TOrvgUnitActItem::akNone) {
        // The first animation must end before the second starts; the limit of 600 frames keeps the
        // battle from hanging if it never does.
        for (int32_t guard = 0; HeroRoster->Playing && guard < 600; ++guard) {
            Tick();
            DrawFrame();
        }
        const TOrvgUnitActItem& act = *a.Action;
        HeroRoster->StartAnimation(1, a.GetMirrorFlag(false),
                                   act.TargetSide == 1   ? act.TargetIndex
                                   : act.TargetSide == 2 ? -1
                                                         : -2);
        PhysicalHit(a, t);
    }
}

void TOrvBattleScene::PhysicalHit(TOrvgUnitItem& a, TOrvgUnitItem& t) {
    messageLine = 1;
    ClearMessageLines();
    if (t.EvadesAllAttacks()) {
        ShowMiss();
        return;
    }
    const double g = PhysicalMissChance(a, t, battleCondition);
    // Rolling in hundredths of a percent keeps fractions: a chance of 12.5 misses on 1250 of 10000
    // values. A miss returns before the charge is cleared, so the charge is kept.
    if (g * 100 > ::Random(10000)) {
        ShowMiss();
        return;
    }
    double c = a.GetCriticalRate();
    if (t.PreventsCriticalHits() || t.IsSameSide(a)) c = 0;
    const bool critical = c * 100 > ::Random(10000);
    int64_t d = TOrvgUnitItem::CalcAttackDamage(a, t);
    // A critical hit takes precedence over a charge; the factors never combine, but the charge is
    // spent either way.
    if (critical)
        d *= 3;
    else if (a.Charged)
        d *= 2;
    a.Charged = false;
    // The spread is 40 percent of the damage, centred on it: 100 gives v = 40 and a result from 80
    // to 120. The minimum of 1 keeps some variation for tiny values.
    const int64_t v = std::max<int64_t>(1, (4 * d) / 10);
    d = d + ::Random(static_cast<int32_t>(std::min<int64_t>(v + 1, INT32_MAX))) - v / 2;
    // A rate of 100 always lands, and 10 out of 10 means a surviving target always gets its chance
    // to shake off conditions.
    DealDamage(t, static_cast<int32_t>(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX)), 100, 10);
    if (!a.IsHero()) return;
    TOrvgPlayerItem& hero = static_cast<TOrvgPlayerItem&>(a);
    const TOrvItemItem* weapon = DbItems->Find(hero.GetEquipment(hero.WeaponSlotInUse));
    if (!weapon || weapon->type != TOrvItemItem::itWeapon) return;
    // A condition that kills ends the list.
    for (int32_t k = 1; k <= DbConditions->Count() && t.Hp > 0; ++k) {
        const int32_t chance = a.GetWeaponConditionChance(k);
        if (chance <= 0) continue;
        // Mode 0 inflicts conditions with a chance for each one; any other mode cures those the
        // target has, using the weapon's single conditionChance.
        if (weapon->conditionMode == 0) {
            if (!t.HasCondition(k)) InflictCondition(t, k, chance);
        } else if (t.HasCondition(k)) {
            CureCondition(t, k, weapon->conditionChance);
        }
    }
}

void TOrvBattleScene::SelfDestruct(TOrvgMonsterItem& enemy) {
    enemy.Present = false;
    PlaySystemSound(11);
    enemy.StartEscapeFade();
    for (int32_t i = 0; i < PartySize(); ++i) {
        TOrvgPlayerItem* m = Member(i);
        if (!m || !m->IsAlive()) continue;
        messageLine = 1;
        ClearMessageLines();
        // No miss or critical roll applies, only attack less half the defence: 80 against 60 gives
        // 50, then 40 to 60 after the spread. Strong defence stops at 0 and cannot turn the blast
        // into healing.
        const int32_t d = std::max(0, enemy.GetAttack() - m->GetDefense() / 2);
        const int32_t v = std::max(1, (4 * d) / 10);
        DealDamage(*m, d + ::Random(v + 1) - v / 2, 100, 10);
    }
}

// An enemy always gets away. A hero depends on TryEscape, and a failed try becomes kind 7 with the
// finishing pose, so the turn is spent.
void TOrvBattleScene::Flee(TOrvgUnitItem& b) {
    if (b.IsEnemy()) {
        PlaySystemSound(6);
        b.Present = false;
        static_cast<TOrvgMonsterItem&>(b).StartDeathFade();
        return;
    }
    if (!TryEscape()) {
        b.Action->BasicKind = 7;
        b.BattleState = 15;
    }
}

void TOrvBattleScene::PerformTransform(TOrvgMonsterItem& enemy) {
    ClearMessageLines();
    // An id without a monster entry leaves the enemy as it is.
    if (DbMonsters->Find(enemy.Action->TransformId)) enemy.TransformTo(enemy.Action->TransformId);
}
