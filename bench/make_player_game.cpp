// Writes the game folder that bench/measure_player.sh runs the player on: the title and the one map
// play a busy MIDI piece; on the map the party walks four tiles right and four back for ever, so that
// the view scrolls every frame, among 40 random walkers.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/BenchMidi.h"
#include "database/DataBaseObj.h"
#include "database/OD_Event.h"
#include "database/OD_Map.h"
#include "database/OD_MapTree.h"
#include "database/OD_Player.h"
#include "database/OD_System.h"
#include "database/OD_Vocabulary.h"
#include "tests/support/writer/DemoPictures.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/MapWriter.h"

namespace {

// A complete small game is generated into the folder given on the command line: first the music,
// then the database, the map, the map tree, the pictures and the ini file. The parts refer to each
// other by name and number, so "Theme", "Villager" and hero 1 have to match wherever they appear.
// Success prints the folder to stdout; a missing argument ends with status 2 and an exception with
// status 1.
constexpr int32_t kCmdMoveRoute = 11330;
constexpr int32_t kCmdPlayMusic = 11510;
constexpr int32_t kParty = 10001;

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    // Later paths are made by appending names directly, so the trailing slash is needed.
    if (folder.back() != '/') folder += '/';
    try {
        // This also creates the game folder itself, and a folder that already exists is accepted.
        std::filesystem::create_directories(folder + "Music");
        const bench::Bytes piece = bench::MakePiece();
        // The temporary stream closes at the end of this statement, so the file is flushed before
        // anything else is written.
        std::ofstream(folder + "Music/Theme.mid", std::ios::binary)
            .write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(piece.size()));
        {
            // The entries are filled through the Db globals while db, the object that gets
            // written, is alive; the inner block ends its life before the map is built.
            TOrvDataBase db;
            DbHeroes->ById(1).name = "Ayla";
            DbHeroes->ById(1).charsetName = "Villager";
            DbSystem->SetStartParty({1});
            DbSystem->windowSkin = "Skin";
            DbSystem->titleMusic.fileName = "Theme";
            DbVocabulary->titleNewGame = "New Game";
            DbVocabulary->titleContinue = "Continue";
            DbVocabulary->titleQuit = "Quit";
            writer::BuildDemoTileSet(DbTileSets->ById(1), "Meadow");
            writer::BuildDemoTerrains(*DbTerrains);
            writer::WriteDatabase(folder + TOrvDataBase::kFileName, db);
        }
        TOrvMap map(1);
        writer::InitMap(map, 60, 40);
        // Grass covers the whole map first; in the other order it would wipe out the path, which
        // runs along row 24 from column 20 to 39.
        writer::FillRect(map.lowerLayer, 0, 0, 60, 40, writer::kDemoGrass);
        writer::FillRect(map.lowerLayer, 20, 24, 20, 1, writer::kDemoPath);
        // Starts the music and the party's route once, then a switch moves the event on to an empty page.
        TOrvEventItem& walk = writer::AddEvent(map, "Walk", 1, 1);
        TOrvEventPageItem& start = walk.pages.ById(1);
        start.trigger = 3;
        // The last eight numbers of the route are four steps out and four back, so a round without
        // blocked steps ends on its starting tile and the party does not drift. The switch comes
        // after music and route because it takes the event off this page.
        writer::SetCommands(start, {{kCmdPlayMusic, 0, "Theme", {0, 100, 100, 50}},
                                    {kCmdMoveRoute, 0, "", {kParty, 8, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3}},
                                    {writer::kCmdSwitches, 0, "", {0, 1, 1, 0}},
                                    {writer::kCmdEnd, 0, "", {}}});
        // The first page is finished before this one is added, and the whole event before the
        // walkers are, so no reference is used after its container has grown.
        TOrvEventPageItem& done = writer::AddPage(walk);
        done.condition.flags = TOrvEventCondition::cfSwitch1;
        // Columns run from 5 to 54 and rows from 5 to 34, inside the 60x40 map. As 7 and 50 share
        // no factor, the 40 columns all differ and no two walkers start on one tile: walker 8
        // stands at (11, 33).
        for (int i = 0; i < 40; ++i) {
            TOrvEventPageItem& page =
                writer::AddEvent(map, "Walker", 5 + (i * 7) % 50, 5 + (i * 11) % 30).pages.ById(1);
            page.charGraphic = "Villager";
            // Indices 0 to 7 take turns, so each is used by five walkers.
            page.graphicIndex = i % 8;
            page.layer = 1;
            page.moveType = 1;
            page.moveFrequency = 6;
        }
        writer::WriteMap(folder, map);
        TOrvMapTree tree;
        writer::BuildSimpleMapTree(tree, 28, 20);
        writer::WriteMapTree(folder + TOrvMapTree::kFileName, tree);
        writer::WriteDemoPictures(folder);
        writer::WriteIni(folder + "Zandor_RT.ini", "Zandor_RT",
                         {{"GameTitle", "Measure"}, {"FullPackageFlag", "1"}});
        std::printf("%s\n", folder.c_str());
        return 0;
    } catch (const std::exception& e) {
        // Files written before the exception stay in the folder.
        std::fprintf(stderr, "make_player_game: %s\n", e.what());
        return 1;
    }
}
