#include "state/OGD_Teleport.h"

TOrvgTeleport* GameTeleports = nullptr;

void TOrvgTeleportItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetInt(&mapId, 0);
        break;
    case 2:
        d.SetInt(&x, 0);
        break;
    case 3:
        d.SetInt(&y, 0);
        break;
    case 4:
        d.SetBool(&setSwitch, false);
        break;
    case 5:
        d.SetInt(&switchId, 0);
        break;
    }
}

void TOrvgTeleportItem::Clear() {
    mapId = x = y = switchId = 0;
    setSwitch = false;
}

void TOrvgTeleport::Reset() {
    Clear();
    GetOrCreate(0);
}

void TOrvgTeleport::LoadFromStream(TStream& s) {
    TCatalogOf::LoadFromStream(s);
    GetOrCreate(0);
    // Map ids are positive; an item below 0 from a save would push the escape point off position 0.
    while (Items(0)->id < 0)
        DeleteKeepingIds(Items(0)->id);
}

void TOrvgTeleport::SetDestination(int32_t mapId, int32_t x, int32_t y, bool setSwitch, int32_t switchId) {
    if (mapId < 1) return;
    TOrvgTeleportItem* item = GetOrCreate(mapId);
    item->mapId = mapId;
    item->x = x;
    item->y = y;
    item->setSwitch = setSwitch;
    item->switchId = switchId;
}

void TOrvgTeleport::Remove(int32_t mapId) {
    if (mapId >= 1) DeleteKeepingIds(mapId);
}

void TOrvgTeleport::DeleteKeepingIds(int32_t id) {
    for (int pos = 0; pos < Count(); ++pos) {
        if (Items(pos)->id != id) continue;
        Delete(id);
        // The list's delete renumbers the items after the gap; destinations are keyed by map id.
        for (int p = pos; p < Count(); ++p)
            Items(p)->SetId(Items(p)->id + 1);
        return;
    }
}
