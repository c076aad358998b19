/*
 * Maps tile ids to chip indexes and keeps a tile set's terrain and passability tables for those
 * chips. A tile lookup runs the id through TileIdToChipIndex and hands the index to a getter,
 * which checks its range. GetVarData moves the fields by chunk number, and the three Differs tests
 * tell it which tables still hold what Clear put there.
 */
#include "database/OD_ChipSet.h"

#include <algorithm>
#include <bit>

// The terrain table is stored as 16-bit little-endian entries and declared over the array itself.
static_assert(std::endian::native == std::endian::little);

// Below 3000 a chip covers 1000 ids, from 3000 and from 4000 it covers 50, and from 5000 each id
// has its own. So 2500 gives 2, 3120 gives 2 + 3 = 5, and 4150 gives 3 + 6 = 9.
int TileIdToChipIndex(int32_t tileId) {
    if (tileId < 3000) return tileId / 1000;
    if (tileId < 4000) return (tileId - 3000) / 50 + 3;
    if (tileId < 5000) return (tileId - 4000) / 50 + 6;
    if (tileId < 10000) return tileId - 5000 + 18;
    return std::min(tileId - 10000, kUpperChipCount - 1);
}

void TOrvChipSetItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) {
    switch (chunk) {
    case 1:
        d.SetString(&name, true);
        break;
    case 2:
        d.SetString(&graphicFile, true);
        break;
    case 3:
        if (reading || TerrainDiffers()) d.SetFixed(terrain, sizeof terrain);
        break;
    case 4:
        if (reading || LowerPassDiffers()) d.SetFixed(lowerPass, sizeof lowerPass);
        break;
    case 5:
        if (reading || UpperPassDiffers()) d.SetFixed(upperPass, sizeof upperPass);
        break;
    case 11:
        d.SetInt(&waterOrder, 0);
        break;
    case 12:
        d.SetInt(&waterSpeed, 0);
        break;
    }
}

void TOrvChipSetItem::Clear() {
    name.clear();
    graphicFile.clear();
    std::fill(std::begin(terrain), std::end(terrain), uint16_t{1});
    std::fill(std::begin(lowerPass), std::end(lowerPass), uint8_t{15});
    std::fill(std::begin(upperPass), std::end(upperPass), uint8_t{15});
    // 31 is the four side bits, 15, plus kPassStar, 16. UpperPassDiffers has to start at entry 1,
    // or a cleared table would count as changed.
    upperPass[0] = 31;
    waterOrder = 0;
    waterSpeed = 0;
}

int TOrvChipSetItem::GetTerrainOfChip(int index) const {
    return index < 0 || index >= kLowerChipCount ? 0 : terrain[index];
}

int TOrvChipSetItem::GetLowerPassOfChip(int index) const {
    return index < 0 || index >= kLowerChipCount ? 0 : lowerPass[index];
}

int TOrvChipSetItem::GetUpperPassOfChip(int index) const {
    return index < 0 || index >= kUpperChipCount ? 0 : upperPass[index];
}

bool TOrvChipSetItem::TerrainDiffers() const {
    return std::any_of(std::begin(terrain), std::end(terrain), [](uint16_t t) { return t != 1; });
}

bool TOrvChipSetItem::LowerPassDiffers() const {
    return std::any_of(std::begin(lowerPass), std::end(lowerPass), [](uint8_t p) { return p != 15; });
}

// Entry 0, the empty upper chip, is not compared.
bool TOrvChipSetItem::UpperPassDiffers() const {
    return std::any_of(std::begin(upperPass) + 1, std::end(upperPass), [](uint8_t p) { return p != 15; });
}
