// The game-wide battle settings: battle commands, window layout, battler placement and what a lost
// battle leads to, with the automatic screen positions and facings of heroes and enemies.
#pragma once

#include <cstdint>

#include "database/Catalog.h"
#include "database/StringTable.h"

// One battle command of the heroes' command windows.
class TOrvBattleCMDItem : public TCatalogItem {
  public:
    enum Kind : int32_t {
        ckAttack = 0,
        ckSkill = 1,
        ckSkillKind = 2, // the skills of one kind only
        ckDefend = 3,
        ckItem = 4,
        ckEscape = 5,
        ckEvent = 6, // no action of its own; battle event pages react to it
    };

    explicit TOrvBattleCMDItem(int32_t id) : TCatalogItem(id) { TOrvBattleCMDItem::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    int32_t kind = ckAttack;
};

class TOrvBattleCMD : public TCatalogOf<TOrvBattleCMDItem> {
  public:
    TOrvBattleCMDItem& Items(int pos) const {
        return CheckedItem(TCatalogOf::Items(pos), msg::BattleCommandMissing);
    }
    TOrvBattleCMDItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::BattleCommandMissing); }
};

class TOrvBattle : public TCatalogBaseItem {
  public:
    TOrvBattle() { TOrvBattle::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    // Screen position of hero i of n. The start kind is 0 normal, 1 the party strikes first, 2 back
    // attack, 3 the party surrounds, 4 the party is surrounded; a terrain id of 0 takes the formation's
    // fixed layout.
    int GetBattlerX(int startKind, int formation, int terrainId, int n, int i, int offset) const;
    int GetBattlerY(int startKind, int formation, int terrainId, int n, int i) const;
    // Centre of enemy i of n.
    int GetBattlerScreenX(int startKind, int formation, int terrainId, int n, int i, int halfWidth) const;
    int GetBattlerScreenY(int startKind, int formation, int terrainId, int n, int i) const;
    // Facings 0 or 1: of a hero at the start and later, of an enemy at the start and later.
    static int GetPositionA(int startKind, int i);
    static int GetPositionB(int startKind, int i);
    static int GetPositionC(int startKind, int i);
    static int GetPositionD(int startKind, int i);

    // 0: heroes stand at their own battle positions; otherwise they are placed by the layout.
    int32_t placement = 0;
    // Nonzero: a lost battle that no event started is survived. Stored under two chunk ids.
    int32_t surviveDefeat = 0;
    int32_t unread6 = 0;
    // Battle window layout 0, 1 or 2.
    int32_t layout = 0;
    bool unread9 = true;
    TOrvBattleCMD commands;
    int32_t defeatCommonEvent = 1;
    int32_t smallWindows = 0;
    // Any value but 0 asks for the small battle windows.
    bool SmallWindows() const { return smallWindows != 0; }
    bool translucentWindows = false;
    // After a survived defeat the party is moved here when defeatTransfer is set.
    bool defeatTransfer = false;
    int32_t defeatMapId = 1;
    int32_t defeatX = 0;
    int32_t defeatY = 0;
    // 0 keeps the facing, 1 to 4 as a transfer gives them.
    int32_t defeatFacing = 0;
};
