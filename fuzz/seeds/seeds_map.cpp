// Seeds for the map file reader.
#include <string>

#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/MapWriter.h"

// Writes three maps into the directory given as the first argument: the demo map, a 3 by 2 map
// with generator settings and one event with a move route, and a single-tile map with its events
// cleared.
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string dir = std::string(argv[1]) + "/";

    TOrvMap demo(1);
    writer::BuildDemoMap(demo);
    writer::WriteBytes(dir + "demo.omu", writer::MapBytes(demo));

    TOrvMap small(2);
    writer::InitMap(small, 3, 2);
    writer::FillRect(small.lowerLayer, 0, 0, 3, 2, 4020);
    small.SetScrollType(3);
    small.generated = true;
    small.generatorType = 1;
    // Gives the 18 generator slots distinct tiles, 5000 to 5017, so that slots read in the wrong
    // order would show.
    for (int n = 0; n < 18; ++n)
        small.SetGeneratorTile(n, static_cast<uint16_t>(5000 + n));
    TOrvEventItem& event = writer::AddEvent(small, "E", 2, 1);
    event.pages.ById(1).route.Add(TOrvMoveRouteItem::mcChangeGraphic).graphicFile = "Actor";
    writer::WriteBytes(dir + "small.omu", writer::MapBytes(small));

    TOrvMap empty(3);
    writer::InitMap(empty, 1, 1);
    empty.events.Clear();
    writer::WriteBytes(dir + "tiny.omu", writer::MapBytes(empty));
    return 0;
}
