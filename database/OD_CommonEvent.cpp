/*
 * Handles chunks 1 and 11 to 13 for the event's own fields and passes other chunks to the base
 * page, which keeps the commands under 21 and 22; Clear resets both layers.
 */
#include "database/OD_CommonEvent.h"

void TOrvCommonEventItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) {
    switch (chunk) {
    case 1:
        d.SetString(&name, true);
        break;
    case 11:
        d.SetByte(&start);
        break;
    case 12:
        d.SetBool(&switchCondition, false);
        break;
    case 13:
        d.SetInt(&switchId, 1);
        break;
    default:
        TOrvBaseEventPageItem::GetVarData(chunk, d, reading);
        break;
    }
}

void TOrvCommonEventItem::Clear() {
    TOrvBaseEventPageItem::Clear();
    name.clear();
    start = stCalled;
    switchCondition = false;
    switchId = 1;
}
