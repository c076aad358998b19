// The monster group, battle animation, common event and battle character tables on arbitrary database
// bytes: whatever loads is queried, written, and must read back to the same tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>
#include <vector>

#include "database/DataBaseObj.h"

namespace {

// The data of each of these tables' chunks in a database file written by the program, in place.
std::map<int32_t, std::string_view> TableChunks(const std::vector<uint8_t>& file) {
    std::map<int32_t, std::string_view> out;
    TReadStream s(file.data(), file.size());
    ReadPackedString(s);
    while (s.Position() < s.Size()) {
        int32_t chunk = ReadPackedInt(s);
        uint32_t len = static_cast<uint32_t>(ReadPackedInt(s));
        if (len > s.Remaining()) throw EReadError();
        if (chunk == 15 || chunk == 19 || chunk == 25 || chunk == 32)
            out[chunk] = std::string_view(reinterpret_cast<const char*>(s.Cursor()), len);
        s.Skip(len);
    }
    return out;
}

// The bytes are written into room for about the given size, so that they seldom move.
std::vector<uint8_t> Save(TOrvDataBase& db, size_t expected) {
    std::vector<uint8_t> room;
    room.reserve(expected);
    TMemoryStream out(std::move(room));
    db.SaveToStream(out);
    return out.TakeBytes();
}

// Touches what the battle, the renderer and the runtime read of each record.
int64_t Query() {
    int64_t sum = 0;
    for (int i = 0; i < DbMonsterGroups->Count(); ++i) {
        const TOrvMonGroupItem& g = *DbMonsterGroups->Items(i);
        for (int n = -1; n <= g.terrainCount + 1 && n < 4096; ++n)
            sum += g.GetTerrainFlag(n);
        for (int p = 0; p < g.pages.Count(); ++p) {
            const TOrvBattleEventPageItem& page = *g.pages.Items(p);
            for (int l = 0; l < page.commands.Count(); ++l)
                sum += page.commands.Items(l).GetArg(0) + page.trigger.flags;
        }
    }
    for (int i = 0; i < DbAnimations->Count(); ++i)
        sum +=
            DbAnimations->Items(i).FrameCount() + static_cast<int64_t>(DbAnimations->Items(i).Cache().size());
    for (int i = 0; i < DbCommonEvents->Count(); ++i)
        sum += DbCommonEvents->Items(i).commands.Count();
    for (int i = 0; i < DbBattleCharacters->Count(); ++i) {
        const TOrvAnimation2Item& set = DbBattleCharacters->Items(i);
        for (int p = 0; p < set.poses.Count(); ++p)
            sum += set.poses.Items(p).animationId;
        for (int w = 0; w < set.weapons.Count(); ++w)
            sum += set.weapons.Items(w).row;
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Tables of its own for each input, so that an input frees what it made (reset tables keep their
    // records for the next load): libFuzzer runs again any input that leaves more allocated than it
    // found, looking for a leak.
    TOrvDataBase db;
    TReadStream s(data, size);
    try {
        // These four tables alone: the others stay as the reset database holds them, so that the round
        // trip below writes and reads little beyond them (the database target reads the others).
        db.LoadFromStream(s, {15, 19, 25, 32});
    } catch (const Exception&) {
        return 0;
    }
    volatile int64_t sink = Query();
    (void)sink;

    // What the program writes it must read again, and unchanged tables write the same bytes.
    // A reset database writes about 3.5 KB.
    std::vector<uint8_t> first = Save(db, 2 * size + 4096);
    db.Reset();
    TReadStream again(first.data(), first.size());
    try {
        db.LoadFromStream(again);
    } catch (const Exception&) {
        std::abort();
    }
    const std::vector<uint8_t> second = Save(db, first.size());
    if (TableChunks(second) != TableChunks(first)) std::abort();
    return 0;
}
