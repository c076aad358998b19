// This record keeps no field until their full chunk table is built.
#pragma once

#include "database/Catalog.h"
#include "database/StringTable.h"

class TOrvVocabulary : public TCatalogBaseItem {
public:
    TOrvVocabulary() { TOrvVocabulary::Clear(); }
    void GetVarData(int32_t, TCatalogVarData&, bool) override {}
};
