/*
 * Runs whole games from a small written database and checks how the game-over screen fades in,
 * waits and gives way to the title. WriteGame prepares the game's folder. GameOverRun.Probe,
 * hooked into the running loop, waits for the title, switches the scene and records times and the
 * last full frame in its own fields. The tests read those fields after Run returns, when the
 * game's own objects are no longer there to ask, so the probe has to be installed before Run.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "database/DataBaseObj.h"
#include "engine/SorvikDraw.h"
#include "scenes/GameScenes.h"
#include "state/GameDataUnit.h"
#include "state/OGD_System.h"
#include "tests/scenes/SceneScript.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/ImageWriter.h"

namespace {

const writer::TIndexedImage& OverImage() {
    static const writer::TIndexedImage image = writer::PatternImage(320, 240, 32, 5);
    return image;
}

// The picture's palette colour packed into five, six and five bits, as the frame holds its pixels.
// A colour of 255, 128, 8 gives 31, 32 and 1, which pack to 0xFC01.
uint16_t OverPixel(int32_t x, int32_t y) {
    const writer::TRgb c = OverImage().palette[OverImage().pixels[static_cast<size_t>(y * 320 + x)]];
    return static_cast<uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
}

// The file is Over.bmp whatever name the database gets, so the argument alone picks the case: Over
// finds it, an empty name asks for none, and Nowhere matches no file.
void WriteGame(TGameRunner& run, const std::string& picture) {
    TOrvDataBase db;
    DbSystem->gameOverPicture = picture;
    DbSystem->gameOverMusic.fileName = "Lament";
    DbSystem->titleMusic.fileName = "Theme";
    writer::WriteDatabase(run.folder + TOrvDataBase::kFileName, db);
    std::filesystem::create_directories(run.folder + "GameOver");
    writer::WriteBytes(run.folder + "GameOver/Over.bmp", writer::BmpBytes(OverImage()));
}

bool TitleReady() {
    return GameSystem && TitleScene && GameSystem->sceneNumber == 6 && TitleScene->opened &&
           TitleScene->commandWindow.IsReady();
}

bool GameOverShown() {
    return GameSystem && GameOverScene && GameSystem->sceneNumber == 7 && GameOverScene->opened &&
           GameDisplay->Board() && GameDisplay->Board()->Brightness() == 100;
}

// Enters the game over as the field does: its music, scene 7, the screen faded out.
struct GameOverRun {
    TGameRunner run;
    KeyScript keys{run};
    bool entered = false;
    int titleOpens = 0;
    bool wasOpen = false;
    uint64_t enteredAt = 0, shownAt = 0, leftAt = 0;
    NullWindow::Frame shown;

    void Probe() {
        if (!entered && TitleReady()) {
            entered = true;
            enteredAt = run.platform.clock.Milliseconds();
            GameSystem->PlayMusic(GameSystem->GetGameOverMusic(), false);
            GameSystem->sceneNumber = 7;
            // Starts from black, because a brightness of 100 left by the title would satisfy
            // GameOverShown before any fade-in had run.
            GameDisplay->Board()->SetBrightness(0);
        }
        if (GameOverShown()) {
            // Zero stands for not yet, so the first time is kept while the frame below is replaced
            // for as long as the picture is whole.
            if (shownAt == 0) shownAt = run.platform.clock.Milliseconds();
            shown = run.platform.window.Last;
        }
        if (entered && leftAt == 0 && GameSystem && GameSystem->sceneNumber != 7)
            leftAt = run.platform.clock.Milliseconds();
        // Counts changes from closed to open, so a title that stays open over many probes adds
        // only one.
        const bool open = TitleScene && TitleScene->opened;
        if (open && !wasOpen) ++titleOpens;
        wasOpen = open;
        // Runs last so that the key script already sees entered when it was set in this same
        // probe.
        keys.Probe();
    }
};

TEST(GameOverScene, ShowsThePictureUntilAKeyThenReturnsToTheTitle) {
    GameOverRun g;
    WriteGame(g.run, "Over");
    // A key held into the fade-in is dropped; the one after it is taken.
    g.keys.Then([&] { return g.entered; }, vk::Return, 6).Then(GameOverShown, vk::Escape);
    g.run.events.probe = [&] { g.Probe(); };
    g.run.Run({"TestPlay", "", "Window"}, 9000);
    EXPECT_TRUE(g.run.platform.window.Messages.empty());
    EXPECT_EQ(g.keys.Done(), 2u);
    // A hundred frames of fade-in before the picture is whole.
    EXPECT_GE(g.shownAt - g.enteredAt, FramesToMs(99));
    EXPECT_LE(g.shownAt - g.enteredAt, FramesToMs(104));
    // Then a hundred frames of fade-out before the game reset.
    EXPECT_GE(g.leftAt - g.shownAt, FramesToMs(100));
    ASSERT_EQ(g.shown.Width, 320);
    EXPECT_EQ(g.shown.At(0, 0), OverPixel(0, 0));
    EXPECT_EQ(g.shown.At(200, 150), OverPixel(200, 150));
    EXPECT_EQ(g.titleOpens, 2);
    EXPECT_EQ(GameSystem, nullptr);

    // The game-over music, silenced by the reset, then the title's again.
    auto calls = g.run.MusicCalls();
    auto over = std::find_if(calls.begin(), calls.end(), [](const cantrel::TCantrelCall& c) {
        return c.name == "CantrelPlayMusic" && c.args[0].find("Lament") != std::string::npos;
    });
    ASSERT_NE(over, calls.end());
    // Each search starts where the last one ended. The stop must follow Lament and the Theme must
    // follow the stop, so the title music from the start of the run cannot count.
    auto stop = std::find_if(over, calls.end(),
                             [](const cantrel::TCantrelCall& c) { return c.name == "CantrelStopMusic"; });
    ASSERT_NE(stop, calls.end());
    EXPECT_NE(std::find_if(stop, calls.end(),
                           [](const cantrel::TCantrelCall& c) {
                               return c.name == "CantrelPlayMusic" &&
                                      c.args[0].find("Theme") != std::string::npos;
                           }),
              calls.end());
}

TEST(GameOverScene, WithoutAPictureShowsBlackAndStillWaits) {
    // No keys are scripted, so leftAt staying zero shows that the scene does not leave by itself
    // during the run.
    GameOverRun g;
    WriteGame(g.run, "");
    g.run.events.probe = [&] { g.Probe(); };
    g.run.Run({"TestPlay", "", "Window"}, 6000);
    EXPECT_TRUE(g.run.platform.window.Messages.empty());
    EXPECT_NE(g.shownAt, 0u);
    EXPECT_EQ(g.leftAt, 0u);
    ASSERT_EQ(g.shown.Width, 320);
    EXPECT_TRUE(std::all_of(g.shown.Pixels.begin(), g.shown.Pixels.end(), [](uint16_t p) { return p == 0; }));
}

TEST(GameOverScene, AMissingPictureEndsTheGame) {
    GameOverRun g;
    WriteGame(g.run, "Nowhere");
    g.run.events.probe = [&] { g.Probe(); };
    g.run.Run({"TestPlay", "", "Window"}, 6000);
    EXPECT_EQ(g.run.platform.window.Messages.size(), 1u);
}

} // namespace
