// Job classes. While a hero has a job, the job's curves, ranks, options, battle character set,
// battle commands and learned skills replace the hero's own.
#pragma once

#include <cstdint>

#include "database/Catalog.h"
#include "database/OD_Common.h"
#include "database/StringTable.h"

// One skill a job learns at a level.
class TOrvJobLearningItem : public TOrvLearningItem {
  public:
    using TOrvLearningItem::TOrvLearningItem;
};

class TOrvJobLearning : public TCatalogOf<TOrvJobLearningItem> {};

class TOrvJobItem : public TOrvClassTraitsItem {
  public:
    explicit TOrvJobItem(int32_t id) : TOrvClassTraitsItem(id) { TOrvJobItem::Clear(); }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    std::string unread2;
    TOrvJobLearning skills;
};

class TOrvJob : public TCatalogOf<TOrvJobItem> {
  public:
    TOrvJobItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::JobMissing); }
};
