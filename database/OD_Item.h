// Records of this table keep their id and name until their full chunk table is built.
#pragma once

#include "database/Catalog.h"
#include "database/StringTable.h"

class TOrvItemItem : public TCatalogItem {
public:
    explicit TOrvItemItem(int32_t id) : TCatalogItem(id) { TOrvItemItem::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool) override {
        if (chunk == 1) d.SetString(&name, true);
    }
    void Clear() override { name.clear(); }
};

class TOrvItem : public TCatalogOf<TOrvItemItem> {
public:
    TOrvItemItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::ItemMissing); }
};
