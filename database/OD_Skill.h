// Records of this table keep their id and name until their full chunk table is built.
#pragma once

#include "database/Catalog.h"
#include "database/StringTable.h"

class TOrvSkillItem : public TCatalogItem {
public:
    explicit TOrvSkillItem(int32_t id) : TCatalogItem(id) { TOrvSkillItem::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool) override {
        if (chunk == 1) d.SetString(&name, true);
    }
    void Clear() override { name.clear(); }
};

class TOrvSkill : public TCatalogOf<TOrvSkillItem> {
public:
    TOrvSkillItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::SkillMissing); }
};
