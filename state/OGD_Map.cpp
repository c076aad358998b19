/*
 * Holds the scroll position, map overrides and tile substitutions on top of the loaded map file,
 * and answers tile, passability and character questions from both. SetupMap drives a map change:
 * it clears the overrides, loads the file, then derives scroll, panorama, tile set and events from
 * it, in that order. Tile reads go to CurrentMap's layers and then through the substitution
 * tables. Character questions go through a tile index of linked lists threaded through the
 * characters' own Filing fields, so a character whose X or Y changes must be refiled for them to
 * find it.
 */
#include "state/OGD_Map.h"

#include <algorithm>

#include "database/DataBaseObj.h"
#include "database/MapEditUtils.h"
#include "database/OD_Map.h"
#include "database/OD_MapTree.h"
#include "database/StringTable.h"
#include "engine/GR_MapGraphics.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Panorama.h"
#include "state/OGD_Picture.h"
#include "state/OGD_Screen.h"

TOrvgMap* GameMap = nullptr;

TCatalog::ItemFactory TOrvgMapEvents::EventFactory;
std::function<bool()> TOrvgMapEvents::SavedStateMatches;

// Indexed in IsPassable by the lower tile id modulo 50, so tile 4021 reads entry 21, which is
// true.
const bool EdgeShapes[50] = {
    false, false, false, false, false, false, false, false, false, false, // 0-9
    false, false, false, false, false, false, false, false, false, false, // 10-19
    true,  true,  true,  true,  false, false, false, false, false, false, // 20-29
    false, false, false, true,  true,  true,  true,  true,  false, false, // 30-39
    false, false, true,  true,  false, true,  true,  false, false, false, // 40-49
};

namespace {

// Stands for the tile as a whole: one open side among the four is enough to match it.
constexpr uint8_t kSideBits = kPassBottom | kPassLeft | kPassRight | kPassTop;

// The % operator keeps the sign of v, so -1 % 20 is -1; adding m gives 19. m must be above zero.
int64_t Modulo(int64_t v, int64_t m) {
    int64_t r = v % m;
    return r < 0 ? r + m : r;
}

// A scroll value for one axis of `cells` tiles with a view of `view` units.
int32_t ScrollValue(int64_t value, int32_t cells, bool loops, int32_t view) {
    // A tile measures 256 units: 30 tiles make 7680, and a view of 5120 can then scroll from 0 to
    // 2560.
    const int64_t size = int64_t{cells} * 256;
    // A looping axis wraps instead of stopping, so -256 on 30 tiles becomes 7424. Size 0 is caught
    // first because Modulo would divide by it.
    if (loops) return size > 0 ? static_cast<int32_t>(Modulo(value, size)) : 0;
    // A map smaller than the view keeps it at its top left.
    const int64_t bound = std::max<int64_t>(size - view, 0);
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, bound));
}

// A tile id of the range starting at base, as the map's chip table maps it now.
int32_t ThroughChipTable(int32_t id, int32_t base, const uint8_t* table) {
    // With base 5000 and table[3] = 7, id 5003 becomes 5007. Ids outside the 144 of the range,
    // including -1 for no tile, pass unchanged.
    return id >= base && id < base + TOrvgMap::kChipTableSize ? base + table[id - base] : id;
}

// The layer's GetTile of the count cells from (x, y) rightwards.
void ReadTileRow(const TOrvMapLayer& layer, int32_t x, int32_t y, int32_t count, int32_t* out) {
    const int32_t w = layer.Width(), h = layer.Height();
    // The row is wrapped once here, before the range test, so on a vertically looping layer that
    // test fails only for an empty layer.
    if (w > 0 && h > 0 && layer.loopsVertically) y = static_cast<int32_t>(Modulo(y, h));
    if (w <= 0 || h <= 0 || y < 0 || y >= h) {
        std::fill_n(out, count, -1);
        return;
    }
    const uint16_t* row = layer.Cells() + static_cast<size_t>(y) * static_cast<size_t>(w);
    if (layer.loopsHorizontally) {
        // One modulo finds the starting column; the loop then steps and returns to 0 at the right
        // edge, so a count wider than the map repeats the row.
        int32_t c = static_cast<int32_t>(Modulo(x, w));
        for (int32_t i = 0; i < count; ++i) {
            out[i] = row[c];
            if (++c == w) c = 0;
        }
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        // Added in 64 bits, so an x near the integer limit cannot overflow into a column that
        // looks valid.
        const int64_t c = int64_t{x} + i;
        out[i] = c >= 0 && c < w ? row[c] : -1;
    }
}

} // namespace

// The characters may outlive the index. Emptying their Filing keeps File and Unlink from following
// pointers into an index that is gone.
TOrvgTileIndex::~TOrvgTileIndex() {
    for (TOrvgCharacter* c : members_)
        c->Filing = TTileFiling();
}

// Row by row: on a map 20 wide, (3, 2) is cell 43. -1 stands for every position off the map and
// selects the outside list.
int64_t TOrvgTileIndex::CellOf(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
    return int64_t{y} * width_ + x;
}

// Returns the head by reference so that Link and Unlink can replace it in place, for the outside
// list as for a tile's.
TOrvgCharacter*& TOrvgTileIndex::HeadOf(int64_t cell) {
    return cell < 0 ? outside_ : cells_[static_cast<size_t>(cell)];
}

TOrvgCharacter* TOrvgTileIndex::Head(int32_t x, int32_t y) const {
    const int64_t cell = CellOf(x, y);
    return cell < 0 ? outside_ : cells_[static_cast<size_t>(cell)];
}

// Pushes the character at the front, so a list runs from the latest filed to the earliest and not
// by id. Searches that need an order must compare ids themselves.
void TOrvgTileIndex::Link(TOrvgCharacter& c) {
    TTileFiling& f = c.Filing;
    // The cell is remembered because X and Y may have changed by the time Unlink has to find this
    // list again.
    f.cell = CellOf(c.X, c.Y);
    TOrvgCharacter*& head = HeadOf(f.cell);
    f.prev = nullptr;
    f.next = head;
    if (head) head->Filing.prev = &c;
    head = &c;
}

void TOrvgTileIndex::Unlink(TOrvgCharacter& c) {
    TTileFiling& f = c.Filing;
    // Without a predecessor the character is the head of its list, and the head is found by the
    // stored cell, not by the current position.
    if (f.prev)
        f.prev->Filing.next = f.next;
    else
        HeadOf(f.cell) = f.next;
    if (f.next) f.next->Filing.prev = f.prev;
    f.next = f.prev = nullptr;
}

void TOrvgTileIndex::File(TOrvgCharacter& c, bool event) {
    // Filing again in the same index only updates the flag. It does not follow a changed position;
    // that is Refile's work.
    if (c.Filing.index == this) {
        c.Filing.event = event;
        return;
    }
    // A character has a single set of links, so it must leave its former index before these are
    // overwritten.
    if (c.Filing.index) c.Filing.index->Unfile(c);
    c.Filing.index = this;
    c.Filing.event = event;
    // The slot is its place in members_, which lets Unfile remove it without a search.
    c.Filing.slot = members_.size();
    members_.push_back(&c);
    Link(c);
}

void TOrvgTileIndex::Unfile(TOrvgCharacter& c) {
    if (c.Filing.index != this) return;
    Unlink(c);
    // The last member takes over the freed slot, so removal costs the same for any number of
    // characters but changes the order of members_. If c is itself the last, the swap changes
    // nothing.
    TOrvgCharacter* last = members_.back();
    members_[c.Filing.slot] = last;
    last->Filing.slot = c.Filing.slot;
    members_.pop_back();
    c.Filing = TTileFiling();
}

void TOrvgTileIndex::Refile(TOrvgCharacter& c) {
    // Moves within one cell, or from one position off the map to another, need no relinking, as
    // the cell stays the same.
    if (c.Filing.index != this || CellOf(c.X, c.Y) == c.Filing.cell) return;
    Unlink(c);
    Link(c);
}

void TOrvgTileIndex::SetSize(int32_t width, int32_t height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    // The lists are dropped whole rather than unlinked one by one. This works because Link
    // overwrites both links and the cell of every member just below.
    cells_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), nullptr);
    outside_ = nullptr;
    for (TOrvgCharacter* c : members_)
        Link(*c);
}

TOrvgMapEvents::TOrvgMapEvents(TOrvgTileIndex& index)
    : TCatalog([&index](int32_t id) -> std::unique_ptr<TCatalogItem> {
          // The lambda keeps a reference to the index, so the index must outlive this list.
          // Creating an event fails with an exception until a factory is installed.
          if (!EventFactory) throw Exception("No map event class is installed.");
          std::unique_ptr<TCatalogItem> item = EventFactory(id);
          // Filed under the position the factory gave it; a position set later needs a Refile.
          index.File(static_cast<TOrvgCharacter&>(*item), true);
          return item;
      }) {}

void TOrvgMapEvents::LoadFromStream(TStream& s) {
    if (SavedStateMatches && !SavedStateMatches()) return;
    TCatalog::LoadFromStream(s);
}

TOrvgMap::TOrvgMap() {
    // The chip tables have no initial values in the class, so this call is what first fills them.
    TOrvgMap::Clear();
}

// Ties each chunk number of a saved map state to its field. The numbers identify the data in
// existing saves, so they must not be reassigned. The defaults agree with the values Clear sets,
// and a change to one needs the same change to the other.
void TOrvgMap::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetInt(&ScrollX, 0);
        return;
    case 2:
        d.SetInt(&ScrollY, 0);
        return;
    case 3:
        d.SetInt(&EncounterStepsOverride, -1);
        return;
    case 5:
        d.SetInt(&ChipSetOverride, 0);
        return;
    case 11:
        d.SetList(&Events);
        return;
    case 21:
        d.SetFixed(LowerChipTable, kChipTableSize);
        return;
    case 22:
        d.SetFixed(UpperChipTable, kChipTableSize);
        return;
    case 32:
        d.SetString(&PanoramaOverride, true);
        return;
    case 33:
        d.SetBool(&PanoramaHScroll, false);
        return;
    case 34:
        d.SetBool(&PanoramaVScroll, false);
        return;
    case 35:
        d.SetBool(&PanoramaHAuto, false);
        return;
    case 36:
        d.SetInt(&PanoramaHSpeed, 0);
        return;
    case 37:
        d.SetBool(&PanoramaVAuto, false);
        return;
    case 38:
        d.SetInt(&PanoramaVSpeed, 0);
        return;
    }
}

void TOrvgMap::Clear() {
    ScrollX = ScrollY = 0;
    EncounterStepsOverride = -1;
    ChipSetOverride = 0;
    // Each entry starts as its own index, which means no substitution. The 144 indices fit in a
    // byte.
    for (int i = 0; i < kChipTableSize; ++i)
        LowerChipTable[i] = UpperChipTable[i] = static_cast<uint8_t>(i);
    PanoramaOverride.clear();
    PanoramaHScroll = PanoramaVScroll = PanoramaHAuto = PanoramaVAuto = false;
    PanoramaHSpeed = PanoramaVSpeed = 0;
}

void TOrvgMap::LoadFromStream(TStream& s) {
    TCatalogBaseItem::LoadFromStream(s);
    // The getters combine the loaded overrides with the current map, so the panorama can be told
    // its settings only after the fields are read. Its picture is not loaded here.
    SetupPanorama(false);
    // Storing the same id again looks odd, but SetChipSet also renews the ChipSet pointer and
    // passes it to the graphic. Without an override the tile set in use stays.
    if (ChipSetOverride != 0) SetChipSet(ChipSetOverride);
}

// Jumps to a position: only the panorama is told, while pictures and weather stay put. Scroll is
// the one that carries them along. The map must be loaded first, since its width sets the limit.
void TOrvgMap::SetScrollX(int32_t value) {
    ScrollX = ScrollValue(value, GetWidth(), LoopsHorizontally(), kViewWidth);
    if (GamePanorama) GamePanorama->SetMapScroll(ScrollX, ScrollY);
}

void TOrvgMap::SetScrollY(int32_t value) {
    ScrollY = ScrollValue(value, GetHeight(), LoopsVertically(), kViewHeight);
    if (GamePanorama) GamePanorama->SetMapScroll(ScrollX, ScrollY);
}

bool TOrvgMap::Scroll(TSide side, int32_t n) {
    const int32_t oldX = ScrollX, oldY = ScrollY;
    const bool vertical = side == TSide::Down || side == TSide::Up;
    // n is widened before it is negated, because the lowest 32-bit value has no positive
    // counterpart.
    const int64_t delta = side == TSide::Down || side == TSide::Right ? int64_t{n} : -int64_t{n};
    if (vertical)
        ScrollY = ScrollValue(ScrollY + delta, GetHeight(), LoopsVertically(), kViewHeight);
    else
        ScrollX = ScrollValue(ScrollX + delta, GetWidth(), LoopsHorizontally(), kViewWidth);
    // At the edge of a map that does not loop the view stays, and so do the followers. If the move
    // is only cut short they still get the full n: from 2500 with a limit of 2560, n = 100 moves
    // the view by 60 and the followers by 100.
    if (ScrollX == oldX && ScrollY == oldY) return false;
    if (GamePanorama) {
        GamePanorama->SetMapScroll(ScrollX, ScrollY);
        switch (side) {
        case TSide::Down:
            GamePanorama->ScrollDown(n);
            break;
        case TSide::Up:
            GamePanorama->ScrollUp(n);
            break;
        case TSide::Left:
            GamePanorama->ScrollLeft(n);
            break;
        case TSide::Right:
            GamePanorama->ScrollRight(n);
            break;
        }
    }
    if (GamePictures) {
        switch (side) {
        case TSide::Down:
            GamePictures->ScrollDown(n);
            break;
        case TSide::Up:
            GamePictures->ScrollUp(n);
            break;
        case TSide::Left:
            GamePictures->ScrollLeft(n);
            break;
        case TSide::Right:
            GamePictures->ScrollRight(n);
            break;
        }
    }
    if (GameScreen) {
        switch (side) {
        case TSide::Down:
            GameScreen->ScrollWeatherDown(n);
            break;
        case TSide::Up:
            GameScreen->ScrollWeatherUp(n);
            break;
        case TSide::Left:
            GameScreen->ScrollWeatherLeft(n);
            break;
        case TSide::Right:
            GameScreen->ScrollWeatherRight(n);
            break;
        }
    }
    return true;
}

bool TOrvgMap::ScrollDown(int32_t n) {
    return Scroll(TSide::Down, n);
}
bool TOrvgMap::ScrollUp(int32_t n) {
    return Scroll(TSide::Up, n);
}
bool TOrvgMap::ScrollLeft(int32_t n) {
    return Scroll(TSide::Left, n);
}
bool TOrvgMap::ScrollRight(int32_t n) {
    return Scroll(TSide::Right, n);
}

int32_t TOrvgMap::GetEncounterSteps() const {
    // Here -1 means no override, unlike the tile set's 0, so an override of 0 steps takes effect.
    if (EncounterStepsOverride != -1) return EncounterStepsOverride;
    const int32_t mapId = Party ? Party->MapId : (CurrentMap ? CurrentMap->id : 0);
    return MapTree->ById(mapId).encounterSteps;
}

int32_t TOrvgMap::GetChipSetId() const {
    if (ChipSetOverride != 0) return ChipSetOverride;
    return CurrentMap ? CurrentMap->tileSetId : 0;
}

void TOrvgMap::SetChipSet(int32_t id) {
    ChipSetOverride = id;
    // Looked up through GetChipSetId, after the override is stored, so an id of 0 returns to the
    // map file's tile set.
    ChipSet = &DbTileSets->ById(GetChipSetId());
    if (TOrvChipSetGraphic* graphic = GetChipSetGraphic()) graphic->SetChipSet(ChipSet);
}

bool TOrvgMap::IsPanoramaEnabled() const {
    // A panorama name set at run time is enough to show one, even on a map whose file has it
    // switched off.
    return !PanoramaOverride.empty() || (CurrentMap && CurrentMap->panoramaOn);
}

const std::string& TOrvgMap::GetPanoramaName() const {
    return PanoramaOverride.empty() && CurrentMap ? CurrentMap->panoramaFile : PanoramaOverride;
}

// Decides for all the follow, auto and speed getters together: they come either all from the map
// file or all from the run-time fields. While the override name is empty, values given to the
// setters are stored but not used.
bool TOrvgMap::MapPanoramaInForce() const {
    return PanoramaOverride.empty() && CurrentMap;
}

bool TOrvgMap::GetPanoramaHScroll() const {
    return MapPanoramaInForce() ? CurrentMap->panoramaFollowH : PanoramaHScroll;
}

bool TOrvgMap::GetPanoramaVScroll() const {
    return MapPanoramaInForce() ? CurrentMap->panoramaFollowV : PanoramaVScroll;
}

bool TOrvgMap::GetPanoramaHAuto() const {
    return MapPanoramaInForce() ? CurrentMap->panoramaAutoH : PanoramaHAuto;
}

int32_t TOrvgMap::GetPanoramaHSpeed() const {
    return MapPanoramaInForce() ? CurrentMap->panoramaSpeedH : PanoramaHSpeed;
}

bool TOrvgMap::GetPanoramaVAuto() const {
    return MapPanoramaInForce() ? CurrentMap->panoramaAutoV : PanoramaVAuto;
}

int32_t TOrvgMap::GetPanoramaVSpeed() const {
    return MapPanoramaInForce() ? CurrentMap->panoramaSpeedV : PanoramaVSpeed;
}

void TOrvgMap::SetPanorama(const std::string& name) {
    // An unchanged name ends here without another Setup, so new follow, auto and speed values
    // should be set before a new name is given. An empty name returns to the map's own panorama.
    if (name == PanoramaOverride) return;
    PanoramaOverride = name;
    SetupPanorama(true);
}

void TOrvgMap::SetupPanorama(bool loadGraphic) {
    if (!GamePanorama) return;
    TOrvgPanorama& p = *GamePanorama;
    p.Setup(GetPanoramaName(), IsPanoramaEnabled(), GetPanoramaHScroll(), GetPanoramaVScroll(),
            GetPanoramaHAuto(), GetPanoramaVAuto(), LoopsHorizontally(), LoopsVertically(), false, true,
            GetPanoramaHSpeed(), GetPanoramaVSpeed(), GetWidth(), GetHeight());
    // The scroll position must be up to date at this point, as it is handed over here and used
    // again for the offsets below.
    p.SetMapScroll(ScrollX, ScrollY);
    if (!loadGraphic) return;
    p.LoadGraphic();
    p.SetOffsetX(ScrollX);
    p.SetOffsetY(ScrollY);
    p.FitToMap();
}

int32_t TOrvgMap::GetLowerChip(int32_t x, int32_t y) const {
    if (!CurrentMap) return -1;
    // Only ids 5000 to 5143 are substituted; the other lower tiles come back as the map file has
    // them.
    return ThroughChipTable(CurrentMap->lowerLayer.GetTile(x, y), 5000, LowerChipTable);
}

int32_t TOrvgMap::GetUpperChip(int32_t x, int32_t y) const {
    if (!CurrentMap) return -1;
    return ThroughChipTable(CurrentMap->upperLayer.GetTile(x, y), 10000, UpperChipTable);
}

// Both arrays must have room for count entries. Raw rows are read first and substituted
// afterwards, which gives the results of the single-tile getters without repeating their bounds
// work for each cell.
void TOrvgMap::GetChipRow(int32_t x, int32_t y, int32_t count, int32_t* lower, int32_t* upper) const {
    if (!CurrentMap) {
        std::fill_n(lower, count, -1);
        std::fill_n(upper, count, -1);
        return;
    }
    ReadTileRow(CurrentMap->lowerLayer, x, y, count, lower);
    ReadTileRow(CurrentMap->upperLayer, x, y, count, upper);
    for (int32_t i = 0; i < count; ++i) {
        lower[i] = ThroughChipTable(lower[i], 5000, LowerChipTable);
        upper[i] = ThroughChipTable(upper[i], 10000, UpperChipTable);
    }
}

void TOrvgMap::ReplaceChip(int32_t layer, int32_t oldChip, int32_t newChip) {
    // A chip outside the table names no tile of the tile set.
    if (newChip < 0 || newChip >= kChipTableSize) return;
    uint8_t* table = layer == 0 ? LowerChipTable : layer == 1 ? UpperChipTable : nullptr;
    if (!table) return;
    // Compares what each entry maps to now, not its index, so replacements build on each other.
    // After 3 to 7, a further 7 to 9 changes entries 3 and 7 alike, and both tiles then appear as
    // 9.
    for (int i = 0; i < kChipTableSize; ++i)
        if (table[i] == oldChip) table[i] = static_cast<uint8_t>(newChip);
}

TOrvChipSetGraphic* TOrvgMap::GetChipSetGraphic() const {
    return CurrentMap ? &ChipSetGraphicOf(*CurrentMap) : nullptr;
}

TOrvCharSetGraphic* TOrvgMap::GetCharSetGraphic() const {
    return CurrentMap ? &CharSetGraphicOf(*CurrentMap) : nullptr;
}

bool TOrvgMap::LoopsHorizontally() const {
    return CurrentMap && CurrentMap->LoopsHorizontally();
}
bool TOrvgMap::LoopsVertically() const {
    return CurrentMap && CurrentMap->LoopsVertically();
}
int32_t TOrvgMap::GetWidth() const {
    return CurrentMap ? CurrentMap->width : 0;
}
int32_t TOrvgMap::GetHeight() const {
    return CurrentMap ? CurrentMap->height : 0;
}

bool TOrvgMap::IsValidTile(int32_t x, int32_t y) const {
    // A looping axis accepts any coordinate, so use WrapX and WrapY before treating a valid
    // position as a cell of the map.
    return (LoopsHorizontally() || (x >= 0 && x < GetWidth())) &&
           (LoopsVertically() || (y >= 0 && y < GetHeight()));
}

int32_t TOrvgMap::WrapX(int32_t x) const {
    // On a looping map 20 wide, -1 becomes 19. Without looping the value returns unchanged and may
    // lie off the map.
    return LoopsHorizontally() && GetWidth() > 0 ? static_cast<int32_t>(Modulo(x, GetWidth())) : x;
}

int32_t TOrvgMap::WrapY(int32_t y) const {
    return LoopsVertically() && GetHeight() > 0 ? static_cast<int32_t>(Modulo(y, GetHeight())) : y;
}

int TOrvgMap::CharacterCount() const {
    // The extra one is the party's place. It is counted even when Party is null, and GetCharacter
    // then returns null for it, so a loop over the characters must allow for that.
    int n = Events.Count() + 1;
    for (TOrvgCharacter* v : Vehicles)
        if (v && Party && v->MapId == Party->MapId) ++n;
    return n;
}

TOrvgCharacter* TOrvgMap::GetCharacter(int i) const {
    if (i < 0) return nullptr;
    if (i < Events.Count()) return Events.Items(i);
    i -= Events.Count();
    if (i == 0) return Party;
    // From here i counts down over the vehicles on the party's map only. If the second is
    // elsewhere, i = 2 skips it and returns the third.
    for (TOrvgCharacter* v : Vehicles) {
        if (!v || !Party || v->MapId != Party->MapId) continue;
        if (--i == 0) return v;
    }
    return nullptr;
}

const TOrvgTileIndex& TOrvgMap::TilesNow() const {
    // Adapts the index on demand, so a map change needs no call of its own. Refiling the party and
    // vehicles on every question is cheap, since File returns early for members.
    if (Tiles.Width() != GetWidth() || Tiles.Height() != GetHeight()) Tiles.SetSize(GetWidth(), GetHeight());
    if (Party) Tiles.File(*Party, false);
    for (TOrvgCharacter* v : Vehicles)
        if (v) Tiles.File(*v, false);
    return Tiles;
}

int64_t TOrvgMap::CharacterOrder(const TOrvgCharacter& c) const {
    // Events in list order, which is ascending id order, then the party character and the vehicles.
    constexpr int64_t kAfterEvents = int64_t{1} << 33;
    // The offset of 2^31 keeps even negative ids at 0 or above, clear of the -1 for characters not
    // counted. The highest id gives 2^32 - 1, still below the party's 2^33.
    if (c.Filing.event) return int64_t{c.id} + (int64_t{1} << 31);
    if (!Party) return -1;
    if (&c == Party) return kAfterEvents;
    for (int k = 0; k < 3; ++k)
        if (&c == Vehicles[k]) return c.MapId == Party->MapId ? kAfterEvents + 1 + k : -1;
    return -1;
}

int32_t TOrvgMap::EventIdAt(int32_t x, int32_t y) const {
    // The highest list position, that is the highest id, wins.
    const TOrvgCharacter* found = nullptr;
    for (const TOrvgCharacter* e = TilesNow().Head(x, y); e; e = e->Filing.next)
        if (e->Filing.event && e->X == x && e->Y == y && (!found || e->id > found->id)) found = e;
    return found ? found->id : 0;
}

int32_t TOrvgMap::TileEventChipAt(int32_t x, int32_t y, int32_t exceptId) const {
    // The last match in list order, that is the highest id, wins.
    const TOrvgCharacter* found = nullptr;
    // Counts only events drawn as a tile: no graphic name, layer 0 and not set to pass through.
    // exceptId lets a moving event ignore itself.
    for (const TOrvgCharacter* e = TilesNow().Head(x, y); e; e = e->Filing.next)
        if (e->Filing.event && !e->Through && e->X == x && e->Y == y && e->Layer == 0 &&
            e->GraphicName.empty() && e->id != exceptId && (!found || e->id > found->id))
            found = e;
    // Graphic index 5 gives 10005. A found event gives at least 10000, so 0 is free to mean none.
    return found ? 10000 + std::clamp(found->GraphicIndex, 0, kChipTableSize - 1) : 0;
}

bool TOrvgMap::IsPassable(int32_t x, int32_t y, int32_t side, int32_t exceptId) const {
    if (!ChipSet || side < 0 || side > 4) return false;
    const int32_t lower = GetLowerChip(x, y);
    int32_t upper = GetUpperChip(x, y);
    if (lower < 0 || upper < 0) return false;
    const int32_t eventChip = TileEventChipAt(x, y, exceptId);
    // The tile of an event replaces the map's upper tile in the test, unless it has the star flag,
    // in which case the map's own tile keeps deciding.
    if (eventChip > 0 && (ChipSet->GetUpperPassOfTile(eventChip) & kPassStar) == 0) upper = eventChip;
    const int lf = ChipSet->GetLowerPassOfTile(lower);
    const int uf = ChipSet->GetUpperPassOfTile(upper);
    // Side n is tested as bit n, so the pass flags must keep the order bottom, left, right, top.
    const int bits = side == 4 ? kSideBits : 1 << side;
    if ((uf & bits) == 0) return false;
    // An upper tile without the star decides alone. With the star it also needs the lower tile's
    // consent, given by an open side or, for an edge tile, by its shape.
    if ((uf & kPassStar) == 0) return true;
    if ((lf & bits) != 0) return true;
    return (lf & kPassEdge) != 0 && EdgeShapes[lower % 50];
}

void TOrvgMap::SetupMap() {
    // Must come first: an override left from the previous map would otherwise choose this map's
    // tile set and panorama.
    Clear();
    const int32_t mapId = Party ? Party->MapId : 0;
    // A missing party character also ends up here, as its map id is taken as 0.
    if (mapId == 0) RaiseMessage(msg::MapMissing);
    CurrentMap->LoadMap(mapId);
    if (CurrentMap->generated) {
        const TGeneratorTiles tiles = GetGeneratorTiles(*CurrentMap);
        const TAutoTileLinks links = ChipSetGraphicOf(*CurrentMap).GetAutoTileLinks();
        // The party's cell is kept free of decorations as well as being floor.
        Generate(CurrentMap->upperLayer, kGenerateUpper, CurrentMap->generatorType, tiles, *MapTree,
                 CurrentMap->events, Party->X, Party->Y, links);
        Generate(CurrentMap->lowerLayer, kGenerateLower, CurrentMap->generatorType, tiles, *MapTree,
                 CurrentMap->events, Party->X, Party->Y, links);
    }
    CharSetGraphicOf(*CurrentMap).Transparent = true;
    ChipSetGraphicOf(*CurrentMap).SetTransparent(true);
    if (Links.setupParty) Links.setupParty();
    // Centres the view on the party: 2304 is 9 tiles of a view 20 wide, and 1792 below is 7 of 15.
    // At X = 12 this gives 3072 - 2304 = 768, which is 3 tiles. SetScrollX then keeps it within
    // the map.
    SetScrollX(
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{Party->X} * 256 - 2304, INT32_MIN, INT32_MAX)));
    SetScrollY(
        static_cast<int32_t>(std::clamp<int64_t>(int64_t{Party->Y} * 256 - 1792, INT32_MIN, INT32_MAX)));
    // Follows the scrolling because the picture's offsets are taken from ScrollX and ScrollY.
    SetupPanorama(true);
    ChipSet = &DbTileSets->ById(GetChipSetId());
    // The old events go before the new ones are made under the ids of the map file, and each new
    // one enters the tile index as it is created.
    Events.Clear();
    for (int i = 0; i < CurrentMap->events.Count(); ++i)
        Events.GetOrCreate(CurrentMap->events.Items(i).id);
}
