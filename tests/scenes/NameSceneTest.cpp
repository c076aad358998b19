/*
 * Runs the scene in which the player enters a hero's name, one frame at a time and with simulated
 * keys. Letters chosen in the grid window gather in the view window, and OK moves the result to
 * HeroRoster and sets the scene number from 4 to 0. The first Step opens the scene, so heroId,
 * page, keepName and the hero's face must be set before it. Choose puts the cursor on a cell
 * directly, which keeps most tests independent of the arrow keys.
 */
#include "scenes/OS_Name.h"

#include <filesystem>

#include "engine/HelperUtils.h"
#include "state/OGD_Player.h"
#include "tests/scenes/WindowFixture.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/ImageWriter.h"

using namespace windowtest;

namespace {

using Grid = TOrvNameInputWindow;

class NameScene : public WindowFixture {
  protected:
    std::string folder;
    std::string savedFolder;
    TOrvNameScene scene;

    void SetUp() override {
        WindowFixture::SetUp();
        folder = writer::MakeTempFolder("zandor-name");
        // ProgramFolder is global, so it is kept here and put back in TearDown before the
        // temporary folder is removed.
        savedFolder = ProgramFolder;
        ProgramFolder = folder;
        DbHeroes->GetOrCreate(1)->name = "Ayla";
        HeroRoster = new TOrvgPlayer;
        scene.heroId = 1;
        GameSystem->sceneNumber = 4;
    }
    void TearDown() override {
        delete HeroRoster;
        HeroRoster = nullptr;
        ProgramFolder = savedFolder;
        writer::RemoveFolder(folder);
        WindowFixture::TearDown();
    }

    void Step() {
        // The input has to be sampled and updated first, or the scene would react to a key one
        // frame late.
        input.Sample();
        input.Update();
        scene.Update();
    }
    // Held for a frame, then let go for a frame unless the scene was left.
    void Press(int key) {
        Hold(key);
        Step();
        Hold(key, false);
        // Once OK has left the scene it is closed and its hero id is 0, so another Update must not
        // run on it.
        if (GameSystem->sceneNumber == 4) Step();
    }
    // Moves the grid cursor to the cell and decides on it.
    void Choose(int32_t column, int32_t row) {
        scene.inputWindow.SetCursorCell(column, row);
        Press(vk::Return);
    }
    const std::string& Name() const { return scene.viewWindow.name; }
    std::pair<int32_t, int32_t> CursorCell() const {
        return {scene.inputWindow.cursorColumn, scene.inputWindow.cursorRow};
    }
};

// A space is a real cell, null is none. The two word cells in row 8 start at columns 6 and 8 and
// are two columns wide, which is why 7 and 9 are missing there. A page, row or column outside the
// table also gives null.
TEST(NameTable, CellsOfBothPages) {
    struct Case {
        int32_t page, row, column;
        const char* text; // null: no cell
    } cases[] = {
        {0, 0, 0, "A"},      {0, 1, 0, "K"},      {0, 2, 5, "Z"},      {0, 2, 6, " "},
        {0, 3, 0, "a"},      {0, 4, 0, "k"},      {0, 5, 5, "z"},      {0, 5, 9, " "},
        {0, 6, 0, "0"},      {0, 6, 9, "9"},      {0, 7, 4, " "},      {0, 8, 5, " "},
        {0, 8, 6, "<Spec>"}, {0, 8, 7, nullptr},  {0, 8, 8, "< Ok >"}, {0, 8, 9, nullptr},
        {1, 0, 0, "$A"},     {1, 2, 5, "$Z"},     {1, 3, 9, " "},      {1, 4, 0, "$a"},
        {1, 5, 9, "$t"},     {1, 6, 5, "$z"},     {1, 6, 6, " "},      {1, 8, 6, "<Norm>"},
        {1, 8, 7, nullptr},  {1, 8, 8, "< Ok >"}, {2, 0, 0, nullptr},  {0, 9, 0, nullptr},
        {0, 0, 10, nullptr}, {-1, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        // Cell takes the row before the column, while SetCursorCell and CursorCell put the column
        // first.
        const std::string* cell = Grid::Cell(c.page, c.row, c.column);
        SCOPED_TRACE(testing::Message() << c.page << " " << c.row << " " << c.column);
        if (!c.text)
            EXPECT_EQ(cell, nullptr);
        else
            EXPECT_EQ(cell ? *cell : "(none)", c.text);
    }
}

// The length is in bytes. A dollar sign forms a two-byte glyph with a letter or a second dollar
// sign, but not with a digit. A length of 0 means that no whole character is left, either at the
// end of the text or at a lead byte without its second byte.
TEST(NameTable, CharacterLengths) {
    EXPECT_EQ(NameCharLength("A", 0), 1);
    EXPECT_EQ(NameCharLength("$A", 0), 2);
    EXPECT_EQ(NameCharLength("$$", 0), 2);
    EXPECT_EQ(NameCharLength("$1", 0), 1);
    EXPECT_EQ(NameCharLength("$", 0), 1);
    EXPECT_EQ(NameCharLength("\x82\xA0", 0), 2);
    EXPECT_EQ(NameCharLength("\x82", 0), 0);
    EXPECT_EQ(NameCharLength("A", 1), 0);
}

TEST_F(NameScene, OpensWithTheWindowsInPlace) {
    Step();
    EXPECT_TRUE(scene.opened);
    EXPECT_EQ(GameSystem->sceneNumber, 4);
    EXPECT_EQ(Board().Brightness(), 100);
    const TOrvWindow& face = scene.faceWindow;
    EXPECT_EQ((std::vector<int32_t>{face.x, face.y, face.width, face.height}),
              (std::vector<int32_t>{32, 8, 64, 64}));
    const TOrvNameViewWindow& view = scene.viewWindow;
    EXPECT_EQ((std::vector<int32_t>{view.x, view.y, view.width, view.height, view.leftMargin}),
              (std::vector<int32_t>{96, 40, 192, 32, 48}));
    EXPECT_TRUE(view.cursorVisible);
    EXPECT_FALSE(view.active);
    const Grid& grid = scene.inputWindow;
    EXPECT_EQ((std::vector<int32_t>{grid.x, grid.y, grid.width, grid.height}),
              (std::vector<int32_t>{32, 72, 256, 160}));
    EXPECT_TRUE(grid.active);
    EXPECT_EQ(Name(), "");
    // Every cell of page 0 and the six empty name cells.
    EXPECT_TRUE(ShowsText(grid.contentsSheet, 8, 8, "A", 0));
    // A gap of 6 pixels splits the columns into two blocks of five: columns 0 to 4 start at 24 *
    // column + 8, the others at 24 * column + 14, so that F is at 134.
    EXPECT_TRUE(ShowsText(grid.contentsSheet, 24 * 5 + 14, 8, "F", 0));
    EXPECT_TRUE(ShowsText(grid.contentsSheet, 24 * 6 + 14, 16 * 8 + 8, "<Spec>", 0));
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(ShowsText(view.contentsSheet, 48 + 16 * i, 8, "\x81\x51", 0)) << i;
}

// Moving up or down onto a missing cell lands on the word cell that covers it, as from 7,7 down to
// 6,8. Moving sideways jumps over it, as from 6,8 right to 8,8.
TEST_F(NameScene, CursorWrapsAndSkipsTheMissingCells) {
    struct Case {
        int32_t column, row;
        int key;
        int32_t toColumn, toRow;
    } cases[] = {
        {0, 0, vk::Up, 0, 8},    {0, 8, vk::Down, 0, 0},  {0, 0, vk::Left, 9, 0}, {9, 3, vk::Right, 0, 3},
        {6, 8, vk::Right, 8, 8}, {8, 8, vk::Right, 0, 8}, {8, 8, vk::Left, 6, 8}, {0, 8, vk::Left, 8, 8},
        {7, 7, vk::Down, 6, 8},  {9, 7, vk::Down, 8, 8},  {7, 0, vk::Up, 6, 8},
    };
    Step();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row << " key " << c.key);
        scene.inputWindow.SetCursorCell(c.column, c.row);
        PlayedSounds().clear();
        Press(c.key);
        EXPECT_EQ(CursorCell(), std::make_pair(c.toColumn, c.toRow));
        // One sound for a key press, even when the cursor wraps or passes over a missing cell.
        EXPECT_EQ(CountSounds("cursor"), 1);
        const int32_t x = c.toColumn < 5 ? 24 * c.toColumn + 8 : 24 * c.toColumn + 14;
        EXPECT_EQ(scene.inputWindow.leftMargin, x);
        EXPECT_EQ(scene.inputWindow.topMargin, 16 * c.toRow + 8);
        // The cursor is 36 wide on a word cell, which holds six characters of 6 pixels, and 12 on
        // the others.
        EXPECT_EQ(scene.inputWindow.itemWidth, c.toRow == 8 && c.toColumn >= 6 ? 36 : 12);
    }
}

TEST_F(NameScene, GlyphCellsFillSixCellsThenTheCursorGoesToOk) {
    scene.page = 1;
    Step();
    EXPECT_EQ(scene.inputWindow.page, 1);
    // Each glyph takes two bytes, so six of them fill the twelve bytes of a name. The sixth sends
    // the cursor to OK at 8,8.
    for (int i = 0; i < 6; ++i)
        Choose(i, 0);
    EXPECT_EQ(Name(), "$A$B$C$D$E$F");
    EXPECT_EQ(CursorCell(), std::make_pair(8, 8));
    EXPECT_EQ(scene.viewWindow.leftMargin, 48 + 16 * 6);
    EXPECT_EQ(CountSounds("decision"), 6);
    EXPECT_TRUE(ShowsText(scene.viewWindow.contentsSheet, 48 + 16 * 2, 8, "$C", 0));

    // A seventh does not fit.
    Choose(6, 0);
    EXPECT_EQ(Name(), "$A$B$C$D$E$F");
    EXPECT_EQ(CountSounds("buzzer"), 1);

    // Escape removes both bytes of the last glyph, and its cell shows the low line again.
    Press(vk::Escape);
    EXPECT_EQ(Name(), "$A$B$C$D$E");
    EXPECT_TRUE(ShowsText(scene.viewWindow.contentsSheet, 48 + 16 * 5, 8, "\x81\x51", 0));
}

TEST_F(NameScene, OneByteLettersEachTakeOneByteOfTheTwelve) {
    Step();
    // Pairs of column and row: A, then l next to k in row 4, e in row 3 and 3 in the row of
    // digits.
    const std::pair<int32_t, int32_t> letters[] = {{0, 0}, {1, 4}, {4, 3}, {3, 6}};
    for (auto [column, row] : letters)
        Choose(column, row);
    EXPECT_EQ(Name(), "Ale3");
    // A one-byte letter moves the name cursor by 8 pixels, half a cell.
    EXPECT_EQ(scene.viewWindow.leftMargin, 48 + 8 * 4);
    EXPECT_TRUE(ShowsText(scene.viewWindow.contentsSheet, 48 + 8, 8, "l", 0));
    // Low lines after the name; an odd length leaves a half cell first.
    Choose(4, 3);
    EXPECT_EQ(Name(), "Ale3e");
    EXPECT_TRUE(ShowsText(scene.viewWindow.contentsSheet, 48 + 8 * 5, 8, "_", 0));
    EXPECT_TRUE(ShowsText(scene.viewWindow.contentsSheet, 48 + 8 * 6, 8, "\x81\x51", 0));

    // Cancel takes one letter back, also the last one.
    for (int i = 0; i < 5; ++i)
        Press(vk::Escape);
    EXPECT_EQ(Name(), "");
    // The name is already empty. The key removes nothing but still plays the cancel sound, the
    // sixth.
    Press(vk::Escape);
    EXPECT_EQ(CountSounds("cancel"), 6);

    for (int i = 0; i < 11; ++i)
        Choose(0, 0);
    // A two-byte glyph no longer fits after eleven letters; one more letter does.
    scene.inputWindow.SetPage(1);
    // Eleven bytes plus the two of a glyph would be thirteen, one too many.
    Choose(0, 0);
    EXPECT_EQ(Name().size(), 11u);
    EXPECT_EQ(CountSounds("buzzer"), 1);
    scene.inputWindow.SetPage(0);
    Choose(1, 0);
    EXPECT_EQ(Name(), "AAAAAAAAAAAB");
    EXPECT_EQ(CursorCell(), std::make_pair(8, 8));
}

TEST_F(NameScene, PageCellSwitchesThePage) {
    Step();
    Choose(6, 8);
    EXPECT_EQ(scene.inputWindow.page, 1);
    EXPECT_TRUE(ShowsText(scene.inputWindow.contentsSheet, 8, 8, "$A", 0));
    EXPECT_TRUE(ShowsText(scene.inputWindow.contentsSheet, 24 * 6 + 14, 16 * 8 + 8, "<Norm>", 0));
    // The same cell leads back to page 0. Neither press adds anything to the name.
    Choose(6, 8);
    EXPECT_EQ(scene.inputWindow.page, 0);
    EXPECT_EQ(Name(), "");
    EXPECT_EQ(CountSounds("decision"), 2);
}

TEST_F(NameScene, OkStoresTheNameAndLeaves) {
    scene.page = 1;
    Step();
    Choose(0, 0);
    // The hero id is back at 0 afterwards, so the next use of the scene has to set it again.
    Choose(8, 8);
    EXPECT_EQ(HeroRoster->GetById(1).GetName(), "$A");
    EXPECT_EQ(GameSystem->sceneNumber, 0);
    EXPECT_FALSE(scene.opened);
    EXPECT_FALSE(scene.inputWindow.IsVisible());
    EXPECT_EQ(Board().Brightness(), 0);
    EXPECT_EQ(scene.heroId, 0);
}

TEST_F(NameScene, OkWithAnEmptyNameShowsTheCurrentNameAgain) {
    Step();
    // OK on an empty name does not leave the scene but fills in the hero's current name, which a
    // second OK can then accept.
    Choose(8, 8);
    EXPECT_EQ(Name(), "Ayla");
    EXPECT_EQ(GameSystem->sceneNumber, 4);
    EXPECT_TRUE(scene.opened);
    // Now the name is not empty: OK keeps it.
    Choose(8, 8);
    EXPECT_EQ(GameSystem->sceneNumber, 0);
    // The accepted name equals the one in the database, so the roster keeps its marker for the
    // database value and not a copy of the text.
    EXPECT_EQ(HeroRoster->GetById(1).Name, TOrvgPlayerItem::kDatabaseValue);
}

TEST_F(NameScene, KeepNameStartsFromTheCurrentName) {
    HeroRoster->GetById(1).SetName("\x82\xA0\x82\xA2");
    scene.keepName = true;
    Step();
    EXPECT_EQ(Name(), "\x82\xA0\x82\xA2");
    // Two characters of two bytes each give 4 * 8 = 32 pixels. Escape then takes off a whole
    // character, not one byte.
    EXPECT_EQ(scene.viewWindow.leftMargin, 48 + 32);
    Press(vk::Escape);
    EXPECT_EQ(Name(), "\x82\xA0");
}

TEST_F(NameScene, ANameLongerThanTheCellsTakesNoMore) {
    HeroRoster->GetById(1).SetName("Bartholomew the Great");
    scene.keepName = true;
    Step();
    // The name has 21 bytes, but the cursor stops after the twelfth. The text is not cut: it stays
    // whole until the player deletes from it.
    EXPECT_EQ(scene.viewWindow.leftMargin, 48 + 8 * 12);
    Choose(0, 0);
    EXPECT_EQ(Name(), "Bartholomew the Great");
    EXPECT_EQ(CountSounds("buzzer"), 1);
}

TEST_F(NameScene, BrokenLastCharacterIsDropped) {
    Step();
    // The last byte starts a two-byte character that never ends, so SetText keeps only the first
    // two bytes.
    scene.viewWindow.SetText("\x82\xA0\x82");
    EXPECT_EQ(Name(), "\x82\xA0");
}

TEST_F(NameScene, ShowsTheHerosFaceCell) {
    writer::TIndexedImage image = writer::PatternImage(192, 192, 16, 7);
    std::filesystem::create_directories(folder + "FaceSet");
    writer::WriteBytes(folder + "FaceSet/Faces.bmp", writer::BmpBytes(image));
    HeroRoster->GetById(1).SetFace("Faces", 6);
    Step();
    // Index 6: column 2, row 1.
    const TSorvikSheet& face = scene.faceSheet;
    // The loop below reads the sheet and the image up to 47 in both directions, so a wrong size
    // has to stop the test here.
    ASSERT_EQ(face.Width(), 48);
    for (int32_t y = 0; y < 48; y += 5)
        for (int32_t x = 0; x < 48; x += 5)
            ASSERT_EQ(face.GetScanLine(y)[x], image.pixels[static_cast<size_t>((48 + y) * 192 + 96 + x)]);
    EXPECT_TRUE(face.Transparent);
    scene.Draw();
    const uint8_t sample = face.GetScanLine(10)[10];
    // Index 0 is transparent and would show whatever lies below the face. For the others the board
    // position is the window's 32,8 plus a margin of 8 plus 10, which gives 50,26.
    if (sample != 0) {
        EXPECT_EQ(Board().Pixel(50, 26), face.Rgb565Palette()[sample]);
    }
}

TEST_F(NameScene, FaceIndexesOutsideTheFileLeaveTheCellBlank) {
    std::filesystem::create_directories(folder + "FaceSet");
    writer::WriteBytes(folder + "FaceSet/Faces.bmp", writer::BmpBytes(writer::PatternImage(192, 192, 16, 7)));
    // The file holds 4 * 4 cells of 48 pixels, so 0 to 15 are valid. -1 and 16 lie just outside,
    // and the extreme values would overflow a plain calculation of the cell's place.
    for (int32_t index : {-1, 16, INT32_MAX, INT32_MIN}) {
        HeroRoster->GetById(1).SetFace("Faces", index);
        // The face is loaded when the scene opens, so it must be closed before each index; hero
        // and scene number are then set for the new opening.
        scene.Reset();
        scene.heroId = 1;
        GameSystem->sceneNumber = 4;
        Step();
        EXPECT_TRUE(scene.faceSheet.IsAreaClear(scene.faceSheet.GetBounds())) << index;
    }
}

TEST_F(NameScene, FailuresRaise) {
    HeroRoster->GetById(1).SetFace("Missing", 0);
    EXPECT_ANY_THROW(Step());
    // The first failure happened while the scene was opening. Reset gives the second case a fresh
    // start.
    scene.Reset();
    scene.heroId = 99;
    try {
        Step();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Event script referenced a hero that does not exist.");
    }
}

TEST_F(NameScene, APageFromDataOutsideTheTableStartsOnTheFirst) {
    // The table has only pages 0 and 1. The choice below shows that the grid really works with
    // page 0 and not just reports it.
    scene.page = 7;
    Step();
    EXPECT_EQ(scene.inputWindow.page, 0);
    Choose(0, 0);
    EXPECT_EQ(Name(), "A");
}

} // namespace
