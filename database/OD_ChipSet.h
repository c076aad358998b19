// Tile sets: the graphic a map is drawn from, and the terrain and passability of every chip.
#pragma once

#include <cstdint>
#include <string>

#include "database/Catalog.h"
#include "database/StringTable.h"

constexpr int kLowerChipCount = 162;
constexpr int kUpperChipCount = 144;

// Chip index of a map tile id: 0..161 for lower-layer ids, 0..143 for upper-layer ids (10000 on).
// Ids outside the known ranges may give indexes outside the tables; the getters answer 0 there.
int TileIdToChipIndex(int32_t tileId);

// Side bits of a passability byte and the flags beside them.
enum : uint8_t {
    kPassBottom = 0x01,
    kPassLeft = 0x02,
    kPassRight = 0x04,
    kPassTop = 0x08,
    kPassStar = 0x10,
    kPassEdge = 0x20,
    kPassCounter = 0x40,
};

class TOrvChipSetItem : public TCatalogItem {
  public:
    explicit TOrvChipSetItem(int32_t id) : TCatalogItem(id) { TOrvChipSetItem::Clear(); }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;
    // The flag tables are written only while they differ from their defaults.
    int32_t ChunkLayout() const override { return -1; }

    int GetTerrainOfChip(int index) const;
    int GetLowerPassOfChip(int index) const;
    int GetUpperPassOfChip(int index) const;
    int GetTerrainOfTile(int32_t tileId) const { return GetTerrainOfChip(TileIdToChipIndex(tileId)); }
    int GetLowerPassOfTile(int32_t tileId) const { return GetLowerPassOfChip(TileIdToChipIndex(tileId)); }
    int GetUpperPassOfTile(int32_t tileId) const { return GetUpperPassOfChip(TileIdToChipIndex(tileId)); }

    // Whether a table differs from its cleared state; tables that do not are left out of a save.
    bool TerrainDiffers() const;
    bool LowerPassDiffers() const;
    bool UpperPassDiffers() const;

    // In "ChipSet".
    std::string graphicFile;
    uint16_t terrain[kLowerChipCount];
    uint8_t lowerPass[kLowerChipCount];
    uint8_t upperPass[kUpperChipCount];
    // 0 cycles the water frames 1, 2, 3, 2; otherwise 1, 2, 3.
    int32_t waterOrder = 0;
    // 0 advances every 24 frames, otherwise every 12.
    int32_t waterSpeed = 0;
};

class TOrvChipSet : public TCatalogOf<TOrvChipSetItem> {
  public:
    TOrvChipSetItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::TileSetMissing); }
};
