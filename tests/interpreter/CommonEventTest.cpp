/*
 * Checks the runtime list of common events against the records in the database. The tests write
 * records with Add, rebuild the list with Reset and then drive it with Frame, which updates the
 * parallel events, or through a save and load round trip. Results are read back from game
 * variables, which the small scripts count up, and from the interpreter that belongs to each
 * entry. Reset has to follow a change to the records, because the list is built from them.
 */
#include "state/OGD_CmnEvent.h"

#include <gtest/gtest.h>

#include <memory>

#include "database/OD_CommonEvent.h"
#include "database/StringTable.h"
#include "interpreter/OGD_Scripter.h"
#include "state/OGD_System.h"
#include "state/SaveData.h"
#include "tests/state/StateFixture.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/writer/MapWriter.h"

namespace {

using writer::Command;

constexpr int32_t kVariables = 10220;
// The argument counts tenths of a second at six frames each, so a wait of 1 holds a script for six
// frames.
constexpr int32_t kWait = 11410;

// Variable id += 1.
Command AddOne(int32_t id) {
    return {kVariables, 0, "", {0, id, id, 1, 0, 1}};
}

class CommonEvents : public StateTest {
  protected:
    // The two counter links are assigned after InstallInterpreterLinks, so nothing it installs can
    // replace them. The save link reads databaseMatches on each call, so a test can flip the field
    // between two loads without setting the link again.
    void SetUp() override {
        StateTest::SetUp();
        GameSystem = new TOrvgSystem;
        GameSystem->sceneNumber = 0;
        InstallInterpreterLinks();
        events = std::make_unique<TOrvgCommonEvent>();
        GameCommonEvents = events.get();
        InterpreterLinks.mapSaveCounterMatches = [] { return true; };
        SaveLinks.databaseSaveCounterMatches = [this] { return databaseMatches; };
    }
    // The links go first because one of them captures this fixture. The global list pointer is
    // cleared before its owner releases the list.
    void TearDown() override {
        SaveLinks = TOrvgSaveLinks();
        InterpreterLinks = TOrvgInterpreterLinks();
        GameCommonEvents = nullptr;
        events.reset();
        delete GameSystem;
        GameSystem = nullptr;
        StateTest::TearDown();
    }

    // Appends the end marker itself, so an empty list of lines still gives a script of one
    // command. A conditionSwitch of 0 means the event has no condition.
    static TOrvCommonEventItem& Add(int32_t id, uint8_t start, std::vector<Command> lines,
                                    int32_t conditionSwitch = 0) {
        TOrvCommonEventItem& e = *DbCommonEvents->GetOrCreate(id);
        e.start = start;
        e.switchCondition = conditionSwitch != 0;
        e.switchId = conditionSwitch;
        lines.push_back({writer::kCmdEnd, 0, "", {}});
        writer::SetCommands(e, lines);
        return e;
    }
    // One field frame of the parallel common events.
    void Frame() const {
        // Every entry is passed on, whatever its start kind; UpdateParallelCommonEvent has to
        // leave the others alone.
        for (int pos = 0; pos < events->Count(); ++pos)
            UpdateParallelCommonEvent(events->GetItem(pos));
    }

    // Owns the list; GameCommonEvents merely points to it.
    std::unique_ptr<TOrvgCommonEvent> events;
    bool databaseMatches = true;
};

// Positions count from 0 and ids from 1, so position 0 holds id 1. With three entries, position 3
// is the first one past the end.
TEST_F(CommonEvents, OneEntryPerDatabaseCommonEvent) {
    DbCommonEvents->SetCount(3);
    events->Reset();
    ASSERT_EQ(events->Count(), 3);
    for (int pos = 0; pos < 3; ++pos) {
        EXPECT_EQ(events->GetItem(pos).id, pos + 1);
        EXPECT_FALSE(events->GetItem(pos).interpreter->IsRunning());
    }
    for (int pos : {3, -1, 1000})
        EXPECT_EQ(dbtest::MessageOf([&] { events->GetItem(pos); }), LoadResString(msg::CommonEventMissing))
            << pos;
}

TEST_F(CommonEvents, AutorunActivity) {
    const struct {
        const char* name;
        uint8_t start;
        bool withCommand;
        int32_t conditionSwitch;
        bool switchOn;
        bool active;
    } cases[] = {
        {"autorun", TOrvCommonEventItem::stAutoStart, true, 0, false, true},
        {"only the end marker", TOrvCommonEventItem::stAutoStart, false, 0, false, false},
        {"parallel", TOrvCommonEventItem::stParallel, true, 0, false, false},
        {"called", TOrvCommonEventItem::stCalled, true, 0, false, false},
        {"switch off", TOrvCommonEventItem::stAutoStart, true, 7, false, false},
        {"switch on", TOrvCommonEventItem::stAutoStart, true, 7, true, true},
    };
    for (const auto& c : cases) {
        DbCommonEvents->Clear();
        // A called event fills position 0, so the event under test sits at position 1 and a hit
        // cannot be mistaken for a default of 0.
        Add(1, TOrvCommonEventItem::stCalled, {AddOne(1)});
        Add(2, c.start, c.withCommand ? std::vector<Command>{AddOne(1)} : std::vector<Command>{},
            c.conditionSwitch);
        // Set in every case, since the switch would otherwise keep its value from the case before.
        GameSystem->SetSwitch(7, c.switchOn);
        events->Reset();
        EXPECT_EQ(IsAutorunCommonEventActive(events->GetItem(1)), c.active) << c.name;
        EXPECT_EQ(events->FirstActiveAutorun(), c.active ? 1 : -1) << c.name;
        ASSERT_TRUE(InterpreterLinks.firstAutorunCommonEvent);
        EXPECT_EQ(InterpreterLinks.firstAutorunCommonEvent(), c.active ? 1 : -1) << c.name;
    }
}

TEST_F(CommonEvents, ParallelEventRunsOnlyWhileItsSwitchIsOn) {
    // Variable 1 counts the passes through the first line, variable 2 through the last.
    Add(1, TOrvCommonEventItem::stParallel, {AddOne(1), {kWait, 0, "", {1}}, AddOne(2)}, 4);
    Add(2, TOrvCommonEventItem::stAutoStart, {AddOne(3)});
    Add(3, TOrvCommonEventItem::stParallel, {AddOne(5)});
    events->Reset();
    // Switch 4 is still off, so event 1 stays idle while the unconditional event 3 runs.
    Frame();
    EXPECT_EQ(GameSystem->GetVariable(1), 0);
    EXPECT_EQ(GameSystem->GetVariable(5), 1);
    EXPECT_FALSE(events->GetItem(1).interpreter->IsRunning());

    GameSystem->SetSwitch(4, true);
    Frame();
    EXPECT_EQ(GameSystem->GetVariable(1), 1);
    EXPECT_TRUE(events->GetItem(0).interpreter->IsWaiting());
    // Off in the middle of the wait: the interpreter keeps its place.
    GameSystem->SetSwitch(4, false);
    // Twenty frames are well past the six of the wait, so a counter that ran on with the switch
    // off would let variable 2 rise.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(GameSystem->GetVariable(1), 1);
    EXPECT_EQ(GameSystem->GetVariable(2), 0);
    EXPECT_EQ(events->GetItem(0).interpreter->TopFrame().line, 2);
    GameSystem->SetSwitch(4, true);
    // Six frames use up the wait and run the last line; the frame after them starts the script
    // again from the top.
    for (int i = 0; i < 6; ++i)
        Frame();
    EXPECT_EQ(GameSystem->GetVariable(1), 1);
    EXPECT_EQ(GameSystem->GetVariable(2), 1);
    Frame();
    EXPECT_EQ(GameSystem->GetVariable(1), 2);
    EXPECT_EQ(GameSystem->GetVariable(3), 0);
}

TEST_F(CommonEvents, SavedStateNeedsTheSameDatabase) {
    Add(1, TOrvCommonEventItem::stParallel, {AddOne(1), {kWait, 0, "", {5}}, AddOne(2)});
    Add(2, TOrvCommonEventItem::stParallel, {AddOne(3)});
    events->Reset();
    Frame();
    const std::vector<uint8_t> saved = Saved(*events);

    // The same database: the saved state comes back and the list saves as before.
    events->Reset();
    Load(*events, saved);
    ASSERT_TRUE(events->GetItem(0).interpreter->IsRunning());
    EXPECT_EQ(events->GetItem(0).interpreter->TopFrame().line, 2);
    EXPECT_EQ(Saved(*events), saved);

    // A database saved again since, now with a third common event.
    Add(3, TOrvCommonEventItem::stCalled, {});
    databaseMatches = false;
    events->Reset();
    // With a different database the saved interpreters are ignored and the entries built by Reset
    // stay as they are.
    Load(*events, saved);
    ASSERT_EQ(events->Count(), 3);
    for (int pos = 0; pos < 3; ++pos) {
        EXPECT_EQ(events->GetItem(pos).id, pos + 1);
        EXPECT_FALSE(events->GetItem(pos).interpreter->IsRunning()) << pos;
    }

    // The same database with more common events than the save knew.
    databaseMatches = true;
    events->Reset();
    // The save knows two events; the third entry comes from Reset and must survive the load, idle.
    Load(*events, saved);
    ASSERT_EQ(events->Count(), 3);
    EXPECT_TRUE(events->GetItem(0).interpreter->IsRunning());
    EXPECT_FALSE(events->GetItem(2).interpreter->IsRunning());
    EXPECT_EQ(events->GetItem(2).id, 3);

    // Without the party character's counters nothing counts as the same database.
    SaveLinks.databaseSaveCounterMatches = nullptr;
    // An empty link counts as a mismatch, so the running script is dropped as well.
    events->Reset();
    Load(*events, saved);
    EXPECT_FALSE(events->GetItem(0).interpreter->IsRunning());
}

TEST_F(CommonEvents, SavedIdsOutsideTheDatabaseAreDropped) {
    Add(1, TOrvCommonEventItem::stParallel, {AddOne(1)});
    Add(2, TOrvCommonEventItem::stParallel, {AddOne(1)});
    TOrvgCommonEvent odd;
    // Of these ids only 2 exists in the database of two events; the others lie below and above its
    // range.
    for (int32_t id : {-4, 0, 2, 9})
        odd.GetOrCreate(id);
    odd.Find(2)->interpreter->StartScript(0, DbCommonEvents->ById(2).commands);
    events->Reset();
    Load(*events, Saved(odd));
    ASSERT_EQ(events->Count(), 2);
    EXPECT_EQ(events->GetItem(0).id, 1);
    EXPECT_EQ(events->GetItem(1).id, 2);
    EXPECT_TRUE(events->GetItem(1).interpreter->IsRunning());
    Frame();
    // Event 1 starts afresh and event 2 goes on from the loaded state, each adding one to variable
    // 1.
    EXPECT_EQ(GameSystem->GetVariable(1), 2);
}

} // namespace
