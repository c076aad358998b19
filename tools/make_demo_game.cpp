// Writes the project's own small demo game folder from generated data.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/writer/DemoPictures.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/MapWriter.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    if (folder.back() != '/') folder += '/';
    std::filesystem::create_directories(folder);
    try {
        TOrvDataBase db;
        DbHeroes->ById(1).name = "Ayla";
        DbHeroes->ById(1).charsetName = "Hero";
        DbHeroes->ById(1).charsetIndex = 0;
        DbSystem->SetStartParty({1});
        writer::BuildDemoTileSet(DbTileSets->ById(1), "Meadow");
        DbSystem->windowSkin = "Skin";
        // Without words the title and menu windows have nothing to show.
        TOrvVocabulary& words = *DbVocabulary;
        words.titleNewGame = "New Game";
        words.titleContinue = "Continue";
        words.titleQuit = "Quit";
        words.menuItem = "Items";
        words.menuSkill = "Skills";
        words.menuEquipment = "Equipment";
        words.menuSave = "Save";
        words.menuStatus = "Status";
        words.menuQuit = "Quit Game";
        DbSystem->SetMenuCommands({TOrvSystem::mcItem, TOrvSystem::mcSkill, TOrvSystem::mcEquipment,
                                   TOrvSystem::mcStatus, TOrvSystem::mcSave});
        writer::BuildDemoTerrains(*DbTerrains);
        writer::WriteDatabase(folder + TOrvDataBase::kFileName, db);
        writer::WriteDemoMaps(folder);
        writer::WriteDemoPictures(folder);

        TOrvMapTree tree;
        writer::BuildSimpleMapTree(tree, 9, 7);
        writer::WriteMapTree(folder + TOrvMapTree::kFileName, tree);

        writer::WriteIni(folder + "Zandor_RT.ini", "Zandor_RT",
                         {{"GameTitle", "Demo Quest"}, {"FullPackageFlag", "1"}});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("demo game written to %s\n", folder.c_str());
    return 0;
}
