// Event commands played through the whole program: what the field shows and keeps after an event has
// run its messages, choices, hero, timer, party and variable commands.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "database/OD_Battle.h"
#include "database/OD_CommonEvent.h"
#include "database/OD_Map.h"
#include "database/OD_MonGroup.h"
#include "database/OD_Monster.h"
#include "database/OD_Player.h"
#include "database/OD_Skill.h"
#include "database/OD_Vocabulary.h"
#include "interpreter/OGD_Scripter.h"
#include "scenes/GameWindows.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Map.h"
#include "state/OGD_Party.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_System.h"
#include "tests/scenes/BattleGameParts.h"
#include "tests/scenes/SceneScript.h"
#include "tests/support/GameMoments.h"
#include "tests/support/GoldenFrame.h"
#include "tests/support/GoldenGame.h"
#include "tests/support/writer/DemoPictures.h"
#include "tests/support/writer/ImageWriter.h"
#include "tests/support/writer/MapWriter.h"

namespace {

using namespace moment;
using writer::Command;

using Pages = std::vector<std::vector<std::string>>;

Command Line(int32_t code, std::vector<int32_t> args = {}, int32_t indent = 0, std::string text = "") {
    return Command{code, indent, std::move(text), std::move(args)};
}
Command SetVar(int32_t id, int32_t value, int32_t indent = 0) {
    return Line(10220, {0, id, 0, 0, 0, value}, indent);
}
// Variable id := a map character's value (operand kind 6).
Command CharacterVar(int32_t id, int32_t target, int32_t attribute) {
    return Line(10220, {0, id, 0, 0, 6, target, attribute});
}
// A choice case and its one-command body.
std::vector<Command> Case(int32_t number, const std::string& text, Command body) {
    body.indent = 1;
    return {Line(20140, {number}, 0, text), body, Line(writer::kCmdBranchEnd, {}, 1)};
}

std::vector<Command> Join(std::initializer_list<std::vector<Command>> parts) {
    std::vector<Command> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Runs the game with the auto-start commands on the map, pressing the keys at each typed-out message,
// and collects each page the message window showed.
struct EventPlay {
    TGameRunner run;
    KeyScript keys{run};
    Pages pages;
    int battleKeys = 0;

    void Play(const std::vector<Command>& commands, const std::vector<int>& messageKeys,
              const std::function<void()>& probe, const std::function<void()>& dbChange = {},
              uint64_t ms = 12000) {
        golden::WriteGame(run, dbChange, [&](TOrvMap& map) { AddAutoStart(map, commands); });
        keys.Then(TitleReady, vk::Return);
        for (int key : messageKeys)
            keys.Then(MessageReady, key);
        for (int i = 0; i < battleKeys; ++i)
            keys.Then([] { return Scene() == 2; }, vk::Return);
        run.events.probe = [&] {
            if (MessageReady() && (pages.empty() || pages.back() != GameMessageWindow->lines))
                pages.push_back(GameMessageWindow->lines);
            if (probe) probe();
            keys.Probe();
        };
        run.Run({"TestPlay", "", "Window"}, ms);
    }
};

bool EventDone() {
    return GameSystem && GameSystem->GetSwitch(20) && FieldReady();
}

// Variables 1 to last.
std::vector<int32_t> Variables(int32_t last) {
    std::vector<int32_t> values;
    for (int32_t id = 1; id <= last; ++id)
        values.push_back(GameSystem->GetVariable(id));
    return values;
}

// The page of a villager on the party's level just below the party's start.
TOrvEventPageItem& VillagerBelowStart(TOrvMap& map, const std::string& name) {
    TOrvEventPageItem& page = writer::AddEvent(map, name, golden::kStartX, golden::kStartY + 1).pages.ById(1);
    page.charGraphic = "Villager";
    page.layer = 1;
    return page;
}

} // namespace

// Choices join a message while all fit into four lines (the separate cancel case counts for none), and
// the chosen or cancelled case runs.
TEST(EventCommandsPlay, ChoicesJoinTheirMessageAndTheChosenCaseRuns) {
    EventPlay play;
    const auto commands = Join({
        {Line(10110, {}, 0, "Which way?"), Line(10140, {2})},
        Case(0, "North", SetVar(1, 10)),
        Case(1, "South", SetVar(1, 20)),
        {Line(20141), Line(10110, {}, 0, "Again?"), Line(10140, {5})},
        Case(0, "Yes", SetVar(2, 1)),
        Case(1, "No", SetVar(2, 2)),
        Case(2, "Maybe", SetVar(2, 3)),
        Case(4, "", SetVar(2, 4)),
        {Line(20141), Line(10110, {}, 0, "One"), Line(20110, {}, 0, "Two"), Line(20110, {}, 0, "Three"),
         Line(10140, {2})},
        Case(0, "A", SetVar(3, 1)),
        Case(1, "B", SetVar(3, 2)),
        {Line(20141), Line(10110, {}, 0, "Last?"), Line(10140, {0})},
        Case(0, "P", SetVar(4, 1)),
        Case(1, "Q", SetVar(4, 2)),
        {Line(20141)},
    });
    int32_t v1 = 0, v2 = 0, v3 = 0, v4 = 0;
    bool done = false;
    // Without a cancel setting the cancel key leaves the last choices open until the decision key.
    play.Play(
        commands, {vk::Down, vk::Return, vk::Escape, vk::Return, vk::Escape, vk::Escape, vk::Return}, [&] {
            if (!EventDone() || done) return;
            done = true;
            v1 = GameSystem->GetVariable(1), v2 = GameSystem->GetVariable(2), v3 = GameSystem->GetVariable(3);
            v4 = GameSystem->GetVariable(4);
        });
    EXPECT_TRUE(play.run.platform.window.Messages.empty());
    ASSERT_TRUE(done);
    EXPECT_EQ(play.pages, (Pages{{"Which way?", "  North", "  South"},
                                 {"Again?", "  Yes", "  No", "  Maybe"},
                                 {"One", "Two", "Three"},
                                 {"  A", "  B"},
                                 {"Last?", "  P", "  Q"}}));
    EXPECT_EQ(v1, 20); // the second choice
    EXPECT_EQ(v2, 4);  // the separate cancel case
    EXPECT_EQ(v3, 2);  // cancel setting 2 picks the second choice
    EXPECT_EQ(v4, 1);  // no cancel: the first choice under the cursor
}

// Experience with messages queues each hero's level-up page (the level line and the skills learned,
// closed by an empty entry); the map interpreter moves at most four lines a page into the window, and
// only then runs its next command.
TEST(EventCommandsPlay, LevelUpPagesShowBeforeTheNextCommand) {
    EventPlay play;
    int32_t afterDuringPages = -1, after = 0, ayla = 0, boris = 0;
    bool done = false;
    play.Play(
        {Line(10410, {0, 0, 0, 0, 25, 1}), SetVar(3, 1)}, {vk::Return, vk::Return, vk::Return},
        [&] {
            if (MessageReady() && play.pages.size() == 3) afterDuringPages = GameSystem->GetVariable(3);
            if (!EventDone() || done) return;
            done = true;
            after = GameSystem->GetVariable(3);
            ayla = HeroRoster->GetById(1).GetLevel();
            boris = HeroRoster->GetById(2).GetLevel();
        },
        [] {
            for (int32_t id = 1; id <= 2; ++id) {
                TOrvPlayerItem& h = DbHeroes->ById(id);
                h.expBase = 10;
                h.expIncrease = 0;
                h.expCorrection = 0;
            }
            DbSkills->GetOrCreate(4)->name = "Ice";
            DbSkills->GetOrCreate(5)->name = "Bolt";
            // Ayla learns four skills on the way from level 1 to 3.
            const int32_t learned[4][2] = {{2, 2}, {3, 3}, {4, 3}, {5, 3}};
            for (const auto& [skill, level] : learned) {
                TOrvPlayerLearningItem& l = *DbHeroes->ById(1).skills.GetOrCreate(skill);
                l.level = level;
                l.skillId = skill;
            }
            DbVocabulary->levelUp = "rose!";
            DbVocabulary->skillLearned = " learned!";
        });
    EXPECT_TRUE(play.run.platform.window.Messages.empty());
    ASSERT_TRUE(done);
    // 25 experience on a curve of 10 a level: level 3 for both.
    EXPECT_EQ(ayla, 3);
    EXPECT_EQ(boris, 3);
    EXPECT_EQ(play.pages, (Pages{{"Ayla  Level\x01"
                                  "3\x01rose!",
                                  "Fire learned!", "Blaze learned!", "Ice learned!"},
                                 {"Bolt learned!"},
                                 {"Boris  Level\x01"
                                  "3\x01rose!"}}));
    EXPECT_EQ(afterDuringPages, 0);
    EXPECT_EQ(after, 1);
}

// A simulated attack takes defence / 400 and spirit / 800 of its effects from its power; once the
// whole party has fallen, the field's game over takes over before the event's next command.
TEST(EventCommandsPlay, SimulatedAttacksUntilTheGameOver) {
    EventPlay play;
    bool over = false;
    int32_t v5 = 0, v6 = 0, v7 = 0, aylaHp = -1, borisHp = -1;
    play.Play({Line(10500, {0, 0, 100, 200, 400, 0, 1, 5}), SetVar(6, 1),
               Line(10500, {0, 0, 9999, 0, 0, 0, 1, 5}), SetVar(7, 1)},
              {}, [&] {
                  if (over || Scene() != 7) return;
                  over = true;
                  v5 = GameSystem->GetVariable(5), v6 = GameSystem->GetVariable(6);
                  v7 = GameSystem->GetVariable(7);
                  aylaHp = HeroRoster->GetById(1).Hp, borisHp = HeroRoster->GetById(2).Hp;
              });
    EXPECT_TRUE(play.run.platform.window.Messages.empty());
    ASSERT_TRUE(over);
    EXPECT_EQ(aylaHp, 0);
    EXPECT_EQ(borisHp, 0);
    EXPECT_EQ(v6, 1);
    EXPECT_EQ(v5, 9999); // the last target's damage
    EXPECT_EQ(v7, 0);
}

TEST(EventCommandsPlay, FirstSimulatedAttackDamagesByDefenceAndSpirit) {
    EventPlay play;
    bool done = false;
    int32_t v5 = 0, v6 = 0, aylaHp = -1, borisHp = -1;
    play.Play({Line(10500, {1, 1, 100, 200, 400, 0, 1, 5}), Line(10500, {1, 2, 100, 200, 400, 0, 1, 6})}, {},
              [&] {
                  if (!EventDone() || done) return;
                  done = true;
                  v5 = GameSystem->GetVariable(5), v6 = GameSystem->GetVariable(6);
                  aylaHp = HeroRoster->GetById(1).Hp, borisHp = HeroRoster->GetById(2).Hp;
              });
    ASSERT_TRUE(done);
    // Ayla: defence 18 + 4 (shield), spirit 10: 100 - 11 - 5; Boris: defence 10, spirit 26: 100 - 5 - 13.
    EXPECT_EQ(v5, 84);
    EXPECT_EQ(v6, 82);
    EXPECT_EQ(aylaHp, 120 - 84);
    EXPECT_EQ(borisHp, 0);
}

// A timer set to one second counts 119 frames and reads 0 seconds after 60 of them; a loop that waits a
// frame per pass counts the frames. Then the screen positions of the party and of the event itself,
// the worn sword as an item the party has, and the party character's graphic after the first member
// left and came back.
TEST(EventCommandsPlay, TimerLoopScreenPositionsAndThePartyGraphic) {
    EventPlay play;
    const std::vector<Command> commands = {
        Line(10230, {0, 0, 1}),
        Line(10230, {1, 0, 0, 0, 0, 0}),
        Line(12210),
        Line(10220, {0, 1, 0, 1, 0, 1}, 1),
        Line(12010, {2, 0, 1}, 1),
        Line(12220, {}, 2),
        Line(writer::kCmdBranchEnd, {}, 2),
        Line(writer::kCmdBranchEnd, {}, 1),
        Line(11410, {0}, 1),
        Line(writer::kCmdBranchEnd, {}, 1),
        Line(22210),
        CharacterVar(3, 10001, 4),
        CharacterVar(4, 10001, 5),
        CharacterVar(5, 10005, 4),
        CharacterVar(6, 10005, 5),
        // Ayla's sword is worn, not carried.
        Line(12010, {4, 3, 0}),
        SetVar(9, 1, 1),
        Line(writer::kCmdBranchEnd, {}, 1),
        Line(12010, {5, 1, 5, 3}),
        SetVar(10, 1, 1),
        Line(writer::kCmdBranchEnd, {}, 1),
        Line(10220, {0, 11, 0, 0, 4, 3, 1}),
        Line(10220, {0, 12, 0, 0, 4, 3, 0}),
        Line(10330, {1, 0, 1}),
        Line(10220, {0, 7, 0, 0, 7, 2}),
        Line(10330, {0, 0, 1}),
        Line(10220, {0, 8, 0, 0, 7, 2}),
    };
    bool done = false;
    std::vector<int32_t> vars;
    int32_t graphic = -1, first = 0;
    play.Play(commands, {}, [&] {
        if (!EventDone() || done) return;
        done = true;
        vars = Variables(12);
        graphic = PartyCharacter->GraphicIndex;
        first = GamePartyInfo->GetMemberId(0);
    });
    EXPECT_TRUE(play.run.platform.window.Messages.empty());
    ASSERT_TRUE(done);
    // Passes 1..61: the 61st sees 59 frames left.
    // Party at (9, 8) with the view 9 tiles from the left and 7 from the top (scrolled 1 tile down);
    // the event at (1, 1).
    EXPECT_EQ(vars, (std::vector<int32_t>{61, 0, 152, 128, 24, 16, 1, 2, 1, 1, 1, 0}));
    EXPECT_EQ(first, 2);
    EXPECT_EQ(graphic, 1); // Boris's figure
}

// An event talked to turns to the party while its page runs and takes its own direction again when the
// run ends.
TEST(EventCommandsPlay, TalkedToEventFacesThePartyUntilItsPageHasRun) {
    TGameRunner run;
    golden::WriteGame(run, {}, [](TOrvMap& map) {
        TOrvEventPageItem& page = VillagerBelowStart(map, "Talk");
        page.direction = 3;
        writer::SetCommands(page, writer::MessageCommands({"Hi"}));
    });
    KeyScript keys(run);
    keys.Then(TitleReady, vk::Return)
        .Then(FieldReady, vk::Down)
        .Then(FieldReady, vk::Return)
        .Then(MessageReady, vk::Return);
    int32_t during = -1, after = -1;
    bool busyAfter = true;
    run.events.probe = [&] {
        const TOrvgCharacter* e = GameMap ? GameMap->Events.Find(3) : nullptr;
        if (e && keys.Done() == 3 && MessageReady()) during = e->Facing;
        if (e && keys.Done() == 4 && FieldReady()) after = e->Facing, busyAfter = e->Busy;
        keys.Probe();
    };
    run.Run({"TestPlay", "", "Window"}, 8000);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    EXPECT_EQ(keys.Done(), 4u);
    EXPECT_EQ(during, 0); // up, toward the party above it
    EXPECT_EQ(after, 3);
    EXPECT_FALSE(busyAfter);
}

// A save made from an event's save command keeps the running event: after loading, it goes on with the
// command after the save and does not start over. Once the map file has been saved again in the
// editor (its save counter moved on), the loaded game keeps neither the interpreter nor the map's
// events: the event starts over and asks for a save again, which is cancelled.
TEST(EventCommandsPlay, LoadedSaveResumesTheEventAfterItsSaveCommand) {
    struct Case {
        bool mapSavedAgain;
        int32_t v1, v2;
        int saveLists;
    };
    for (const Case c : {Case{false, 1, 1, 2}, Case{true, 2, 1, 3}}) {
        SCOPED_TRACE(c.mapSavedAgain);
        TGameRunner run;
        auto mapChange = [](int32_t counter) {
            return [counter](TOrvMap& map) {
                map.saveCounter = counter;
                AddAutoStart(map,
                             {Line(10220, {0, 1, 0, 1, 0, 1}), Line(11910), Line(10220, {0, 2, 0, 1, 0, 1})});
            };
        };
        golden::WriteGame(run, {}, mapChange(0));
        KeyScript keys(run);
        keys.Then(TitleReady, vk::Return)
            .Then(SaveListReady, vk::Return)
            .Then(TitleReady, vk::Down)
            .Then(vk::Return)
            .Then(SaveListReady, vk::Return);
        if (c.mapSavedAgain) keys.Then(SaveListReady, vk::Escape);
        const size_t steps = c.mapSavedAgain ? 6 : 5;
        int saveLists = 0;
        bool wasList = false, reset = false;
        int32_t beforeReset = -1, v1 = -1, v2 = -1;
        run.events.probe = [&] {
            const bool list = SaveListReady();
            if (list && !wasList) ++saveLists;
            wasList = list;
            if (keys.Done() == 2 && EventDone() && !reset) {
                beforeReset = GameSystem->GetVariable(2);
                if (c.mapSavedAgain) golden::WriteStartMap(run, mapChange(1));
                run.platform.events.PushKeyPress(vk::F12, run.platform.clock.Milliseconds());
                reset = true;
            }
            if (keys.Done() == steps && EventDone())
                v1 = GameSystem->GetVariable(1), v2 = GameSystem->GetVariable(2);
            keys.Probe();
        };
        run.Run({"TestPlay", "", "Window"}, 15000);
        EXPECT_TRUE(run.platform.window.Messages.empty());
        EXPECT_EQ(keys.Done(), steps);
        EXPECT_EQ(beforeReset, 1);
        EXPECT_EQ(v1, c.v1);
        EXPECT_EQ(v2, c.v2);
        EXPECT_EQ(saveLists, c.saveLists);
    }
}

// Number input joins a message with room left and starts at 0 whatever its variable held; after four
// lines it gets a page of its own.
TEST(EventCommandsPlay, NumberInputJoinsAMessageWithRoomAndStartsAtZero) {
    EventPlay play;
    bool done = false;
    int32_t v7 = -1, v8 = -1;
    play.Play({SetVar(7, 55), Line(10110, {}, 0, "How many?"), Line(10150, {3, 7}), Line(10110, {}, 0, "1"),
               Line(20110, {}, 0, "2"), Line(20110, {}, 0, "3"), Line(20110, {}, 0, "4"),
               Line(10150, {2, 8})},
              {vk::Up, vk::Return, vk::Return, vk::Down, vk::Return}, [&] {
                  if (!EventDone() || done) return;
                  done = true;
                  v7 = GameSystem->GetVariable(7), v8 = GameSystem->GetVariable(8);
              });
    EXPECT_TRUE(play.run.platform.window.Messages.empty());
    ASSERT_TRUE(done);
    EXPECT_EQ(play.pages, (Pages{{"How many?"}, {"1", "2", "3", "4"}, {}}));
    EXPECT_EQ(v7, 100); // up on the first of 000
    EXPECT_EQ(v8, 90);  // down on the first of 00
}

// A wait of ten tenths holds the event for 60 field frames; an event that erases itself still runs the
// rest of its page.
TEST(EventCommandsPlay, WaitHoldsSixtyFramesAndAnErasedEventRunsOn) {
    EventPlay play;
    uint64_t firstAt = 0, secondAt = 0;
    bool erased = false, done = false;
    int32_t v3 = 0;
    play.Play({SetVar(1, 1), Line(11410, {10}), SetVar(2, 1), Line(12320), SetVar(3, 1)}, {}, [&] {
        if (!GameSystem) return;
        const uint64_t now = play.run.platform.clock.Milliseconds();
        if (firstAt == 0 && GameSystem->GetVariable(1) == 1) firstAt = now;
        if (secondAt == 0 && GameSystem->GetVariable(2) == 1) secondAt = now;
        if (done || GameSystem->GetVariable(3) != 1) return;
        done = true;
        v3 = 1;
        const TOrvgCharacter* e = GameMap->Events.Find(3);
        erased = e && !e->Active;
    });
    EXPECT_TRUE(play.run.platform.window.Messages.empty());
    ASSERT_NE(firstAt, 0u);
    ASSERT_NE(secondAt, 0u);
    EXPECT_GE(secondAt - firstAt, FramesToMs(59) + 1);
    EXPECT_LE(secondAt - firstAt, FramesToMs(61) - 1);
    EXPECT_EQ(v3, 1);
    EXPECT_TRUE(erased);
}

// The window-skin command's first option stretches the skin's background over the window when 0 and
// tiles it otherwise: a background red on its left half and green on its right.
TEST(EventCommandsPlay, WindowSkinCommandStretchesOrTilesTheBackground) {
    EventPlay play;
    std::vector<NullWindow::Frame> frames;
    const std::vector<Command> commands = {Line(10680, {0, 0}, 0, "Stripes"), Line(10110, {}, 0, "Hi"),
                                           Line(10680, {1, 0}, 0, "Stripes"), Line(10110, {}, 0, "Ho")};
    play.Play(
        commands, {vk::Return, vk::Return},
        [&] {
            if (MessageReady() && frames.size() < play.pages.size())
                frames.push_back(play.run.platform.window.Last);
        },
        [&] {
            writer::TIndexedImage skin = golden::Skin();
            skin.palette[100] = {250, 0, 0};
            skin.palette[101] = {0, 250, 0};
            writer::Fill(skin, 0, 0, 16, 32, 100);
            writer::Fill(skin, 16, 0, 16, 32, 101);
            writer::WritePicture(play.run.folder, "System", "Stripes", skin);
        });
    EXPECT_TRUE(play.run.platform.window.Messages.empty());
    ASSERT_EQ(frames.size(), 2u);
    const uint16_t red = golden::ToRgb565(250, 0, 0), green = golden::ToRgb565(0, 250, 0);
    // The message window lies at the bottom, 320 wide: stretched, skin column x * 32 div 320; tiled,
    // x mod 32.
    EXPECT_EQ(frames[0].At(20, 220), red);
    EXPECT_EQ(frames[0].At(170, 220), green);
    EXPECT_EQ(frames[1].At(20, 220), green);
    EXPECT_EQ(frames[1].At(170, 220), red);
}

// A renamed hero's name and a variable's value reach the message lines; code N[0] names whoever leads
// the party at the time.
TEST(EventCommandsPlay, MessagesNameTheRenamedHeroAndTheLeader) {
    EventPlay play;
    const auto commands = Join({
        {Line(10610, {1}, 0, "Zed"), SetVar(4, 1234), Line(10110, {}, 0, "\\N[1] has \\V[4]"),
         Line(20110, {}, 0, "\\N[0] leads"), Line(10330, {1, 0, 1}), Line(10110, {}, 0, "Now \\N[0]"),
         Line(10140, {0})},
        Case(0, "\\N[1]?", SetVar(5, 1)),
        {Line(20141)},
    });
    play.Play(commands, {vk::Return, vk::Return}, {});
    EXPECT_TRUE(play.run.platform.window.Messages.empty());
    EXPECT_EQ(play.pages, (Pages{{"Zed has 1234", "Zed leads"}, {"Now Boris", "  Zed?"}}));
}

// Pages the map interpreter takes from the queue show no face; the event's own message after them
// shows the face it set.
TEST(EventCommandsPlay, QueuedPagesShowNoFaceButTheEventsMessageDoes) {
    EventPlay play;
    std::vector<NullWindow::Frame> frames;
    play.Play(
        {Line(10130, {0}, 0, "Faces"), Line(10410, {0, 0, 0, 0, 25, 1}), Line(10110, {}, 0, "After")},
        {vk::Return, vk::Return, vk::Return},
        [&] {
            if (MessageReady() && frames.size() < play.pages.size())
                frames.push_back(play.run.platform.window.Last);
        },
        [] {
            for (int32_t id = 1; id <= 2; ++id) {
                TOrvPlayerItem& h = DbHeroes->ById(id);
                h.expBase = 10;
                h.expIncrease = h.expCorrection = 0;
            }
            DbVocabulary->levelUp = "rose!";
        });
    EXPECT_TRUE(play.run.platform.window.Messages.empty());
    ASSERT_EQ(play.pages.size(), 3u);
    EXPECT_EQ(play.pages[2], std::vector<std::string>{"After"});
    ASSERT_EQ(frames.size(), 3u);
    // Face 0 lies at (16, 176) in the bottom window; its background is the first face colour.
    const uint16_t face = golden::ToRgb565(60, 60, 200);
    EXPECT_NE(frames[0].At(20, 180), face);
    EXPECT_NE(frames[1].At(20, 180), face);
    EXPECT_EQ(frames[2].At(20, 180), face);
}

// The equipment command puts a two-handed axe that the party does not carry into Ayla's weapon hand:
// the sword and the shield go to the inventory and her attack, defence and agility follow; removing
// slot 5 then empties every slot into the inventory.
TEST(EventCommandsPlay, EquippingATwoHandedAxeAndRemovingEverything) {
    EventPlay play;
    auto hero = [](int32_t var, int32_t attribute) { return Line(10220, {0, var, 0, 0, 5, 1, attribute}); };
    auto held = [](int32_t var, int32_t item) { return Line(10220, {0, var, 0, 0, 4, item, 0}); };
    const std::vector<Command> commands = {Line(10450, {1, 1, 0, 0, 6}),
                                           hero(1, 6),
                                           hero(2, 7),
                                           hero(3, 9),
                                           hero(4, 10),
                                           hero(5, 11),
                                           held(6, 3),
                                           held(7, 4),
                                           held(8, 6),
                                           Line(10450, {1, 1, 1, 5}),
                                           hero(9, 6),
                                           held(10, 6)};
    bool done = false;
    std::vector<int32_t> vars;
    play.Play(
        commands, {},
        [&] {
            if (!EventDone() || done) return;
            done = true;
            vars = Variables(10);
        },
        [] { DbItems->ById(6).twoHanded = 1; });
    EXPECT_TRUE(play.run.platform.window.Messages.empty());
    ASSERT_TRUE(done);
    // Attack 24 + 14, defence 18 without the shield, agility 12 - 3; the axe taken from no stock stays 0.
    EXPECT_EQ(vars, (std::vector<int32_t>{38, 18, 9, 6, 0, 1, 1, 0, 24, 1}));
}

// Removing the last member able to act leaves a fallen party: the field's game-over check after the
// party command ends the event there. Removing everyone instead leaves an empty party, which is no
// game over.
TEST(EventCommandsPlay, RemovingTheLastStandingMemberIsAGameOver) {
    struct Case {
        std::vector<Command> commands;
        bool over;
    };
    const Case cases[] = {
        {{Line(10460, {1, 1, 1, 0, 9999, 1}), SetVar(1, 1), Line(10330, {1, 0, 2}), SetVar(2, 1)}, true},
        {{Line(10330, {1, 0, 1}), Line(10330, {1, 0, 2}), SetVar(1, 1), SetVar(2, 1)}, false},
    };
    for (const Case& c : cases) {
        EventPlay play;
        bool over = false, done = false;
        int32_t v1 = 0, v2 = 0;
        play.Play(c.commands, {}, [&] {
            if (!GameSystem) return;
            if (Scene() == 7 && !over)
                over = true, v1 = GameSystem->GetVariable(1), v2 = GameSystem->GetVariable(2);
            if (EventDone() && !done)
                done = true, v1 = GameSystem->GetVariable(1), v2 = GameSystem->GetVariable(2);
        });
        EXPECT_TRUE(play.run.platform.window.Messages.empty());
        EXPECT_EQ(over, c.over);
        EXPECT_EQ(done, !c.over);
        EXPECT_EQ(v1, 1);
        EXPECT_EQ(v2, c.over ? 0 : 1);
    }
}

// Message options place the window: middle at y 80; middle kept away from the party (its foot at
// screen y 128) goes to the top; bottom stays at y 160; a transparent one at the top shows neither
// frame nor background. Seen by the frame's top-left corner piece and the background inside.
TEST(EventCommandsPlay, MessageOptionsPlaceTheWindowAroundTheParty) {
    EventPlay play;
    std::vector<NullWindow::Frame> frames;
    const std::vector<Command> commands = {Line(10120, {0, 1, 0, 0}), Line(10110, {}, 0, "1"),
                                           Line(10120, {0, 1, 1, 0}), Line(10110, {}, 0, "2"),
                                           Line(10120, {0, 2, 1, 0}), Line(10110, {}, 0, "3"),
                                           Line(10120, {1, 0, 0, 0}), Line(10110, {}, 0, "4")};
    play.Play(commands, {vk::Return, vk::Return, vk::Return, vk::Return}, [&] {
        if (MessageReady() && frames.size() < play.pages.size())
            frames.push_back(play.run.platform.window.Last);
    });
    EXPECT_TRUE(play.run.platform.window.Messages.empty());
    ASSERT_EQ(frames.size(), 4u);
    const uint16_t corner = golden::ToRgb565(200, 200, 220), lowerBackground = golden::ToRgb565(16, 28, 90);
    const int32_t tops[4] = {80, 0, 160, 0};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].At(0, tops[i]) == corner, i != 3);
        EXPECT_NE(frames[i].At(0, (tops[i] + 239) % 240), corner);
        EXPECT_EQ(frames[i].At(300, tops[i] + 60) == lowerBackground, i != 3);
    }
}

// A battle started by an event: its start page reads the first enemy's values into variables; after
// the won battle the event reads the party's battle counts.
TEST(EventCommandsPlay, BattlePageReadsTheEnemyAndTheFieldReadsTheCounts) {
    EventPlay play;
    auto other = [](int32_t var, int32_t selector) { return Line(10220, {0, var, 0, 0, 7, selector}); };
    const std::vector<Command> commands = {Line(10710, {0, 1, 1, 0, 0, 0, 0}, 0, "Field"), other(5, 4),
                                           other(6, 5), other(7, 6)};
    bool done = false;
    std::vector<int32_t> vars;
    // The decision key through the battle's commands and messages.
    play.battleKeys = 30;
    play.Play(
        commands, {},
        [&] {
            if (!EventDone() || done) return;
            done = true;
            vars = Variables(7);
        },
        [&] {
            DbBattleSettings->layout = 0;
            battlegame::AddAttackCommand();
            for (int32_t id = 1; id <= 2; ++id)
                battlegame::OnlyCommandOne(DbHeroes->ById(id));
            TOrvMonsterItem& slime = battlegame::AddSlime();
            slime.maxSp = 4;
            slime.attack = 7;
            TOrvMonGroupItem& group = battlegame::AddSlimeGroup();
            // Variable 1 at 0 or more: the start; the page then closes its own condition.
            TOrvBattleEventPageItem& start = *group.pages.GetOrCreate(1);
            start.trigger.flags = TOrvBattleEventTrigger::tfVariable;
            start.trigger.variableId = 1;
            start.trigger.variableValue = 0;
            writer::SetCommands(start, {{10220, 0, "", {0, 2, 0, 0, 8, 0, 0}},
                                        {10220, 0, "", {0, 3, 0, 0, 8, 0, 3}},
                                        {10220, 0, "", {0, 4, 0, 0, 8, 0, 4}},
                                        {10220, 0, "", {0, 1, 0, 0, 0, -1}},
                                        {writer::kCmdEnd, 0, "", {}}});
            writer::TIndexedImage image = writer::Blank(32, 32, {{0, 0, 0}, {200, 40, 40}});
            writer::Fill(image, 0, 0, 32, 32, 1);
            writer::WritePicture(play.run.folder, "Backdrop", "Field", image);
            writer::WritePicture(play.run.folder, "Monster", "Slime", image);
        },
        60000);
    EXPECT_TRUE(play.run.platform.window.Messages.empty());
    ASSERT_TRUE(done);
    // HP 5, maximum SP 4, attack 7; one battle fought and won, none lost.
    EXPECT_EQ(vars, (std::vector<int32_t>{-1, 5, 4, 7, 1, 1, 0}));
}

// An event started by touch runs its branch on the started-by-key condition's else side; the same
// event started with the decision key runs the branch body.
TEST(EventCommandsPlay, StartedByKeyTellsTheDecisionKeyFromATouch) {
    TGameRunner run;
    golden::WriteGame(run, {}, [](TOrvMap& map) {
        TOrvEventPageItem& page = VillagerBelowStart(map, "Touch");
        page.trigger = 1;
        writer::SetCommands(page, {Line(12010, {8}), Line(10220, {0, 1, 0, 1, 0, 1}, 1),
                                   Line(writer::kCmdBranchEnd, {}, 1), Line(22010),
                                   Line(10220, {0, 2, 0, 1, 0, 1}, 1), Line(writer::kCmdBranchEnd, {}, 1),
                                   Line(writer::kCmdBranchEnd), Line(11410, {3}), Line(writer::kCmdEnd)});
    });
    auto idle = [] { return FieldReady() && !GameInterpreter->IsRunning(); };
    KeyScript keys(run);
    keys.Then(TitleReady, vk::Return).Then(idle, vk::Down).Then(idle, vk::Return).Then(idle, vk::Left);
    int32_t afterTouch = -1, afterKey = -1;
    run.events.probe = [&] {
        if (keys.Done() == 2 && idle())
            afterTouch = GameSystem->GetVariable(1) * 10 + GameSystem->GetVariable(2);
        if (keys.Done() == 4 && idle())
            afterKey = GameSystem->GetVariable(1) * 10 + GameSystem->GetVariable(2);
        keys.Probe();
    };
    run.Run({"TestPlay", "", "Window"}, 8000);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    EXPECT_EQ(keys.Done(), 4u);
    EXPECT_EQ(afterTouch, 1); // variable 2 only
    EXPECT_EQ(afterKey, 11);  // then variable 1 too
}

// In test play, F10 held for one field frame ends only the called common event that waits for a key;
// its caller goes on with its next command. While a timed wait counts down, F10 ends nothing: the
// count comes first.
TEST(EventCommandsPlay, F10HeldForAFrameEndsOnlyTheTopList) {
    EventPlay play;
    int phase = 0;
    int32_t pressedAt = 0;
    int32_t v1 = -1, v2 = -1, v3 = -1, stackAfterWaitPress = -1;
    auto press = [&](bool down) {
        play.run.platform.keys.SetKey(vk::F10, down);
        pressedAt = GameSystem->frameCounter;
        ++phase;
    };
    play.Play(
        {Line(1005, {1}), SetVar(2, 1), Line(11410, {100}), SetVar(3, 1)}, {},
        [&] {
            if (!GameInterpreter || !GameSystem) return;
            const TOrvgScripter& gi = *GameInterpreter;
            // A field frame has run since the key went down or up.
            const bool frameSeen = GameSystem->frameCounter != pressedAt;
            if (phase == 0 && gi.stack.Count() == 2 && gi.keyPressWait) {
                press(true);
            } else if (phase == 1 && frameSeen) {
                press(false);
            } else if (phase == 2 && gi.stack.Count() == 1 && gi.IsWaiting()) {
                v1 = GameSystem->GetVariable(1), v2 = GameSystem->GetVariable(2);
                press(true);
            } else if (phase == 3 && frameSeen) {
                press(false);
                stackAfterWaitPress = gi.stack.Count();
                v3 = GameSystem->GetVariable(3);
            }
        },
        [] {
            TOrvCommonEventItem& ce = *DbCommonEvents->GetOrCreate(1);
            writer::SetCommands(ce, {Line(11410, {0, 1}), SetVar(1, 1), Line(writer::kCmdEnd)});
        },
        5000);
    EXPECT_TRUE(play.run.platform.window.Messages.empty());
    EXPECT_EQ(phase, 4);
    EXPECT_EQ(v1, 0);
    EXPECT_EQ(v2, 1);
    EXPECT_EQ(stackAfterWaitPress, 1);
    EXPECT_EQ(v3, 0);
}

// Waiting for all movement holds the event until the party's forced route of two steps up has run
// through: the next command finds it standing two tiles on.
TEST(EventCommandsPlay, MovementWaitHoldsUntilTheRouteHasRunThrough) {
    EventPlay play;
    int32_t y = -1, stepLeft = -1, v1 = -1;
    play.Play({Line(11330, {10001, 8, 0, 0, 0, 0}), Line(11340), Line(10220, {0, 1, 0, 0, 6, 10001, 2})}, {},
              [&] {
                  if (v1 >= 0 || !GameSystem || GameSystem->GetVariable(1) == 0) return;
                  v1 = GameSystem->GetVariable(1);
                  y = PartyCharacter->Y;
                  stepLeft = PartyCharacter->StepLeft;
              });
    EXPECT_TRUE(play.run.platform.window.Messages.empty());
    EXPECT_EQ(v1, golden::kStartY - 2);
    EXPECT_EQ(y, golden::kStartY - 2);
    EXPECT_EQ(stepLeft, 0);
}
