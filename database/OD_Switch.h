// Names of the game's switches and variables, one record per id; only the debug scene shows them.
#pragma once

#include <string>

#include "database/Catalog.h"
#include "database/StringTable.h"

class TOrvSwitchItem : public TCatalogItem {
  public:
    explicit TOrvSwitchItem(int32_t id) : TCatalogItem(id) { TOrvSwitchItem::Clear(); }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;
};

class TOrvSwitch : public TCatalogOf<TOrvSwitchItem> {
  public:
    TOrvSwitchItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::SwitchMissing); }
    // The name of the switch with this id; empty when the table has none, as in a gap of the ids.
    std::string NameById(int32_t id) const;
};

class TOrvVariableItem : public TCatalogItem {
  public:
    explicit TOrvVariableItem(int32_t id) : TCatalogItem(id) { TOrvVariableItem::Clear(); }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;
};

class TOrvVariable : public TCatalogOf<TOrvVariableItem> {
  public:
    TOrvVariableItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::VariableMissing); }
    // The name of the variable with this id; empty when the table has none.
    std::string NameById(int32_t id) const;
};
