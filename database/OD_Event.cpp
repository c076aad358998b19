/*
 * Describes map events as nested records: an event holds a list of pages, and a page holds its
 * start condition, its move route and the commands of its base class. GetVarData hands the field
 * that matches a chunk number to the transfer object, using SetRecord and SetList for the nested
 * parts. Clear works down the same tree, and the numbers it sets match the defaults passed to
 * SetInt.
 */
#include "database/OD_Event.h"

void TOrvEventCondition::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetByte(&flags);
        break;
    case 2:
        d.SetInt(&switch1Id, 1);
        break;
    case 3:
        d.SetInt(&switch2Id, 1);
        break;
    case 4:
        d.SetInt(&variableId, 1);
        break;
    case 5:
        d.SetInt(&compareValue, 0);
        break;
    case 6:
        d.SetInt(&itemId, 1);
        break;
    case 7:
        d.SetInt(&heroId, 1);
        break;
    case 8:
        d.SetInt(&timer1Seconds, 0);
        break;
    case 9:
        d.SetInt(&timer2Seconds, 0);
        break;
    case 10:
        d.SetInt(&compareOperator, 1);
        break;
    }
}

void TOrvEventCondition::Clear() {
    // With no flag set no test applies, so the ids of 1 below matter only once a flag turns their
    // test on.
    flags = 0;
    switch1Id = switch2Id = variableId = 1;
    compareValue = 0;
    itemId = heroId = 1;
    timer1Seconds = timer2Seconds = 0;
    compareOperator = 1;
}

void TOrvEventPageItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) {
    switch (chunk) {
    case 2:
        d.SetRecord(&condition);
        break;
    case 21:
        d.SetString(&charGraphic, true);
        break;
    case 22:
        d.SetInt(&graphicIndex, 0);
        break;
    case 23:
        d.SetByte(&direction);
        break;
    case 24:
        d.SetInt(&pattern, 1);
        break;
    case 25:
        d.SetByte(&semiTransparent);
        break;
    case 31:
        d.SetByte(&moveType);
        break;
    case 32:
        d.SetInt(&moveFrequency, 3);
        break;
    case 33:
        d.SetByte(&trigger);
        break;
    case 34:
        d.SetByte(&layer);
        break;
    case 35:
        d.SetByte(&noOverlap);
        break;
    case 36:
        d.SetByte(&animationType);
        break;
    case 37:
        d.SetInt(&moveSpeed, 3);
        break;
    case 41:
        d.SetRecord(&route);
        break;
    default:
        // Chunks 51 and 52, which the constructor gives to the base class for the command data,
        // are handled there.
        TOrvBaseEventPageItem::GetVarData(chunk, d, reading);
        break;
    }
}

void TOrvEventPageItem::Clear() {
    condition.Clear();
    charGraphic.clear();
    graphicIndex = 0;
    direction = 2;
    pattern = 1;
    semiTransparent = 0;
    moveType = 0;
    moveFrequency = 3;
    trigger = layer = noOverlap = animationType = 0;
    moveSpeed = 3;
    route.Clear();
    TOrvBaseEventPageItem::Clear();
}

void TOrvEventItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetString(&name, true);
        break;
    case 2:
        d.SetInt(&x, 0);
        break;
    case 3:
        d.SetInt(&y, 0);
        break;
    case 5:
        d.SetList(&pages);
        break;
    }
}

void TOrvEventItem::Clear() {
    name.clear();
    x = y = 0;
    // Page 1 is only noted here and made when the list is first used, so clearing an event builds
    // no page.
    pages.SetDefaults();
}
