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
    script.Shot("title-fresh", TitleReady)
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
