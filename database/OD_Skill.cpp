/*
 * Maps skill records to numbered chunks and does the arithmetic for what a skill costs and how
 * strong it is before weighting and variance. Both calculations read the record without changing
 * it, work in 64 bits and narrow the result through ToInt32. Their divisions are integer
 * divisions, so the order of multiplying, dividing and adding is part of the result. Clear sets
 * the defaults that GetVarData also names, and the constructor runs it.
 */
#include "database/OD_Skill.h"

#include <algorithm>
#include <limits>

namespace {

// Clamps instead of wrapping, so an oversized product from extreme record values ends at the
// int32_t limit and keeps its sign.
int32_t ToInt32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

void TOrvSkillItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) {
    switch (chunk) {
    case 1:
        d.SetString(&name, true);
        break;
    case 2:
        d.SetString(&description, true);
        break;
    case 3:
        d.SetString(&unread3, true);
        break;
    case 4:
        d.SetString(&unread4, true);
        break;
    case 7:
        d.SetInt(&hitKind, 0);
        break;
    case 8:
        // Unlike SetInt, this call passes no default; for kind and scope the starting value is the
        // one Clear assigns.
        d.SetByte(&kind);
        break;
    case 9:
        d.SetInt(&costKind, 0);
        break;
    case 10:
        d.SetInt(&costPercent, 0);
        break;
    case 11:
        d.SetInt(&cost, 0);
        break;
    case 12:
        d.SetByte(&scope);
        break;
    case 13:
        d.SetInt(&switchId, 1);
        break;
    case 14:
        d.SetInt(&animationId, 1);
        break;
    case 16:
        d.SetRecord(&sound);
        break;
    case 18:
        d.SetBool(&switchInMenu, true);
        break;
    case 19:
        d.SetBool(&switchInBattle, false);
        break;
    case 20:
        d.SetInt(&conditionDirection, 0);
        break;
    case 21:
        d.SetInt(&attackInfluence, 0);
        break;
    case 22:
        d.SetInt(&spiritInfluence, 3);
        break;
    case 23:
        d.SetInt(&variance, 4);
        break;
    case 24:
        d.SetInt(&baseEffect, 0);
        break;
    case 25:
        d.SetInt(&hitRate, 100);
        break;
    case 31:
        d.SetBool(&affectsHp, false);
        break;
    case 32:
        d.SetBool(&affectsSp, false);
        break;
    case 33:
        d.SetBool(&affectsAttack, false);
        break;
    case 34:
        d.SetBool(&affectsDefence, false);
        break;
    case 35:
        d.SetBool(&affectsSpirit, false);
        break;
    case 36:
        d.SetBool(&affectsAgility, false);
        break;
    case 37:
        d.SetBool(&drains, false);
        break;
    case 38:
        d.SetBool(&ignoresDefence, false);
        break;
    case 39:
        d.SetBool(&unread39, false);
        break;
    case 45:
        d.SetBool(&shiftsAttributes, false);
        break;
    case 49:
        d.SetInt(&unread49, -1);
        break;
    case 50:
        d.SetList(&motions);
        break;
    default:
        TOrvFlagListsItem::GetVarData(chunk, d, reading);
        break;
    }
}

void TOrvSkillItem::Clear() {
    // A cleared skill therefore has one default motion entry, not an empty list.
    ResetTable();
    name.clear();
    description.clear();
    unread3.clear();
    unread4.clear();
    sound.Clear();
    hitKind = 0;
    kind = skNormal;
    costKind = 0;
    costPercent = 0;
    cost = 0;
    scope = scOneEnemy;
    switchId = 1;
    animationId = 1;
    switchInMenu = true;
    switchInBattle = false;
    conditionDirection = 0;
    attackInfluence = 0;
    spiritInfluence = 3;
    variance = 4;
    baseEffect = 0;
    hitRate = 100;
    affectsHp = affectsSp = affectsAttack = affectsDefence = affectsSpirit = affectsAgility = false;
    drains = ignoresDefence = unread39 = false;
    // The base class has state of its own to reset; without this call it would survive from the
    // previous contents.
    TOrvFlagListsItem::Clear();
    shiftsAttributes = false;
    unread49 = -1;
}

// The two branches round differently when halved. A fixed cost of 7 becomes (7 + 1) / 2 = 4. At 15
// percent of 50 points the cost is 750 / 100 = 7, and halving gives 3.
int32_t TOrvSkillItem::GetSpCost(int32_t maxSp, bool halved) const {
    if (costKind == 0) {
        int64_t c = cost;
        return ToInt32(halved ? (c + 1) / 2 : c);
    }
    // The product is widened first and divided last; dividing costPercent by 100 first would give
    // 0 for percentages below 100.
    int64_t c = static_cast<int64_t>(maxSp) * costPercent / 100;
    return ToInt32(halved ? c / 2 : c);
}

// With a base effect of 10, influences 5 and 3, attack 50 and spirit 40, the sum is 10 + 12 + 3 =
// 25. A target with defence 30 and spirit 30 takes off 3 + 1, leaving 21.
int32_t TOrvSkillItem::GetBaseEffect(int32_t userAttack, int32_t userSpirit, int32_t targetDefence,
                                     int32_t targetSpirit) const {
    // Each term is truncated on its own.
    int64_t a = static_cast<int64_t>(baseEffect) + static_cast<int64_t>(userAttack) * attackInfluence / 20 +
                static_cast<int64_t>(userSpirit) * spiritInfluence / 40;
    // The target's divisors are twice the user's, so a point of defence cancels half of what a
    // point of attack adds. Ally and user scopes skip this step.
    if (TargetsEnemies() && !ignoresDefence)
        a -= static_cast<int64_t>(targetDefence) * attackInfluence / 40 +
             static_cast<int64_t>(targetSpirit) * spiritInfluence / 80;
    // Strong defences stop at no effect instead of turning the result negative.
    return ToInt32(std::max<int64_t>(a, 0));
}
