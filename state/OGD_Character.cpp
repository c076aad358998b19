/*
 * Moves, animates and draws one character on the tile map. Update runs once until UpdatedThisFrame
 * is cleared: while no step is under way UpdateMovement gets its turn, then the step or the
 * standing time advances, then the animation. A step or jump puts X and Y on the target tile at
 * once and sets StepLeft to 256; AdvanceMove counts that down while GetScreenX and GetScreenY
 * slide the picture after it. Move routes wait for StepLeft to reach 0 and for StopCount to reach
 * StopLimit. Nearly all of it reads GameMap, which must exist by then.
 */
#include "state/OGD_Character.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "database/DataBaseObj.h"
#include "database/GameRandom.h"
#include "engine/GR_CharSet.h"
#include "engine/GR_ChipSet.h"
#include "state/OGD_Map.h"
#include "state/OGD_Screen.h"
#include "state/OGD_ScriptData.h"
#include "state/OGD_System.h"

TOrvgCharacterLinks CharacterLinks;

namespace {

// MotionTable holds blocks laid end to end: eight entries for the frequency, then six for the
// speed in each further block. Clamping keeps a bad value inside its own block; frequency 2 reads
// entry 1, and speed 3 in the block at 14 reads entry 16.
int32_t ByFrequency(int32_t base, int32_t f) {
    return MotionTable[base + std::clamp(f, 1, 8) - 1];
}
int32_t BySpeed(int32_t base, int32_t s) {
    return MotionTable[base + std::clamp(s, 1, 6) - 1];
}

bool Diagonal(int32_t d) {
    return d >= 4 && d <= 7;
}

// Coordinates from a save may lie at the ends of the integer range.
int32_t Add(int64_t a, int64_t b) {
    // Added in 64 bits and clamped, so a step at the edge of the range stays there instead of
    // overflowing.
    return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

bool InterpreterRunning() {
    return MapInterpreterRunning();
}

} // namespace

int32_t StopLimitOf(int32_t frequency) {
    return ByFrequency(0, frequency);
}
int32_t MovingWaitOf(int32_t speed) {
    return BySpeed(8, speed);
}
int32_t StandingWaitOf(int32_t speed) {
    return BySpeed(14, speed);
}
int32_t SpinWaitOf(int32_t speed) {
    return BySpeed(20, speed);
}
int32_t StepProgressOf(int32_t speed) {
    return BySpeed(26, speed);
}
int32_t JumpProgressOf(int32_t speed) {
    return BySpeed(32, speed);
}

// Directions 0 to 3 are up, right, down and left; 4 to 7 are up-right, down-right, down-left and
// up-left. Any other number gives no movement.
int32_t DirectionDX(int32_t d) {
    switch (d) {
    case 1:
    case 4:
    case 5:
        return 1;
    case 3:
    case 6:
    case 7:
        return -1;
    }
    return 0;
}

int32_t DirectionDY(int32_t d) {
    switch (d) {
    case 0:
    case 4:
    case 7:
        return -1;
    case 2:
    case 5:
    case 6:
        return 1;
    }
    return 0;
}

// Each change of a coordinate refiles the owner in the index it is filed in, so lookups by tile
// stay right. The value is stored first, so that the index sees the new place; an unchanged value
// costs nothing.
TTileCoord& TTileCoord::operator=(int32_t value) {
    if (value != value_) {
        value_ = value;
        if (owner_->Filing.index) owner_->Filing.index->Refile(*owner_);
    }
    return *this;
}

// Leaves the index, which would otherwise keep a pointer to a destroyed character.
TOrvgCharacter::~TOrvgCharacter() {
    if (Filing.index) Filing.index->Unfile(*this);
}

// Loading writes X and Y through their raw fields, past the assignment that refiles, so the index
// is brought up to date here.
void TOrvgCharacter::AfterLoad() {
    if (Filing.index) Filing.index->Refile(*this);
}

// Ties each chunk number of the save data to its field; unknown numbers are ignored. The numbers
// are part of the save format and must stay. Defaults such as 1 for Frame and 2 for Frequency
// match Clear, so change both together.
void TOrvgCharacter::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetBool(&Active, true);
        return;
    case 11:
        d.SetAlwaysInt(&MapId);
        return;
    case 12:
        d.SetAlwaysInt(X.Field());
        return;
    case 13:
        d.SetAlwaysInt(Y.Field());
        return;
    case 21:
        d.SetByte(&Direction);
        return;
    case 22:
        d.SetByte(&Facing);
        return;
    case 23:
        d.SetInt(&Frame, 1);
        return;
    case 24:
        d.SetInt(&Transparency, 0);
        return;
    case 31:
        d.SetInt(&StepLeft, 0);
        return;
    case 32:
        d.SetInt(&Frequency, 2);
        return;
    case 33:
        d.SetByte(&Layer);
        return;
    case 34:
        d.SetBool(&ForbidOverlap, false);
        return;
    case 35:
        d.SetByte(&AnimationType);
        return;
    case 36:
        d.SetBool(&FixedFacing, false);
        return;
    case 37:
        d.SetAlwaysInt(&Speed);
        return;
    case 41:
        d.SetRecord(&Route);
        return;
    case 42:
        d.SetBool(&RouteForced, false);
        return;
    case 43:
        d.SetInt(&RouteIndex, 0);
        return;
    case 44:
        d.SetBool(&RouteDone, false);
        return;
    case 46:
        d.SetBool(&Hidden, false);
        return;
    case 47:
        d.SetBool(&RouteThrough, false);
        return;
    case 48:
        d.SetBool(&AnimationPaused, false);
        return;
    case 51:
        d.SetBool(&Through, false);
        return;
    case 52:
        d.SetInt(&StopCount, 0);
        return;
    case 53:
        d.SetInt(&AnimCount, 0);
        return;
    case 54:
        d.SetInt(&StopLimit, 0);
        return;
    case 61:
        d.SetBool(&Jumping, false);
        return;
    case 62:
        d.SetInt(&JumpOriginX, 0);
        return;
    case 63:
        d.SetInt(&JumpOriginY, 0);
        return;
    case 71:
        d.SetBool(&Busy, false);
        return;
    case 72:
        d.SetBool(&Airborne, false);
        return;
    case 73:
        d.SetString(&GraphicName, true);
        return;
    case 74:
        d.SetInt(&GraphicIndex, 0);
        return;
    case 75:
        d.SetBool(&UpdatedThisFrame, false);
        return;
    case 81:
        d.SetInt(&FlashRed, 100);
        return;
    case 82:
        d.SetInt(&FlashGreen, 100);
        return;
    case 83:
        d.SetInt(&FlashBlue, 100);
        return;
    case 84:
        d.SetDouble(&FlashStrength, 0);
        return;
    case 85:
        d.SetInt(&FlashFrames, 0);
        return;
    }
}

void TOrvgCharacter::Clear() {
    Active = true;
    // X and Y go through the refiling assignment, so a filed character moves to tile 0, 0 in the
    // index as well.
    MapId = X = Y = 0;
    // Looks down, on the middle frame, which is how a character stands still.
    Direction = Facing = 2;
    Frame = 1;
    Transparency = 0;
    StepLeft = 0;
    Frequency = 2;
    Layer = 1;
    ForbidOverlap = false;
    AnimationType = 0;
    FixedFacing = false;
    Speed = 3;
    Route.Clear();
    RouteForced = false;
    RouteIndex = 0;
    RouteDone = false;
    Hidden = RouteThrough = AnimationPaused = Through = false;
    StopCount = AnimCount = StopLimit = 0;
    Jumping = false;
    JumpOriginX = JumpOriginY = 0;
    Busy = Airborne = false;
    GraphicName.clear();
    GraphicIndex = 0;
    UpdatedThisFrame = false;
    FlashRed = FlashGreen = FlashBlue = 100;
    FlashStrength = 0;
    FlashFrames = 0;
}

// The picture is 320 by 240 pixels; a margin of 32 on each side keeps sprites that still reach
// into it.
bool TOrvgCharacter::IsOnScreen() {
    const int32_t x = GetScreenX(), y = GetScreenY();
    return x >= -32 && x <= 352 && y >= -32 && y <= 272;
}

// Decides whether two characters on one tile block each other; the caller compares the positions.
// A ban on overlapping from either side works across layers, but only between characters with
// positive ids. Otherwise they must share a layer, or lowerAgainstLevel lets this one meet layer 1
// too.
bool TOrvgCharacter::CollidesWith(TOrvgCharacter& other, bool lowerAgainstLevel) {
    if (!Active || !other.Active || Airborne || other.Airborne || Through || other.Through) return false;
    if (id > 0 && other.id > 0 && (ForbidOverlap || other.ForbidOverlap)) return true;
    return other.Layer == Layer || (lowerAgainstLevel && other.Layer == 1);
}

// Tests a move between neighbouring tiles: leaving the old tile, the characters on the new one,
// then entering it. With kNoOrigin as fromX it tests the landing of a jump, which has no tile to
// leave and no side to enter from.
bool TOrvgCharacter::CanPass(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    TOrvgMap& map = *GameMap;
    if (!map.IsValidTile(toX, toY)) return false;
    // Ignores tiles and characters, but not the edge of the map, which is tested before.
    if (Through) return true;
    bool lowerAgainstLevel = false;
    const bool landing = fromX == kNoOrigin;
    if (!landing) {
        fromX = map.WrapX(fromX);
        fromY = map.WrapY(fromY);
        const int32_t side = PassageDirection(fromX, fromY, toX, toY);
        // A character drawn as a map tile on the lower layer brings that tile's own passage bits.
        // If the bit for this side is unset, it also collides with characters on layer 1.
        if (Layer == 0 && GraphicName.empty() && map.ChipSet) {
            const int32_t own = map.ChipSet->GetUpperPassOfTile(10000 + std::clamp(GraphicIndex, 0, 143));
            lowerAgainstLevel = (own & (1 << side)) == 0;
        }
        if (!map.IsPassable(fromX, fromY, side, id)) return false;
    }
    const int32_t tx = map.WrapX(toX), ty = map.WrapY(toY);
    // Characters that move away this frame no longer block, so each is brought up to date first.
    bool blocked = false;
    map.VisitCharactersOn(tx, ty, [&](TOrvgCharacter& other) {
        if (&other == this) return false;
        // This can lead back into CanPass from the other character. UpdatedThisFrame is set before
        // any movement, so the chain ends. The position is compared afterwards, since the update
        // may have moved the other one away.
        other.Update();
        blocked = other.X == tx && other.Y == ty && CollidesWith(other, lowerAgainstLevel);
        return blocked;
    });
    if (blocked) return false;
    // Swapping the two tiles gives the side seen from the target, so a move to the right enters
    // through its left side.
    const int32_t entry = landing ? 4 : PassageDirection(tx, ty, fromX, fromY);
    return map.IsPassable(tx, ty, entry, id);
}

// Tries one step; callers learn the outcome from StepLeft, which stays 0 when the way is blocked.
// Direction and facing change even then, so a character turns towards the obstacle.
void TOrvgCharacter::StepInDirection(int32_t d) {
    if (StepLeft > 0 || d < 0 || d > 7) return;
    Direction = static_cast<uint8_t>(d);
    UpdateFacing();
    const int32_t nx = Add(X, DirectionDX(d)), ny = Add(Y, DirectionDY(d));
    bool open;
    if (Diagonal(d)) {
        // A diagonal needs one open way round the corner. From 5, 5 up-right to 6, 4 that is
        // through 5, 4 or through 6, 5, with both halves passable.
        open = (CanPass(X, Y, X, ny) && CanPass(X, ny, nx, ny)) ||
               (CanPass(X, Y, nx, Y) && CanPass(nx, Y, nx, ny));
    } else {
        open = CanPass(X, Y, nx, ny);
    }
    if (!open) return;
    X = GameMap->WrapX(nx);
    Y = GameMap->WrapY(ny);
    // 256 units make one tile, so the character is logically there already and only its picture
    // has to follow.
    StepLeft = 256;
}

// Any overshoot is dropped, so a step ends exactly on its tile. If it was the last step of a
// forced route, the route is finished here and not on the next command.
void TOrvgCharacter::AdvanceMove(int32_t amount) {
    StepLeft -= amount;
    if (StepLeft <= 0) {
        StepLeft = 0;
        Jumping = false;
        if (RouteForced && RouteIndex >= Route.Count()) {
            RouteDone = true;
            RouteIndex = 0;
            // A repeating route keeps RouteDone set and goes on from its start; otherwise
            // EndMoveRoute clears the mark again.
            if (!Route.repeat) EndMoveRoute();
        }
    }
    // A StopCount of 0 is what UpdateAnimation takes as moving.
    StopCount = 0;
}

// Types 0 and 2 animate while walking, 1 and 3 also while standing, and 5 spins; other types do
// not count at all.
void TOrvgCharacter::UpdateAnimation() {
    const int32_t moving = MovingWaitOf(Speed);
    bool count = false;
    switch (AnimationType) {
    case 0:
    case 2:
        // A standing character stays on its middle frame.
        count = !Jumping && (StopCount == 0 || Frame % 2 == 0 || AnimCount < moving - 1);
        break;
    case 1:
    case 3:
        count = !Jumping;
        break;
    case 5:
        count = true;
        break;
    }
    if (count && AnimCount < INT32_MAX) ++AnimCount;
    if (AnimationType <= 3) {
        if ((StopCount == 0 && AnimCount >= moving) ||
            (StopCount > 0 && AnimCount >= StandingWaitOf(Speed))) {
            // Steps through 0 to 3. The added 5 brings a negative frame from a save back into
            // range: -1 becomes 0, and 3 also becomes 0.
            Frame = (Frame % 4 + 5) % 4;
            AnimCount = 0;
        }
        if (Jumping || AnimationPaused) {
            Frame = 1;
            AnimCount = 0;
        }
    } else if (AnimationType == 5 && AnimCount >= SpinWaitOf(Speed)) {
        // Spinning turns the picture clockwise and leaves Direction alone.
        Facing = static_cast<uint8_t>((Facing + 1) % 4);
        AnimCount = 0;
    }
}

// The picture has four facings, so a diagonal keeps the present one if it is part of the movement
// and flips it otherwise. For up-right, down becomes up and left becomes right, while up and right
// stay.
void TOrvgCharacter::UpdateFacing() {
    if (FixedFacing) return;
    switch (Direction) {
    case 0:
    case 1:
    case 2:
    case 3:
        Facing = Direction;
        break;
    case 4:
        if (Facing == 2)
            Facing = 0;
        else if (Facing == 3)
            Facing = 1;
        break;
    case 5:
        if (Facing == 0)
            Facing = 2;
        else if (Facing == 3)
            Facing = 1;
        break;
    case 6:
        if (Facing == 0)
            Facing = 2;
        else if (Facing == 1)
            Facing = 3;
        break;
    case 7:
        if (Facing == 1)
            Facing = 3;
        else if (Facing == 2)
            Facing = 0;
        break;
    }
}

// An empty name means that the character is drawn as the map tile numbered by index. A named sheet
// is acquired at once, so it need not wait for the first Draw.
void TOrvgCharacter::SetGraphic(const std::string& name, int32_t index) {
    GraphicName = name;
    GraphicIndex = index;
    TOrvCharSetGraphic* cache = GameMap->GetCharSetGraphic();
    if (!name.empty() && cache) cache->Acquire(name);
}

// Places the character without a passage test or wrapping; the rest of a step under way is
// dropped.
void TOrvgCharacter::MoveTo(int32_t mapId, int32_t x, int32_t y) {
    MapId = mapId;
    X = x;
    Y = y;
    StepLeft = 0;
}

void TOrvgCharacter::Update() {
    if (!Active || UpdatedThisFrame) return;
    // Set before anything moves, because CanPass updates other characters, which may in turn ask
    // for this one.
    UpdatedThisFrame = true;
    // A step started here already advances below in the same frame.
    if (StepLeft == 0) UpdateMovement();
    if (FlashFrames > 0) --FlashFrames;
    // Divides by the frames left including this one, which makes the fade even: strength 30 over 3
    // frames goes to 20, 10 and 0.
    FlashStrength -= FlashStrength / (static_cast<double>(std::max(FlashFrames, 0)) + 1);
    if (StepLeft > 0) {
        AdvanceMove(Jumping ? JumpProgressOf(Speed) : StepProgressOf(Speed));
    } else {
        // A forced route always lets the standing time run. Otherwise a busy character waits, and
        // so does one on a map with a running event, unless the system lets characters move
        // meanwhile.
        bool free =
            RouteForced ||
            (!Busy && (!InterpreterRunning() || (GameSystem && GameSystem->charactersMoveWhileEvents)));
        if (free) {
            if (StopCount < INT32_MAX) ++StopCount;
        } else if (StopCount == 0) {
            // Marks the character as standing for the animation without bringing its next move
            // closer.
            StopCount = 1;
        }
    }
    UpdateAnimation();
}

void TOrvgCharacter::Draw(TSorvikBoard& board) {
    if (!Active) return;
    const TOrvgMap& map = *GameMap;
    const int32_t shakeX = GameScreen ? GameScreen->ShakeX : 0;
    const int32_t shakeY = GameScreen ? GameScreen->ShakeY : 0;
    const int32_t x = GetScreenX() + shakeX;
    const int32_t y = GetScreenY() + shakeY - GetJumpHeight();
    if (GraphicName.empty()) {
        TOrvChipSetGraphic* tiles = map.GetChipSetGraphic();
        if (!tiles) return;
        tiles->SetTransparency(std::clamp(Transparency, 0, 7));
        // The screen position is the bottom middle of the tile, hence 8 pixels left and 16 up to
        // the corner.
        tiles->DrawTile(board, x - 8, y - 16, 16, 10000 + std::clamp(GraphicIndex, 0, 143),
                        GameSystem ? GameSystem->frameCounter : 0);
        // The tile graphic belongs to the map, so the transparency must not stay on for what is
        // drawn next.
        tiles->SetTransparency(0);
        return;
    }
    TOrvCharSetGraphic* cache = map.GetCharSetGraphic();
    if (!cache) return;
    int index = cache->IndexOf(GraphicName);
    if (index < 0) index = cache->Acquire(GraphicName);
    if (TSorvikSheet* sheet = cache->GetSheet(index)) {
        // Characters of the same graphic use one cached sheet, so flash and tone are set again
        // before each drawing.
        sheet->FirstControl.SetFlash(FlashRed, FlashGreen, FlashBlue,
                                     static_cast<int32_t>(std::lrint(FlashStrength)), true);
        if (GameScreen) GameScreen->ApplyToneTo(sheet->SecondControl);
    }
    cache->TransparencyLevel = std::clamp(Transparency, 0, 7);
    const int32_t bush = GetBushDepth();
    auto draw = [&](int32_t at, int32_t top) {
        cache->DrawCharacter(board, at, top, index, GraphicIndex, Facing, Frame, bush);
    };
    draw(x, y);
    // Small looping maps show the sprite once more across each seam.
    const int32_t w = map.GetWidth() * 16, h = map.GetHeight() * 16;
    // A map of 21 by 16 tiles measures 336 by 256 pixels, hardly more than the picture, so one
    // extra copy to the right and one below are enough.
    const bool copyDown = map.LoopsVertically() && map.GetHeight() <= 16;
    if (map.LoopsHorizontally() && map.GetWidth() <= 21) {
        draw(x + w, y);
        if (copyDown) draw(x + w, y + h);
    }
    if (copyDown) draw(x, y + h);
}

// Replaces a flash still running. With 0 frames the next Update removes it completely.
void TOrvgCharacter::StartFlash(int32_t red, int32_t green, int32_t blue, int32_t strength, int32_t frames) {
    FlashRed = red;
    FlashGreen = green;
    FlashBlue = blue;
    FlashStrength = strength;
    FlashFrames = frames;
}

void TOrvgCharacter::StartMoveRoute(const uint8_t* commands, size_t length, int32_t frequency, bool repeat,
                                    bool skip) {
    // A second forced route must not save the frequency of the first, or the character's own would
    // be lost.
    if (!RouteForced) SavedFrequency = Frequency;
    Busy = false;
    RouteIndex = 0;
    RouteForced = true;
    RouteDone = false;
    // The first command runs at once.
    StopCount = 65535;
    Frequency = frequency;
    if (Frequency != SavedFrequency) StopLimit = StopLimitOf(Frequency);
    Route.repeat = repeat;
    Route.skip = skip;
    Route.SetEncoded(commands, length);
    // No command would ever finish an empty route, so it ends here and gives the frequency back.
    if (Route.Count() == 0) EndMoveRoute();
}

void TOrvgCharacter::EndMoveRoute() {
    if (RouteForced) {
        // A route loaded from a save brings no saved frequency of its own.
        Frequency = std::clamp(SavedFrequency, 1, 8);
        StopLimit = StopLimitOf(Frequency);
    }
    RouteForced = false;
    RouteDone = false;
}

// Adds the steps between codes 24 and 25 into one landing point and jumps there. From 5, 5 the
// codes 0, 0 and 1 lead to 6, 3. Turns in between only change Direction. Returns false if the
// closing code is absent; true does not mean that the jump began, which StepLeft tells.
bool TOrvgCharacter::RunJumpBracket(TOrvMoveRoute& route, int32_t& index) {
    int32_t lx = X, ly = Y;
    for (;;) {
        if (index >= route.Count()) return false;
        const int32_t c = route.Items(index).code;
        if (c == 25) break;
        if (c >= 0 && c <= 7)
            Direction = static_cast<uint8_t>(c);
        else if (c == 8)
            FaceRandom();
        else if (c == 9)
            FaceHero();
        else if (c == 10)
            FaceAwayFromHero();
        else if (c >= 12 && c <= 15)
            Direction = static_cast<uint8_t>(c - 12);
        else if (c == 16)
            TurnRight();
        else if (c == 17)
            TurnLeft();
        else if (c == 18)
            TurnAround();
        else if (c == 19)
            TurnRandom90();
        else if (c == 20)
            FaceRandom();
        else if (c == 21)
            FaceHero();
        else if (c == 22)
            FaceAwayFromHero();
        // Code 11 has no direction of its own and goes on in the one left by the commands before
        // it.
        if (c >= 0 && c < 12) {
            lx = Add(lx, DirectionDX(Direction));
            ly = Add(ly, DirectionDY(Direction));
        }
        ++index;
    }
    // Moves past the closing code, so the route continues after the bracket.
    ++index;
    StopLimit = StopLimitOf(Frequency);
    Jump(lx, ly);
    return true;
}

// Runs commands from index on until one takes time, is blocked, or the route is through. Commands
// that only change a property cost no time, so several can run in one frame. With forced set, the
// method also maintains RouteDone and ends the forced route.
void TOrvgCharacter::RunMoveRoute(TOrvMoveRoute& route, int32_t& index, bool forced) {
    if (forced && !RouteForced) return;
    const int32_t length = route.Count();
    if (length == 0) return;
    // An index from a save may lie outside the route; past the end it counts as the end.
    index = std::clamp(index, 0, length);
    const int32_t start = index;
    // Each pass through the route returns at start at the latest; this bounds it whatever happens.
    for (int32_t guard = 2 * length + 2; guard > 0; --guard) {
        // Tested before each command, since the previous one may have started a step or a wait.
        if (StepLeft > 0 || StopCount < StopLimit) return;
        if (index >= length) {
            if (forced) RouteDone = true;
            if (!route.repeat) {
                if (forced) EndMoveRoute();
                return;
            }
            index = 0;
            // Started at the beginning and now back there: one full pass per call is enough.
            if (start == 0) return;
        }
        // Kept so that a skipped step or jump can leave the character looking as before.
        const uint8_t oldDirection = Direction, oldFacing = Facing;
        const int32_t p = index;
        const TOrvMoveRouteItem& cmd = route.Items(index);
        const int32_t code = cmd.code;
        if (code >= 0 && code <= 11) {
            if (code <= 7)
                Direction = static_cast<uint8_t>(code);
            else if (code == 8)
                FaceRandom();
            else if (code == 9)
                FaceHero();
            else if (code == 10)
                FaceAwayFromHero();
            StepInDirection(Direction);
            const bool started = StepLeft > 0;
            // A blocked step stays the current command and is tried again later, unless the route
            // skips what it cannot do.
            if (started || route.skip) ++index;
            if (!started && route.skip) Direction = oldDirection;
            // A step forward moves along Direction but leaves the picture as it faced.
            if (code == 11 || (!started && route.skip)) Facing = oldFacing;
            StopLimit = StopLimitOf(Frequency);
        } else if (code >= 12 && code <= 22) {
            // Turns start from where the picture faces, as Direction may still hold a diagonal.
            // The result goes straight into Facing, even when facing is fixed.
            Direction = Facing;
            switch (code) {
            case 12:
            case 13:
            case 14:
            case 15:
                Direction = static_cast<uint8_t>(code - 12);
                break;
            case 16:
                TurnRight();
                break;
            case 17:
                TurnLeft();
                break;
            case 18:
                TurnAround();
                break;
            case 19:
                TurnRandom90();
                break;
            case 20:
                FaceRandom();
                break;
            case 21:
                FaceHero();
                break;
            case 22:
                FaceAwayFromHero();
                break;
            }
            Facing = Direction;
            ++index;
            // A turn waits half as long as a step; restarting StopCount makes the wait begin now.
            StopLimit = StopLimitOf(Frequency) / 2;
            StopCount = 0;
        } else if (code == 23) {
            ++index;
            StopLimit = StopLimitOf(Frequency) / 2 + 20;
            StopCount = 0;
        } else if (code == 24) {
            ++index;
            if (!RunJumpBracket(route, index)) return;
            if (StepLeft == 0) {
                if (route.skip) {
                    Direction = oldDirection;
                    Facing = oldFacing;
                } else {
                    // Back to the opening code, so the whole jump is tried again later.
                    index = p;
                }
            }
        } else if (code == TOrvMoveRouteItem::mcSwitchOn || code == TOrvMoveRouteItem::mcSwitchOff) {
            if (GameSystem) GameSystem->SetSwitch(cmd.switchId, code == TOrvMoveRouteItem::mcSwitchOn);
            // Moved on before the pages are refreshed: index is then at least 1, so a 0 afterwards
            // can only come from a restarted route.
            ++index;
            if (CharacterLinks.refreshEventPages) CharacterLinks.refreshEventPages();
            // The event's own page changed and started its route again.
            if (index == 0) return;
        } else {
            switch (code) {
            case 26:
                FixedFacing = true;
                break;
            case 27:
                // Animation types 2 to 4 have a fixed facing by nature, so the command does not
                // release it.
                if (AnimationType < 2 || AnimationType > 4) FixedFacing = false;
                break;
            case 28:
                if (Speed < 6) ++Speed;
                break;
            case 29:
                if (Speed > 1) --Speed;
                break;
            case 30:
                if (Frequency < 8) ++Frequency;
                break;
            case 31:
                if (Frequency > 1) --Frequency;
                break;
            case TOrvMoveRouteItem::mcChangeGraphic:
                SetGraphic(cmd.graphicFile, cmd.graphicIndex);
                break;
            case TOrvMoveRouteItem::mcPlaySound: {
                TOrvSound sound;
                sound.fileName = cmd.soundFile;
                sound.volume = cmd.volume;
                sound.tempo = cmd.tempo;
                sound.balance = cmd.balance;
                TOrvgSystem::PlaySound(sound);
                break;
            }
            case 36:
                // RouteThrough remembers the route's choice, from which SetHidden restores
                // Through.
                RouteThrough = Through = true;
                break;
            case 37:
                RouteThrough = Through = false;
                break;
            case 38:
                AnimationPaused = true;
                break;
            case 39:
                AnimationPaused = false;
                break;
            case 40:
                if (Transparency < 7) ++Transparency;
                break;
            case 41:
                if (Transparency > 0) --Transparency;
                break;
            }
            // Codes without a case are passed over, so an unknown command does not hold up the
            // route.
            ++index;
        }
        // An unmoved index means a blocked command; the starting index means that the route has
        // gone round once.
        if (index == p || index == start) return;
    }
}

// Sets Direction only; callers decide about Facing. On a looping map the nearest copy of the
// target counts: with width 20, a character at 1 sees a target at 18 as one at -2 and turns left.
void TOrvgCharacter::FaceToward(int32_t x, int32_t y) {
    const TOrvgMap& map = *GameMap;
    auto nearer = [](int32_t own, int32_t target, int32_t size) {
        const int64_t d = std::llabs(int64_t{own} - target);
        if (std::llabs(int64_t{own} - (int64_t{target} + size)) < d) return target + size;
        if (std::llabs(int64_t{own} - (int64_t{target} - size)) < d) return target - size;
        return target;
    };
    if (map.LoopsHorizontally()) x = nearer(X, x, map.GetWidth());
    if (map.LoopsVertically()) y = nearer(Y, y, map.GetHeight());
    const int64_t dx = std::llabs(int64_t{X} - x), dy = std::llabs(int64_t{Y} - y);
    // Equal distances go to the vertical, and a target on the same tile gives down.
    if (dy < dx)
        Direction = x < X ? 3 : 1;
    else
        Direction = y < Y ? 0 : 2;
}

void TOrvgCharacter::FaceHero() {
    // Without a party on the map the direction stays as it is.
    if (const TOrvgCharacter* party = GameMap->Party) FaceToward(party->X, party->Y);
}

void TOrvgCharacter::FaceAwayFromHero() {
    FaceHero();
    TurnAround();
}

// Turns up to left, left to down, and so on; a diagonal ends up as down, here and in the other
// turns.
void TOrvgCharacter::TurnLeft() {
    static constexpr uint8_t next[4] = {3, 0, 1, 2};
    Direction = Direction < 3 ? next[Direction] : 2;
}

void TOrvgCharacter::TurnRight() {
    switch (Direction) {
    case 0:
        Direction = 1;
        break;
    case 2:
        Direction = 3;
        break;
    case 3:
        Direction = 0;
        break;
    default:
        Direction = 2;
    }
}

void TOrvgCharacter::TurnAround() {
    switch (Direction) {
    case 1:
        Direction = 3;
        break;
    case 2:
        Direction = 0;
        break;
    case 3:
        Direction = 1;
        break;
    default:
        Direction = 2;
    }
}

void TOrvgCharacter::TurnRandom90() {
    if (Random(2) == 1)
        TurnRight();
    else
        TurnLeft();
}

void TOrvgCharacter::FaceRandom() {
    static constexpr uint8_t pick[4] = {0, 1, 3, 2};
    // The draw is clamped to the table, so it cannot be read outside its ends.
    Direction = pick[std::clamp(Random(4), 0, 3)];
}

// Gives the middle of the tile in screen pixels. Scroll and StepLeft count sixteenths of a pixel.
// X is already the target, so a step is drawn behind it by what is left: 128 units are 8 pixels.
int32_t TOrvgCharacter::GetScreenX() const {
    const TOrvgMap& map = *GameMap;
    const int32_t sx = map.ScrollX / 16;
    const int32_t b = StepLeft;
    int64_t x = int64_t{X} * 16 - sx + 8;
    if (b > 0) {
        if (Jumping) {
            // Blends origin and target by StepLeft: halfway from tile 2 to 4 gives (128 * 4 + 128
            // * 2) / 16 = 48 pixels, which is tile 3.
            x = ((256 - int64_t{b}) * X + int64_t{b} * JumpOriginX) / 16 - sx + 8;
        } else if (DirectionDX(Direction) > 0) {
            x -= (b + 15) / 16;
        } else if (DirectionDX(Direction) < 0) {
            x += b >> 4;
        }
    }
    const int64_t w = int64_t{map.GetWidth()} * 16;
    if (map.LoopsHorizontally() && w > 0) {
        // Shifts by whole map widths into -8 to w + 7, so a sprite half over the edge stays there.
        // With a width of 320, -20 becomes 300.
        if (x < -8) x += (-8 - x + w - 1) / w * w;
        if (x > w + 7) x -= (x - (w + 7) + w - 1) / w * w;
    }
    return static_cast<int32_t>(x);
}

// Works as GetScreenX does, but gives the lower edge of the tile, where the feet stand.
int32_t TOrvgCharacter::GetScreenY() const {
    const TOrvgMap& map = *GameMap;
    const int32_t sy = map.ScrollY / 16;
    const int32_t b = StepLeft;
    int64_t y = int64_t{Y} * 16 - sy + 16;
    if (b > 0) {
        if (Jumping) {
            y = ((256 - int64_t{b}) * Y + int64_t{b} * JumpOriginY) / 16 - sy + 16;
        } else if (DirectionDY(Direction) < 0) {
            y += b >> 4;
        } else if (DirectionDY(Direction) > 0) {
            y -= (b + 15) / 16;
        }
    }
    const int64_t h = int64_t{map.GetHeight()} * 16;
    if (map.LoopsVertically() && h > 0) {
        // The remainder keeps the sign in C++, so a negative one is raised by the map height.
        y %= h;
        if (y < 0) y += h;
    }
    return static_cast<int32_t>(y);
}

int32_t TOrvgCharacter::GetTerrainId() const {
    const TOrvgMap& map = *GameMap;
    if (!map.ChipSet) return 0;
    int32_t chip = map.GetLowerChip(X, Y);
    return chip < 0 ? 0 : map.ChipSet->GetTerrainOfTile(chip);
}

// A parabola over the jump: 0 at both ends, 12 pixels with 192 units left and the peak of 16 at
// 128.
int32_t TOrvgCharacter::GetJumpHeight() const {
    if (!Jumping) return 0;
    const int64_t a = std::llabs(int64_t{StepLeft} - 128);
    return static_cast<int32_t>(16 - a * a / 1024);
}

// Only characters on layer 1 that stand on the ground sink into the terrain.
int32_t TOrvgCharacter::GetBushDepth() const {
    if (Jumping || Airborne || Layer != 1 || !DbTerrains) return 0;
    const TOrvGroundItem* terrain = DbTerrains->Find(GetTerrainId());
    return terrain ? terrain->bushDepth : 0;
}

// Both must have finished their steps, because X and Y already name the target while a step is
// under way.
bool TOrvgCharacter::SameTileAs(const TOrvgCharacter& other) const {
    return X == other.X && Y == other.Y && StepLeft <= 0 && other.StepLeft <= 0;
}

// Returns the bit number of the side by which a move leaves its first tile: 0 down, 1 left, 2
// right, 3 up, and 4 for a diagonal or no move. Differences are taken across the seam: with width
// 20, from 19 to 0 is -19 + 20 = 1, to the right.
int32_t TOrvgCharacter::PassageDirection(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const TOrvgMap& map = *GameMap;
    int64_t dx = int64_t{x2} - x1, dy = int64_t{y2} - y1;
    if (map.LoopsHorizontally()) {
        if (dx < -1)
            dx += map.GetWidth();
        else if (dx > 1)
            dx -= map.GetWidth();
    }
    if (map.LoopsVertically()) {
        if (dy < -1)
            dy += map.GetHeight();
        else if (dy > 1)
            dy -= map.GetHeight();
    }
    if (dx != 0 && dy != 0) return 4;
    if (dy > 0) return 0;
    if (dy < 0) return 3;
    if (dx > 0) return 2;
    if (dx < 0) return 1;
    return 4;
}

// Tests only the landing tile, so what lies between does not matter; a jump on the spot needs no
// test. When the landing is refused StepLeft stays unchanged, which RunMoveRoute relies on.
void TOrvgCharacter::Jump(int32_t x, int32_t y) {
    const TOrvgMap& map = *GameMap;
    FaceToward(x, y);
    const int32_t wx = map.WrapX(x), wy = map.WrapY(y);
    if (wx != X || wy != Y) {
        if (!FixedFacing) Facing = Direction;
        if (!CanPass(kNoOrigin, 0, x, y)) return;
    }
    // Shifts the origin by as much as the target was wrapped, so the flight stays straight across
    // a seam. With width 20, from 19 to 21 lands on 1 with the origin at -1. This needs the old X
    // and Y, so they are assigned last.
    JumpOriginX = Add(int64_t{wx} + X, -int64_t{x});
    JumpOriginY = Add(int64_t{wy} + Y, -int64_t{y});
    Jumping = true;
    StepLeft = 256;
    X = wx;
    Y = wy;
}

void TOrvgCharacter::SetHidden(bool hidden) {
    Hidden = hidden;
    // Showing and hiding both bring Through back to what the move route last chose.
    Through = RouteThrough;
}
