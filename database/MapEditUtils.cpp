/*
 * Works out autotile shapes from neighbouring cells and builds random map layers with them.
 * Generate collects anchor points, then either scatters 2x2 blocks over an upper layer or carves a
 * lower one. Carving happens in a TGenGrid of marks, where 0 is wall and other values are tile
 * ids, and the result is drawn afterwards through PutAutoTile. That function takes its tile from
 * layer.drawingTile, which must be set beforehand. The steps share the game's random generator, so
 * adding, removing or reordering a draw changes what a given seed produces.
 */
#include "database/MapEditUtils.h"

#include <algorithm>
#include <utility>

#include "database/GameRandom.h"
#include "database/OD_Event.h"
#include "database/OD_MapTree.h"

using namespace autotile;

namespace {

// The border mask of each autotile shape, indexed by shape: shape 16 has mask 25. The index is
// added to the tile id of a cell, so reordering the entries would change how existing tiles are
// read.
constexpr uint8_t kShapeMasks[47] = {
    0,  1,   2,  3,  4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,
    25, 27,  29, 31, 35,  39,  43,  47,  70,  78,  71,  79,  140, 141, 142, 143,
    95, 175, 59, 63, 103, 111, 206, 207, 157, 159, 127, 191, 223, 239, 255,
};

// A differing edge implies both corners that touch it, which reduces the 256 possible masks to the
// 47 listed above. Edges are tested and only corners are added, so normalising twice changes
// nothing.
constexpr uint8_t Normalize(uint8_t m) {
    if (m & (kAbove | kLeft)) m |= kAboveLeft;
    if (m & (kAbove | kRight)) m |= kAboveRight;
    if (m & (kBelow | kLeft)) m |= kBelowLeft;
    if (m & (kBelow | kRight)) m |= kBelowRight;
    return m;
}

// Inverts kShapeMasks at compile time. Each raw mask is normalised before the search, so callers
// may look up a mask whose corner bits are incomplete.
constexpr std::array<uint8_t, 256> BuildShapeOfMask() {
    std::array<uint8_t, 256> table{};
    for (int m = 0; m < 256; ++m)
        for (int s = 0; s < 47; ++s)
            if (kShapeMasks[s] == Normalize(static_cast<uint8_t>(m))) table[m] = static_cast<uint8_t>(s);
    return table;
}

constexpr std::array<uint8_t, 256> kShapeOfMask = BuildShapeOfMask();

// Neighbour offsets with their mask bits.
struct Neighbour {
    int dx, dy;
    uint8_t bit;
};
constexpr Neighbour kNeighbours[8] = {
    {0, 1, kBelow},      {1, 0, kRight},      {0, -1, kAbove},      {-1, 0, kLeft},
    {-1, 1, kBelowLeft}, {1, 1, kBelowRight}, {1, -1, kAboveRight}, {-1, -1, kAboveLeft},
};
// These name the positions in kNeighbours and must keep its order: UpdateAutoTile fills the kinds
// by that index and WaterCornerCode reads them by these names.
enum { nBelow, nRight, nAbove, nLeft, nBelowLeft, nBelowRight, nAboveRight, nAboveLeft };

int64_t WrapCoord(int64_t v, int32_t n) {
    // The remainder takes the sign of v, so a negative result is moved up by n: with n = 20, -1
    // becomes 19. A zero n must be ruled out by the caller.
    int64_t r = v % n;
    return r < 0 ? r + n : r;
}

int32_t TileKindAt(const TOrvMapLayer& layer, int32_t x, int32_t y) {
    return TileIdToTileKind(layer.GetTile(x, y));
}

// Returns 0 to 15, telling which corners of a water cell meet the other depth: 1 above left, 2
// above right, 4 below left, 8 below right. A corner counts only if both edges beside it qualify
// as well as the diagonal. A kind 2 cell with kind 0 above, left and above left, and kind 2
// elsewhere, gives 1.
int WaterCornerCode(int kind, const int (&k)[8], uint8_t mask) {
    bool up, left, right, down, al, ar, bl, br;
    if (kind == 2) {
        auto shallow = [&](int i) { return k[i] < 2; };
        up = shallow(nAbove), left = shallow(nLeft), right = shallow(nRight), down = shallow(nBelow);
        al = shallow(nAboveLeft), ar = shallow(nAboveRight), bl = shallow(nBelowLeft);
        br = shallow(nBelowRight);
    } else {
        auto deep = [&](int i) { return k[i] == 2; };
        up = deep(nAbove), left = deep(nLeft), right = deep(nRight), down = deep(nBelow);
        // Here the diagonal need not be kind 2; it is enough that the mask shows no border there.
        // Kind 2 above and to the left with a kind 0 diagonal therefore still sets the corner once
        // its mask bit is clear.
        al = !(mask & kAboveLeft), ar = !(mask & kAboveRight), bl = !(mask & kBelowLeft);
        br = !(mask & kBelowRight);
    }
    return (al && up && left ? 1 : 0) + (ar && up && right ? 2 : 0) + (bl && down && left ? 4 : 0) +
           (br && down && right ? 8 : 0);
}

// The inclusive range [a, b] (either order) clipped to 0..n-1; empty when lo > hi.
std::pair<int64_t, int64_t> Clip(int64_t a, int64_t b, int32_t n) {
    // For n = 5, the pair 7 and -2 gives 0 to 4, while 8 and 9 give 8 to 4, which the callers'
    // loops pass over.
    return {std::max<int64_t>(std::min(a, b), 0), std::min<int64_t>(std::max(a, b), int64_t{n} - 1)};
}

void MarkColumn(TGenGrid& g, int32_t x, int32_t y0, int32_t y1, int32_t value) {
    if (x < 0 || x >= g.Width()) return;
    auto [lo, hi] = Clip(y0, y1, g.Height());
    for (int64_t y = lo; y <= hi; ++y)
        g.Set(x, y, value);
}

// The cells of a row from x0 to x1 (x0 <= x1), each followed by the draw that may end the next path's
// start there.
void MarkRowWithDraws(TGenGrid& g, int32_t y, int32_t x0, int32_t x1, int32_t value, TGenPoint& result) {
    if (y < 0 || y >= g.Height()) return;
    auto [lo, hi] = Clip(x0, x1, g.Width());
    for (int64_t x = lo; x <= hi; ++x) {
        g.Set(x, y, value);
        // The last hit wins, and without one the caller's initial value stays. Cells clipped away
        // make no draw, so the grid size affects the random sequence too.
        if (Random(16) == 15) result = {static_cast<int32_t>(x), y};
    }
}

// Unlike MarkRowWithDraws this uses no random numbers, so swapping the two would shift later
// draws.
void MarkRow(TGenGrid& g, int32_t y, int32_t x0, int32_t x1, int32_t value) {
    if (y < 0 || y >= g.Height()) return;
    auto [lo, hi] = Clip(x0, x1, g.Width());
    for (int64_t x = lo; x <= hi; ++x)
        g.Set(x, y, value);
}

// Claims one cell of a cave path.
void ClaimCaveCell(TGenGrid& g, int64_t x, int64_t y, int32_t value, int32_t blobWidth, int32_t blobHeight) {
    // Meeting a cell of another path opens a blob at the crossing. The blob carries this path's
    // value, so the following cells it covers no longer count as foreign and a shared stretch does
    // not start a new blob on each of them.
    int32_t cell = g.Get(x, y);
    if (cell != kCaveUnclaimed && cell != value)
        PaintBlob(g, {static_cast<int32_t>(x), static_cast<int32_t>(y)}, value, blobWidth, blobHeight);
    g.Set(x, y, value);
}

// Walks from `from` toward `to` (excluded) over the part that lies in 0..n-1.
template <class F> void WalkClipped(int32_t from, int32_t to, int32_t n, F&& f) {
    // Clamping the start keeps a far-off point from costing a long walk outside the grid. With n =
    // 10, going from -3 to 4 visits 0 to 3, and going from 12 to 4 visits 9 down to 5. Equal ends
    // visit nothing.
    if (from < to) {
        for (int64_t v = std::max<int64_t>(from, 0); v < to && v < n; ++v)
            f(v);
    } else if (from > to) {
        for (int64_t v = std::min<int64_t>(from, int64_t{n} - 1); v > to && v >= 0; --v)
            f(v);
    }
}

struct Settings {
    int32_t wallHeight;
    int32_t corridorWidening;
    int32_t blobWidth;
    int32_t blobHeight;
    bool solidBorder;
    bool tallWalls;
    bool decorationB;
    bool decorationC;
};

Settings ReadSettings(const TOrvMap& map) {
    return {map.tallWalls ? 2 : 1, map.corridorWidening, map.blobWidth,   map.blobHeight,
            map.solidBorder,       map.tallWalls,        map.decorationB, map.decorationC};
}

void GenerateUpper(TOrvMapLayer& layer, int32_t layoutType, const TGeneratorTiles& tiles,
                   const std::vector<TGenPoint>& points, const Settings& set) {
    const int32_t w = layer.Width(), h = layer.Height();
    layer.Fill();
    // Other layouts leave the upper layer at its fill value.
    if (layoutType != 3) return;
    TGenGrid marks(w, h, 0);
    // Marking the points keeps blocks from covering events and starting positions.
    for (const TGenPoint& p : points)
        marks.Set(p.x, p.y, 1);

    struct Group {
        int first;
        int32_t odds;
        bool on;
    };
    // Each group is four consecutive tiles laid out as a 2x2 block in the order of dx and dy, and
    // is tried at a cell with a chance of one in odds.
    const Group groups[3] = {{6, 32, true}, {10, 64, set.decorationB}, {14, 128, set.decorationC}};
    const int dx[4] = {0, 1, 0, 1}, dy[4] = {0, 0, 1, 1};
    const uint16_t fill = layer.fillValue;
    // The bounds are those of the block's top left cell. Stopping at h - 3 and w - 3 leaves the
    // last row and column free, since a block reaches one cell further.
    for (int32_t y = set.wallHeight; y <= h - 3; ++y)
        for (int32_t x = 1; x <= w - 3; ++x)
            for (const Group& g : groups) {
                // The draw comes before the occupancy test, so an enabled group uses one at every
                // cell whether or not it is taken. A disabled group uses none.
                if (!g.on || Random(g.odds) != 0 || marks.Get(x, y) != 0) continue;
                // A part equal to the fill value leaves its cell alone, so a marked cell there does not
                // block the block.
                bool fits = true;
                for (int i = 1; i < 4; ++i)
                    if (marks.Get(x + dx[i], y + dy[i]) != 0 && tiles[g.first + i] != fill) fits = false;
                if (!fits) continue;
                for (int i = 0; i < 4; ++i) {
                    uint16_t tile = tiles[g.first + i];
                    if (tile == fill && marks.Get(x + dx[i], y + dy[i]) != 0) continue;
                    layer.SetTile(x + dx[i], y + dy[i], tile);
                    marks.Set(x + dx[i], y + dy[i], tile);
                }
            }
}

void CarvePaths(TGenGrid& marks, const std::vector<TGenPoint>& points, int32_t floor) {
    if (points.empty()) return;
    // The next path starts where the last dig says, not at points[i]. A horizontal-first dig may
    // return a cell along its row, which makes the next path branch off the corridor.
    TGenPoint from = points[0];
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        TGenPoint to = points[i + 1];
        // Points on one row or column need no choice of bend, and the short-circuit then skips the
        // draw.
        if (from.x == to.x || from.y == to.y || Random(2) != 1)
            from = DigPathHorizontalFirst(marks, from, to, floor);
        else
            from = DigPathVerticalFirst(marks, from, to, floor);
    }
}

void CarveCaves(TGenGrid& marks, const std::vector<TGenPoint>& points, int32_t floor, const Settings& set) {
    // Caves need a grid of their own because each path must recognise cells claimed by the others,
    // which a single floor value could not show.
    TGenGrid cave(marks.Width(), marks.Height(), kCaveUnclaimed);
    for (size_t i = 0; i + 1 < points.size(); ++i)
        DigCavePath(cave, points[i], points[i + 1], kCavePathBase + static_cast<int32_t>(i), set.blobWidth,
                    set.blobHeight);
    // Blobs at the points come after all paths, so their cells do not count as crossings while the
    // paths are dug.
    for (size_t i = 0; i < points.size(); ++i)
        PaintBlob(cave, points[i], kCavePathBase + static_cast<int32_t>(i), set.blobWidth, set.blobHeight);
    for (int32_t y = 0; y < marks.Height(); ++y)
        for (int32_t x = 0; x < marks.Width(); ++x)
            marks.Set(x, y, cave.Get(x, y) != kCaveUnclaimed ? floor : 0);
}

void SetBorder(TGenGrid& marks, int32_t value) {
    const int32_t w = marks.Width(), h = marks.Height();
    for (int32_t y = 0; y < h; ++y) {
        marks.Set(0, y, value);
        marks.Set(w - 1, y, value);
    }
    for (int32_t x = 0; x < w; ++x) {
        marks.Set(x, 0, value);
        marks.Set(x, h - 1, value);
    }
}

void CarveGrid(TGenGrid& marks, const std::vector<TGenPoint>& points, int32_t floor, const Settings& set) {
    const int32_t w = marks.Width(), h = marks.Height();
    // A floor border stops the grid corridors, since their runs end at the first nonzero cell. It
    // is turned back into wall at the end.
    SetBorder(marks, floor);
    const int32_t hStep = 4;
    int32_t vStep;
    // Rows of corridors are spaced wider when walls are tall, to leave room for the second face
    // row.
    if (set.corridorWidening >= 1)
        vStep = set.tallWalls ? 6 : 5;
    else
        vStep = set.tallWalls ? 8 : 6;
    for (int32_t y = 1; y < h - 1; y += vStep) {
        DigGridCorridor(marks, {1, y}, 1, vStep, hStep, floor);
        // Integer division puts the right-hand start on the same four-cell spacing as the left
        // one: a width of 20 gives 17, in line with 1, 5, 9 and 13.
        DigGridCorridor(marks, {(w - 2) / 4 * 4 + 1, y}, 3, vStep, hStep, floor);
    }
    for (int32_t x = 1; x < w - 1; x += 4) {
        DigGridCorridor(marks, {x, 1}, 2, vStep, hStep, floor);
        DigGridCorridor(marks, {x, (h - 2) / 4 * 4 + 1}, 0, vStep, hStep, floor);
    }
    // The grid corridors stop at random, so direct paths are added to join the points.
    CarvePaths(marks, points, floor);
    SetBorder(marks, 0);
}

void PutMarked(TOrvMapLayer& layer, const TGenGrid& marks, const TAutoTileLinks& links) {
    for (int32_t y = 0; y < marks.Height(); ++y)
        for (int32_t x = 0; x < marks.Width(); ++x)
            if (int32_t mark = marks.Get(x, y); mark != 0) {
                // A mark is itself the tile id to draw, and 0 leaves the cell as it is.
                layer.drawingTile = static_cast<uint16_t>(mark);
                PutAutoTile(layer, x, y, links);
            }
}

// Draws the wall front above each floor cell that has wall over it. Decisions read the marks,
// which stay unchanged, so faces already drawn do not influence later columns or rows.
void DrawWallFaces(TOrvMapLayer& layer, const TGenGrid& marks, const TGeneratorTiles& tiles,
                   const Settings& set, const TAutoTileLinks& links) {
    for (int32_t y = 1; y < marks.Height(); ++y)
        for (int32_t x = 0; x < marks.Width(); ++x) {
            if (marks.Get(x, y) == 0) continue;
            uint16_t a = 0, b = 0;
            if (marks.Get(x, y - 1) == 0) {
                a = tiles[1];
                // A wall one row thick has floor behind it and no room for a top, so it is
                // replaced by floor.
                if (y >= 2 && marks.Get(x, y - 2) != 0) a = tiles[3];
            }
            if (set.tallWalls && y >= 2 && marks.Get(x, y - 1) == 0 && marks.Get(x, y - 2) == 0) {
                // Tall walls take two face rows. For floor at row 5 with wall at 4 and 3, row 4
                // gets tiles[1] and row 3 gets tiles[2]; if row 2 is floor as well, both rows
                // become floor instead.
                b = tiles[2];
                if (y >= 3 && marks.Get(x, y - 3) != 0) a = b = tiles[3];
            }
            if (a != 0) {
                layer.drawingTile = a;
                PutAutoTile(layer, x, y - 1, links);
                if (b != 0) {
                    layer.drawingTile = b;
                    PutAutoTile(layer, x, y - 2, links);
                }
            }
        }
}

void GenerateLower(TOrvMapLayer& layer, int32_t layoutType, const TGeneratorTiles& tiles,
                   const std::vector<TGenPoint>& points, const Settings& set, const TAutoTileLinks& links) {
    const int32_t w = layer.Width(), h = layer.Height();
    const int32_t floor = tiles[3];
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            layer.SetTile(x, y, tiles[0]);
    TGenGrid marks(w, h, 0);

    switch (layoutType) {
    case 0:
        CarvePaths(marks, points, floor);
        break;
    case 1:
        CarveCaves(marks, points, floor, set);
        break;
    case 2:
        CarveGrid(marks, points, floor, set);
        break;
    case 3:
        // One open room: the top wallHeight rows and the left column stay wall.
        for (int32_t y = set.wallHeight; y < h; ++y)
            for (int32_t x = 1; x < w; ++x)
                marks.Set(x, y, floor);
        break;
    default:
        break;
    }

    // The fill above stored plain ids, so every cell is put again to give it the shape that its
    // neighbours call for.
    layer.drawingTile = tiles[0];
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            PutAutoTile(layer, x, y, links);

    // Any positive setting widens by one cell, to the left and then upwards. The loops ascend so
    // that each cell copies a neighbour not yet changed: floor at x = 5 alone becomes 4 and 5,
    // while a descending loop would smear it across the row.
    if (set.corridorWidening > 0) {
        for (int32_t y = 1; y < h; ++y)
            for (int32_t x = 1; x < w - 1; ++x)
                if (int32_t right = marks.Get(x + 1, y); right != 0) marks.Set(x, y, right);
        for (int32_t y = 1; y < h - 1; ++y)
            for (int32_t x = 1; x < w; ++x)
                if (int32_t below = marks.Get(x, y + 1); below != 0) marks.Set(x, y, below);
    }
    for (const TGenPoint& p : points)
        for (const Neighbour& n : kNeighbours)
            marks.Set(int64_t{p.x} + n.dx, int64_t{p.y} + n.dy, floor);
    if (set.solidBorder) SetBorder(marks, 0);
    // The points are restored after the border is closed, so one that lies on the edge remains
    // floor.
    for (const TGenPoint& p : points)
        marks.Set(p.x, p.y, floor);

    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (marks.Get(x, y) == floor) {
                // Of 16 outcomes, three give tiles[4], one gives tiles[5] and twelve keep the
                // floor. This comes after the shape of the floor is final, so widening cannot copy
                // a variant.
                int32_t r = Random(16);
                if (r >= 1 && r <= 3)
                    marks.Set(x, y, tiles[4]);
                else if (r == 4)
                    marks.Set(x, y, tiles[5]);
            }
    PutMarked(layer, marks, links);
    DrawWallFaces(layer, marks, tiles, set, links);
}

} // namespace

uint8_t NormalAutoTileMask(uint8_t mask) {
    return Normalize(mask);
}

int AutoTileShapeOfMask(uint8_t mask) {
    return kShapeOfMask[mask];
}

uint8_t AutoTileMaskOfShape(int shape) {
    return shape >= 0 && shape < 47 ? kShapeMasks[shape] : 0;
}

// A link makes neighbours of one kind count as belonging to another, with -1 for none. It works
// one way: linking k to a kind removes that kind's border against k, not the border k draws
// against it.
TAutoTileLinks::TAutoTileLinks() {
    for (int kind = 0; kind < 18; ++kind)
        linked_[kind] = kind < 6 ? 0 : -1;
}

void TAutoTileLinks::Set(int kind, int32_t linked) {
    if (kind >= 0 && kind < 18) linked_[kind] = linked;
}

int32_t TAutoTileLinks::Get(int kind) const {
    return kind >= 0 && kind < 18 ? linked_[kind] : -1;
}

// Recomputes the shape of one cell from its eight neighbours, but only for the directions whose
// bits are set in mask. The other bits are decoded from the shape in tileId, so borders on sides
// not affected by an edit survive.
void UpdateAutoTile(TOrvMapLayer& layer, int32_t x, int32_t y, int32_t tileId, uint8_t mask,
                    const TAutoTileLinks& links) {
    if (x < 0 || x >= layer.Width() || y < 0 || y >= layer.Height()) return;
    if (tileId < 0 || tileId > 0xFFFF) return;
    if (tileId < 5000 && tileId % 50 == 49) tileId -= 49;
    const int kind = TileIdToTileKind(tileId);
    // Water corner codes are added in steps of 50, so the remainder drops them and leaves the
    // shape alone.
    const uint8_t kept = tileId < 5000 ? AutoTileMaskOfShape(tileId % 50) : 0;

    int kinds[8];
    uint8_t different = 0;
    // Away from the edges every neighbour is a cell of the layer, without wrapping.
    const bool inside = x >= 1 && y >= 1 && x + 1 < layer.Width() && y + 1 < layer.Height();
    const uint16_t* centre = layer.Cells() + static_cast<size_t>(y) * static_cast<size_t>(layer.Width()) + x;
    for (int i = 0; i < 8; ++i) {
        const Neighbour& n = kNeighbours[i];
        int k = inside ? TileIdToTileKind(centre[n.dy * layer.Width() + n.dx])
                       : TileKindAt(layer, x + n.dx, y + n.dy);
        kinds[i] = k;
        // A border needs a neighbour with a kind, different and not linked to this one. Two kinds
        // below 6 never border each other; where they meet, the water corner code does the work.
        if (k != -1 && k != kind && links.Get(k) != kind && (kind >= 6 || k >= 6)) different |= n.bit;
    }
    // With kept 1, mask 4 and different 6, only bit 4 is taken from the neighbours and bit 1
    // stays, giving 5.
    const uint8_t newMask = static_cast<uint8_t>((different & mask) | (kept & ~mask));
    int32_t newId = TileKindToTileId(kind);
    if (newId < 5000) newId += AutoTileShapeOfMask(newMask);
    if (kind < 3) newId += 50 * WaterCornerCode(kind, kinds, newMask);
    if (newId != *centre) layer.SetTile(x, y, static_cast<uint16_t>(newId));
}

void UpdateAutoTileWrapped(TOrvMapLayer& layer, int32_t x, int32_t y, int32_t tileId, uint8_t mask,
                           const TAutoTileLinks& links) {
    // WrapCoord divides by the size, so empty layers must leave first. An axis that does not loop
    // keeps its coordinate and is bounds-checked by UpdateAutoTile.
    if (layer.Width() <= 0 || layer.Height() <= 0) return;
    if (layer.loopsHorizontally) x = static_cast<int32_t>(WrapCoord(x, layer.Width()));
    if (layer.loopsVertically) y = static_cast<int32_t>(WrapCoord(y, layer.Height()));
    UpdateAutoTile(layer, x, y, tileId, mask, links);
}

// Places layer.drawingTile and refreshes the cells around it. A position one step outside a layer
// that does not loop is still accepted, because some of its neighbours lie inside.
void PutAutoTile(TOrvMapLayer& layer, int32_t x, int32_t y, const TAutoTileLinks& links) {
    const int32_t w = layer.Width(), h = layer.Height();
    if (w <= 0 || h <= 0) return;
    // Brings the cell into reach of its neighbours' offsets; farther cells touch nothing.
    if (layer.loopsHorizontally)
        x = static_cast<int32_t>(WrapCoord(x, w));
    else if (x < -1 || x > w)
        return;
    if (layer.loopsVertically)
        y = static_cast<int32_t>(WrapCoord(y, h));
    else if (y < -1 || y > h)
        return;

    // The cell itself goes first with all bits recomputed, since the neighbours then read its new
    // kind from the layer.
    UpdateAutoTileWrapped(layer, x, y, layer.drawingTile, 255, links);
    // Each mask covers just the part of the neighbour that touches the placed cell: one corner for
    // a diagonal neighbour, an edge and its two corners for the others.
    static constexpr struct {
        int dx, dy;
        uint8_t mask;
    } kFacing[8] = {{-1, -1, 4}, {0, -1, 140}, {1, -1, 8}, {-1, 0, 70},
                    {1, 0, 25},  {-1, 1, 2},   {0, 1, 35}, {1, 1, 1}};
    // Away from the edges the neighbours are read from the cells, without wrapping.
    const bool inside = x >= 1 && y >= 1 && x + 1 < w && y + 1 < h;
    // Near the edges the offset is 0 and the pointer goes unread, which avoids forming an address
    // outside the cells.
    const uint16_t* centre =
        layer.Cells() + (inside ? static_cast<size_t>(y) * static_cast<size_t>(w) + x : 0);
    for (const auto& f : kFacing) {
        const int32_t tile = inside ? centre[f.dy * w + f.dx] : layer.GetTile(x + f.dx, y + f.dy);
        UpdateAutoTileWrapped(layer, x + f.dx, y + f.dy, tile, f.mask, links);
    }
}

// The generator uses slot 0 as wall, 1 and 2 as lower and upper wall face, 3 as floor, 4 and 5 as
// floor variants, and 6 to 17 as three blocks of four tiles.
TGeneratorTiles GetGeneratorTiles(const TOrvMap& map) {
    TGeneratorTiles tiles{};
    for (int n = 0; n < 18; ++n)
        tiles[n] = map.GetGeneratorTile(n);
    return tiles;
}

// Negative sizes become 0, giving a grid where every read returns the outside value and every
// write is ignored.
TGenGrid::TGenGrid(int32_t width, int32_t height, int32_t fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      cells_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill) {}

int32_t TGenGrid::Get(int64_t x, int64_t y, int32_t outside) const {
    if (!Inside(x, y)) return outside;
    return cells_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void TGenGrid::Set(int64_t x, int64_t y, int32_t value) {
    if (Inside(x, y))
        cells_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = value;
}

// Returns the shuffled points that the layouts connect and keep open: events first, then the
// party, three starting positions and random fillers.
std::vector<TGenPoint> GeneratorPoints(const TOrvMapLayer& layer, const TOrvMapTree& tree,
                                       const TOrvEvent& events, int32_t partyX, int32_t partyY) {
    const int32_t w = layer.Width(), h = layer.Height();
    const int32_t e = events.Count();
    // The extra 5 guarantees the party slot at e, the starting positions at e + 1 to e + 3 and one
    // random point. Three events on a 100 by 100 layer give 3 + 2 + 5 = 10 points.
    const size_t n = static_cast<size_t>(e) + static_cast<size_t>((int64_t{w} + h) / 100) + 5;
    std::vector<TGenPoint> points(n);
    for (int32_t i = 0; i < e; ++i) {
        const TOrvEventItem& event = events.Items(i);
        TGenPoint p{event.x, event.y};
        // Events on the outermost row or column are moved one cell inwards, which keeps paths
        // leading to them off the border.
        if (p.x == 0)
            p.x = 1;
        else if (p.x == w - 1)
            p.x = w - 2;
        if (p.y == 0)
            p.y = 1;
        else if (p.y == h - 1)
            p.y = h - 2;
        points[static_cast<size_t>(i)] = p;
    }
    // Layers too small for the draws' ranges keep the random points on their last row or column.
    for (size_t i = static_cast<size_t>(e); i < n; ++i) {
        // Every slot after the events is drawn, even those overwritten below, so the number of
        // draws here does not depend on which starting positions are on this map.
        int32_t x = 1 + Random(w - 2);
        int32_t y = 2 + Random(h - 3);
        points[i] = {std::max(std::min(x, w - 1), 0), std::max(std::min(y, h - 1), 0)};
    }
    const int32_t mapId = layer.map ? layer.map->id : 0;
    for (int kind = 1; kind <= 3; ++kind)
        if (tree.startPositions.GetMap(kind) == mapId)
            points[static_cast<size_t>(e + kind)] = {tree.startPositions.GetX(kind),
                                                     tree.startPositions.GetY(kind)};
    // A negative partyX means that there is no party position to include.
    if (partyX >= 0) points[static_cast<size_t>(e)] = {partyX, partyY};
    const int32_t count = static_cast<int32_t>(std::min<size_t>(n, INT32_MAX));
    // Paths join consecutive points, so the shuffle decides which places get connected directly.
    for (int32_t i = 0; i < count; ++i)
        std::swap(points[static_cast<size_t>(i)], points[static_cast<size_t>(Random(count))]);
    return points;
}

// The row always runs at the height of the left point and the column at the x of the right one,
// whichever of them is the start. From (2,3) to (8,6) it marks row 3 from 2 to 8, then column 8
// from 3 to 6. The result is the target or a randomly chosen cell of the row.
TGenPoint DigPathHorizontalFirst(TGenGrid& grid, TGenPoint from, TGenPoint to, int32_t value) {
    TGenPoint result = to;
    if (from.x < to.x) {
        MarkRowWithDraws(grid, from.y, from.x, to.x, value, result);
        MarkColumn(grid, to.x, from.y, to.y, value);
    } else {
        MarkRowWithDraws(grid, to.y, to.x, from.x, value, result);
        MarkColumn(grid, from.x, from.y, to.y, value);
    }
    return result;
}

// The mirror of the horizontal-first bend: the column stands at the left point and the row lies at
// the height of the right one. For (2,3) and (8,6) that is column 2 and row 6.
TGenPoint DigPathVerticalFirst(TGenGrid& grid, TGenPoint from, TGenPoint to, int32_t value) {
    if (from.x < to.x) {
        MarkRow(grid, to.y, from.x, to.x, value);
        MarkColumn(grid, from.x, from.y, to.y, value);
    } else {
        MarkRow(grid, from.y, to.x, from.x, value);
        MarkColumn(grid, to.x, from.y, to.y, value);
    }
    return to;
}

// Walks along the starting row, then along the target column, leaving out the target itself. From
// (2,3) to (5,5) it claims (2,3), (3,3), (4,3), (5,3) and (5,4). CarveCaves covers the target with
// its own blob.
void DigCavePath(TGenGrid& grid, TGenPoint from, TGenPoint to, int32_t value, int32_t blobWidth,
                 int32_t blobHeight) {
    if (from.y >= 0 && from.y < grid.Height())
        WalkClipped(from.x, to.x, grid.Width(),
                    [&](int64_t x) { ClaimCaveCell(grid, x, from.y, value, blobWidth, blobHeight); });
    if (to.x >= 0 && to.x < grid.Width())
        WalkClipped(from.y, to.y, grid.Height(),
                    [&](int64_t y) { ClaimCaveCell(grid, to.x, y, value, blobWidth, blobHeight); });
}

void PaintBlob(TGenGrid& grid, TGenPoint at, int32_t value, int32_t blobWidth, int32_t blobHeight) {
    // Each side grows by 0 or 1 on its own draw, so a blobWidth of 4 spans 5 to 7 cells before
    // clipping.
    const int64_t hw = blobWidth / 2, hh = blobHeight / 2;
    const int64_t left = std::max<int64_t>(0, at.x - (Random(2) + hw));
    const int64_t top = std::max<int64_t>(0, at.y - (Random(2) + hh));
    const int64_t right = std::min<int64_t>(int64_t{at.x} + Random(2) + hw, int64_t{grid.Width()} - 1);
    const int64_t bottom = std::min<int64_t>(int64_t{at.y} + Random(2) + hh, int64_t{grid.Height()} - 1);
    for (int64_t y = top; y <= bottom; ++y)
        for (int64_t x = left; x <= right; ++x)
            grid.Set(x, y, value);
}

// The end x1 is left unmarked, because the next run of a corridor starts there and would otherwise
// find its first cell taken. On failure the cells marked so far remain.
bool FillFreeRowRun(TGenGrid& grid, int32_t y, int32_t x0, int32_t x1, int32_t value) {
    const int64_t step = x0 < x1 ? 1 : -1;
    for (int64_t x = x0; x != x1; x += step) {
        if (!grid.Inside(x, y) || grid.Get(x, y) != 0) return false;
        grid.Set(x, y, value);
    }
    return true;
}

bool FillFreeColumnRun(TGenGrid& grid, int32_t x, int32_t y0, int32_t y1, int32_t value) {
    const int64_t step = y0 < y1 ? 1 : -1;
    for (int64_t y = y0; y != y1; y += step) {
        if (!grid.Inside(x, y) || grid.Get(x, y) != 0) return false;
        grid.Set(x, y, value);
    }
    return true;
}

void DigGridCorridor(TGenGrid& grid, TGenPoint start, int direction, int32_t verticalStep,
                     int32_t horizontalStep, int32_t value) {
    // Directions are 0 up, 1 right, 2 down and 3 left. The double remainder brings negative values
    // into range, so -1 becomes 3.
    const int d0 = ((direction % 4) + 4) % 4;
    int back = (d0 + 2) % 4;
    int64_t x = start.x, y = start.y;
    // Each run marks at least one new cell, unless the value is 0 and nothing gets marked.
    const int64_t maxRuns = int64_t{grid.Width()} * grid.Height() + 1;
    for (int64_t run = 0; run < maxRuns; ++run) {
        int d = Random(8);
        // Draws 4 to 7 stand for the original direction, which biases the corridor towards it.
        if (d > 3) d = d0;
        if (d == back) d = (d + 1) % 4;
        // A corridor is begun only if the first draw keeps its direction, which five of the eight
        // values do. The rest of the starts stay closed, so the grid has gaps.
        if (run == 0 && d != d0) return;
        back = (d + 2) % 4;
        // A run whose end leaves the coordinate range would meet the edge of the grid first.
        int64_t nx = x, ny = y;
        if (d == 0) ny = y - verticalStep;
        if (d == 1) nx = x + horizontalStep;
        if (d == 2) ny = y + verticalStep;
        if (d == 3) nx = x - horizontalStep;
        if (nx < INT32_MIN || nx > INT32_MAX || ny < INT32_MIN || ny > INT32_MAX) return;
        bool free = d == 0 || d == 2
                        ? FillFreeColumnRun(grid, static_cast<int32_t>(x), static_cast<int32_t>(y),
                                            static_cast<int32_t>(ny), value)
                        : FillFreeRowRun(grid, static_cast<int32_t>(y), static_cast<int32_t>(x),
                                         static_cast<int32_t>(nx), value);
        x = nx;
        y = ny;
        if (!free) return;
    }
}

void SetGridCell(TGenGrid& grid, int32_t x, int32_t y, int32_t value) {
    grid.Set(x, y, value);
}

void Generate(TOrvMapLayer& layer, int role, int32_t layoutType, const TGeneratorTiles& tiles,
              const TOrvMapTree& tree, const TOrvEvent& events, int32_t partyX, int32_t partyY,
              const TAutoTileLinks& links) {
    if (!layer.map || layer.Width() <= 0 || layer.Height() <= 0) return;
    const Settings set = ReadSettings(*layer.map);
    TGeneratorTiles t = tiles;
    // A variant that is switched off becomes plain floor here, so GenerateLower makes the same
    // draws either way.
    if (!layer.map->floorVariant1) t[4] = t[3];
    if (!layer.map->floorVariant2) t[5] = t[3];
    // Points are drawn anew on each call, so the random ones differ between two layers unless the
    // generator is seeded again in between.
    const std::vector<TGenPoint> points = GeneratorPoints(layer, tree, events, partyX, partyY);
    if (role == kGenerateUpper)
        GenerateUpper(layer, layoutType, t, points, set);
    else
        GenerateLower(layer, layoutType, t, points, set, links);
}
