// Golden frames of the shop (buy list, quantity, sell list) and of the inn's message.
#include <gtest/gtest.h>

#include "database/DataBaseObj.h"
#include "database/OD_Vocabulary.h"
#include "platform/KeyMirror.h"
#include "scenes/OS_Shop.h"
#include "tests/golden/GoldenMoments.h"
#include "tests/support/GoldenFrame.h"
#include "tests/support/GoldenGame.h"
#include "tests/support/writer/MapWriter.h"

using namespace goldenmoment;
using writer::Command;

namespace {

// Like the menu's helper, it returns a condition that owns its copy of `state` and tests ShopScene
// for null before reading it. One scene number covers all shop states, so the state has to be
// compared too.
std::function<bool()> ShopIn(TOrvShopScene::TState state) {
    return [state] {
        return Lit() && Scene() == 3 && ShopScene && ShopScene->opened && ShopScene->state == state;
    };
}

// Runs as the database step of WriteGame and changes the records in place through references. Each
// text differs from the others, except for the shared "Leave", so a prompt drawn in the wrong
// state changes a golden. The inn's first line is given in two parts that stand around the price.
void ShopWords() {
    TOrvVocabularyShop& s = DbVocabulary->shops[0];
    s.greeting = "Welcome!";
    s.followUp = "Anything else?";
    s.buyChoice = "Buy";
    s.sellChoice = "Sell";
    s.leaveChoice = "Leave";
    s.buyPrompt = "What will you buy?";
    s.buyQuantity = "How many?";
    s.bought = "Thank you!";
    s.sellPrompt = "What will you sell?";
    s.sellQuantity = "How many to sell?";
    s.sold = "Thanks!";
    TOrvVocabularyInn& inn = DbVocabulary->inns[0];
    inn.beforePrice = "One night is";
    inn.afterPrice = ".";
    inn.secondLine = "Will you stay?";
    inn.stayChoice = "Stay";
    inn.cancelChoice = "Leave";
}

} // namespace

TEST(Golden, ShopAndInn) {
    TGameRunner run;
    golden::WriteGame(run, ShopWords, [](TOrvMap& map) {
        // The commands run in order: the party is supplied first, then the shop holds the event
        // until it is left, and only then does the inn's command show its message.
        AddAutoStart(map, {
                              Command{10310, 0, "", {0, 0, 500}},
                              Command{10320, 0, "", {0, 0, 1, 0, 3}},
                              Command{10320, 0, "", {0, 0, 5, 0, 1}},
                              Command{10720, 0, "", {0, 0, 0, 0, 1, 3, 6, 5}},
                              Command{10730, 0, "", {0, 30}},
                          });
    });
    golden::TScript script(run);
    // Nothing is bought: Escape leaves the quantity for the buy list and a second one leaves the
    // list for the main menu. The sell list therefore still shows just what the event gave. The
    // Escape in the main menu closes the shop and lets the event go on to the inn, whose picture
    // waits until its choices take keys.
    script.Key(TitleReady, vk::Return)
        .Key(ShopIn(TOrvShopScene::ssMainMenu), vk::Return)
        .Key(ShopIn(TOrvShopScene::ssBuyList), vk::Down)
        .Shot("shop-buy", ShopIn(TOrvShopScene::ssBuyList))
        .Key(vk::Return)
        .Key(ShopIn(TOrvShopScene::ssBuyQuantity), vk::Right)
        .Shot("shop-quantity", ShopIn(TOrvShopScene::ssBuyQuantity))
        .Key(vk::Escape)
        .Key(ShopIn(TOrvShopScene::ssBuyList), vk::Escape)
        .Key(ShopIn(TOrvShopScene::ssMainMenu), vk::Down)
        .Key(vk::Return)
        .Shot("shop-sell", ShopIn(TOrvShopScene::ssSellList))
        .Key(vk::Escape)
        .Key(ShopIn(TOrvShopScene::ssMainMenu), vk::Escape)
        .Shot("inn", [] { return MessageReady() && GameMessageWindow->active; });
    EXPECT_EQ(script.Run({"TestPlay", "", "Window"}, 40000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}
