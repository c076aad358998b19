// Seeds for the random map generator: generated maps of every layout, each behind the 9-byte prefix of
// party and vehicle positions and a terrain link.
#include <string>
#include <vector>

#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/MapWriter.h"

namespace {

// Writes four generated maps, one for each layout type from 0 to 3, then two with unusual sizes
// and positions. GeneratedMap sets up the size, type and 18 generator tiles, main adjusts the map,
// and WithPrefix puts the four positions, low byte first, and the link byte ahead of the map's
// bytes.
std::vector<uint8_t> WithPrefix(int16_t partyX, int16_t partyY, int16_t vehicleX, int16_t vehicleY,
                                uint8_t link, const std::vector<uint8_t>& map) {
    std::vector<uint8_t> out;
    for (int16_t v : {partyX, partyY, vehicleX, vehicleY}) {
        out.push_back(static_cast<uint8_t>(v));
        // Made unsigned before the shift, so a negative position keeps its two's complement bytes:
        // -3 is 0xFFFD and gives FD, then FF.
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
    out.push_back(link);
    out.insert(out.end(), map.begin(), map.end());
    return out;
}

void GeneratedMap(TOrvMap& map, int32_t w, int32_t h, int32_t type) {
    writer::InitMap(map, w, h);
    map.generated = true;
    map.generatorType = type;
    const uint16_t tiles[18] = {4000,  5002,  5003,  5004,  4050,  5006,  10006, 10007, 10008,
                                10009, 10010, 10011, 10012, 10013, 10014, 10015, 10016, 10017};
    for (int n = 0; n < 18; ++n)
        map.SetGeneratorTile(n, tiles[n]);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string dir = std::string(argv[1]) + "/";

    for (int32_t type = 0; type < 4; ++type) {
        TOrvMap map(1);
        GeneratedMap(map, 24, 18, type);
        // Widening runs 0, 1, 0, 1 and tall walls true, true, false, false, so the four layouts
        // cover each pairing once.
        map.corridorWidening = type % 2;
        map.tallWalls = type < 2;
        writer::AddEvent(map, "A", 0, 0);
        writer::AddEvent(map, "B", 12, 9);
        // The last tile of a 24 by 18 map, counted from 0.
        writer::AddEvent(map, "C", 23, 17);
        writer::WriteBytes(dir + "layout" + std::to_string(type) + ".bin",
                           WithPrefix(5, 6, 3, 3, static_cast<uint8_t>(type), writer::MapBytes(map)));
    }

    TOrvMap water(1);
    GeneratedMap(water, 16, 16, 1);
    water.SetGeneratorTile(0, 2000);
    water.SetGeneratorTile(3, 0);
    water.SetScrollType(3);
    water.blobWidth = 9;
    water.blobHeight = 7;
    // Neither position lies on the 16 by 16 map.
    writer::WriteBytes(dir + "water.bin", WithPrefix(-1, -1, 40, -3, 0, writer::MapBytes(water)));

    TOrvMap tiny(1);
    GeneratedMap(tiny, 2, 3, 2);
    // Far outside the 2 by 3 map on both axes.
    writer::AddEvent(tiny, "Far", 1000, -1000);
    writer::WriteBytes(dir + "tiny.bin", WithPrefix(0, 0, 0, 0, 13, writer::MapBytes(tiny)));
    return 0;
}
