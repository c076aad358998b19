/*
 * Attaches a tile set renderer and a character sheet cache to a map through its graphics slot,
 * either by the installed maker or, for a map without them, on first access.
 */
#include "engine/GR_MapGraphics.h"

namespace {
TOrvMapSheets& SheetsOf(TOrvMap& map) {
    if (!map.Graphics()) map.SetGraphics(std::make_unique<TOrvMapSheets>());
    // The only maker there is.
    return static_cast<TOrvMapSheets&>(*map.Graphics());
}
} // namespace

void TOrvMapSheets::SetChipSet(const TOrvChipSetItem* tileSet) {
    chipSet.SetChipSet(tileSet);
}

void TOrvMapSheets::PreloadEventGraphics(TOrvEvent& events) {
    // The usage marks must go before the loop: the loop acquires the sheets that the event pages
    // name, and the purge at scope end drops those left unused.
    charSet.ClearUsage();
    // The unused sheets go even when a sheet fails to load.
    struct Purge {
        TOrvCharSetGraphic& cache;
        ~Purge() { cache.Purge(); }
    } purge{charSet};
    for (int i = 0; i < events.Count(); ++i) {
        TOrvEventItem& event = events.Items(i);
        for (int j = 0; j < event.pages.Count(); ++j) {
            const std::string& file = event.pages.Items(j).charGraphic;
            if (!file.empty()) charSet.Acquire(file);
        }
    }
}

void InstallMapGraphics() {
    MapGraphicsMaker = []() -> std::unique_ptr<TOrvMapGraphics> { return std::make_unique<TOrvMapSheets>(); };
}

TOrvChipSetGraphic& ChipSetGraphicOf(TOrvMap& map) {
    return SheetsOf(map).chipSet;
}

TOrvCharSetGraphic& CharSetGraphicOf(TOrvMap& map) {
    return SheetsOf(map).charSet;
}
