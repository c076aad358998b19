// Golden frames of the name entry (both pages), the debug screen, the game over and screen transitions
// half-way.
#include <gtest/gtest.h>

#include "database/DataBaseObj.h"
#include "database/OD_Switch.h"
#include "interpreter/OGD_Scripter.h"
#include "platform/KeyMirror.h"
#include "scenes/OS_Debug.h"
#include "scenes/OS_GameOver.h"
#include "scenes/OS_Name.h"
#include "tests/golden/GoldenMoments.h"
#include "tests/support/GoldenFrame.h"
#include "tests/support/GoldenGame.h"
#include "tests/support/writer/MapWriter.h"

using namespace goldenmoment;
using writer::Command;

namespace {

// Does not tell the two letter pages apart; a script that needs a certain page has to reach it by
// its keys.
bool NameReady() {
    return Lit() && Scene() == 4 && NameScene && NameScene->opened;
}

// The null check comes before `opened` because the script asks this while other scenes are still
// running.
bool DebugReady() {
    return Lit() && Scene() == 8 && DebugScene && DebugScene->opened;
}

// Passed to WriteGame as the database step, so the names are in the written game. Id 1 gets a name
// of its own and the others a numbered one, such as "Switch 2" or "Var 2", which makes a row
// shifted by one visible in the picture.
void SwitchAndVariableNames() {
    for (int32_t id = 1; id <= 25; ++id)
        DbSwitches->GetOrCreate(id)->name = id == 1 ? "Door open" : "Switch " + std::to_string(id);
    for (int32_t id = 1; id <= 12; ++id)
        DbVariables->GetOrCreate(id)->name = id == 1 ? "Steps" : "Var " + std::to_string(id);
}

// The interpreter's top frame is at the line after the command at index `line`: that command runs.
bool RunsCommand(int32_t line) {
    // The order matters: TopFrame is asked only once an interpreter exists and is running. For
    // `line` 1 the frame must already stand at 2.
    return GameInterpreter && GameInterpreter->IsRunning() && GameInterpreter->TopFrame().line == line + 1;
}

} // namespace

TEST(Golden, NameEntryPages) {
    TGameRunner run;
    golden::WriteGame(run, {}, [](TOrvMap& map) { AddAutoStart(map, {Command{10740, 0, "", {1, 0, 0}}}); });
    golden::TScript script(run);
    // Both pictures wait for the same condition, so the keys alone decide the page: the first Up
    // takes back the Down, and the following moves lead to the cell where Return turns the page.
    script.Key(TitleReady, vk::Return)
        .Key(NameReady, vk::Right)
        .Key(vk::Down)
        .Shot("name-page0", NameReady)
        .Key(vk::Up)
        .Key(vk::Up)
        .Key(vk::Right)
        .Key(vk::Right)
        .Key(vk::Right)
        .Key(vk::Right)
        .Key(vk::Right)
        .Key(vk::Return)
        .Shot("name-page1", NameReady);
    EXPECT_EQ(script.Run({"TestPlay", "", "Window"}, 30000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}

TEST(Golden, DebugScreen) {
    TGameRunner run;
    golden::WriteGame(run, SwitchAndVariableNames, [](TOrvMap& map) {
        AddAutoStart(map, {Command{10220, 0, "", {0, 1, 1, 0, 0, -42}}});
    });
    golden::TScript script(run);
    // The first half opens a range of switches and goes into its list. Escape returns to the
    // ranges, Left changes over to the variables, and the last Up alters the value being entered
    // before the picture is taken.
    script.Key(TitleReady, vk::Return)
        .Key(FieldReady, vk::F9)
        .Key(DebugReady, vk::Down)
        .Key(vk::Return)
        .Key(vk::Return)
        .Shot("debug-switches", DebugReady)
        .Key(vk::Escape)
        .Key(vk::Up)
        .Key(vk::Left)
        .Key(vk::Return)
        .Key(vk::Return)
        .Key(vk::Up)
        .Shot("debug-variable-value", DebugReady);
    EXPECT_EQ(script.Run({"TestPlay", "", "Window"}, 30000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}

TEST(Golden, GameOver) {
    TGameRunner run;
    golden::WriteGame(run, {}, [](TOrvMap& map) { AddAutoStart(map, {Command{12420, 0, "", {}}}); });
    golden::TScript script(run);
    // The event's single command leads straight to this scene, so no key is needed after the
    // title's Return.
    script.Key(TitleReady, vk::Return).Shot("game-over", [] {
        return Lit() && Scene() == 7 && GameOverScene && GameOverScene->opened;
    });
    EXPECT_EQ(script.Run({"TestPlay", "", "Window"}, 30000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}

// Step 20 of the 41 steps of each transition: the frame presented 20 frames after its first.
TEST(Golden, TransitionsHalfWay) {
    struct Case {
        const char* name;
        int32_t code, type;
    };
    // Erasing and showing take turns, so each show starts from a screen that the case before it
    // has erased.
    const Case cases[] = {
        {"erase-blinds", 11010, 4},      {"show-box-outward", 11020, 8}, {"erase-vertical-divide", 11010, 13},
        {"show-scroll-left", 11020, 11}, {"erase-zoom", 11010, 16},      {"show-quarters", 11020, 15},
    };
    std::vector<Command> commands;
    // Each case adds two commands, a 11410 and then the transition, so the transition of case k
    // has index 2k + 1: 1 for the first case, 11 for the sixth.
    for (const Case& c : cases) {
        commands.push_back(Command{11410, 0, "", {5}});
        commands.push_back(Command{c.code, 0, "", {c.type}});
    }
    TGameRunner run;
    golden::WriteGame(run, {}, [&](TOrvMap& map) { AddAutoStart(map, commands); });
    golden::TScript script(run);
    script.Key(TitleReady, vk::Return);
    // Shared by all cases through reference captures: each Do overwrites it before its own Shot
    // reads it.
    int64_t first = -1;
    for (size_t k = 0; k < std::size(cases); ++k) {
        // Captured by value below, since this local is gone by the time Run calls the condition;
        // `first` and `run` live until the test ends and may be captured by reference.
        const int32_t line = static_cast<int32_t>(2 * k + 1);
        // Notes the present count when the transition's command is reached; the Shot then waits
        // until exactly 20 more frames have been presented.
        script.Do([line] { return RunsCommand(line); }, [&] { first = run.platform.window.PresentCount; })
            .Shot(
                cases[k].name, [&] { return run.platform.window.PresentCount == first + 20; }, 0);
    }
    EXPECT_EQ(script.Run({"TestPlay", "", "Window"}, 30000), 0);
    EXPECT_TRUE(run.platform.window.Messages.empty());
    script.ExpectGoldens();
}
