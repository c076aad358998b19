// Loads and saves a large generated database; prints the load rate beside a plain read of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "tests/support/writer/GameWriter.h"

namespace {

constexpr int kRecords = 5000;

const std::vector<uint8_t>& LargeDatabase() {
    static std::vector<uint8_t> bytes = [] {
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
    }();
    return bytes;
}

void BM_DatabaseLoad(benchmark::State& state) {
    const auto& bytes = LargeDatabase();
    TOrvDataBase db;
    for (auto _ : state) {
        db.Reset();
        TMemoryStream s(bytes);
        db.LoadFromStream(s);
        benchmark::DoNotOptimize(DbHeroes->Count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_DatabaseSave(benchmark::State& state) {
    const auto& bytes = LargeDatabase();
    TOrvDataBase db;
    TMemoryStream in(bytes);
    db.LoadFromStream(in);
    for (auto _ : state) {
        TMemoryStream out;
        db.SaveToStream(out);
        benchmark::DoNotOptimize(out.Size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The peer: copying the same bytes out of memory.
void BM_PlainRead(benchmark::State& state) {
    const auto& bytes = LargeDatabase();
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state) {
        TMemoryStream s(bytes);
        s.ReadBuffer(copy.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(BM_DatabaseLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DatabaseSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
