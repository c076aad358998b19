// Records of this table keep their id and name until their full chunk table is built.
#pragma once

#include "database/Catalog.h"
#include "database/StringTable.h"

class TOrvSwitchItem : public TCatalogItem {
public:
    explicit TOrvSwitchItem(int32_t id) : TCatalogItem(id) { TOrvSwitchItem::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool) override {
        if (chunk == 1) d.SetString(&name, true);
    }
    void Clear() override { name.clear(); }
};

class TOrvSwitch : public TCatalogOf<TOrvSwitchItem> {
public:
    TOrvSwitchItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::SwitchMissing); }
};

class TOrvVariableItem : public TCatalogItem {
public:
    explicit TOrvVariableItem(int32_t id) : TCatalogItem(id) { TOrvVariableItem::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool) override {
        if (chunk == 1) d.SetString(&name, true);
    }
    void Clear() override { name.clear(); }
};

class TOrvVariable : public TCatalogOf<TOrvVariableItem> {
public:
    TOrvVariableItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::VariableMissing); }
};
