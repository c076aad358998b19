// Loads a 500 x 500 map with 1000 events; prints the load rate beside a plain read of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "database/DataBaseObj.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/MapWriter.h"

namespace {

constexpr int kSize = 500;
constexpr int kEvents = 1000;

struct Fixture {
    TOrvDataBase db;
    std::string folder;
    std::string path;
    std::vector<uint8_t> bytes;

    Fixture() {
        TOrvMap map(1);
        writer::InitMap(map, kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                map.lowerLayer.SetTile(x, y, static_cast<uint16_t>(5000 + (x * 7 + y) % 144));
                if ((x + y) % 9 == 0) map.upperLayer.SetTile(x, y, static_cast<uint16_t>(10000 + x % 144));
            }
        for (int i = 0; i < kEvents; ++i) {
            TOrvEventItem& event = writer::AddEvent(map, "Event " + std::to_string(i), i % kSize, i / 2);
            TOrvEventPageItem& first = event.pages.ById(1);
            first.charGraphic = "People";
            first.moveType = 6;
            for (int c = 0; c < 8; ++c)
                first.route.Add(c % 4);
            writer::SetCommands(first, writer::MessageCommands({"Hello there.", "How are you today?"}));
            TOrvEventPageItem& second = writer::AddPage(event);
            second.condition.flags = TOrvEventCondition::cfSwitch1;
            std::vector<writer::Command> cmds = writer::MessageCommands({"Goodbye."});
            cmds.insert(cmds.begin(), writer::Command{writer::kCmdSwitches, 0, "", {0, i + 1, i + 1, 0}});
            writer::SetCommands(second, cmds);
        }
        bytes = writer::MapBytes(map);
        folder = writer::MakeTempFolder("bench-map");
        path = folder + TOrvMap::FileName(1);
        writer::WriteBytes(path, bytes);
    }
    ~Fixture() { writer::RemoveFolder(folder); }
};

Fixture& Data() {
    static Fixture f;
    return f;
}

void BM_MapLoadFile(benchmark::State& state) {
    Fixture& f = Data();
    TOrvMap map(0);
    for (auto _ : state) {
        map.LoadFromFile(f.path);
        benchmark::DoNotOptimize(map.events.Count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
}

// The peer: reading the same file into memory.
void BM_PlainFileRead(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state) {
        std::vector<uint8_t> bytes = ReadFileBytes(f.path);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
}

void BM_MapLoadMemory(benchmark::State& state) {
    Fixture& f = Data();
    TOrvMap map(0);
    for (auto _ : state) {
        TMemoryStream s(f.bytes);
        map.LoadUnit(s);
        benchmark::DoNotOptimize(map.events.Count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
}

// The peer: copying the same bytes out of memory.
void BM_PlainMemoryRead(benchmark::State& state) {
    Fixture& f = Data();
    std::vector<uint8_t> copy(f.bytes.size());
    for (auto _ : state) {
        TMemoryStream s(f.bytes);
        s.ReadBuffer(copy.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
}

BENCHMARK(BM_MapLoadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFileRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapLoadMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainMemoryRead)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
