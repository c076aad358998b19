// The title scene: the start-up logo once a run, the title picture and music, and the new game,
// continue and quit commands.
#pragma once

#include "engine/SorvikSheet.h"
#include "scenes/GameWindows.h"
#include "scenes/OS_Base.h"

class TOrvTitleScene : public TOrvScene {
  public:
    void Update();
    void Draw() override;
    void Reset() override;

    bool opened = false;
    // Entered from a game reset and not left yet: may show the logo, fades in slowly, animates its window.
    bool fresh = true;
    bool continueEnabled = false;
    // The logo, then the title picture.
    TSorvikSheet picture;
    TOrvWindow commandWindow;

  private:
    void Open();
    void ShowLogo();
    void Leave();
};
