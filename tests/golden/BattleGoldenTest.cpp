// Golden frames of the battle in its three layouts: commands, status rows, the target cursor with the
// enemy's condition line, the message line, an animation, the start message, victory and defeat.
#include <gtest/gtest.h>

#include <string>

#include "database/DataBaseObj.h"
#include "database/GameRandom.h"
#include "database/OD_Animation.h"
#include "database/OD_Animation2.h"
#include "database/OD_Battle.h"
#include "database/OD_Ground.h"
#include "database/OD_MonGroup.h"
#include "database/OD_Monster.h"
#include "database/OD_Player.h"
#include "database/OD_Skill.h"
#include "database/OD_System.h"
#include "database/OD_Vocabulary.h"
#include "platform/KeyMirror.h"
#include "scenes/GameScenes.h"
#include "scenes/OS_Battle.h"
#include "state/OGD_Monster.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "tests/golden/BattleGoldenGame.h"
#include "tests/golden/GoldenMoments.h"
#include "tests/support/GoldenFrame.h"
#include "tests/support/GoldenGame.h"
#include "tests/support/writer/DemoArt.h"
#include "tests/support/writer/DemoPictures.h"

using namespace goldenmoment;
using namespace battlegolden;

// Layout 0: the hero's commands beside the status rows (HP, a condition, time gauges) and the enemy
// list; the target cursor with the enemy's condition line; the skill's name; its animation; victory.
TEST(Golden, BattleLayoutZero) {
    TGameRunner run;
    WriteBattleGame(run, 0, false);
    golden::TScript script(run);
    script.Do(BattleOpen, Prepare)
        .Shot("battle0-commands", [] { return BattleCommands(1); })
        .Key(vk::Return)
        .Shot("battle0-target", [] { return Battle().targetCursorShown && Battle().monsterWindow.IsReady(); })
        .Key(vk::Escape)
        .Key([] { return BattleCommands(1); }, vk::Down)
        .Key(vk::Return)
        .Key([] { return Battle().skillWindow.IsReady() && Battle().skillWindow.active; }, vk::Return)
        .Shot("battle0-skill-name", [] { return BattleSays("Fire"); })
        .Shot(
            "battle0-animation", [] { return EnemyTroop->Playing && EnemyTroop->AnimationId == 2; }, 6)
        .Shot("battle0-victory", [] { return BattleEndMessage() && Battle().endPhase == 2; });
    EXPECT_EQ(script.Run(kArgs, 60000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}

// Layout 1 in a battle the party starts with a first strike: the start message, the party command
// (fight, auto, escape) beside the status rows with HP and SP, the status list choosing a hero, and the
// list of heroes that a healing skill is aimed at.
TEST(Golden, BattleLayoutOne) {
    TGameRunner run;
    WriteBattleGame(run, 1, false);
    golden::TScript script(run);
    std::vector<std::string> args = kArgs;
    args[5] = "1";
    script.Do(BattleOpen, Prepare)
        .Shot("battle1-first-strike", [] { return BattleSays("First strike!"); })
        .Shot(
            "battle1-party-command",
            [] { return BattleOpen() && Battle().inputState == 0 && Battle().partyCommandWindow.IsReady(); })
        .Key(vk::Return)
        .Shot("battle1-status-list",
              [] {
                  return BattleOpen() && Battle().inputState == 1 && Battle().statusWindow.active &&
                         Battle().commandWindow.IsVisible();
              })
        .Key(vk::Return)
        .Key([] { return BattleCommands(1); }, vk::Down)
        .Key(vk::Return)
        .Key([] { return Battle().skillWindow.IsReady() && Battle().skillWindow.active; }, vk::Right)
        .Key(vk::Return)
        .Shot("battle1-target-hero",
              [] { return Battle().targetStatusWindow.IsReady() && Battle().targetStatusWindow.active; });
    EXPECT_EQ(script.Run(args, 60000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}

// Layout 2 against enemies that strike hard and fast: the party command over the faces, gauges and
// digits, the enemy's attack animation on a hero, and the defeat message.
TEST(Golden, BattleLayoutTwo) {
    TGameRunner run;
    WriteBattleGame(run, 2, true);
    golden::TScript script(run);
    script.Do(BattleOpen, Prepare)
        .Shot(
            "battle2-party-command",
            [] { return BattleOpen() && Battle().inputState == 0 && Battle().partyCommandWindow.IsReady(); })
        .Key(vk::Return)
        .Shot(
            "battle2-attack-animation", [] { return HeroRoster->Playing && HeroRoster->AnimationId == 1; }, 6)
        .Shot("battle2-defeat", [] { return BattleEndMessage() && Battle().endPhase == 1; });
    EXPECT_EQ(script.Run(kArgs, 60000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}
