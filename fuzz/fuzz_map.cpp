// The map file reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "database/OD_ChipSet.h"
#include "database/OD_Map.h"

// Loads a map from the input, looks up its tiles in a tile set, counts the commands on its event
// pages and writes the map back to memory. The steps share one try block, so an Exception in any
// of them ends the run normally.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TOrvMap map(0);
    TMemoryStream s(std::vector<uint8_t>(data, data + size));
    try {
        map.LoadUnit(s);
        // Every cell through the tile set tables, and the corners wrapped.
        TOrvChipSetItem tileSet(1);
        // Unsigned, so that the running total may wrap without undefined overflow.
        unsigned sum = 0;
        for (const TOrvMapLayer* layer : {&map.lowerLayer, &map.upperLayer}) {
            // One cell beyond each edge: a layer 20 wide is read at x from -1 to 20.
            for (int32_t y = -1; y <= layer->Height(); ++y)
                for (int32_t x = -1; x <= layer->Width(); ++x) {
                    int32_t tile = layer->GetTile(x, y);
                    sum += static_cast<unsigned>(tileSet.GetTerrainOfTile(tile) +
                                                 tileSet.GetLowerPassOfTile(tile) +
                                                 tileSet.GetUpperPassOfTile(tile) + TileIdToTileKind(tile));
                }
        }
        for (int i = 0; i < map.events.Count(); ++i) {
            const TOrvEventItem& event = map.events.Items(i);
            for (int p = 0; p < event.pages.Count(); ++p)
                sum += static_cast<unsigned>(event.pages.Items(p).commands.Count());
        }
        TMemoryStream out;
        map.SaveUnit(out);
        (void)sum;
    } catch (const Exception&) {
    }
    return 0;
}
