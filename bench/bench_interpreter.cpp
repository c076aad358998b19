// One field frame of the map interpreter at its command limit: an endless loop of variable, switch and
// branch commands runs 10000 commands; the frame must take a small part of the 16.7 ms a frame has.
#include <benchmark/benchmark.h>

#include "database/DataBaseObj.h"
#include "interpreter/OGD_Scripter.h"
#include "scenes/GameWindows.h"
#include "state/GameDataUnit.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_System.h"

namespace {

void BM_MapInterpreterFrameAtTheLimit(benchmark::State& state) {
    TOrvDataBase db;
    GameSystem = new TOrvgSystem;
    HeroRoster = new TOrvgPlayer;
    GamePartyInfo = new TOrvgPartyInfo;
    GameMessageWindow = new TOrvMessageWindow;
    InstallMessageLinks();
    GameMessagePool = new TOrvMessagePool;
    TOrvEventScriptList list;
    list.Add(12210, 0, "");
    list.Add(10220, 1, "", {1, 1, 20, 1, 3, 1, 9});
    list.Add(12010, 1, "", {1, 1, 0, 1000000, 1});
    list.Add(10210, 2, "", {1, 1, 20, 2});
    list.Add(22011, 1, "");
    list.Add(22210, 0, "");
    list.Add(0, 0, "");
    {
        TOrvgScripter interp;
        interp.StartScript(0, list);
        for (auto _ : state) {
            interp.UpdateMap();
            benchmark::DoNotOptimize(GameSystem->GetVariable(1));
        }
    }
    state.SetItemsProcessed(state.iterations() * TOrvgBaseScripter::kMaxCommandsPerFrame);
    delete GameMessagePool;
    GameMessagePool = nullptr;
    delete GameMessageWindow;
    GameMessageWindow = nullptr;
    delete GamePartyInfo;
    GamePartyInfo = nullptr;
    delete HeroRoster;
    HeroRoster = nullptr;
    delete GameSystem;
    GameSystem = nullptr;
}
BENCHMARK(BM_MapInterpreterFrameAtTheLimit)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
