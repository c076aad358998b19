// Autotile shapes and placement on tile layers, and the random map generator that builds a generated
// map's layers when the party enters it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "database/OD_Map.h"

class TOrvMapTree;
class TOrvEvent;

// Neighbour mask bits: a bit is set when that neighbour is of another kind.
namespace autotile {
constexpr uint8_t kBelow = 128;
constexpr uint8_t kRight = 64;
constexpr uint8_t kAbove = 32;
constexpr uint8_t kLeft = 16;
constexpr uint8_t kBelowLeft = 8;
constexpr uint8_t kBelowRight = 4;
constexpr uint8_t kAboveRight = 2;
constexpr uint8_t kAboveLeft = 1;
} // namespace autotile

// Sets every corner bit one of whose two edges is set (a corner only counts between two clear edges).
uint8_t NormalAutoTileMask(uint8_t mask);
// The shape 0..46 whose normal mask is the mask's normal form.
int AutoTileShapeOfMask(uint8_t mask);
// The normal mask of a shape 0..46; 0 for any other shape.
uint8_t AutoTileMaskOfShape(int shape);

// The linked autotile kinds of the map's tile set graphic: a terrain kind whose picture continues into
// another kind joins it without a border. Without a graphic nothing is linked.
class TAutoTileLinks {
  public:
    // Kinds 0..5 give 0, terrain kinds -1.
    TAutoTileLinks();
    // Kinds outside 0..17 are ignored.
    void Set(int kind, int32_t linked);
    // -1 outside 0..17.
    int32_t Get(int kind) const;

  private:
    std::array<int32_t, 18> linked_;
};

// Recomputes (x, y) as a cell of the tile's kind: the bits the mask selects come from the neighbours, the
// others from the given tile's own shape. Nothing happens outside the layer.
void UpdateAutoTile(TOrvMapLayer& layer, int32_t x, int32_t y, int32_t tileId, uint8_t mask,
                    const TAutoTileLinks& links);
// The same after wrapping the coordinates on the looping axes.
void UpdateAutoTileWrapped(TOrvMapLayer& layer, int32_t x, int32_t y, int32_t tileId, uint8_t mask,
                           const TAutoTileLinks& links);
// Places the layer's drawing tile at (x, y) and refits the neighbours' edges toward it.
void PutAutoTile(TOrvMapLayer& layer, int32_t x, int32_t y, const TAutoTileLinks& links);

// Generator tiles: 0 wall, 1 wall face, 2 upper wall face, 3 floor, 4 and 5 floor variants, 6..9, 10..13 and
// 14..17 the three upper decoration groups (top left, top right, bottom left, bottom right).
using TGeneratorTiles = std::array<uint16_t, 18>;
TGeneratorTiles GetGeneratorTiles(const TOrvMap& map);

constexpr int kGenerateLower = 0;
constexpr int kGenerateUpper = 1;

struct TGenPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const TGenPoint&) const = default;
};

// A work grid of a layer's size.
class TGenGrid {
  public:
    TGenGrid(int32_t width, int32_t height, int32_t fill);
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool Inside(int64_t x, int64_t y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }
    // Outside the grid: the given value.
    int32_t Get(int64_t x, int64_t y, int32_t outside = 0) const;
    // Outside the grid nothing happens.
    void Set(int64_t x, int64_t y, int32_t value);

  private:
    int32_t width_;
    int32_t height_;
    std::vector<int32_t> cells_;
};

// Unclaimed cells of the cave grid. Path values start at 30000 and never meet it.
constexpr int32_t kCaveUnclaimed = -1;
constexpr int32_t kCavePathBase = 30000;

// The points that must end on floor: the events, random points, the vehicles that start on this map and the
// party (when partyX is 0 or more), shuffled.
std::vector<TGenPoint> GeneratorPoints(const TOrvMapLayer& layer, const TOrvMapTree& tree,
                                       const TOrvEvent& events, int32_t partyX, int32_t partyY);

// Digs the row of the left-hand point, then the column of the right-hand one; returns the next path's start,
// sometimes a cell of the row.
TGenPoint DigPathHorizontalFirst(TGenGrid& grid, TGenPoint from, TGenPoint to, int32_t value);
// Digs the row of the right-hand point, then the column of the left-hand one; returns the end point.
TGenPoint DigPathVerticalFirst(TGenGrid& grid, TGenPoint from, TGenPoint to, int32_t value);
// Claims the row of `from` and the column of `to`, both ends excluded; a cell of another path first gets a
// blob.
void DigCavePath(TGenGrid& grid, TGenPoint from, TGenPoint to, int32_t value, int32_t blobWidth,
                 int32_t blobHeight);
// A rectangle of blobWidth / 2 plus 0 or 1 cells to each side, and blobHeight / 2 plus 0 or 1 up and down.
void PaintBlob(TGenGrid& grid, TGenPoint at, int32_t value, int32_t blobWidth, int32_t blobHeight);
// Fills from the start toward the end (excluded) while the cells are free (0); false at the first cell
// that is not, or that lies outside.
bool FillFreeRowRun(TGenGrid& grid, int32_t y, int32_t x0, int32_t x1, int32_t value);
bool FillFreeColumnRun(TGenGrid& grid, int32_t x, int32_t y0, int32_t y1, int32_t value);
// A corridor of straight runs (0 up, 1 right, 2 down, 3 left) that never turns back and ends at the first
// marked cell; nothing is dug when the first draw is not the initial direction.
void DigGridCorridor(TGenGrid& grid, TGenPoint start, int direction, int32_t verticalStep,
                     int32_t horizontalStep, int32_t value);
void SetGridCell(TGenGrid& grid, int32_t x, int32_t y, int32_t value);

// Builds one layer of the map that owns it: role 1 the upper layer, any other the lower one. Layout types:
// 0 paths, 1 caves, 2 grid, 3 room. The settings and the map id come from the layer's map.
void Generate(TOrvMapLayer& layer, int role, int32_t layoutType, const TGeneratorTiles& tiles,
              const TOrvMapTree& tree, const TOrvEvent& events, int32_t partyX, int32_t partyY,
              const TAutoTileLinks& links);
