// The field map's tiles on the board: drawn cell by cell, or below the characters from a layer kept
// composed from one frame to the next.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/SorvikSheet.h"

class TOrvChipSetGraphic;
class TOrvChipSetItem;

// The cells from (tx - 1, ty - 1) to (tx + 20, ty + 15) at 16 * j - ox, 16 * i - oy: with above false
// the panorama, the lower and the upper tiles that the characters cover, otherwise the tiles of the
// star that cover the characters.
void DrawFieldTiles(TSorvikBoard& board, bool above, int32_t tx, int32_t ty, int32_t ox, int32_t oy);

// The tiles below the characters, composed in a ring of 16 x 16 cells one column and one row wider
// than the board, which holds the map cell (column, row) at (column mod columns, row mod rows). A cell
// in view is drawn again when its tile ids, its animation frame, or anything that every cell depends on
// changed (the tile set and its graphic, the graphic's colours, transparency and opacity, the board's
// brightness, whether a panorama shows); a cell that shows the panorama is drawn onto the board every
// frame, as the panorama moves against the map.
class TOrvFieldTileLayer {
  public:
    TOrvFieldTileLayer() = default;
    TOrvFieldTileLayer(const TOrvFieldTileLayer&) = delete;
    TOrvFieldTileLayer& operator=(const TOrvFieldTileLayer&) = delete;

    // The pixels of clearing the board and DrawFieldTiles below the characters; (px, py) is the map
    // pixel at the board's origin.
    void DrawBelow(TSorvikBoard& board, int32_t px, int32_t py);
    // DrawFieldTiles above the characters, for the cells DrawBelow last looked at.
    void DrawAbove(TSorvikBoard& board);

  private:
    struct TCell {
        int32_t column = 0, row = 0, lower = -1, upper = -1, frame = 0;
        uint32_t generation = 0;
        bool animated = false, direct = false, lowerAbove = false, upperAbove = false;
    };
    struct TKey {
        const TOrvChipSetGraphic* tiles = nullptr;
        const TOrvChipSetItem* chipSet = nullptr;
        const TOrvChipSetItem* graphicChipSet = nullptr;
        uint32_t version = 0;
        bool transparent = false;
        int32_t opacity = 0, brightness = 0;
        bool panorama = false;
        bool operator==(const TKey&) const = default;
    };

    void Layout(int32_t width, int32_t height);
    void DrawCell(TCell& cell, int32_t slotX, int32_t slotY, TOrvChipSetGraphic& tiles, bool panorama);
    // The cell's tiles straight onto the board at its place in view.
    void DrawDirect(TSorvikBoard& board, const TCell& cell);
    void CopyTo(TSorvikBoard& board) const;

    TSorvikBoard ring_;
    int32_t columns_ = 0, rows_ = 0;
    std::vector<TCell> cells_;
    // The tile ids of one row in view.
    std::vector<int32_t> lowerRow_, upperRow_;
    TKey key_;
    // Cells of an older generation are stale.
    uint32_t generation_ = 1;
    // The last DrawBelow's view, phase and tile graphic.
    int32_t px_ = 0, py_ = 0, phase_ = 0;
    TOrvChipSetGraphic* tiles_ = nullptr;
    std::vector<const TCell*> above_, direct_;
};
