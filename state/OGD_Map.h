// The run-time state of the map the party stands on: the view's scroll position, the overrides of the
// map file's settings, the chip substitution tables, the run-time events, and the tile, passability and
// character questions every moving character asks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "database/Catalog.h"
#include "state/OGD_Character.h"

class TOrvChipSetItem;
class TOrvChipSetGraphic;
class TOrvCharSetGraphic;

// The map's characters by tile: one list per tile of the map and one for positions outside it, kept up
// to date as characters move, so that the questions about one tile do not scan every character.
class TOrvgTileIndex {
  public:
    TOrvgTileIndex() = default;
    TOrvgTileIndex(const TOrvgTileIndex&) = delete;
    TOrvgTileIndex& operator=(const TOrvgTileIndex&) = delete;
    // Its characters stay, unfiled.
    ~TOrvgTileIndex();

    // A character filed elsewhere moves over to this index.
    void File(TOrvgCharacter& c, bool event);
    void Unfile(TOrvgCharacter& c);
    void Refile(TOrvgCharacter& c);
    // Lays the tiles out for a map of this size; the characters are filed again.
    void SetSize(int32_t width, int32_t height);
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    // The first character filed under the tile (x, y), or under the outside list for a position off the
    // map; the list holds no other tile of the map, but the outside list holds every position off it.
    TOrvgCharacter* Head(int32_t x, int32_t y) const;

  private:
    int64_t CellOf(int32_t x, int32_t y) const;
    TOrvgCharacter*& HeadOf(int64_t cell);
    void Link(TOrvgCharacter& c);
    void Unlink(TOrvgCharacter& c);

    int32_t width_ = 0, height_ = 0;
    std::vector<TOrvgCharacter*> cells_;
    TOrvgCharacter* outside_ = nullptr;
    std::vector<TOrvgCharacter*> members_;
};

// The run-time map events; the map events' unit installs the item class through EventFactory.
class TOrvgMapEvents : public TCatalog {
  public:
    // Every event made is filed in index.
    explicit TOrvgMapEvents(TOrvgTileIndex& index);
    TOrvgCharacter* Items(int pos) const { return static_cast<TOrvgCharacter*>(TCatalog::Items(pos)); }
    TOrvgCharacter* Find(int32_t id) const { return static_cast<TOrvgCharacter*>(TCatalog::Find(id)); }
    TOrvgCharacter* GetOrCreate(int32_t id) {
        return static_cast<TOrvgCharacter*>(TCatalog::GetOrCreate(id));
    }
    // Passes a saved list over, keeping the events as they are, when SavedStateMatches says no.
    void LoadFromStream(TStream& s) override;

    static ItemFactory EventFactory;
    // Whether the saved events belong to the map file now loaded; unset, they always do.
    static std::function<bool()> SavedStateMatches;
};

// Calls from the map state into the party character; installed by the unit that provides it and left
// out while unset.
struct TOrvgMapLinks {
    // The party character takes its graphic from the first member and resets its pan offsets.
    std::function<void()> setupParty;
};

class TOrvgMap : public TCatalogBaseItem {
  public:
    static constexpr int32_t kViewWidth = 5120;
    static constexpr int32_t kViewHeight = 3840;
    static constexpr int kChipTableSize = 144;

    TOrvgMap();
    TOrvgMap(const TOrvgMap&) = delete;
    TOrvgMap& operator=(const TOrvgMap&) = delete;

    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    // Keeps the event list, the tile set in use and the character links.
    void Clear() override;
    // Gives the panorama its settings again and applies a tile set override.
    void LoadFromStream(TStream& s) override;

    void SetScrollX(int32_t value);
    void SetScrollY(int32_t value);
    // False when the view did not move; otherwise the followers move by the same n.
    bool ScrollDown(int32_t n);
    bool ScrollUp(int32_t n);
    bool ScrollLeft(int32_t n);
    bool ScrollRight(int32_t n);

    int32_t GetEncounterSteps() const;
    void SetEncounterSteps(int32_t steps) { EncounterStepsOverride = steps; }
    int32_t GetChipSetId() const;
    void SetChipSet(int32_t id);

    bool IsPanoramaEnabled() const;
    const std::string& GetPanoramaName() const;
    bool GetPanoramaHScroll() const;
    bool GetPanoramaVScroll() const;
    bool GetPanoramaHAuto() const;
    int32_t GetPanoramaHSpeed() const;
    bool GetPanoramaVAuto() const;
    int32_t GetPanoramaVSpeed() const;
    void SetPanoramaHScroll(bool v) { PanoramaHScroll = v; }
    void SetPanoramaVScroll(bool v) { PanoramaVScroll = v; }
    void SetPanoramaHAuto(bool v) { PanoramaHAuto = v; }
    void SetPanoramaHSpeed(int32_t v) { PanoramaHSpeed = v; }
    void SetPanoramaVAuto(bool v) { PanoramaVAuto = v; }
    void SetPanoramaVSpeed(int32_t v) { PanoramaVSpeed = v; }
    void SetPanorama(const std::string& name);

    // -1 outside a map that does not loop there.
    int32_t GetLowerChip(int32_t x, int32_t y) const;
    int32_t GetUpperChip(int32_t x, int32_t y) const;
    // GetLowerChip and GetUpperChip of the count cells from (x, y) rightwards.
    void GetChipRow(int32_t x, int32_t y, int32_t count, int32_t* lower, int32_t* upper) const;
    void ReplaceChip(int32_t layer, int32_t oldChip, int32_t newChip);
    bool LoopsHorizontally() const;
    bool LoopsVertically() const;
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    // The current map's; null without a current map.
    TOrvChipSetGraphic* GetChipSetGraphic() const;
    TOrvCharSetGraphic* GetCharSetGraphic() const;
    bool IsValidTile(int32_t x, int32_t y) const;
    int32_t WrapX(int32_t x) const;
    int32_t WrapY(int32_t y) const;

    // The events, the party character, then the vehicles on the party's map.
    int CharacterCount() const;
    TOrvgCharacter* GetCharacter(int i) const;
    int32_t EventIdAt(int32_t x, int32_t y) const;
    // Visits the characters standing on (x, y) in GetCharacter order until visit returns true. A visit
    // may move any character: the tile is read again before each next one.
    template <class F> void VisitCharactersOn(int32_t x, int32_t y, F visit);
    int32_t TileEventChipAt(int32_t x, int32_t y, int32_t exceptId) const;
    // Side 0 bottom, 1 left, 2 right, 3 top, 4 the tile as a whole.
    bool IsPassable(int32_t x, int32_t y, int32_t side, int32_t exceptId) const;
    // Loads the party's map and sets everything up for it.
    void SetupMap();

    int32_t ScrollX = 0;
    int32_t ScrollY = 0;
    int32_t EncounterStepsOverride = -1;
    int32_t ChipSetOverride = 0;
    const TOrvChipSetItem* ChipSet = nullptr;
    // Before the events, which leave it as they go.
    mutable TOrvgTileIndex Tiles;
    TOrvgMapEvents Events{Tiles};
    uint8_t LowerChipTable[kChipTableSize];
    uint8_t UpperChipTable[kChipTableSize];
    // In "Panorama"; empty: the map file's panorama settings.
    std::string PanoramaOverride;
    bool PanoramaHScroll = false;
    bool PanoramaVScroll = false;
    bool PanoramaHAuto = false;
    int32_t PanoramaHSpeed = 0;
    bool PanoramaVAuto = false;
    int32_t PanoramaVSpeed = 0;

    // Links to the party character and the vehicles; their owner sets them.
    TOrvgCharacter* Party = nullptr;
    TOrvgCharacter* Vehicles[3] = {};
    TOrvgMapLinks Links;

  private:
    // The index laid out for the current map, with the party character and the vehicles filed.
    const TOrvgTileIndex& TilesNow() const;
    // The place of a character on the tile in GetCharacter order; -1 when it is not one of them.
    int64_t CharacterOrder(const TOrvgCharacter& c) const;
    bool MapPanoramaInForce() const;
    // The panorama takes the current settings; loadGraphic also loads its picture, sets its offsets from
    // the scroll position and fits it to the map.
    void SetupPanorama(bool loadGraphic);
    enum class TSide { Down, Up, Left, Right };
    bool Scroll(TSide side, int32_t n);
};

template <class F> void TOrvgMap::VisitCharactersOn(int32_t x, int32_t y, F visit) {
    int64_t last = -1;
    for (;;) {
        TOrvgCharacter* next = nullptr;
        int64_t nextOrder = 0;
        for (TOrvgCharacter* c = TilesNow().Head(x, y); c; c = c->Filing.next) {
            if (c->X != x || c->Y != y) continue;
            const int64_t order = CharacterOrder(*c);
            if (order > last && (!next || order < nextOrder)) {
                next = c;
                nextOrder = order;
            }
        }
        if (!next || visit(*next)) return;
        last = nextOrder;
    }
}

// Autotile shapes 20-23, 33-37, 42, 43, 45 and 46: the edges a star tile leaves passable.
extern const bool EdgeShapes[50];

extern TOrvgMap* GameMap;
