/*
 * Runs the whole program with a small written game and checks the logo, the title picture, its
 * command window and what each command leads to. Each test writes the game files, sets a probe
 * that watches the scenes and feeds a key script, and then calls Run. Globals such as TitleScene
 * are read only inside the probe, which copies what it needs into locals for the checks after the
 * run. Frames are compared pixel by pixel with reference images, and sounds are checked through
 * the recorded music library calls.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "database/DataBaseObj.h"
#include "database/OD_MapTree.h"
#include "engine/GR_System.h"
#include "scenes/GameScenes.h"
#include "state/GameDataUnit.h"
#include "state/OGD_System.h"
#include "state/SaveData.h"
#include "tests/scenes/SceneScript.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/ImageWriter.h"

namespace {

// Built once and used both for the file on disk and for the expected pixels, so the two cannot
// differ.
const writer::TIndexedImage& TitleImage() {
    static const writer::TIndexedImage image = writer::PatternImage(320, 240, 64, 11);
    return image;
}

// A game with its title picture, music, sounds and command words.
void WriteTitleGame(TGameRunner& run, const std::function<void()>& change = {}) {
    // The database object comes first, since the names set through DbSystem and DbVocabulary must
    // end up in what is written. The change runs after the defaults and before writing, so a test
    // can replace any of them.
    TOrvDataBase db;
    DbSystem->titlePicture = "Top";
    DbSystem->titleMusic.fileName = "Theme";
    DbSystem->decisionSound.fileName = "Decide";
    DbSystem->buzzerSound.fileName = "Buzz";
    DbVocabulary->titleNewGame = "New Game";
    DbVocabulary->titleContinue = "Continue";
    DbVocabulary->titleQuit = "Quit";
    if (change) change();
    writer::WriteDatabase(run.folder + TOrvDataBase::kFileName, db);
    std::filesystem::create_directories(run.folder + "Title");
    writer::WriteBytes(run.folder + "Title/Top.bmp", writer::BmpBytes(TitleImage()));
}

// The pointers are checked first because the probe also runs before the scenes are created. Being
// opened is not enough: the command window must be ready too.
bool TitleReady() {
    return GameSystem && TitleScene && GameSystem->sceneNumber == 6 && TitleScene->opened &&
           TitleScene->commandWindow.IsReady();
}

// The logo as the title shows it at full brightness.
const std::vector<uint16_t>& LogoFrame() {
    // The logo takes the way through a sheet and a board, so it gets the same 16-bit colours as a
    // presented frame and can be compared exactly.
    static const std::vector<uint16_t> pixels = [] {
        TSorvikSheet logo;
        logo.SetSize(320, 240);
        logo.LoadFromXyzResource("LOGO1", true);
        TSorvikBoard board;
        board.SetSize(320, 240);
        board.Draw(0, 0, logo, logo.GetBounds());
        return std::vector<uint16_t>(board.GetBits(), board.GetBits() + 320 * 240);
    }();
    return pixels;
}

// Only frames equal in every pixel count, so the darker steps of a fade are left out. It needs
// KeepFrames to be set before the run.
int CountLogoFrames(const TGameRunner& run) {
    return static_cast<int>(
        std::count_if(run.platform.window.Frames.begin(), run.platform.window.Frames.end(),
                      [](const NullWindow::Frame& f) { return f.Pixels == LogoFrame(); }));
}

// The title picture's colour at (x, y) at full brightness.
uint16_t TitlePixel(int32_t x, int32_t y) {
    const writer::TRgb c = TitleImage().palette[TitleImage().pixels[static_cast<size_t>(y * 320 + x)]];
    // Packs eight-bit colours into 5, 6 and 5 bits; a red of 255, for example, gives 31 << 11 =
    // 0xF800.
    return static_cast<uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
}

// Whether the command window's contents show the word of row in the colour.
bool CommandShows(int row, const std::string& word, int32_t color) {
    // Draws the word in the wanted colour on an empty sheet of the same size and compares the two
    // within the word's area. For "Continue" in row 1 that is 8 * 6 = 48 pixels wide, from y 26 to
    // 38.
    const TSorvikSheet& contents = TitleScene->commandWindow.contentsSheet;
    TSorvikSheet ref;
    ref.SetSize(contents.Width(), contents.Height());
    GameSystem->SystemGraphic().DrawText(ref, 8, 8 + 16 * row, word, color);
    const TRect r = Bounds(8, 8 + 16 * row + 2, static_cast<int32_t>(word.size()) * 6, 12);
    return contents.SameArea(r, r) && [&] {
        for (int32_t y = r.Top; y < r.Bottom; ++y)
            for (int32_t x = r.Left; x < r.Right; ++x)
                if (contents.GetScanLine(y)[x] != ref.GetScanLine(y)[x]) return false;
        return true;
    }();
}

TEST(TitleScene, LogoShowsOnceARunThenThePictureAndTheWindow) {
    TGameRunner run;
    WriteTitleGame(run);
    run.platform.window.KeepFrames = true;
    int opens = 0;
    bool wasOpen = false, f12Sent = false;
    NullWindow::Frame shown;
    int32_t windowX = 0, windowY = 0, windowWidth = 0, openingStep = 0;
    run.events.probe = [&] {
        const bool open = TitleScene && TitleScene->opened;
        // Counts changes from closed to open, not the frames in which the title is open.
        if (open && !wasOpen) ++opens;
        wasOpen = open;
        // An opening step of 0 means that nothing has been recorded yet, so the window is measured
        // only once, when it is first ready.
        if (TitleReady() && openingStep == 0) {
            const TOrvWindow& w = TitleScene->commandWindow;
            windowX = w.x, windowY = w.y, windowWidth = w.width, openingStep = w.openingStep;
        }
        if (TitleReady() && opens == 2) shown = run.platform.window.Last;
        // F12 is sent once, during the first title, and brings the title up a second time.
        if (TitleReady() && !f12Sent && opens == 1) {
            f12Sent = true;
            run.platform.events.PushKeyPress(vk::F12, run.platform.clock.Milliseconds());
        }
    };
    EXPECT_EQ(run.Run({"", "", "Window"}, 9000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    EXPECT_EQ(opens, 2);
    // The fade-in's last step and its closing present, 20 frames and 60 more.
    EXPECT_EQ(CountLogoFrames(run), 82);
    // Three words of 8, 8 and 4 bytes: 64 pixels, centred, below the middle.
    EXPECT_EQ(windowWidth, 64);
    // Half of the 320 pixels less half of the window: 160 - 32 = 128.
    EXPECT_EQ(windowX, 128);
    EXPECT_EQ(windowY, 148);

    ASSERT_EQ(shown.Width, 320);
    EXPECT_EQ(shown.At(10, 10), TitlePixel(10, 10));
    EXPECT_EQ(shown.At(300, 230), TitlePixel(300, 230));
    // The window over the picture.
    EXPECT_NE(shown.At(160, 180), TitlePixel(160, 180));
    // The title music starts once for each of the two openings.
    EXPECT_EQ(CountCalls(run.MusicCalls(), "CantrelPlayMusic", "Theme"), 2);
}

TEST(TitleScene, HeldDecisionEndsTheLogoAfterTwentyFrames) {
    TGameRunner run;
    WriteTitleGame(run);
    run.platform.window.KeepFrames = true;
    // Pressed before the run starts and never released.
    run.platform.keys.SetKey(vk::Return, true);
    int scene = -1;
    run.events.probe = [&] {
        if (GameSystem) scene = GameSystem->sceneNumber;
    };
    run.Run({"", "", "Window"}, 6000);
    // The two frames around the fade-in and the fixed 20 remain; the held key cuts off the 60 that
    // follow.
    EXPECT_EQ(CountLogoFrames(run), 22);
    // Held all along, the key is never a new press.
    EXPECT_EQ(scene, 6);
}

TEST(TitleScene, TestPlayShowsNoLogo) {
    TGameRunner run;
    WriteTitleGame(run);
    run.platform.window.KeepFrames = true;
    bool ready = false;
    // Latched, so one ready moment at any time in the run is enough.
    run.events.probe = [&] { ready = ready || TitleReady(); };
    run.Run({"TestPlay", "", "Window"}, 3000);
    EXPECT_TRUE(ready);
    EXPECT_EQ(CountLogoFrames(run), 0);
}

TEST(TitleScene, WithoutSavesContinueIsGreyedAndRefused) {
    TGameRunner run;
    WriteTitleGame(run);
    KeyScript keys(run);
    keys.Then(TitleReady, vk::Down).Then(vk::Return);
    // Each starts as the opposite of what is expected, so a probe that never finds the title ready
    // makes the test fail.
    bool greyed = false, newGameNormal = false, enabled = true;
    int scene = -1;
    run.events.probe = [&] {
        // Read before the script's own probe and only while no step is done, so the window is seen
        // before the Return on Continue.
        if (TitleReady() && keys.Done() == 0) {
            greyed = CommandShows(1, "Continue", 3);
            newGameNormal = CommandShows(0, "New Game", 0) && CommandShows(2, "Quit", 0);
            enabled = TitleScene->continueEnabled;
        }
        keys.Probe();
        if (GameSystem) scene = GameSystem->sceneNumber;
    };
    run.Run({"TestPlay", "", "Window"}, 3000);
    EXPECT_EQ(keys.Done(), 2u);
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(greyed);
    EXPECT_TRUE(newGameNormal);
    // The refused command leaves the title open.
    EXPECT_EQ(scene, 6);
    auto calls = run.MusicCalls();
    EXPECT_EQ(CountCalls(calls, "CantrelPlaySoundEx", "Buzz"), 1);
    EXPECT_EQ(CountCalls(calls, "CantrelPlaySoundEx", "Decide"), 0);
}

TEST(TitleScene, ContinueOpensTheLoadListAndCancelComesBackToContinue) {
    TGameRunner run;
    WriteTitleGame(run);
    KeyScript keys(run);
    bool saved = false;
    keys.Then(TitleReady, vk::Down)
        .Then(vk::Return)
        .Then([] { return SaveFileScene && SaveFileScene->opened; }, vk::Escape);
    bool loadMode = false, enabled = false, reopened = false;
    int32_t cursor = -1, openingStep = 0, windowY = 0;
    // The save has to exist before the title opens, because that is when Continue should find it.
    // SaveSlot is tried again on each probe until it succeeds.
    run.events.probe = [&] {
        // A save in slot 3, written while the first reset runs.
        if (!saved && GameSaveData && GameSystem) saved = GameSaveData->SaveSlot(3);
        if (TitleReady() && keys.Done() == 0) enabled = TitleScene->continueEnabled;
        if (GameSystem && GameSystem->sceneNumber == 5 && SaveFileScene) loadMode = !SaveFileScene->saveMode;
        // All three steps are done once Escape has been let go, so this is the title after the
        // load list. Its values are taken the first time it is seen open.
        if (keys.Done() == 3 && TitleScene && TitleScene->opened && !reopened) {
            reopened = true;
            cursor = TitleScene->commandWindow.cursor;
            openingStep = TitleScene->commandWindow.openingStep;
            windowY = TitleScene->commandWindow.y;
        }
        keys.Probe();
    };
    run.Run({"", "", "Window"}, 8000);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(std::filesystem::exists(run.folder + "Save03.osd"));
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(loadMode);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(cursor, 1);
    // Not fresh: the window opens at once.
    EXPECT_EQ(openingStep, 8);
    EXPECT_EQ(windowY, 148);
}

TEST(TitleScene, NewGameFadesTheMusicAndStartsOnTheField) {
    TGameRunner run;
    WriteTitleGame(run);
    KeyScript keys(run);
    keys.Then(TitleReady, vk::Return);
    int scene = -1;
    bool fresh = true;
    run.events.probe = [&] {
        keys.Probe();
        if (GameSystem) scene = GameSystem->sceneNumber;
        // Read only once the field, scene 0, is running, since the title is still fresh before
        // that.
        if (TitleScene && scene == 0) fresh = TitleScene->fresh;
    };
    run.Run({"TestPlay", "", "Window"}, 4000);
    EXPECT_EQ(scene, 0);
    EXPECT_FALSE(fresh);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    auto calls = run.MusicCalls();
    auto fade = std::find_if(calls.begin(), calls.end(), [](const cantrel::TCantrelCall& c) {
        return c.name == "CantrelFadeOutMusic" && c.args == std::vector<std::string>{"800"};
    });
    ASSERT_NE(fade, calls.end());
    // The search starts at the fade, so a stop that came before it does not count.
    EXPECT_NE(std::find_if(fade, calls.end(),
                           [](const cantrel::TCantrelCall& c) { return c.name == "CantrelStopMusic"; }),
              calls.end());
    EXPECT_EQ(CountCalls(calls, "CantrelPlaySoundEx", "Decide"), 1);
}

TEST(TitleScene, NewGameWithoutAStartPositionEndsWithItsMessage) {
    TGameRunner run;
    WriteTitleGame(run);
    TOrvMapTree tree;
    writer::BuildSimpleMapTree(tree, 1, 1);
    // Everything in the tree is valid except that it has no start positions, so the message can
    // only come from that.
    tree.startPositions.Clear();
    writer::WriteMapTree(run.folder + TOrvMapTree::kFileName, tree);
    KeyScript keys(run);
    keys.Then(TitleReady, vk::Return);
    run.events.probe = [&] { keys.Probe(); };
    // The error ends the program, which says so by its exit code.
    EXPECT_EQ(run.Run({"TestPlay", "", "Window"}, 5000), 1);
    ASSERT_EQ(run.platform.window.Messages.size(), 1u);
    EXPECT_EQ(run.platform.window.Messages[0].second, "You must set a starting party position.");
}

TEST(TitleScene, QuitClosesTheProgram) {
    TGameRunner run;
    WriteTitleGame(run);
    KeyScript keys(run);
    keys.Then(TitleReady, vk::Down).Then(vk::Down).Then(vk::Return);
    run.events.probe = [&] { keys.Probe(); };
    EXPECT_EQ(run.Run({"TestPlay", "", "Window"}, 20000), 0);
    EXPECT_EQ(keys.Done(), 3u);
    // The run was allowed 20000, so an end before 5000 shows that the command closed the program
    // and not the time limit.
    EXPECT_LT(run.platform.clock.Milliseconds(), 5000u);
    EXPECT_FALSE(run.platform.window.Open);
    auto calls = run.MusicCalls();
    // Compares name and argument together: exactly one fade of 400, not the 800 of a new game.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), cantrel::TCantrelCall{"CantrelFadeOutMusic", {"400"}}),
              1);
}

TEST(TitleScene, HideTitleShowsNeitherPictureNorMusic) {
    TGameRunner run;
    WriteTitleGame(run, [] { DbVocabulary->titleContinue = "Continue the game"; });
    run.platform.window.KeepFrames = true;
    int32_t windowX = 0, windowY = 0, windowWidth = 0, firstStep = 0;
    NullWindow::Frame shown;
    run.events.probe = [&] {
        if (TitleReady()) shown = run.platform.window.Last;
        // Asks for visible instead of ready, so that the very first opening step would be caught.
        // The expected 8 shows that the window does not unroll here.
        if (TitleScene && TitleScene->opened && firstStep == 0 && TitleScene->commandWindow.IsVisible()) {
            const TOrvWindow& w = TitleScene->commandWindow;
            windowX = w.x, windowY = w.y, windowWidth = w.width, firstStep = w.openingStep;
        }
    };
    run.Run({"", "HideTitle", "Window"}, 5000);
    // The longest word has 17 bytes: 17 * 6 + 16 = 118, which puts the window at x 160 - 59 = 101.
    EXPECT_EQ(windowWidth, 17 * 6 + 16);
    EXPECT_EQ(windowX, 160 - windowWidth / 2);
    EXPECT_EQ(windowY, 88);
    EXPECT_EQ(firstStep, 8);
    // The logo still shows; the picture and the music do not.
    EXPECT_EQ(CountLogoFrames(run), 82);
    // Black, where the title picture would have shown its pattern.
    EXPECT_EQ(shown.At(10, 10), 0);
    EXPECT_EQ(CountCalls(run.MusicCalls(), "CantrelPlayMusic"), 0);
}

TEST(TitleScene, MissingTitlePictureEndsTheGame) {
    TGameRunner run;
    // Names a picture that is not among the written files; the game reports this with a single
    // message.
    WriteTitleGame(run, [] { DbSystem->titlePicture = "Nowhere"; });
    run.Run({"TestPlay", "", "Window"}, 3000);
    EXPECT_EQ(run.platform.window.Messages.size(), 1u);
}

TEST(TitleScene, ASaveWithoutATimeCountsAsNoSave) {
    TGameRunner run;
    WriteTitleGame(run);
    // The clock is shared by the whole test program, so it is kept here and put back right after
    // the run, before the first ASSERT that could leave the test early.
    const std::function<double()> clock = TOrvgSaveHeader::Clock;
    TOrvgSaveHeader::Clock = [] { return 0.0; };
    bool saved = false, ready = false, enabled = true;
    run.events.probe = [&] {
        if (!saved && GameSaveData && GameSystem) saved = GameSaveData->SaveSlot(3);
        if (TitleReady()) ready = true, enabled = TitleScene->continueEnabled;
    };
    run.Run({"TestPlay", "", "Window"}, 3000);
    TOrvgSaveHeader::Clock = clock;
    ASSERT_TRUE(saved);
    // The file is there, so Continue is disabled because of the time of 0 in its header and not
    // because the save is absent.
    EXPECT_TRUE(std::filesystem::exists(run.folder + "Save03.osd"));
    ASSERT_TRUE(ready);
    EXPECT_FALSE(enabled);
}

} // namespace
