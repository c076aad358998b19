// The events of a map: position, pages with their start condition, look, movement, trigger and commands.
#pragma once

#include <cstdint>
#include <string>

#include "database/Catalog.h"
#include "database/OD_EventScript.h"
#include "database/StringTable.h"

// The start condition of a page; every test whose flag is set must hold.
class TOrvEventCondition : public TCatalogBaseItem {
  public:
    enum : uint8_t {
        cfSwitch1 = 0x01,
        cfSwitch2 = 0x02,
        cfVariable = 0x04,
        cfItem = 0x08,
        cfHero = 0x10,
        cfTimer1 = 0x20,
        cfTimer2 = 0x40,
    };

    TOrvEventCondition() { TOrvEventCondition::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    uint8_t flags = 0;
    int32_t switch1Id = 1;
    int32_t switch2Id = 1;
    int32_t variableId = 1;
    int32_t compareValue = 0;
    int32_t itemId = 1;
    int32_t heroId = 1;
    int32_t timer1Seconds = 0;
    int32_t timer2Seconds = 0;
    // 0 equal, 1 greater or equal, 2 less or equal, 3 greater, 4 less, 5 not equal.
    int32_t compareOperator = 1;
};

class TOrvEventPageItem : public TOrvBaseEventPageItem {
  public:
    explicit TOrvEventPageItem(int32_t id) : TOrvBaseEventPageItem(id, 51, 52) { TOrvEventPageItem::Clear(); }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    TOrvEventCondition condition;
    // In "CharSet"; empty draws the upper-layer tile graphicIndex instead.
    std::string charGraphic;
    int32_t graphicIndex = 0;
    // 0 up, 1 right, 2 down, 3 left.
    uint8_t direction = 2;
    int32_t pattern = 1;
    uint8_t semiTransparent = 0;
    // 0 none, 1 random, 2 up and down, 3 left and right, 4 toward the party, 5 away, 6 own route.
    uint8_t moveType = 0;
    int32_t moveFrequency = 3;
    // 0 decision key, 1 touched by the party, 2 collision, 3 automatic start, 4 parallel process.
    uint8_t trigger = 0;
    // 0 below the party, 1 on its level, 2 above.
    uint8_t layer = 0;
    uint8_t noOverlap = 0;
    uint8_t animationType = 0;
    int32_t moveSpeed = 3;
    TOrvMoveRoute route;
};

class TOrvEventPage : public TCatalogOf<TOrvEventPageItem> {
  public:
    // Page 1 in its default state, made when the list is first used.
    void SetDefaults() { DeferDefaults(); }
    TOrvEventPageItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::EventPageMissing); }
    TOrvEventPageItem& Items(int pos) const {
        return CheckedItem(TCatalogOf<TOrvEventPageItem>::Items(pos), msg::EventPageMissing);
    }

  protected:
    void MakeDefaults() override { GetOrCreate(1); }
};

class TOrvEventItem : public TCatalogItem {
  public:
    explicit TOrvEventItem(int32_t id) : TCatalogItem(id) { TOrvEventItem::Clear(); }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    int32_t x = 0;
    int32_t y = 0;
    TOrvEventPage pages;
};

class TOrvEvent : public TCatalogOf<TOrvEventItem> {
  public:
    TOrvEventItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::EventMissing); }
    TOrvEventItem& Items(int pos) const {
        return CheckedItem(TCatalogOf<TOrvEventItem>::Items(pos), msg::EventMissing);
    }
};
