// Scene hand-over commands: battles, shops, inns, name entry, transfers, permissions and teleports.
#include "database/OD_Ground.h"
#include "database/OD_MapTree.h"
#include "database/OD_Vocabulary.h"
#include "tests/interpreter/CommandFixture.h"

using namespace scriptertest;

namespace {

// Fixture that puts recorders in place of the scene hooks, so a command's hand-over can be checked
// without running the scene. The hooks capture nothing and reach the running test through
// Scenes(). A test plays the scene's part by writing the result byte and clearing the scene
// number.
class SceneCommandTest : public CommandTest {
  protected:
    // A copy of the last request, though its result pointer still points into the interpreter's
    // frame.
    TOrvgShopRequest shop;
    struct {
        int32_t heroId = 0, page = 0;
        bool keepName = false;
    } name;
    int eventSaves = 0;
    std::vector<TOrvgBattleRequest> battles;
    int transfersDone = 0;
    std::vector<std::vector<int32_t>> transferRequests;

    void SetUp() override {
        CommandTest::SetUp();
        SceneHandover.prepareShop = [](const TOrvgShopRequest& s) { Scenes()->shop = s; };
        SceneHandover.prepareNameEntry = [](int32_t heroId, int32_t page, bool keepName) {
            Scenes()->name = {heroId, page, keepName};
        };
        SceneHandover.prepareEventSave = [] { ++Scenes()->eventSaves; };
        // Besides recording the request, this sets scene number 2 as the battle's hand-over, which
        // holds the interpreter until Resume() clears it.
        ScripterHooks.startBattle = [](const TOrvgBattleRequest& b) {
            Scenes()->battles.push_back(b);
            GameSystem->sceneNumber = 2;
        };
        // Asking for a transfer and carrying it out are separate hooks, so a test can tell a
        // parallel process, which only asks, from the field interpreter, which does both.
        ScripterHooks.requestTransfer = [](int32_t m, int32_t x, int32_t y, int32_t d) {
            Scenes()->transferRequests.push_back({m, x, y, d});
        };
        // Moves only the party's map id, to the map of the latest request. At least one request
        // must have been recorded before.
        ScripterHooks.performTransfer = [] {
            SceneCommandTest& t = *Scenes();
            ++t.transfersDone;
            t.party->MapId = t.transferRequests.back()[0];
        };
        // Reads the outcome through the latest request's pointer, so it is whatever the test wrote
        // into the frame's result byte. Without a battle, or without a result pointer, the answer
        // is -1.
        ScripterLinks.battleResult = [] {
            const auto& b = Scenes()->battles;
            return b.empty() || !b.back().result ? -1 : int32_t{*b.back().result};
        };
    }
    // The cast holds only while the current test is built on this fixture, which is so for the
    // hooks set in SetUp.
    static SceneCommandTest* Scenes() { return static_cast<SceneCommandTest*>(Current()); }

    // Back on the field after a scene: the scene number is cleared and the frames run on.
    void Resume() {
        GameSystem->sceneNumber = 0;
        Frames(2);
    }
};

} // namespace

TEST_F(SceneCommandTest, BattleParametersByParameterCount) {
    DbTerrains->GetOrCreate(1)->backdropFile = "plain";
    DbTerrains->GetOrCreate(4)->backdropFile = "cave";
    struct Case {
        std::vector<int32_t> args;
        std::string text;
        int32_t condition, formation, terrain;
        std::string backdrop;
    };
    // The third parameter selects the backdrop's source. With 1 the text names it and the eighth
    // parameter is the formation, so the last case gives formation 5 and ignores terrain 4. With 2
    // the ninth parameter is a terrain, so 4 leads to "cave" and the formation stays 0. The
    // six-parameter form has condition 0, and formation 1 with a named backdrop.
    const Case cases[] = {
        {{0, 7, 1, 1, 1, 0}, "sky", 0, 1, 0, "sky"},
        {{0, 7, 2, 1, 1, 0, 2, 0}, "", 2, 0, 0, ""},
        {{0, 7, 2, 1, 1, 0, 3, 1, 4}, "", 3, 0, 4, "cave"},
        {{0, 7, 1, 1, 1, 0, 1, 5, 4}, "sky", 1, 5, 0, "sky"},
    };
    for (const Case& c : cases) {
        // Emptied for each case so that the size check counts this battle alone.
        battles.clear();
        StartAndFrame({Cmd(10710, c.args, 0, c.text)});
        ASSERT_EQ(battles.size(), 1u) << testing::PrintToString(c.args);
        const TOrvgBattleRequest& b = battles[0];
        EXPECT_EQ(b.troopId, 7);
        EXPECT_EQ(b.battleCondition, c.condition) << testing::PrintToString(c.args);
        EXPECT_EQ(b.formation, c.formation) << testing::PrintToString(c.args);
        EXPECT_EQ(b.terrainId, c.terrain) << testing::PrintToString(c.args);
        EXPECT_EQ(b.backdropName, c.backdrop) << testing::PrintToString(c.args);
        EXPECT_TRUE(b.eventBattle);
        // The battle must write straight into the byte for the command's indent, 0 here, because
        // the branch lines after it read the outcome there.
        EXPECT_EQ(b.result, &interp.TopFrame().ResultByte(0));
        EXPECT_EQ(GameSystem->sceneNumber, 2);
        GameSystem->sceneNumber = 0;
    }

    // The backdrop of the map tree's override, else the terrain under the party; the troop from a
    // variable.
    GameSystem->SetVariable(3, 9);
    GameSystem->battleBackdropOverride = "forest";
    GameSystem->battleBackdropTerrain = 6;
    battles.clear();
    // The leading 1 makes the 3 a variable number, so the troop is 9. The third parameter 0 takes
    // the backdrop from the map, where the override wins over terrain 6. The last three forbid
    // escape, handle defeat and give the first strike.
    StartAndFrame({Cmd(10710, {1, 3, 0, 0, 1, 1})});
    EXPECT_EQ(battles[0].troopId, 9);
    EXPECT_EQ(battles[0].backdropName, "forest");
    EXPECT_EQ(battles[0].terrainId, 6);
    EXPECT_FALSE(battles[0].escapeAllowed);
    EXPECT_TRUE(battles[0].defeatHandled);
    EXPECT_TRUE(battles[0].firstStrike);
}

TEST_F(SceneCommandTest, EscapeSettingOneEndsTheFrameOnAnEscape) {
    // The fourth parameter is the escape setting; with 1, an escape ends the whole event list. The
    // same lines run twice, with result 1 for an escape and then 0, so only the result decides
    // whether switch 1 is reached.
    const std::vector<Command> lines = {Cmd(10710, {0, 1, 1, 1, 0, 0}), SwitchOn(1)};
    StartAndFrame(lines);
    *battles.back().result = 1;
    Resume();
    EXPECT_FALSE(Switch(1));
    EXPECT_FALSE(interp.IsRunning());

    StartAndFrame(lines);
    *battles.back().result = 0;
    Resume();
    EXPECT_TRUE(Switch(1));
}

TEST_F(SceneCommandTest, BattleCasesRunOnTheResultByte) {
    const std::vector<Command> lines = {Cmd(10710, {0, 1, 1, 2, 1, 0}),
                                        Cmd(20710, {}, 0),
                                        SetVar(1, 10, 1),
                                        Cmd(20711, {}, 0),
                                        SetVar(1, 11, 1),
                                        Cmd(20712, {}, 0),
                                        SetVar(1, 12, 1),
                                        Cmd(20713, {}, 0)};
    for (int32_t result : {0, 1, 2}) {
        GameSystem->SetVariable(1, 0);
        StartAndFrame(lines);
        *battles.back().result = static_cast<uint8_t>(result);
        Resume();
        // Exactly one branch may run: result 1, for example, leaves 11.
        EXPECT_EQ(Var(1), 10 + result);
        EXPECT_FALSE(interp.IsRunning());
    }
}

TEST_F(SceneCommandTest, ShopFillsItsGoodsAndResultByte) {
    // Goods begin at the fifth parameter, so four parameters make an empty list.
    StartAndFrame({Cmd(10720, {1, 2, 0, 0})});
    EXPECT_EQ(GameSystem->sceneNumber, 3);
    EXPECT_EQ(shop.shopType, 1);
    EXPECT_EQ(shop.messageSet, 2);
    EXPECT_TRUE(shop.goods.empty());
    EXPECT_EQ(shop.result, &interp.TopFrame().ResultByte(0));
    GameSystem->sceneNumber = 0;
    // An id without an item record is left out of the goods.
    StartAndFrame({Cmd(10720, {0, 0, 0, 0, 3, 99, 1})});
    // Item 99 is dropped and the others keep their order.
    EXPECT_EQ(shop.goods, std::vector<int32_t>({3, 1}));
    EXPECT_TRUE(GameSystem->faceShown);
}

TEST_F(SceneCommandTest, InnAtPriceZeroRestsAtOnceWithoutAMessage) {
    int rests = 0;
    ScripterLinks.innRest = [&] { ++rests; };
    // Some money is needed here so that a wrong charge would show.
    GamePartyInfo->Money = 50;
    // The second parameter is the price. At 0 the stay branch, 20730, runs in the same pass, and
    // the branch at 20731 is skipped.
    Run({Cmd(10730, {0, 0}), Cmd(20730), SetVar(1, 1, 1), Cmd(20731), SetVar(1, 2, 1), Cmd(20732)});
    EXPECT_EQ(rests, 1);
    EXPECT_EQ(Var(1), 1);
    EXPECT_EQ(GamePartyInfo->Money, 50);
    EXPECT_EQ(box.LineCount(), 0);
}

TEST_F(SceneCommandTest, InnPromptGreysTheStayChoiceBeyondTheMoney) {
    TOrvVocabularyInn& t = DbVocabulary->inns[1];
    t.beforePrice = "Rest for ";
    t.afterPrice = "?";
    t.stayChoice = "Stay";
    t.cancelChoice = "Leave";
    DbVocabulary->currency = "G";
    GamePartyInfo->Money = 10;
    // Message set 1 at a price of 25, more than the 10 held, so the stay line gets colour 3 while
    // the leave line keeps colour 0.
    StartAndFrame({Cmd(10730, {1, 25})});
    ASSERT_EQ(box.LineCount(), 3);
    // The literal is split because a hex escape takes in every hex digit after it: written in one
    // piece, the 2 and 5 of the price would become part of \x01.
    EXPECT_EQ(box.lines[0], "\\$Rest for \x01"
                            "25G?");
    EXPECT_EQ(box.lines[1], "  \\C[3]Stay");
    EXPECT_EQ(box.lines[2], "  \\C[0]Leave");
    EXPECT_EQ(box.cancelChoice, 2);
    EXPECT_TRUE(box.innMode);
    EXPECT_EQ(box.innPrice, 25);
    EXPECT_TRUE(interp.messageWait);
}

TEST_F(SceneCommandTest, InnWithoutTextsKeepsItsFormat) {
    // An empty vocabulary, and a message set that the vocabulary does not have, give empty texts.
    DbVocabulary->Clear();
    // Set 0 gets a text so that falling back on it for a set that does not exist would show in the
    // lines.
    DbVocabulary->inns[0].stayChoice = "Stay";
    GamePartyInfo->Money = 40;
    for (int32_t set : {2, -1}) {
        StartAndFrame({Cmd(10730, {set, 25})});
        ASSERT_EQ(box.LineCount(), 3) << set;
        EXPECT_EQ(box.lines[0], "\\$\x01"
                                "25");
        // The 40 held covers the price of 25, so the stay line has colour 0 even though its text
        // is empty.
        EXPECT_EQ(box.lines[1], "  \\C[0]");
        EXPECT_EQ(box.lines[2], "  \\C[0]");
        // The window is closed so that the next set starts from an empty one.
        box.Close();
    }
}

TEST_F(SceneCommandTest, NameEntrySaveAndMenuHandOvers) {
    // The parameters are the hero, the letter page and whether the present name is kept.
    StartAndFrame({Cmd(10740, {3, 1, 1})});
    EXPECT_EQ(GameSystem->sceneNumber, 4);
    EXPECT_EQ(name.heroId, 3);
    EXPECT_EQ(name.page, 1);
    EXPECT_TRUE(name.keepName);
    GameSystem->sceneNumber = 0;
    // Hero 42 has no record, and the command refuses it with an exception.
    EXPECT_THROW(StartAndFrame({Cmd(10740, {42, 0, 0})}), Exception);
    GameSystem->sceneNumber = 0;

    StartAndFrame({Cmd(11910)});
    EXPECT_EQ(GameSystem->sceneNumber, 5);
    EXPECT_EQ(eventSaves, 1);
    GameSystem->sceneNumber = 0;
    StartAndFrame({Cmd(11950), SwitchOn(1)});
    EXPECT_EQ(GameSystem->sceneNumber, 1);
    // The run stops with the hand-over.
    EXPECT_FALSE(Switch(1));
}

TEST_F(SceneCommandTest, TransfersAndTheFramesEventIds) {
    TTestCharacter& ev = AddMapEvent({});
    // The first command gives map, x, y and direction directly; the second names the variables
    // that hold map, x and y, here 6, 7 and 8. Those are set after Start, since they are read when
    // the command runs.
    Start({Cmd(10810, {1, 3, 4, 2}), Cmd(10830, {1, 2, 3, 0}), SetVar(5, 1)}, ev.id);
    GameSystem->SetVariable(1, 6);
    GameSystem->SetVariable(2, 7);
    GameSystem->SetVariable(3, 8);
    interp.ExecuteCommand();
    EXPECT_EQ(transferRequests.back(), std::vector<int32_t>({1, 3, 4, 2}));
    EXPECT_EQ(interp.TopFrame().eventId, ev.id);
    interp.ExecuteCommand();
    EXPECT_EQ(transferRequests.back(), std::vector<int32_t>({6, 7, 8, 0}));
    EXPECT_EQ(transfersDone, 2);
    // Staying on map 1 kept the frame's event id, but moving on to map 6 clears it, so later
    // commands no longer refer to an event of the map left behind.
    EXPECT_EQ(interp.TopFrame().eventId, 0);

    // A parallel process only asks for the transfer.
    TOrvgRegularScripter parallel;
    TOrvEventScriptList list;
    Fill(list, {Cmd(10810, {2, 1, 1})});
    parallel.StartScript(ev.id, list);
    parallel.ExecuteCommand();
    // With only three parameters the direction is 0.
    EXPECT_EQ(transferRequests.back(), std::vector<int32_t>({2, 1, 1, 0}));
    EXPECT_EQ(transfersDone, 2);
    EXPECT_EQ(parallel.TopFrame().eventId, ev.id);

    // A map the tree does not hold is refused.
    TOrvMapTree tree;
    tree.GetOrCreate(1);
    MapTree = &tree;
    // The refusal comes before the request hook, so the count below stays at the three earlier
    // requests. The tree is local to this test and must be unhooked from MapTree before it goes
    // out of scope.
    EXPECT_THROW(Run({Cmd(10810, {5, 1, 1})}), Exception);
    MapTree = nullptr;
    EXPECT_EQ(transferRequests.size(), 3u);
}

TEST_F(SceneCommandTest, PositionPermissionsAndTeleports) {
    party->MapId = 3;
    party->MoveTo(3, 4, 5);
    // The first command stores map, x and y in variables 1 to 3. The others each take a 0, which
    // forbids teleport, escape, saving and the menu.
    Run({Cmd(10820, {1, 2, 3}), Cmd(11820, {0}), Cmd(11840, {0}), Cmd(11930, {0}), Cmd(11960, {0})});
    EXPECT_EQ(Var(1), 3);
    EXPECT_EQ(Var(2), 4);
    EXPECT_EQ(Var(3), 5);
    EXPECT_FALSE(GameSystem->teleportAllowed);
    EXPECT_FALSE(GameSystem->escapeAllowed);
    EXPECT_FALSE(GameSystem->saveAllowed);
    EXPECT_FALSE(GameSystem->menuAllowed);
    // Teleports to maps 4 and 6 are added and the one to map 6 is removed by the leading 1. The
    // last two parameters of an entry say whether a switch is set and which.
    Run({Cmd(11960, {1}), Cmd(11810, {0, 4, 1, 2, 1, 9}), Cmd(11810, {0, 6, 1, 1, 0, 0}), Cmd(11810, {1, 6}),
         Cmd(11830, {2, 7, 8, 1, 5})});
    EXPECT_TRUE(GameSystem->menuAllowed);
    // The escape point takes a place in the list too, so with the teleport to map 4 the count is
    // 2.
    ASSERT_EQ(GameTeleports->Count(), 2);
    EXPECT_EQ(GameTeleports->GetByIndex(1)->mapId, 4);
    EXPECT_EQ(GameTeleports->GetByIndex(1)->switchId, 9);
    const TOrvgTeleportItem& escape = *GameTeleports->GetEscapePoint();
    EXPECT_EQ(escape.mapId, 2);
    EXPECT_EQ(escape.y, 8);
    EXPECT_TRUE(escape.setSwitch);
    EXPECT_EQ(escape.switchId, 5);
}

TEST_F(SceneCommandTest, GameOverAndReturnToTitle) {
    std::vector<std::pair<int32_t, double>> fades;
    // Records the scene and step of each fade, so that the two game overs can be told apart.
    SceneHandover.fadeOut = [&](int32_t scene, double step) { fades.emplace_back(scene, step); };
    // The first command replaces a system music with "over", and the game over that follows is
    // expected to play it.
    StartAndFrame({Cmd(10660, {6, 0, 100, 100, 50}, 0, "over"), Cmd(12420)});
    EXPECT_EQ(GameSystem->sceneNumber, 7);
    EXPECT_EQ(GameSystem->currentMusic.fileName, "over");
    // The battle interpreter runs in the battle scene, so the fade recorded next carries scene 2.
    GameSystem->sceneNumber = 2;
    TOrvgBattleScripter battle;
    TOrvEventScriptList list;
    Fill(list, {Cmd(12420)});
    battle.StartScript(0, list);
    battle.Update();
    // The field fades out on the field, the battle in battle.
    EXPECT_EQ(fades, (std::vector<std::pair<int32_t, double>>{{0, 3.0}, {2, 3.0}}));
    GameSystem->sceneNumber = 0;
    ClearCalls();
    // The return to the title leaves the frame by an exception, after music and sounds have been
    // stopped. That is why the switch line is never reached.
    EXPECT_THROW(StartAndFrame({Cmd(12510), SwitchOn(1)}), ESorvikDrawReset);
    const std::vector<std::string> names = CallNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "CantrelStopMusic");
    EXPECT_EQ(names[1], "CantrelStopSound");
    EXPECT_FALSE(Switch(1));
}
