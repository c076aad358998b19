#include <gtest/gtest.h>

#include "database/DataBaseObj.h"
#include "engine/GR_MapGraphics.h"
#include "engine/HelperUtils.h"
#include "tests/support/writer/DemoPictures.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/MapWriter.h"

TEST(MapGraphics, LoadingAMapLoadsItsTileSetAndEventSheets) {
    TOrvDataBase db;
    DbTileSets->SetCount(2);
    std::string folder = writer::MakeTempFolder("zandor-mapsheets");
    ProgramFolder = folder;
    TOrvMap map(3);
    writer::BuildDemoMap(map, 2);
    writer::WriteMap(folder, map);

    InstallMapGraphics();
    TOrvMap current(0);
    EXPECT_THROW(current.LoadMap(3), EFOpenError);
    writer::WritePicture(folder, "CharSet", "Villager", writer::DemoCharacterSheet(1));
    current.LoadMap(3);
    EXPECT_EQ(CharSetGraphicOf(current).IndexOf("Villager"), 0);
    EXPECT_EQ(ChipSetGraphicOf(current).ChipSet(), &DbTileSets->ById(2));

    // A map made before the sheets were plugged in gets empty ones.
    MapGraphicsMaker = nullptr;
    TOrvMap bare(0);
    bare.LoadMap(3);
    EXPECT_EQ(CharSetGraphicOf(bare).Count(), 0);
    EXPECT_EQ(ChipSetGraphicOf(bare).ChipSet(), nullptr);
    writer::RemoveFolder(folder);
    ProgramFolder.clear();
}
