#include "database/OD_Job.h"

#include <algorithm>
#include <bit>

static_assert(std::endian::native == std::endian::little, "fixed blocks are stored little-endian");

void TOrvJobItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetString(&name, true);
        break;
    case 2:
        d.SetString(&unread2, true);
        break;
    case 21:
        d.SetBool(&twoWeapons, false);
        break;
    case 22:
        d.SetBool(&equipmentFixed, false);
        break;
    case 23:
        d.SetBool(&autoBattle, false);
        break;
    case 24:
        d.SetBool(&strongDefence, false);
        break;
    case 31:
        d.SetFixed(parameters, sizeof(parameters));
        break;
    case 41:
        d.SetInt(&expBase, 300);
        break;
    case 42:
        d.SetInt(&expIncrease, 300);
        break;
    case 43:
        d.SetInt(&expCorrection, 0);
        break;
    case 62:
        d.SetInt(&battleCharacterSet, 1);
        break;
    case 63:
        d.SetList(&skills);
        break;
    case 71:
        d.SetInt(&conditionRankCount, 0);
        break;
    case 72:
        d.SetBlock(&conditionRanks, std::max(conditionRankCount, 0));
        break;
    case 73:
        d.SetInt(&attributeRankCount, 0);
        break;
    case 74:
        d.SetBlock(&attributeRanks, std::max(attributeRankCount, 0));
        break;
    case 80:
        d.SetFixed(battleCommands, sizeof(battleCommands));
        break;
    }
}

void TOrvJobItem::Clear() {
    name.clear();
    unread2.clear();
    twoWeapons = false;
    equipmentFixed = false;
    autoBattle = false;
    strongDefence = false;
    ResetCurves(parameters);
    expBase = 300;
    expIncrease = 300;
    expCorrection = 0;
    battleCharacterSet = 1;
    skills.Clear();
    ResizeCountedList(conditionRanks, conditionRankCount, 0, kDefaultRank);
    ResizeCountedList(attributeRanks, attributeRankCount, 0, kDefaultRank);
    ResetBattleCommands(battleCommands);
}

void TOrvJobItem::SaveToStream(TStream& s) {
    ShortenConditionAndAttributeLists(conditionRanks, conditionRankCount, kDefaultRank, attributeRanks,
                                      attributeRankCount, kDefaultRank);
    TCatalogItem::SaveToStream(s);
}

int32_t TOrvJobItem::GetParameter(int p, int level) const {
    return GetCurveValue(parameters, p, level);
}

void TOrvJobItem::SetParameter(int p, int level, int32_t value) {
    SetCurveValue(parameters, p, level, value);
}

int32_t TOrvJobItem::GetBattleCommand(int i) const {
    return BattleCommandOfSlot(battleCommands, i);
}

int32_t TOrvJobItem::GetConditionRank(int n) const {
    return CountedListEntry(conditionRanks, conditionRankCount, n, kDefaultRank);
}

int32_t TOrvJobItem::GetAttributeRank(int n) const {
    return CountedListEntry(attributeRanks, attributeRankCount, n, kDefaultRank);
}

void TOrvJobItem::SetConditionRankCount(int n) {
    ResizeCountedList(conditionRanks, conditionRankCount, n, kDefaultRank);
}

void TOrvJobItem::SetAttributeRankCount(int n) {
    ResizeCountedList(attributeRanks, attributeRankCount, n, kDefaultRank);
}
