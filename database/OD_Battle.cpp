/*
 * Reads and writes the battle settings and computes where heroes and enemies stand and which way
 * they face. For a position, the terrain or formation gives a layout, a table gives the battler's
 * spread t from 0 to 1 along a slanted line, and Across and Down turn t into screen offsets. The
 * start kind then picks the side of the 320 wide screen, and for some kinds the table. Battler
 * positions i count from 0, and their parity decides the side when a group is split.
 */
#include "database/OD_Battle.h"

#include <cmath>

#include "database/DataBaseObj.h"

void TOrvBattleCMDItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetString(&name, false);
        break;
    case 2:
        d.SetInt(&kind, ckAttack);
        break;
    }
}

void TOrvBattleCMDItem::Clear() {
    name.clear();
    kind = ckAttack;
}

void TOrvBattle::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 2:
        d.SetInt(&placement, 0);
        break;
    case 4:
    // Both ids lead to the same field, so a change to its type or default applies to both.
    case 15:
        d.SetInt(&surviveDefeat, 0);
        break;
    case 6:
        d.SetInt(&unread6, 0);
        break;
    case 7:
        d.SetInt(&layout, 0);
        break;
    case 9:
        d.SetBool(&unread9, true);
        break;
    case 10:
        d.SetList(&commands);
        break;
    case 16:
        d.SetInt(&defeatCommonEvent, 1);
        break;
    case 20:
        d.SetInt(&smallWindows, 0);
        break;
    case 24:
        d.SetBool(&translucentWindows, false);
        break;
    case 25:
        d.SetBool(&defeatTransfer, false);
        break;
    case 26:
        d.SetInt(&defeatMapId, 1);
        break;
    case 27:
        d.SetInt(&defeatX, 0);
        break;
    case 28:
        d.SetInt(&defeatY, 0);
        break;
    case 29:
        d.SetInt(&defeatFacing, 0);
        break;
    }
}

void TOrvBattle::Clear() {
    commands.Clear();
    // A cleared record still offers one command, which has the attack kind and an empty name.
    commands.GetOrCreate(1);
    placement = 0;
    surviveDefeat = 0;
    unread6 = 0;
    layout = 0;
    unread9 = true;
    defeatCommonEvent = 1;
    smallWindows = 0;
    translucentWindows = false;
    defeatTransfer = false;
    defeatMapId = 1;
    defeatX = 0;
    defeatY = 0;
    defeatFacing = 0;
}

namespace {

constexpr int kMaxBattlers = 8;

// Spread of battler i of n across the battle line, rows n = 1 to 8.
constexpr double kSpread1[kMaxBattlers][kMaxBattlers] = {
    {0.5},
    {0.0, 1.0},
    {0.0, 0.5, 1.0},
    {0.0, 0.33, 0.66, 1.0},
    {0.0, 0.25, 0.5, 0.75, 1.0},
    {0.0, 0.0, 0.5, 0.5, 1.0, 1.0},
    {0.0, 0.25, 0.33, 0.5, 0.66, 0.75, 1.0},
    {0.0, 0.0, 0.33, 0.33, 0.66, 0.66, 1.0, 1.0},
};

// The spread of a side that is split in two.
constexpr double kSpread2[kMaxBattlers][kMaxBattlers] = {
    {0.5},
    {0.5, 0.5},
    {0.0, 0.5, 1.0},
    {0.0, 0.0, 1.0, 1.0},
    {0.0, 0.33, 0.5, 0.66, 1.0},
    {0.0, 0.0, 0.5, 0.5, 1.0, 1.0},
    {0.0, 0.25, 0.33, 0.5, 0.66, 0.75, 1.0},
    {0.0, 0.0, 0.33, 0.33, 0.66, 0.66, 1.0, 1.0},
};

// A count or position outside the tables (more than eight battlers) spreads like an unused cell.
double Spread(const double (&table)[kMaxBattlers][kMaxBattlers], int n, int i) {
    // Table rows are indexed by n - 1. A position from n to 7 passes this check and reads a cell
    // filled with 0.0, the same result as here.
    if (n < 1 || n > kMaxBattlers || i < 0 || i >= kMaxBattlers) return 0.0;
    return table[n - 1][i];
}

// Enemies at odd positions stand one column further in.
int ColumnOffset(int n, int i) {
    return i >= 0 && i < kMaxBattlers && i < n && (i & 1) ? 48 : 0;
}

// The side tables L and R: odd positions go to the right.
int SideL(int i) {
    // Even positions give -1 and odd ones 1. Positions outside the table give 0, so a test for a
    // negative side sends them to the right-hand branch.
    return i < 0 || i >= kMaxBattlers ? 0 : (i & 1 ? 1 : -1);
}
int SideR(int i) {
    return -SideL(i);
}

// Width and angle are in thousandths: 16000 means 16 across, and 392 means 0.392 radians.
struct Layout {
    double width; // W
    double baseY; // Y0
    double angle; // a
};

Layout LayoutOf(int formation, int terrainId) {
    if (terrainId >= 1) {
        // The terrain's fields do not follow the numeric order of their names: layout48 is the
        // width, layout46 the base height and layout47 the angle.
        const TOrvGroundItem& g = DbTerrains->ById(terrainId);
        return {static_cast<double>(g.layout48), static_cast<double>(g.layout46),
                static_cast<double>(g.layout47)};
    }
    if (formation == 2) return {24000, 132, 196};
    return {16000, 112, 392};
}

int Across(const Layout& l, double t) {
    // The offset shrinks as t grows: with a width of 16000, t = 0 gives 16, t = 0.5 gives 8 and t
    // = 1 gives 0.
    return static_cast<int>(std::trunc((1 - t) * l.width / 1000));
}

int Down(const Layout& l, double t) {
    // Larger t stands lower on the screen. With base 112 and angle 392, t = 1 adds 45 (45.8
    // truncated) and gives 157.
    return static_cast<int>(l.baseY) + static_cast<int>(std::trunc(std::sin(l.angle / 1000) * 120 * t));
}

} // namespace

int TOrvBattle::GetBattlerX(int startKind, int formation, int terrainId, int n, int i, int offset) const {
    Layout l = LayoutOf(formation, terrainId);
    int f = Across(l, Spread(kSpread1, n, i));
    switch (startKind) {
    case 2:
        return f + 48 - offset;
    case 3:
        // Odd heroes go left and even ones right. With the fixed width of 16000, n = 2 and offset
        // 0, hero 0 stands at 320 - 40 = 280 and hero 1 at 24.
        return SideR(i) < 0 ? f + 24 + offset : 320 - (f + 24 + offset);
    case 4:
        return 172 - offset;
    default:
        return 320 - (f + 24 + offset);
    }
}

int TOrvBattle::GetBattlerY(int startKind, int formation, int terrainId, int n, int i) const {
    Layout l = LayoutOf(formation, terrainId);
    // The split table gives facing pairs the same height: for n = 2 both have t = 0.5, where the
    // normal table has 0 and 1.
    return Down(l, Spread(startKind == 3 ? kSpread2 : kSpread1, n, i));
}

int TOrvBattle::GetBattlerScreenX(int startKind, int formation, int terrainId, int n, int i,
                                  int halfWidth) const {
    Layout l = LayoutOf(formation, terrainId);
    int f = Across(l, Spread(kSpread1, n, i));
    switch (startKind) {
    case 2:
        // This mirrors the default case. With width 16000, enemy 1 of 2 and halfWidth 24, the
        // default gives 0 + 48 + 24 = 72 and this gives 248.
        return 320 - (f + ColumnOffset(n, i) + halfWidth);
    case 3:
        // Enemies stand in the middle, even ones at 144 and odd ones at 176, whatever their width.
        return SideL(i) * 16 + 160;
    case 4:
        return SideR(i) < 0 ? f + 16 + halfWidth : 320 - (f + 16 + halfWidth);
    default:
        return f + ColumnOffset(n, i) + halfWidth;
    }
}

int TOrvBattle::GetBattlerScreenY(int startKind, int formation, int terrainId, int n, int i) const {
    Layout l = LayoutOf(formation, terrainId);
    // Without a terrain, surrounding enemies keep the normal spread.
    bool split = terrainId >= 1 && startKind == 4;
    return Down(l, Spread(split ? kSpread2 : kSpread1, n, i));
}

int TOrvBattle::GetPositionA(int startKind, int i) {
    return startKind == 3 ? i & 1 : 0;
}

int TOrvBattle::GetPositionB(int startKind, int i) {
    // In a back attack heroes start with facing 0 and later take 1, the value odd heroes on the
    // left have when the party surrounds.
    if (startKind == 2) return 1;
    return startKind == 3 || startKind == 4 ? i & 1 : 0;
}

int TOrvBattle::GetPositionC(int startKind, int i) {
    if (startKind >= 1 && startKind <= 3) return 1;
    // Even enemies get 1 here, matching the right-hand side GetBattlerScreenX gives them for this
    // kind.
    return startKind == 4 ? (i + 1) & 1 : 0;
}

int TOrvBattle::GetPositionD(int startKind, int i) {
    switch (startKind) {
    case 1:
        // Enemies struck first turn from 1 at the start to 0.
        return 0;
    case 2:
        return 1;
    case 3:
    case 4:
        return (i + 1) & 1;
    default:
        return 0;
    }
}
