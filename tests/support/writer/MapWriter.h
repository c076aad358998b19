// Builds maps, events, pages, command lists, tile sets and terrains in code, and writes map files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/OD_ChipSet.h"
#include "database/OD_Ground.h"
#include "database/OD_Map.h"

namespace writer {

// One command line for SetCommands.
struct Command {
    int32_t code = 0;
    int32_t indent = 0;
    std::string text;
    std::vector<int32_t> args;
};

// Command codes used by the demo content. kCmdEnd ends the whole list (and the event); a branch or
// case body closes with kCmdBranchEnd, a line the interpreter passes over.
constexpr int32_t kCmdEnd = 0;
constexpr int32_t kCmdBranchEnd = 10;
constexpr int32_t kCmdShowMessage = 10110;
constexpr int32_t kCmdMessageLine = 20110;
constexpr int32_t kCmdSwitches = 10210;

// Resets the map to its defaults at the given size, both layers holding their fill values.
void InitMap(TOrvMap& map, int32_t width, int32_t height, int32_t tileSetId = 1);
void FillRect(TOrvMapLayer& layer, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t tileId);
// InitMap, then demo grass walled in by demo walls along the edges.
void InitWalledGrass(TOrvMap& map, int32_t width, int32_t height, int32_t tileSetId = 1);

// A new event with the next id and its one default page.
TOrvEventItem& AddEvent(TOrvMap& map, const std::string& name, int32_t x, int32_t y);
// A new default page with the next id.
TOrvEventPageItem& AddPage(TOrvEventItem& event);
// Replaces the decoded commands and refreshes the stored block; no end line is added.
void SetCommands(TOrvBaseEventPageItem& page, const std::vector<Command>& lines);
// A message of one or more lines, then the end line.
std::vector<Command> MessageCommands(const std::vector<std::string>& lines);

// The encoded command list as a block.
std::vector<uint8_t> CommandBytes(const TOrvEventScriptList& list);
// The map file form: header and record.
std::vector<uint8_t> MapBytes(TOrvMap& map);
// Writes folder + "Map%.4d.omu" named after the map's id; the folder ends with "/".
void WriteMap(const std::string& folder, TOrvMap& map);

// Tile ids of the demo tile set.
constexpr uint16_t kDemoGrass = 5000;
constexpr uint16_t kDemoWall = 5001;
constexpr uint16_t kDemoPath = 5002;
constexpr uint16_t kDemoFlowers = 5003;
constexpr uint16_t kDemoTree = 10001;
constexpr uint16_t kDemoSign = 10002;

// Grass, path and flowers walkable on terrain 1, walls blocked on terrain 2, trees blocking on the upper
// layer, the sign chip drawn above the characters.
void BuildDemoTileSet(TOrvChipSetItem& tileSet, const std::string& graphicFile);
// Terrain 1 "Grass" and terrain 2 "Wall".
void BuildDemoTerrains(TOrvGround& terrains);
// The demo map: 25 x 19 grass walled in, a path, trees, a sign and a villager whose second page
// follows switch 1, which the first page turns on.
void BuildDemoMap(TOrvMap& map, int32_t tileSetId = 1);
// Writes the demo map as map 1 ("Map0001.omu") into the folder (which ends with "/").
void WriteDemoMaps(const std::string& folder, int32_t tileSetId = 1);

} // namespace writer
