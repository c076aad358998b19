// The database file reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "database/DataBaseObj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Tables of its own for each input, so that an input frees what it made (reset tables keep their
    // records for the next load): libFuzzer runs again any input that leaves more allocated than it
    // found, looking for a leak.
    TOrvDataBase db;
    TReadStream s(data, size);
    try {
        db.LoadFromStream(s);
        // Room for most files' writes at once: a reset database writes about 3.5 KB.
        std::vector<uint8_t> room;
        room.reserve(2 * size + 4096);
        TMemoryStream out(std::move(room));
        db.SaveToStream(out);
    } catch (const Exception&) {
    }
    return 0;
}
