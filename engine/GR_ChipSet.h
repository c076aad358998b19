// The current map's tile set graphic: the analysis of its tiles and the drawing of any map tile by id.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/SorvikSheet.h"

class TOrvChipSetItem;
class TAutoTileLinks;

// A place on the tile sheet in 8-pixel units.
struct TTileOrigin {
    uint8_t column = 0;
    uint8_t row = 0;
};

// A quarter's (column, row) relative to its kind's origin, in 8-pixel units.
struct TQuarter {
    int32_t column = 0;
    int32_t row = 0;
    bool operator==(const TQuarter&) const = default;
};

// Top-left, top-right, bottom-left, bottom-right.
using TQuarters = std::array<TQuarter, 4>;

// The 8x8 and 16x16 source rectangles at (column + offset column, row + offset row) x 8.
TRect QuarterTileRect(int32_t column, int32_t row, TQuarter offset);
TRect WholeTileRect(int32_t column, int32_t row, TQuarter offset);

class TOrvChipSetGraphic {
  public:
    static constexpr int32_t SheetWidth = 480;
    static constexpr int32_t SheetHeight = 256;
    // Tile kinds 0..161: water 0..2, animated 3..5, terrain 6..17, plain lower tiles 18..161.
    static constexpr int LowerSlots = 162;
    static constexpr int UpperSlots = 144;

    TOrvChipSetGraphic();
    TOrvChipSetGraphic(const TOrvChipSetGraphic&) = delete;
    TOrvChipSetGraphic& operator=(const TOrvChipSetGraphic&) = delete;

    // Keeps the record (not owned; it gives the water animation) and loads its graphic; none loads
    // an empty name.
    void SetChipSet(const TOrvChipSetItem* chipSet);
    // From "ChipSet"; a missing or bad file raises. The same name again keeps the sheet and its analysis.
    void LoadGraphic(const std::string& name);

    // Index 0 not drawn.
    void SetTransparent(bool transparent);
    // Level 0..7: opacity 255 down to 45.
    void SetTransparency(int32_t level);

    // Kinds 0..17: the kind whose picture the terrain kind continues into (-1 none; 0 for kinds 0..5);
    // -1 for any other kind.
    int32_t GetLinkedAutoTile(int kind) const;
    // The links of every autotile kind, for placing autotiles.
    TAutoTileLinks GetAutoTileLinks() const;
    // No pixel of the lower-layer tile is transparent; false for ids that name no lower tile.
    bool IsTileOpaque(int32_t tileId) const;

    // Water and the animated kinds: the lower tiles whose picture changes with the phase.
    static bool IsAnimated(int32_t tileId) { return tileId >= 0 && tileId < 3150; }
    // The animation frame that every animated tile shows at phase, as one number: phases of the same
    // number draw the same pictures.
    int32_t AnimationFrame(int32_t phase) const;

    // DrawTile leaves the board as it is: ids that name no tile, and tiles of index 0 alone on a
    // transparent sheet.
    bool DrawsNothing(int32_t tileId) const;
    // size x size pixels at (x, y); phase is the game's frame counter.
    void DrawTile(TSorvikBoard& board, int32_t x, int32_t y, int32_t size, int32_t tileId, int32_t phase);
    void DrawWholeTile(TTileOrigin origin, TSorvikBoard& board, int32_t x, int32_t y, int32_t size);
    void DrawQuarterTiles(TTileOrigin origin, const TQuarters& quarters, TSorvikBoard& board, int32_t x,
                          int32_t y, int32_t half);

    const TOrvChipSetItem* ChipSet() const { return chipSet_; }
    const std::string& FileName() const { return fileName_; }
    TSorvikSheet& Sheet() { return sheet_; }
    const TSorvikSheet& Sheet() const { return sheet_; }

  private:
    struct TLowerSlot {
        TTileOrigin origin;
        int32_t linked = 0;
        bool clear = false;
        bool solid = false;
    };
    struct TUpperSlot {
        TTileOrigin origin;
        bool clear = false;
    };

    void Analyse();
    int32_t WaterStep(int32_t phase) const;
    static int32_t AnimatedStep(int32_t phase);
    void DrawWater(TSorvikBoard& board, int32_t x, int32_t y, int32_t size, int32_t tileId, int32_t phase);
    // Unscaled from the converted colours, scaled from the sheet.
    void Put(TSorvikBoard& board, const TRect& dest, const TRect& source);

    const TOrvChipSetItem* chipSet_ = nullptr;
    std::string fileName_;
    TSorvikSheet sheet_;
    TSorvikSheetColours colours_;
    std::array<TLowerSlot, LowerSlots> lower_{};
    std::array<TUpperSlot, UpperSlots> upper_{};
};
