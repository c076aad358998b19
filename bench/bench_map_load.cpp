// Loads a 500 x 500 map with 1000 events, each with two pages of commands and a move route: from
// memory against one memcpy of the same bytes into a buffer written before, and from its file in a
// game folder (with the tile set and character sheet it names) against reading that file into memory.
// The sides run in turn and their medians are compared.
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/BenchSides.h"
#include "database/DataBaseObj.h"
#include "engine/HelperUtils.h"
#include "tests/support/writer/DemoPictures.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/MapWriter.h"

namespace {

constexpr int kSize = 500;
constexpr int kEvents = 1000;

// Builds the map from fixed formulas without random numbers, so every run of the program measures
// the same content.
std::vector<uint8_t> LargeMap() {
    TOrvMap map(1);
    writer::InitMap(map, kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // The tile varies along both axes within 5000 to 5143: x 10, y 5 gives 75, so 5075.
            map.lowerLayer.SetTile(x, y, static_cast<uint16_t>(5000 + (x * 7 + y) % 144));
            if ((x + y) % 9 == 0) map.upperLayer.SetTile(x, y, static_cast<uint16_t>(10000 + x % 144));
        }
    for (int i = 0; i < kEvents; ++i) {
        // Each event gets its own tile inside the map: i and i + 500 share a column but lie 250
        // rows apart, and the last row used is 499.
        TOrvEventItem& event = writer::AddEvent(map, "Event " + std::to_string(i), i % kSize, i / 2);
        TOrvEventPageItem& first = event.pages.ById(1);
        first.charGraphic = "Villager";
        first.moveType = 6;
        for (int c = 0; c < 8; ++c)
            first.route.Add(c % 4);
        writer::SetCommands(first, writer::MessageCommands({"Hello there.", "How are you today?"}));
        TOrvEventPageItem& second = writer::AddPage(event);
        second.condition.flags = TOrvEventCondition::cfSwitch1;
        std::vector<writer::Command> cmds = writer::MessageCommands({"Goodbye."});
        // Inserted at the front so that it precedes the message; its numbers differ for each
        // event, from 1 to 1000.
        cmds.insert(cmds.begin(), writer::Command{writer::kCmdSwitches, 0, "", {0, i + 1, i + 1, 0}});
        writer::SetCommands(second, cmds);
    }
    return writer::MapBytes(map);
}

} // namespace

int main() {
    // Not named again, but it must stay alive: the tile set below is reached through a global
    // table pointer.
    TOrvDataBase db;
    writer::BuildDemoTileSet(*DbTileSets->Items(0), "Meadow");
    const std::vector<uint8_t> bytes = LargeMap();
    const std::string folder = writer::MakeTempFolder("bench-map");
    writer::WriteDemoPictures(folder);
    const std::string path = folder + TOrvMap::FileName(1);
    writer::WriteBytes(path, bytes);
    ProgramFolder = folder;

    TOrvMap map(0);
    TMemoryStream stream(bytes);
    // Filling the buffer touches its memory up front, so the first timed memcpy does not pay for
    // that.
    std::vector<uint8_t> copy(bytes.size(), 1);
    size_t sink = 0;
    // The order of the sides fixes the indexes of t used below. With 41 repetitions the median is
    // the sorted element 20.
    const std::vector<double> t = bench::InterleavedMedians(
        {
            {[&] {
                 // Without rewinding, the second repetition would start where the first stopped
                 // reading. The map object is also reused, so later loads go into one that is
                 // already filled.
                 stream.SetPosition(0);
                 map.LoadUnit(stream);
                 sink += static_cast<size_t>(map.events.Count());
             },
             nullptr},
            {[&] {
                 std::memcpy(copy.data(), bytes.data(), bytes.size());
                 sink += copy[copy.size() / 2];
             },
             nullptr},
            {[&] {
                 map.LoadFromFile(path);
                 sink += static_cast<size_t>(map.events.Count());
             },
             nullptr},
            {[&] {
                 // Reads the same file as the side above, so the gap between the two is the cost
                 // beyond fetching the bytes.
                 std::vector<uint8_t> file = ReadFileBytes(path);
                 sink += file[file.size() / 2];
             },
             nullptr},
        },
        41);
    const double mb = static_cast<double>(bytes.size()) / 1e6;
    // A ratio of 0.125 means that loading takes eight times as long as the plain copy.
    std::printf("map load %dx%d, %d events (%.2f MB) from memory: ours %.3f ms, memcpy %.3f ms; ratio "
                "memcpy/ours %.3f (goal >= 0.125)\n",
                kSize, kSize, kEvents, mb, t[0] * 1e3, t[1] * 1e3, t[1] / t[0]);
    std::printf("map load from its file, with its tile set and character sheets: ours %.3f ms, reading the "
                "file %.3f ms; ratio read/ours %.3f\n",
                t[2] * 1e3, t[3] * 1e3, t[3] / t[2]);
    writer::RemoveFolder(folder);
    // Using sink in the exit code keeps the compiler from dropping the copies. With 1000 events
    // from each of 82 loads it is at least 82000, so the result is 0.
    return sink == 42 ? 1 : 0;
}
