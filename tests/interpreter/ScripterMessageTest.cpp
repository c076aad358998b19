// Messages, choices and number input joining one window page; the waits on the message window.
#include "tests/interpreter/ScripterFixture.h"

using namespace scriptertest;

namespace {

// Closes a choice list, after the last case's body.
constexpr int32_t kEndChoices = 20141;

// The first line is a 10110 and each further one a 20110 that continues it, so a message of n
// lines takes n commands. The tests rely on this when they compare the frame's line number.
std::vector<Command> Message(int lines) {
    std::vector<Command> out = {Cmd(10110, {}, 0, "line")};
    for (int i = 1; i < lines; ++i)
        out.push_back(Cmd(20110, {}, 0, "more"));
    return out;
}

// Each case adds its own bit to variable 1, so the sum shows which cases ran: case 1 adds 2 and
// case 4 adds 16. With cancel set to 5, case 4 is the branch for cancelling and not a visible
// choice.
std::vector<Command> Choices(int32_t cancel, std::vector<int32_t> cases) {
    std::vector<Command> out = {Cmd(10140, {cancel})};
    for (int32_t k : cases) {
        out.push_back(Cmd(20140, {k}, 0, "choice" + std::to_string(k)));
        out.push_back(AddVar(1, 1 << k, 1));
    }
    out.push_back(Cmd(kEndChoices));
    return out;
}

// Takes the first list by value, so the lines are appended to a copy.
std::vector<Command> Join(std::vector<Command> a, const std::vector<Command>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST_F(ScripterTest, ChoicesJoinAMessageOnlyWhenAllFitIntoFourLines) {
    struct Case {
        int lines;
        int32_t cancel;
        std::vector<int32_t> cases;
        bool joins;
    };
    // Message lines and visible choices together may fill four lines: 2 + 2 fits, 3 + 2 does not.
    // With cancel 5 the last case takes no line, so 1 + 3 fits in the final entry while 1 + 4 in
    // the one before is too many.
    const Case cases[] = {
        {1, 0, {0, 1}, true},           {3, 0, {0, 1}, false},      {2, 0, {0, 1}, true},
        {1, 5, {0, 1, 2, 3, 4}, false}, {1, 5, {0, 1, 2, 4}, true},
    };
    for (const Case& c : cases) {
        Start(Join(Message(c.lines), Choices(c.cancel, c.cases)));
        Frame();
        const int shown = static_cast<int>(c.cases.size()) - (c.cancel == 5 ? 1 : 0);
        EXPECT_EQ(box.LineCount(), c.lines + (c.joins ? shown : 0)) << c.lines;
        // Choices that do not fit are left unread: the frame stays on their command, ready for a
        // window of their own. Joined ones are consumed, and the frame stands one line further.
        EXPECT_EQ(interp.TopFrame().line, c.lines + (c.joins ? 1 : 0)) << c.lines;
        EXPECT_EQ(box.result != nullptr, c.joins);
        // Frees the window for the next entry, whose message would otherwise have to wait for it.
        box.Close();
    }
}

TEST_F(ScripterTest, ChosenCaseRunsAndTheOthersArePassedOver) {
    Start(Join(Message(1), Choices(5, {0, 1, 4})));
    Frame();
    ASSERT_NE(box.result, nullptr);
    // The window is told that cancelling is allowed; its answer for that is the number of the
    // cancel case, 4, as written below.
    EXPECT_EQ(box.cancelChoice, 5);
    EXPECT_EQ(box.lines.back(), "  choice1"); // the cancel case is no choice line
    EXPECT_TRUE(interp.messageWait);
    Frame();
    EXPECT_EQ(Var(1), 0); // the open window holds the map interpreter
    *box.result = 4;
    box.StartClosing();
    Frame();
    // 1 << 4 = 16, so the cancel case ran alone.
    EXPECT_EQ(Var(1), 16);
    EXPECT_FALSE(interp.IsRunning());
}

TEST_F(ScripterTest, CaseValue255NeverMatchesTheSpentResultByte) {
    // Once case 0 has been taken, the interpreter still meets the second case line and compares it
    // with the used-up byte. If 255 matched there, variable 1 would end at 3 instead of 1.
    Start({Cmd(10140, {0}), Cmd(20140, {0}, 0, "a"), AddVar(1, 1, 1), Cmd(20140, {255}, 0, "b"),
           AddVar(1, 2, 1), Cmd(kEndChoices)});
    Frame();
    ASSERT_NE(box.result, nullptr);
    *box.result = 0;
    box.Close();
    Frame();
    EXPECT_EQ(Var(1), 1);
    EXPECT_FALSE(interp.IsRunning());
}

TEST_F(ScripterTest, TwoChoicesAtOneIndentShareTheirResultByte) {
    Start(Join(Choices(0, {0}), Choices(0, {1})));
    Frame();
    uint8_t* first = box.result;
    *first = 0;
    box.Close();
    Frame();
    EXPECT_EQ(Var(1), 1);
    // The answer byte belongs to the indent and not to the single command, so the second list
    // writes to the address the first one used. Its answer must therefore be spent before the next
    // choices open.
    EXPECT_EQ(box.result, first);
    EXPECT_EQ(box.LineCount(), 1);
}

TEST_F(ScripterTest, NumberInputJoinsWhileTheWindowHasRoom) {
    // The input needs one line of its own: three message lines leave room for it, four do not, and
    // then no digits have been requested yet.
    for (int lines : {3, 4}) {
        Start(Join(Message(lines), {Cmd(10150, {3, 8})}));
        Frame();
        EXPECT_EQ(box.digits, lines == 3 ? 3 : 0) << lines;
        if (lines == 3) {
            EXPECT_EQ(box.variableId, 8);
        }
        box.Close();
    }
}

TEST_F(ScripterTest, ChoicesAndNumberInputOnTheirOwnOpenTheWindow) {
    // The first argument is the number of digits, the second the variable to fill. The open window
    // holds the list, so it is still up after the frames Run allows.
    Run({Cmd(10150, {2, 5})});
    EXPECT_TRUE(box.IsVisible());
    EXPECT_EQ(box.digits, 2);
    // A window opened for input marks the face as shown, unlike pages from the message queue,
    // which clear the mark.
    EXPECT_TRUE(GameSystem->faceShown);
}

TEST_F(ScripterTest, NextMessageFollowsInTheFrameTheWindowStartsClosing) {
    Start({Cmd(10110, {}, 0, "first"), Cmd(10110, {}, 0, "second"), Cmd(10110, {}, 0, "third")});
    Frame();
    ASSERT_EQ(box.lines, std::vector<std::string>{"first"});
    Frame();
    EXPECT_EQ(box.lines, std::vector<std::string>{"first"});
    box.StartClosing();
    // Updates the interpreter without the window, so it meets the window still closing rather than
    // already closed.
    interp.UpdateMap();
    EXPECT_EQ(box.lines, std::vector<std::string>{"second"});
    // Opening for the second message has to cancel the closing under way, or the new text would
    // vanish with the old window.
    EXPECT_EQ(box.ClosingStep(), 0);
    // Without the opened-on-field mark a closing window holds the next message until it has closed.
    box.StartClosing();
    box.opened = false;
    Frame();
    EXPECT_EQ(interp.TopFrame().line, 2);
    box.Close();
    Frame();
    EXPECT_EQ(box.lines, std::vector<std::string>{"third"});
}

TEST_F(ScripterTest, MessageOptionsAndAnEmptyFace) {
    GameSystem->faceFile = "old";
    // 257 shows that the last option counts as on without being exactly 1.
    Run({Cmd(10120, {1, 0, 0, 257}), Cmd(10130, {5, 1, 1}, 0, "")});
    EXPECT_EQ(GameSystem->messageTransparent, 1);
    EXPECT_EQ(GameSystem->messagePosition, 0);
    EXPECT_FALSE(GameSystem->messageAutoPlace);
    EXPECT_TRUE(GameSystem->charactersMoveWhileEvents);
    EXPECT_TRUE(GameSystem->faceFile.empty());
    EXPECT_EQ(GameSystem->faceIndex, 5);
    EXPECT_FALSE(GameSystem->IsFaceShown());
}

TEST_F(ScripterTest, QueuedLinesArePagedIntoTheWindow) {
    for (const char* line : {"", "a", "", "b"})
        GameMessagePool->Add(line);
    GameSystem->faceShown = true;
    // No list has been started: the idle map interpreter pages the queue by itself. The first page
    // uses up three of the four entries and leaves one.
    Frame();
    EXPECT_EQ(box.lines, std::vector<std::string>{"a"});
    EXPECT_EQ(GameMessagePool->Count(), 1);
    EXPECT_TRUE(interp.messageWait);
    EXPECT_FALSE(GameSystem->faceShown);
    Frame();
    EXPECT_EQ(GameMessagePool->Count(), 1); // the page is still shown
    box.StartClosing();
    interp.UpdateMap();
    EXPECT_EQ(box.lines, std::vector<std::string>{"b"});
}

TEST_F(ScripterTest, BattleInterpreterPagesOneQueuedLineAtATime) {
    TOrvgBattleScripter battle;
    TOrvEventScriptList list;
    Fill(list, {SwitchOn(1)});
    battle.StartScript(0, list);
    for (const char* line : {"", "a", "b"})
        GameMessagePool->Add(line);
    // The queue comes before the list: the switch line has to wait until both texts have been
    // shown and closed, even though the list was started first.
    battle.Update();
    EXPECT_EQ(box.lines, std::vector<std::string>{"a"});
    EXPECT_TRUE(box.battle);
    EXPECT_EQ(GameMessagePool->Count(), 1);
    battle.Update();
    EXPECT_FALSE(Switch(1)); // held by its own message wait while the line shows
    box.Close();
    battle.Update();
    EXPECT_EQ(box.lines, std::vector<std::string>{"b"});
    box.Close();
    battle.Update();
    EXPECT_TRUE(Switch(1));
}
