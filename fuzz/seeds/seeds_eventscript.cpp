// Seeds for the command list, move route and page readers.
#include <string>

#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/MapWriter.h"

namespace {

// Writes one file for each kind of input into the directory named by the first argument. The
// command list is built in memory and turned into bytes, the end marker and the route are given as
// raw bytes, and the page goes through RecordBytes, which streams a record into memory and hands
// over the buffer.
std::vector<uint8_t> RecordBytes(TCatalogBaseItem& r) {
    TMemoryStream s;
    r.SaveToStream(s);
    return s.TakeBytes();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string dir = std::string(argv[1]) + "/";

    TOrvEventScriptList list;
    list.Add(10110, 1, "abc", {5, -1});
    list.Add(20110, 1, "def");
    list.Add(10210, 0, "", {0, 1, 1, 0});
    // Code 0 is the end marker, on which the interpreter ends the frame.
    list.Add(0, 0, "");
    writer::WriteBytes(dir + "commands.bin", writer::CommandBytes(list));
    writer::WriteBytes(dir + "end.bin", {0, 0, 0, 0});
    writer::WriteBytes(dir + "route.bin", {0x20, 0x07, 0x22, 0x05, 'A', 'c', 't', 'o', 'r', 0x01, 0x0C, 0x23,
                                           0x02, 'S', 'e', 0x50, 0x64, 0x32});

    TOrvEventPageItem page(1);
    page.charGraphic = "Actor";
    page.route.Add(1);
    page.route.Add(TOrvMoveRouteItem::mcSwitchOn).switchId = 3;
    writer::SetCommands(page, writer::MessageCommands({"Hello", "World"}));
    writer::WriteBytes(dir + "page.bin", RecordBytes(page));
    return 0;
}
