// Teleport destinations, one per map, and the escape point, kept in one list.
#pragma once

#include <cstdint>

#include "database/Catalog.h"

// One destination; the name is not stored.
class TOrvgTeleportItem : public TCatalogItem {
  public:
    explicit TOrvgTeleportItem(int32_t id) : TCatalogItem(id) { TOrvgTeleportItem::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    // 0 for an escape point that was never set.
    int32_t mapId = 0;
    int32_t x = 0;
    int32_t y = 0;
    // Arriving turns switchId on.
    bool setSwitch = false;
    int32_t switchId = 0;
};

// The escape point is the item with id 0, always first; the destinations follow by map id.
class TOrvgTeleport : public TCatalogOf<TOrvgTeleportItem> {
  public:
    TOrvgTeleport() { Reset(); }
    // Only the escape point, empty.
    void Reset();
    void LoadFromStream(TStream& s) override;

    TOrvgTeleportItem* GetEscapePoint() const { return Items(0); }
    // Null outside the list.
    TOrvgTeleportItem* GetByIndex(int pos) const { return Items(pos); }
    // Registering a map again replaces its destination; map ids below 1 are ignored, so that the
    // escape point stays first and is set only field by field.
    void SetDestination(int32_t mapId, int32_t x, int32_t y, bool setSwitch, int32_t switchId);
    // The other items keep their ids; the escape point is never removed.
    void Remove(int32_t mapId);

  private:
    void DeleteKeepingIds(int32_t id);
};

extern TOrvgTeleport* GameTeleports;
