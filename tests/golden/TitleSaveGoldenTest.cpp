// Golden frames of the title, the main menu and the save and load lists, in one played path.
#include <gtest/gtest.h>

#include "platform/KeyMirror.h"
#include "scenes/GameScenes.h"
#include "tests/golden/GoldenMoments.h"
#include "tests/support/GoldenFrame.h"
#include "tests/support/GoldenGame.h"

using namespace goldenmoment;

TEST(Golden, TitleMenuSaveAndLoad) {
    TGameRunner run;
    golden::WriteGame(run);
    golden::TScript script(run);
    // The fresh title's window opens animated: at opening step 4 it is squeezed by 3/7 of its half
    // height.
    script
        .Shot(
            "title-window-opening",
            [] { return Scene() == 6 && TitleScene && TitleScene->commandWindow.openingStep == 4; }, 0)
        .Shot("title-fresh", TitleReady)
        .Key(vk::Return)
        .Key(FieldReady, vk::Escape)
        .Shot("menu", MenuReady)
        .Key(vk::Down)
        .Key(vk::Down)
        .Key(vk::Down)
        .Key(vk::Return)
        .Shot("save-list", SaveListReady)
        .Key(vk::Return)
        .Key(MenuReady, vk::Escape)
        .Do(FieldReady, [&] { run.platform.events.PushKeyPress(vk::F12, run.platform.clock.Milliseconds()); })
        .Key(TitleReady, vk::Down)
        .Key(vk::Return)
        .Shot("load-list", SaveListReady)
        .Key(vk::Escape)
        .Shot("title-after-load-cancel", TitleReady);
    EXPECT_EQ(script.Run({"TestPlay", "", "Window"}, 30000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}

TEST(Golden, SaveListScrollsUnderTheHelpLine) {
    TGameRunner run;
    golden::WriteGame(run);
    golden::TScript script(run);
    auto scrolling = [] { return SaveListReady() && SaveFileScene->scrollOffset == -32; };
    // Down from slot 3 scrolls by one slot in 8 frames; half-way the slots pass under the strips.
    script.Key(TitleReady, vk::Return)
        .Key(FieldReady, vk::Escape)
        .Key(MenuReady, vk::Down)
        .Key(vk::Down)
        .Key(vk::Down)
        .Key(vk::Return)
        .Key(SaveListReady, vk::Down)
        .Key(vk::Down)
        .Key(vk::Down, 1)
        .Shot("save-list-scrolling", scrolling, 0)
        .Shot(
            "save-list-scrolled",
            [] {
                return SaveListReady() && SaveFileScene->scrollOffset == 0 &&
                       SaveFileScene->frameCounter % 40 == 10;
            },
            0);
    EXPECT_EQ(script.Run({"TestPlay", "", "Window"}, 30000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}
