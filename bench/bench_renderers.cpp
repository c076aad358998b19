// Frames per second of the field's tile drawing: a full 20x15-tile view, lower layer then upper layer,
// with water, animated tiles, terrain autotiles, plain lower tiles and upper tiles on a transparent sheet.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "database/OD_ChipSet.h"
#include "database/StreamUtils.h"
#include "engine/GR_ChipSet.h"
#include "engine/HelperUtils.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/ImageWriter.h"

namespace {

// A patterned tile sheet is written to a temporary folder, a chip set graphic is pointed at it,
// and one fixed view is drawn over and over into an off-screen board. BuildView picks the tile
// numbers once, and drawFrame serves both the untimed warm-up and the timed run, with only the
// phase changing between frames. The last frame is then folded into a checksum printed beside the
// speed.
constexpr int kColumns = 20, kRows = 15, kTile = 16;

// A lower layer that uses every kind of tile, and an upper layer that is half empty.
void BuildView(std::vector<int32_t>& lower, std::vector<int32_t>& upper) {
    // The fixed seed repeats the same view on each run, which keeps timings and checksums
    // comparable.
    std::mt19937 rng(7);
    auto pick = [&](int n) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(n)); };
    for (int i = 0; i < kColumns * kRows; ++i) {
        // Two of the five outcomes share a branch, so numbers from 4000 to 4599 fill about two
        // fifths of the cells and the other ranges about a fifth each.
        switch (pick(5)) {
        case 0:
            lower.push_back(pick(3) * 1000 + pick(16) * 50 + pick(50));
            break;
        case 1:
            lower.push_back(3000 + pick(3) * 50);
            break;
        case 2:
        case 3:
            lower.push_back(4000 + pick(12) * 50 + pick(50));
            break;
        default:
            lower.push_back(5000 + pick(144));
            break;
        }
        // The second pick can also give 10000, so that number fills slightly more than half of the
        // cells.
        upper.push_back(pick(2) ? 10000 : 10000 + pick(144));
    }
}

} // namespace

int main() {
    const std::string folder = writer::MakeTempFolder("bench-renderers");
    // The sheet lies under this folder, so it is set before the graphic is given its chip set.
    // Paths are joined by plain concatenation, which relies on the folder name ending in a
    // separator.
    ProgramFolder = folder;
    std::filesystem::create_directories(folder + "ChipSet");
    const std::vector<uint8_t> bytes = writer::BmpBytes(
        writer::PatternImage(TOrvChipSetGraphic::SheetWidth, TOrvChipSetGraphic::SheetHeight, 256, 11));
    WriteFileBytes(folder + "ChipSet/tiles.bmp", bytes.data(), bytes.size());

    // Declared before the graphic that receives its address, so it is destroyed after it.
    TOrvChipSetItem chipSet(1);
    chipSet.graphicFile = "tiles";
    TOrvChipSetGraphic graphic;
    graphic.SetChipSet(&chipSet);
    graphic.SetTransparent(true);

    std::vector<int32_t> lower, upper;
    BuildView(lower, upper);
    TSorvikBoard board;
    board.SetSize(kColumns * kTile, kRows * kTile);

    auto drawFrame = [&](int32_t phase) {
        board.Clear();
        // The lower layer has to be drawn first, or it would cover the upper one. A frame makes 2
        // * 300 = 600 DrawTile calls.
        for (const std::vector<int32_t>* layer : {&lower, &upper})
            for (int y = 0; y < kRows; ++y)
                for (int x = 0; x < kColumns; ++x)
                    graphic.DrawTile(board, x * kTile, y * kTile, kTile, (*layer)[y * kColumns + x], phase);
    };

    // Warming up outside the clock keeps first-use costs out of the measurement.
    for (int32_t phase = 0; phase < 100; ++phase)
        drawFrame(phase);
    const int frames = 3000;
    const auto t0 = std::chrono::steady_clock::now();
    for (int32_t phase = 0; phase < frames; ++phase)
        drawFrame(phase);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    // Each pixel is mixed in by position, so a moved pixel changes the result as well as a
    // recoloured one. The flat index assumes rows without padding.
    uint32_t checksum = 0;
    for (int i = 0; i < board.Width() * board.Height(); ++i)
        checksum = checksum * 31 + board.GetBits()[i];
    // 3000 frames in 3 s would be 1000 frames/s, or 1 ms each, which is 6.0% of a 60 Hz frame.
    std::printf("tile view %dx%d, both layers: %d frames in %.3f s = %.0f frames/s (%.1f%% of a 60 Hz frame; "
                "checksum %08x)\n",
                kColumns, kRows, frames, seconds, frames / seconds, 100.0 * seconds / frames * 60.0,
                checksum);

    ProgramFolder.clear();
    writer::RemoveFolder(folder);
    return 0;
}
