// The shop played through the whole program: the shop command, the visit and its cases.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/KeyMirror.h"
#include "scenes/GameScenes.h"
#include "scenes/OS_Shop.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_System.h"
#include "tests/scenes/SceneScript.h"
#include "tests/support/GameMoments.h"
#include "tests/support/GoldenGame.h"
#include "tests/support/writer/MapWriter.h"

namespace {

using writer::Command;

// The shop command followed by its deal and no-deal cases, each adding 1 to its own variable.
std::vector<Command> ShopWithCases(int32_t dealVariable, int32_t noDealVariable) {
    // Command bodies sit one nesting level below their case, and each ends with its own branch
    // end. Commands 20720 and 20721 open the two cases and 20722 closes the whole block, so a
    // second block can follow directly.
    return {
        Command{10720, 0, "", {1, 0, 0, 0, 1}},
        Command{20720, 0, "", {}},
        Command{10220, 1, "", {0, dealVariable, dealVariable, 1, 0, 1}},
        Command{writer::kCmdBranchEnd, 1, "", {}},
        Command{20721, 0, "", {}},
        Command{10220, 1, "", {0, noDealVariable, noDealVariable, 1, 0, 1}},
        Command{writer::kCmdBranchEnd, 1, "", {}},
        Command{20722, 0, "", {}},
    };
}

// The state is captured by value because the key script calls this long after ShopIn has returned.
// ShopScene is tested for null before it is read, as the probe also runs while no shop exists.
std::function<bool()> ShopIn(TOrvShopScene::TState state) {
    return [state] {
        return moment::Lit() && moment::Scene() == 3 && ShopScene && ShopScene->opened &&
               ShopScene->state == state;
    };
}

} // namespace

TEST(ShopInGame, DealAndNoDealCasesFollowWhatTheVisitDid) {
    TGameRunner run;
    golden::WriteGame(run, {}, [](TOrvMap& map) {
        std::vector<Command> commands{Command{10310, 0, "", {0, 0, 100}}};
        for (const Command& c : ShopWithCases(1, 2))
            commands.push_back(c);
        // Separate variables keep the two visits apart, so a case run after the wrong visit shows
        // up.
        for (const Command& c : ShopWithCases(3, 4))
            commands.push_back(c);
        moment::AddAutoStart(map, commands);
    });
    // First visit: two potions at 20; second visit: out at once.
    KeyScript keys(run);
    // Right raises the quantity from 1 to 2. The Return after it has no condition and just follows
    // in time. The first Escape waits until the list is back after the purchase, and the second
    // can only act once the next shop has opened its list.
    keys.Then(moment::TitleReady, vk::Return)
        .Then(ShopIn(TOrvShopScene::ssBuyList), vk::Return)
        .Then(ShopIn(TOrvShopScene::ssBuyQuantity), vk::Right)
        .Then(vk::Return)
        .Then(ShopIn(TOrvShopScene::ssBuyList), vk::Escape)
        .Then(ShopIn(TOrvShopScene::ssBuyList), vk::Escape);
    std::vector<int32_t> variables;
    int32_t money = -1, potions = -1;
    run.events.probe = [&] {
        keys.Probe();
        // Values are taken only while the field is ready, so the last reading left after the run
        // comes from after both visits.
        if (!GameSystem || !GamePartyInfo || !moment::FieldReady()) return;
        variables = {GameSystem->GetVariable(1), GameSystem->GetVariable(2), GameSystem->GetVariable(3),
                     GameSystem->GetVariable(4)};
        money = GamePartyInfo->Money;
        potions = GamePartyInfo->GetItemCount(1);
    };
    EXPECT_EQ(run.Run({"TestPlay", "", "Window"}, 20000), 0);
    EXPECT_EQ(keys.Done(), 6u);
    EXPECT_EQ(variables, (std::vector<int32_t>{1, 0, 0, 1}));
    // 100 money less two potions at 20 each.
    EXPECT_EQ(money, 60);
    EXPECT_EQ(potions, 2);
    EXPECT_TRUE(run.platform.window.Messages.empty());
}
