// The party's sprite on the field: walking by the direction input, the view that follows it and its pans,
// event starts by touch and by the decision key, random encounters, terrain effects of a step, the menu
// request, and boarding and leaving the vehicles.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "state/OGD_Character.h"

class TOrvgShip;

// Pan units per frame by pan speed 1 to 6; other speeds use the nearest entry.
int32_t PanSpeeds(int32_t speed);

// The parameters of a random encounter's battle.
struct TOrvgEncounterBattle {
    int32_t troopId = 0;
    int32_t formation = 0;
    int32_t battleCondition = 0;
    std::string backdropName;
    int32_t terrainId = 0;
    bool escapeAllowed = true;
    bool defeatHandled = false;
    bool eventBattle = false;
    bool firstStrike = false;
};

// Calls from the party character into the field scene; installed by the field scene and left out
// while unset.
struct TOrvgPartyLinks {
    // Fills the battle scene's parameters and leaves the field for it.
    std::function<void(const TOrvgEncounterBattle& battle)> startBattle;
};

extern TOrvgPartyLinks PartyLinks;
// The party character's screen y for the message window's placement, installed by the party
// character's unit; unset, the party counts as on the upper half of the screen.
extern int32_t (*PartyScreenYLink)();

class TOrvgParty : public TOrvgCharacter {
  public:
    static constexpr int32_t kHomePanX = 2304;
    static constexpr int32_t kHomePanY = 1792;

    TOrvgParty() : TOrvgCharacter(0) { TOrvgParty::Clear(); }

    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;
    // Records the save counters of the current map and the database first.
    void SaveToStream(TStream& s) override;
    // Sets up the party's map afterwards.
    void LoadFromStream(TStream& s) override;

    void ResetAnimation();
    void RefreshGraphic();

    bool CollidesWith(TOrvgCharacter& other, bool lowerAgainstLevel) override;
    bool CanPass(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) override;
    void StepInDirection(int32_t direction) override;
    void AdvanceMove(int32_t amount) override;
    void UpdateMovement() override;
    void SetGraphic(const std::string& name, int32_t index) override;
    void MoveTo(int32_t mapId, int32_t x, int32_t y) override;
    void Update() override;
    void Draw(TSorvikBoard& board) override;

    // Direction 0 up, 1 right, 2 down, 3 left.
    void ScrollBy(int32_t direction, int32_t tiles, int32_t speed);
    void ResetScroll(int32_t speed);
    int32_t GetScrollFramesLeft() const;
    void SetScrollX(int32_t v);
    void SetScrollY(int32_t v);

    bool TriggerHere(int32_t trigger, bool byKey);
    bool TriggerAhead(int32_t trigger, bool byKey);
    void CheckEncounter();
    void FindEncounterTroop();

    bool TryBoardOrLeave();
    void LeaveVehicle();
    bool UpdateFlyingVehicleAltitude();
    bool CanFlyingVehicleLand();
    // The vehicle of VehicleKind; null on foot.
    TOrvgShip* Vehicle() const;
    // Boarding, leaving, rising or landing.
    bool InVehicleTransition() const;

    bool Boarding = false;
    bool Aboard = false;
    int32_t VehicleKind = 0;
    bool Leaving = false;
    int32_t SavedSpeed = 4;
    bool MenuRequested = false;
    bool ViewFollows = true;
    int32_t PanX = kHomePanX;
    int32_t PanY = kHomePanY;
    int32_t PanTargetX = kHomePanX;
    int32_t PanTargetY = kHomePanY;
    int32_t PanSpeed = 16;
    int32_t EncounterCounter = 0;
    bool EncounterPending = false;
    int32_t MapSaveCounter = 0;
    int32_t DbSaveCounter = 0;

  private:
    // Walks the map tree from the new map upward for its music, permissions and battle backdrop.
    void ApplyMapTreeSettings();
    // Starts the events at (x, y) with the trigger whose layer is 1 (level) or not 1.
    bool StartEventsAt(int32_t x, int32_t y, int32_t trigger, bool byKey, bool level);
    void PlayReturnMusic();
};

extern TOrvgParty* PartyCharacter;

// The party character and the three vehicles, created with the other game state once GameMap exists,
// linked into it and into the units that call them.
void CreateMapCharacters();
// Resets them for a new game, the party first.
void ResetMapCharacters();
void FreeMapCharacters();
