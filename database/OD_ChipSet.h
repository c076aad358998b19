// Records of this table keep their id and name until their full chunk table is built.
#pragma once

#include "database/Catalog.h"
#include "database/StringTable.h"

class TOrvChipSetItem : public TCatalogItem {
public:
    explicit TOrvChipSetItem(int32_t id) : TCatalogItem(id) { TOrvChipSetItem::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool) override {
        if (chunk == 1) d.SetString(&name, true);
    }
    void Clear() override { name.clear(); }
};

class TOrvChipSet : public TCatalogOf<TOrvChipSetItem> {
public:
    TOrvChipSetItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::TileSetMissing); }
};
