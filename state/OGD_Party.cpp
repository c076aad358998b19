/*
 * Runs the party's character on the map: steps from the player's input, the view that follows it,
 * event triggers, random encounters and travel in three vehicles. UpdateMovement decides what a
 * frame's input does, AdvanceMove scrolls the map along with a step, and Update finishes boarding
 * or leaving and moves the view's pan toward its target. VehicleKind, Boarding, Aboard, Leaving
 * and Airborne together tell the travel state, so code that changes one has to keep the others in
 * line. CreateMapCharacters makes the party and vehicles and connects them to the map, interpreter
 * and save code through links; FreeMapCharacters detaches the map before deleting them.
 */
#include "state/OGD_Party.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "database/DataBaseObj.h"
#include "database/GameRandom.h"
#include "database/OD_Map.h"
#include "database/OD_MapTree.h"
#include "engine/GR_CharSet.h"
#include "engine/GR_ChipSet.h"
#include "engine/MultiInput.h"
#include "state/GameDataUnit.h"
#include "state/OGD_CmnEvent.h"
#include "state/OGD_Event.h"
#include "state/OGD_Map.h"
#include "state/OGD_Panorama.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_Screen.h"
#include "state/OGD_ScriptData.h"
#include "state/OGD_Ship.h"
#include "state/OGD_System.h"
#include "state/SaveData.h"

TOrvgParty* PartyCharacter = nullptr;
TOrvgPartyLinks PartyLinks;
int32_t (*PartyScreenYLink)() = nullptr;

namespace {

bool InterpreterRunning() {
    return MapInterpreterRunning();
}

bool MessageWindowVisible() {
    return MessageLinks.windowVisible && MessageLinks.windowVisible();
}

// Only in test play: holding Ctrl lets the party walk through obstacles and stops encounter rolls.
bool CtrlThrough() {
    return TestPlayMode && GameInput && GameInput->IsHeld(mbCtrl);
}

// Position sums are made in 64 bits and cut to the 32-bit range here, so extreme coordinates
// saturate instead of overflowing.
int32_t Clamped(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

TOrvgEventItem* EventAt(int i) {
    TOrvgCharacter* c = GameMap->Events.Items(i);
    return c ? c->AsEventItem() : nullptr;
}

// An active event with a page on (x, y), of any layer.
bool ActiveEventOn(int32_t x, int32_t y, bool levelOnly) {
    // With levelOnly just events on layer 1 count, which is what leaving a vehicle asks; landing
    // the flying vehicle asks for any layer.
    for (int i = 0; i < GameMap->Events.Count(); ++i) {
        const TOrvgEventItem* e = EventAt(i);
        if (e && e->Active && e->Page && e->X == x && e->Y == y && (!levelOnly || e->Layer == 1)) return true;
    }
    return false;
}

const TOrvGroundItem* TerrainUnder(const TOrvgCharacter& c) {
    return DbTerrains ? DbTerrains->Find(c.GetTerrainId()) : nullptr;
}

// A node's parents, the node itself first; a cycle ends the walk. The walk that reaches the root
// raises the missing-map message for a node the tree lacks; the others end there.
template <class F> void WalkTree(int32_t mapId, bool withRoot, F visit) {
    if (!MapTree) return;
    auto lookup = [withRoot](int32_t id) { return withRoot ? &MapTree->ById(id) : MapTree->Find(id); };
    TOrvMapTreeItem* node = lookup(mapId);
    // One visit more than the tree has nodes: with 3 nodes that point at each other in a ring, the
    // walk stops after 4. A visitor that returns true ends it earlier.
    for (int guard = MapTree->Count() + 1; node && guard > 0; --guard) {
        if (!withRoot && node->id == 0) return;
        if (visit(*node)) return;
        if (node->id == 0 || (!withRoot && node->parentId == 0)) return;
        node = lookup(node->parentId);
    }
}

} // namespace

// Gives 1/256 tiles per update. Speed 4 gives 32, so a tile takes 8 updates; speeds outside 1 to 6
// use the nearest end of the table.
int32_t PanSpeeds(int32_t speed) {
    static constexpr int32_t table[6] = {4, 8, 16, 32, 64, 128};
    return table[std::clamp(speed, 1, 6) - 1];
}

void TOrvgParty::GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) {
    // The numbers are the field keys of the saved record, and the second values are the ones Clear
    // sets, so change both places together. Other numbers go on to the base class.
    switch (chunk) {
    case 101:
        d.SetBool(&Boarding, false);
        return;
    case 102:
        d.SetBool(&Aboard, false);
        return;
    case 103:
        d.SetInt(&VehicleKind, 0);
        return;
    case 104:
        d.SetBool(&Leaving, false);
        return;
    case 105:
        d.SetInt(&SavedSpeed, 4);
        return;
    case 108:
        d.SetBool(&MenuRequested, false);
        return;
    case 111:
        d.SetBool(&ViewFollows, true);
        return;
    case 112:
        d.SetInt(&PanX, kHomePanX);
        return;
    case 113:
        d.SetInt(&PanY, kHomePanY);
        return;
    case 114:
        d.SetInt(&PanTargetX, kHomePanX);
        return;
    case 115:
        d.SetInt(&PanTargetY, kHomePanY);
        return;
    case 121:
        d.SetInt(&PanSpeed, 16);
        return;
    case 124:
        d.SetInt(&EncounterCounter, 0);
        return;
    case 125:
        d.SetBool(&EncounterPending, false);
        return;
    case 131:
        d.SetInt(&MapSaveCounter, 0);
        return;
    case 132:
        d.SetInt(&DbSaveCounter, 0);
        return;
    }
    TOrvgCharacter::GetVarData(chunk, d, reading);
}

void TOrvgParty::Clear() {
    TOrvgCharacter::Clear();
    // Set after the base class has cleared itself, so that the party's own walking speed stands.
    Speed = 4;
    Boarding = Aboard = Leaving = false;
    VehicleKind = 0;
    SavedSpeed = 4;
    MenuRequested = false;
    ViewFollows = true;
    PanX = PanTargetX = kHomePanX;
    PanY = PanTargetY = kHomePanY;
    PanSpeed = 16;
    EncounterCounter = 0;
    EncounterPending = false;
    MapSaveCounter = DbSaveCounter = 0;
}

void TOrvgParty::SaveToStream(TStream& s) {
    // Taken at the moment of saving. The links made in CreateMapCharacters compare them with the
    // current counters later, to tell whether the map or database has changed since.
    MapSaveCounter = CurrentMap ? CurrentMap->saveCounter : 0;
    DbSaveCounter = DbSystem ? DbSystem->saveCounter : 0;
    TOrvgCharacter::SaveToStream(s);
}

void TOrvgParty::LoadFromStream(TStream& s) {
    TOrvgCharacter::LoadFromStream(s);
    // A saved kind outside the three vehicles, or aboard nothing, leaves the party on foot.
    if (VehicleKind < 0 || VehicleKind > 3 || (Aboard && VehicleKind == 0)) {
        VehicleKind = 0;
        Aboard = Boarding = false;
    }
    // A pan speed of 0 or less couldn't bring the view to its target.
    PanSpeed = std::max(PanSpeed, 1);
    if (GameMap) GameMap->SetupMap();
}

void TOrvgParty::ResetAnimation() {
    Frame = 1;
    AnimCount = 0;
}

void TOrvgParty::RefreshGraphic() {
    // The first member lends the party its look; with nobody in the party the picture is cleared,
    // so the last leader doesn't stay on screen.
    TOrvgPlayerItem* leader = GamePartyInfo ? GamePartyInfo->GetMember(0) : nullptr;
    if (!leader) {
        GraphicName.clear();
        GraphicIndex = 0;
        Transparency = 0;
        return;
    }
    GraphicName = leader->GetCharsetName();
    GraphicIndex = leader->GetCharsetIndex();
    Transparency = leader->GetCharsetTransparency() ? 3 : 0;
    TOrvCharSetGraphic* cache = GameMap ? GameMap->GetCharSetGraphic() : nullptr;
    if (cache && !GraphicName.empty()) cache->Acquire(GraphicName);
}

// Goes by VehicleKind and not by Aboard, so it already gives the vehicle during the boarding step,
// and null once VehicleKind is back to 0. Callers must also expect null for a vehicle that hasn't
// been created.
TOrvgShip* TOrvgParty::Vehicle() const {
    switch (VehicleKind) {
    case 1:
        return Vehicle1;
    case 2:
        return Vehicle2;
    case 3:
        return FlyingVehicle;
    }
    return nullptr;
}

// True during the step into or out of a vehicle and while the flying one rises or sinks.
bool TOrvgParty::InVehicleTransition() const {
    if (Boarding || Leaving) return true;
    return Airborne && FlyingVehicle && (FlyingVehicle->AscentLeft > 0 || FlyingVehicle->DescentLeft > 0);
}

bool TOrvgParty::CollidesWith(TOrvgCharacter& other, bool lowerAgainstLevel) {
    // The party has to be able to stand on the flying vehicle's tile, because that is where
    // TryBoardOrLeave boards it.
    if (&other == FlyingVehicle) return false;
    return TOrvgCharacter::CollidesWith(other, lowerAgainstLevel);
}

bool TOrvgParty::CanPass(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    // The vehicle's own rules apply only once Aboard is set. During the boarding step it is still
    // false, and Through carries the party over instead.
    TOrvgShip* vehicle = Aboard ? Vehicle() : nullptr;
    if (vehicle) return vehicle->CanPass(fromX, fromY, toX, toY);
    return TOrvgCharacter::CanPass(fromX, fromY, toX, toY);
}

void TOrvgParty::StepInDirection(int32_t direction) {
    if (StepLeft > 0) return;
    TOrvgCharacter::StepInDirection(direction);
    // The base class may refuse the step, and then nothing happens to the heroes. The flying
    // vehicle is spared terrain effects, the other two are not.
    if (StepLeft == 0 || VehicleKind >= 3) return;
    const TOrvGroundItem* terrain = TerrainUnder(*this);
    if (!terrain) return;
    bool damaged = false;
    if (terrain->damage != 0 && GamePartyInfo) {
        for (int32_t i = 0; i < GamePartyInfo->GetMemberCount(); ++i) {
            TOrvgPlayerItem* hero = GamePartyInfo->GetMember(i);
            if (!hero) continue;
            if (terrain->damage < 0) {
                // Negative damage heals. INT32_MIN has no positive counterpart in 32 bits, so it
                // heals by INT32_MAX.
                hero->RecoverHp(terrain->damage == INT32_MIN ? INT32_MAX : -terrain->damage);
            } else if (!hero->PreventsTerrainDamage()) {
                hero->DamageHp(terrain->damage, false);
                damaged = true;
                if (GameScreen) GameScreen->StartFlash(31, 10, 10, 20, 6, TOrvgScreen::fmOnce);
            }
        }
    }
    // A terrain whose sound needs damage stays silent when it only heals or when each hero
    // prevents the damage.
    if (terrain->stepSound.fileName != "(OFF)" && (!terrain->soundOnlyOnDamage || damaged))
        TOrvgSystem::PlaySound(terrain->stepSound);
}

void TOrvgParty::AdvanceMove(int32_t amount) {
    TOrvgCharacter::AdvanceMove(amount);
    if (ViewFollows && GameMap) {
        TOrvgMap& map = *GameMap;
        if (Jumping) {
            // The view covers the whole jump in proportion: a jump 3 tiles to the right with an
            // amount of 32 scrolls 96.
            const int64_t dx = int64_t{X} - JumpOriginX, dy = int64_t{Y} - JumpOriginY;
            if (dx != 0) map.ScrollRight(Clamped(dx * amount));
            if (dy != 0) map.ScrollDown(Clamped(dy * amount));
        } else {
            auto offset = [](int64_t d, int32_t cells, bool loops) {
                const int64_t size = int64_t{cells} * 256;
                // On a looping map the shorter way round counts. With 20 tiles the size is 5120,
                // so a distance of 5000 becomes -120.
                if (loops && size > 0) {
                    d %= size;
                    if (d >= size / 2) d -= size;
                    if (d < -size / 2) d += size;
                }
                return d;
            };
            // How far the party's tile lies right of the place the pan gives it on screen, in
            // 1/256 tile; negative means left of it.
            const int64_t h =
                offset(int64_t{X} * 256 - map.ScrollX - PanX, map.GetWidth(), map.LoopsHorizontally());
            const int64_t v =
                offset(int64_t{Y} * 256 - map.ScrollY - PanY, map.GetHeight(), map.LoopsVertically());
            const int32_t dx = DirectionDX(Direction), dy = DirectionDY(Direction);
            // The view moves only when the party heads away from its place. Near the map's left
            // edge h may be -512, and walking right then leaves the view still until the party has
            // caught up.
            if (dx > 0 && h > 0) map.ScrollRight(amount);
            if (dx < 0 && h < 0) map.ScrollLeft(amount);
            if (dy < 0 && v < 0) map.ScrollUp(amount);
            if (dy > 0 && v > 0) map.ScrollDown(amount);
        }
    }
    // Events on the tile react once the step is complete, but not while a forced route moves the
    // party.
    if (!RouteForced && StepLeft == 0) {
        TriggerHere(TOrvgEventItem::tgTouch, false);
        TriggerHere(TOrvgEventItem::tgCollision, false);
    }
}

void TOrvgParty::UpdateMovement() {
    // While the flying vehicle rises or sinks, routes, triggers and input all wait.
    if (UpdateFlyingVehicleAltitude()) return;
    RunMoveRoute(Route, RouteIndex, true);
    if (InterpreterRunning()) {
        // Dropped and not kept, so the menu doesn't pop up once the event has ended.
        MenuRequested = false;
        return;
    }
    if (Busy || RouteForced || MessageWindowVisible()) return;
    // A waiting encounter goes before the menu. If no battle can be found the frame carries on,
    // and the party may still move.
    if (EncounterPending) {
        MenuRequested = false;
        FindEncounterTroop();
        if (GameSystem && GameSystem->sceneNumber == 2) return;
    }
    if (MenuRequested) {
        MenuRequested = false;
        if (GameSystem) {
            GameSystem->sceneNumber = 1;
            TOrvgSystem::PlaySound(GameSystem->GetDecisionSound());
        }
        ResetAnimation();
        return;
    }
    TriggerHere(TOrvgEventItem::tgCollision, false);
    // An event about to run must find the party where it stands, so input is ignored until it has
    // had its turn.
    if (GameCommonEvents && GameCommonEvents->FirstActiveAutorun() >= 0) return;
    for (int i = 0; i < GameMap->Events.Count(); ++i)
        if (const TOrvgEventItem* e = EventAt(i); e && e->StartPending) return;
    const int32_t input = GameInput ? GameInput->Direction() : 0;
    // Ctrl counts for this step only; Through goes back to the route's own setting right after the
    // switch.
    Through = RouteThrough || CtrlThrough();
    const int32_t oldStep = StepLeft;
    // Input comes in keypad numbers, 2 down, 4 left, 6 right and 8 up, while characters use 0 up,
    // 1 right, 2 down and 3 left.
    switch (input) {
    case 2:
        StepInDirection(2);
        break;
    case 4:
        StepInDirection(3);
        break;
    case 6:
        StepInDirection(1);
        break;
    case 8:
        StepInDirection(0);
        break;
    }
    Through = RouteThrough;
    // Only a step that has just begun counts. A blocked move adds no step, wears down no condition
    // and rolls no encounter.
    if (oldStep == 0 && StepLeft > 0) {
        if (GamePartyInfo) {
            GamePartyInfo->IncStepCount();
            for (int32_t i = 0; i < GamePartyInfo->GetMemberCount(); ++i)
                if (TOrvgPlayerItem* hero = GamePartyInfo->GetMember(i))
                    hero->ApplyStepConditionEffects(GamePartyInfo->Steps);
        }
        CheckEncounter();
        return;
    }
    // A direction is held but no new step began, for instance at an obstacle, so events in front
    // are touched.
    if (input == 2 || input == 4 || input == 6 || input == 8) {
        TriggerAhead(TOrvgEventItem::tgTouch, false);
        TriggerAhead(TOrvgEventItem::tgCollision, false);
    }
    // Boarding or leaving uses up the key press. Otherwise events ahead and underfoot get it,
    // touch and collision ones included.
    if (GameInput && GameInput->IsPressed(mbDecision) && !TryBoardOrLeave()) {
        TriggerAhead(TOrvgEventItem::tgTouch, true);
        TriggerAhead(TOrvgEventItem::tgCollision, true);
        TriggerHere(TOrvgEventItem::tgKey, true);
        TriggerAhead(TOrvgEventItem::tgKey, true);
    }
}

void TOrvgParty::SetGraphic(const std::string& name, int32_t index) {
    // In a vehicle the new picture goes to the vehicle, not to the party.
    if (TOrvgShip* vehicle = Vehicle())
        vehicle->SetGraphic(name, index);
    else
        TOrvgCharacter::SetGraphic(name, index);
}

void TOrvgParty::MoveTo(int32_t mapId, int32_t x, int32_t y) {
    // Read before the base class changes MapId, since it decides between moving the view and
    // setting up a new map.
    const int32_t oldMap = MapId;
    TOrvgCharacter::MoveTo(mapId, x, y);
    EncounterCounter = 0;
    MenuRequested = false;
    // The vehicle in use travels along.
    if (TOrvgShip* vehicle = Vehicle()) vehicle->MoveTo(mapId, x, y);
    if (mapId == oldMap) {
        // Keeps the current pan: the view is placed so that the party appears at PanX, PanY.
        GameMap->SetScrollX(Clamped(int64_t{X} * 256 - PanX));
        GameMap->SetScrollY(Clamped(int64_t{Y} * 256 - PanY));
        if (GamePanorama) {
            // The map's 1/16 pixels are taken as 1/32, so the panorama shifts half as far as the
            // map. FitToMap then replaces the offset on axes that neither scroll nor loop.
            GamePanorama->SetOffsetX(GameMap->ScrollX);
            GamePanorama->SetOffsetY(GameMap->ScrollY);
            GamePanorama->FitToMap();
        }
    } else {
        ResetAnimation();
        // MapId is already the new one here, and the tree walk that follows starts from it.
        GameMap->SetupMap();
        ApplyMapTreeSettings();
    }
    RefreshGraphic();
}

void TOrvgParty::ApplyMapTreeSettings() {
    if (!GameSystem) return;
    TOrvgSystem& sys = *GameSystem;
    WalkTree(MapId, true, [&](TOrvMapTreeItem& node) {
        // A setting of 0 asks the parent. Another value ends the search, and only 2 brings music
        // of its own.
        if (node.musicSetting == 0) return false;
        if (node.musicSetting == 2) {
            if (Aboard)
                sys.aboardMusic.Assign(node.music);
            else
                sys.PlayMusic(node.music, false);
        }
        return true;
    });
    auto permission = [&](uint8_t TOrvMapTreeItem::*setting, bool& flag) {
        WalkTree(MapId, false, [&](const TOrvMapTreeItem& node) {
            if (node.*setting == 0) return false;
            // 1 allows, other values except 0 forbid. If no node up to the root decides, the flag
            // keeps its value.
            flag = node.*setting == 1;
            return true;
        });
    };
    permission(&TOrvMapTreeItem::teleportSetting, sys.teleportAllowed);
    permission(&TOrvMapTreeItem::escapeSetting, sys.escapeAllowed);
    permission(&TOrvMapTreeItem::saveSetting, sys.saveAllowed);
    WalkTree(MapId, false, [&](const TOrvMapTreeItem& node) {
        if (node.backdropSetting == 0) return false;
        // A decided setting clears the old override. Unless it names a file, encounters then use
        // the backdrop of the terrain underfoot.
        sys.battleBackdropOverride.clear();
        sys.battleBackdropTerrain = 0;
        if (node.backdropSetting == 2) sys.battleBackdropOverride = node.backdropFile;
        return true;
    });
}

void TOrvgParty::Update() {
    if (UpdatedThisFrame) return;
    TOrvgCharacter::Update();
    // Only a finished boarding step makes the party a passenger and gives it the vehicle's speed.
    // The flying vehicle takes no step, and TryBoardOrLeave sets both at once.
    if (Boarding && StepLeft == 0) {
        Boarding = false;
        Aboard = true;
        Facing = 3;
        if ((VehicleKind == 1 || VehicleKind == 2) && Vehicle()) Speed = Vehicle()->Speed;
    }
    if (Leaving && StepLeft == 0) Leaving = false;
    // Done after the party's own update, so that the vehicle takes the new position.
    if (Aboard)
        if (TOrvgShip* vehicle = Vehicle()) vehicle->FollowParty(*this);
    if (GameMap) {
        TOrvgMap& map = *GameMap;
        const int32_t speed = std::max(PanSpeed, 1);
        // PanX is the party's place on screen, so it shrinks as the view scrolls right. From 2000
        // to 1900 at speed 32 it goes 1968, 1936, 1904, 1900.
        if (PanTargetX < PanX) {
            const int32_t next = std::max(Clamped(int64_t{PanX} - speed), PanTargetX);
            // The pan changes only if the map really scrolled; otherwise it would no longer match
            // the view.
            if (map.ScrollRight(PanX - next)) PanX = next;
        } else if (PanX < PanTargetX) {
            const int32_t next = std::min(Clamped(int64_t{PanX} + speed), PanTargetX);
            if (map.ScrollLeft(next - PanX)) PanX = next;
        }
        if (PanTargetY < PanY) {
            const int32_t next = std::max(Clamped(int64_t{PanY} - speed), PanTargetY);
            if (map.ScrollDown(PanY - next)) PanY = next;
        } else if (PanY < PanTargetY) {
            const int32_t next = std::min(Clamped(int64_t{PanY} + speed), PanTargetY);
            if (map.ScrollUp(next - PanY)) PanY = next;
        }
    }
    // Only noted here. UpdateMovement opens the menu when the party is free, or drops the request.
    if (GameInput && GameInput->IsPressed(mbCancel) && GameSystem && GameSystem->menuAllowed &&
        !MessageWindowVisible() && !InterpreterRunning())
        MenuRequested = true;
}

void TOrvgParty::Draw(TSorvikBoard& board) {
    // Aboard, the vehicle is on screen in the party's stead.
    if (Aboard || Hidden) return;
    TOrvgCharacter::Draw(board);
}

void TOrvgParty::ScrollBy(int32_t direction, int32_t tiles, int32_t speed) {
    // Tiles to 1/256 tile. Each call adds to the target and not to the current pan, so scrolls of
    // 2 and 3 tiles in a row end 5 tiles away.
    const int64_t d = int64_t{tiles} * 256;
    switch (direction) {
    case 0:
        // Looking up moves the party down on screen, so the target grows; the other directions run
        // opposite to the view in the same way.
        PanTargetY = Clamped(PanTargetY + d);
        break;
    case 1:
        PanTargetX = Clamped(PanTargetX - d);
        break;
    case 2:
        PanTargetY = Clamped(PanTargetY - d);
        break;
    case 3:
        PanTargetX = Clamped(PanTargetX + d);
        break;
    }
    PanSpeed = PanSpeeds(speed);
}

void TOrvgParty::ResetScroll(int32_t speed) {
    PanTargetX = kHomePanX;
    PanTargetY = kHomePanY;
    PanSpeed = PanSpeeds(speed);
}

int32_t TOrvgParty::GetScrollFramesLeft() const {
    const int64_t speed = std::max(PanSpeed, 1);
    // Rounded up, since a shorter last move still takes a frame: 100 units at speed 32 need 4. The
    // axis that takes longer decides.
    const int64_t fx = (std::llabs(int64_t{PanTargetX} - PanX) + speed - 1) / speed;
    const int64_t fy = (std::llabs(int64_t{PanTargetY} - PanY) + speed - 1) / speed;
    return Clamped(std::max(fx, fy));
}

void TOrvgParty::SetScrollX(int32_t v) {
    // Setting the target too ends a pan in progress.
    PanX = PanTargetX = v;
}

void TOrvgParty::SetScrollY(int32_t v) {
    PanY = PanTargetY = v;
}

// Starts each event on the tile that fits, not just the first. Level picks those on layer 1,
// otherwise only those on other layers match. True if at least one is now waiting to run.
bool TOrvgParty::StartEventsAt(int32_t x, int32_t y, int32_t trigger, bool byKey, bool level) {
    bool started = false;
    for (int i = 0; i < GameMap->Events.Count(); ++i) {
        TOrvgEventItem* e = EventAt(i);
        if (!e || !e->Active || !e->Page || e->X != x || e->Y != y || (e->Layer == 1) != level ||
            e->GetTrigger() != trigger)
            continue;
        // An event takes the place of a random battle that was due.
        EncounterPending = false;
        e->Start();
        e->StartedByKey = byKey;
        started = started || e->StartPending;
    }
    return started;
}

bool TOrvgParty::TriggerHere(int32_t trigger, bool byKey) {
    // Nothing on the ground reacts to a party in the flying vehicle.
    if (VehicleKind == 3 || !GameMap) return false;
    return StartEventsAt(X, Y, trigger, byKey, false);
}

bool TOrvgParty::TriggerAhead(int32_t trigger, bool byKey) {
    if (VehicleKind == 3 || !GameMap) return false;
    TOrvgMap& map = *GameMap;
    int32_t x = X, y = Y;
    // The key reaches across counters. With a counter directly ahead the tile behind it is tried,
    // up to 4 tiles away in all, while touch and collision stop at the first tile.
    for (int k = 0; k < 4; ++k) {
        x = map.WrapX(Clamped(int64_t{x} + DirectionDX(Direction)));
        y = map.WrapY(Clamped(int64_t{y} + DirectionDY(Direction)));
        if (StartEventsAt(x, y, trigger, byKey, true)) return true;
        if (trigger != TOrvgEventItem::tgKey) return false;
        const int32_t upper = map.GetUpperChip(x, y);
        if (upper < 0 || !map.ChipSet || (map.ChipSet->GetUpperPassOfTile(upper) & kPassCounter) == 0)
            return false;
    }
    return false;
}

void TOrvgParty::CheckEncounter() {
    if (CtrlThrough() || Airborne || !GameMap) return;
    const int32_t steps = GameMap->GetEncounterSteps();
    // Negative steps still count the rate; their chance is below 0.
    if (steps == 0) return;
    const TOrvGroundItem* terrain = TerrainUnder(*this);
    const int32_t w = terrain ? terrain->encounterRate : 0;
    // Terrain with a higher rate fills the counter faster and also raises the chance below.
    EncounterCounter = Clamped(int64_t{EncounterCounter} + w);
    const double s = steps, c = EncounterCounter, base = 1.0 / s;
    double p;
    // The chance grows with the distance walked. At 25 steps the bounds are 500, 1250, 2500 and
    // 5000; with rate 100 the first step has a counter of 100, so p is 0.04 * 0.5 = 0.02 and 20 is
    // compared with the random number.
    if (c < 20 * s)
        p = base * 0.5;
    else if (c < 50 * s)
        p = base / 1.5;
    else if (c < 100 * s)
        p = base / 1.2;
    else if (c < 200 * s)
        p = base * 1.2;
    else
        p = base * 1.5;
    if (w * p / 100 * 1000 > Random(1000)) {
        EncounterCounter = 0;
        // The battle isn't started in the middle of the step. UpdateMovement looks for a troop
        // when the party is next free.
        EncounterPending = true;
    }
}

void TOrvgParty::FindEncounterTroop() {
    // Cleared before the early returns, so a map without a fitting troop doesn't repeat the search
    // every frame.
    EncounterPending = false;
    if (!MapTree || !DbMonsterGroups) return;
    const int32_t terrainId = GetTerrainId();
    std::vector<int32_t> candidates;
    for (int i = 0; i < MapTree->Count(); ++i) {
        const TOrvMapTreeItem& node = MapTree->Items(i);
        const bool here = node.id == MapId;
        // Besides the map's own list, each area of this map that contains the party adds its list.
        // A group listed twice stays in twice and is picked twice as often.
        const bool area = node.IsArea() && node.parentId == MapId && node.area.Contains(X, Y);
        if (!here && !area) continue;
        for (int k = 0; k < node.encounters.Count(); ++k) {
            const int32_t groupId = node.encounters.Items(k)->monsterGroupId;
            // A list naming a group the database lacks cannot start that battle.
            const TOrvMonGroupItem* group = DbMonsterGroups->Find(groupId);
            if (group && group->GetTerrainFlag(terrainId)) candidates.push_back(groupId);
        }
    }
    if (candidates.empty()) return;
    TOrvgEncounterBattle battle;
    battle.troopId = candidates[static_cast<size_t>(Random(static_cast<int32_t>(candidates.size())))];
    if (GameSystem && !GameSystem->battleBackdropOverride.empty()) {
        battle.backdropName = GameSystem->battleBackdropOverride;
        battle.terrainId = GameSystem->battleBackdropTerrain;
    } else {
        const TOrvGroundItem* terrain = DbTerrains ? DbTerrains->Find(terrainId) : nullptr;
        battle.backdropName = terrain ? terrain->backdropFile : std::string();
        battle.terrainId = terrainId;
    }
    // One battle in 32 gives the party the first strike.
    battle.firstStrike = Random(32) == 0;
    if (PartyLinks.startBattle) PartyLinks.startBattle(battle);
}

void TOrvgParty::PlayReturnMusic() {
    if (!GameSystem) return;
    // Works on a local copy, so that dropping the fade-in leaves the stored music as it was.
    TOrvMusic music;
    music.Assign(GameSystem->aboardMusic);
    music.fadeIn = 0;
    GameSystem->PlayMusic(music, false);
}

// Tells whether the key press was used. Depending on the state it starts a landing, steps off,
// takes off, or steps into a vehicle on the tile ahead.
bool TOrvgParty::TryBoardOrLeave() {
    if (!GameMap) return false;
    TOrvgMap& map = *GameMap;
    // Diagonal directions can't index the side tables below, so the way the party faces is used.
    if (Direction >= 4) Direction = Facing;
    const int32_t fx = map.WrapX(Clamped(int64_t{X} + DirectionDX(Direction)));
    const int32_t fy = map.WrapY(Clamped(int64_t{Y} + DirectionDY(Direction)));
    if (Aboard && VehicleKind == 3) {
        if (!FlyingVehicle || FlyingVehicle->AscentLeft > 0 || FlyingVehicle->DescentLeft > 0) return false;
        Facing = 3;
        // Only starts the descent. UpdateFlyingVehicleAltitude decides at the bottom whether the
        // party may land.
        FlyingVehicle->DescentLeft = 256;
        return true;
    }
    if (Aboard) {
        // Side numbers for IsPassable, indexed by direction. The side by which a tile is entered
        // is the one by which the opposite direction leaves it: going up enters by 0, and going
        // down exits by 0.
        static constexpr int32_t entry[4] = {0, 1, 3, 2};
        if (!map.IsPassable(fx, fy, entry[Direction & 3], id) || ActiveEventOn(fx, fy, true)) return false;
        // Must come before VehicleKind is set to 0, after which Vehicle() gives null.
        if (TOrvgShip* vehicle = Vehicle()) vehicle->ResetFacing();
        Aboard = false;
        Leaving = true;
        Speed = SavedSpeed;
        // The target was tested above, so the step itself skips further checks. With Aboard
        // already false it is also the party's own step, not the vehicle's.
        Through = true;
        StepInDirection(Direction);
        Through = RouteThrough;
        VehicleKind = 0;
        PlayReturnMusic();
        return true;
    }
    if (FlyingVehicle && FlyingVehicle->MapId == MapId && FlyingVehicle->SameTileAs(*this)) {
        VehicleKind = 3;
        Aboard = true;
        Facing = 3;
        // Taking off needs no step, so the party is aboard at once and just waits for the climb.
        FlyingVehicle->AscentLeft = 256;
        Airborne = FlyingVehicle->Airborne = true;
        // Saved before it is overwritten, because landing puts it back.
        SavedSpeed = Speed;
        Speed = FlyingVehicle->Speed;
        if (GameSystem) {
            GameSystem->aboardMusic.Assign(GameSystem->currentMusic);
            GameSystem->PlayMusic(GameSystem->GetVehicle3Music(), false);
        }
        return true;
    }
    static constexpr int32_t exit[4] = {3, 2, 0, 1};
    // The party's own tile must let it out toward the vehicle. The tile below the vehicle isn't
    // tested.
    if (!map.IsPassable(X, Y, exit[Direction & 3], id)) return false;
    int32_t kind = 0;
    if (Vehicle1 && Vehicle1->MapId == MapId && Vehicle1->X == fx && Vehicle1->Y == fy) kind = 1;
    // If both stand on the same tile, the second wins.
    if (Vehicle2 && Vehicle2->MapId == MapId && Vehicle2->X == fx && Vehicle2->Y == fy) kind = 2;
    if (kind == 0) return false;
    Through = true;
    StepInDirection(Direction);
    Through = Hidden || RouteThrough;
    Boarding = true;
    VehicleKind = kind;
    // Speed itself stays as it is for the boarding step; Update changes it at the end.
    SavedSpeed = Speed;
    if (GameSystem) {
        GameSystem->aboardMusic.Assign(GameSystem->currentMusic);
        GameSystem->PlayMusic(kind == 1 ? GameSystem->GetVehicle1Music() : GameSystem->GetVehicle2Music(),
                              false);
    }
    return true;
}

// Gets off on the spot, with no step and no descent. Without a vehicle it does nothing, so the
// music isn't restarted.
void TOrvgParty::LeaveVehicle() {
    if (!Aboard) return;
    if (FlyingVehicle) FlyingVehicle->DescentLeft = 0;
    Aboard = false;
    if (TOrvgShip* vehicle = Vehicle()) vehicle->ResetFacing();
    VehicleKind = 0;
    Speed = SavedSpeed;
    Airborne = false;
    if (FlyingVehicle) FlyingVehicle->Airborne = false;
    PlayReturnMusic();
}

// True while the height is changing, which makes UpdateMovement skip the rest. With 8 off per
// call, the 256 of a climb or descent last 32 calls.
bool TOrvgParty::UpdateFlyingVehicleAltitude() {
    if (!Airborne || !FlyingVehicle) return false;
    TOrvgShip& fly = *FlyingVehicle;
    if (fly.AscentLeft >= 1) {
        fly.AscentLeft = std::max(fly.AscentLeft - 8, 0);
        return true;
    }
    // Up in the air with nothing left to climb or sink, the party can be steered.
    if (fly.DescentLeft < 1) return false;
    fly.DescentLeft = std::max(fly.DescentLeft - 8, 0);
    if (fly.DescentLeft > 0) return true;
    if (CanFlyingVehicleLand()) {
        Aboard = false;
        Facing = 2;
        VehicleKind = 0;
        Speed = SavedSpeed;
        Airborne = fly.Airborne = false;
        fly.ResetFacing();
        PlayReturnMusic();
    } else {
        // No landing here: the vehicle climbs back up, and the party stays aboard.
        fly.AscentLeft = 256;
    }
    return true;
}

// Landing needs a terrain that permits it, no active event, neither of the other vehicles on the
// tile, and tiles that can be walked.
bool TOrvgParty::CanFlyingVehicleLand() {
    if (!GameMap || !GameMap->ChipSet) return false;
    TOrvgMap& map = *GameMap;
    const TOrvGroundItem* terrain = TerrainUnder(*this);
    if (!terrain || !terrain->flyingLands) return false;
    if (ActiveEventOn(X, Y, false)) return false;
    for (const TOrvgShip* ship : {Vehicle1, Vehicle2})
        if (ship && ship->MapId == MapId && ship->X == X && ship->Y == Y) return false;
    constexpr int sides = kPassBottom | kPassLeft | kPassRight | kPassTop;
    const int32_t upper = map.GetUpperChip(X, Y), lower = map.GetLowerChip(X, Y);
    if (upper < 0 || lower < 0) return false;
    // One open side is enough, but both the upper and the lower tile need one.
    return (map.ChipSet->GetUpperPassOfTile(upper) & sides) != 0 &&
           (map.ChipSet->GetLowerPassOfTile(lower) & sides) != 0;
}

void CreateMapCharacters() {
    PartyCharacter = new TOrvgParty;
    Vehicle1 = new TOrvgShip(1);
    Vehicle2 = new TOrvgShip(2);
    FlyingVehicle = new TOrvgShip(3);
    InstallEventLinks();
    if (GameMap) {
        GameMap->Party = PartyCharacter;
        GameMap->Vehicles[0] = Vehicle1;
        GameMap->Vehicles[1] = Vehicle2;
        GameMap->Vehicles[2] = FlyingVehicle;
        // Doesn't test PartyCharacter, so FreeMapCharacters has to remove this link before it
        // deletes the party.
        GameMap->Links.setupParty = [] {
            PartyCharacter->RefreshGraphic();
            PartyCharacter->SetScrollX(TOrvgParty::kHomePanX);
            PartyCharacter->SetScrollY(TOrvgParty::kHomePanY);
        };
    }
    // Without a party or a map the counters don't match, so no saved state is taken as current.
    auto countersMatch = [] {
        return PartyCharacter && CurrentMap && PartyCharacter->MapSaveCounter == CurrentMap->saveCounter;
    };
    TOrvgMapEvents::SavedStateMatches = countersMatch;
    InterpreterLinks.mapSaveCounterMatches = countersMatch;
    // This and the links below look up PartyCharacter at each call, so they give neutral answers
    // after the party has been freed.
    InterpreterLinks.vehicleKind = [] { return PartyCharacter ? PartyCharacter->VehicleKind : 0; };
    InterpreterLinks.vehicleInTransition = [] {
        return PartyCharacter && PartyCharacter->InVehicleTransition();
    };
    InterpreterLinks.refreshPartyGraphic = [] {
        if (PartyCharacter) PartyCharacter->RefreshGraphic();
    };
    SaveLinks.databaseSaveCounterMatches = [] {
        return PartyCharacter && DbSystem && PartyCharacter->DbSaveCounter == DbSystem->saveCounter;
    };
    PartyScreenYLink = [] { return PartyCharacter ? PartyCharacter->GetScreenY() : 0; };
}

void ResetMapCharacters() {
    // The casts give the list one common pointer type. Objects are cleared in place, so the map's
    // pointers to them stay valid.
    for (TOrvgCharacter* c :
         {static_cast<TOrvgCharacter*>(PartyCharacter), static_cast<TOrvgCharacter*>(Vehicle1),
          static_cast<TOrvgCharacter*>(Vehicle2), static_cast<TOrvgCharacter*>(FlyingVehicle)})
        if (c) c->Clear();
}

void FreeMapCharacters() {
    // The map lets go of its pointers first, so that it never holds one to a deleted character.
    if (GameMap) {
        GameMap->Party = nullptr;
        for (TOrvgCharacter*& v : GameMap->Vehicles)
            v = nullptr;
        GameMap->Links.setupParty = nullptr;
    }
    PartyScreenYLink = nullptr;
    delete FlyingVehicle;
    FlyingVehicle = nullptr;
    delete Vehicle2;
    Vehicle2 = nullptr;
    delete Vehicle1;
    Vehicle1 = nullptr;
    delete PartyCharacter;
    // The interpreter and save links remain set and rely on this null.
    PartyCharacter = nullptr;
}
