// The random map generator on maps read from arbitrary bytes. The input starts with 9 bytes: the party's
// x and y and the first vehicle's x and y (16-bit little-endian, signed), then a link between two terrain
// kinds; the map file follows.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "database/GameRandom.h"
#include "database/MapEditUtils.h"
#include "database/OD_Map.h"
#include "database/OD_MapTree.h"

namespace {

int16_t Int16At(const uint8_t* p) {
    return static_cast<int16_t>(p[0] | p[1] << 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kPrefix = 9;
    if (size < kPrefix) return 0;
    TOrvMap map(1);
    TMemoryStream s(std::vector<uint8_t>(data + kPrefix, data + size));
    try {
        map.LoadUnit(s);
    } catch (const Exception&) {
        return 0;
    }
    TOrvMapTree tree;
    tree.startPositions.Set(1, 1, Int16At(data + 4), Int16At(data + 6));
    tree.startPositions.Set(2, 1, map.width - 1, map.height);
    TAutoTileLinks links;
    if (data[8] != 0) links.Set(6 + data[8] % 12, 6 + (data[8] / 12) % 12);

    SeedRandom(size);
    TGeneratorTiles tiles = GetGeneratorTiles(map);
    Generate(map.upperLayer, kGenerateUpper, map.generatorType, tiles, tree, map.events, -1, -1, links);
    Generate(map.lowerLayer, kGenerateLower, map.generatorType, tiles, tree, map.events, Int16At(data),
             Int16At(data + 2), links);
    unsigned sum = 0;
    for (int32_t y = 0; y < map.lowerLayer.Height(); ++y)
        for (int32_t x = 0; x < map.lowerLayer.Width(); ++x)
            sum += static_cast<unsigned>(map.lowerLayer.GetTile(x, y) + map.upperLayer.GetTile(x, y));
    (void)sum;
    return 0;
}
