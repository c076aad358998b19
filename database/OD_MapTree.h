// The map tree "Zandor_RT.omt": every map as a node with inherited settings, and the start positions.
#pragma once

#include <string>
#include <vector>

#include "database/Catalog.h"
#include "database/OD_System.h"
#include "database/StringTable.h"

class TOrvEncountItem : public TCatalogItem {
  public:
    // The base constructor cannot reach this class's override, so each item class clears itself.
    // The qualified name states that exactly this version runs.
    explicit TOrvEncountItem(int32_t id) : TCatalogItem(id) { TOrvEncountItem::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override { monsterGroupId = 1; }

    int32_t monsterGroupId = 1;
};

class TOrvEncount : public TCatalogOf<TOrvEncountItem> {};

// Rectangle of an area node, in tiles; right and bottom are exclusive.
struct TOrvAreaRect {
    // Chunk 51 holds these four integers as one 16-byte block, so their order and width are part
    // of the file format.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    // With left 2 and right 5, x may be 2, 3 or 4. A rectangle with equal edges, such as the
    // default one, contains nothing.
    bool Contains(int32_t x, int32_t y) const { return left <= x && x < right && top <= y && y < bottom; }
};

class TOrvMapTreeItem : public TCatalogItem {
  public:
    explicit TOrvMapTreeItem(int32_t id) : TCatalogItem(id) { TOrvMapTreeItem::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    bool IsArea() const { return kind == 2; }

    int32_t parentId = 0;
    int32_t unused3 = 0;
    uint8_t kind = 0;
    int32_t unused5 = 0;
    int32_t unused6 = 0;
    bool unused7 = false;
    uint8_t musicSetting = 0;
    TOrvMusic music;
    uint8_t backdropSetting = 0;
    std::string backdropFile;
    uint8_t teleportSetting = 0;
    uint8_t escapeSetting = 0;
    uint8_t saveSetting = 0;
    TOrvEncount encounters;
    // The default 25 also stands in GetVarData and Clear; change all three together.
    int32_t encounterSteps = 25;
    TOrvAreaRect area;
    // No chunk fills it: the terrain that goes with the node's backdrop.
    int32_t backdropTerrain = 0;
};

// Start positions: kind 0 the party, 1 and 2 the vehicles, 3 the flying vehicle.
class TOrvMapStartPosition : public TCatalogBaseItem {
  public:
    TOrvMapStartPosition() { TOrvMapStartPosition::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    int32_t GetMap(int kind) const { return kind >= 0 && kind < 4 ? pos[kind][0] : 0; }
    int32_t GetX(int kind) const { return kind >= 0 && kind < 4 ? pos[kind][1] : 0; }
    int32_t GetY(int kind) const { return kind >= 0 && kind < 4 ? pos[kind][2] : 0; }
    // The kind must be 0..3, because it indexes the array directly.
    void Set(int kind, int32_t map, int32_t x, int32_t y) {
        pos[kind][0] = map;
        pos[kind][1] = x;
        pos[kind][2] = y;
    }

  private:
    // One row per kind, with map id, x and y in columns 0 to 2. GetVarData derives row and column
    // from the chunk number, so this layout follows the file.
    int32_t pos[4][3] = {};
};

class TOrvMapTree : public TCatalogOf<TOrvMapTreeItem> {
  public:
    TOrvMapTreeItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::MapMissing); }
    // This hides the base method of the same name; without the qualified call it would call
    // itself.
    TOrvMapTreeItem& Items(int pos) const {
        return CheckedItem(TCatalogOf<TOrvMapTreeItem>::Items(pos), msg::MapMissing);
    }

    void Load();
    void LoadFromFile(const std::string& path);
    void LoadTree(TStream& s);
    void SaveTree(TStream& s);

    static constexpr const char* kHeader = "OrvMapTree";
    static constexpr const char* kFileName = "Zandor_RT.omt";

    // Pointers to nodes held by this catalog, not owned here. A node that is deleted must leave
    // this list too, or SaveTree would follow a dead pointer for its id.
    std::vector<TOrvMapTreeItem*> order;
    // Kept as a plain id. LoadTree does not look it up, so it may name no node.
    int32_t activeNode = 0;
    TOrvMapStartPosition startPositions;
};
