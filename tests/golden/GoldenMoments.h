// Moments of a running game at which golden frames are taken or keys pressed.
#pragma once

#include "engine/SorvikDraw.h"
#include "scenes/GameDataUnit.h"
#include "scenes/GameScenes.h"
#include "scenes/GameWindows.h"
#include "scenes/OS_Field.h"
#include "scenes/OS_Menu.h"
#include "scenes/OS_SaveFile.h"
#include "scenes/OS_Title.h"
#include "state/OGD_Party.h"
#include "state/OGD_System.h"

namespace goldenmoment {

inline int Scene() {
    return GameSystem ? GameSystem->sceneNumber : -1;
}

// The screen at full brightness: no fade in progress.
inline bool Lit() {
    return GameDisplay && GameDisplay->Board()->Brightness() == 100;
}

inline bool TitleReady() {
    return Lit() && Scene() == 6 && TitleScene && TitleScene->opened && TitleScene->commandWindow.IsReady();
}

inline bool FieldReady() {
    return Lit() && Scene() == 0 && FieldScene && FieldScene->entered && PartyCharacter &&
           PartyCharacter->StepLeft == 0 && GameMessageWindow && !GameMessageWindow->IsVisible();
}

// Open with all its text typed.
inline bool MessageReady() {
    return Lit() && Scene() == 0 && GameMessageWindow && GameMessageWindow->IsReady() &&
           GameMessageWindow->lineIndex >= GameMessageWindow->LineCount();
}

inline bool MenuReady() {
    return Lit() && Scene() == 1 && MenuScene && MenuScene->opened && MenuScene->commandWindow.IsReady();
}

inline bool SaveListReady() {
    return Lit() && Scene() == 5 && SaveFileScene && SaveFileScene->opened;
}

} // namespace goldenmoment
