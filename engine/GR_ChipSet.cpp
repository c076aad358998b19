/*
 * Draws map tiles from one chip-set sheet, turning a tile id and an animation phase into source
 * rectangles. The constructor fixes where each tile lies; LoadGraphic then has Analyse work out
 * which slots are clear, solid or linked, and those flags answer the queries and let empty tiles
 * be skipped. DrawTile first asks DrawsNothing, then sends the id one of three ways: water built
 * from quarters, terrain built from quarters, or a whole 16x16 tile. Positions are held in units
 * of 8 pixels, half a tile.
 */
#include "engine/GR_ChipSet.h"

#include "database/MapEditUtils.h"
#include "database/OD_ChipSet.h"
#include "engine/HelperUtils.h"
#include "engine/RuntimeData.h"

namespace {

// Shapes per autotile kind: ids step by 50 from one animated or terrain kind to the next, and
// tileId % 50 gives the shape since the ranges start at multiples of 50.
constexpr int kShapes = 50;
// Lower slots run in one sequence: 0 to 2 water, 3 to 5 animated, 6 to 17 terrain and from 18 the
// plain tiles.
constexpr int kFirstTerrain = 6;
constexpr int kLastTerrain = 17;
constexpr int kFirstPlain = 18;
constexpr int kPlainTiles = 144;
constexpr int kAnimatedTiles = 3;
constexpr int kTerrainKinds = 12;

// Origins of the autotile kinds 0..17.
constexpr TTileOrigin kKindOrigins[18] = {
    {0, 0},  {0, 0},  {0, 0},  {6, 8},  {8, 8},  {10, 8},  {0, 16},  {6, 16},  {0, 24},
    {6, 24}, {12, 0}, {18, 0}, {12, 8}, {18, 8}, {12, 16}, {18, 16}, {12, 24}, {18, 24},
};

// Shallow water (kind 0); kinds 1 and 2 are derived from it.
constexpr TQuarters kWaterQuarters[kShapes] = {
    {{{0, 8}, {1, 8}, {0, 9}, {1, 9}}}, // 0
    {{{0, 6}, {1, 8}, {0, 9}, {1, 9}}}, // 1
    {{{0, 8}, {1, 6}, {0, 9}, {1, 9}}}, // 2
    {{{0, 6}, {1, 6}, {0, 9}, {1, 9}}}, // 3
    {{{0, 8}, {1, 8}, {0, 9}, {1, 7}}}, // 4
    {{{0, 6}, {1, 8}, {0, 9}, {1, 7}}}, // 5
    {{{0, 8}, {1, 6}, {0, 9}, {1, 7}}}, // 6
    {{{0, 6}, {1, 6}, {0, 9}, {1, 7}}}, // 7
    {{{0, 8}, {1, 8}, {0, 7}, {1, 9}}}, // 8
    {{{0, 6}, {1, 8}, {0, 7}, {1, 9}}}, // 9
    {{{0, 8}, {1, 6}, {0, 7}, {1, 9}}}, // 10
    {{{0, 6}, {1, 6}, {0, 7}, {1, 9}}}, // 11
    {{{0, 8}, {1, 8}, {0, 7}, {1, 7}}}, // 12
    {{{0, 6}, {1, 8}, {0, 7}, {1, 7}}}, // 13
    {{{0, 8}, {1, 6}, {0, 7}, {1, 7}}}, // 14
    {{{0, 6}, {1, 6}, {0, 7}, {1, 7}}}, // 15
    {{{0, 2}, {1, 8}, {0, 3}, {1, 9}}}, // 16
    {{{0, 2}, {1, 6}, {0, 3}, {1, 9}}}, // 17
    {{{0, 2}, {1, 8}, {0, 3}, {1, 7}}}, // 18
    {{{0, 2}, {1, 6}, {0, 3}, {1, 7}}}, // 19
    {{{0, 4}, {1, 4}, {0, 9}, {1, 9}}}, // 20
    {{{0, 4}, {1, 4}, {0, 9}, {1, 7}}}, // 21
    {{{0, 4}, {1, 4}, {0, 7}, {1, 9}}}, // 22
    {{{0, 4}, {1, 4}, {0, 7}, {1, 7}}}, // 23
    {{{0, 8}, {1, 2}, {0, 9}, {1, 3}}}, // 24
    {{{0, 8}, {1, 2}, {0, 7}, {1, 3}}}, // 25
    {{{0, 6}, {1, 2}, {0, 9}, {1, 3}}}, // 26
    {{{0, 6}, {1, 2}, {0, 7}, {1, 3}}}, // 27
    {{{0, 8}, {1, 8}, {0, 5}, {1, 5}}}, // 28
    {{{0, 6}, {1, 8}, {0, 5}, {1, 5}}}, // 29
    {{{0, 8}, {1, 6}, {0, 5}, {1, 5}}}, // 30
    {{{0, 6}, {1, 6}, {0, 5}, {1, 5}}}, // 31
    {{{0, 2}, {1, 2}, {0, 3}, {1, 3}}}, // 32
    {{{0, 4}, {1, 4}, {0, 5}, {1, 5}}}, // 33
    {{{0, 0}, {1, 4}, {0, 3}, {1, 9}}}, // 34
    {{{0, 0}, {1, 4}, {0, 3}, {1, 7}}}, // 35
    {{{0, 4}, {1, 0}, {0, 9}, {1, 3}}}, // 36
    {{{0, 4}, {1, 0}, {0, 7}, {1, 3}}}, // 37
    {{{0, 8}, {1, 2}, {0, 5}, {1, 1}}}, // 38
    {{{0, 6}, {1, 2}, {0, 5}, {1, 1}}}, // 39
    {{{0, 2}, {1, 8}, {0, 1}, {1, 5}}}, // 40
    {{{0, 2}, {1, 6}, {0, 1}, {1, 5}}}, // 41
    {{{0, 0}, {1, 0}, {0, 3}, {1, 3}}}, // 42
    {{{0, 0}, {1, 4}, {0, 1}, {1, 5}}}, // 43
    {{{0, 2}, {1, 2}, {0, 1}, {1, 1}}}, // 44
    {{{0, 4}, {1, 0}, {0, 5}, {1, 1}}}, // 45
    {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}, // 46
    {{{0, 8}, {1, 8}, {0, 9}, {1, 9}}}, // 47
    {{{0, 8}, {1, 8}, {0, 9}, {1, 9}}}, // 48
    {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}, // 49
};

// Quarters go top left, top right, bottom left, bottom right, as column and row from the kind's
// origin. Shape 1 is shape 0 with its top left quarter taken from (4, 0) instead. Shapes 47 and 48
// repeat shape 0.
constexpr TQuarters kTerrainQuarters[kShapes] = {
    {{{2, 4}, {3, 4}, {2, 5}, {3, 5}}}, // 0
    {{{4, 0}, {3, 4}, {2, 5}, {3, 5}}}, // 1
    {{{2, 4}, {5, 0}, {2, 5}, {3, 5}}}, // 2
    {{{4, 0}, {5, 0}, {2, 5}, {3, 5}}}, // 3
    {{{2, 4}, {3, 4}, {2, 5}, {5, 1}}}, // 4
    {{{4, 0}, {3, 4}, {2, 5}, {5, 1}}}, // 5
    {{{2, 4}, {5, 0}, {2, 5}, {5, 1}}}, // 6
    {{{4, 0}, {5, 0}, {2, 5}, {5, 1}}}, // 7
    {{{2, 4}, {3, 4}, {4, 1}, {3, 5}}}, // 8
    {{{4, 0}, {3, 4}, {4, 1}, {3, 5}}}, // 9
    {{{2, 4}, {5, 0}, {4, 1}, {3, 5}}}, // 10
    {{{4, 0}, {5, 0}, {4, 1}, {3, 5}}}, // 11
    {{{2, 4}, {3, 4}, {4, 1}, {5, 1}}}, // 12
    {{{4, 0}, {3, 4}, {4, 1}, {5, 1}}}, // 13
    {{{2, 4}, {5, 0}, {4, 1}, {5, 1}}}, // 14
    {{{4, 0}, {5, 0}, {4, 1}, {5, 1}}}, // 15
    {{{0, 4}, {1, 4}, {0, 5}, {1, 5}}}, // 16
    {{{0, 4}, {5, 0}, {0, 5}, {1, 5}}}, // 17
    {{{0, 4}, {1, 4}, {0, 5}, {5, 1}}}, // 18
    {{{0, 4}, {5, 0}, {0, 5}, {5, 1}}}, // 19
    {{{2, 2}, {3, 2}, {2, 3}, {3, 3}}}, // 20
    {{{2, 2}, {3, 2}, {2, 3}, {5, 1}}}, // 21
    {{{2, 2}, {3, 2}, {4, 1}, {3, 3}}}, // 22
    {{{2, 2}, {3, 2}, {4, 1}, {5, 1}}}, // 23
    {{{4, 4}, {5, 4}, {4, 5}, {5, 5}}}, // 24
    {{{4, 4}, {5, 4}, {4, 1}, {5, 5}}}, // 25
    {{{4, 0}, {5, 4}, {4, 5}, {5, 5}}}, // 26
    {{{4, 0}, {5, 4}, {4, 1}, {5, 5}}}, // 27
    {{{2, 6}, {3, 6}, {2, 7}, {3, 7}}}, // 28
    {{{4, 0}, {3, 6}, {2, 7}, {3, 7}}}, // 29
    {{{2, 6}, {5, 0}, {2, 7}, {3, 7}}}, // 30
    {{{4, 0}, {5, 0}, {2, 7}, {3, 7}}}, // 31
    {{{0, 4}, {5, 4}, {0, 5}, {5, 5}}}, // 32
    {{{2, 2}, {3, 2}, {2, 7}, {3, 7}}}, // 33
    {{{0, 2}, {1, 2}, {0, 3}, {1, 3}}}, // 34
    {{{0, 2}, {1, 2}, {0, 3}, {5, 1}}}, // 35
    {{{4, 2}, {5, 2}, {4, 3}, {5, 3}}}, // 36
    {{{4, 2}, {5, 2}, {4, 1}, {5, 3}}}, // 37
    {{{4, 6}, {5, 6}, {4, 7}, {5, 7}}}, // 38
    {{{4, 0}, {5, 6}, {4, 7}, {5, 7}}}, // 39
    {{{0, 6}, {1, 6}, {0, 7}, {1, 7}}}, // 40
    {{{0, 6}, {5, 0}, {0, 7}, {1, 7}}}, // 41
    {{{0, 2}, {5, 2}, {0, 3}, {5, 3}}}, // 42
    {{{0, 2}, {1, 2}, {0, 7}, {1, 7}}}, // 43
    {{{0, 6}, {5, 6}, {0, 7}, {5, 7}}}, // 44
    {{{4, 2}, {5, 2}, {4, 7}, {5, 7}}}, // 45
    {{{0, 2}, {5, 2}, {0, 7}, {5, 7}}}, // 46
    {{{2, 4}, {3, 4}, {2, 5}, {3, 5}}}, // 47
    {{{2, 4}, {3, 4}, {2, 5}, {3, 5}}}, // 48
    {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}, // 49
};

// These replace single water quarters in DrawWater; the second set serves kind 2.
constexpr TQuarters kWaterCorners = {{{0, 10}, {1, 10}, {0, 11}, {1, 11}}};
constexpr TQuarters kDeepWaterCorners = {{{0, 12}, {1, 12}, {0, 13}, {1, 13}}};

TQuarters WaterQuarters(int kind, int shape) {
    TQuarters q = kWaterQuarters[shape];
    // Kind 1 reads rows 0 to 7 from a second set 48 pixels to the right and shares rows 8 and 9
    // with kind 0. Shape 1 thus takes its first quarter from (6, 6) instead of (0, 6).
    if (kind == 1) {
        for (TQuarter& p : q)
            if (p.row < 8) p.column += 6;
    } else if (kind == 2) {
        // Kind 2 keeps kind 0's pieces above row 8 and only swaps rows 8 and 9 for 14 and 15.
        // Shape 49 uses neither row, so it is answered separately.
        if (shape == 49) return kDeepWaterCorners;
        for (TQuarter& p : q)
            if (p.row == 8 || p.row == 9) p.row += 6;
    }
    return q;
}

// Tiles run six to a row and 16 rows to a block. Tile 95 ends the first block at (34, 30) and tile
// 96 starts the next at (36, 0).
TTileOrigin PlainLowerOrigin(int k) {
    return {static_cast<uint8_t>((k / 96) * 12 + (k % 6) * 2 + 24), static_cast<uint8_t>(((k % 96) / 6) * 2)};
}

// The upper tiles carry on where the plain lower ones stop, 48 places into the second block: tile
// 0 lies at (36, 16), and tile 48 opens the next block at (48, 0).
TTileOrigin UpperOrigin(int k) {
    return {static_cast<uint8_t>(((k + 48) / 96) * 12 + (k % 6) * 2 + 36),
            static_cast<uint8_t>((((k + 48) % 96) / 6) * 2)};
}

TRect AreaAt(TTileOrigin origin, int32_t dx, int32_t width, int32_t height) {
    return Bounds(origin.column * 8 + dx, origin.row * 8, width, height);
}

// Non-negative even for a frame counter that has wrapped.
int32_t PositiveMod(int32_t value, int32_t n) {
    // C++ division truncates toward zero, so -1 % 4 is -1; adding n makes it 3.
    const int32_t m = value % n;
    return m < 0 ? m + n : m;
}

} // namespace

TRect QuarterTileRect(int32_t column, int32_t row, TQuarter offset) {
    return Bounds((column + offset.column) * 8, (row + offset.row) * 8, 8, 8);
}

TRect WholeTileRect(int32_t column, int32_t row, TQuarter offset) {
    return Bounds((column + offset.column) * 8, (row + offset.row) * 8, 16, 16);
}

TOrvChipSetGraphic::TOrvChipSetGraphic() {
    sheet_.SetSize(SheetWidth, SheetHeight);
    sheet_.Clear();
    // Origins depend on the sheet's layout, not on its picture, so loading another graphic leaves
    // them alone.
    for (int kind = 0; kind < kFirstPlain; ++kind)
        lower_[kind].origin = kKindOrigins[kind];
    for (int k = 0; k < kPlainTiles; ++k) {
        lower_[kFirstPlain + k].origin = PlainLowerOrigin(k);
        upper_[k].origin = UpperOrigin(k);
    }
}

void TOrvChipSetGraphic::SetChipSet(const TOrvChipSetItem* chipSet) {
    // Kept but not owned: WaterStep reads the record whenever water is drawn, so it must outlive
    // its use here.
    chipSet_ = chipSet;
    LoadGraphic(chipSet ? chipSet->graphicFile : std::string());
}

void TOrvChipSetGraphic::LoadGraphic(const std::string& name) {
    if (name == fileName_) return;
    fileName_ = name;
    sheet_.Clear();
    sheet_.LoadFromFile(FindAssetFile(name, "ChipSet", ImageExtensions), true);
    Analyse();
}

void TOrvChipSetGraphic::Analyse() {
    // The water kinds share pieces, so one test over both areas covers all three kinds and every
    // step of their animation.
    const bool waterSolid =
        sheet_.IsAreaSolid(Bounds(0, 0, 96, 64)) && sheet_.IsAreaSolid(Bounds(0, 64, 48, 64));
    for (int kind = 0; kind < 3; ++kind)
        lower_[kind].solid = waterSolid;
    // Each animated tile is a column of four 16x16 pictures.
    for (int i = 0; i < kAnimatedTiles; ++i)
        lower_[3 + i].solid = sheet_.IsAreaSolid(Bounds(48 + 16 * i, 64, 16, 64));

    for (int i = kFirstTerrain; i <= kLastTerrain; ++i) {
        TLowerSlot& slot = lower_[i];
        // A kind whose piece right of its corner shows another kind's corner joins that kind.
        const TRect probe = AreaAt(slot.origin, 16, 16, 16);
        // The first match in slot order wins, and -1 means no link. No shape in kTerrainQuarters
        // takes the probed piece, so a mark there is not drawn as terrain.
        slot.linked = -1;
        for (int j = kFirstTerrain; j <= kLastTerrain; ++j) {
            if (sheet_.SameArea(AreaAt(lower_[j].origin, 0, 16, 16), probe)) {
                slot.linked = j;
                break;
            }
        }
        slot.solid = sheet_.IsAreaSolid(AreaAt(slot.origin, 0, 48, 64));
    }

    for (int s = kFirstPlain; s < LowerSlots; ++s) {
        const TRect r = AreaAt(lower_[s].origin, 0, 16, 16);
        lower_[s].clear = sheet_.IsAreaClear(r);
        lower_[s].solid = sheet_.IsAreaSolid(r);
    }
    for (TUpperSlot& slot : upper_)
        slot.clear = sheet_.IsAreaClear(AreaAt(slot.origin, 0, 16, 16));
}

void TOrvChipSetGraphic::SetTransparent(bool transparent) {
    sheet_.Transparent = transparent;
}

void TOrvChipSetGraphic::SetTransparency(int32_t level) {
    sheet_.Opacity = 255 - 30 * level;
}

int32_t TOrvChipSetGraphic::GetLinkedAutoTile(int kind) const {
    if (kind < 0 || kind > kLastTerrain) return -1;
    return lower_[kind].linked;
}

TAutoTileLinks TOrvChipSetGraphic::GetAutoTileLinks() const {
    TAutoTileLinks links;
    for (int kind = 0; kind <= kLastTerrain; ++kind)
        links.Set(kind, GetLinkedAutoTile(kind));
    return links;
}

bool TOrvChipSetGraphic::IsTileOpaque(int32_t tileId) const {
    // Ids between the ranges name no tile; they must not reach into the neighbouring kinds' slots.
    int slot;
    if (tileId < 0)
        return false;
    else if (tileId < 3000)
        slot = tileId / 1000;
    else if (tileId < 3000 + kAnimatedTiles * kShapes)
        slot = (tileId - 3000) / kShapes + 3;
    else if (tileId < 4000)
        return false;
    else if (tileId < 4000 + kTerrainKinds * kShapes)
        slot = (tileId - 4000) / kShapes + kFirstTerrain;
    else if (tileId < 5000)
        return false;
    else if (tileId < 5000 + kPlainTiles)
        slot = tileId - 5000 + kFirstPlain;
    else
        return false;
    // Id 4125 gives 125 / 50 + 6, slot 8; id 5010 gives slot 28. Upper tiles never count as
    // opaque.
    return lower_[slot].solid;
}

int32_t TOrvChipSetGraphic::WaterStep(int32_t phase) const {
    const bool fast = chipSet_ && chipSet_->waterSpeed != 0;
    const bool pingPong = !chipSet_ || chipSet_->waterOrder == 0;
    // Slow water changes every 24 phases and fast every 12. Phase 80 on slow water gives 3, which
    // is step 1 when going back and forth (0, 1, 2, 1) but step 0 in the plain cycle.
    const int32_t f = phase / (fast ? 12 : 24);
    if (!pingPong) return PositiveMod(f, 3);
    const int32_t step = PositiveMod(f, 4);
    return step == 3 ? 1 : step;
}

int32_t TOrvChipSetGraphic::AnimatedStep(int32_t phase) {
    return PositiveMod(phase / 6, 4);
}

int32_t TOrvChipSetGraphic::AnimationFrame(int32_t phase) const {
    // Packs both steps into 0 to 11, so phases with equal results draw every tile alike. Phase 80
    // with slow back-and-forth water gives 1 * 4 + 1 = 5.
    return WaterStep(phase) * 4 + AnimatedStep(phase);
}

bool TOrvChipSetGraphic::DrawsNothing(int32_t tileId) const {
    if (tileId < 0) return true;
    if (tileId < 3000 + kAnimatedTiles * kShapes) return false;
    if (tileId < 4000) return true;
    if (tileId < 4000 + kTerrainKinds * kShapes) return false;
    if (tileId < 5000) return true;
    // A clear tile may be skipped only while the sheet is transparent; otherwise its background
    // pixels are drawn too.
    if (tileId < 5000 + kPlainTiles) return lower_[tileId - 5000 + kFirstPlain].clear && sheet_.Transparent;
    if (tileId < 10000) return true;
    // Ids past the last upper tile use that tile, here as in DrawTile: 10500 is treated as 10143.
    if (tileId < 20000) return upper_[Clamp(tileId - 10000, 0, UpperSlots - 1)].clear && sheet_.Transparent;
    return true;
}

void TOrvChipSetGraphic::DrawTile(TSorvikBoard& board, int32_t x, int32_t y, int32_t size, int32_t tileId,
                                  int32_t phase) {
    // This test also drops the ids between the ranges, which is why the branches below compare
    // only against upper ends. Without it 3200 would reach the terrain branch with a negative
    // slot.
    if (DrawsNothing(tileId)) return;
    if (tileId < 3000) {
        DrawWater(board, x, y, size, tileId, phase);
    } else if (tileId < 3000 + kAnimatedTiles * kShapes) {
        TTileOrigin origin = lower_[(tileId - 3000) / kShapes + 3].origin;
        // The four pictures lie below one another, each two rows of 8 pixels high.
        origin.row = static_cast<uint8_t>(origin.row + 2 * AnimatedStep(phase));
        DrawWholeTile(origin, board, x, y, size);
    } else if (tileId < 4000 + kTerrainKinds * kShapes) {
        const int kind = (tileId - 4000) / kShapes + kFirstTerrain;
        DrawQuarterTiles(lower_[kind].origin, kTerrainQuarters[tileId % kShapes], board, x, y, size / 2);
    } else if (tileId < 5000 + kPlainTiles) {
        DrawWholeTile(lower_[tileId - 5000 + kFirstPlain].origin, board, x, y, size);
    } else {
        DrawWholeTile(upper_[Clamp(tileId - 10000, 0, UpperSlots - 1)].origin, board, x, y, size);
    }
}

void TOrvChipSetGraphic::DrawWater(TSorvikBoard& board, int32_t x, int32_t y, int32_t size, int32_t tileId,
                                   int32_t phase) {
    const int kind = tileId / 1000;
    const int shape = tileId % kShapes;
    TQuarters q = WaterQuarters(kind, shape);
    // Bits 0 to 3 mark the quarters to replace. Id 1153 is kind 1, shape 3, corners 3, so its two
    // top quarters come from kWaterCorners.
    const int corners = (tileId % 1000) / kShapes;
    const TQuarters& cornerQuarters = kind == 2 ? kDeepWaterCorners : kWaterCorners;
    for (int i = 0; i < 4; ++i)
        if (corners & (1 << i)) q[i] = cornerQuarters[i];

    const int32_t step = WaterStep(phase);
    // Each step lies 16 pixels further right. The shift comes last so that the replaced corners
    // move along with the rest.
    for (TQuarter& p : q)
        p.column += 2 * step;
    DrawQuarterTiles(lower_[kind].origin, q, board, x, y, size / 2);
}

void TOrvChipSetGraphic::Put(TSorvikBoard& board, const TRect& dest, const TRect& source) {
    // Drawn at size 16, whole tiles and quarters both match their sources and copy one to one;
    // other sizes are stretched.
    if (dest.Width() == source.Width() && dest.Height() == source.Height())
        board.DrawColours(dest.Left, dest.Top, sheet_, colours_, source);
    else
        board.StretchDraw(dest, sheet_, source);
}

void TOrvChipSetGraphic::DrawWholeTile(TTileOrigin origin, TSorvikBoard& board, int32_t x, int32_t y,
                                       int32_t size) {
    Put(board, Bounds(x, y, size, size), WholeTileRect(origin.column, origin.row, {}));
}

void TOrvChipSetGraphic::DrawQuarterTiles(TTileOrigin origin, const TQuarters& q, TSorvikBoard& board,
                                          int32_t x, int32_t y, int32_t half) {
    const TQuarter& a = q[0];
    // When the four quarters lie together on the sheet, as in terrain shape 0, one copy replaces
    // four.
    const bool block = q[1] == TQuarter{a.column + 1, a.row} && q[2] == TQuarter{a.column, a.row + 1} &&
                       q[3] == TQuarter{a.column + 1, a.row + 1};
    if (block) {
        Put(board, Bounds(x, y, 2 * half, 2 * half), WholeTileRect(origin.column, origin.row, a));
        return;
    }
    const int32_t dx[4] = {0, half, 0, half}, dy[4] = {0, 0, half, half};
    for (int i = 0; i < 4; ++i)
        Put(board, Bounds(x + dx[i], y + dy[i], half, half),
            QuarterTileRect(origin.column, origin.row, q[i]));
}
