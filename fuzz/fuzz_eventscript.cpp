// Command lists, move routes and the page record that holds them, on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "database/OD_Event.h"
#include "database/OD_EventScript.h"

// Gives the same bytes to three readers in turn: a command list, an encoded move route and an
// event page. Each has its own try block, so bytes refused by one still reach the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    try {
        TOrvEventScriptList list;
        TMemoryStream s(bytes);
        list.LoadFromStream(s);
        int32_t sum = 0;
        // Argument indexes run one past both ends: a line with 2 arguments is asked for -1, 0, 1
        // and 2.
        for (int i = 0; i < list.Count(); ++i)
            for (int a = -1; a <= list.Items(i).ArgCount(); ++a)
                sum ^= list.Items(i).GetArg(a);
        TOrvEventScriptList copy;
        copy.Assign(list);
        (void)sum;
    } catch (const Exception&) {
    }
    try {
        TOrvMoveRoute route;
        route.SetEncoded(bytes.data(), bytes.size());
        TMemoryStream out;
        route.SaveToStream(out);
    } catch (const Exception&) {
    }
    try {
        TOrvEventPageItem page(1);
        TMemoryStream s(bytes);
        page.LoadFromStream(s);
        // The copy is what gets written, so the save also walks whatever Assign produced.
        TOrvEventPageItem copy(1);
        copy.Assign(page);
        TMemoryStream out;
        copy.SaveToStream(out);
    } catch (const Exception&) {
    }
    return 0;
}
