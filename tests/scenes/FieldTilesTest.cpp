// The field's tiles below the characters drawn from the composed layer against every cell drawn anew.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "database/OD_ChipSet.h"
#include "database/OD_Map.h"
#include "database/OD_MapTree.h"
#include "database/OD_Player.h"
#include "database/OD_System.h"
#include "engine/GR_ChipSet.h"
#include "engine/SorvikDraw.h"
#include "scenes/GameScenes.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Map.h"
#include "state/OGD_Panorama.h"
#include "state/OGD_Screen.h"
#include "state/OGD_System.h"
#include "state/SaveData.h"
#include "tests/support/GameRunner.h"
#include "tests/support/writer/DemoPictures.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/ImageWriter.h"
#include "tests/support/writer/MapWriter.h"

namespace {

// The map is measured in cells. WriteGame places walkers in columns 8 to 41 and rows 6 to 10, so
// both sizes must stay above those.
constexpr int32_t kWidth = 64, kHeight = 48;
// Beyond the demo's tiles: water of the three kinds, the animated kinds, terrain autotiles, a lower tile
// over the characters and one with a hole, through which the panorama shows.
constexpr uint16_t kLowerTiles[] = {
    writer::kDemoGrass, writer::kDemoWall, writer::kDemoFlowers, 0,    1000 + 7, 2000 + 21, 3000, 3000 + 50,
    3000 + 101,         4000 + 17,         4000 + 300,           5004, 5010};
// Tile set 1 puts the star flag on this tile, while tile set 2 puts it on the demo flowers. The
// value must also stay in kLowerTiles, or the random map would hold no such cell.
constexpr uint16_t kStarLower = 5004;

// How far the view moves at a frame (1/16 pixel).
struct TFrameStep {
    // A cell is 256 units, so 61 is 3 13/16 pixels and -640 is two and a half cells to the left.
    int32_t dx, dy;
};

// Copies the board's 16-bit pixels, so that a later draw into the same board leaves the earlier
// result intact. The size is width times height times two bytes, which takes the rows as lying
// back to back.
std::vector<uint8_t> BoardBytes() {
    const TSorvikBoard& b = *GameDisplay->Board();
    const auto* p = reinterpret_cast<const uint8_t*>(b.GetBits());
    return {p, p + static_cast<size_t>(b.Width()) * b.Height() * sizeof(uint16_t)};
}

void WriteGame(TGameRunner& run) {
    TOrvMap map(1);
    writer::InitMap(map, kWidth, kHeight);
    // The fixed seed gives the same map at each run, so a mismatch at some frame can be
    // reproduced.
    std::mt19937 random(7);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            map.lowerLayer.SetTile(x, y, kLowerTiles[random() % std::size(kLowerTiles)]);
            // Of the eight values, 0 to 4 leave the upper cell unset, 5 places a tree, and 6 and 7
            // place a sign.
            const uint32_t u = random() % 8;
            if (u >= 5) map.upperLayer.SetTile(x, y, u == 5 ? writer::kDemoTree : writer::kDemoSign);
        }
    map.panoramaOn = true;
    map.panoramaFile = "Sky";
    map.panoramaFollowH = true;
    map.panoramaAutoH = true;
    map.panoramaSpeedH = 3;
    for (int i = 0; i < 12; ++i) {
        TOrvEventPageItem& page = writer::AddEvent(map, "Walker", 8 + i * 3, 6 + i % 5).pages.ById(1);
        page.charGraphic = i % 3 == 2 ? "" : "Villager";
        page.graphicIndex = i % 3 == 2 ? 2 : i % 8;
        // Layers 0, 1 and 2 take turns, so the twelve walkers are spread evenly, four on each.
        page.layer = static_cast<uint8_t>(i % 3);
        page.moveType = 1;
        page.moveFrequency = 8;
        page.moveSpeed = 4;
    }
    {
        // The Db pointers are filled while this object lives, and the database is written before
        // the block ends.
        TOrvDataBase db;
        DbHeroes->ById(1).name = "Ayla";
        DbHeroes->ById(1).charsetName = "Villager";
        DbSystem->SetStartParty({1});
        DbSystem->windowSkin = "Skin";
        DbTileSets->SetCount(2);
        for (int32_t id : {1, 2}) {
            TOrvChipSetItem& tiles = DbTileSets->ById(id);
            writer::BuildDemoTileSet(tiles, "Meadow");
            // The two sets differ in the starred tile and in water speed, so the change to set 2
            // at frame 210 alters how unchanged map cells are drawn.
            tiles.lowerPass[TileIdToChipIndex(id == 1 ? kStarLower : writer::kDemoFlowers)] = kPassStar | 15;
            tiles.waterSpeed = static_cast<uint8_t>(id - 1);
        }
        writer::BuildDemoTerrains(*DbTerrains);
        writer::WriteDatabase(run.folder + TOrvDataBase::kFileName, db);
    }
    writer::WriteMap(run.folder, map);
    TOrvMapTree tree;
    writer::BuildSimpleMapTree(tree, 20, 15);
    writer::WriteMapTree(run.folder + TOrvMapTree::kFileName, tree);
    writer::WriteDemoPictures(run.folder);
    writer::TIndexedImage sheet = writer::DemoTileSheet();
    // Plain lower tile 10 sits at (256, 16).
    writer::Fill(sheet, 256 + 4, 16 + 3, 7, 9, 0);
    writer::WritePicture(run.folder, "ChipSet", "Meadow", sheet);
    writer::WritePicture(run.folder, "Panorama", "Sky", writer::PatternImage(320, 240, 32, 11));
}

TEST(FieldTiles, ComposedLayerDrawsTheSamePixelsAsEveryCellDrawnAnew) {
    TGameRunner run;
    WriteGame(run);
    constexpr int kFrames = 260;
    // Scrolls by less than a pixel, by pixels, by several cells at once, both ways and diagonally; stands
    // still while only the animation and the walkers move.
    const auto step = [](int f) -> TFrameStep {
        if (f < 40) return {61, 0};
        if (f < 60) return {0, 250};
        if (f < 70) return {-16 * 40, 0};
        if (f < 90) return {-23, -45};
        if (f < 100) return {3, 1};
        if (f < 140) return {0, 0};
        return {7, -3};
    };
    int frame = -1, mismatches = 0, firstMismatch = -1, changedFrames = 0;
    bool inProbe = false, started = false;
    std::vector<uint8_t> last;
    // The probe first starts a new game from the title, then waits for the field to be entered at
    // full brightness, and from then on draws and compares once per call. The inProbe flag makes a
    // nested call return at once, so a step is never counted twice.
    run.events.probe = [&] {
        if (inProbe || frame >= kFrames || !GameSystem || !TitleScene) return;
        inProbe = true;
        if (!started && GameSystem->sceneNumber == 6 && TitleScene->opened &&
            TitleScene->commandWindow.IsReady()) {
            started = true;
            GameSystem->sceneNumber = 0;
            // The scene number is set to 0 just before, and the wait for the field below checks
            // for that same number.
            GameSaveData->StartNewGame();
        } else if (started && (frame >= 0 || (GameSystem->sceneNumber == 0 && FieldScene->entered &&
                                              GameDisplay->Board()->Brightness() >= 100))) {
            // The count starts at -1, so the first compared frame is 0 and the last is kFrames,
            // 261 in all. Once it is 0 or more the brightness is no longer tested; otherwise the
            // 55 set at frame 175 would halt the run before frame 180 restores 100.
            ++frame;
            const TFrameStep s = step(frame);
            GameMap->SetScrollX(GameMap->ScrollX + s.dx);
            GameMap->SetScrollY(GameMap->ScrollY + s.dy);
            // The cell lies five columns right of and four rows below the view's first one: a
            // ScrollX of 1891 gives 7 + 5 = 12. The edit thus lands near the view rather than at a
            // fixed place on the map.
            const int32_t x = GameMap->ScrollX / 256 + 5, y = GameMap->ScrollY / 256 + 4;
            switch (frame) {
            case 30:
                CurrentMap->lowerLayer.SetTile(x, y, 3000);
                CurrentMap->upperLayer.SetTile(x + 1, y, writer::kDemoSign);
                break;
            case 50:
                GameMap->ReplaceChip(0, 0, 2);
                GameMap->ReplaceChip(1, 1, 2);
                break;
            case 105:
                GameScreen->StartTone(40, 110, 160, 60, 15);
                break;
            case 125:
                GameScreen->StartFlash(31, 8, 0, 31, 12, TOrvgScreen::fmOnce);
                break;
            case 140:
                GameScreen->StartShake(9, 9, 30, 0);
                // This jump to the origin replaces the small step already applied for this frame.
                GameMap->SetScrollX(0);
                GameMap->SetScrollY(0);
                break;
            case 175:
                GameDisplay->Board()->SetBrightness(55);
                break;
            case 180:
                GameDisplay->Board()->SetBrightness(100);
                break;
            case 210:
                GameMap->SetChipSet(2);
                break;
            case 200:
            case 245:
                // The panorama is off from frame 200 and on again from 245, so the tile set change
                // at 210 happens without it.
                GamePanorama->Enabled = frame == 245;
                break;
            }
            // Both draws show the same state, since nothing is advanced between them. The composed
            // result is copied first because the second draw overwrites the board, and the flag is
            // set back to true afterwards so that drawing between probes keeps using the layer.
            FieldScene->cacheTiles = true;
            FieldScene->Draw();
            const std::vector<uint8_t> cached = BoardBytes();
            FieldScene->cacheTiles = false;
            FieldScene->Draw();
            FieldScene->cacheTiles = true;
            if (cached != BoardBytes()) {
                ++mismatches;
                if (firstMismatch < 0) firstMismatch = frame;
            }
            // The first frame is compared with an empty vector and so counts as changed.
            if (cached != last) ++changedFrames;
            last = cached;
        }
        inProbe = false;
    };
    // The 600 extra frames leave time for the title and the entry to the field before the 261
    // compared ones.
    run.Run({"", "HideTitle", "Window"}, FramesToMs(kFrames + 600));
    // A run that stalls early would report no mismatches, so reaching the last frame is required
    // before the other results are judged.
    ASSERT_EQ(frame, kFrames) << run.platform.window.Messages.size() << " messages";
    EXPECT_EQ(mismatches, 0) << "first at frame " << firstMismatch;
    // The run moves: the frames are not all alike.
    EXPECT_GT(changedFrames, kFrames / 2);
}

} // namespace
