// The database file reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "database/DataBaseObj.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TOrvDataBase db;
    TMemoryStream s(std::vector<uint8_t>(data, data + size));
    try {
        db.LoadFromStream(s);
        TMemoryStream out;
        db.SaveToStream(out);
    } catch (const Exception&) {
    }
    // Reset afterwards, so that an input frees what it made: libFuzzer runs again any input that
    // leaves more allocated than it found, looking for a leak.
    db.Reset();
    return 0;
}
