// Golden frames of the field: a message with a face and choices, the number input, the map with its
// characters.
#include <gtest/gtest.h>

#include "database/DataBaseObj.h"
#include "database/OD_Battle.h"
#include "platform/KeyMirror.h"
#include "tests/golden/GoldenMoments.h"
#include "tests/support/GoldenFrame.h"
#include "tests/support/GoldenGame.h"
#include "tests/support/writer/MapWriter.h"

using namespace goldenmoment;
using writer::Command;

namespace {

// Choices are ready for a key once the window is active.
bool ChoicesReady() {
    return MessageReady() && GameMessageWindow->active;
}

} // namespace

TEST(Golden, FieldMessageChoicesAndNumberInput) {
    TGameRunner run;
    golden::WriteGame(run, {}, [](TOrvMap& map) {
        goldenmoment::AddAutoStart(map, {
                                            Command{10130, 0, "Faces", {2, 0, 0}},
                                            Command{10110, 0, "Which way, \\N[1]?", {}},
                                            Command{10140, 0, "", {0}},
                                            Command{20140, 0, "Left", {0}},
                                            Command{20140, 0, "Right", {1}},
                                            Command{20141, 0, "", {}},
                                            Command{10130, 0, "", {0, 0, 0}},
                                            Command{10110, 0, "How many steps?", {}},
                                            Command{10150, 0, "", {3, 1}},
                                        });
    });
    golden::TScript script(run);
    script.Key(TitleReady, vk::Return)
        .Shot("message-face-choices", ChoicesReady)
        .Key(vk::Down)
        .Key(vk::Return)
        .Key(ChoicesReady, vk::Up)
        .Key(vk::Right)
        .Key(vk::Up)
        .Shot("number-input", ChoicesReady)
        .Key(vk::Return)
        .Shot("field", FieldReady);
    EXPECT_EQ(script.Run({"TestPlay", "", "Window"}, 30000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}

TEST(Golden, MessageWithTheFaceOnTheRightWaitsForAKey) {
    TGameRunner run;
    golden::WriteGame(run, {}, [](TOrvMap& map) {
        AddAutoStart(map, {
                              Command{10130, 0, "Faces", {3, 1, 0}},
                              Command{10110, 0, "Good morning!", {}},
                              Command{20110, 0, "\\C[2]The sun\\C[0] is up.", {}},
                          });
    });
    golden::TScript script(run);
    // The down arrow blinks: shown while the window's frame counter div 20 is even.
    script.Key(TitleReady, vk::Return)
        .Shot(
            "message-face-right-waiting",
            [] {
                return MessageReady() && !GameMessageWindow->active &&
                       GameMessageWindow->frameCounter % 40 == 10;
            },
            0);
    EXPECT_EQ(script.Run({"TestPlay", "", "Window"}, 30000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}

// With translucent windows set, the field's message window shows the map through its background;
// with the message option "transparent" only its text and frame-less page remain.
TEST(Golden, TranslucentAndTransparentMessages) {
    TGameRunner run;
    golden::WriteGame(
        run,
        [] {
            // Battle layout 0 would turn the setting off at the game's start.
            DbBattleSettings->layout = 1;
            DbBattleSettings->translucentWindows = true;
        },
        [](TOrvMap& map) {
            AddAutoStart(map, {
                                  Command{10110, 0, "Through the glass.", {}},
                                  Command{10120, 0, "", {1, 2, 0, 0}},
                                  Command{10110, 0, "Only the words.", {}},
                              });
        });
    golden::TScript script(run);
    auto waiting = [] {
        return MessageReady() && !GameMessageWindow->active && GameMessageWindow->frameCounter % 40 == 10;
    };
    script.Key(TitleReady, vk::Return)
        .Shot("message-translucent", waiting, 0)
        .Key(vk::Return)
        .Shot("message-transparent", waiting, 0);
    EXPECT_EQ(script.Run({"TestPlay", "", "Window"}, 30000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}
