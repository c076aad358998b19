// The map file "Map%.4d.omu": size, tile set, scrolling, panorama, generator settings, two tile
// layers and the events.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "database/Catalog.h"
#include "database/OD_Event.h"

class TOrvChipSetItem;

// Tile kinds: 0..2 water, 3..5 animated, 6..17 terrain autotiles, 18..161 plain lower tiles. Inline:
// the autotile shaping asks for the kinds of eight neighbours per cell.
inline int TileIdToTileKind(int32_t tileId) {
    if (tileId < 0) return -1;
    if (tileId < 3000) return tileId / 1000;
    if (tileId < 4000) return (tileId - 3000) / 50 + 3;
    if (tileId < 5000) return (tileId - 4000) / 50 + 6;
    return tileId - 4982;
}
// The first tile id of a kind.
inline int32_t TileKindToTileId(int kind) {
    if (kind < 3) return kind * 1000;
    if (kind < 6) return 3000 + (kind - 3) * 50;
    if (kind < 18) return 4000 + (kind - 6) * 50;
    return 5000 + kind - 18;
}

class TOrvMap;

// One layer of cells holding 16-bit tile ids, row by row.
class TOrvMapLayer {
  public:
    TOrvMapLayer(TOrvMap* owner, uint16_t fill) : fillValue(fill), map(owner) {}

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // Wraps on a looping axis; a cell still outside gives -1.
    int32_t GetTile(int32_t x, int32_t y) const;
    // Only inside the layer; no wrapping.
    void SetTile(int32_t x, int32_t y, uint16_t tileId);
    void Fill();
    // Keeps the cells that lie inside both sizes; the rest get the fill value.
    void Resize(int32_t w, int32_t h);
    // Resizes for cells that are all written next: nothing is kept or filled.
    void ResizeForOverwrite(int32_t w, int32_t h);
    void Clear();

    uint16_t* Cells() { return cells_.data(); }
    const uint16_t* Cells() const { return cells_.data(); }
    size_t CellBytes() const { return cells_.size() * sizeof(uint16_t); }

    bool loopsHorizontally = false;
    bool loopsVertically = false;
    const uint16_t fillValue;
    // The tile that autotile placement writes.
    uint16_t drawingTile = 0;
    TOrvMap* const map;

  private:
    // Growing leaves new cells unset: every caller fills or overwrites them.
    template <class T> struct TUnsetAllocator : std::allocator<T> {
        template <class U> struct rebind { using other = TUnsetAllocator<U>; };
        template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
        using std::allocator<T>::allocator;
    };

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint16_t, TUnsetAllocator<uint16_t>> cells_;
};

// The drawing side of a map: its tile set graphic and its events' character sheets. The engine
// plugs in MapGraphicsMaker at start-up; maps made without a maker load their data only.
class TOrvMapGraphics {
  public:
    virtual ~TOrvMapGraphics() = default;
    virtual void SetChipSet(const TOrvChipSetItem* chipSet) = 0;
    // Marks the character sheets of every page as used, loading new ones, and drops the unused.
    virtual void PreloadEventGraphics(TOrvEvent& events) = 0;
};
extern std::unique_ptr<TOrvMapGraphics> (*MapGraphicsMaker)();

class TOrvBaseMapUnit : public TCatalogItem {
  public:
    using TCatalogItem::TCatalogItem;

    virtual void LoadFromFile(const std::string& path);
    // ProgramFolder + "Map%.4d.omu", then takes the map id.
    void LoadMap(int32_t mapId);
    // The file form: the header, then the record.
    void LoadUnit(TStream& s);
    void SaveUnit(TStream& s);

    static std::string FileName(int32_t mapId);
    static constexpr const char* kHeader = "OrvMapUnit";
};

class TOrvMap : public TOrvBaseMapUnit {
  public:
    // Layers stay empty and fields zero until the first load.
    explicit TOrvMap(int32_t id);
    ~TOrvMap() override;
    TOrvMap(const TOrvMap&) = delete;
    TOrvMap& operator=(const TOrvMap&) = delete;

    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;
    void LoadFromStream(TStream& s) override;
    void Assign(TCatalogBaseItem& source) override;
    // Also checks that the tile set exists, loads its graphic and the events' character sheets.
    void LoadFromFile(const std::string& path) override;
    // Marks the character sheets of every page as used, loading new ones, and drops the unused.
    void PreloadEventGraphics();

    // Null when the map was made without a maker.
    TOrvMapGraphics* Graphics() { return graphics_.get(); }
    void SetGraphics(std::unique_ptr<TOrvMapGraphics> graphics) { graphics_ = std::move(graphics); }

    void SetScrollType(uint8_t type);
    bool LoopsHorizontally() const { return scrollType == 2 || scrollType == 3; }
    bool LoopsVertically() const { return scrollType == 1 || scrollType == 3; }
    // Entry 0..17 of the generator tile table; 0 for any other entry.
    uint16_t GetGeneratorTile(int n) const;
    void SetGeneratorTile(int n, uint16_t tileId);

    TOrvMapLayer lowerLayer;
    TOrvMapLayer upperLayer;
    TOrvEvent events;

    int32_t tileSetId = 0;
    int32_t width = 0;
    int32_t height = 0;
    // 0 no looping, 1 vertical, 2 horizontal, 3 both.
    uint8_t scrollType = 0;
    bool panoramaOn = false;
    // In "Panorama".
    std::string panoramaFile;
    bool panoramaFollowH = false;
    bool panoramaFollowV = false;
    bool panoramaAutoH = false;
    int32_t panoramaSpeedH = 0;
    bool panoramaAutoV = false;
    int32_t panoramaSpeedV = 0;
    bool generated = false;
    // 0 paths, 1 caves, 2 grid, 3 room.
    int32_t generatorType = 0;
    bool generatorFlag42 = false;
    int32_t generatorSettings43[5] = {};
    int32_t corridorWidening = 0;
    int32_t blobWidth = 0;
    int32_t blobHeight = 0;
    bool solidBorder = false;
    bool tallWalls = false;
    bool floorVariant1 = false;
    bool floorVariant2 = false;
    bool decorationB = false;
    bool decorationC = false;
    // Kept across loads of files that lack them.
    uint8_t table60[36] = {};
    uint8_t table61[36] = {};
    uint8_t generatorTiles[36] = {};
    int32_t saveCounter = 0;

  protected:
    void AfterLoad() override;

  private:
    std::unique_ptr<TOrvMapGraphics> graphics_;
    // Bytes the stream held when the load began: no layer may claim more.
    uint64_t readLimit_ = UINT64_MAX;
    // The chunk of the given length holds the layer's cells when it fits the size read so far.
    void PrepareLayer(TOrvMapLayer& layer, uint32_t chunkLength);
};
