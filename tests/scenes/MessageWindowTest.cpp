/*
 * Drives one message window frame by frame, without a running game, and checks its timing, text
 * codes, choices, number input, placement and closing. Show opens a page at full size and adds its
 * lines, Frame and Tap advance it without or with a key, and the tests then read the window's
 * fields, its sheets or the played sounds. GameSystem and data are shared with the window, and
 * placement settings must be in place before Open. The last tests cover the interpreter's link to
 * the window and the line pool.
 */
#include "tests/scenes/WindowFixture.h"

#include "database/StreamUtils.h"

using namespace windowtest;

namespace {

class MessageWindow : public WindowFixture {
  protected:
    TOrvMessageWindow mw;

    void SetUp() override {
        WindowFixture::SetUp();
        // With automatic placement on, the position of a page would also depend on data.screenY.
        GameSystem->messageAutoPlace = false;
        data.heroes[1].name = "Alex";
        data.heroes[2].name = "Brianna";
        // The party's first member is hero 2, so that \N[0] gives Brianna while \N[1] gives Alex
        // by id.
        data.party = {2};
    }
    // A field message that opens without the animation.
    void Show(std::initializer_list<std::string> lines) {
        // Open starts at step 8 for a window that is already open and at step 1 otherwise. Without
        // this line the opening frames would be added to the counts of TypeAll.
        mw.opened = true;
        mw.Open();
        for (const std::string& l : lines)
            mw.AddLine(l);
    }
    // The index passes the last line only when that line is finished. An empty page counts as
    // typed at once.
    bool Typed() const { return mw.lineIndex >= mw.LineCount(); }
    // Frames until every line is typed.
    int TypeAll(int limit = 300) {
        // The limit ends the loop when typing stalls, for instance at a key wait, and is then the
        // value returned. A test of a frame count must therefore expect less than the limit.
        int frames = 0;
        while (!Typed() && frames < limit) {
            Frame(mw);
            ++frames;
        }
        return frames;
    }
    const TSorvikSheet& Contents() const { return mw.contentsSheet; }
};

TEST_F(MessageWindow, TypingSpeedAndPauses) {
    // Without a speed code two single-byte characters are typed a frame, so eight take 4. In these
    // rows the wait after a single-byte character is half the speed number rounded down, 2 frames
    // for \S[4] and 1 for \S[3], while a double-byte one waits the full number. The \| row adds up
    // to 63 as 1 for a, 1 for the code, a pause of 60 and 1 for b.
    const struct {
        const char* line;
        int frames;
    } cases[] = {
        {"abcdefgh", 4},
        {"\x82\xa0\x82\xa2\x82\xa4", 3}, // one double-byte character a frame
        {"\\S[4]ab", 4},                 // a, a wait of 2, b
        {"\\s[2]\x82\xa0"
         "a",
         4},               // the double-byte character waits 2 frames
        {"\\S[99]a", 1},   // clamped to 20
        {"ab\\C[3]cd", 2}, // colours do not pause
        {"a\\.b", 18},     // a, the code, 15 frames, b
        {"a\\|b", 63},
        {"\\S[3]a\\.b", 1 + 1 + 1 + 15 + 1}, // a, its wait, the code, its pause, b
        {"a$Ab", 3},                         // "$A" is one glyph
        {"a\\qb", 3},                        // unknown codes are skipped with a frame's pause
        {"\\>abcdefgh\\<ab", 2},             // instant to the code that ends it
        {"", 1},
    };
    for (const auto& c : cases) {
        Show({c.line});
        EXPECT_EQ(TypeAll(), c.frames) << c.line;
    }
    // Two frames for the first line and one for the second: moving to the next line costs no frame
    // of its own.
    Show({"abcd", "ef"});
    EXPECT_EQ(TypeAll(), 3);
}

TEST_F(MessageWindow, InstantTypingLastsToTheEndOfItsLine) {
    // The first line and half the second in one frame.
    Show({"\\>abcd", "efgh"});
    // If \> carried over to the second line, the page would be done in 1 frame.
    EXPECT_EQ(TypeAll(), 2);
}

TEST_F(MessageWindow, ShiftInTestPlayShowsThePageAtOnce) {
    TestPlayMode = true;
    Hold(vk::Shift);
    // Pauses on two different lines, so one frame is enough only if Shift skips both the waits and
    // the line changes.
    Show({"a\\.bcdefgh", "\\|second", "third"});
    EXPECT_EQ(TypeAll(), 1);
    EXPECT_TRUE(ShowsText(Contents(), 8, 40, "third", 0));
    // Shift is still held here. The normal 18 frames show that the key has this effect only in
    // test play.
    TestPlayMode = false;
    Show({"a\\.b"});
    EXPECT_EQ(TypeAll(), 18);
}

TEST_F(MessageWindow, CharactersLandWhereTheirCodesPutThePen) {
    // The pen starts at x 8 and moves 6 pixels for a single-byte character, 12 for a glyph and 3
    // for \_. The pair $$ shows one dollar sign and so moves it 6. A color number of 25 is out of
    // range and leaves the earlier 3 in force, while 19 is still accepted.
    const struct {
        const char* line;
        int32_t x;
        const char* text;
        int32_t color;
    } cases[] = {
        {"$$x", 8 + 6, "x", 0},        {"$Ax", 8 + 12, "x", 0},
        {"\\_x", 8 + 3, "x", 0},       {"\\\\N", 8, "\\N", 0}, // two backslashes show one
        {"a\\C[3]b", 8 + 6, "b", 3},   {"a\\C[3]\\C[25]b", 8 + 6, "b", 3},
        {"a\\c[19]b", 8 + 6, "b", 19}, {"\\C[4]\x82\xa0", 8, "\x82\xa0", 4},
    };
    for (const auto& c : cases) {
        Show({c.line});
        TypeAll();
        EXPECT_TRUE(ShowsText(Contents(), c.x, 8, c.text, c.color)) << c.line;
    }
    // Typed text shows in the window at once.
    Show({"ab"});
    TypeAll();
    // Draw has not been called, so typing itself must have brought the text into the window sheet.
    EXPECT_EQ(mw.windowSheet.GetScanLine(10)[8], kText);
    EXPECT_EQ(mw.lines[0], "ab");
}

TEST_F(MessageWindow, AddStepExpandsNamesVariablesAndSpaces) {
    GameSystem->SetVariable(3, -42);
    // Names and variables are replaced when the line is added, and \_ becomes the single byte 1.
    // Codes that act during typing, such as \C and \!, stay in the text, and so does a doubled
    // backslash, which typing later shows as one. A variable number out of range or without
    // brackets gives 0.
    const struct {
        const char* line;
        std::string expected;
    } cases[] = {
        {"\\N[1] and \\n[0]", "Alex and Brianna"},
        {"\\V[3]/\\v[999999]/\\V", "-42/0/0"},
        {"a\\_b", "a\x01"
                  "b"},
        {"\\\\N[1]", "\\\\N[1]"},
        {"\\C[2]\\!x", "\\C[2]\\!x"},
        {"\x82\\N[1]", "\x82\\N[1]"}, // a backslash as a trail byte starts no code
        {"ab\\", "ab\\"},
        {"\\N[1", "Alex"},
    };
    for (const auto& c : cases) {
        Show({c.line});
        EXPECT_EQ(mw.lines[0], c.expected) << c.line;
    }
}

TEST_F(MessageWindow, MissingHeroRaisesTheEventScriptMessage) {
    // The codes name an unused id, no id at all and an id far out of range; each must end in the
    // same exception.
    for (const char* line : {"\\N[9]", "\\N", "\\N[10000]"}) {
        Show({});
        try {
            mw.AddLine(line);
            // Reached only when AddLine did not throw. This check is not fatal, so the remaining
            // lines are still tried.
            ADD_FAILURE() << line;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Event script referenced a hero that does not exist.");
        }
    }
    // \N[0] needs a first party member, so the code that worked for Brianna must throw with an
    // empty party.
    data.party.clear();
    Show({});
    EXPECT_THROW(mw.AddLine("\\N[0]"), Exception);
}

TEST_F(MessageWindow, LinesEndingInsideACodeOrCharacterTypeSafely) {
    for (const char* line : {"ab\\", "ab\x82", "\\C[", "\\S[12", "\\C[3", "a\\", "\\N[1]\\"}) {
        // The second line proves that typing got past the broken end of the first: "z" must appear
        // one row down, at y 8 + 16 = 24.
        Show({line, "z"});
        EXPECT_LT(TypeAll(50), 50) << line;
        // The color is taken from the window because a color code that was cut short may still
        // have taken effect.
        EXPECT_TRUE(ShowsText(Contents(), 8, 24, "z", mw.color)) << line;
    }
}

// Characters are 6 pixels wide, so sixty of them need 360. From x 8 the one at 8 + 288 = 296 is
// still drawn and the one at 308 is not. Beside a face the text starts at 80 and stops between the
// same two places, 80 + 216 and 80 + 228.
TEST_F(MessageWindow, TextPastTheRightEdgeIsSkipped) {
    const std::string wide(60, 'a');
    Show({wide});
    TypeAll();
    EXPECT_EQ(Contents().GetScanLine(10)[8 + 288], kText);
    EXPECT_EQ(Contents().GetScanLine(10)[8 + 300], 0);
    GameSystem->faceFile = "face";
    GameSystem->faceShown = true;
    Show({wide});
    TypeAll();
    EXPECT_EQ(Contents().GetScanLine(10)[80], kText);
    EXPECT_EQ(Contents().GetScanLine(10)[80 + 216], kText);
    EXPECT_EQ(Contents().GetScanLine(10)[80 + 228], 0);
    // A face on the right leaves the pen at its usual start of 8.
    GameSystem->faceRight = 1;
    Show({"ab"});
    TypeAll();
    EXPECT_TRUE(ShowsText(Contents(), 8, 8, "ab", 0));
}

TEST_F(MessageWindow, AtMostFourLinesAndChoicesJoinTheGrid) {
    Show({"1", "2", "3", "4", "5"});
    EXPECT_EQ(mw.LineCount(), 4);
    Show({"1", "2", "3"});
    mw.AddChoice("yes");
    mw.AddChoice("no");
    EXPECT_EQ(mw.LineCount(), 4);
    // Only one row was left for the choices, but both are counted as items.
    EXPECT_EQ(mw.itemCount, 2);
    // The item grid begins below the three text lines, at 3 * 16 + 8 = 56, which keeps the cursor
    // off the text.
    EXPECT_EQ(mw.topMargin, 3 * 16 + 8);
    EXPECT_EQ(mw.lines[3], "  yes");
}

class Choices : public MessageWindow {
  protected:
    // 255 means that nothing was chosen yet; the three choices store 0 to 2.
    uint8_t result = 255;
    // cancelChoice counts from 1 while the stored result counts from 0: 3 makes Escape store 2.
    // With 0 Escape does nothing.
    void Ask(int32_t cancelChoice) {
        Show({"Question?"});
        mw.AddChoice("one");
        mw.AddChoice("two");
        mw.AddChoice("three");
        mw.cancelChoice = cancelChoice;
        mw.result = &result;
        TypeAll();
        // A fatal failure leaves only Ask, and the calling test goes on.
        ASSERT_TRUE(mw.active);
        Frame(mw); // the frame after the last line takes no keys
        // Sounds counted after this come only from the keys that the test itself taps.
        PlayedSounds().clear();
    }
};

TEST_F(Choices, DecisionStoresTheCursorAndCloses) {
    Ask(0);
    Tap(mw, vk::Down);
    EXPECT_EQ(mw.cursor, 1);
    EXPECT_EQ(CountSounds("cursor"), 1);
    Tap(mw, vk::Escape);
    EXPECT_EQ(mw.closingStep, 0);
    Tap(mw, vk::Return);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(CountSounds("decision"), 1);
    EXPECT_EQ(mw.closingStep, 1);
    // The choice cursor sits below the text line.
    TRect r;
    mw.GetItemRect(0, r);
    // One text line of 16 pixels plus the margin of 8.
    EXPECT_EQ(r.Top, 24);
}

TEST_F(Choices, CancelSelectsTheCancelChoice) {
    Ask(3);
    Tap(mw, vk::Escape);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(CountSounds("cancel"), 1);
    EXPECT_EQ(mw.closingStep, 1);
}

TEST_F(Choices, InnRefusesAStayThePartyCannotPay) {
    Ask(2);
    mw.innMode = true;
    mw.innPrice = 50;
    data.money = 49;
    // The first choice accepts the stay. One coin short, it sounds the buzzer, keeps the window
    // open and leaves result at 255.
    Tap(mw, vk::Return);
    EXPECT_EQ(CountSounds("buzzer"), 1);
    EXPECT_EQ(mw.closingStep, 0);
    EXPECT_EQ(result, 255);
    Frame(mw);
    // Refusing the stay costs nothing, so the cancel choice works even without the money.
    Tap(mw, vk::Escape);
    EXPECT_EQ(result, 1);
    // Exactly the price is enough.
    data.money = 50;
    Ask(2);
    mw.innMode = true;
    mw.innPrice = 50;
    Tap(mw, vk::Return);
    EXPECT_EQ(result, 0);
}

TEST_F(MessageWindow, NumberInputEditsDigitsAndStoresTheVariable) {
    Show({"How many?"});
    mw.digits = 3;
    mw.numberValue = 7;
    mw.variableId = 5;
    TypeAll();
    Frame(mw); // the frame after the last line
    Frame(mw);
    EXPECT_TRUE(mw.active);
    EXPECT_EQ(mw.columns, 3);
    EXPECT_EQ(mw.leftMargin, 20);
    mw.Draw();
    // The value 7 is shown with leading zeros as 007, one digit in each 12-pixel cell.
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(ShowsText(Contents(), 20 + 12 * k, 24, k == 2 ? "7" : "0", 0)) << k;
    Tap(mw, vk::Right);
    EXPECT_EQ(mw.cursor, 1);
    Frame(mw);
    Tap(mw, vk::Up);
    EXPECT_EQ(mw.numberValue, 17);
    Frame(mw);
    Tap(mw, vk::Down);
    Frame(mw);
    // Each digit turns on its own: with the cursor on the tens, 7 becomes 17, then 7 again, then
    // 97. Going below 0 wraps to 9 and borrows nothing from the hundreds.
    Tap(mw, vk::Down);
    EXPECT_EQ(mw.numberValue, 97);
    mw.Draw();
    EXPECT_TRUE(ShowsText(Contents(), 32, 24, "9", 0));
    Frame(mw);
    // Number input has no cancel: Escape leaves it open, and only the decision key stores the
    // value.
    Tap(mw, vk::Escape);
    EXPECT_EQ(mw.closingStep, 0);
    Tap(mw, vk::Return);
    EXPECT_EQ(GameSystem->GetVariable(5), 97);
    EXPECT_EQ(mw.closingStep, 1);
}

TEST_F(MessageWindow, NumberInputDrawPaintsTheCursorInTheCurrentBlinkPhase) {
    Show({"How many?"});
    mw.digits = 3;
    TypeAll();
    Frame(mw); // the frame after the last line
    Frame(mw); // sets up the number input
    ASSERT_TRUE(mw.active);
    TRect r;
    mw.GetItemRect(mw.cursor, r);
    std::vector<uint8_t> phases;
    // 21 samples are enough to see both changes. The second color runs from sample 9 to sample 18,
    // so a blink phase lasts ten frames.
    for (int f = 0; f < 21; ++f) {
        Frame(mw);
        mw.Draw();
        phases.push_back(mw.windowSheet.GetScanLine(r.Top)[r.Left]);
    }
    // Draw repaints the cell after the counter has moved on, a frame before Update would.
    EXPECT_EQ(phases[8], kCursor0);
    EXPECT_EQ(phases[9], kCursor1);
    EXPECT_EQ(phases[18], kCursor1);
    EXPECT_EQ(phases[19], kCursor0);
}

TEST_F(MessageWindow, KeyWaitAndCloseWithoutKey) {
    Show({"a\\!b"});
    Frame(mw);
    Frame(mw);
    EXPECT_TRUE(mw.keyWait);
    for (int i = 0; i < 5; ++i)
        Frame(mw);
    // The position stays behind the three bytes of a\! for as long as no key comes.
    EXPECT_EQ(mw.bytePosition, 3);
    Tap(mw, vk::Return);
    EXPECT_TRUE(Typed());
    for (int i = 0; i < 3; ++i)
        Frame(mw);
    // A fully typed page stays open by itself; only the next key closes it.
    EXPECT_EQ(mw.closingStep, 0);
    Tap(mw, vk::Return);
    EXPECT_EQ(mw.closingStep, 1);

    Show({"\\^ab"});
    TypeAll();
    Frame(mw);
    // After \^ one frame passes on the finished page, and the closing begins in the next without a
    // key.
    EXPECT_EQ(mw.closingStep, 0);
    Frame(mw);
    EXPECT_EQ(mw.closingStep, 1);
}

TEST_F(MessageWindow, DownArrowShowsWhileWaitingForAKey) {
    auto arrow = [&] {
        // Clearing first keeps an arrow from an earlier Draw from being counted again.
        Board().Clear();
        mw.Draw();
        return Board().Pixel(160 - 8, 160 + 80 - 8) == Color(kDownArrow);
    };
    Show({"ab\\!cd"});
    EXPECT_FALSE(arrow());
    Frame(mw);
    EXPECT_FALSE(arrow());
    Frame(mw);
    EXPECT_TRUE(mw.keyWait);
    EXPECT_TRUE(arrow());
    // The arrow blinks by the frame counter, and setting it directly reaches the hidden half
    // without running the frames.
    mw.frameCounter = 20;
    EXPECT_FALSE(arrow());
    Show({"\\^ab"});
    TypeAll();
    // A page that closes without a key shows no arrow, even when it is completely typed.
    EXPECT_FALSE(arrow());
}

TEST_F(MessageWindow, ClosingTakesSevenFramesOnTheFieldAndNoneInBattle) {
    Show({"ab"});
    TypeAll();
    mw.StartClosing();
    for (int i = 0; i < 6; ++i)
        Frame(mw);
    EXPECT_TRUE(mw.IsVisible());
    Frame(mw);
    EXPECT_FALSE(mw.IsVisible());
    // With opened cleared the next Open is animated again, and no lines of the old page remain.
    EXPECT_FALSE(mw.opened);
    EXPECT_EQ(mw.LineCount(), 0);

    // Scene number 2 is the battle. Its window types at the same speed but disappears within
    // StartClosing.
    GameSystem->sceneNumber = 2;
    mw.OpenForBattle();
    EXPECT_EQ(mw.height, 32);
    mw.AddLine("Hit!");
    EXPECT_EQ(TypeAll(), 2);
    mw.StartClosing();
    EXPECT_FALSE(mw.IsVisible());
}

TEST_F(MessageWindow, OpeningAnimatesOnlyTheFirstPage) {
    mw.Open();
    EXPECT_EQ(mw.openingStep, 1);
    mw.AddLine("ab");
    for (int i = 0; i < 7; ++i)
        Frame(mw);
    EXPECT_EQ(mw.bytePosition, 0);
    Frame(mw);
    EXPECT_TRUE(Typed());
    // The window is still open from the first page, so the second one starts at the final step.
    mw.Open();
    EXPECT_EQ(mw.openingStep, 8);
}

TEST_F(MessageWindow, AnimatedPageTypesOnTheFrameItOpensAndTakesAKeyTwoFramesLater) {
    // Opening steps 2 to 8 take 7 frames; the 7th already types two characters, the 10th the last
    // two, the 11th waits, and a decision first counts on the 12th.
    for (const int tapFrame : {11, 12}) {
        SCOPED_TRACE(tapFrame);
        // The second pass needs a closed window again, or its page would skip the opening steps
        // and shift all frame numbers.
        mw.Close();
        mw.Open();
        mw.AddLine("abcdefgh");
        std::vector<int32_t> pens;
        bool closed = false;
        for (int f = 1; f <= 14; ++f) {
            if (f == tapFrame)
                Tap(mw, vk::Return);
            else
                Frame(mw);
            // Two characters move the pen by 12 a frame. Once the page is typed, the full width 8
            // * 6 = 48 is recorded in place of the pen.
            if (f <= 11) pens.push_back(Typed() ? 48 : mw.pen);
            closed = closed || mw.closingStep > 0;
            if (f == 11) {
                EXPECT_FALSE(closed);
            }
        }
        EXPECT_EQ(pens, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 12, 24, 36, 48, 48}));
        // A key on frame 11 is lost and not kept for later: the page is still open after frame 14.
        EXPECT_EQ(closed, tapFrame == 12);
    }
}

TEST_F(MessageWindow, AutoPlaceMovesTheWindowAwayFromTheParty) {
    const struct {
        int32_t position, screenY;
        bool autoPlace;
        int32_t expected;
    } cases[] = {
        {2, 200, true, 0}, {2, 112, true, 2}, {0, 100, true, 2}, {0, 130, true, 0},  {2, 151, true, 2},
        {2, 152, true, 0}, {1, 120, true, 0}, {1, 119, true, 2}, {1, 200, false, 1}, {0, 200, false, 0},
    };
    // Positions 0, 1 and 2 are top, middle and bottom at y 0, 80 and 160. A bottom page moves to
    // the top from screen y 152 on and stays at 151. A middle page goes to the top from 120 on and
    // to the bottom below that. With automatic placement off the position is kept.
    for (const auto& c : cases) {
        GameSystem->messagePosition = c.position;
        GameSystem->messageAutoPlace = c.autoPlace;
        data.screenY = c.screenY;
        mw.Open();
        EXPECT_EQ(mw.position, c.expected) << c.position << " " << c.screenY;
        EXPECT_EQ(mw.y, 80 * c.expected);
    }
    GameSystem->sceneNumber = 3;
    mw.Open();
    EXPECT_EQ(mw.y, 0);
}

TEST_F(MessageWindow, TransparentMessagesShowOnlyText) {
    GameSystem->messageTransparent = 1;
    Show({"ab"});
    // Index 0 at the corner and in the middle shows that neither the frame nor the background was
    // painted.
    EXPECT_EQ(mw.windowSheet.GetScanLine(0)[0], 0);
    EXPECT_EQ(mw.windowSheet.GetScanLine(40)[40], 0);
    TypeAll();
    EXPECT_EQ(mw.windowSheet.GetScanLine(10)[8], kText);
}

TEST_F(MessageWindow, GoldWindowOpensWithItsCode) {
    DbVocabulary->currency = "G";
    // A code at the very start of the line opens the gold window when the line is added, before a
    // frame has run. Further inside the line it waits until typing reaches it.
    Show({"\\$Money"});
    EXPECT_TRUE(mw.goldWindow.IsVisible());
    EXPECT_EQ(mw.goldWindow.y, 0);

    mw.Close();
    GameSystem->messagePosition = 0;
    Show({"Pay \\$now"});
    EXPECT_FALSE(mw.goldWindow.IsVisible());
    TypeAll();
    EXPECT_TRUE(mw.goldWindow.IsVisible());
    // With the message at the top the gold window goes to the bottom edge; with the message at the
    // bottom it was at y 0.
    EXPECT_EQ(mw.goldWindow.y, 208);
    mw.StartClosing();
    EXPECT_EQ(mw.goldWindow.closingStep, 1);
    // Just closing, it comes back at once.
    mw.ShowGold();
    EXPECT_EQ(mw.goldWindow.openingStep, 8);
    mw.Close();
    EXPECT_FALSE(mw.goldWindow.IsVisible());

    // In scene 1 the same code is typed past without opening the gold window.
    GameSystem->sceneNumber = 1;
    mw.Open();
    mw.AddLine("\\$Money");
    TypeAll();
    EXPECT_FALSE(mw.goldWindow.IsVisible());
}

TEST_F(MessageWindow, ReadBracketNumber) {
    const struct {
        const char* text;
        size_t start;
        int32_t value;
        size_t end;
    } cases[] = {
        {"[12]x", 0, 12, 4}, {"a[0]", 1, 0, 4}, {"x[5]", 0, -1, 0},
        {"[]", 0, 0, 2},     {"[7", 0, 7, 2},   {"[99999999999]", 0, 2147483647, 13},
        {"[", 0, 0, 1},      {"ab", 2, -1, 2},
    };
    for (const auto& c : cases) {
        size_t pos = c.start;
        EXPECT_EQ(TOrvMessageWindow::ReadBracketNumber(c.text, pos), c.value) << c.text;
        EXPECT_EQ(pos, c.end) << c.text;
    }
}

TEST(MessageWindowLinks, TheInstalledWindowIsTheInterpretersUntilItIsFreed) {
    TOrvMessageWindow* saved = GameMessageWindow;
    auto* w = new TOrvMessageWindow;
    GameMessageWindow = w;
    InstallMessageLinks();
    EXPECT_EQ(ScripterMessageBox, w);
    { TOrvMessageWindow other; }
    // Freeing a window that is not the linked one must leave the link alone.
    EXPECT_EQ(ScripterMessageBox, w);
    delete w;
    EXPECT_EQ(ScripterMessageBox, nullptr);
    // GameMessageWindow still holds the freed address here. It has to be restored before the links
    // are installed again, or the interpreter would be given that address.
    GameMessageWindow = saved;
    InstallMessageLinks();
}

// The pool is a queue: lines come out in the order they went in. An empty string marks a page end
// and is counted and popped like any other line.
TEST(MessagePool, PopsLinesInOrderWithPageEnds) {
    TOrvMessagePool pool;
    pool.Add("a");
    pool.Add("");
    pool.Add("b");
    EXPECT_EQ(pool.Count(), 3);
    EXPECT_EQ(pool.Pop(), "a");
    EXPECT_EQ(pool.Pop(), "");
    EXPECT_EQ(pool.Pop(), "b");
    EXPECT_EQ(pool.Count(), 0);
    pool.Add("c");
    pool.Clear();
    EXPECT_EQ(pool.Count(), 0);
}

} // namespace
