// Map events' parallel pages run by the interpreter.
#include "interpreter/OGD_Scripter.h"
#include "tests/state/MapCharsFixture.h"

namespace {

// Fixture that adds the field interpreter to the map character tests. GameInterpreter points at
// map during a test, so a test can check that a page's own process runs while map stays idle.
class MapEventProcess : public MapCharsTest {
  protected:
    void SetUp() override {
        MapCharsTest::SetUp();
        InstallInterpreterLinks();
        GameInterpreter = &map;
    }
    void TearDown() override {
        // map outlives TearDown only until the fixture is destroyed, so the global pointer is
        // dropped before the base class cleans up.
        GameInterpreter = nullptr;
        MapCharsTest::TearDown();
    }

    TOrvgScripter map;
};

TEST_F(MapEventProcess, ParallelPageRunsOnItsOwnInterpreter) {
    TOrvgEventItem& e = MakeEvent(5, 5, [](TOrvEventItem&, TOrvEventPageItem& page) {
        page.trigger = 4;
        // The parameters 3, 3 name switch 3 and the last 0 turns it on.
        writer::SetCommands(page,
                            {{writer::kCmdSwitches, 0, "", {0, 3, 3, 0}}, {writer::kCmdEnd, 0, "", {}}});
    });
    Frame();
    EXPECT_TRUE(GameSystem->GetSwitch(3));
    EXPECT_TRUE(e.ParallelInterpreter->IsRunning());
    EXPECT_FALSE(map.IsRunning());
}

TEST_F(MapEventProcess, ParallelPageThatSwitchesItsOwnPageStopsForTheFrame) {
    TOrvgEventItem& e = MakeEvent(5, 5, [](TOrvEventItem& record, TOrvEventPageItem& first) {
        first.trigger = 4;
        // Turns switch 1 on, which selects page 2, then would turn switch 2 on.
        writer::SetCommands(first, {{writer::kCmdSwitches, 0, "", {0, 1, 1, 0}},
                                    {writer::kCmdSwitches, 0, "", {0, 2, 2, 0}},
                                    {writer::kCmdEnd, 0, "", {}}});
        TOrvEventPageItem& second = writer::AddPage(record);
        second.condition.flags = TOrvEventCondition::cfSwitch1;
        second.trigger = 4;
        // The last 1 turns switch 1 off, which takes away page 2's condition.
        writer::SetCommands(second,
                            {{writer::kCmdSwitches, 0, "", {0, 1, 1, 1}}, {writer::kCmdEnd, 0, "", {}}});
    });
    Frame();
    EXPECT_EQ(e.GetPageIndex(), 2);
    EXPECT_FALSE(GameSystem->GetSwitch(2)) << "the old page's process ended with its page";
    // Page 1 turns switch 1 on and page 2 turns it off, so the pages trade places and either index
    // may be current after 20 frames.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_TRUE(e.GetPageIndex() == 1 || e.GetPageIndex() == 2);
    EXPECT_FALSE(GameSystem->GetSwitch(2));
}

} // namespace
