/*
 * Builds maps and their tile sets and terrains in memory, then serialises maps through a memory
 * stream into bytes and files. The small helpers stack up: a map is sized and filled, tiles are
 * painted over that, events and pages are added, and command lists are attached to the pages. The
 * demo builders share the tile ids from the header, so the tile set's rules and the map's tiles
 * refer to the same chips.
 */
#include "tests/support/writer/MapWriter.h"

#include "tests/support/writer/GameWriter.h"

namespace writer {

void InitMap(TOrvMap& map, int32_t width, int32_t height, int32_t tileSetId) {
    // Clearing comes first, so the values set below are not reset again. The layers are resized
    // before they are filled, so the fill covers the new size.
    map.Clear();
    map.tileSetId = tileSetId;
    map.width = width;
    map.height = height;
    map.lowerLayer.Resize(width, height);
    map.upperLayer.Resize(width, height);
    map.lowerLayer.Fill();
    map.upperLayer.Fill();
    map.SetScrollType(0);
}

void FillRect(TOrvMapLayer& layer, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t tileId) {
    // The right and bottom bounds are exclusive, and a zero or negative size writes nothing.
    // Coordinates go to SetTile without clipping here.
    for (int32_t j = y; j < y + h; ++j)
        for (int32_t i = x; i < x + w; ++i)
            layer.SetTile(i, j, tileId);
}

TOrvEventItem& AddEvent(TOrvMap& map, const std::string& name, int32_t x, int32_t y) {
    TOrvEventItem& event = *map.events.Add();
    event.name = name;
    event.x = x;
    event.y = y;
    return event;
}

TOrvEventPageItem& AddPage(TOrvEventItem& event) {
    return *event.pages.Add();
}

void SetCommands(TOrvBaseEventPageItem& page, const std::vector<Command>& lines) {
    page.commands.Clear();
    for (const Command& c : lines)
        page.commands.Add(c.code, c.indent, c.text, c.args);
    page.EncodeCommands();
}

std::vector<Command> MessageCommands(const std::vector<std::string>& lines) {
    std::vector<Command> out;
    // The first line gets the opening code and later ones the continuation code: two lines give
    // 10110, 20110, then the end code 0. An empty input gives just the end line.
    for (size_t i = 0; i < lines.size(); ++i)
        out.push_back({i == 0 ? kCmdShowMessage : kCmdMessageLine, 0, lines[i], {}});
    out.push_back({kCmdEnd, 0, "", {}});
    return out;
}

std::vector<uint8_t> CommandBytes(const TOrvEventScriptList& list) {
    TMemoryStream s;
    list.SaveToStream(s);
    return s.TakeBytes();
}

std::vector<uint8_t> MapBytes(TOrvMap& map) {
    TMemoryStream s;
    map.SaveUnit(s);
    return s.TakeBytes();
}

void WriteMap(const std::string& folder, TOrvMap& map) {
    WriteBytes(folder + TOrvMap::FileName(map.id), MapBytes(map));
}

void BuildDemoTileSet(TOrvChipSetItem& tileSet, const std::string& graphicFile) {
    tileSet.Clear();
    tileSet.name = "Demo";
    tileSet.graphicFile = graphicFile;
    int wall = TileIdToChipIndex(kDemoWall);
    // This number matches the id of "Wall" in BuildDemoTerrains.
    tileSet.terrain[wall] = 2;
    tileSet.lowerPass[wall] = 0;
    tileSet.upperPass[TileIdToChipIndex(kDemoTree)] = 0;
    tileSet.upperPass[TileIdToChipIndex(kDemoSign)] = kPassStar | 15;
}

void BuildDemoTerrains(TOrvGround& terrains) {
    terrains.SetCount(2);
    TOrvGroundItem& grass = terrains.ById(1);
    grass.name = "Grass";
    grass.backdropFile = "Grass";
    TOrvGroundItem& wall = terrains.ById(2);
    wall.name = "Wall";
    wall.encounterRate = 0;
    wall.flyingLands = false;
}

void InitWalledGrass(TOrvMap& map, int32_t width, int32_t height, int32_t tileSetId) {
    InitMap(map, width, height, tileSetId);
    FillRect(map.lowerLayer, 0, 0, width, height, kDemoGrass);
    // The walls overwrite the outer cells of the grass, so they must be painted after it. At 25 x
    // 19 they take rows 0 and 18 and columns 0 and 24.
    FillRect(map.lowerLayer, 0, 0, width, 1, kDemoWall);
    FillRect(map.lowerLayer, 0, height - 1, width, 1, kDemoWall);
    FillRect(map.lowerLayer, 0, 0, 1, height, kDemoWall);
    FillRect(map.lowerLayer, width - 1, 0, 1, height, kDemoWall);
}

void BuildDemoMap(TOrvMap& map, int32_t tileSetId) {
    constexpr int32_t w = 25, h = 19;
    InitWalledGrass(map, w, h, tileSetId);
    // The path covers columns 1 to 23 of row 9, leaving the walls intact, and crosses the vertical
    // one at (12, 9).
    FillRect(map.lowerLayer, 1, 9, w - 2, 1, kDemoPath);
    FillRect(map.lowerLayer, 12, 1, 1, h - 2, kDemoPath);
    FillRect(map.lowerLayer, 3, 3, 4, 2, kDemoFlowers);
    // Trees stand at x = 2, 6, 10, 14, 18 and 22 in rows 2 and 16, which keeps them off the path
    // in column 12.
    for (int32_t x = 2; x < w - 2; x += 4) {
        map.upperLayer.SetTile(x, 2, kDemoTree);
        map.upperLayer.SetTile(x, h - 3, kDemoTree);
    }

    TOrvEventItem& sign = AddEvent(map, "Sign", 11, 8);
    TOrvEventPageItem& signPage = sign.pages.ById(1);
    signPage.graphicIndex = TileIdToChipIndex(kDemoSign);
    signPage.layer = 1;
    SetCommands(signPage, MessageCommands({"Welcome to the demo map.", "Walk along the path to explore."}));

    TOrvEventItem& villager = AddEvent(map, "Villager", 15, 12);
    TOrvEventPageItem& first = villager.pages.ById(1);
    first.charGraphic = "Villager";
    first.layer = 1;
    first.moveType = 1;
    std::vector<Command> talk = MessageCommands({"Hello, traveller!", "Lovely weather today."});
    // The switch command goes in before the last element, because that is the end line and ends
    // the whole list.
    talk.insert(talk.end() - 1, Command{kCmdSwitches, 0, "", {0, 1, 1, 0}});
    SetCommands(first, talk);

    TOrvEventPageItem& second = AddPage(villager);
    second.condition.flags = TOrvEventCondition::cfSwitch1;
    second.condition.switch1Id = 1;
    second.charGraphic = "Villager";
    second.graphicIndex = 1;
    second.layer = 1;
    second.direction = 1;
    SetCommands(second, MessageCommands({"Nice to see you again."}));
}

void WriteDemoMaps(const std::string& folder, int32_t tileSetId) {
    TOrvMap map(1);
    BuildDemoMap(map, tileSetId);
    WriteMap(folder, map);
}

} // namespace writer
