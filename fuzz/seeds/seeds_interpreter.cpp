// Seeds for the map interpreter's saved state: stacks the program wrote, with branches, loops, calls,
// messages and variable commands.
#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "interpreter/OGD_Scripter.h"
#include "state/OGD_System.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/MapWriter.h"

namespace {

// Builds one interpreter up in three stages and saves its state after each: before a script is
// started, after StartScript, and with a second frame and several waits set by hand. Fill replaces
// a list's lines and adds the code 0 end marker, so callers leave it out. GameSystem is made by
// hand here and deleted at the end.
void Fill(TOrvEventScriptList& list, const std::vector<writer::Command>& lines) {
    list.Clear();
    for (const writer::Command& c : lines)
        list.Add(c.code, c.indent, c.text, c.args);
    list.Add(0, 0, "");
}

void WriteSeed(const std::string& path, TOrvgScripter& interp) {
    TMemoryStream s;
    interp.SaveToStream(s);
    writer::WriteBytes(path, s.TakeBytes());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string dir = std::string(argv[1]) + "/";
    TOrvDataBase db;
    GameSystem = new TOrvgSystem;

    TOrvgScripter interp;
    WriteSeed(dir + "idle.bin", interp);

    TOrvEventScriptList list;
    Fill(list, {{12210, 0, "", {}},
                {10220, 1, "", {1, 1, 3, 1, 3, 1, 9}},
                {12010, 1, "", {1, 1, 0, 50, 1}},
                {12220, 2, "", {}},
                {22011, 1, "", {}},
                {22210, 0, "", {}},
                {10110, 0, "hello", {}},
                {10140, 0, "", {5}},
                {20140, 0, "yes", {0}},
                {10210, 1, "", {0, 2, 0, 0}},
                {20140, 0, "cancel", {4}},
                {20141, 0, "", {}}});
    interp.StartScript(0, list);
    WriteSeed(dir + "loop.bin", interp);

    // Lines count from 0, so 7 is the choice command 10140, with the message before it already
    // passed.
    interp.TopFrame().line = 7;
    interp.TopFrame().ResultByte(3) = 1;
    // The jump in the first line names label 4, which the third line carries.
    Fill(list, {{12120, 0, "", {4}}, {11410, 0, "", {3}}, {12110, 2, "", {4}}, {1005, 0, "", {1}}});
    // Frame ids start at 1, so 2 is the frame a call from the first script would get.
    TOrvgScriptData& f = *interp.stack.GetOrCreate(2);
    f.commands.Assign(list);
    f.eventId = 10005;
    f.startedByKey = true;
    interp.waitCounter = 17;
    interp.keyInputWait = interp.acceptNumbers = true;
    interp.keyVariable = 5;
    WriteSeed(dir + "called.bin", interp);
    delete GameSystem;
    GameSystem = nullptr;
    return 0;
}
