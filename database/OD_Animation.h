// Records of this table keep their id and name until their full chunk table is built.
#pragma once

#include "database/Catalog.h"
#include "database/StringTable.h"

class TOrvAnimationItem : public TCatalogItem {
public:
    explicit TOrvAnimationItem(int32_t id) : TCatalogItem(id) { TOrvAnimationItem::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool) override {
        if (chunk == 1) d.SetString(&name, true);
    }
    void Clear() override { name.clear(); }
};

class TOrvAnimation : public TCatalogOf<TOrvAnimationItem> {
public:
    TOrvAnimationItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::AnimationMissing); }
    TOrvAnimationItem& Items(int pos) const { return CheckedItem(TCatalogOf<TOrvAnimationItem>::Items(pos), msg::AnimationMissing); }
};
