// Monster groups: the troop a battle is fought against, where it is met, and its battle event pages.
#pragma once

#include <cstdint>

#include "database/Catalog.h"
#include "database/OD_EventScript.h"
#include "database/StringTable.h"

// The start condition of a battle event page. Each set bit adds a test; no bit set never starts.
class TOrvBattleEventTrigger : public TCatalogBaseItem {
  public:
    enum : uint16_t {
        tfSwitch1 = 0x0001,
        tfSwitch2 = 0x0002,
        tfVariable = 0x0004,
        tfTurn = 0x0008,
        tfPartyExhaustion = 0x0010,
        tfEnemyHp = 0x0020,
        tfHeroHp = 0x0040,
        tfEnemyTurn = 0x0080,
        tfHeroTurn = 0x0100,
        tfHeroCommand = 0x0200,
    };

    TOrvBattleEventTrigger() { TOrvBattleEventTrigger::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    // Stored as a 16-bit little-endian fixed block.
    uint16_t flags = 0;
    int32_t switch1Id = 1;
    int32_t switch2Id = 1;
    int32_t variableId = 1;
    int32_t variableValue = 0;
    int32_t turnInterval = 0;
    int32_t turn = 0;
    int32_t exhaustionMin = 0;
    int32_t exhaustionMax = 100;
    // Troop positions are 0-based.
    int32_t enemyHpPosition = 0;
    int32_t enemyHpMin = 0;
    int32_t enemyHpMax = 100;
    int32_t heroHpId = 1;
    int32_t heroHpMin = 0;
    int32_t heroHpMax = 100;
    int32_t enemyTurnPosition = 0;
    int32_t enemyTurnInterval = 0;
    int32_t enemyTurn = 0;
    int32_t heroTurnId = 1;
    int32_t heroTurnInterval = 0;
    int32_t heroTurn = 0;
    int32_t heroCommandId = 1;
    int32_t commandId = 1;
};

// A battle event page; its name is not stored.
class TOrvBattleEventPageItem : public TOrvBaseEventPageItem {
  public:
    explicit TOrvBattleEventPageItem(int32_t id) : TOrvBaseEventPageItem(id, 11, 12) {
        TOrvBattleEventPageItem::Clear();
    }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    TOrvBattleEventTrigger trigger;
};

// Pages are tried in ascending id order.
class TOrvBattleEventPage : public TCatalogOf<TOrvBattleEventPageItem> {
  public:
    // Page 1 in its default state, made when the list is first used.
    void SetDefaults() { DeferDefaults(); }

  protected:
    void MakeDefaults() override { GetOrCreate(1); }
};

// One member of a group; the name is not stored.
class TOrvMonGroupMonsterItem : public TCatalogItem {
  public:
    explicit TOrvMonGroupMonsterItem(int32_t id) : TCatalogItem(id) { TOrvMonGroupMonsterItem::Clear(); }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    int32_t monsterId = 1;
    // Centre of the member on the 320x240 screen.
    int32_t x = 0;
    int32_t y = 0;
    // Absent until an event command reveals it.
    bool hidden = false;
};

class TOrvMonGroupMonster : public TCatalogOf<TOrvMonGroupMonsterItem> {};

class TOrvMonGroupItem : public TCatalogItem {
  public:
    explicit TOrvMonGroupItem(int32_t id) : TCatalogItem(id) { TOrvMonGroupItem::Clear(); }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    // Entry n (1-based) of the terrain list; 1 outside the count or the loaded block, so that a group
    // without a list is met everywhere.
    int32_t GetTerrainFlag(int n) const;

    TOrvMonGroupMonster members;
    // Nonzero: the battle layout places the members instead of their own positions.
    int32_t autoPlacement = 0;
    int32_t terrainCount = 0;
    TCatalogBlock terrains;
    // Members after the first present one appear with a chance of 9 in 15.
    bool randomPresence = false;
    TOrvBattleEventPage pages;
};

class TOrvMonGroup : public TCatalogOf<TOrvMonGroupItem> {
  public:
    TOrvMonGroupItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::MonsterGroupMissing); }
};
