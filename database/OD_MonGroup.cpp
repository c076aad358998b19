/*
 * Matches the stored chunks of monster groups, their members, battle event pages and triggers to
 * fields. GetVarData gets one chunk number at a time and hands the matching field to the catalog's
 * data object. The records nest: a group hands over its members and pages as lists, and a page
 * hands over its trigger as a record. Where GetVarData passes a default, Clear sets the same
 * value, and the two have to stay equal.
 */
#include "database/OD_MonGroup.h"

#include <algorithm>
#include <bit>

#include "database/OD_Common.h"

// The trigger's flags go through SetFixed in memory order. On a big-endian machine the two bytes
// would swap, and tfSwitch1, 0x0001, would turn into 0x0100, tfHeroTurn.
static_assert(std::endian::native == std::endian::little, "fixed blocks are stored little-endian");

void TOrvBattleEventTrigger::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    struct IntChunk {
        // A pointer to member rather than an address, so one constant table serves every trigger
        // object.
        int32_t TOrvBattleEventTrigger::*field;
        int32_t def;
    };
    // The place in the table is the chunk number minus 2: switch1Id at 0 is chunk 2, commandId at
    // 21 is chunk 23. Inserting or moving an entry would shift the chunks after it, so new ones go
    // at the end.
    static constexpr IntChunk kInts[] = {
        {&TOrvBattleEventTrigger::switch1Id, 1},         {&TOrvBattleEventTrigger::switch2Id, 1},
        {&TOrvBattleEventTrigger::variableId, 1},        {&TOrvBattleEventTrigger::variableValue, 0},
        {&TOrvBattleEventTrigger::turnInterval, 0},      {&TOrvBattleEventTrigger::turn, 0},
        {&TOrvBattleEventTrigger::exhaustionMin, 0},     {&TOrvBattleEventTrigger::exhaustionMax, 100},
        {&TOrvBattleEventTrigger::enemyHpPosition, 0},   {&TOrvBattleEventTrigger::enemyHpMin, 0},
        {&TOrvBattleEventTrigger::enemyHpMax, 100},      {&TOrvBattleEventTrigger::heroHpId, 1},
        {&TOrvBattleEventTrigger::heroHpMin, 0},         {&TOrvBattleEventTrigger::heroHpMax, 100},
        {&TOrvBattleEventTrigger::enemyTurnPosition, 0}, {&TOrvBattleEventTrigger::enemyTurnInterval, 0},
        {&TOrvBattleEventTrigger::enemyTurn, 0},         {&TOrvBattleEventTrigger::heroTurnId, 1},
        {&TOrvBattleEventTrigger::heroTurnInterval, 0},  {&TOrvBattleEventTrigger::heroTurn, 0},
        {&TOrvBattleEventTrigger::heroCommandId, 1},     {&TOrvBattleEventTrigger::commandId, 1},
    };
    if (chunk == 1) {
        d.SetFixed(&flags, sizeof(flags));
    } else if (chunk >= 2 && chunk < 2 + static_cast<int32_t>(std::size(kInts))) {
        const IntChunk& c = kInts[chunk - 2];
        d.SetInt(&(this->*c.field), c.def);
    }
}

void TOrvBattleEventTrigger::Clear() {
    flags = 0;
    switch1Id = switch2Id = variableId = 1;
    variableValue = 0;
    turnInterval = turn = 0;
    exhaustionMin = 0;
    exhaustionMax = 100;
    enemyHpPosition = enemyHpMin = 0;
    enemyHpMax = 100;
    heroHpId = 1;
    heroHpMin = 0;
    heroHpMax = 100;
    enemyTurnPosition = enemyTurnInterval = enemyTurn = 0;
    heroTurnId = 1;
    heroTurnInterval = heroTurn = 0;
    heroCommandId = commandId = 1;
}

void TOrvBattleEventPageItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) {
    // The trigger takes chunk 2 before the base page sees it; every other number is passed on.
    if (chunk == 2)
        d.SetRecord(&trigger);
    else
        TOrvBaseEventPageItem::GetVarData(chunk, d, reading);
}

void TOrvBattleEventPageItem::Clear() {
    trigger.Clear();
    TOrvBaseEventPageItem::Clear();
}

void TOrvMonGroupMonsterItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetInt(&monsterId, 1);
        break;
    case 2:
        d.SetInt(&x, 0);
        break;
    case 3:
        d.SetInt(&y, 0);
        break;
    case 4:
        d.SetBool(&hidden, false);
        break;
    }
}

void TOrvMonGroupMonsterItem::Clear() {
    monsterId = 1;
    x = y = 0;
    hidden = false;
}

void TOrvMonGroupItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetString(&name, true);
        break;
    case 2:
        d.SetList(&members);
        break;
    case 3:
        d.SetInt(&autoPlacement, 0);
        break;
    case 4:
        d.SetInt(&terrainCount, 0);
        break;
    case 5:
        // The length comes from terrainCount, so chunk 4 has to be handled before this one. A
        // negative count is treated as 0.
        d.SetBlock(&terrains, std::max(terrainCount, 0));
        break;
    case 6:
        d.SetBool(&randomPresence, false);
        break;
    case 11:
        d.SetList(&pages);
        break;
    }
}

void TOrvMonGroupItem::Clear() {
    name.clear();
    members.Clear();
    autoPlacement = 0;
    terrainCount = 0;
    terrains.Resize(0);
    randomPresence = false;
    // A cleared group gets one default page, while its member list stays empty.
    pages.SetDefaults();
}

// The last argument is the fallback: with a count of 3, entry 4 gives 1.
int32_t TOrvMonGroupItem::GetTerrainFlag(int n) const {
    return CountedListEntry(terrains, terrainCount, n, 1);
}
