// Records of this table keep their id and name until their full chunk table is built.
#pragma once

#include "database/Catalog.h"
#include "database/StringTable.h"

class TOrvCommonEventItem : public TCatalogItem {
public:
    explicit TOrvCommonEventItem(int32_t id) : TCatalogItem(id) { TOrvCommonEventItem::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool) override {
        if (chunk == 1) d.SetString(&name, true);
    }
    void Clear() override { name.clear(); }
};

class TOrvCommonEvent : public TCatalogOf<TOrvCommonEventItem> {
public:
    TOrvCommonEventItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::CommonEventMissing); }
    TOrvCommonEventItem& Items(int pos) const { return CheckedItem(TCatalogOf<TOrvCommonEventItem>::Items(pos), msg::CommonEventMissing); }
};
