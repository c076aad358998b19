// The field scene: the current map with its characters, the per-frame order of the field's state, the
// transfer of the party, and the battle start, the inn's rest and the game-over check.
#pragma once

#include <cstdint>

#include "scenes/OS_Base.h"
#include "scenes/OS_FieldTiles.h"

class TOrvgCharacter;

class TOrvFieldScene : public TOrvScene {
  public:
    // Installs the field's links into the interpreter, the party character, the save data and the menu.
    TOrvFieldScene();
    ~TOrvFieldScene() override;

    void Reset() override;
    void Update();
    void Draw() override;
    void SetupEvents();
    // direction 0 keeps the facing, 1 up, 2 right, 3 down, 4 left.
    void RequestTransfer(int32_t mapId, int32_t x, int32_t y, int32_t direction);
    void PerformTransfer();
    // The battle scene's parameters are filled by the caller.
    void StartBattle();
    void InnRest();
    void CheckGameOver();
    // Negative: a is drawn before b.
    static int32_t CompareCharacters(TOrvgCharacter& a, TOrvgCharacter& b);

    // Faded in since the scene was entered.
    bool entered = false;
    bool transferPending = false;
    int32_t transferMapId = 0;
    int32_t transferX = 0;
    int32_t transferY = 0;
    // The field draws even while lagging after the message window's seventh closing step.
    bool forcedDraw = false;
    int32_t transferDirection = 0;
    // The tiles below the characters come from the layer kept composed; false draws every cell anew,
    // to the same pixels.
    bool cacheTiles = true;

  private:
    static void UpdateParallelCommonEvents();
    bool checkingGameOver_ = false;
    TOrvFieldTileLayer tileLayer_;
};
