// The database file reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "database/DataBaseObj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Tables of its own for each input, so that an input frees what it made (reset tables keep their
    // records for the next load): libFuzzer runs again any input that leaves more allocated than it
    // found, looking for a leak.
    TOrvDataBase db;
    TReadStream s(data, size);
    try {
        db.LoadFromStream(s);
        TMemoryStream out;
        db.SaveToStream(out);
    } catch (const Exception&) {
    }
    return 0;
}
