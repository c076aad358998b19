// Golden frames of the main menu's sub-screens: items, skills, equipment, status and quit.
#include <gtest/gtest.h>

#include "platform/KeyMirror.h"
#include "tests/golden/GoldenMoments.h"
#include "tests/support/GoldenFrame.h"
#include "tests/support/GoldenGame.h"
#include "tests/support/writer/MapWriter.h"

using namespace goldenmoment;
using writer::Command;

namespace {

// Builds a condition for the script to test later, so `state` is captured by value and outlives
// this call. MenuScene is checked for null before its fields are read, as the condition may be
// asked before the menu exists.
std::function<bool()> MenuIn(uint8_t state) {
    return [state] {
        return Lit() && Scene() == 1 && MenuScene && MenuScene->opened && MenuScene->state == state;
    };
}

} // namespace

TEST(Golden, MenuSubScreens) {
    TGameRunner run;
    golden::WriteGame(run, {}, [](TOrvMap& map) {
        // The event runs on the field before the menu opens, so the party already holds what these
        // commands give it when the pictures are taken.
        AddAutoStart(map, {
                              Command{10310, 0, "", {0, 0, 1234}},
                              Command{10320, 0, "", {0, 0, 1, 0, 3}},
                              Command{10320, 0, "", {0, 0, 2, 0, 1}},
                              Command{10320, 0, "", {0, 0, 6, 0, 1}},
                              Command{10320, 0, "", {0, 0, 5, 0, 2}},
                          });
    });
    golden::TScript script(run);
    // The menu keeps its cursor when a sub-screen closes, so each Down counts from the entry used
    // last: items 0, skills 1, equipment 2, then two Downs pass entry 3 to reach status at 4, and
    // one more reaches quit at 5. Both equipment pictures wait for the same state, so only the
    // Return and Right between them tell them apart; for the same reason two Escapes are needed to
    // get back to the menu.
    script.Key(TitleReady, vk::Return)
        .Key(FieldReady, vk::Escape)
        .Key(MenuReady, vk::Return)
        .Shot("menu-items", MenuIn(TOrvMenuScene::msItems))
        .Key(vk::Escape)
        .Key(MenuReady, vk::Down)
        .Key(vk::Return)
        .Key(vk::Down)
        .Key(vk::Return)
        .Shot("menu-skills", MenuIn(TOrvMenuScene::msSkills))
        .Key(vk::Escape)
        .Key(MenuReady, vk::Down)
        .Key(vk::Return)
        .Key(vk::Return)
        .Shot("menu-equipment", MenuIn(TOrvMenuScene::msEquip))
        .Key(vk::Return)
        .Key(vk::Right)
        .Shot("menu-equipment-trying", MenuIn(TOrvMenuScene::msEquip))
        .Key(vk::Escape)
        .Key(vk::Escape)
        .Key(MenuReady, vk::Down)
        .Key(vk::Down)
        .Key(vk::Return)
        .Key(vk::Return)
        .Shot("menu-status", MenuIn(TOrvMenuScene::msStatus))
        .Key(vk::Escape)
        .Key(MenuReady, vk::Down)
        .Key(vk::Return)
        .Shot("menu-quit", MenuIn(TOrvMenuScene::msEnd));
    // The calls above only record the steps; Run plays them, so the goldens can be compared only
    // afterwards.
    EXPECT_EQ(script.Run({"TestPlay", "", "Window"}, 40000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}

TEST(Golden, MenuTargetLists) {
    TGameRunner run;
    golden::WriteGame(run, {}, [](TOrvMap& map) {
        AddAutoStart(map, {Command{10320, 0, "", {0, 0, 1, 0, 3}}});
    });
    golden::TScript script(run);
    // Return in a list leads to its target state and Escape leads back one level at a time.
    // Waiting for the named state before a key keeps that key from landing on the screen before
    // it. The skill picture is taken after a Down, so it shows the target cursor moved.
    script.Key(TitleReady, vk::Return)
        .Key(FieldReady, vk::Escape)
        .Key(MenuReady, vk::Return)
        .Key(MenuIn(TOrvMenuScene::msItems), vk::Return)
        .Shot("menu-item-target", MenuIn(TOrvMenuScene::msItemTarget))
        .Key(vk::Escape)
        .Key(MenuIn(TOrvMenuScene::msItems), vk::Escape)
        .Key(MenuReady, vk::Down)
        .Key(vk::Return)
        .Key(vk::Down)
        .Key(vk::Return)
        .Key(MenuIn(TOrvMenuScene::msSkills), vk::Return)
        .Key(MenuIn(TOrvMenuScene::msSkillTarget), vk::Down)
        .Shot("menu-skill-target", MenuIn(TOrvMenuScene::msSkillTarget));
    EXPECT_EQ(script.Run({"TestPlay", "", "Window"}, 30000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}
