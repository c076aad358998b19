/*
 * Checks the debug scene, where the left window lists ranges of ten switches or variables, the
 * right one lists the ten entries of the chosen range, and a small window edits a variable. The
 * first group of tests owns a scene and feeds it one frame of input at a time, reading positions,
 * sounds and drawn text after each key. The last two tests run the whole program from the title
 * with scripted keys to check how the scene is entered and left. The mode and cursor positions are
 * globals that outlive a scene object, so tests must put them back.
 */
#include "scenes/OS_Debug.h"

#include "database/OD_Switch.h"
#include "engine/SorvikDraw.h"
#include "scenes/GameScenes.h"
#include "state/OGD_Monster.h"
#include "tests/scenes/SceneScript.h"
#include "tests/scenes/WindowFixture.h"

using namespace windowtest;

namespace {

// gtest builds a new fixture, and so a new scene, for each test. The positions are globals and
// would carry over, so both SetUp and TearDown zero them.
class DebugEditor : public WindowFixture {
  protected:
    TOrvDebugScene scene;

    void SetUp() override {
        WindowFixture::SetUp();
        DebugMode = 0;
        // A position counts ranges of ten ids, and ten ranges form a block: 21 is row 1 of block
        // 2, whose first id is 21 * 10 + 1 = 211.
        DebugSwitchPosition = DebugVariablePosition = DebugRightRow = 0;
        // 250 switches make 25 ranges, so the last block is half full; 120 variables make 12
        // ranges in two blocks.
        SetCounts(250, 120);
        GameSystem->sceneNumber = 8;
    }
    void TearDown() override {
        DebugMode = 0;
        DebugSwitchPosition = DebugVariablePosition = DebugRightRow = 0;
        WindowFixture::TearDown();
    }
    static void SetCounts(int32_t switches, int32_t variables) {
        DbSwitches->Clear();
        for (int32_t id = 1; id <= switches; ++id)
            DbSwitches->GetOrCreate(id)->name = "Sw" + std::to_string(id);
        DbVariables->Clear();
        for (int32_t id = 1; id <= variables; ++id)
            DbVariables->GetOrCreate(id)->name = "Var" + std::to_string(id);
    }

    // One frame. Input is sampled and updated before the scene, so that the scene sees the key
    // state set just before the call.
    void Step() {
        input.Sample();
        input.Update();
        scene.Update();
    }
    // The second step lets the release register, so the same key counts as a new press next time.
    // It is left out once the scene number has changed, because a step is also what opens a closed
    // scene.
    void Press(int key) {
        Hold(key);
        Step();
        Hold(key, false);
        if (GameSystem->sceneNumber == 8) Step();
    }
    void Presses(int key, int n) {
        for (int i = 0; i < n; ++i)
            Press(key);
    }
    bool LeftShows(int32_t row, const std::string& text) const {
        return ShowsText(scene.leftWindow.contentsSheet, 8, 16 * row + 8, text, 0);
    }
    bool RightShows(int32_t x, int32_t row, const std::string& text) const {
        return ShowsText(scene.rightWindow.contentsSheet, x, 16 * row + 8, text, 0);
    }
    // Spans the full sheet width, so a leftover name or value in the row fails the check.
    bool RightRowEmpty(int32_t row) const {
        const TSorvikSheet& s = scene.rightWindow.contentsSheet;
        return s.IsAreaClear(Bounds(0, 16 * row + 8, s.Width(), 16));
    }
};

TEST_F(DebugEditor, OpensOnTheSwitchRanges) {
    Step();
    EXPECT_TRUE(scene.opened);
    const TOrvWindow& l = scene.leftWindow;
    const TOrvWindow& r = scene.rightWindow;
    EXPECT_EQ((std::vector<int32_t>{l.x, l.y, l.width, l.height}), (std::vector<int32_t>{0, 32, 96, 176}));
    EXPECT_EQ((std::vector<int32_t>{r.x, r.y, r.width, r.height}), (std::vector<int32_t>{96, 32, 224, 176}));
    EXPECT_TRUE(l.active);
    EXPECT_FALSE(r.active);
    // The literal is split because a hex escape takes in all hex digits that follow: joined, \x01
    // and 0001 would be read as one character.
    EXPECT_TRUE(LeftShows(0, "S\x01[\x01"
                             "0001-0010\x01]"));
    EXPECT_TRUE(LeftShows(9, "S\x01[\x01"
                             "0091-0100\x01]"));
    // The switch is set directly, not through the scene, so the window needs a refresh before the
    // new state can be read from its sheet.
    GameSystem->SetSwitch(3, true);
    scene.rightWindow.Refresh();
    EXPECT_TRUE(RightShows(8, 0, "0001:Sw1"));
    EXPECT_TRUE(RightShows(180, 0, "[\x01OFF\x01]"));
    EXPECT_TRUE(RightShows(180, 2, "[ ON ]"));
    EXPECT_TRUE(RightShows(8, 9, "0010:Sw10"));
}

TEST_F(DebugEditor, RangesAndBlocksStayWithinTheCounts) {
    Step();
    Press(vk::Down);
    EXPECT_EQ(DebugSwitchPosition, 1);
    EXPECT_TRUE(RightShows(8, 0, "0011:Sw11"));

    // 250 switches: blocks 0, 1 and 2; right from the last block goes to the first variable block.
    Presses(vk::Right, 2);
    // Right moves by a block of ten ranges and keeps the row: 1, 11, 21.
    EXPECT_EQ(DebugSwitchPosition, 21);
    EXPECT_TRUE(LeftShows(0, "S\x01[\x01"
                             "0201-0210\x01]"));
    Presses(vk::Down, 4);
    EXPECT_EQ(DebugSwitchPosition, 25);
    // Ids 251 to 260 lie past the count: nothing shows, decision does nothing.
    EXPECT_TRUE(RightRowEmpty(0));
    Press(vk::Return);
    ASSERT_TRUE(scene.rightWindow.active);
    // The decision sound of entering the right window is dropped here, so that the next press is
    // judged alone.
    PlayedSounds().clear();
    Press(vk::Return);
    EXPECT_TRUE(PlayedSounds().empty());
    EXPECT_EQ(GameSystem->switchCount, 0);
    Press(vk::Escape);
    Presses(vk::Up, 4);

    // Row 1 is kept across the change of list: switch range 21 leads to variable range 1.
    Press(vk::Right);
    EXPECT_EQ(DebugMode, 1);
    EXPECT_EQ(DebugVariablePosition, 1);
    EXPECT_TRUE(LeftShows(0, "V\x01[\x01"
                             "0001-0010\x01]"));
    EXPECT_TRUE(RightShows(8, 0, "0011:Var11"));
    EXPECT_TRUE(scene.leftWindow.active);

    // Left from the first variable block jumps to the last switch block, and back.
    Press(vk::Left);
    EXPECT_EQ(DebugMode, 0);
    EXPECT_EQ(DebugSwitchPosition, 21);
    Presses(vk::Left, 2);
    EXPECT_EQ(DebugSwitchPosition, 1);
    // Left from the first switch block wraps to the last variable block: block 1, row 1, so
    // position 11.
    Press(vk::Left);
    EXPECT_EQ(DebugMode, 1);
    EXPECT_EQ(DebugVariablePosition, 11);
    EXPECT_TRUE(LeftShows(0, "V\x01[\x01"
                             "0101-0110\x01]"));
}

// With no entries, block 0 is both the first and the last block, so right and left each change the
// mode while the position stays 0.
TEST_F(DebugEditor, EmptyTablesToggleBetweenTheModes) {
    SetCounts(0, 0);
    Step();
    Press(vk::Right);
    EXPECT_EQ(DebugMode, 1);
    EXPECT_EQ(DebugVariablePosition, 0);
    Press(vk::Left);
    EXPECT_EQ(DebugMode, 0);
    EXPECT_EQ(DebugSwitchPosition, 0);
    for (int32_t row = 0; row < 10; ++row)
        EXPECT_TRUE(RightRowEmpty(row));
}

TEST_F(DebugEditor, DecisionTogglesASwitch) {
    Step();
    Press(vk::Return);
    EXPECT_FALSE(scene.leftWindow.active);
    EXPECT_TRUE(scene.rightWindow.active);
    EXPECT_FALSE(GameSystem->GetSwitch(1));
    Press(vk::Down);
    Press(vk::Return);
    EXPECT_TRUE(GameSystem->GetSwitch(2));
    EXPECT_TRUE(RightShows(180, 1, "[ ON ]"));
    EXPECT_TRUE(scene.rightWindow.active);
    Press(vk::Return);
    EXPECT_FALSE(GameSystem->GetSwitch(2));
    // One sound for entering the right window and two for the toggles.
    EXPECT_EQ(CountSounds("decision"), 3);

    Press(vk::Escape);
    EXPECT_TRUE(scene.leftWindow.active);
    EXPECT_FALSE(scene.rightWindow.cursorVisible);
}

TEST_F(DebugEditor, VariableEditedAsASignAndSevenDigits) {
    DebugMode = 1;
    GameSystem->SetVariable(3, -42);
    Step();
    // Values are right-aligned in eight characters, room for a sign and seven digits.
    EXPECT_TRUE(RightShows(168, 2, "     -42"));
    Press(vk::Return);
    Presses(vk::Down, 2);
    Press(vk::Return);
    TOrvDebugValueWindow& v = scene.valueWindow;
    ASSERT_TRUE(v.IsVisible());
    EXPECT_EQ((std::vector<int32_t>{v.x, v.y, v.width, v.height}), (std::vector<int32_t>{120, 104, 110, 32}));
    // Column 0 is the sign and columns 1 to 7 are the digits, so editing starts on the units.
    EXPECT_EQ(v.cursor, 7);
    EXPECT_EQ(v.ValueText(), "-0000042");
    EXPECT_FALSE(scene.rightWindow.active);

    // Up raises the digit, not the signed value: 42 becomes 43 behind the minus sign.
    Press(vk::Up);
    EXPECT_EQ(v.value, -43);
    Press(vk::Left);
    Press(vk::Down);
    EXPECT_EQ(v.value, -33);
    // Down from 0 wraps to 9.
    Press(vk::Left);
    Press(vk::Down);
    EXPECT_EQ(v.value, -933);
    // Five presses lead from column 5 to the sign; the sixth shows that the cursor stops there
    // instead of wrapping.
    Presses(vk::Left, 6);
    EXPECT_EQ(v.cursor, 0);
    Press(vk::Up);
    EXPECT_EQ(v.ValueText(), "+0000933");
    // Up wins when both are held.
    Press(vk::Right);
    Hold(vk::Up);
    Hold(vk::Down);
    Step();
    Hold(vk::Up, false);
    Hold(vk::Down, false);
    Step();
    // Column 1 holds the millions: up turns 0 into 1, where down would have given 9000933.
    EXPECT_EQ(v.value, 1000933);
    v.Draw();
    EXPECT_TRUE(ShowsText(v.contentsSheet, 12 * 2 + 8, 8, "0", 0));
    EXPECT_TRUE(ShowsText(v.contentsSheet, 12 * 1 + 8, 8, "1", 0));

    Press(vk::Return);
    EXPECT_FALSE(v.IsVisible());
    EXPECT_EQ(GameSystem->GetVariable(3), 1000933);
    EXPECT_TRUE(RightShows(168, 2, " 1000933"));
    EXPECT_TRUE(scene.rightWindow.active);

    // Cancel keeps the variable.
    Press(vk::Return);
    Press(vk::Up);
    Press(vk::Escape);
    EXPECT_FALSE(v.IsVisible());
    EXPECT_EQ(GameSystem->GetVariable(3), 1000933);
    EXPECT_TRUE(scene.rightWindow.active);
}

TEST_F(DebugEditor, ValuesBeyondSevenDigitsAreEditedFromTheNearestShownValue) {
    DebugMode = 1;
    GameSystem->SetVariable(1, INT32_MIN);
    Step();
    Press(vk::Return);
    Press(vk::Return);
    EXPECT_EQ(scene.valueWindow.ValueText(), "-9999999");
    // Confirmed without an edit, the shown value is still written back, so the variable changes
    // from -2147483648 to -9999999.
    Press(vk::Return);
    EXPECT_EQ(GameSystem->GetVariable(1), -9999999);
}

TEST_F(DebugEditor, AGapInTheNamesShowsAnEmptyName) {
    // Nine records, ids 1 to 10 without 4: the count offers ids 1 to 9.
    DbSwitches->Clear();
    for (int32_t id : {1, 2, 3, 5, 6, 7, 8, 9, 10})
        DbSwitches->GetOrCreate(id)->name = "Sw" + std::to_string(id);
    Step();
    EXPECT_TRUE(RightShows(8, 3, "0004:"));
    EXPECT_TRUE(RightShows(180, 3, "[\x01OFF\x01]"));
    EXPECT_TRUE(RightShows(8, 4, "0005:Sw5"));
    // Record 10 exists, but the count of nine serves as the highest id, so its row stays empty.
    EXPECT_TRUE(RightRowEmpty(9));
}

TEST_F(DebugEditor, TheResetTableListsOneUnnamedSwitch) {
    // What a database without its switch table holds: record 1 without a name.
    DbSwitches->SetCount(1);
    Step();
    EXPECT_TRUE(RightShows(8, 0, "0001:"));
    const TSorvikSheet& s = scene.rightWindow.contentsSheet;
    // The strip between the colon and the state: five characters of 6 pixels end at x 38, leaving
    // 142 pixels up to x 180.
    EXPECT_TRUE(s.IsAreaClear(Bounds(8 + 5 * 6, 8, 180 - 8 - 5 * 6, 16)));
    EXPECT_TRUE(RightShows(180, 0, "[\x01OFF\x01]"));
    EXPECT_TRUE(RightRowEmpty(1));
}

TEST_F(DebugEditor, CancelLeavesToTheFieldOrTheBattle) {
    Step();
    Press(vk::Down);
    Press(vk::Return);
    Presses(vk::Down, 3);
    // The first cancel returns to the left window, the second leaves the scene.
    Press(vk::Escape);
    Press(vk::Escape);
    EXPECT_EQ(GameSystem->sceneNumber, 0);
    EXPECT_FALSE(scene.opened);
    EXPECT_FALSE(scene.leftWindow.IsVisible());
    EXPECT_EQ(DebugRightRow, 3);
    EXPECT_EQ(CountSounds("cancel"), 2);

    // Opened again: the same range and rows.
    GameSystem->sceneNumber = 8;
    // With a troop in place, leaving leads to the battle, scene 2, instead of the field. The
    // global is deleted and nulled at the end so that later tests do not find it.
    EnemyTroop = new TOrvgMonster;
    EnemyTroop->GetOrCreate(1);
    Step();
    EXPECT_EQ(scene.leftWindow.cursor, 1);
    EXPECT_EQ(scene.rightWindow.cursor, 3);
    EXPECT_TRUE(RightShows(8, 0, "0011:Sw11"));
    Press(vk::Escape);
    EXPECT_EQ(GameSystem->sceneNumber, 2);
    delete EnemyTroop;
    EnemyTroop = nullptr;
}

TEST_F(DebugEditor, DrawsOnTheSkinsBackground) {
    GameSystem->SystemGraphic().SystemSheet().FillRect(Bounds(0, 32, 1, 1), 7);
    // Before the first update has opened the scene, drawing presents nothing.
    scene.Draw();
    EXPECT_EQ(p.window.PresentCount, 0);
    Step();
    Board().Clear();
    scene.Draw();
    // The windows cover y 32 to 207, so the first and last pixels show the background and (0, 32)
    // the left window's frame.
    EXPECT_EQ(Board().Pixel(0, 0), Color(7));
    EXPECT_EQ(Board().Pixel(0, 32), Color(kFrame));
    EXPECT_EQ(Board().Pixel(200, 239), Color(7));
}

} // namespace

namespace {

// Faded in on the field.
bool OnTheField() {
    return GameSystem && GameSystem->sceneNumber == 0 && GameDisplay->Board() &&
           GameDisplay->Board()->Brightness() == 100;
}

// Title, new game, then F9 on the field.
struct FieldRun {
    // Declared before the key script, which is built from it: members are initialised in
    // declaration order. The constructor plays the whole run, so the results are complete once the
    // object exists.
    TGameRunner run;
    KeyScript keys{run};
    bool debugOpened = false;
    int lastScene = -1;

    explicit FieldRun(const std::vector<std::string>& args) {
        keys.Then([] { return TitleScene && TitleScene->commandWindow.IsReady(); }, vk::Return)
            .Then(OnTheField, vk::F9)
            .Then([] { return DebugScene && DebugScene->opened; }, vk::Escape);
        run.events.probe = [this] {
            keys.Probe();
            // Kept once set, because the script's Escape closes the scene again before the run
            // ends.
            if (DebugScene && DebugScene->opened) debugOpened = true;
            if (GameSystem) lastScene = GameSystem->sceneNumber;
        };
        run.Run(args, 5000);
    }
};

TEST(DebugSceneEntry, F9OnTheFieldOpensItInTestPlayOnly) {
    {
        FieldRun f({"TestPlay", "", "Window"});
        EXPECT_TRUE(f.run.platform.window.Messages.empty());
        EXPECT_EQ(f.keys.Done(), 3u);
        EXPECT_TRUE(f.debugOpened);
        EXPECT_EQ(f.lastScene, 0);
    }
    {
        FieldRun f({"", "", "Window"});
        // F9 was sent here too, as the second step; the third waits for a debug scene that never
        // opens.
        EXPECT_EQ(f.keys.Done(), 2u);
        EXPECT_FALSE(f.debugOpened);
        EXPECT_EQ(f.lastScene, 0);
    }
}

} // namespace

namespace {

TEST(DebugSceneEntry, PositionsOutliveAReturnToTheTitle) {
    TGameRunner run;
    KeyScript keys(run);
    // Used for both visits to the title, so it also asks for scene 6, which the field played in
    // between does not satisfy.
    auto titleReady = [] {
        return GameSystem && GameSystem->sceneNumber == 6 && TitleScene->commandWindow.IsReady();
    };
    auto debugOpen = [] { return DebugScene && DebugScene->opened; };
    keys.Then(titleReady, vk::Return)
        .Then(OnTheField, vk::F9)
        .Then(debugOpen, vk::Down)
        .Then(vk::Return)
        .Then(vk::Down)
        .Then(vk::Escape)
        .Then(vk::Escape)
        .Then(titleReady, vk::Return)
        .Then(OnTheField, vk::F9);
    bool f12Sent = false;
    // -1 is no valid row, so a scene that never opens again cannot pass for one opened on row 0.
    int32_t leftRow = -1, rightRow = -1;
    run.events.probe = [&] {
        keys.Probe();
        // Back to the title through the reset, once the debug scene was left.
        if (keys.Done() == 7 && !f12Sent && OnTheField()) {
            f12Sent = true;
            run.platform.events.PushKeyPress(vk::F12, run.platform.clock.Milliseconds() + 100);
        }
        if (keys.Done() == 9 && DebugScene->opened) {
            leftRow = DebugScene->leftWindow.cursor;
            rightRow = DebugScene->rightWindow.cursor;
        }
    };
    run.Run({"TestPlay", "", "Window"}, 8000);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    EXPECT_TRUE(f12Sent);
    EXPECT_EQ(leftRow, 1);
    EXPECT_EQ(rightRow, 1);
    EXPECT_EQ(DebugSwitchPosition, 1);
    EXPECT_EQ(DebugRightRow, 1);
    // No fixture resets the globals here, and later tests in the same process would start from
    // these positions.
    DebugSwitchPosition = DebugRightRow = 0;
}

} // namespace
