/*
 * Stores switch and variable records as a single name in chunk 1 and looks names up by id; other
 * chunk numbers are ignored.
 */
#include "database/OD_Switch.h"

void TOrvSwitchItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    if (chunk == 1) d.SetString(&name, true);
}

void TOrvSwitchItem::Clear() {
    name.clear();
}

std::string TOrvSwitch::NameById(int32_t id) const {
    const TOrvSwitchItem* item = Find(id);
    // The name is returned by value, so later changes to the record don't reach the caller.
    return item ? item->name : std::string();
}

void TOrvVariableItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    if (chunk == 1) d.SetString(&name, true);
}

void TOrvVariableItem::Clear() {
    name.clear();
}

std::string TOrvVariable::NameById(int32_t id) const {
    const TOrvVariableItem* item = Find(id);
    return item ? item->name : std::string();
}
