// Records of this table keep their id and name until their full chunk table is built.
#pragma once

#include "database/Catalog.h"
#include "database/StringTable.h"

class TOrvGroundItem : public TCatalogItem {
public:
    explicit TOrvGroundItem(int32_t id) : TCatalogItem(id) { TOrvGroundItem::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool) override {
        if (chunk == 1) d.SetString(&name, true);
    }
    void Clear() override { name.clear(); }
};

class TOrvGround : public TCatalogOf<TOrvGroundItem> {
public:
    TOrvGroundItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::TerrainMissing); }
};

class TOrvAttribItem : public TCatalogItem {
public:
    explicit TOrvAttribItem(int32_t id) : TCatalogItem(id) { TOrvAttribItem::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool) override {
        if (chunk == 1) d.SetString(&name, true);
    }
    void Clear() override { name.clear(); }
};

class TOrvAttrib : public TCatalogOf<TOrvAttribItem> {
public:
    TOrvAttribItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::AttributeMissing); }
};

class TOrvStatusItem : public TCatalogItem {
public:
    explicit TOrvStatusItem(int32_t id) : TCatalogItem(id) { TOrvStatusItem::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool) override {
        if (chunk == 1) d.SetString(&name, true);
    }
    void Clear() override { name.clear(); }
};

class TOrvStatus : public TCatalogOf<TOrvStatusItem> {
public:
    TOrvStatusItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::ConditionMissing); }
};
