// A field frame (the field scene's update and draw, no present) on a 500 x 500 map with random walkers,
// run by the whole program on the null platform. Prints the median and the worst of 10,000 frames
// against the 16.7 ms of a frame at 60 a second, for 200 and for 2000 walkers: in the thread's processor
// time, which the other work of a shared machine does not stretch, and in wall time.
// Options: --frames N (default 10000), --walkers N (one count instead of both).
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "database/GameRandom.h"
#include "database/OD_ChipSet.h"
#include "database/OD_Map.h"
#include "database/OD_MapTree.h"
#include "database/OD_Player.h"
#include "database/OD_System.h"
#include "engine/SorvikDraw.h"
#include "scenes/GameScenes.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Map.h"
#include "state/OGD_Party.h"
#include "state/OGD_System.h"
#include "state/SaveData.h"
#include "tests/support/GameRunner.h"
#include "tests/support/writer/DemoPictures.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/MapWriter.h"

namespace {

constexpr int kSize = 500;
constexpr double kFrameMs = 1000.0 / 60;

struct Result {
    double medianMs = 0, worstMs = 0, wallMedianMs = 0, wallWorstMs = 0;
    int onScreen = 0;
};

double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Walkers on random free tiles of the 100 x 100 tiles around the party, so that they meet each other
// and some are always in view; a wall every 7th tile of every 5th row.
void WriteGame(TGameRunner& run, int walkers) {
    TOrvMap map(1);
    writer::InitMap(map, kSize, kSize);
    writer::FillRect(map.lowerLayer, 0, 0, kSize, kSize, writer::kDemoGrass);
    for (int y = 0; y < kSize; y += 5)
        for (int x = 0; x < kSize; x += 7)
            map.lowerLayer.SetTile(x, y, writer::kDemoWall);
    std::mt19937 random(12345);
    std::vector<bool> used(static_cast<size_t>(kSize) * kSize);
    used[static_cast<size_t>(250) * kSize + 250] = true;
    for (int i = 0; i < walkers; ++i) {
        int x, y;
        do {
            x = 200 + static_cast<int>(random() % 100);
            y = 200 + static_cast<int>(random() % 100);
        } while (used[static_cast<size_t>(y) * kSize + x] || (y % 5 == 0 && x % 7 == 0));
        used[static_cast<size_t>(y) * kSize + x] = true;
        TOrvEventPageItem& page = writer::AddEvent(map, "Walker", x, y).pages.ById(1);
        page.charGraphic = "Villager";
        page.graphicIndex = i % 8;
        page.layer = 1;
        page.moveType = 1;
        page.moveFrequency = 5 + i % 4;
        page.moveSpeed = 3 + i % 3;
    }
    {
        TOrvDataBase db;
        DbHeroes->ById(1).name = "Ayla";
        DbHeroes->ById(1).charsetName = "Villager";
        DbSystem->SetStartParty({1});
        DbSystem->windowSkin = "Skin";
        writer::BuildDemoTileSet(DbTileSets->ById(1), "Meadow");
        writer::BuildDemoTerrains(*DbTerrains);
        writer::WriteDatabase(run.folder + TOrvDataBase::kFileName, db);
    }
    writer::WriteMap(run.folder, map);
    TOrvMapTree tree;
    writer::BuildSimpleMapTree(tree, 250, 250);
    writer::WriteMapTree(run.folder + TOrvMapTree::kFileName, tree);
    writer::WriteDemoPictures(run.folder);
}

Result Measure(int walkers, int frames) {
    TGameRunner run;
    WriteGame(run, walkers);
    Result result;
    std::vector<double> times, wall;
    bool started = false, done = false, inProbe = false;
    run.events.probe = [&] {
        if (inProbe || done || !GameSystem || !TitleScene) return;
        inProbe = true;
        if (!started && GameSystem->sceneNumber == 6 && TitleScene->opened &&
            TitleScene->commandWindow.IsReady()) {
            started = true;
            // The walkers take the same steps in every run.
            SeedRandom(12345);
            GameSystem->sceneNumber = 0;
            GameSaveData->StartNewGame();
        } else if (started && GameSystem->sceneNumber == 0 && FieldScene->entered &&
                   GameDisplay->Board()->Brightness() >= 100) {
            times.reserve(static_cast<size_t>(frames));
            wall.reserve(static_cast<size_t>(frames));
            uint64_t sink = 0;
            for (int i = 0; i < frames; ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                const double c0 = ThreadMs();
                FieldScene->Update();
                FieldScene->Draw();
                times.push_back(ThreadMs() - c0);
                wall.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
                sink += GameDisplay->Board()->GetScanLine(120)[160];
            }
            for (int i = 0; i < GameMap->Events.Count(); ++i)
                if (GameMap->Events.Items(i)->IsOnScreen()) ++result.onScreen;
            if (sink == 1) std::printf(" ");
            done = true;
        }
        inProbe = false;
    };
    run.Run({"", "HideTitle", "Window"}, FramesToMs(600));
    if (times.empty()) {
        std::fprintf(stderr, "bench_field: the field was never shown (%zu messages)\n",
                     run.platform.window.Messages.size());
        std::exit(1);
    }
    std::sort(times.begin(), times.end());
    std::sort(wall.begin(), wall.end());
    result.medianMs = times[times.size() / 2];
    result.worstMs = times.back();
    result.wallMedianMs = wall[wall.size() / 2];
    result.wallWorstMs = wall.back();
    return result;
}

} // namespace

int main(int argc, char** argv) {
    int frames = 10000;
    std::vector<int> counts = {200, 2000};
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) frames = std::max(1, std::atoi(argv[++i]));
        if (!std::strcmp(argv[i], "--walkers") && i + 1 < argc) counts = {std::max(0, std::atoi(argv[++i]))};
    }
    std::vector<Result> results;
    for (int walkers : counts) {
        const Result r = Measure(walkers, frames);
        results.push_back(r);
        std::printf("%4d walkers, %d frames (%d in view at the end): median %.4f ms = %.2f %% of a frame "
                    "(goal < 1 %%), worst %.4f ms = %.2f %% (goal < 2 %%); wall time: median %.4f ms, worst "
                    "%.4f ms\n",
                    walkers, frames, r.onScreen, r.medianMs, 100 * r.medianMs / kFrameMs, r.worstMs,
                    100 * r.worstMs / kFrameMs, r.wallMedianMs, r.wallWorstMs);
    }
    if (results.size() == 2)
        std::printf("median ratio %d to %d walkers: %.2f (10.00 is linear)\n", counts[1], counts[0],
                    results[1].medianMs / results[0].medianMs);
    return 0;
}
