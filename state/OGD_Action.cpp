// Actions chosen without the player: the automatic battle of heroes and the action patterns of enemies.
#include <algorithm>
#include <vector>

#include "database/DataBaseObj.h"
#include "database/GameRandom.h"
#include "state/OGD_Monster.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_System.h"

namespace {

// Without a troop the size is 0, so the loops over it simply do not run.
int32_t TroopSize() {
    return EnemyTroop ? EnemyTroop->Count() : 0;
}

int32_t PartySize() {
    return GamePartyInfo ? GamePartyInfo->GetMemberCount() : 0;
}

// The result may be null, so callers test it before use; the same holds for PartyMember.
TOrvgUnitItem* TroopMember(int32_t position) {
    return EnemyTroop ? EnemyTroop->EnemyAt(position) : nullptr;
}

TOrvgUnitItem* PartyMember(int32_t position) {
    return GamePartyInfo ? GamePartyInfo->GetMember(position) : nullptr;
}

// Compares addresses, not contents. The target that passes gets a bonus in both ratings below,
// which makes heroes concentrate on one enemy.
bool IsFirstLivingEnemy(const TOrvgUnitItem& target) {
    for (int32_t i = 0; i < TroopSize(); ++i)
        if (TOrvgUnitItem* enemy = TroopMember(i); enemy && enemy->IsAlive()) return enemy == &target;
    return false;
}

// A random party position whose hero lives; 0 when none does, so that the draw always ends.
int32_t RandomLivingHero() {
    // Looks for one living hero first, because the drawing loop below has no other end.
    const int32_t n = PartySize();
    bool any = false;
    for (int32_t i = 0; i < n && !any; ++i)
        if (TOrvgUnitItem* hero = PartyMember(i)) any = hero->IsAlive();
    if (!any) return 0;
    // Draws over the whole party and rejects the fallen, so the result is a real party position
    // and not a count among the living.
    for (;;) {
        int32_t k = Random(n);
        if (TOrvgUnitItem* hero = PartyMember(k); hero && hero->IsAlive()) return k;
    }
}

// The position with the highest rating, the first of equal ones; 0 when none rates above 0.
template <class Rate> int32_t BestPosition(int32_t count, TOrvgUnitItem* (*member)(int32_t), Rate rate) {
    int32_t best = 0;
    double bestRating = 0;
    for (int32_t i = 0; i < count; ++i) {
        TOrvgUnitItem* target = member(i);
        if (!target) continue;
        double r = rate(*target);
        // Strictly greater, so a later equal rating does not displace an earlier one.
        if (r > bestRating) {
            best = i;
            bestRating = r;
        }
    }
    return best;
}

// part * 100 / whole, 0 for a whole of 0.
int64_t Percent(int32_t part, int32_t whole) {
    // Widened before the multiplication, which could overflow 32 bits. Fractions are cut off: 1 of
    // 3 gives 33.
    return whole == 0 ? 0 : static_cast<int64_t>(part) * 100 / whole;
}

// Both ends belong to the range; a low end above the high end matches nothing.
bool Between(int64_t low, int64_t value, int64_t high) {
    return low <= value && value <= high;
}

} // namespace

// Heroes

double TOrvgPlayerItem::RateSkillOnTarget(const TOrvSkillItem& skill, TOrvgUnitItem& target) {
    // The rating is roughly the share of the target's hit points that the skill moves, less a part
    // for its cost. For an enemy at 80 points, an effect of 40 and a cost of 10 from a maximum of
    // 50, it is 0.5 - 0.05 = 0.45; the first living enemy then gets 0.45 * 1.5 + 0.5 = 1.175.
    const int32_t e = CalcSkillEffect(skill, *this, target);
    const int32_t m = GetMaxSp();
    const double c = skill.GetSpCost(skill.costKind != 0 ? m : 0, false);
    double r;
    if (skill.TargetsEnemies()) {
        // Also keeps a fallen enemy's 0 hit points out of the division below.
        if (!target.IsAlive() || !skill.affectsHp) return 0;
        r = static_cast<double>(std::min(e, target.Hp)) / target.Hp;
        // A blow that takes all remaining hit points counts half as much again.
        if (r == 1) r = 1.5;
        if (m > 0) r = std::max(r - 0.25 * c / m, 0.0);
        if (IsFirstLivingEnemy(target)) r = r * 1.5 + 0.5;
    } else if (target.Hp == 0) {
        // A fallen ally rates only with condition flag 1 set. The base effect merely separates
        // such skills: 200 gives 1.2.
        return skill.GetConditionFlag(1) != 0 ? 1 + skill.baseEffect / 1000.0 : 0;
    } else {
        if (!skill.affectsHp) return 0;
        const int32_t maxHp = target.GetMaxHp();
        if (maxHp <= 0) return 0;
        // Healing counts only up to what is missing: 50 points on an ally at 70 of 100 rate 0.3.
        r = static_cast<double>(std::min<int64_t>(e, static_cast<int64_t>(maxHp) - target.Hp)) / maxHp;
        if (m > 0) r = std::max(r - 0.125 * c / m, 0.0);
    }
    return std::max(r, 0.0);
}

// A result of 0 means that the skill is not to be chosen, whether it is unusable, of a special
// kind or without benefit.
double TOrvgPlayerItem::RateSkill(int32_t skillId) {
    if (!CanUseSkill(skillId)) return 0;
    const TOrvSkillItem& skill = DbSkills->ById(skillId);
    if (!skill.IsNormalSkill()) return 0;
    // With sum set, the ratings of all targets add up, as the skill reaches them all; otherwise
    // the best single target counts.
    auto over = [&](int32_t count, TOrvgUnitItem* (*member)(int32_t), bool sum) {
        double total = 0;
        for (int32_t i = 0; i < count; ++i) {
            TOrvgUnitItem* target = member(i);
            if (!target) continue;
            double r = RateSkillOnTarget(skill, *target);
            total = sum ? total + r : std::max(total, r);
        }
        return total;
    };
    double r = 0;
    switch (skill.scope) {
    case TOrvSkillItem::scOneEnemy:
        r = over(TroopSize(), TroopMember, false);
        break;
    case TOrvSkillItem::scAllEnemies:
        r = over(TroopSize(), TroopMember, true);
        break;
    case TOrvSkillItem::scUser:
        r = RateSkillOnTarget(skill, *this);
        break;
    case TOrvSkillItem::scOneAlly:
        r = over(PartySize(), PartyMember, false);
        break;
    case TOrvSkillItem::scAllAllies:
        r = over(PartySize(), PartyMember, true);
        break;
    default:
        break;
    }
    // Adds 0 to 0.99 for variety, but only to a positive rating, so a useless skill stays at 0.
    if (r > 0) r += Random(100) / 100.0;
    return r;
}

// Works like the enemy part of RateSkillOnTarget without a cost, then weighs the result by 1.5.
// Half the hit points of the first living enemy give (0.5 * 1.5 + 0.5) * 1.5 = 1.875 plus the
// random part, which is drawn anew on each call.
double TOrvgPlayerItem::RateAttackOnTarget(TOrvgUnitItem& enemy) {
    if (!enemy.IsAlive()) return 0;
    double r = static_cast<double>(std::min(CalcAttackDamage(*this, enemy), enemy.Hp)) / enemy.Hp;
    if (r == 1) r = 1.5;
    if (IsFirstLivingEnemy(enemy)) r = r * 1.5 + 0.5;
    if (r > 0) r = r * 1.5 + Random(100) / 100.0;
    return std::max(r, 0.0);
}

double TOrvgPlayerItem::RateBestAttack() {
    double best = 0;
    for (int32_t i = 0; i < TroopSize(); ++i)
        if (TOrvgUnitItem* enemy = TroopMember(i)) best = std::max(best, RateAttackOnTarget(*enemy));
    return best;
}

// Fills Action for a hero who fights automatically. The target sides are absolute: 1 is one hero,
// 2 the whole party, 3 one enemy and 4 the whole troop. A hero who cannot act keeps the cleared
// action, and the two forced random attacks come before any rating.
void TOrvgPlayerItem::ChooseAction() {
    TOrvgUnitActItem& a = *Action;
    a.Clear();
    if (!CanAct()) return;
    if (IsRandomAttackerOfEnemies()) {
        a.Kind = TOrvgUnitActItem::akBasic;
        a.BasicKind = 0;
        a.TargetSide = 3;
        a.TargetIndex = Random(TroopSize());
        return;
    }
    if (IsRandomAttackerOfAllies()) {
        a.Kind = TOrvgUnitActItem::akBasic;
        a.BasicKind = 0;
        a.TargetSide = 1;
        a.TargetIndex = Random(PartySize());
        return;
    }

    // Holds one rating per skill slot, in slot order, so that the place of the best rating leads
    // back to its skill.
    std::vector<double> ratings;
    double best = 0;
    for (int32_t i = 0; i < GetSkillCount(); ++i) {
        ratings.push_back(RateSkill(GetSkillId(i)));
        best = std::max(best, ratings.back());
    }
    // A tie goes to the attack. With no useful skill best is 0, which no attack rating falls
    // below, so the search that follows has a positive rating to find.
    if (RateBestAttack() < best) {
        int32_t skillId = GetSkillId(
            static_cast<int32_t>(std::find(ratings.begin(), ratings.end(), best) - ratings.begin()));
        const TOrvSkillItem& skill = DbSkills->ById(skillId);
        a.Kind = TOrvgUnitActItem::akSkill;
        a.SkillId = skillId;
        auto rate = [&](TOrvgUnitItem& target) { return RateSkillOnTarget(skill, target); };
        switch (skill.scope) {
        case TOrvSkillItem::scOneEnemy:
            a.TargetSide = 3;
            a.TargetIndex = BestPosition(TroopSize(), TroopMember, rate);
            break;
        case TOrvSkillItem::scAllEnemies:
            a.TargetSide = 4;
            break;
        case TOrvSkillItem::scUser:
            a.TargetSide = 1;
            // The action needs a position, so the hero looks himself up in the party.
            for (int32_t k = 0; k < PartySize(); ++k)
                if (PartyMember(k) == this) a.TargetIndex = k;
            break;
        case TOrvSkillItem::scOneAlly:
            a.TargetSide = 1;
            a.TargetIndex = BestPosition(PartySize(), PartyMember, rate);
            break;
        case TOrvSkillItem::scAllAllies:
            a.TargetSide = 2;
            break;
        default:
            break;
        }
        return;
    }

    a.Kind = TOrvgUnitActItem::akBasic;
    a.BasicKind = 0;
    // The whole troop is hit, so no single target has to be picked.
    if (AttacksAllEnemies()) {
        a.TargetSide = 4;
        return;
    }
    a.TargetSide = 3;
    a.TargetIndex = BestPosition(TroopSize(), TroopMember,
                                 [&](TOrvgUnitItem& enemy) { return RateAttackOnTarget(enemy); });
}

// Enemies

bool TOrvgMonsterItem::PatternConditionHolds(const TOrvMonsterActItem& pattern) {
    // Conditions with a range hold at both of its ends. A condition whose game object is absent
    // fails, while an unknown condition number counts as met.
    const int64_t a = pattern.conditionA, b = pattern.conditionB;
    switch (pattern.condition) {
    case TOrvMonsterActItem::acAlways:
        return true;
    case TOrvMonsterActItem::acSwitch:
        return GameSystem && GameSystem->GetSwitch(pattern.conditionSwitch);
    case TOrvMonsterActItem::acTurn:
        return GamePartyInfo && GamePartyInfo->IsBattleTurn(pattern.conditionA, pattern.conditionB);
    case TOrvMonsterActItem::acEnemyCount:
        return EnemyTroop && Between(a, EnemyTroop->CountAlive(), b);
    case TOrvMonsterActItem::acHpPercent:
        return Between(a, Percent(Hp, GetMaxHp()), b);
    case TOrvMonsterActItem::acSpPercent:
        // A monster without spell points stands at 0 percent.
        return Between(a, Percent(Sp, GetMaxSp()), b);
    case TOrvMonsterActItem::acPartyLevel:
        return GamePartyInfo && Between(a, GamePartyInfo->AverageLevel(), b);
    case TOrvMonsterActItem::acPartyExhaustion:
        return GamePartyInfo && Between(a, GamePartyInfo->DamagePercent(), b);
    default:
        return true;
    }
}

// Keeps a monster from wasting a skill on its own side: one that benefits is enough. Scopes other
// than the user and allies pass without a test.
bool TOrvgMonsterItem::SkillUsefulOnTroop(int32_t skillId, int32_t scope) {
    if (scope == TOrvSkillItem::scUser) return IsSkillUsefulOn(*this, skillId);
    if (scope != TOrvSkillItem::scOneAlly && scope != TOrvSkillItem::scAllAllies) return true;
    for (int32_t i = 0; i < TroopSize(); ++i)
        if (TOrvgUnitItem* enemy = TroopMember(i); enemy && IsSkillUsefulOn(*enemy, skillId)) return true;
    return false;
}

// Picks among the monster's action patterns by weighted chance, in two passes: the first finds the
// highest rating among the usable patterns, the second turns ratings into weights. Whenever
// nothing qualifies, the action stays cleared.
void TOrvgMonsterItem::ChooseAction() {
    TOrvgUnitActItem& a = *Action;
    a.Clear();
    if (!CanAct()) return;
    // A charged monster has to spend its charge on an attack, whatever its patterns say.
    if (IsRandomAttackerOfEnemies() || Charged) {
        a.Kind = TOrvgUnitActItem::akBasic;
        a.BasicKind = 0;
        // The side numbers do not turn round for monsters: 1 is still a hero and 3 a member of the
        // troop.
        a.TargetSide = 1;
        a.TargetIndex = RandomLivingHero();
        return;
    }
    if (IsRandomAttackerOfAllies()) {
        a.Kind = TOrvgUnitActItem::akBasic;
        a.BasicKind = 0;
        a.TargetSide = 3;
        a.TargetIndex = Random(TroopSize());
        return;
    }

    const TOrvMonsterAct& patterns = Db().actions;
    const int32_t n = patterns.Count();
    // A weight of 0 marks a pattern as out of the draw, which is where each one starts.
    std::vector<int64_t> w(static_cast<size_t>(n), 0);
    int64_t max = 0;
    for (int32_t i = 0; i < n; ++i) {
        const TOrvMonsterActItem& p = *patterns.Items(i);
        if (!PatternConditionHolds(p)) continue;
        // Dropped before the maximum is taken, so an unusable skill cannot push weaker patterns
        // out of the draw.
        if (p.kind == TOrvMonsterActItem::akSkill && !CanUseSkill(p.skillId)) continue;
        w[i] = p.rating;
        max = std::max(max, w[i]);
    }
    if (max <= 0) return;

    int64_t sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        // Only ratings less than 10 below the highest keep a chance: 50, 45 and 40 become 10, 5
        // and 0.
        if (w[i] > 0) w[i] = std::max<int64_t>(w[i] + 10 - max, 0);
        const TOrvMonsterActItem& p = *patterns.Items(i);
        if (w[i] > 0 && p.kind == TOrvMonsterActItem::akSkill) {
            const TOrvSkillItem& skill = DbSkills->ById(p.skillId);
            // The maximum is already fixed here, so a skill dropped at this point still sets the
            // bar for the other patterns.
            if (skill.IsNormalSkill() && !SkillUsefulOnTroop(p.skillId, skill.scope)) w[i] = 0;
        }
        sum += w[i];
    }
    if (sum <= 0) return;

    // Every weight is at most 10, so the sum stays far below the 32-bit range for any real list.
    int64_t r = Random(static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX)));
    // Walks the running total until r falls into a pattern's span. With weights 10, 5 and 0, r
    // from 0 to 9 takes the first and 10 to 14 the second; a weight of 0 has an empty span and
    // cannot be hit.
    int32_t chosen = 0;
    for (int64_t total = 0; chosen < n; ++chosen) {
        if (total <= r && r < total + w[chosen]) break;
        total += w[chosen];
    }
    if (chosen >= n) return;
    const TOrvMonsterActItem& p = *patterns.Items(chosen);

    // A kind the editor does not write would reach the battle as an item or a repeated choice.
    if (p.kind > TOrvMonsterActItem::akTransform) return;
    // The number is taken over unchanged, so the kinds of patterns and of actions must agree up to
    // akTransform.
    a.Kind = p.kind;
    switch (p.kind) {
    case TOrvMonsterActItem::akBasic:
        a.BasicKind = p.basic;
        if (p.basic == TOrvMonsterActItem::baAttack || p.basic == TOrvMonsterActItem::baDoubleAttack) {
            a.TargetSide = 1;
            a.TargetIndex = RandomLivingHero();
        } else if (p.basic == TOrvMonsterActItem::baSelfDestruct) {
            a.TargetSide = 2;
        }
        break;
    case TOrvMonsterActItem::akSkill: {
        a.SkillId = p.skillId;
        const TOrvSkillItem& skill = DbSkills->ById(p.skillId);
        // Leaves only the inner switch, so the switches to set afterwards are still recorded
        // below.
        if (!skill.IsNormalSkill()) break;
        switch (skill.scope) {
        case TOrvSkillItem::scOneEnemy:
            a.TargetSide = 1;
            a.TargetIndex = RandomLivingHero();
            break;
        case TOrvSkillItem::scAllEnemies:
            a.TargetSide = 2;
            break;
        case TOrvSkillItem::scUser:
            a.TargetSide = 3;
            // Ids count from 1, target positions from 0.
            a.TargetIndex = id - 1;
            break;
        case TOrvSkillItem::scOneAlly:
            a.TargetSide = 3;
            // Draws at random so that the same ally is not always favoured. The limit ends the
            // search if no member benefits; the index then stays as Clear left it.
            for (int tries = 0; tries < 100 && TroopSize() > 0; ++tries) {
                int32_t k = Random(TroopSize());
                if (TOrvgUnitItem* enemy = TroopMember(k); enemy && IsSkillUsefulOn(*enemy, p.skillId)) {
                    a.TargetIndex = k;
                    break;
                }
            }
            break;
        case TOrvSkillItem::scAllAllies:
            a.TargetSide = 4;
            break;
        default:
            break;
        }
        break;
    }
    case TOrvMonsterActItem::akTransform:
        a.TransformId = p.transformId;
        break;
    default:
        break;
    }
    // Only noted in the action here; the switch itself does not change in this method.
    if (p.switchOnAfter) a.SwitchOn = p.switchOnId;
    if (p.switchOffAfter) a.SwitchOff = p.switchOffId;
}
