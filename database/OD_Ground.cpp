/*
 * Binds the fields of terrains, attributes and conditions to numbered chunks and gives each field
 * its starting value. In all three record classes GetVarData picks the field for one chunk id and
 * passes its address, mostly with a default, to the TCatalogVarData helper, so no encoding is done
 * here. Clear sets the same defaults directly and also runs from the constructors, so a default
 * changed in one place has to be changed in the other. Conditions go a step further: id 1 gets
 * defaults of its own, and its loading ends by emptying two messages.
 */
#include "database/OD_Ground.h"

// The direction flag goes unused because each case only names a field and its default, and d does
// the transfer. Ids without a case, such as 8 or 10, touch no field. The ids are part of the
// stored data, so a field can be renamed but its number has to stay.
void TOrvGroundItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetString(&name, true);
        break;
    case 2:
        d.SetInt(&damage, 0);
        break;
    case 3:
        d.SetInt(&encounterRate, 100);
        break;
    case 4:
        d.SetString(&backdropFile, true);
        break;
    case 5:
        d.SetBool(&vehicle1Passes, false);
        break;
    case 6:
        d.SetBool(&vehicle2Passes, false);
        break;
    case 7:
        d.SetBool(&flyingPasses, true);
        break;
    case 9:
        d.SetBool(&flyingLands, true);
        break;
    case 11:
        // SetByte is given no default, so the starting depth of 0 comes from Clear and not from
        // this call.
        d.SetByte(&bushDepth);
        break;
    case 15:
        d.SetRecord(&stepSound);
        break;
    case 16:
        d.SetBool(&soundOnlyOnDamage, false);
        break;
    case 17:
        d.SetInt(&backgroundKind, 0);
        break;
    case 21:
        d.SetString(&frame1File, true);
        break;
    case 22:
        d.SetBool(&frame1ScrollH, false);
        break;
    case 23:
        d.SetBool(&frame1ScrollV, false);
        break;
    case 24:
        d.SetInt(&frame1SpeedH, 0);
        break;
    case 25:
        d.SetInt(&frame1SpeedV, 0);
        break;
    case 30:
        d.SetBool(&frame2On, false);
        break;
    case 31:
        d.SetString(&frame2File, true);
        break;
    case 32:
        d.SetBool(&frame2ScrollH, false);
        break;
    case 33:
        d.SetBool(&frame2ScrollV, false);
        break;
    case 34:
        d.SetInt(&frame2SpeedH, 0);
        break;
    case 35:
        d.SetInt(&frame2SpeedV, 0);
        break;
    case 40:
        d.SetInt(&specialStarts, 0);
        break;
    case 41:
        d.SetInt(&firstStrikeChance, 15);
        break;
    case 42:
        d.SetInt(&backAttackChance, 10);
        break;
    case 43:
        d.SetInt(&surroundChance, 10);
        break;
    case 44:
        d.SetInt(&surroundedChance, 5);
        break;
    case 45:
        d.SetInt(&unused45, 0);
        break;
    case 46:
        d.SetInt(&layout46, 120);
        break;
    case 47:
        d.SetInt(&layout47, 392);
        break;
    case 48:
        d.SetInt(&layout48, 16000);
        break;
    }
}

// Every field returns to the default that GetVarData names for it, for example 100 for
// encounterRate and true for both flying flags. A new field needs a line here too, else a record
// cleared for reuse would keep its old value.
void TOrvGroundItem::Clear() {
    name.clear();
    damage = 0;
    encounterRate = 100;
    backdropFile.clear();
    vehicle1Passes = vehicle2Passes = false;
    flyingPasses = flyingLands = true;
    bushDepth = 0;
    stepSound.Clear();
    soundOnlyOnDamage = false;
    backgroundKind = 0;
    frame1File.clear();
    frame1ScrollH = frame1ScrollV = false;
    frame1SpeedH = frame1SpeedV = 0;
    frame2On = false;
    frame2File.clear();
    frame2ScrollH = frame2ScrollV = false;
    frame2SpeedH = frame2SpeedV = 0;
    specialStarts = 0;
    firstStrikeChance = 15;
    backAttackChance = 10;
    surroundChance = 10;
    surroundedChance = 5;
    unused45 = 0;
    layout46 = 120;
    layout47 = 392;
    layout48 = 16000;
}

// Chunks 11 to 15 hold the five rates in rank order, so the id minus 11 is the index: chunk 13
// sets rates[2] with default 100. The range test keeps the index within 0 to 4 for both arrays.
void TOrvAttribItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    static constexpr int32_t kDefaults[5] = {300, 200, 100, 50, 0};
    if (chunk == 1)
        d.SetString(&name, true);
    else if (chunk == 2)
        d.SetByte(&kind);
    else if (chunk >= 11 && chunk <= 15)
        d.SetInt(&rates[chunk - 11], kDefaults[chunk - 11]);
}

// The rates repeat kDefaults in the same order, because that table is local to GetVarData.
void TOrvAttribItem::Clear() {
    name.clear();
    kind = 0;
    rates[0] = 300;
    rates[1] = 200;
    rates[2] = 100;
    rates[3] = 50;
    rates[4] = 0;
}

void TOrvStatusItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    static constexpr int32_t kHoldDefaults[5] = {100, 80, 60, 30, 0};
    // The hold chances are handled ahead of the switch since their index is computed: chunk 12
    // sets holdChances[1] with default 80.
    if (chunk >= 11 && chunk <= 15) {
        d.SetInt(&holdChances[chunk - 11], kHoldDefaults[chunk - 11]);
        return;
    }
    // The id has to be right before chunks are processed, since the defaults of chunks 3 and 4
    // depend on it.
    bool knockedOut = id == 1;
    switch (chunk) {
    case 1:
        d.SetString(&name, true);
        break;
    case 2:
        // No default is passed for this byte, nor for restriction below, although condition 1
        // starts with 1 in both; those starting values come from Clear.
        d.SetByte(&lasting);
        break;
    case 3:
        d.SetInt(&color, knockedOut ? 5 : 6);
        break;
    case 4:
        d.SetInt(&priority, knockedOut ? 100 : 50);
        break;
    case 5:
        d.SetByte(&restriction);
        break;
    case 21:
        d.SetInt(&recoveryTurns, 0);
        break;
    case 22:
        d.SetInt(&recoveryChance, 0);
        break;
    case 23:
        d.SetInt(&hitCureChance, 0);
        break;
    case 30:
        d.SetInt(&paramChange, 0);
        break;
    case 31:
        d.SetBool(&changesAttack, false);
        break;
    case 32:
        d.SetBool(&changesDefence, false);
        break;
    case 33:
        d.SetBool(&changesSpirit, false);
        break;
    case 34:
        d.SetBool(&changesAgility, false);
        break;
    case 35:
        d.SetInt(&hitRateLimit, 100);
        break;
    case 36:
        d.SetBool(&evadesAttacks, false);
        break;
    case 37:
        d.SetBool(&reflectsSkills, false);
        break;
    case 38:
        d.SetBool(&lockedEquipment, false);
        break;
    case 39:
        d.SetInt(&battlePose, 6);
        break;
    case 41:
        d.SetBool(&restrictsByAttack, false);
        break;
    case 42:
        d.SetInt(&attackInfluenceLimit, 0);
        break;
    case 43:
        d.SetBool(&restrictsBySpirit, false);
        break;
    case 44:
        d.SetInt(&spiritInfluenceLimit, 0);
        break;
    case 45:
        d.SetInt(&hpEffect, 0);
        break;
    case 46:
        d.SetInt(&spEffect, 0);
        break;
    case 51:
        d.SetString(&message51, true);
        break;
    case 52:
        d.SetString(&message52, true);
        break;
    case 53:
        d.SetString(&message53, true);
        break;
    case 54:
        d.SetString(&message54, true);
        break;
    case 55:
        d.SetString(&message55, true);
        break;
    case 61:
        d.SetInt(&hpTurnPercent, 0);
        break;
    case 62:
        d.SetInt(&hpTurnAmount, 0);
        break;
    case 63:
        d.SetInt(&hpMapSteps, 0);
        break;
    case 64:
        d.SetInt(&hpMapAmount, 0);
        break;
    case 65:
        d.SetInt(&spTurnPercent, 0);
        break;
    case 66:
        d.SetInt(&spTurnAmount, 0);
        break;
    case 67:
        d.SetInt(&spMapSteps, 0);
        break;
    case 68:
        d.SetInt(&spMapAmount, 0);
        break;
    }
}

// The ordinary values are set first and the block for id 1 then overrides four of them, so the
// order matters. The constructor can call this because the base class has received the id by then.
void TOrvStatusItem::Clear() {
    name.clear();
    lasting = 0;
    color = 6;
    priority = 50;
    restriction = 0;
    holdChances[0] = 100;
    holdChances[1] = 80;
    holdChances[2] = 60;
    holdChances[3] = 30;
    holdChances[4] = 0;
    recoveryTurns = recoveryChance = hitCureChance = 0;
    paramChange = 0;
    changesAttack = changesDefence = changesSpirit = changesAgility = false;
    hitRateLimit = 100;
    evadesAttacks = reflectsSkills = lockedEquipment = false;
    battlePose = 6;
    restrictsByAttack = restrictsBySpirit = false;
    attackInfluenceLimit = spiritInfluenceLimit = 0;
    hpEffect = spEffect = 0;
    message51.clear();
    message52.clear();
    message53.clear();
    message54.clear();
    message55.clear();
    hpTurnPercent = hpTurnAmount = hpMapSteps = hpMapAmount = 0;
    spTurnPercent = spTurnAmount = spMapSteps = spMapAmount = 0;
    // With these values condition 1 outlasts the battle and keeps its bearer from acting.
    if (id == 1) {
        lasting = 1;
        color = 5;
        priority = 100;
        restriction = 1;
    }
}

// The two messages are emptied after the base class has read the record, so any text stored for
// them is dropped; doing it earlier would let the stream fill them again.
void TOrvStatusItem::LoadFromStream(TStream& s) {
    TCatalogItem::LoadFromStream(s);
    if (id == 1) {
        message53.clear();
        message54.clear();
    }
}
