// The map tree reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "database/OD_MapTree.h"

// Loads a map tree and, only when that finishes, writes it to memory; an Exception from either
// ends the run normally.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TOrvMapTree tree;
    TMemoryStream s(std::vector<uint8_t>(data, data + size));
    try {
        tree.LoadTree(s);
        TMemoryStream out;
        tree.SaveTree(out);
    } catch (const Exception&) {
    }
    return 0;
}
