// Common events: command lists that belong to no map, started automatically, run in parallel or called.
#pragma once

#include <cstdint>

#include "database/Catalog.h"
#include "database/OD_EventScript.h"
#include "database/StringTable.h"

class TOrvCommonEventItem : public TOrvBaseEventPageItem {
  public:
    enum : uint8_t { stAutoStart = 3, stParallel = 4, stCalled = 5 };

    explicit TOrvCommonEventItem(int32_t id) : TOrvBaseEventPageItem(id, 21, 22) {
        TOrvCommonEventItem::Clear();
    }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    // Any value but 3 and 4 is only called.
    uint8_t start = stCalled;
    bool switchCondition = false;
    int32_t switchId = 1;
};

class TOrvCommonEvent : public TCatalogOf<TOrvCommonEventItem> {
  public:
    TOrvCommonEventItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::CommonEventMissing); }
    TOrvCommonEventItem& Items(int pos) const {
        return CheckedItem(TCatalogOf::Items(pos), msg::CommonEventMissing);
    }
};
