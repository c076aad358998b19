/*
 * Loads, saves and holds one map: its settings, two tile layers, events and generator data.
 * LoadMap builds the path, LoadUnit checks the header and the chunks then reach GetVarData, where
 * the layers are sized from the width and height read before them. AfterLoad checks the size again
 * and copies the looping flags into the layers. TOrvMap::LoadFromFile finally looks up the tile
 * set and prepares the graphics, which a map can do without. During a stream load readLimit_
 * bounds the memory that a layer may claim.
 */
#include "database/OD_Map.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <limits>

#include "database/DataBaseObj.h"
#include "platform/Files.h"

// Layer cells and the generator tiles are 16-bit little-endian in the file and read in place.
static_assert(std::endian::native == std::endian::little);

namespace {

// The remainder takes the sign of v in C++, so a negative one is shifted up: -1 with n 20 gives
// 19. n has to be above 0.
int32_t Wrap(int32_t v, int32_t n) {
    int32_t r = v % n;
    return r < 0 ? r + n : r;
}

} // namespace

// Cells are 16-bit and unsigned, so -1 cannot be mistaken for a tile. On a 20 by 15 layer that
// loops horizontally, (-1, 2) becomes (19, 2) and reads cell 2 * 20 + 19 = 59.
int32_t TOrvMapLayer::GetTile(int32_t x, int32_t y) const {
    // An empty layer has to leave here, before Wrap would divide by 0.
    if (width_ <= 0 || height_ <= 0) return -1;
    if (loopsHorizontally) x = Wrap(x, width_);
    if (loopsVertically) y = Wrap(y, height_);
    if (x < 0 || x >= width_ || y < 0 || y >= height_) return -1;
    return cells_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

// Unlike GetTile this does not wrap: a position outside the layer is ignored even when the layer
// loops.
void TOrvMapLayer::SetTile(int32_t x, int32_t y, uint16_t tileId) {
    if (x < 0 || x >= width_ || y < 0 || y >= height_) return;
    cells_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = tileId;
}

void TOrvMapLayer::Fill() {
    std::fill(cells_.begin(), cells_.end(), fillValue);
}

// In place, so that a layer keeps its memory from one map to the next.
void TOrvMapLayer::Resize(int32_t w, int32_t h) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    const size_t oldW = static_cast<size_t>(width_), newW = static_cast<size_t>(w);
    const size_t keepW = std::min(oldW, newW), keepH = static_cast<size_t>(std::min(height_, h));
    const size_t size = newW * static_cast<size_t>(h);
    // When narrowing, rows move before the vector changes size. Going from 20 to 15 columns, row 2
    // moves from offset 40 to 30; shrinking first would cut off rows not yet moved.
    if (newW <= oldW) {
        // Rows move toward the front: first to last.
        for (size_t y = 1; y < keepH; ++y)
            std::copy_n(cells_.begin() + static_cast<std::ptrdiff_t>(y * oldW), keepW,
                        cells_.begin() + static_cast<std::ptrdiff_t>(y * newW));
    } else {
        // When widening, the room has to exist first: from 20 to 25 columns, row 14 moves from
        // offset 280 to 350, beyond the 300 cells of a 20 by 15 layer.
        cells_.resize(size);
        // Rows move toward the back: last to first, each to a place behind its own.
        for (size_t y = keepH; y-- > 1;)
            std::copy_backward(cells_.begin() + static_cast<std::ptrdiff_t>(y * oldW),
                               cells_.begin() + static_cast<std::ptrdiff_t>(y * oldW + keepW),
                               cells_.begin() + static_cast<std::ptrdiff_t>(y * newW + keepW));
    }
    cells_.resize(size);
    // Everything outside the kept top-left block takes the fill value.
    for (size_t y = 0; y < keepH; ++y)
        std::fill(cells_.begin() + static_cast<std::ptrdiff_t>(y * newW + keepW),
                  cells_.begin() + static_cast<std::ptrdiff_t>((y + 1) * newW), fillValue);
    std::fill(cells_.begin() + static_cast<std::ptrdiff_t>(keepH * newW), cells_.end(), fillValue);
    width_ = w;
    height_ = h;
}

// Cells are left with leftover values in no useful order, so the caller has to overwrite all of
// them.
void TOrvMapLayer::ResizeForOverwrite(int32_t w, int32_t h) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    cells_.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    width_ = w;
    height_ = h;
}

void TOrvMapLayer::Clear() {
    // Resize keeps the old top-left block, which is why Fill has to follow.
    Resize(20, 15);
    Fill();
}

void TOrvBaseMapUnit::LoadFromFile(const std::string& path) {
    Clear();
    TFileStream file(path);
    LoadUnit(file);
}

void TOrvBaseMapUnit::LoadMap(int32_t mapId) {
    LoadFromFile(Files::GameFilePath(ProgramFolder, FileName(mapId)));
    // The id is set last, so a load that throws does not give the unit the new id.
    SetId(mapId);
}

// Clearing here as well covers callers that bring their own stream.
void TOrvBaseMapUnit::LoadUnit(TStream& s) {
    Clear();
    ReadFileHeader(s, kHeader);
    LoadFromStream(s);
}

void TOrvBaseMapUnit::SaveUnit(TStream& s) {
    WritePackedString(s, kHeader);
    SaveToStream(s);
}

// Ids are padded to at least four digits: 12 gives Map0012.omu and 12345 gives Map12345.omu. Even
// the longest int32_t fits the buffer.
std::string TOrvBaseMapUnit::FileName(int32_t mapId) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Map%.4d.omu", mapId);
    return buf;
}

// Read once in the TOrvMap constructor: a map built while this is null has no graphics, and
// setting it later does not change that map.
std::unique_ptr<TOrvMapGraphics> (*MapGraphicsMaker)() = nullptr;

TOrvMap::TOrvMap(int32_t id)
    : TOrvBaseMapUnit(id), lowerLayer(this, 0), upperLayer(this, 10000),
      graphics_(MapGraphicsMaker ? MapGraphicsMaker() : nullptr) {}

TOrvMap::~TOrvMap() = default;

void TOrvMap::GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) {
    // Five settings share one array, so chunk 45 sets generatorSettings43[2].
    if (chunk >= 43 && chunk <= 47) {
        d.SetInt(&generatorSettings43[chunk - 43], 0);
        return;
    }
    switch (chunk) {
    case 1:
        d.SetInt(&tileSetId, 1);
        break;
    case 2:
        d.SetInt(&width, 20);
        break;
    case 3:
        d.SetInt(&height, 15);
        break;
    case 11:
        d.SetByte(&scrollType);
        break;
    case 31:
        d.SetBool(&panoramaOn, false);
        break;
    case 32:
        d.SetString(&panoramaFile, true);
        break;
    case 33:
        d.SetBool(&panoramaFollowH, false);
        break;
    case 34:
        d.SetBool(&panoramaFollowV, false);
        break;
    case 35:
        d.SetBool(&panoramaAutoH, false);
        break;
    case 36:
        d.SetInt(&panoramaSpeedH, 0);
        break;
    case 37:
        d.SetBool(&panoramaAutoV, false);
        break;
    case 38:
        d.SetInt(&panoramaSpeedV, 0);
        break;
    case 40:
        d.SetBool(&generated, false);
        break;
    case 41:
        d.SetInt(&generatorType, 0);
        break;
    case 42:
        d.SetBool(&generatorFlag42, false);
        break;
    case 48:
        d.SetInt(&corridorWidening, 0);
        break;
    case 49:
        d.SetInt(&blobWidth, 4);
        break;
    case 50:
        d.SetInt(&blobHeight, 2);
        break;
    case 51:
        d.SetBool(&solidBorder, true);
        break;
    case 52:
        d.SetBool(&tallWalls, true);
        break;
    case 53:
        d.SetBool(&floorVariant1, true);
        break;
    case 54:
        d.SetBool(&floorVariant2, true);
        break;
    case 55:
        d.SetBool(&decorationB, true);
        break;
    case 56:
        d.SetBool(&decorationC, true);
        break;
    case 60:
        d.SetFixed(table60, sizeof table60);
        break;
    case 61:
        d.SetFixed(table61, sizeof table61);
        break;
    case 62:
        d.SetFixed(generatorTiles, sizeof generatorTiles);
        break;
    case 71:
    case 72: {
        TOrvMapLayer& layer = chunk == 71 ? lowerLayer : upperLayer;
        // Only reading resizes the layer, using the current width and height, so chunks 2 and 3
        // have to come first. Writing takes the layer at the size it has.
        if (reading) PrepareLayer(layer, d.length);
        d.SetFixed(layer.Cells(), static_cast<int32_t>(layer.CellBytes()));
        break;
    }
    case 81:
        d.SetList(&events);
        break;
    case 91:
        d.SetInt(&saveCounter, 0);
        break;
    }
}

// Sizes come from the file: a layer is only allocated for a size that the bytes left can hold.
void TOrvMap::PrepareLayer(TOrvMapLayer& layer, uint32_t chunkLength) {
    if (width <= 0 || height <= 0) throw EReadError();
    // Widening to 64 bits before multiplying keeps large sizes from overflowing. A 20 by 15 map
    // needs 600 bytes.
    uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 2;
    if (bytes > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) || bytes > readLimit_)
        throw EReadError();
    // Only a chunk of exactly the needed length may skip the filling; for any other length Resize
    // gives added cells the fill value.
    if (chunkLength == bytes)
        layer.ResizeForOverwrite(width, height);
    else
        layer.Resize(width, height);
}

void TOrvMap::Clear() {
    tileSetId = 1;
    width = 20;
    height = 15;
    scrollType = 0;
    panoramaOn = false;
    panoramaFile.clear();
    panoramaFollowH = panoramaFollowV = false;
    panoramaAutoH = panoramaAutoV = false;
    panoramaSpeedH = panoramaSpeedV = 0;
    lowerLayer.Clear();
    upperLayer.Clear();
    events.Clear();
    saveCounter = 0;
    generated = false;
    generatorType = 0;
    generatorFlag42 = false;
    std::fill(std::begin(generatorSettings43), std::end(generatorSettings43), 0);
    corridorWidening = 0;
    blobWidth = 4;
    blobHeight = 2;
    solidBorder = tallWalls = floorVariant1 = floorVariant2 = decorationB = decorationC = true;
}

void TOrvMap::LoadFromStream(TStream& s) {
    // The destructor lifts the limit again even when loading throws, so it cannot affect a later
    // use of the map.
    struct LimitGuard {
        uint64_t& limit;
        ~LimitGuard() { limit = UINT64_MAX; }
    } guard{readLimit_};
    readLimit_ = s.Remaining();
    TOrvBaseMapUnit::LoadFromStream(s);
}

void TOrvMap::Assign(TCatalogBaseItem& source) {
    // The source is another object and not a stream, so there are no remaining bytes to compare
    // with; the int32_t bound in PrepareLayer still holds.
    readLimit_ = UINT64_MAX;
    TOrvBaseMapUnit::Assign(source);
}

void TOrvMap::AfterLoad() {
    // PrepareLayer checks sizes only when a layer chunk arrives, so a map without one is caught
    // here.
    if (width <= 0 || height <= 0 ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 2 >
            static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        throw EReadError();
    // The chunk wrote scrollType directly, and passing it through the setter brings the layers'
    // flags into line.
    SetScrollType(scrollType);
}

void TOrvMap::LoadFromFile(const std::string& path) {
    TOrvBaseMapUnit::LoadFromFile(path);
    // A missing catalogue and an unknown id both reach CheckedItem as null, whether or not the map
    // has graphics.
    const TOrvChipSetItem& tileSet =
        CheckedItem(DbTileSets ? DbTileSets->Find(tileSetId) : nullptr, msg::TileSetMissing);
    if (graphics_) graphics_->SetChipSet(&tileSet);
    PreloadEventGraphics();
}

void TOrvMap::PreloadEventGraphics() {
    if (graphics_) graphics_->PreloadEventGraphics(events);
}

// The layers hold their own copies of the flags, so a change of scrollType has to go through here.
// The field is stored first because the two loop queries take no argument.
void TOrvMap::SetScrollType(uint8_t type) {
    scrollType = type;
    lowerLayer.loopsHorizontally = upperLayer.loopsHorizontally = LoopsHorizontally();
    lowerLayer.loopsVertically = upperLayer.loopsVertically = LoopsVertically();
}

// Entry n occupies bytes 2n and 2n + 1, low byte first: bytes 16 and 39 give 39 * 256 + 16 =
// 10000. Outside 0 to 17 the result is 0.
uint16_t TOrvMap::GetGeneratorTile(int n) const {
    if (n < 0 || n >= 18) return 0;
    return static_cast<uint16_t>(generatorTiles[2 * n] | generatorTiles[2 * n + 1] << 8);
}

// Splits the id in the byte order that GetGeneratorTile joins; an n outside 0 to 17 changes
// nothing.
void TOrvMap::SetGeneratorTile(int n, uint16_t tileId) {
    if (n < 0 || n >= 18) return;
    generatorTiles[2 * n] = static_cast<uint8_t>(tileId);
    generatorTiles[2 * n + 1] = static_cast<uint8_t>(tileId >> 8);
}
