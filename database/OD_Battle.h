// This record keeps no field until their full chunk table is built.
#pragma once

#include "database/Catalog.h"
#include "database/StringTable.h"

class TOrvBattle : public TCatalogBaseItem {
public:
    TOrvBattle() { TOrvBattle::Clear(); }
    void GetVarData(int32_t, TCatalogVarData&, bool) override {}
};
