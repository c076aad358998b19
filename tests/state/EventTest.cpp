/*
 * Exercises live map events: which page applies, when an event starts, how its own movement waits
 * and turns, and what a save restores. Where MakeEvent gets a lambda, the record is filled before
 * the first page choice, so conditions set there already count. The tests then change switches or
 * variables and call RefreshPage or RefreshPages, or let Frame run the field. Directions are 0 up,
 * 1 right, 2 down and 3 left. Starting an event sets StartPending, which takePendingStart later
 * collects.
 */
#include "tests/state/MapCharsFixture.h"

#include <algorithm>
#include <set>

class MapEvent : public MapCharsTest {};

TEST(EventCompare, OperatorsAndUnknownOnes) {
    struct Case {
        int32_t op, a, b;
        bool fails;
    };
    // Operators 0 to 5 act as ==, >=, <=, >, < and !=, and the result is true when the comparison
    // does not hold: 3 > 3 fails under operator 3. With the unknown numbers 6 and -1 nothing
    // fails, so such a condition counts as met.
    const Case cases[] = {{0, 3, 3, false}, {0, 3, 4, true},  {1, 4, 3, false}, {1, 2, 3, true},
                          {2, 3, 3, false}, {2, 4, 3, true},  {3, 3, 3, true},  {3, 4, 3, false},
                          {4, 2, 3, false}, {4, 3, 3, true},  {5, 3, 3, true},  {5, 2, 3, false},
                          {6, 1, 9, false}, {-1, 1, 9, false}};
    for (const Case& c : cases)
        EXPECT_EQ(CompareFails(c.op, c.a, c.b), c.fails) << c.op << " " << c.a << " " << c.b;
}

TEST_F(MapEvent, LastSatisfiedPageWinsAndAMissingOneLetsEverythingThrough) {
    TOrvgEventItem& e = MakeEvent(3, 3, [](TOrvEventItem& record, TOrvEventPageItem& first) {
        first.charGraphic = "";
        first.graphicIndex = 4;
        TOrvEventPageItem& second = writer::AddPage(record);
        // Both flags must hold together for page 2: switch 5 on and variable 2 at least 10. The
        // first page waits for switch 6, so at creation no page applies and the index is 0.
        second.condition.flags = TOrvEventCondition::cfSwitch1 | TOrvEventCondition::cfVariable;
        second.condition.switch1Id = 5;
        second.condition.variableId = 2;
        second.condition.compareValue = 10;
        second.condition.compareOperator = 1;
        second.graphicIndex = 9;
        second.direction = 1;
        second.trigger = 3;
        first.condition.flags = TOrvEventCondition::cfSwitch2;
        first.condition.switch2Id = 6;
    });
    EXPECT_EQ(e.GetPageIndex(), 0);
    EXPECT_EQ(e.GetTrigger(), 5);
    EXPECT_TRUE(e.Through);

    GameSystem->SetSwitch(6, true);
    e.RefreshPage();
    EXPECT_EQ(e.GetPageIndex(), 1);
    EXPECT_FALSE(e.Through);
    EXPECT_EQ(e.GraphicIndex, 4);

    GameSystem->SetSwitch(5, true);
    // 10 against a compareValue of 10 meets operator 1 exactly at its limit; 9 further down misses
    // it by one and drops the event back to page 1.
    GameSystem->SetVariable(2, 10);
    TOrvgEvent::RefreshPages();
    EXPECT_EQ(e.GetPageIndex(), 2) << "both hold: the later page";
    EXPECT_EQ(e.GraphicIndex, 9);
    EXPECT_EQ(e.Direction, 1);
    EXPECT_EQ(e.GetTrigger(), 3);

    GameSystem->SetVariable(2, 9);
    TOrvgEvent::RefreshPages();
    EXPECT_EQ(e.GetPageIndex(), 1);
}

TEST_F(MapEvent, EventWithoutPageIsNeitherUpdatedNorBlocking) {
    TOrvgEventItem& e = MakeEvent(5, 5, [](TOrvEventItem&, TOrvEventPageItem& page) {
        page.condition.flags = TOrvEventCondition::cfSwitch1;
        page.moveType = 2;
    });
    ASSERT_EQ(e.Page, nullptr);
    // The page would make the event move, so a StopCount still at 0 shows that the update skips it
    // rather than counting idle frames.
    Frames(30);
    EXPECT_EQ(e.StopCount, 0);
    P().X = 4;
    P().Y = 5;
    P().StepInDirection(1);
    EXPECT_EQ(P().X, 5) << "the party walks through";
}

TEST_F(MapEvent, PageRouteIndexKeptForTheSameRouteOnly) {
    TOrvgEventItem& e = MakeEvent(5, 5, [](TOrvEventItem& record, TOrvEventPageItem& first) {
        first.moveType = 6;
        first.route.Add(13);
        first.route.Add(14);
        TOrvEventPageItem& same = writer::AddPage(record);
        same.condition.flags = TOrvEventCondition::cfSwitch1;
        same.route.Add(13);
        same.route.Add(14);
        TOrvEventPageItem& other = writer::AddPage(record);
        other.condition.flags = TOrvEventCondition::cfSwitch2;
        other.condition.switch2Id = 2;
        other.route.Add(13);
        other.route.Add(15);
    });
    // Page 2 has a route of its own with the same commands 13 and 14, so position 1 carries over:
    // routes are compared by content. Page 3 differs in the second command alone, which is enough
    // to restart at 0.
    e.PageRouteIndex = 1;
    GameSystem->SetSwitch(1, true);
    e.RefreshPage();
    EXPECT_EQ(e.GetPageIndex(), 2);
    EXPECT_EQ(e.PageRouteIndex, 1);
    GameSystem->SetSwitch(2, true);
    e.RefreshPage();
    EXPECT_EQ(e.GetPageIndex(), 3);
    EXPECT_EQ(e.PageRouteIndex, 0);
}

TEST_F(MapEvent, AutomaticStartNeedsMoreThanTheEndLine) {
    TOrvgEventItem& empty = MakeEvent(2, 2, [](TOrvEventItem&, TOrvEventPageItem& page) {
        page.trigger = 3;
        writer::SetCommands(page, {{writer::kCmdEnd, 0, "", {}}});
    });
    TOrvgEventItem& full = MakeEvent(4, 2, 3, 0);
    Frames(3);
    EXPECT_FALSE(empty.StartPending);
    EXPECT_TRUE(full.StartPending);
    EXPECT_TRUE(full.Busy);
    EXPECT_FALSE(full.StartedByKey);

    bool byKey = true;
    const TOrvEventScriptList* commands = nullptr;
    // Taking the start consumes it, so the second call finds nothing. The commands come back as a
    // pointer into the current page, not as a copy, and are valid only as long as that page is.
    ASSERT_TRUE(InterpreterLinks.takePendingStart(full, byKey, commands));
    EXPECT_FALSE(full.StartPending);
    EXPECT_FALSE(byKey);
    ASSERT_NE(commands, nullptr);
    EXPECT_EQ(commands, &full.Page->commands);
    EXPECT_FALSE(InterpreterLinks.takePendingStart(full, byKey, commands));
}

TEST_F(MapEvent, StartTurnsTheFacingTowardThePartyOnly) {
    TOrvgEventItem& e = MakeEvent(5, 5, 0, 1);
    TOrvgEventItem& fixed =
        MakeEvent(8, 5, [](TOrvEventItem&, TOrvEventPageItem& page) { page.animationType = 2; });
    P().X = 5;
    P().Y = 8;
    e.Direction = e.Facing = 1;
    e.Start();
    EXPECT_TRUE(e.StartPending);
    EXPECT_EQ(e.Facing, 2);
    EXPECT_EQ(e.Direction, 1);
    fixed.Start();
    EXPECT_EQ(fixed.Facing, 2) << "fixed facing stays on the page's direction";
    // From (8, 5) the party at (5, 8) was 3 tiles left and 3 down, a tie in which facing 2 proves
    // little. At (2, 8) it is 6 left and 3 down, so a turn would show.
    P().X = 2;
    fixed.StartPending = false;
    fixed.Start();
    EXPECT_EQ(fixed.Facing, 2);
}

TEST_F(MapEvent, PageStopLimitByMovementAndFrequency) {
    struct Case {
        uint8_t moveType, frequency;
        std::set<int32_t> limits;
    };
    // The base is 2 to the power of 9 minus the frequency: 64 at 3, 256 at 1, 16 at 5. Type 6
    // waits half of it, and not at all at frequency 8. Type 1 draws 60, 80, 100 or 120 percent,
    // cut to whole numbers: 76, 102, 128 or 153 from 128.
    const Case cases[] = {{0, 3, {64}},
                          {2, 1, {256}},
                          {4, 5, {16}},
                          {6, 3, {32}},
                          {6, 1, {128}},
                          {6, 8, {0}},
                          {1, 2, {76, 102, 128, 153}}};
    int32_t x = 0;
    for (const Case& c : cases) {
        std::set<int32_t> seen;
        // An event shows one draw, so the random case needs 40 of them. x runs on across the cases
        // to give each event a tile of its own.
        for (size_t n = 0; n < (c.limits.size() == 1 ? 1 : 40); ++n, ++x) {
            const TOrvgEventItem& e = MakeEvent(x % 20, x / 20, [&](TOrvEventItem&, TOrvEventPageItem& page) {
                page.moveType = c.moveType;
                page.moveFrequency = c.frequency;
            });
            seen.insert(e.StopLimit);
        }
        if (c.limits.size() == 1)
            EXPECT_EQ(seen, c.limits) << int(c.moveType) << " " << int(c.frequency);
        else
            EXPECT_TRUE(std::includes(c.limits.begin(), c.limits.end(), seen.begin(), seen.end()) &&
                        seen.size() >= 3)
                << int(c.moveType) << " " << int(c.frequency);
    }
}

TEST_F(MapEvent, RandomMoverDrawsItsStopLimitAfterEveryStep) {
    TOrvgEventItem& e = MakeEvent(10, 7, [](TOrvEventItem&, TOrvEventPageItem& page) {
        page.moveType = 1;
        page.moveFrequency = 1;
        page.layer = 1;
    });
    std::set<int32_t> limits;
    for (int i = 0; i < 5000; ++i) {
        const int32_t before = e.StepLeft;
        Frame();
        // Sampled only in frames where a step begins. The base at frequency 1 is 256, whose four
        // percentages are 153, 204, 256 and 307; a limit drawn once for the page would leave a
        // single value.
        if (before == 0 && e.StepLeft > 0) limits.insert(e.StopLimit);
    }
    ASSERT_FALSE(limits.empty());
    for (int32_t l : limits)
        EXPECT_TRUE(l == 153 || l == 204 || l == 256 || l == 307) << l;
    EXPECT_GE(limits.size(), 3u);
}

TEST_F(MapEvent, BlockedUpAndDownMoverTurnsAroundAfterTwentyMoreFrames) {
    TOrvgEventItem& e = MakeEvent(5, 5, [](TOrvEventItem&, TOrvEventPageItem& page) {
        page.moveType = 2;
        // Frequency 8 adds no pause between steps, so the 20 frames counted below are the wait of
        // a blocked mover.
        page.moveFrequency = 8;
        page.direction = 2;
        page.layer = 1;
    });
    SetLower(5, 6, 1, 0);
    int frames = 0;
    // The position changes in the frame that begins the step, so Y already reads 4 when the loop
    // ends. The bound of 100 turns a stuck mover into a failed check instead of an endless loop.
    while (e.StepLeft == 0 && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(e.Y, 4) << "it turned and stepped up";
    EXPECT_EQ(e.Direction, 0);
    EXPECT_EQ(frames, 21) << "stood 20 frames, turned and stepped in the next";
}

TEST_F(MapEvent, BlockedMoverKeepsItsFormerDirectionWhileItWaits) {
    TOrvgEventItem& e = MakeEvent(5, 5, [](TOrvEventItem&, TOrvEventPageItem& page) {
        page.moveType = 2;
        page.moveFrequency = 8;
        page.direction = 1;
        page.layer = 1;
    });
    SetLower(5, 6, 1, 0);
    int frames = 0;
    bool keptRight = true;
    while (e.StepLeft == 0 && frames < 100) {
        Frame();
        ++frames;
        // To try the tile below, the mover has to turn away from 1. Every standing frame must show
        // both values back at 1, so the failed turn is undone within its own frame.
        if (e.StepLeft == 0) keptRight = keptRight && e.Direction == 1 && e.Facing == 1;
    }
    EXPECT_TRUE(keptRight) << "turned down, blocked, back to the right";
    EXPECT_EQ(frames, 21);
    EXPECT_EQ(e.Y, 4);
    EXPECT_EQ(e.Direction, 0);
}

TEST_F(MapEvent, CollisionStartsByWalkingIntoThePartyOrFromBelowButNotWhileEventsRun) {
    TOrvgEventItem& walker = MakeEvent(5, 5, [](TOrvEventItem&, TOrvEventPageItem& page) {
        page.trigger = 2;
        page.layer = 1;
    });
    TOrvgEventItem& below = MakeEvent(9, 9, 2, 0);
    P().X = 6;
    P().Y = 5;
    RunInterpreter();
    walker.StepInDirection(1);
    EXPECT_FALSE(walker.StartPending);
    EXPECT_FALSE(below.CheckTouchUnder());
    mapScript.Clear();
    // The same step did nothing while the interpreter ran. Now the party on (6, 5) blocks it, and
    // being stopped there is what starts the event, with X still 5.
    walker.StepInDirection(1);
    EXPECT_TRUE(walker.StartPending);
    EXPECT_EQ(walker.X, 5);
    P().X = P().Y = 9;
    EXPECT_TRUE(below.CheckTouchUnder());
    EXPECT_TRUE(below.StartPending);
}

TEST_F(MapEvent, LookupsRaiseForMissingEvents) {
    MakeEvent(1, 1, 0, 0);
    EXPECT_EQ(TOrvgEvent::GetByIndex(0).id, 1);
    // The unary plus turns each lambda into a plain function pointer; two different closure types
    // would leave the braced list without a common type.
    for (auto lookup : {+[] { TOrvgEvent::GetById(7); }, +[] { TOrvgEvent::GetByIndex(3); }}) {
        try {
            lookup();
            FAIL();
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Event script referenced an event does not exist.");
        }
    }
}

TEST_F(MapEvent, DataOutsideItsRangesIsHeldToSafeValues) {
    TOrvgEventItem& e = MakeEvent(1, 1, [](TOrvEventItem& record, TOrvEventPageItem& page) {
        // Direction 9 falls back to 2 and pattern 77 ends up as frame 3. The page with id 4 lies
        // behind a gap and its switch is off, so the page choice has to get past both and stay at
        // 1.
        page.direction = 9;
        page.pattern = 77;
        page.animationType = 4;
        // Page ids with a gap: id 3 is missing.
        record.pages.GetOrCreate(4)->condition.flags = TOrvEventCondition::cfSwitch1;
    });
    EXPECT_EQ(e.GetPageIndex(), 1);
    EXPECT_EQ(e.Direction, 2);
    EXPECT_EQ(e.Frame, 3);
}

TEST_F(MapEvent, SavedStateRoundTripsOnlyForTheSameMapFile) {
    TOrvgEventItem& e = MakeEvent(3, 4, 3, 1);
    const int32_t id = e.id;
    Frame();
    e.X = 7;
    e.PageRouteIndex = 2;
    e.StartedByKey = true;
    ASSERT_TRUE(e.StartPending);
    TMemoryStream s;
    GameMap->Events.SaveToStream(s);

    // The saved list applies only if the party's counter equals the map's. Both are set after
    // saving, so the comparison is made on loading; below, the same bytes are refused with 4
    // against 5.
    CurrentMap->saveCounter = 5;
    P().MapSaveCounter = 5;
    e.X = 1;
    s.SetPosition(0);
    GameMap->Events.LoadFromStream(s);
    auto& loaded = TOrvgEvent::GetById(id);
    EXPECT_EQ(loaded.X, 7);
    EXPECT_TRUE(loaded.StartPending);
    EXPECT_TRUE(loaded.StartedByKey);
    EXPECT_EQ(loaded.PageRouteIndex, 2);
    EXPECT_EQ(loaded.GetPageIndex(), 1);

    P().MapSaveCounter = 4;
    loaded.X = 2;
    s.SetPosition(0);
    GameMap->Events.LoadFromStream(s);
    EXPECT_EQ(TOrvgEvent::GetById(id).X, 2) << "another version of the map: the saved list is passed over";

    TOrvgEventItem fresh(id);
    TMemoryStream empty;
    empty.WriteByte(0);
    empty.SetPosition(0);
    fresh.LoadFromStream(empty);
    EXPECT_EQ(fresh.X, 3) << "an empty record gives the record's position";
    EXPECT_FALSE(fresh.StartPending);
}

TEST_F(MapEvent, RoutesThatNeverStepOrFlipTheirOwnPageEndTheFrame) {
    TOrvgEventItem& turner = MakeEvent(3, 3, [](TOrvEventItem&, TOrvEventPageItem& page) {
        page.moveType = 6;
        page.moveFrequency = 8;
        // Both commands only turn, so a repeating route never reaches a step that would end the
        // frame's work. That Frame returns at all is the main check; where the route halts is left
        // open, hence facing 1 or 3.
        page.route.Add(13);
        page.route.Add(15);
        page.route.repeat = true;
    });
    TOrvgEventItem& flipper = MakeEvent(8, 8, [](TOrvEventItem& record, TOrvEventPageItem& first) {
        first.moveType = 6;
        first.moveFrequency = 8;
        // Switch 1 on brings in page 2, whose route turns it off and brings back page 1. Following
        // these changes without limit inside one frame would never finish.
        first.route.Add(TOrvMoveRouteItem::mcSwitchOn).switchId = 1;
        TOrvEventPageItem& second = writer::AddPage(record);
        second.condition.flags = TOrvEventCondition::cfSwitch1;
        second.moveType = 6;
        second.moveFrequency = 8;
        second.route.Add(TOrvMoveRouteItem::mcSwitchOff).switchId = 1;
    });
    std::set<int32_t> pages;
    for (int i = 0; i < 10; ++i) {
        Frame();
        pages.insert(flipper.GetPageIndex());
    }
    EXPECT_EQ(pages, (std::set<int32_t>{1, 2}));
    EXPECT_TRUE(turner.Facing == 1 || turner.Facing == 3);
}
