/*
 * Runs the map events: picks each event's page from the game state, moves it by that page's rules
 * and marks it for starting when touched or on autorun. RefreshPage copies the chosen page's
 * settings into the character fields, which the movement code then works from. Start only sets a
 * pending mark; the takePendingStart hook collects it later with the page's commands. Parallel
 * pages skip that path and run in the event's own interpreter from Update. The page pointer can
 * change or become null during a script or a touch, so it is tested again afterwards.
 */
#include "state/OGD_Event.h"

#include <algorithm>
#include <memory>

#include "database/GameRandom.h"
#include "database/OD_Map.h"
#include "database/StringTable.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Map.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Screen.h"
#include "state/OGD_System.h"

namespace {

// The frequency's stop limit for a random mover, drawn again after every step.
int32_t RandomStopLimit(int32_t frequency) {
    // Multiplying before dividing keeps the fraction. At frequency 3 the stop limit is 64, so a
    // draw of 0 gives 3 * 64 / 5 = 38 and a draw of 3 gives 6 * 64 / 5 = 76.
    return (Random(4) + 3) * StopLimitOf(frequency) / 5;
}

// The party character, a vehicle or a map event by a map animation's target id; null when missing.
TOrvgCharacter* AnimationTarget(int32_t targetId) {
    if (!GameMap) return nullptr;
    switch (targetId) {
    case TOrvgScreen::atParty:
        return GameMap->Party;
    case TOrvgScreen::atVehicle1:
    case TOrvgScreen::atVehicle2:
    case TOrvgScreen::atFlyingVehicle:
        // The subtraction needs the three vehicle ids to be consecutive and in the order of the
        // Vehicles array.
        return GameMap->Vehicles[targetId - TOrvgScreen::atVehicle1];
    }
    return TOrvgEvent::Find(targetId);
}

} // namespace

// True means the condition is not met: operator 1 with a = 5 and b = 5 returns false, so "at
// least" holds. An unknown operator also returns false and therefore counts as met.
bool CompareFails(int32_t op, int32_t a, int32_t b) {
    switch (op) {
    case 0:
        return a != b;
    case 1:
        return a < b;
    case 2:
        return a > b;
    case 3:
        return a <= b;
    case 4:
        return a >= b;
    case 5:
        return a == b;
    }
    return false;
}

void TOrvgEventItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) {
    switch (chunk) {
    case 101:
        d.SetBool(&StartPending, false);
        return;
    case 102:
        d.SetInt(&PageRouteIndex, 0);
        return;
    case 103:
        d.SetBool(&StartedByKey, false);
        return;
    case 108:
        d.SetRecord(ParallelInterpreter.get());
        return;
    }
    TOrvgCharacter::GetVarData(chunk, d, reading);
}

void TOrvgEventItem::Clear() {
    TOrvgCharacter::Clear();
    // With no old page, RefreshPage cannot take its early return for an unchanged page and applies
    // all the settings again.
    Page = nullptr;
    EventRecord = CurrentMap ? &CurrentMap->events.ById(id) : nullptr;
    MapId = CurrentMap ? CurrentMap->id : 0;
    X = EventRecord ? EventRecord->x : 0;
    Y = EventRecord ? EventRecord->y : 0;
    StartPending = StartedByKey = false;
    PageRouteIndex = 0;
    ParallelInterpreter->Clear();
    RefreshPage();
}

void TOrvgEventItem::LoadFromStream(TStream& s) {
    TOrvgCharacter::LoadFromStream(s);
    // The record is a pointer into the current map, so it is looked up again after loading. If
    // RefreshPage finds the page already selected, the loaded fields stand; otherwise the page's
    // settings replace them.
    EventRecord = CurrentMap ? &CurrentMap->events.ById(id) : nullptr;
    RefreshPage();
}

// Every flagged condition must hold, and a page without flags always qualifies. Without the game
// objects a flagged switch, item, hero or timer test fails, whereas a variable is compared as 0.
// Timer conditions hold once the seconds are at or below the limit.
bool TOrvgEventItem::ConditionHolds(const TOrvEventPageItem& page) const {
    const TOrvEventCondition& c = page.condition;
    const uint8_t f = c.flags;
    if (f & TOrvEventCondition::cfSwitch1 && !(GameSystem && GameSystem->GetSwitch(c.switch1Id)))
        return false;
    if (f & TOrvEventCondition::cfSwitch2 && !(GameSystem && GameSystem->GetSwitch(c.switch2Id)))
        return false;
    if (f & TOrvEventCondition::cfVariable &&
        CompareFails(c.compareOperator, GameSystem ? GameSystem->GetVariable(c.variableId) : 0,
                     c.compareValue))
        return false;
    if (f & TOrvEventCondition::cfItem && !(GamePartyInfo && GamePartyInfo->HasItem(c.itemId))) return false;
    if (f & TOrvEventCondition::cfHero && !(GamePartyInfo && GamePartyInfo->HasMember(c.heroId)))
        return false;
    if (f & TOrvEventCondition::cfTimer1 &&
        !(GamePartyInfo && GamePartyInfo->GetTimer1Seconds() <= c.timer1Seconds))
        return false;
    if (f & TOrvEventCondition::cfTimer2 &&
        !(GamePartyInfo && GamePartyInfo->GetTimer2Seconds() <= c.timer2Seconds))
        return false;
    return true;
}

// The page with the highest id wins, since the search runs downwards and stops at the first match.
void TOrvgEventItem::RefreshPage() {
    TOrvEventPageItem* next = nullptr;
    if (EventRecord) {
        // Page ids from data need not run 1..n; a missing one is passed over.
        for (int32_t pid = EventRecord->pages.Count(); pid >= 1 && !next; --pid) {
            TOrvEventPageItem* p = EventRecord->pages.Find(pid);
            if (p && ConditionHolds(*p)) next = p;
        }
    }
    // An event without a page lets others through, and forgetting the page makes the next one
    // apply in full.
    if (!next) {
        StartPending = Busy = false;
        Page = nullptr;
        Through = true;
        return;
    }
    // An unchanged page must keep its pending start, route position and running parallel script.
    if (next == Page) return;
    const TOrvEventPageItem* old = Page;
    Page = next;
    StartPending = Busy = false;
    GraphicName = next->charGraphic;
    GraphicIndex = next->graphicIndex;
    const uint8_t dir = next->direction <= 3 ? next->direction : 2;
    // A moving event keeps its direction until a later page change. A standing one turns only if
    // the two pages differ in direction or pattern, so a turn made during play survives a switch
    // between pages that look alike.
    if (StepLeft == 0 && (!old || old->direction != next->direction || old->pattern != next->pattern))
        Direction = Facing = dir;
    if (next->animationType == 4 || next->animationType == 5) Frame = std::clamp(next->pattern, 0, 3);
    Transparency = next->semiTransparent ? 3 : 0;
    Frequency = next->moveFrequency;
    Layer = next->layer;
    ForbidOverlap = next->noOverlap != 0;
    AnimationType = next->animationType;
    Speed = next->moveSpeed;
    FixedFacing = AnimationType >= 2 && AnimationType <= 4;
    if (FixedFacing) Facing = dir;
    // At frequency 3, a page route waits for half the limit, 32, and the other non-random types
    // for 64.
    if (next->moveType == 1)
        StopLimit = RandomStopLimit(Frequency);
    else if (next->moveType == 6)
        StopLimit = StopLimitOf(Frequency) / 2;
    else
        StopLimit = StopLimitOf(Frequency);
    // A page with the same route commands carries on from the current command instead of starting
    // over.
    if (!old || !next->route.SameCommands(old->route)) PageRouteIndex = 0;
    // Undoes the passable state set while there was no page, unless a move route asked for it.
    Through = RouteThrough;
    ParallelInterpreter->Clear();
}

void TOrvgEventItem::Start() {
    if (!Active || StartPending || !Page) return;
    const TOrvEventScriptList& commands = Page->commands;
    // A list that is empty or holds just one command of code 0 has nothing to run, so the event is
    // never marked.
    if (commands.Count() == 0 || (commands.Count() == 1 && commands.Items(0).code == 0)) return;
    StartPending = Busy = true;
    const int32_t trigger = Page->trigger;
    if (trigger <= tgCollision && !FixedFacing && Page->animationType != 5 && GameMap && GameMap->Party) {
        // FaceToward changes Direction, but only the drawn facing should turn to the party. The
        // old Direction is put back so that the event's movement continues the way it was heading.
        const uint8_t keep = Direction;
        FaceToward(GameMap->Party->X, GameMap->Party->Y);
        Facing = Direction;
        Direction = keep;
    }
}

bool TOrvgEventItem::PartyAt(int32_t x, int32_t y) {
    const TOrvgCharacter* party = GameMap ? GameMap->Party : nullptr;
    return party && party->X == x && party->Y == y;
}

// Handles an event below or above the party that shares its tile; CheckTouchAhead handles those on
// the party's level, which touch from the neighbouring tile. PartyAt comes first in the test
// because it also proves that the map and the party exist. The result is true even when Start
// declines.
bool TOrvgEventItem::CheckTouchUnder() {
    if (MapInterpreterRunning()) return false;
    if (!PartyAt(X, Y) || Layer == 1 || GetTrigger() != tgCollision || GameMap->Party->RouteForced)
        return false;
    StopCount = 0;
    Start();
    StartedByKey = false;
    return true;
}

bool TOrvgEventItem::CheckTouchAhead() {
    if (MapInterpreterRunning() || !GameMap) return false;
    // Wrapping lets an event at the map's edge touch a party on the opposite side.
    const int32_t x = GameMap->WrapX(X + DirectionDX(Direction));
    const int32_t y = GameMap->WrapY(Y + DirectionDY(Direction));
    if (!PartyAt(x, y) || Layer != 1 || GetTrigger() != tgCollision) return false;
    StopCount = 0;
    Start();
    StartedByKey = false;
    return true;
}

void TOrvgEventItem::UpdateFacing() {
    if (!Page || Page->animationType == 5) return;
    TOrvgCharacter::UpdateFacing();
}

void TOrvgEventItem::StepInDirection(int32_t direction) {
    TOrvgCharacter::StepInDirection(direction);
    // No step left means the way was blocked, possibly by the party itself, so the tile ahead is
    // tested for a touch.
    if (StepLeft == 0) CheckTouchAhead();
}

void TOrvgEventItem::UpdateMovement() {
    if (!Page) return;
    // A forced route goes first, even while the map interpreter is running; the page's own
    // movement comes last and only from a standstill.
    RunMoveRoute(Route, RouteIndex, true);
    if (GetTrigger() == tgAuto) {
        Start();
        StartedByKey = false;
    }
    if (StepLeft > 0) return;
    CheckTouchUnder();
    // The touch may have selected another page or none.
    if (!Page || Busy || RouteForced || Page->moveType == 0 || StopCount < StopLimit) return;
    if (MapInterpreterRunning() && !(GameSystem && GameSystem->charactersMoveWhileEvents)) return;
    const int32_t t = StopLimitOf(Frequency);
    const uint8_t remembered = Direction;
    switch (Page->moveType) {
    case 1:
        switch (Random(10)) {
        case 0:
        case 1:
            TurnLeft();
            break;
        case 2:
        case 3:
            TurnRight();
            break;
        case 4:
            TurnAround();
            break;
        case 8:
        case 9:
            // The wait restarts partway: with a limit of 51 and a draw of 30, 30 of the 51 are
            // already counted.
            StopCount = Random(StopLimit);
            return;
        }
        StepInDirection(Direction);
        break;
    case 2:
    case 3:
        if (Page->moveType == 2 && Direction != 0 && Direction != 2) Direction = 2;
        if (Page->moveType == 3 && Direction != 1 && Direction != 3) Direction = 1;
        StepInDirection(Direction);
        // A blocked pacer tries ahead for a while before reversing: at frequency 3, t is 64 and it
        // turns once StopCount reaches 84. If the way back is blocked too, the code below restores
        // the old direction until the count reaches 124.
        if (StepLeft == 0 && StopCount >= t + 20) {
            TurnAround();
            StepInDirection(Direction);
        }
        break;
    case 4:
    case 5:
        if (!IsOnScreen()) {
            FaceRandom();
        } else {
            // One draw in ten turns at random, a draw of 1 keeps the direction, and the other
            // eight turn to or from the hero.
            const int32_t r = Random(10);
            if (r == 0)
                FaceRandom();
            else if (r >= 2)
                Page->moveType == 4 ? FaceHero() : FaceAwayFromHero();
        }
        StepInDirection(Direction);
        break;
    case 6:
        RunMoveRoute(Page->route, PageRouteIndex, false);
        // The page route leaves here, so neither the direction restore nor the new stop limit
        // below applies to it.
        return;
    default:
        return;
    }
    if (StepLeft == 0) {
        // A failed step normally gets its turn undone and is tried again with the count still
        // growing. After a touch that started the event, or at t + 60, the new direction stays and
        // the wait begins again.
        if (StartPending || StopCount >= t + 60) {
            StopCount = 0;
        } else {
            Direction = remembered;
            if (!FixedFacing) Facing = remembered;
        }
        return;
    }
    // The step may have been started on another page by a touch.
    StopLimit = Page && Page->moveType == 1 ? RandomStopLimit(Frequency) : StopLimitOf(Frequency);
}

void TOrvgEventItem::Update() {
    if (!Active || !Page) return;
    // Others bring the event up to date early in their passability test; its process runs once.
    if (!UpdatedThisFrame && Page->trigger == tgParallel) {
        // A finished parallel script starts again from the top, so it loops as long as the page is
        // selected.
        if (!ParallelInterpreter->IsRunning()) ParallelInterpreter->StartScript(id, Page->commands);
        if (InterpreterLinks.updateParallel) InterpreterLinks.updateParallel(*ParallelInterpreter);
        // The script may have deactivated this event or changed the state its page depends on.
        if (!Active || !Page) return;
    }
    TOrvgCharacter::Update();
}

void TOrvgEventItem::Draw(TSorvikBoard& board) {
    if (Page) TOrvgCharacter::Draw(board);
}

TOrvgEventItem* TOrvgEvent::Find(int32_t id) {
    if (!GameMap) return nullptr;
    TOrvgCharacter* c = GameMap->Events.Find(id);
    return c ? c->AsEventItem() : nullptr;
}

TOrvgEventItem& TOrvgEvent::GetByIndex(int pos) {
    TOrvgCharacter* c = GameMap ? GameMap->Events.Items(pos) : nullptr;
    // Turns a missing map, position or non-event character into the event message; Find returns
    // null instead.
    return CheckedItem(c ? c->AsEventItem() : nullptr, msg::EventMissing);
}

TOrvgEventItem& TOrvgEvent::GetById(int32_t id) {
    return CheckedItem(Find(id), msg::EventMissing);
}

void TOrvgEvent::RefreshPages() {
    if (!GameMap) return;
    for (int i = 0; i < GameMap->Events.Count(); ++i)
        if (TOrvgCharacter* c = GameMap->Events.Items(i))
            if (TOrvgEventItem* e = c->AsEventItem()) e->RefreshPage();
}

void InstallEventLinks() {
    TOrvgMapEvents::EventFactory = [](int32_t id) { return std::make_unique<TOrvgEventItem>(id); };
    CharacterLinks.refreshEventPages = [] { TOrvgEvent::RefreshPages(); };
    InterpreterLinks.takePendingStart = [](TOrvgCharacter& c, bool& byKey,
                                           const TOrvEventScriptList*& commands) {
        TOrvgEventItem* e = c.AsEventItem();
        if (!e || !e->StartPending) return false;
        // Clearing the mark hands each start out once. The commands point into the page's own list
        // and are not a copy.
        e->StartPending = false;
        byKey = e->StartedByKey;
        commands = e->Page ? &e->Page->commands : nullptr;
        return true;
    };
    ScreenLinks.findTarget = [](int32_t targetId) {
        // Called only for the check: the target is discarded, and a missing one raises the
        // message.
        CheckedItem(AnimationTarget(targetId), msg::EventMissing);
    };
    ScreenLinks.flashTarget = [](int32_t targetId, const TAnimationFlash& flash) {
        // A missing target is skipped silently here, unlike in findTarget.
        if (TOrvgCharacter* c = AnimationTarget(targetId))
            c->StartFlash(flash.red, flash.green, flash.blue, flash.strength, 0);
    };
    ScreenLinks.targetPosition = [](int32_t targetId, int32_t& x, int32_t& y) {
        TOrvgCharacter* c = AnimationTarget(targetId);
        // On failure x and y keep the caller's values.
        if (!c) return false;
        x = c->GetScreenX();
        y = c->GetScreenY();
        return true;
    };
}
