// Loads a generated database of 5000 records a table from memory into reset tables, against one memcpy
// of the same bytes into a buffer written before, and into new tables; the sides run in turn and their
// medians are compared. A save of the same tables is timed once.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "bench/BenchSides.h"
#include "tests/support/writer/GameWriter.h"

namespace {

constexpr int kRecords = 5000;

std::vector<uint8_t> LargeDatabase() {
    TOrvDataBase db;
    TCatalog* lists[] = {DbHeroes,   DbSkills,     DbItems,        DbMonsters,   DbMonsterGroups,
                         DbTerrains, DbAttributes, DbConditions,   DbAnimations, DbTileSets,
                         DbSwitches, DbVariables,  DbCommonEvents, DbJobs,       DbBattleCharacters};
    for (TCatalog* t : lists) {
        t->SetCount(kRecords);
        for (int i = 0; i < t->Count(); ++i)
            t->Items(i)->name = "Record " + std::to_string(i + 1);
    }
    return writer::DatabaseBytes(db);
}

} // namespace

int main() {
    const std::vector<uint8_t> bytes = LargeDatabase();
    // One set of tables at a time: they are reached through the global table pointers.
    std::optional<TOrvDataBase> db(std::in_place);
    TMemoryStream stream(bytes);
    std::vector<uint8_t> copy(bytes.size(), 1);
    size_t sink = 0;
    const auto load = [&] {
        stream.SetPosition(0);
        db->LoadFromStream(stream);
        sink += static_cast<size_t>(DbBattleCharacters->Count());
    };

    const std::vector<double> t = bench::InterleavedMedians(
        {
            // Reset tables keep the records of the last load for the next one.
            {load, [&] { db->Reset(); }},
            {[&] {
                 std::memcpy(copy.data(), bytes.data(), bytes.size());
                 sink += copy[copy.size() / 2];
             },
             nullptr},
            // New tables, as the program loads its database once.
            {load,
             [&] {
                 db.reset();
                 db.emplace();
             }},
        },
        31);
    const double mb = static_cast<double>(bytes.size()) / 1e6;
    std::printf("database load, %d records a table (%.1f MB): ours %.2f ms (%.0f MB/s), memcpy %.3f ms; "
                "ratio memcpy/ours %.3f (goal >= 0.125)\n",
                kRecords, mb, t[0] * 1e3, mb / t[0], t[1] * 1e3, t[1] / t[0]);
    std::printf("into new tables: ours %.2f ms (%.0f MB/s); ratio memcpy/ours %.3f\n", t[2] * 1e3, mb / t[2],
                t[1] / t[2]);

    const auto s0 = std::chrono::steady_clock::now();
    TMemoryStream out;
    db->SaveToStream(out);
    sink += out.Size();
    std::printf("database save: %.0f ms once\n",
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s0).count());
    return sink == 42 ? 1 : 0;
}
