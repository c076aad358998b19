/*
 * Places, draws and moves the vehicles as map characters whose rules depend on their kind. Clear
 * and LoadFromStream restore the kind from kind_ before they refresh the graphic, since the
 * database's graphic is looked up by it. A graphic override changes what is drawn only once
 * RefreshGraphic has copied it into GraphicName and GraphicIndex. CanPass decides whether a tile
 * can be entered, while FollowParty takes the position from the party without asking it.
 */
#include "state/OGD_Ship.h"

#include <algorithm>

#include "database/DataBaseObj.h"
#include "database/OD_MapTree.h"
#include "engine/GR_CharSet.h"
#include "engine/GR_ChipSet.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Map.h"
#include "state/OGD_Screen.h"
#include "state/OGD_System.h"

TOrvgShip* Vehicle1 = nullptr;
TOrvgShip* Vehicle2 = nullptr;
TOrvgShip* FlyingVehicle = nullptr;

void TOrvgShip::GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) {
    switch (chunk) {
    case 101:
        d.SetAlwaysInt(&Kind);
        return;
    case 106:
        d.SetInt(&AscentLeft, 0);
        return;
    case 107:
        d.SetInt(&DescentLeft, 0);
        return;
    case 111:
        d.SetString(&GraphicOverride, true);
        return;
    case 112:
        d.SetInt(&GraphicIndexOverride, 0);
        return;
    }
    TOrvgCharacter::GetVarData(chunk, d, reading);
}

void TOrvgShip::Clear() {
    // The base is cleared first so that nothing it sets can overwrite the vehicle's own position,
    // speed and facing.
    TOrvgCharacter::Clear();
    Kind = kind_;
    if (MapTree) {
        const TOrvMapStartPosition& start = MapTree->startPositions;
        MapId = start.GetMap(Kind);
        X = start.GetX(Kind);
        Y = start.GetY(Kind);
    }
    Speed = Kind == 3 ? 5 : 4;
    ResetFacing();
    AscentLeft = DescentLeft = 0;
    GraphicOverride.clear();
    GraphicIndexOverride = 0;
    RefreshGraphic();
}

void TOrvgShip::LoadFromStream(TStream& s) {
    TOrvgCharacter::LoadFromStream(s);
    // Chunk 101 may have changed Kind, so it is put back before the graphic is looked up by it.
    Kind = kind_;
    RefreshGraphic();
}

void TOrvgShip::ResetFacing() {
    Direction = Facing = 3;
}

std::string TOrvgShip::GetGraphicName() const {
    if (!GraphicOverride.empty()) return GraphicOverride;
    return DbSystem && Kind >= 1 && Kind <= 3 ? DbSystem->vehicleSheet[Kind - 1] : std::string();
}

int32_t TOrvgShip::GetGraphicIndex() const {
    // The override's name decides for the index too, so an index override without a name has no
    // effect.
    if (!GraphicOverride.empty()) return GraphicIndexOverride;
    return DbSystem && Kind >= 1 && Kind <= 3 ? DbSystem->vehicleIndex[Kind - 1] : 0;
}

void TOrvgShip::RefreshGraphic() {
    GraphicName = GetGraphicName();
    GraphicIndex = GetGraphicIndex();
    TOrvCharSetGraphic* cache = GameMap ? GameMap->GetCharSetGraphic() : nullptr;
    if (cache && !GraphicName.empty()) cache->Acquire(GraphicName);
}

void TOrvgShip::SetGraphic(const std::string& name, int32_t index) {
    GraphicOverride = name;
    GraphicIndexOverride = index;
    // Name and index must both match: index 3 on a database sheet whose index is 2 stays an
    // override.
    const bool dbGraphic = DbSystem && Kind >= 1 && Kind <= 3 && name == DbSystem->vehicleSheet[Kind - 1] &&
                           index == DbSystem->vehicleIndex[Kind - 1];
    if (dbGraphic) {
        GraphicOverride.clear();
        GraphicIndexOverride = 0;
    }
}

void TOrvgShip::FollowParty(const TOrvgCharacter& party) {
    UpdatedThisFrame = true;
    MapId = party.MapId;
    X = party.X;
    Y = party.Y;
    Direction = party.Direction;
    Facing = party.Facing;
    StepLeft = party.StepLeft;
    UpdateAnimation();
    EndMoveRoute();
}

bool TOrvgShip::OnPartyMap() const {
    return GameMap && GameMap->Party && MapId == GameMap->Party->MapId;
}

bool TOrvgShip::IsOnScreen() {
    return OnPartyMap() && TOrvgCharacter::IsOnScreen();
}

bool TOrvgShip::CollidesWith(TOrvgCharacter& other, bool lowerAgainstLevel) {
    if (GameMap && &other == GameMap->Party) return false;
    return TOrvgCharacter::CollidesWith(other, lowerAgainstLevel);
}

// The tile being left plays no part in the answer. GameMap must be set before the call.
bool TOrvgShip::CanPass(int32_t, int32_t, int32_t toX, int32_t toY) {
    TOrvgMap& map = *GameMap;
    if (!map.IsValidTile(toX, toY)) return false;
    if (Through) return true;
    const int32_t tx = map.WrapX(toX), ty = map.WrapY(toY);
    if (Kind != 3) {
        bool blocked = false;
        map.VisitCharactersOn(tx, ty, [&](TOrvgCharacter& other) {
            if (&other == this) return false;
            // Updating the other character may move it off the tile, which is why its position is
            // compared again.
            other.Update();
            blocked = other.X == tx && other.Y == ty && CollidesWith(other, false);
            return blocked;
        });
        if (blocked) return false;
    }
    if (!map.ChipSet) return false;
    const int32_t lower = map.GetLowerChip(tx, ty);
    if (lower < 0) return false;
    const TOrvGroundItem* terrain =
        DbTerrains ? DbTerrains->Find(map.ChipSet->GetTerrainOfTile(lower)) : nullptr;
    if (!terrain) return false;
    const bool allowed = Kind == 1   ? terrain->vehicle1Passes
                         : Kind == 2 ? terrain->vehicle2Passes
                                     : terrain->flyingPasses;
    if (!allowed) return false;
    if (Kind == 3) return true;
    int32_t upper = map.GetUpperChip(tx, ty);
    if (upper < 0) return false;
    const int32_t eventChip = map.TileEventChipAt(tx, ty, 0);
    // An event tile can only close the way: one without the star replaces the map's upper tile,
    // while one with it leaves the decision to that tile.
    if (eventChip > 0 && (map.ChipSet->GetUpperPassOfTile(eventChip) & kPassStar) == 0) upper = eventChip;
    return (map.ChipSet->GetUpperPassOfTile(upper) & kPassStar) != 0;
}

void TOrvgShip::UpdateAnimation() {
    if (Kind == 3 && !Airborne) {
        Frame = 1;
        AnimCount = 0;
        return;
    }
    if (AnimCount < INT32_MAX) ++AnimCount;
    // While StopCount is 0 the frame changes on the 12th call, otherwise on the 16th. Adding 5
    // after the first remainder keeps the result in 0 to 3 even for a negative frame: 3 gives 0,
    // and so does -1.
    if ((StopCount == 0 && AnimCount > 11) || (StopCount > 0 && AnimCount > 15)) {
        Frame = (Frame % 4 + 5) % 4;
        AnimCount = 0;
    }
    if (Jumping) {
        Frame = 1;
        AnimCount = 0;
    }
}

void TOrvgShip::UpdateMovement() {
    RunMoveRoute(Route, RouteIndex, true);
}

void TOrvgShip::Draw(TSorvikBoard& board) {
    if (!Airborne) {
        TOrvgCharacter::Draw(board);
        return;
    }
    if (!Active || !GameMap) return;
    const int32_t x = GetScreenX();
    const int32_t y = GetScreenY() - GetJumpHeight();
    // An ascent with 64 left gives 192 and a lift of 12 pixels, a descent with 64 left gives a
    // lift of 4, and full height is 16. A descent takes precedence over an ascent.
    const int32_t value = DescentLeft > 0 ? DescentLeft : 256 - AscentLeft;
    const int32_t lift = std::clamp(value, 0, 256) / 16;
    // The shadow is drawn first and without the lift, so it stays behind while the vehicle rises.
    if (GameSystem) GameSystem->SystemGraphic().DrawShadow(board, x - 8, y - 16, std::clamp(value, 0, 256));
    TOrvCharSetGraphic* cache = GameMap->GetCharSetGraphic();
    if (!cache || GraphicName.empty()) return;
    int index = cache->IndexOf(GraphicName);
    if (index < 0) index = cache->Acquire(GraphicName);
    if (TSorvikSheet* sheet = cache->GetSheet(index)) {
        sheet->FirstControl.SetFlash(0, 0, 0, 0, true);
        if (GameScreen) GameScreen->ApplyToneTo(sheet->SecondControl);
    }
    cache->TransparencyLevel = std::clamp(Transparency, 0, 7);
    cache->DrawCharacter(board, x, y - lift, index, GraphicIndex, Facing, Frame, 0);
}
