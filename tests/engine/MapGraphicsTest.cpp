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

// Map 3 shows 21 sheets "c0" to "c20"; map 4 only "c5", "C20" and a page without a graphic. Entering map 4
// marks those two and drops unused sheets from the front while 20 or more are cached: "c0" and "c1" go,
// "c2" stays with 19 left.
TEST(MapGraphics, EnteringAnotherMapDropsUnusedSheetsFromTheFront) {
    TOrvDataBase db;
    DbTileSets->SetCount(1);
    std::string folder = writer::MakeTempFolder("zandor-mapsheets");
    ProgramFolder = folder;
    TOrvMap first(3), second(4);
    writer::InitMap(first, 20, 15);
    writer::InitMap(second, 20, 15);
    for (int i = 0; i < 21; ++i) {
        const std::string name = "c" + std::to_string(i);
        writer::WritePicture(folder, "CharSet", name, writer::DemoCharacterSheet(static_cast<uint32_t>(i)));
        writer::AddEvent(first, name, i % 20, i / 20).pages.Items(0).charGraphic = name;
    }
    TOrvEventItem& both = writer::AddEvent(second, "both", 1, 1);
    both.pages.Items(0).charGraphic = "c5";
    writer::AddPage(both);
    writer::AddPage(both).charGraphic = "C20";
    writer::WriteMap(folder, first);
    writer::WriteMap(folder, second);

    InstallMapGraphics();
    TOrvMap current(0);
    current.LoadMap(3);
    TOrvCharSetGraphic& sheets = CharSetGraphicOf(current);
    EXPECT_EQ(sheets.Count(), 21);
    current.LoadMap(4);
    ASSERT_EQ(sheets.Count(), 19);
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(sheets.Name(i), "c" + std::to_string(i + 2));
    EXPECT_TRUE(sheets.Used(3));
    EXPECT_TRUE(sheets.Used(18));
    EXPECT_FALSE(sheets.Used(0));
    writer::RemoveFolder(folder);
    ProgramFolder.clear();
}
