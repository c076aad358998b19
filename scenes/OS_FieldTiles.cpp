/*
 * Draws the map's 16-pixel tiles around the characters in two passes, one below them and one
 * above. DrawFieldTiles visits each cell directly; the layer instead composes the lower pass in a
 * ring board, redraws only the slots that went stale, and copies the ring to the screen board.
 * Within a frame DrawBelow has to run before DrawAbove, because it records the view, the phase,
 * the tile graphic and the list of cells that DrawAbove reads.
 */
#include "scenes/OS_FieldTiles.h"

#include <algorithm>
#include <cstring>

#include "database/OD_ChipSet.h"
#include "engine/GR_ChipSet.h"
#include "state/OGD_Map.h"
#include "state/OGD_Panorama.h"
#include "state/OGD_Screen.h"
#include "state/OGD_System.h"

namespace {

constexpr int32_t kCell = 16;

// C++ division rounds toward zero, but a map pixel left of the origin belongs to the cell before
// it: for -1 and 16, q is 0, 0 > -1 holds, and the result is -1. The divisor must be positive.
int32_t FloorDiv(int32_t a, int32_t b) {
    const int32_t q = a / b;
    return q * b > a ? q - 1 : q;
}

// Keeps ring slots non-negative for cells left of or above the map: -1 with 21 columns gives 20.
int32_t FloorMod(int32_t a, int32_t b) {
    const int32_t m = a % b;
    return m < 0 ? m + b : m;
}

int32_t Phase() {
    return GameSystem ? GameSystem->frameCounter : 0;
}

bool LowerAbove(const TOrvChipSetItem* chipSet, int32_t lower) {
    return chipSet && (chipSet->GetLowerPassOfTile(lower) & kPassStar) != 0;
}

// A negative upper id means that the cell has no upper tile, so it is tested before the pass table
// is read.
bool UpperAbove(const TOrvChipSetItem* chipSet, int32_t upper) {
    return upper >= 0 && chipSet && (chipSet->GetUpperPassOfTile(upper) & kPassStar) != 0;
}

void DrawPanorama(TSorvikBoard& board, int32_t x, int32_t y) {
    GamePanorama->DrawTile(board, x, y, GameScreen ? GameScreen->ShakeY : 0,
                           GameScreen ? GameScreen->ShakeX : 0);
}

} // namespace

void DrawFieldTiles(TSorvikBoard& board, bool above, int32_t tx, int32_t ty, int32_t ox, int32_t oy) {
    TOrvChipSetGraphic* tiles = GameMap->GetChipSetGraphic();
    const TOrvChipSetItem* chipSet = GameMap->ChipSet;
    if (!tiles) return;
    const int32_t phase = Phase();
    // A 320 x 240 view is 20 x 15 cells; the extra cell on each side fills the edges when ox and
    // oy shift the grid by part of a cell.
    for (int32_t i = -1; i <= 15; ++i) {
        for (int32_t j = -1; j <= 20; ++j) {
            const int32_t lower = GameMap->GetLowerChip(tx + j, ty + i);
            if (lower < 0) continue;
            const int32_t upper = GameMap->GetUpperChip(tx + j, ty + i);
            const bool lowerAbove = LowerAbove(chipSet, lower);
            const bool upperAbove = UpperAbove(chipSet, upper);
            const int32_t x = 16 * j - ox, y = 16 * i - oy;
            if (!above) {
                // The panorama goes on first, and only under a lower tile with see-through pixels,
                // since an opaque one hides it.
                if (GamePanorama && !tiles->IsTileOpaque(lower)) DrawPanorama(board, x, y);
                if (!lowerAbove) tiles->DrawTile(board, x, y, 16, lower, phase);
                if (upper >= 0 && !upperAbove) tiles->DrawTile(board, x, y, 16, upper, phase);
            } else {
                if (lowerAbove) tiles->DrawTile(board, x, y, 16, lower, phase);
                if (upper >= 0 && upperAbove) tiles->DrawTile(board, x, y, 16, upper, phase);
            }
        }
    }
}

void TOrvFieldTileLayer::Layout(int32_t width, int32_t height) {
    // 320 pixels give 21 columns, because a view that starts inside a cell, say at pixel 5,
    // touches cells 0 to 20. With one slot for each of them, no two cells in view share a slot.
    const int32_t columns = (width + kCell - 1) / kCell + 1, rows = (height + kCell - 1) / kCell + 1;
    if (columns == columns_ && rows == rows_) return;
    columns_ = columns;
    rows_ = rows;
    ring_.SetSize(columns * kCell, rows * kCell);
    // This invalidates the cell pointers held in above_ and direct_, which DrawBelow empties
    // before calling here.
    cells_.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), TCell{});
    lowerRow_.assign(static_cast<size_t>(columns), -1);
    upperRow_.assign(static_cast<size_t>(columns), -1);
    ++generation_;
}

void TOrvFieldTileLayer::DrawCell(TCell& cell, int32_t slotX, int32_t slotY, TOrvChipSetGraphic& tiles,
                                  bool panorama) {
    const TOrvChipSetItem* chipSet = GameMap->ChipSet;
    cell.generation = generation_;
    // Tiles above the characters that draw nothing are left out of DrawAbove.
    cell.lowerAbove = cell.lower >= 0 && LowerAbove(chipSet, cell.lower) && !tiles.DrawsNothing(cell.lower);
    cell.upperAbove = cell.lower >= 0 && UpperAbove(chipSet, cell.upper) && !tiles.DrawsNothing(cell.upper);
    cell.animated = TOrvChipSetGraphic::IsAnimated(cell.lower) || TOrvChipSetGraphic::IsAnimated(cell.upper);
    cell.direct = panorama && cell.lower >= 0 && !tiles.IsTileOpaque(cell.lower);
    const int32_t x = slotX * kCell, y = slotY * kCell;
    // The slot still holds the pixels of an earlier cell or frame, which would show through
    // transparent parts of the new tiles.
    for (int32_t i = 0; i < kCell; ++i)
        std::fill_n(ring_.GetScanLine(y + i) + x, kCell, uint16_t{0});
    // A direct cell stays zeroed in the ring; DrawDirect puts its panorama and tiles on the board
    // after the copy.
    if (cell.lower < 0 || cell.direct) return;
    if (!cell.lowerAbove) tiles.DrawTile(ring_, x, y, kCell, cell.lower, phase_);
    if (cell.upper >= 0 && !cell.upperAbove) tiles.DrawTile(ring_, x, y, kCell, cell.upper, phase_);
}

void TOrvFieldTileLayer::DrawDirect(TSorvikBoard& board, const TCell& cell) {
    const int32_t x = kCell * cell.column - px_, y = kCell * cell.row - py_;
    DrawPanorama(board, x, y);
    if (!cell.lowerAbove) tiles_->DrawTile(board, x, y, kCell, cell.lower, phase_);
    if (cell.upper >= 0 && !cell.upperAbove) tiles_->DrawTile(board, x, y, kCell, cell.upper, phase_);
}

void TOrvFieldTileLayer::CopyTo(TSorvikBoard& board) const {
    const int32_t width = ring_.Width(), height = ring_.Height();
    const int32_t rx = FloorMod(px_, width), ry = FloorMod(py_, height);
    // A row wraps at most once, as the ring is wider than the board. With a ring of 336, a board
    // of 320 and px_ 330, rx is 330: 6 pixels come from the ring's right end and 314 from its
    // start.
    const int32_t first = std::min(board.Width(), width - rx), rest = board.Width() - first;
    for (int32_t y = 0; y < board.Height(); ++y) {
        const uint16_t* s = ring_.GetScanLine((ry + y) % height);
        uint16_t* d = board.GetScanLine(y);
        std::memcpy(d, s + rx, static_cast<size_t>(first) * sizeof(uint16_t));
        if (rest > 0) std::memcpy(d + first, s, static_cast<size_t>(rest) * sizeof(uint16_t));
    }
}

void TOrvFieldTileLayer::DrawBelow(TSorvikBoard& board, int32_t px, int32_t py) {
    // Emptied before the early return, so that DrawAbove has no cells to visit and never touches a
    // null tiles_.
    above_.clear();
    direct_.clear();
    tiles_ = GameMap ? GameMap->GetChipSetGraphic() : nullptr;
    if (!tiles_ || board.Width() <= 0 || board.Height() <= 0) {
        board.Clear();
        return;
    }
    Layout(board.Width(), board.Height());
    px_ = px;
    py_ = py;
    phase_ = Phase();
    // CopyTo moves raw pixels, so the ring has to be composed at the board's own brightness.
    ring_.SetBrightness(board.Brightness());

    TSorvikSheet& sheet = tiles_->Sheet();
    const bool panorama = GamePanorama && GamePanorama->Shown();
    const TKey key{tiles_,        GameMap->ChipSet,   tiles_->ChipSet(), sheet.Version(), sheet.Transparent,
                   sheet.Opacity, board.Brightness(), panorama};
    // A sheet not yet brought to the board's brightness changes its colours with the first cell drawn.
    if (!(key == key_) || sheet.Brightness != board.Brightness()) ++generation_;
    key_ = key;
    const int32_t frame = tiles_->AnimationFrame(phase_);

    // The -1 picks the last visible pixel: px -8 and width 320 give columns -1 to 19.
    const int32_t c0 = FloorDiv(px, kCell), c1 = FloorDiv(px + board.Width() - 1, kCell);
    const int32_t r0 = FloorDiv(py, kCell), r1 = FloorDiv(py + board.Height() - 1, kCell);
    for (int32_t r = r0; r <= r1; ++r) {
        const int32_t slotY = FloorMod(r, rows_);
        TCell* slots = cells_.data() + static_cast<ptrdiff_t>(slotY) * columns_;
        GameMap->GetChipRow(c0, r, c1 - c0 + 1, lowerRow_.data(), upperRow_.data());
        for (int32_t c = c0; c <= c1; ++c) {
            const int32_t slotX = FloorMod(c, columns_);
            TCell& cell = slots[slotX];
            const int32_t lower = lowerRow_[static_cast<size_t>(c - c0)];
            // Without a lower tile nothing of the cell is drawn, so its upper id is held at -1 and
            // changes to it cause no redraw.
            const int32_t upper = lower >= 0 ? upperRow_[static_cast<size_t>(c - c0)] : -1;
            if (cell.generation != generation_ || cell.column != c || cell.row != r || cell.lower != lower ||
                cell.upper != upper || (cell.animated && cell.frame != frame)) {
                cell.column = c;
                cell.row = r;
                cell.lower = lower;
                cell.upper = upper;
                cell.frame = frame;
                DrawCell(cell, slotX, slotY, *tiles_, panorama);
            }
            if (cell.lower < 0) continue;
            // The pointers stay valid until the next DrawBelow, as cells_ is resized only in
            // Layout.
            if (cell.direct) direct_.push_back(&cell);
            if (cell.lowerAbove || cell.upperAbove) above_.push_back(&cell);
        }
    }
    // The copy overwrites the whole board, so the direct cells have to follow it.
    CopyTo(board);
    for (const TCell* cell : direct_)
        DrawDirect(board, *cell);
    // Drawing brings the sheet to the board's brightness, which is part of the key already.
    key_.version = sheet.Version();
}

void TOrvFieldTileLayer::DrawAbove(TSorvikBoard& board) {
    for (const TCell* cell : above_) {
        const int32_t x = kCell * cell->column - px_, y = kCell * cell->row - py_;
        if (cell->lowerAbove) tiles_->DrawTile(board, x, y, kCell, cell->lower, phase_);
        if (cell->upper >= 0 && cell->upperAbove) tiles_->DrawTile(board, x, y, kCell, cell->upper, phase_);
    }
}
