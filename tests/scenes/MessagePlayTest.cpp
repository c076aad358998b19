// Messages played through the whole program: how consecutive pages follow each other on the field.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/KeyMirror.h"
#include "scenes/GameWindows.h"
#include "tests/scenes/SceneScript.h"
#include "tests/support/GameMoments.h"
#include "tests/support/GoldenGame.h"
#include "tests/support/writer/MapWriter.h"

namespace {

using writer::Command;

} // namespace

// Two messages in a row share one window: the key that ends "first" starts its closing, and
// "second" takes the window over fully open, at step 8 of the opening. The 11410 command between
// "second" and "third" leaves time for the closing to finish, so the third page begins again at
// step 1.
TEST(MessageInGame, TheNextMessageReplacesAClosingOneAtOnceButOpensAnimatedAfterAWait) {
    TGameRunner run;
    golden::WriteGame(run, {}, [](TOrvMap& map) {
        moment::AddAutoStart(map, {
                                      Command{writer::kCmdShowMessage, 0, "first", {}},
                                      Command{writer::kCmdShowMessage, 0, "second", {}},
                                      Command{11410, 0, "", {5}},
                                      Command{writer::kCmdShowMessage, 0, "third", {}},
                                  });
    });
    KeyScript keys(run);
    keys.Then(moment::TitleReady, vk::Return)
        .Then(moment::MessageReady, vk::Return)
        .Then(moment::MessageReady, vk::Return)
        .Then(moment::MessageReady, vk::Return);
    // Each page, with the opening step and the closing step when its text first shows.
    struct Page {
        std::string line;
        int32_t openingStep, closingStep;
    };
    std::vector<Page> pages;
    run.events.probe = [&] {
        keys.Probe();
        const TOrvMessageWindow* w = GameMessageWindow;
        if (!w || !w->IsVisible() || w->LineCount() == 0) return;
        // A page is recorded once, on the first probe that sees its text, because the steps move
        // on in later frames. Pages are told apart only by their first line, so neighbouring
        // messages need different texts.
        if (pages.empty() || pages.back().line != w->lines[0])
            pages.push_back({w->lines[0], w->openingStep, w->closingStep});
    };
    EXPECT_EQ(run.Run({"TestPlay", "", "Window"}, 12000), 0);
    EXPECT_EQ(keys.Done(), 4u);
    // A fatal check, since the lines below index three pages and would read past the end with
    // fewer.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].line, "first");
    EXPECT_EQ(pages[0].openingStep, 1);
    EXPECT_EQ(pages[1].line, "second");
    EXPECT_EQ(pages[1].openingStep, 8);
    // Step 0 shows that taking over the window also cancelled the closing that had begun.
    EXPECT_EQ(pages[1].closingStep, 0);
    EXPECT_EQ(pages[2].line, "third");
    EXPECT_EQ(pages[2].openingStep, 1);
}

TEST(MessageInGame, AutoPlaceOpensABottomMessageAtTheTopWhileThePartyStandsLow) {
    // The 19-row map scrolls at most 4 rows: on row 17 the party's feet are at screen y 224, on row 1 at 32.
    TGameRunner run;
    // With 16-pixel rows the full scroll is 64, so feet on row 17 are at (17 + 1) * 16 - 64 = 224
    // and on row 1 at 2 * 16 = 32. A bottom message would cover the first position and opens at y
    // 0 instead; for the second it stays at 160.
    golden::WriteGame(run, {}, [](TOrvMap& map) {
        moment::AddAutoStart(map, {
                                      Command{10810, 0, "", {1, 9, 17, 0}},
                                      Command{writer::kCmdShowMessage, 0, "low", {}},
                                      Command{10810, 0, "", {1, 9, 1, 0}},
                                      Command{writer::kCmdShowMessage, 0, "high", {}},
                                  });
    });
    KeyScript keys(run);
    keys.Then(moment::TitleReady, vk::Return)
        .Then(moment::MessageReady, vk::Return)
        .Then(moment::MessageReady, vk::Return);
    std::vector<std::pair<std::string, int32_t>> places;
    run.events.probe = [&] {
        keys.Probe();
        const TOrvMessageWindow* w = GameMessageWindow;
        if (!w || !w->IsVisible() || w->LineCount() == 0) return;
        if (places.empty() || places.back().first != w->lines[0]) places.emplace_back(w->lines[0], w->y);
    };
    EXPECT_EQ(run.Run({"TestPlay", "", "Window"}, 12000), 0);
    EXPECT_EQ(keys.Done(), 3u);
    // Comparing the whole list also fails when a page is missing, extra or out of order.
    EXPECT_EQ(places, (std::vector<std::pair<std::string, int32_t>>{{"low", 0}, {"high", 160}}));
}
