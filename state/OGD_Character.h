// The base of every sprite on the field map: position, steps and jumps, speed and frequency, forced and
// page move routes, walking animation, flash and the passability test of a step.
#pragma once

#include <cstdint>
#include <string>

#include "database/Catalog.h"
#include "database/OD_EventScript.h"

class TSorvikBoard;
class TOrvgCharacter;
class TOrvgEventItem;
class TOrvgTileIndex;

// A tile coordinate of a map character: every change refiles the character in its map's tile index.
class TTileCoord {
  public:
    explicit TTileCoord(TOrvgCharacter& owner) : owner_(&owner) {}
    TTileCoord(const TTileCoord&) = delete;
    TTileCoord& operator=(const TTileCoord& other) { return *this = other.value_; }
    TTileCoord& operator=(int32_t value);
    operator int32_t() const { return value_; }
    // For the record reader; a loaded character refiles itself afterwards.
    int32_t* Field() { return &value_; }

  private:
    int32_t value_ = 0;
    TOrvgCharacter* owner_;
};

// Where a map's tile index keeps a character: a list of the characters filed under one tile.
struct TTileFiling {
    TOrvgTileIndex* index = nullptr;
    TOrvgCharacter* next = nullptr;
    TOrvgCharacter* prev = nullptr;
    // -1: the list of positions outside the map.
    int64_t cell = -1;
    size_t slot = 0;
    // Filed by the map's event list, not as the party character or a vehicle.
    bool event = false;
};

// Stop limits by frequency, animation waits, spin waits, step and jump progress by speed.
inline constexpr int32_t MotionTable[38] = {
    256, 128, 64, 32, 16, 8,   4, 0, // stop limit, frequency 1..8
    12,  10,  8,  6,  5,  4,         // frames per walking frame while moving, speed 1..6
    16,  12,  10, 8,  7,  6,         // while standing
    24,  16,  12, 8,  6,  4,         // frames per quarter turn when spinning
    4,   8,   16, 32, 64, 128,       // step progress per frame
    8,   12,  16, 24, 32, 64,        // jump progress per frame
};

// Values from data outside 1..8 and 1..6 use the nearest entry.
int32_t StopLimitOf(int32_t frequency);
int32_t MovingWaitOf(int32_t speed);
int32_t StandingWaitOf(int32_t speed);
int32_t SpinWaitOf(int32_t speed);
int32_t StepProgressOf(int32_t speed);
int32_t JumpProgressOf(int32_t speed);

// Tile offsets of the directions 0 up, 1 right, 2 down, 3 left, 4 up-right, 5 down-right, 6 down-left,
// 7 up-left; any other direction gives 0.
int32_t DirectionDX(int32_t direction);
int32_t DirectionDY(int32_t direction);

// The landing test of a jump passes this as its origin.
constexpr int32_t kNoOrigin = 2147483647;

class TOrvgCharacter : public TCatalogItem {
  public:
    explicit TOrvgCharacter(int32_t id) : TCatalogItem(id) { TOrvgCharacter::Clear(); }
    ~TOrvgCharacter() override;
    TOrvgCharacter(const TOrvgCharacter&) = delete;
    TOrvgCharacter& operator=(const TOrvgCharacter&) = delete;

    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    // Leaves SavedFrequency alone.
    void Clear() override;

    // This character as a map event; null for any other kind.
    virtual TOrvgEventItem* AsEventItem() { return nullptr; }
    virtual bool IsOnScreen();
    virtual bool CollidesWith(TOrvgCharacter& other, bool lowerAgainstLevel);
    virtual bool CanPass(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
    virtual void StepInDirection(int32_t direction);
    virtual void AdvanceMove(int32_t amount);
    virtual void UpdateAnimation();
    // The self-movement of a standing character.
    virtual void UpdateMovement() = 0;
    virtual void UpdateFacing();
    virtual void SetGraphic(const std::string& name, int32_t index);
    virtual void MoveTo(int32_t mapId, int32_t x, int32_t y);
    virtual void Update();
    virtual void Draw(TSorvikBoard& board);

    void StartFlash(int32_t red, int32_t green, int32_t blue, int32_t strength, int32_t frames);
    // The commands are an encoded move route.
    void StartMoveRoute(const uint8_t* commands, size_t length, int32_t frequency, bool repeat, bool skip);
    void EndMoveRoute();
    // Runs the route from index, which it advances; a forced run does nothing without a forced route.
    void RunMoveRoute(TOrvMoveRoute& route, int32_t& index, bool forced);

    void FaceToward(int32_t x, int32_t y);
    void FaceHero();
    void FaceAwayFromHero();
    void TurnLeft();
    void TurnRight();
    void TurnAround();
    void TurnRandom90();
    void FaceRandom();

    // The sprite's foot point on the screen.
    int32_t GetScreenX() const;
    int32_t GetScreenY() const;
    int32_t GetTerrainId() const;
    int32_t GetJumpHeight() const;
    int32_t GetBushDepth() const;
    bool SameTileAs(const TOrvgCharacter& other) const;
    // Side 0 bottom, 1 left, 2 right, 3 top, or 4 (diagonal or no move).
    static int32_t PassageDirection(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void Jump(int32_t x, int32_t y);
    void SetHidden(bool hidden);

    bool Active = true;
    int32_t MapId = 0;
    TTileCoord X{*this};
    TTileCoord Y{*this};
    uint8_t Direction = 2;
    // 0 up, 1 right, 2 down, 3 left.
    uint8_t Facing = 2;
    // 3 is drawn as 1.
    int32_t Frame = 1;
    int32_t Transparency = 0;
    int32_t StepLeft = 0;
    int32_t Frequency = 2;
    int32_t SavedFrequency = 2;
    // 0 below the party, 1 on its level, 2 above.
    uint8_t Layer = 1;
    bool ForbidOverlap = false;
    // 0 and 2 step only when moving, 1 and 3 always stepping, 4 fixed frame, 5 spinning.
    uint8_t AnimationType = 0;
    bool FixedFacing = false;
    int32_t Speed = 3;
    TOrvMoveRoute Route;
    bool RouteForced = false;
    int32_t RouteIndex = 0;
    bool RouteDone = false;
    bool Hidden = false;
    bool RouteThrough = false;
    bool AnimationPaused = false;
    bool Through = false;
    int32_t StopCount = 0;
    int32_t AnimCount = 0;
    int32_t StopLimit = 0;
    bool Jumping = false;
    int32_t JumpOriginX = 0;
    int32_t JumpOriginY = 0;
    bool Busy = false;
    bool Airborne = false;
    // In "CharSet"; empty draws the upper-layer tile GraphicIndex.
    std::string GraphicName;
    int32_t GraphicIndex = 0;
    bool UpdatedThisFrame = false;
    int32_t FlashRed = 100;
    int32_t FlashGreen = 100;
    int32_t FlashBlue = 100;
    double FlashStrength = 0;
    int32_t FlashFrames = 0;
    TTileFiling Filing;

  protected:
    // Refiles the loaded position.
    void AfterLoad() override;

  private:
    bool RunJumpBracket(TOrvMoveRoute& route, int32_t& index);
};

// Calls from the map characters into the units above them; each is installed by the unit that provides
// it and left out while unset.
struct TOrvgCharacterLinks {
    // Selects the pages of every map event again after a switch changed.
    void (*refreshEventPages)() = nullptr;
};

extern TOrvgCharacterLinks CharacterLinks;
