// Records of this table keep their id and name until their full chunk table is built.
#pragma once

#include "database/Catalog.h"
#include "database/StringTable.h"

class TOrvAnimation2Item : public TCatalogItem {
public:
    explicit TOrvAnimation2Item(int32_t id) : TCatalogItem(id) { TOrvAnimation2Item::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool) override {
        if (chunk == 1) d.SetString(&name, true);
    }
    void Clear() override { name.clear(); }
};

class TOrvAnimation2 : public TCatalogOf<TOrvAnimation2Item> {
public:
    TOrvAnimation2Item& ById(int32_t id) const { return CheckedItem(Find(id), msg::AnimationMissing); }
    TOrvAnimation2Item& Items(int pos) const { return CheckedItem(TCatalogOf<TOrvAnimation2Item>::Items(pos), msg::AnimationMissing); }
};
