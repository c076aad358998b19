/*
 * Ties items and their battle-motion entries to chunk ids and answers questions that depend on
 * more than one field. GetVarData hands each chunk to its field, mostly with a default, and Clear
 * sets the same values, so the two have to be changed together. The hero and job lists are each a
 * count plus a block, and lookups in them yield 1 beyond the stored part. The closing methods turn
 * raw fields into what applies: who may use an item, which slot it fills and where a missile
 * flies.
 */
#include "database/OD_Item.h"

#include <algorithm>

#include "database/DataBaseObj.h"

// Two numbers do not default to 0, animationId with 1 and pose with 3, and Clear has to match
// them.
void TOrvCBADataItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 2:
        d.SetInt(&unread2, 0);
        break;
    case 3:
        d.SetInt(&motionKind, 0);
        break;
    case 4:
        d.SetInt(&weaponGraphic, 0);
        break;
    case 5:
        d.SetInt(&movement, 0);
        break;
    case 6:
        d.SetInt(&afterImages, 0);
        break;
    case 7:
        d.SetInt(&repeats, 0);
        break;
    case 8:
        d.SetBool(&ranged, false);
        break;
    case 9:
        d.SetInt(&missileGraphic, 0);
        break;
    case 12:
        d.SetInt(&missileSpeed, 0);
        break;
    case 13:
        d.SetInt(&animationId, 1);
        break;
    case 14:
        d.SetInt(&pose, 3);
        break;
    }
}

void TOrvCBADataItem::Clear() {
    unread2 = 0;
    motionKind = 0;
    weaponGraphic = 0;
    movement = 0;
    afterImages = 0;
    repeats = 0;
    ranged = false;
    missileGraphic = 0;
    missileSpeed = 0;
    animationId = 1;
    pose = 3;
}

// With anything but a single enemy as target, movement 3 becomes 0 while 1 and 2 pass unchanged.
// The stored field is not altered, so callers that want the effective movement have to ask here.
int32_t TOrvCBADataItem::GetMovement(bool targetsOneEnemy) const {
    return movement > 2 && !targetsOneEnemy ? 0 : movement;
}

void TOrvItemItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) {
    // The index is the id minus 41, so chunk 44 sets seedRaise[3]. Returning here keeps these ids
    // out of the default case, which would pass them to the base class.
    if (chunk >= 41 && chunk <= 46) {
        d.SetInt(&seedRaise[chunk - 41], 0);
        return;
    }
    switch (chunk) {
    case 1:
        d.SetString(&name, true);
        break;
    case 2:
        d.SetString(&description, true);
        break;
    case 3:
        d.SetByte(&type);
        break;
    case 5:
        d.SetInt(&price, 0);
        break;
    case 6:
        d.SetInt(&uses, 1);
        break;
    case 11:
        d.SetInt(&attackBonus, 0);
        break;
    case 12:
        d.SetInt(&defenceBonus, 0);
        break;
    case 13:
        d.SetInt(&spiritBonus, 0);
        break;
    case 14:
        d.SetInt(&agilityBonus, 0);
        break;
    case 15:
        d.SetByte(&twoHanded);
        break;
    case 16:
        d.SetInt(&attackSpCost, 0);
        break;
    case 17:
        d.SetInt(&hitRate, 90);
        break;
    case 18:
        d.SetInt(&criticalBonus, 0);
        break;
    case 20:
        d.SetInt(&animationId, 1);
        break;
    case 21:
        d.SetBool(&firstStrike, false);
        break;
    case 22:
        d.SetBool(&attacksTwice, false);
        break;
    case 23:
        d.SetBool(&attacksAll, false);
        break;
    case 24:
        d.SetBool(&ignoresEvasion, false);
        break;
    case 25:
        d.SetBool(&preventsCriticals, false);
        break;
    case 26:
        d.SetBool(&raisesEvasion, false);
        break;
    case 27:
        d.SetBool(&halvesSpCost, false);
        break;
    case 28:
        d.SetBool(&preventsTerrainDamage, false);
        break;
    case 29:
        d.SetBool(&cursed, false);
        break;
    case 31:
        d.SetByte(&medicineTarget);
        break;
    case 32:
        d.SetInt(&hpPercent, 0);
        break;
    case 33:
        d.SetInt(&hpAmount, 0);
        break;
    case 34:
        d.SetInt(&spPercent, 0);
        break;
    case 35:
        d.SetInt(&spAmount, 0);
        break;
    case 37:
        d.SetBool(&onlyOutsideBattle, false);
        break;
    case 38:
        d.SetBool(&onlyKnockedOut, false);
        break;
    case 51:
        d.SetByte(&skillAsAction);
        break;
    case 53:
        d.SetInt(&skillId, 1);
        break;
    case 55:
        d.SetInt(&switchId, 1);
        break;
    case 57:
        d.SetBool(&switchInMenu, true);
        break;
    case 58:
        d.SetBool(&switchInBattle, false);
        break;
    case 61:
        d.SetInt(&heroFlagCount, 0);
        break;
    case 62:
        // The length comes from heroFlagCount, so chunk 61 has to be processed before this one. A
        // negative count is passed on as 0.
        d.SetBlock(&heroFlags, std::max(heroFlagCount, 0));
        break;
    case 67:
        d.SetInt(&conditionChance, 0);
        break;
    case 68:
        d.SetInt(&conditionMode, 0);
        break;
    case 69:
        d.SetInt(&unread69, -1);
        break;
    case 70:
        d.SetList(&motions);
        break;
    case 71:
        d.SetBool(&invokesSkill, false);
        break;
    case 72:
        d.SetInt(&jobFlagCount, 0);
        break;
    case 73:
        // As with the hero list, the count from chunk 72 has to be in place first.
        d.SetBlock(&jobFlags, std::max(jobFlagCount, 0));
        break;
    case 75:
        d.SetInt(&missileArc, 0);
        break;
    case 76:
        d.SetInt(&missileMode, 0);
        break;
    default:
        // Ids without a case go to the base class, the one place here that needs the reading flag.
        // A new case above would hide the same id from it.
        TOrvFlagListsItem::GetVarData(chunk, d, reading);
        break;
    }
}

void TOrvItemItem::Clear() {
    name.clear();
    description.clear();
    type = itCommon;
    price = 0;
    uses = 1;
    attackBonus = defenceBonus = spiritBonus = agilityBonus = 0;
    twoHanded = 0;
    attackSpCost = 0;
    hitRate = 90;
    criticalBonus = 0;
    animationId = 1;
    firstStrike = attacksTwice = attacksAll = ignoresEvasion = false;
    preventsCriticals = raisesEvasion = halvesSpCost = preventsTerrainDamage = cursed = false;
    medicineTarget = 0;
    hpPercent = hpAmount = spPercent = spAmount = 0;
    onlyOutsideBattle = onlyKnockedOut = false;
    for (int32_t& v : seedRaise)
        v = 0;
    skillAsAction = 0;
    skillId = 1;
    switchId = 1;
    switchInMenu = true;
    switchInBattle = false;
    // Count and block are reset together because the block's length is taken from the count. The
    // job list below follows the same rule.
    ResizeCountedList(heroFlags, heroFlagCount, 0, 0);
    TOrvFlagListsItem::Clear();
    ResizeCountedList(jobFlags, jobFlagCount, 0, 0);
    conditionChance = 0;
    conditionMode = 0;
    unread69 = -1;
    ResetTable();
    invokesSkill = false;
    missileArc = 0;
    missileMode = 0;
}

int32_t TOrvItemItem::GetHeroFlag(int n) const {
    return CountedListEntry(heroFlags, heroFlagCount, n, 1);
}

int32_t TOrvItemItem::GetJobFlag(int n) const {
    return CountedListEntry(jobFlags, jobFlagCount, n, 1);
}

// A nonzero entry means yes, so an id past the end of a short list is allowed. Without a system
// record the hero list decides.
bool TOrvItemItem::AllowsHero(int32_t heroId, int32_t jobId) const {
    // Job ids start at 0 but entries at 1, so job 0 reads entry 1 and job 4 entry 5. The sum is
    // made in 64 bits because adding 1 to the largest int32_t would overflow.
    if (DbSystem && DbSystem->equipByJob != 0)
        return CountedListEntry(jobFlags, jobFlagCount, static_cast<int64_t>(jobId) + 1, 1) != 0;
    return GetHeroFlag(heroId) != 0;
}

// Relies on the equipment types being numbered 1 to 5 without a gap: itWeapon gives 0, itAccessory
// 4, itMedicine -1.
int32_t TOrvItemItem::GetEquipSlot() const {
    return type >= itWeapon && type <= itAccessory ? type - 1 : -1;
}

// Without attacksAll, modes 1 and 2 become 0, while mode 3 is returned as stored.
int32_t TOrvItemItem::GetMissileMode() const {
    return (missileMode == 1 || missileMode == 2) && !attacksAll ? 0 : missileMode;
}
