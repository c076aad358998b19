// The game over scene: the game-over picture until a key is pressed, then back to the title.
#pragma once

#include "engine/SorvikSheet.h"
#include "scenes/OS_Base.h"

class TOrvGameOverScene : public TOrvScene {
  public:
    void Update();
    void Draw() override;
    void Reset() override;

    bool opened = false;
    TSorvikSheet picture;

  private:
    void Open();
    [[noreturn]] void Leave();
};
