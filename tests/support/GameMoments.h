// Moments of a running game at which frames are taken or keys pressed.
#pragma once

#include "engine/SorvikDraw.h"
#include "scenes/GameScenes.h"
#include "scenes/GameWindows.h"
#include "scenes/OS_Battle.h"
#include "scenes/OS_Field.h"
#include "scenes/OS_Menu.h"
#include "scenes/OS_SaveFile.h"
#include "scenes/OS_Title.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Party.h"
#include "state/OGD_Player.h"
#include "state/OGD_System.h"
#include "state/SaveData.h"
#include "tests/support/writer/MapWriter.h"

namespace moment {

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

// Once the title's commands are ready, at any brightness, starts a new game from a black screen, once;
// true on the call that starts it.
inline bool StartFromTitle(bool& started) {
    if (started || Scene() != 6 || !TitleScene || !TitleScene->opened || !TitleScene->commandWindow.IsReady())
        return false;
    started = true;
    GameDisplay->Board()->SetBrightness(0);
    GameSystem->sceneNumber = 0;
    GameSaveData->StartNewGame();
    return true;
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

inline bool BattleOpen() {
    return Lit() && Scene() == 2 && BattleScene && BattleScene->opened;
}

// The command window of the hero whose turn it is, ready for a key.
inline bool BattleCommands(int32_t heroId) {
    const TOrvBattleScene& b = *BattleScene;
    return BattleOpen() && b.inputState == 2 && b.commandWindow.IsReady() && b.commandWindow.active &&
           b.actingHero && b.actingHero->id == heroId;
}

inline bool BattleSays(const std::string& text) {
    return BattleOpen() && BattleScene->messageWindow.IsReady() &&
           BattleScene->messageWindow.lines[0] == text;
}

// The one-line message window of the battle's end with its text typed.
inline bool BattleEndMessage() {
    return Scene() == 2 && GameMessageWindow && GameMessageWindow->IsReady() &&
           GameMessageWindow->lineIndex >= GameMessageWindow->LineCount() &&
           GameMessageWindow->LineCount() > 0;
}

// An event that starts by itself, runs the commands once, sets the switch and then turns to a page
// without trigger.
inline void AddAutoStart(TOrvMap& map, std::vector<writer::Command> commands, int32_t doneSwitch = 20) {
    TOrvEventItem& e = writer::AddEvent(map, "Auto", 1, 1);
    TOrvEventPageItem& first = e.pages.ById(1);
    first.trigger = 3;
    commands.push_back(writer::Command{writer::kCmdSwitches, 0, "", {0, doneSwitch, doneSwitch, 0}});
    commands.push_back(writer::Command{writer::kCmdEnd, 0, "", {}});
    writer::SetCommands(first, commands);
    TOrvEventPageItem& done = writer::AddPage(e);
    done.condition.flags = TOrvEventCondition::cfSwitch1;
    done.condition.switch1Id = doneSwitch;
}

} // namespace moment
