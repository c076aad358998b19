// What skills and items do in battle, and the effect primitives that every action uses.
#include <algorithm>
#include <cmath>

#include "database/DataBaseObj.h"
#include "database/GameRandom.h"
#include "database/OD_Ground.h"
#include "database/OD_Item.h"
#include "database/OD_Skill.h"
#include "database/OD_System.h"
#include "scenes/OS_Battle.h"
#include "state/OGD_Monster.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_System.h"

namespace {

void PlaySystemSound(int n) {
    if (GameSystem) TOrvgSystem::PlaySound(GameSystem->GetSystemSound(n));
}

// A rate of 100 or more always succeeds, and 0 or less never does.
bool Roll(int32_t rate) {
    return ::Random(100) < rate;
}

// Reads the action still stored in the battler, so defending protects for as long as that action
// is not replaced.
bool Defends(TOrvgUnitItem& t) {
    return t.Action->Kind == TOrvgUnitActItem::akBasic && t.Action->BasicKind == 2;
}

// Each halving drops the fraction: 101 becomes 50, and 25 with strong defence.
int32_t DefendHalving(TOrvgUnitItem& t, int32_t a) {
    if (!Defends(t)) return a;
    a /= 2;
    if (t.HasStrongDefense()) a /= 2;
    return a;
}

// Together with conditionDirection this decides whether ApplySkillToTarget inflicts or cures.
// Scope 2 counts only for a hero as user.
bool AimedAtAllies(const TOrvSkillItem& s, TOrvgUnitItem& user) {
    return s.scope == 3 || s.scope == 4 || (s.scope == 2 && user.IsHero());
}

// Condition 1 is death. Such skills may be used on the fallen, so ApplySkill does not redirect
// them and ApplySkillToTarget lets dead targets through.
bool CuresDeath(const TOrvSkillItem& s) {
    return s.scope >= 2 && s.scope <= 4 && s.GetConditionFlag(1) != 0;
}

// Every battler on a side: true for the party.
std::vector<TOrvgUnitItem*> SideOf(bool heroes) {
    // Dead and absent battlers are in the list as well; ApplySkillToTarget sorts them out one by
    // one.
    std::vector<TOrvgUnitItem*> out;
    if (heroes) {
        for (int32_t i = 0; i < TOrvBattleScene::PartySize(); ++i)
            if (TOrvgPlayerItem* h = TOrvBattleScene::Member(i)) out.push_back(h);
    } else {
        for (int32_t i = 0; i < EnemyTroop->Count(); ++i)
            if (TOrvgMonsterItem* e = EnemyTroop->EnemyAt(i)) out.push_back(e);
    }
    return out;
}

} // namespace

void TOrvBattleScene::ClearMessageLines() {
    // Lines before messageLine survive. A negative value is raised to 0 so that the index stays
    // within the array.
    for (int32_t i = std::max(messageLine, 0); i <= 3; ++i)
        messageWindow.lines[i].clear();
    if (messageWindow.IsVisible()) messageWindow.Refresh();
}

void TOrvBattleScene::ShowMiss() {
    ClearMessageLines();
    PlaySystemSound(10);
}

void TOrvBattleScene::PerformSkill(TOrvgUnitItem& b) {
    b.ActingKind = 1;
    const TOrvSkillItem* s = DbSkills->Find(b.Action->SkillId);
    if (!s) return;
    if (b.IsHero()) {
        TOrvgPlayerItem& hero = static_cast<TOrvgPlayerItem&>(b);
        // SetAttackMotion leaves RepeatSetting and Ranged alone for a skill, so values from an
        // earlier weapon attack would carry over without this reset.
        hero.AfterImages = hero.Movement = 0;
        hero.RepeatSetting = 1;
        hero.Ranged = false;
        SetAttackMotion(hero);
    }
    messageWindow.Open();
    messageWindow.SetLine(0, s->name);
    Wait(10, 40);
    messageWindow.Close();
    // The hero's sprite pays the cost and applies the skill at its hit frame.
    if (b.IsHero()) return;
    // A skill that comes from an item costs no SP, since the item is the price.
    if (b.Action->Kind != TOrvgUnitActItem::akItem) b.DamageSp(TOrvgUnitItem::GetSkillSpCost(b, *s));
    ApplySkill(b);
}

// Carries out the skill named in the user's action, for enemies straight from PerformSkill and for
// heroes at the hit frame. A normal skill goes to its targets first and, if one of them reflected
// it, once more to the user's side.
void TOrvBattleScene::ApplySkill(TOrvgUnitItem& b) {
    const TOrvSkillItem* s = DbSkills->Find(b.Action->SkillId);
    if (!s) return;
    TOrvgUnitActItem& a = *b.Action;
    if (s->kind == TOrvSkillItem::skNormal) {
        // A reviving skill keeps its dead target; any other single-target skill moves to a living
        // one or ends here.
        if (!CuresDeath(*s) && !RetargetIfDead(b)) return;
        const int32_t mirror = b.GetMirrorFlag(b.IsHero());
        // Sides 1 and 2 play on the party and 3 and 4 on the troop, with -1 for the whole group.
        // Any other side falls back to the user's own group with -2.
        auto animate = [&](uint8_t side, int32_t index) {
            switch (side) {
            case 1:
                HeroRoster->StartAnimation(s->animationId, mirror, index);
                break;
            case 2:
                HeroRoster->StartAnimation(s->animationId, mirror, -1);
                break;
            case 3:
                EnemyTroop->StartAnimation(s->animationId, mirror, index);
                break;
            case 4:
                EnemyTroop->StartAnimation(s->animationId, mirror, -1);
                break;
            default:
                if (b.IsEnemy())
                    EnemyTroop->StartAnimation(s->animationId, mirror, -2);
                else
                    HeroRoster->StartAnimation(s->animationId, mirror, -2);
                break;
            }
        };
        // Without an animation entry the skill still takes effect, just with nothing to see.
        if (DbAnimations->Find(s->animationId)) animate(a.TargetSide, a.TargetIndex);
        // ApplySkillToTarget reports a reflection through these members, so they must be reset
        // before the first target; a stale reflector would bounce this skill as well.
        reflector = nullptr;
        reflectionAllowed = true;
        auto applyTo = [&](uint8_t side, int32_t index) {
            if (side == 1 || side == 3) {
                TOrvgUnitItem* t = side == 1 ? static_cast<TOrvgUnitItem*>(Member(index))
                                             : static_cast<TOrvgUnitItem*>(EnemyTroop->EnemyAt(index));
                if (t) ApplySkillToTarget(b, *t);
            } else if (side == 2 || side == 4) {
                for (TOrvgUnitItem* t : SideOf(side == 2))
                    ApplySkillToTarget(b, *t);
            }
        };
        applyTo(a.TargetSide, a.TargetIndex);
        if (reflector) {
            // Maps each side to its opposite, keeping single and group apart: 1 and 3 change
            // places, as do 2 and 4. A hero's skill on the whole troop, 4, comes back as 2.
            static const uint8_t opposite[5] = {0, 3, 4, 1, 2};
            reflectionDirection = opposite[std::min<int>(a.TargetSide, 4)];
            // Switched off before the second pass, so a user who also reflects cannot send the
            // skill back again.
            reflectionAllowed = false;
            if (reflectionDirection == 1 || reflectionDirection == 3) {
                if (DbAnimations->Find(s->animationId)) {
                    if (b.IsHero()) {
                        for (int32_t i = 0; i < PartySize(); ++i)
                            if (Member(i) == &b) HeroRoster->StartAnimation(s->animationId, mirror, i);
                    } else {
                        // Troop ids count from 1, animation targets from 0.
                        EnemyTroop->StartAnimation(s->animationId, mirror, b.id - 1);
                    }
                }
                // A reflected single-target skill strikes the user alone, and only once.
                ApplySkillToTarget(b, b);
            } else if (reflectionDirection != 0) {
                if (DbAnimations->Find(s->animationId)) {
                    if (b.IsHero())
                        HeroRoster->StartAnimation(s->animationId, mirror, -1);
                    else
                        EnemyTroop->StartAnimation(s->animationId, mirror, -1);
                }
                // A reflected group skill strikes the user's whole side, also just once however
                // many targets reflected it.
                for (TOrvgUnitItem* t : SideOf(b.IsHero()))
                    ApplySkillToTarget(b, *t);
            }
        }
    } else if (s->kind == TOrvSkillItem::skSwitch) {
        TOrvgSystem::PlaySound(s->sound);
        GameSystem->SetSwitch(s->switchId, true);
    }
}

// Applies every part of the skill to one battler and returns whether any of them had an effect.
// Harmful scopes 0 and 1 take the first branch and helpful ones the second; conditions follow for
// both.
bool TOrvBattleScene::ApplySkillToTarget(TOrvgUnitItem& u, TOrvgUnitItem& t) {
    const TOrvSkillItem* sp = DbSkills->Find(u.Action->SkillId);
    if (!sp) return false;
    const TOrvSkillItem& s = *sp;
    // The amount, with its variance draw, comes first, for absent targets too.
    const int32_t amount = TOrvgUnitItem::CalcSkillEffect(s, u, t);
    if (!t.Present) return false;
    int32_t r = s.hitRate;
    bool effect = false;
    const bool enemyTargeted = s.scope <= 1;
    // This hit kind turns the fixed rate into one that depends on agility, as for a physical
    // attack but without the row bonus. A rate of 80 against a target twice as fast gives a miss
    // chance of 20 * 1.5 = 30, so r becomes 70. A target that cannot act gives 100.
    if (s.hitKind == 3 && enemyTargeted) {
        double g = 100 - r * u.GetHitRateLimit() / 100;
        if (!u.IgnoresEvasion()) {
            const double ta = t.GetAgility(), ua = u.GetAgility();
            g *= ua < 1 ? (ta - 1) * 0.5 + 1 : (ta / ua - 1) * 0.5 + 1;
            if (t.RaisesEvasion()) g += 25;
        }
        if (!t.CanAct()) g = 0;
        r = 100 - static_cast<int32_t>(std::nearbyint(g));
    }
    bool wasDead = false;
    if (enemyTargeted) {
        if (!t.IsAlive()) return false;
        // The target is still processed, but with a rate of 0 the damage, drain and lowering rolls
        // all fail; ApplySkill handles the return once all targets are done.
        if (t.ReflectsSkills() && reflectionAllowed) {
            reflector = &u;
            r = 0;
        }
        ClearMessageLines();
        bool hit = false;
        const bool hpOrSp = s.affectsHp || s.affectsSp;
        // The call stands before the "or" on purpose: the other way round, an earlier success
        // would skip it and lose its effect. The parts run in a fixed order, and the later ones
        // check again whether the target survived.
        if (s.affectsHp && s.drains) hit = DrainHp(u, t, amount, r) || hit;
        if (t.IsAlive() && s.affectsSp && s.drains) hit = DrainSp(u, t, amount, r) || hit;
        if (t.IsAlive() && s.affectsHp && !s.drains) hit = DealDamage(t, amount, r, s.attackInfluence) || hit;
        if (t.IsAlive() && s.affectsSp && !s.drains) hit = LowerParameter(t, 1, amount, r) || hit;
        effect = hit;
        // If the skill is meant to hurt HP or SP, its lowering effects need that hit first; a
        // skill without such a part tries them directly.
        if (t.IsAlive() && (hit || !hpOrSp)) {
            const bool flags[4] = {s.affectsAttack, s.affectsDefence, s.affectsSpirit, s.affectsAgility};
            for (int32_t k = 0; k < 4; ++k)
                if (flags[k] && t.IsAlive()) effect = LowerParameter(t, k + 2, amount, r) || effect;
            if (t.IsAlive() && s.shiftsAttributes)
                for (int32_t i = 1; i <= DbAttributes->Count(); ++i)
                    if (s.GetAttributeFlag(i)) effect = LowerAttributeRank(t, i, r) || effect;
        }
    } else {
        if (!t.IsAlive() && !CuresDeath(s)) return false;
        ClearMessageLines();
        // Must be noted before the effects, because the condition loop below may revive the
        // target.
        wasDead = t.Hp == 0;
        // HealHp refuses a target with 0 HP, so a fallen ally gets nothing here and receives the
        // amount after the revival below.
        if (s.affectsHp) effect = HealHp(t, amount, r) || effect;
        if (s.affectsSp) effect = RaiseParameter(t, 1, amount, r) || effect;
        const bool flags[4] = {s.affectsAttack, s.affectsDefence, s.affectsSpirit, s.affectsAgility};
        for (int32_t k = 0; k < 4; ++k)
            if (flags[k]) effect = RaiseParameter(t, k + 2, amount, r) || effect;
        if (s.shiftsAttributes)
            for (int32_t i = 1; i <= DbAttributes->Count(); ++i)
                if (s.GetAttributeFlag(i)) effect = RaiseAttributeRank(t, i, r) || effect;
    }
    // Direction 0 inflicts on opponents and cures allies; any other direction does the reverse.
    const bool inflicts = (s.conditionDirection == 0) != AimedAtAllies(s, u);
    for (int32_t i = 1; i <= DbConditions->Count(); ++i) {
        if (!s.GetConditionFlag(i)) continue;
        if (inflicts)
            effect = InflictCondition(t, i, r) || effect;
        else
            effect = CureCondition(t, i, r) || effect;
    }
    // The revived target already has HP, so 1 is taken off: an amount of 50 adds 49. If the skill
    // does not affect HP, the amount is read as a percentage: 50 with a maximum of 300 adds 149.
    if (!inflicts && wasDead && t.Hp > 0) {
        // Below 0 the heal would show a negative number; 0 is still shown, as for a medicine.
        const int64_t more = s.affectsHp ? int64_t{amount} - 1 : int64_t{t.GetMaxHp()} * amount / 100 - 1;
        t.RecoverHp(static_cast<int32_t>(std::clamp<int64_t>(more, 0, INT32_MAX)));
    }
    if (!effect) {
        ClearMessageLines();
        if (s.hitKind == 3) PlaySystemSound(10);
    }
    return effect;
}

void TOrvBattleScene::PerformItem(TOrvgUnitItem& b) {
    b.ActingKind = 2;
    const TOrvItemItem* item = DbItems->Find(b.Action->ItemId);
    if (!item) return;
    if (b.IsHero()) {
        b.BattleState = 6;
        b.AnimCounter = 0;
    }
    // Comes before any effect, so the item is used whatever follows, even if the target gains
    // nothing from it.
    GamePartyInfo->UseItem(item->id);
    const bool asSkill = item->skillAsAction != 0;
    // Here PerformSkill will show the skill's own name, so the item's name is left out.
    if (!(item->type == 9 && asSkill)) {
        messageWindow.Open();
        messageWindow.SetLine(0, item->name);
        Wait(10, 40);
        messageWindow.Close();
    }
    TOrvgUnitActItem& a = *b.Action;
    // These types work through a skill. Its id is written into the action because ApplySkill reads
    // it there, while Kind stays akItem, which is how PerformSkill knows not to charge SP.
    if ((item->type >= 1 && item->type <= 5) || item->type == 9) {
        a.SkillId = item->skillId;
        if (asSkill)
            PerformSkill(b);
        else
            ApplySkill(b);
    } else if (item->type == TOrvItemItem::itMedicine) {
        PlaySystemSound(12);
        // Medicine reaches only the party; with any other target side just the sound plays.
        if (a.TargetSide == 1) {
            if (TOrvgPlayerItem* t = Member(a.TargetIndex)) ApplyItemToTarget(b, *t);
        } else if (a.TargetSide == 2) {
            for (int32_t i = 0; i < PartySize(); ++i)
                if (TOrvgPlayerItem* t = Member(i)) ApplyItemToTarget(b, *t);
        }
    } else if (item->type == 10) {
        PlaySystemSound(12);
        GameSystem->SetSwitch(item->switchId, true);
    }
}

void TOrvBattleScene::ApplyItemToTarget(TOrvgUnitItem& b, TOrvgUnitItem& t) {
    const TOrvItemItem* item = DbItems->Find(b.Action->ItemId);
    ClearMessageLines();
    if (!item || (item->onlyKnockedOut && t.Hp > 0)) return;
    // With this setting a hero needs both flags, the one for the hero and the one for the job. Job
    // flags are shifted by one, so job 0 reads flag 1.
    if (DbSystem->equipByJob == 0 && t.IsHero()) {
        if (!item->GetHeroFlag(t.id) || !item->GetJobFlag(t.GetJobId() + 1)) return;
    }
    const bool wasDead = t.Hp == 0;
    // Share of the maximum plus the fixed amount: 50 percent of 300 plus 20 gives 170.
    const int32_t hp = static_cast<int32_t>(int64_t{t.GetMaxHp()} * item->hpPercent / 100) + item->hpAmount;
    if (item->hpPercent > 0 || item->hpAmount > 0) HealHp(t, hp, 100);
    if (item->spPercent > 0 || item->spAmount > 0)
        RaiseParameter(
            t, 1, static_cast<int32_t>(int64_t{t.GetMaxSp()} * item->spPercent / 100) + item->spAmount, 100);
    for (int32_t i = 1; i <= DbConditions->Count(); ++i)
        if (item->GetConditionFlag(i)) CureCondition(t, i, 100);
    // HealHp above did nothing for a fallen target, so the HP follows once the cure has revived
    // it, less 1: 169 for an amount of 170. The lower limit of 0 covers a medicine without HP.
    if (wasDead && t.Hp > 0) t.RecoverHp(std::max(0, hp - 1));
}

// Here r is the chance to land in percent and k the chance out of ten that a surviving target may
// lose conditions. A landed blow returns true even if it does no damage.
bool TOrvBattleScene::DealDamage(TOrvgUnitItem& t, int32_t a, int32_t r, int32_t k) {
    if (!Roll(r)) return false;
    ClearMessageLines();
    // The cap comes after the halving: 15000 against a defender becomes 7500, otherwise 9999.
    a = std::min(9999, DefendHalving(t, a));
    if (t.IsEnemy()) {
        PlaySystemSound(8);
        static_cast<TOrvgMonsterItem&>(t).SetBlinkTimer(20);
    } else {
        // Without real damage the hero does not flinch, though the sound still plays.
        if (a > 0) {
            t.BattleState = 8;
            t.AnimCounter = 0;
        }
        PlaySystemSound(9);
    }
    // A negative amount works as healing, so -30 goes to HealHp as 30.
    if (a > 0)
        t.DamageHp(a, true);
    else if (a < 0)
        HealHp(t, -a, r);
    if (t.Hp == 0) DefeatBattler(t);
    if (t.Hp > 0 && ::Random(10) < k) RecoverOnHit(t);
    return true;
}

bool TOrvBattleScene::HealHp(TOrvgUnitItem& t, int32_t a, int32_t r) {
    if (!Roll(r)) return false;
    ClearMessageLines();
    a = std::min(9999, a);
    // Healing never revives; callers cure death first and then add HP themselves.
    if (t.Hp == 0 || a == 0) return false;
    t.RecoverHp(a);
    return true;
}

bool TOrvBattleScene::LowerParameter(TOrvgUnitItem& t, int32_t kind, int32_t a, int32_t r) {
    if (!Roll(r)) return false;
    a = std::min(999, a);
    // Counts as an effect only if a value really changed, so a target already at the bottom
    // reports false.
    bool effect = kind == 1 ? t.DamageSp(a) != 0 : t.LowerBattleParam(kind, a) != 0;
    if (effect) ClearMessageLines();
    return effect;
}

bool TOrvBattleScene::RaiseParameter(TOrvgUnitItem& t, int32_t kind, int32_t a, int32_t r) {
    if (!Roll(r)) return false;
    a = std::min(999, a);
    bool effect = true;
    // Recovering SP counts as an effect even when SP is full, unlike the abilities, which must
    // change.
    if (kind == 1)
        t.RecoverSp(a);
    else
        effect = t.ChangeBattleParam(kind, a) != 0;
    if (effect) ClearMessageLines();
    return effect;
}

bool TOrvBattleScene::DrainHp(TOrvgUnitItem& u, TOrvgUnitItem& t, int32_t a, int32_t r) {
    if (!Roll(r)) return false;
    a = std::min(9999, DefendHalving(t, a));
    // The user gains no more than the target has left: a drain of 100 from 30 HP moves 30.
    const int32_t d = std::min(t.Hp, a);
    if (d == 0) return false;
    ClearMessageLines();
    if (d > 0) {
        t.DamageHp(d, true);
        u.RecoverHp(d);
    }
    if (t.Hp == 0) DefeatBattler(t);
    return true;
}

bool TOrvBattleScene::DrainSp(TOrvgUnitItem& u, TOrvgUnitItem& t, int32_t a, int32_t r) {
    if (!Roll(r)) return false;
    // Limited by the target's SP and by 999; defending does not reduce it, unlike an HP drain.
    const int32_t d = std::min(t.Sp, std::min(999, a));
    if (d == 0) return false;
    t.DamageSp(d);
    u.RecoverSp(d);
    ClearMessageLines();
    return true;
}

bool TOrvBattleScene::InflictCondition(TOrvgUnitItem& t, int32_t c, int32_t r) {
    const TOrvStatusItem* cond = DbConditions->Find(c);
    if (!cond) return false;
    // Having the condition already counts as success without a roll, and it is not added a second
    // time.
    if (t.HasCondition(c)) {
        if (!cond->message53.empty()) ClearMessageLines();
        return true;
    }
    const int32_t rank = t.GetConditionRank(c);
    // The rank scales the rate, then armour reduces it: 80 at a hold chance of 50 gives 40, and a
    // protection of 25 leaves 30. A rank outside 0 to 4 keeps the full rate.
    if (rank >= 0 && rank <= 4) r = r * cond->holdChances[rank] / 100;
    if (!(::Random(100) < r * (100 - t.GetArmorConditionProtection(c)) / 100)) return false;
    t.AddCondition(c);
    // Adding may not take hold, so the result is checked before success is reported.
    if (!t.HasCondition(c)) return false;
    ClearMessageLines();
    // A condition can bring HP to 0 by itself, and then an enemy must fade out as after a deadly
    // blow.
    if (t.Hp == 0) DefeatBattler(t);
    return true;
}

bool TOrvBattleScene::CureCondition(TOrvgUnitItem& t, int32_t c, int32_t r) {
    // The roll comes first, so a random number is drawn even if the target does not have the
    // condition.
    if (!Roll(r) || !t.HasCondition(c)) return false;
    t.RemoveCondition(c);
    ClearMessageLines();
    return true;
}

bool TOrvBattleScene::LowerAttributeRank(TOrvgUnitItem& t, int32_t attribute, int32_t r) {
    // A rank that cannot move any further counts as no effect.
    if (!Roll(r) || !t.ShiftAttributeDown(attribute)) return false;
    ClearMessageLines();
    return true;
}

bool TOrvBattleScene::RaiseAttributeRank(TOrvgUnitItem& t, int32_t attribute, int32_t r) {
    if (!Roll(r) || !t.ShiftAttributeUp(attribute)) return false;
    ClearMessageLines();
    return true;
}

// Only starts the fade of an enemy; a fallen hero needs nothing here.
void TOrvBattleScene::DefeatBattler(TOrvgUnitItem& t) {
    if (!t.IsEnemy()) return;
    PlaySystemSound(11);
    static_cast<TOrvgMonsterItem&>(t).StartDeathFade();
}

void TOrvBattleScene::RecoverOnHit(TOrvgUnitItem& t) {
    for (int32_t i = 1; i <= DbConditions->Count(); ++i) {
        if (!t.HasCondition(i)) continue;
        const TOrvStatusItem* c = DbConditions->Find(i);
        // Each condition rolls on its own chance, so one blow can remove several or none.
        // DealDamage calls this only while the target has HP, which keeps a blow from curing
        // death.
        if (c && ::Random(100) < c->hitCureChance) t.RemoveCondition(i);
    }
}
