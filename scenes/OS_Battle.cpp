/*
 * Runs a battle from first frame to result. Update opens it, advances the world with Tick and acts
 * on inputState: 0 is the party command, 1 running gauges, 2 a hero's command input, 4 an escape
 * under way. Chosen actions wait in actionQueue until ExecuteNextAction works off the front one.
 * Waits, messages and target choices loop on their own, polling input, ticking and drawing, so
 * Tick can be re-entered from calls it made itself. Victory, defeat, escape and an expired timer
 * meet in EndBattle, which resets the scene and throws EOrvBattleEnd, caught in Update.
 */
#include "scenes/OS_Battle.h"

#include <algorithm>
#include <cmath>

#include "database/DataBaseObj.h"
#include "database/GameRandom.h"
#include "database/OD_Animation.h"
#include "database/OD_Battle.h"
#include "database/OD_Ground.h"
#include "database/OD_Item.h"
#include "database/OD_MonGroup.h"
#include "database/OD_Skill.h"
#include "database/OD_System.h"
#include "database/OD_Vocabulary.h"
#include "engine/GR_Animation.h"
#include "engine/HelperUtils.h"
#include "engine/MultiInput.h"
#include "engine/RuntimeData.h"
#include "engine/SorvikDraw.h"
#include "engine/SorvikSheet.h"
#include "interpreter/OGD_Scripter.h"
#include "interpreter/OGD_ScripterHooks.h"
#include "platform/KeyMirror.h"
#include "scenes/GameScenes.h"
#include "scenes/OS_Debug.h"
#include "scenes/OS_Field.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Character.h"
#include "state/OGD_HeroSprite.h"
#include "state/OGD_Monster.h"
#include "state/OGD_Panorama.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_Screen.h"
#include "state/OGD_System.h"

namespace {

void PlaySystemSound(int n) {
    if (GameSystem) TOrvgSystem::PlaySound(GameSystem->GetSystemSound(n));
}

bool Pressed(int button) {
    return GameInput && GameInput->IsPressed(button);
}

bool Held(int button) {
    return GameInput && GameInput->IsHeld(button);
}

void InputUpdate() {
    if (GameInput) GameInput->Update();
}

void FlushInput() {
    if (GameInput) GameInput->Flush();
}

void ResetTiming() {
    if (GameDisplay) GameDisplay->ResetTiming();
}

// An empty party, or one whose positions all yield null, counts as incapacitated. CheckBattleEnd
// therefore tests for present heroes first, so that case ends with result 1 and not as a defeat.
bool AllHeroesIncapacitated() {
    int32_t n = TOrvBattleScene::PartySize();
    for (int32_t i = 0; i < n; ++i) {
        TOrvgPlayerItem* h = TOrvBattleScene::Member(i);
        if (h && !h->IsIncapacitated()) return false;
    }
    return true;
}

// While this is true, Tick leaves the battle windows without updates and RunBattleEvents starts no
// page for timing 2.
bool InterpreterHolds() {
    return GameBattleInterpreter &&
           (GameBattleInterpreter->IsWaiting() || GameBattleInterpreter->keyPressWait);
}

} // namespace

TOrvBattleScene::TOrvBattleScene()
    : panorama1(std::make_unique<TOrvgPanorama>()), panorama2(std::make_unique<TOrvgPanorama>()) {
    // Reset frees the backdrop's pixels: the picture gives the sheet its size.
    backdrop.AutoSize = true;
    // The qualified call names this class's own version, since virtual dispatch in a constructor
    // would not reach a derived one anyway. AutoSize has to be set before the backdrop is loaded,
    // not before this reset.
    TOrvBattleScene::Reset();
    // The lambdas below that capture this stay valid only as long as the scene lives, which is why
    // the destructor takes each of them back. A second scene built meanwhile would replace them.
    ScripterLinks.battleResult = [this] { return lastResult; };
    ScripterLinks.stopBattleEvents = [this] { checkBattleEvents = false; };
    ScripterLinks.readyHeroQueue = [this] { return readyQueue; };
    // After a party change the status window is rebuilt. Layout 0 also drops back to running
    // gauges and closes the command window, because the hero it was opened for may no longer stand
    // at that position.
    ScripterLinks.battlePartyChanged = [this] {
        statusWindow.Close();
        statusWindow.Setup();
        if (Layout() == 0) {
            SetInputState(1);
            statusWindow.SetCursorVisible(false);
            commandWindow.Close();
        } else if (inputState != 0) {
            // Beside an open party command the window keeps its place, else that command would hide
            // the first member's row.
            statusWindow.x = 0;
        }
    };
    ScripterLinks.enemyAt = [](int32_t index) -> TOrvgUnitItem* {
        return EnemyTroop ? EnemyTroop->EnemyAt(index) : nullptr;
    };
    BattleLinks.attackTarget = [this](TOrvgUnitItem& user, TOrvgUnitItem& target) {
        AttackTarget(user, target);
    };
    BattleLinks.applySkill = [this](TOrvgUnitItem& user) { ApplySkill(user); };
    BattleLinks.runBattleEvents = [this](TOrvgUnitItem& user, int32_t timing) {
        RunBattleEvents(&user, timing);
    };
    // True from the moment the last enemy falls, through the 60-tick countdown, and on through
    // Victory itself, where endPhase is 2.
    BattleLinks.victory = [this] { return victoryCountdown || endPhase == 2; };
    BattleLinks.autoMode = [this] { return autoBattleChosen; };
    BattleLinks.escapeAllowed = [this] { return escapeAllowed; };
    BattleLinks.battleCondition = [this] { return battleCondition; };
    ScripterHooks.abortBattle = [this] { AbortBattle(); };
    // Overrides the chance StartBattle worked out from the agilities; later failed attempts in
    // TryEscape add to this value.
    ScripterHooks.setEscapeChance = [this](int32_t percent) { escapeChance = percent; };
    ScripterHooks.flee = [this](TOrvgUnitItem& battler) { Flee(battler); };
    ScripterHooks.lastTargetSide = [this] { return static_cast<int32_t>(lastTargetSide); };
    ScripterHooks.lastTargetIndex = [this] { return lastTargetIndex; };
    ScripterHooks.lastCommandHero = [this] { return lastActingHeroId; };
    ScripterHooks.reloadBattleGraphics = [](TOrvgPlayerItem& hero) { hero.LoadBattleGraphics(); };
    // Name and terrain are stored first because LoadBackdrop reads both: the terrain decides
    // whether panoramas or the named picture are used.
    ScripterHooks.changeBackdrop = [this](const std::string& name, int32_t terrain) {
        backdropName = name;
        terrainId = terrain;
        backdrop.FreePixels();
        LoadBackdrop();
    };
    ScripterHooks.relayoutHeroes = [this] {
        HeroRoster->RelayoutForBattle(battleCondition, formation, terrainId);
    };
}

// Clears what the constructor registered, since a link left behind would call into a destroyed
// scene.
TOrvBattleScene::~TOrvBattleScene() {
    ScripterLinks.battleResult = nullptr;
    ScripterLinks.stopBattleEvents = nullptr;
    ScripterLinks.readyHeroQueue = nullptr;
    ScripterLinks.battlePartyChanged = nullptr;
    ScripterLinks.enemyAt = nullptr;
    BattleLinks = TOrvgBattleLinks{};
    ScripterHooks.abortBattle = nullptr;
    ScripterHooks.setEscapeChance = nullptr;
    ScripterHooks.flee = nullptr;
    ScripterHooks.lastTargetSide = nullptr;
    ScripterHooks.lastTargetIndex = nullptr;
    ScripterHooks.lastCommandHero = nullptr;
    ScripterHooks.reloadBattleGraphics = nullptr;
    ScripterHooks.changeBackdrop = nullptr;
    ScripterHooks.relayoutHeroes = nullptr;
}

// Yields 0, 1 or 2 whatever the database holds, so callers need no further range check; without
// battle settings it is 0. Layout 0 has no party command, and layouts 1 and 2 differ in where
// windows sit.
int32_t TOrvBattleScene::Layout() {
    return DbBattleSettings ? std::clamp(DbBattleSettings->layout, 0, 2) : 0;
}

TOrvgPlayerItem* TOrvBattleScene::Member(int32_t position) {
    return GamePartyInfo ? GamePartyInfo->GetMember(position) : nullptr;
}

int32_t TOrvBattleScene::PartySize() {
    return GamePartyInfo ? GamePartyInfo->GetMemberCount() : 0;
}

// The chance is 150 minus the enemies' agility as a percentage of the party's, kept within 0 to
// 100. Equal averages give 50; enemies at 200 against 100 give 150 - 200, clamped to 0; enemies at
// 40 against 100 give 110, clamped to 100. A party average below 1 counts as 1, which avoids
// dividing by zero.
int32_t TOrvBattleScene::EscapeChanceFor(int32_t enemyAverageAgility, int32_t partyAverageAgility) {
    // The quotient is a double of its own, then scaled: 23 / 40 gives 57.49999999999999, not 57.5.
    const double q = static_cast<double>(enemyAverageAgility) / std::max(partyAverageAgility, 1);
    // Rounds to the nearest whole number: the 57.49999999999999 of the example becomes 57 and the
    // result 93, whereas an exact 57.5 would round to the even 58 and give 92.
    auto r = static_cast<int64_t>(std::nearbyint(100.0 * q));
    return static_cast<int32_t>(std::clamp<int64_t>(150 - r, 0, 100));
}

// Returns the scene to its unopened state. It runs at construction, at the start of a battle and
// again in EndBattle, so it must cope with rosters and an interpreter that do not exist yet. It
// leaves troopId, terrainId, formation and battleCondition alone, because StartBattle reads them
// right after calling it.
void TOrvBattleScene::Reset() {
    TOrvScene::Reset();
    // A slot holds a party position, and -1 marks it empty; 0 would not do, as it is the first
    // member.
    for (int32_t& slot : readyQueue)
        slot = -1;
    if (Layout() == 0 && DbBattleSettings) DbBattleSettings->translucentWindows = false;
    // Makes the next Update call StartBattle again.
    opened = false;
    inputState = 0;
    backdrop.FreePixels();
    for (TOrvWindow* w :
         std::initializer_list<TOrvWindow*>{&statusWindow, &partyCommandWindow, &commandWindow, &skillWindow,
                                            &itemWindow, &targetStatusWindow, &monsterWindow, &messageWindow})
        w->Close();
    statusWindow.backRequest = false;
    actingPartyIndex = -1;
    actingHero = nullptr;
    itemTopRow = itemCursor = 0;
    escapeChance = 0;
    actionQueue.clear();
    endPhase = countdown = 0;
    defeatCountdown = victoryCountdown = false;
    targetCursorShown = false;
    autoBattleChosen = false;
    lastTargetSide = 0;
    lastTargetIndex = -1;
    lastActingHeroId = 0;
    reflector = nullptr;
    if (HeroRoster) HeroRoster->ResetBattle();
    if (EnemyTroop) EnemyTroop->Reset();
    if (GameBattleInterpreter) GameBattleInterpreter->Clear();
    panorama1->Clear();
    panorama2->Clear();
}

// One complete frame for loops that block inside the scene. Update relies on input polled before
// it was called, so a nested loop has to poll for itself. Once the display is terminated it
// throws, as returning would leave the caller looping.
void TOrvBattleScene::NestedFrame() {
    if (GameDisplay && GameDisplay->Terminated()) throw EOrvBattleEnd();
    InputUpdate();
    Tick();
    DrawFrame();
}

void TOrvBattleScene::Update() {
    try {
        if (GameDisplay && GameDisplay->Terminated()) return;
        // The troop, terrain, formation and condition must be in place before the first Update,
        // since the battle is built from them here.
        if (!opened) StartBattle();
        Tick();
        switch (inputState) {
        // No queued action runs in this state: ExecuteNextAction is called from states 1 and 2
        // only, so actions wait while the party command is open. Layout 0 passes straight through
        // to running gauges.
        case 0:
            if (Pressed(mbDecision) && Layout() != 0) {
                int32_t c = partyCommandWindow.cursor;
                if (c == 0 || c == 1) {
                    PlaySystemSound(2);
                    if (c == 0)
                        CommandFight();
                    else
                        CommandAuto();
                    actingPartyIndex = -1;
                    SlideWindowsOut();
                    ResumeGauges();
                } else if (IsEscapeCommandEnabled()) {
                    PlaySystemSound(2);
                    BeginEscape();
                } else {
                    PlaySystemSound(4);
                }
            } else if (Layout() == 0) {
                actingPartyIndex = -1;
                SlideWindowsOut();
                ResumeGauges();
            }
            break;
        case 1:
            if (statusWindow.backRequest && Layout() != 0) {
                PlaySystemSound(3);
                // The escape entry is drawn again because its state can change after
                // OpenPartyCommand drew it: the first queued action raises BattleTurn above 0,
                // which disables the command and switches the colour from 0 to 3.
                partyCommandWindow.DrawText(
                    8, partyCommandWindow.topMargin + 2 * partyCommandWindow.rowHeight,
                    DbVocabulary->battleEscape, IsEscapeCommandEnabled() ? 0 : 3, true);
                statusWindow.SetCursorVisible(false);
                if (Layout() == 2) commandWindow.Close();
                SlideWindowsIn();
                partyCommandWindow.SetActive(true);
                inputState = 0;
                statusWindow.backRequest = false;
            } else {
                ExecuteNextAction();
            }
            break;
        case 2:
            ExecuteNextAction();
            break;
        case 4:
            // Ends in EndBattle, which throws, so control does not come back to this switch.
            FinishEscape();
        default:
            break;
        }
    } catch (const EOrvBattleEnd&) {
    }
}

// Advances the battle by one step without drawing or, outside the debug loop, polling input.
// Besides Update, the nested loops call it, so anything here can run in the middle of a target
// choice or a message. It may not return normally: an ended battle leaves through EOrvBattleEnd.
void TOrvBattleScene::Tick() {
    if (GameScreen) GameScreen->Update();
    if (HeroRoster) HeroRoster->UpdateBattle();
    if (EnemyTroop) EnemyTroop->UpdateBattle();
    // Victory, Defeat and EndBattle set endPhase to a nonzero value and then run frames of their
    // own. Skipping this block keeps those frames from counting down and entering the same ending
    // a second time.
    if (endPhase == 0) {
        // Set to 60 by CheckBattleEnd, the countdown reaches 0 on the 60th tick and Defeat runs
        // then. The early return also keeps CheckBattleEnd from setting it back to 60 on each
        // tick.
        if (defeatCountdown) {
            if (--countdown < 1) Defeat();
            ++statusWindow.frameCounter;
            return;
        }
        if (victoryCountdown) {
            if (--countdown < 1) Victory();
            return;
        }
        CheckBattleEnd();
        // An open message or a waiting interpreter freezes the battle windows, so one key press
        // cannot both dismiss a message and choose a command.
        if (!InterpreterHolds() && !messageWindow.IsReady() &&
            !(GameMessageWindow && GameMessageWindow->IsReady())) {
            monsterWindow.Update();
            commandWindow.Update();
            statusWindow.Update();
            partyCommandWindow.Update();
            skillWindow.Update();
            itemWindow.Update();
            targetStatusWindow.Update();
        }
    }
    // Unlike the battle windows above, the message windows still update while the interpreter
    // waits for a key; only its timed or other IsWaiting state stops them.
    if (!(GameBattleInterpreter && GameBattleInterpreter->IsWaiting())) {
        messageWindow.Update();
        if (GameMessageWindow) GameMessageWindow->Update();
    }
    // Event commands pause while a battle animation plays on either side, so the next command does
    // not start over it.
    bool animating = (HeroRoster && HeroRoster->Playing) || (EnemyTroop && EnemyTroop->Playing);
    if (checkBattleEvents && !animating && GameBattleInterpreter) GameBattleInterpreter->Update();
    panorama1->UpdateAutoScroll();
    panorama2->UpdateAutoScroll();
    if (GamePartyInfo && (GamePartyInfo->Timer1InBattle || GamePartyInfo->Timer2InBattle)) {
        // The flags are read before the update, so a timer still counts as a battle timer in this
        // tick even if the update changes its flag. Reaching 0 seconds ends the battle with result
        // 3.
        bool t1 = GamePartyInfo->Timer1InBattle, t2 = GamePartyInfo->Timer2InBattle;
        GamePartyInfo->UpdateTimers();
        if ((t1 && GamePartyInfo->GetTimer1Seconds() == 0) || (t2 && GamePartyInfo->GetTimer2Seconds() == 0))
            EndBattle(3);
    }
    if (TestPlayMode && GameDisplay && GameDisplay->IsKeyDown(vk::F9) && DebugScene && GameSystem) {
        GameSystem->sceneNumber = 8;
        // The debug scene runs inside this tick until it changes sceneNumber or the display
        // terminates; the battle stands still meanwhile. Drawing is skipped when the lag reaches
        // half its maximum, but each pass still waits for its frame.
        while (GameSystem->sceneNumber == 8 && !GameDisplay->Terminated()) {
            InputUpdate();
            DebugScene->Update();
            if (GameSystem->sceneNumber == 8 && GameDisplay->GetLag() < GameDisplay->MaxLag() / 2) {
                DebugScene->Draw();
                GameDisplay->Present();
            }
            GameDisplay->WaitFrame();
        }
    }
}

// Runs up to maxFrames frames, which the decision button or Shift can cut short once minFrames
// have passed. The test comes after the frame, so Wait(30, 90) lasts at least 31 frames, while in
// Wait(30, 30) the index stops at 29 and the wait cannot be skipped.
void TOrvBattleScene::Wait(int32_t minFrames, int32_t maxFrames) {
    ResetTiming();
    for (int32_t i = 0; i < maxFrames; ++i) {
        NestedFrame();
        if (i >= minFrames && (Held(mbDecision) || (GameDisplay && GameDisplay->IsKeyDown(vk::Shift)))) break;
    }
    // A held cancel button prolongs the wait beyond maxFrames until it is released; the flush then
    // drops presses made meanwhile so they do not reach the next window.
    while (Held(mbCancel))
        NestedFrame();
    FlushInput();
}

// Builds the battle in a fixed order. Reset comes first because it empties the troop and the
// escape chance; the troop is set up before the heroes because it returns the condition they are
// placed by, and before the chance because that needs the enemies' agility.
void TOrvBattleScene::StartBattle() {
    Reset();
    opened = true;
    // An event battle writes its result into the branch byte its caller handed over.
    if (!eventBattle) resultByte = nullptr;
    LoadBackdrop();
    // These two conditions rule out a first strike. The flag matters later as well: it enables the
    // party's escape command and makes TryEscape succeed without a lucky roll.
    if (battleCondition == 2 || battleCondition == 4) firstStrike = false;
    battleCondition = EnemyTroop->SetupTroop(troopId, battleCondition, formation, terrainId, firstStrike);
    HeroRoster->PlaceForBattle(battleCondition, formation, terrainId, firstStrike);
    GamePartyInfo->ResetBattleTurn();
    HeroRoster->ResetTurnCounts();
    EnemyTroop->ResetTurnCounts();
    if (GameScreen) GameScreen->StopFlash();
    escapeChance =
        EscapeChanceFor(EnemyTroop->GetAverageAgility(), std::max(GamePartyInfo->AverageAgility(), 1));
    ShowScreen(GameSystem->GetTransition4());
    // Conditions 1 and 3, or a first strike under condition 0, announce themselves. Other positive
    // conditions only pause for the same time, and condition 0 without a first strike goes on at
    // once.
    if (battleCondition == 1 || battleCondition == 3 || (firstStrike && battleCondition == 0)) {
        messageWindow.Open();
        messageWindow.SetLine(0, DbVocabulary->firstStrike);
        Wait(30, 90);
        messageWindow.Close();
    } else if (battleCondition > 0) {
        Wait(30, 90);
    }
    // Facing is updated only after the opening pause, so the battlers keep their initial facing
    // while the message is shown.
    HeroRoster->UpdateFacing(battleCondition);
    EnemyTroop->UpdateFacing(battleCondition);
    OpenPartyCommand();
}

// Terrain ids of 0 or less and ids the database does not know fall back to the backdrop picture. A
// true result also means that looking the terrain up by id will succeed, which LoadBackdrop and
// Draw rely on.
bool TOrvBattleScene::UsesPanorama() const {
    if (terrainId <= 0) return false;
    const TOrvGroundItem* t = DbTerrains->Find(terrainId);
    return t && t->backgroundKind == 1;
}

void TOrvBattleScene::LoadBackdrop() {
    if (UsesPanorama()) {
        const TOrvGroundItem& t = DbTerrains->ById(terrainId);
        panorama1->Setup(t.frame1File, true, t.frame1ScrollH, t.frame1ScrollV, t.frame1ScrollH,
                         t.frame1ScrollV, false, false, false, false, t.frame1SpeedH, t.frame1SpeedV, 320,
                         240);
        panorama1->LoadFrameGraphic(t.frame1File);
        // The second layer is loaded only when the terrain switches it on, and Draw tests the same
        // flag before drawing it.
        if (t.frame2On) {
            panorama2->Setup(t.frame2File, true, t.frame2ScrollH, t.frame2ScrollV, t.frame2ScrollH,
                             t.frame2ScrollV, false, false, true, false, t.frame2SpeedH, t.frame2SpeedV, 320,
                             240);
            panorama2->LoadFrameGraphic(t.frame2File);
        }
        return;
    }
    backdrop.Transparent = false;
    backdrop.LoadFromFile(FindAssetFile(backdropName, "Backdrop", ImageExtensions), true);
}

void TOrvBattleScene::OpenPartyCommand() {
    // Has to be set before the events run: Tick updates the interpreter only while this is true,
    // and RunBattleEvents loops until the interpreter has finished.
    checkBattleEvents = true;
    RunBattleEvents(nullptr, 3);
    messageWindow.Close();
    commandWindow.SetCursorVisible(false);
    statusWindow.Setup();
    if (Layout() == 0) {
        monsterWindow.Setup();
        monsterWindow.SetCursorVisible(false);
    } else {
        if (Layout() == 1) statusWindow.x = 76;
        bool small = DbBattleSettings->SmallWindows();
        // Both sizes end at the bottom of the 240-pixel screen: 172 + 68 and 160 + 80.
        partyCommandWindow.Setup(0, small ? 172 : 160, 76, small ? 68 : 80, false);
        partyCommandWindow.topMargin = small ? 2 : 8;
        partyCommandWindow.rowHeight = small ? 15 : 16;
        partyCommandWindow.itemCount = 3;
        partyCommandWindow.Refresh();
        int32_t top = partyCommandWindow.topMargin, row = partyCommandWindow.rowHeight;
        partyCommandWindow.DrawText(8, top, DbVocabulary->battleFight, 0, false);
        partyCommandWindow.DrawText(8, top + row, DbVocabulary->battleAuto, 0, false);
        partyCommandWindow.DrawText(8, top + 2 * row, DbVocabulary->battleEscape,
                                    IsEscapeCommandEnabled() ? 0 : 3, false);
        partyCommandWindow.SetCursorVisible(true);
        partyCommandWindow.SetActive(true);
    }
    inputState = 0;
}

// Copies each member's own AutoBattle setting into the flag for this battle, undoing an earlier
// CommandAuto.
void TOrvBattleScene::CommandFight() {
    autoBattleChosen = false;
    for (int32_t i = 0; i < PartySize(); ++i)
        if (TOrvgPlayerItem* h = Member(i)) SetAutoThisBattle(*h, h->AutoBattle);
}

void TOrvBattleScene::CommandAuto() {
    autoBattleChosen = true;
    for (int32_t i = 0; i < PartySize(); ++i)
        if (TOrvgPlayerItem* h = Member(i)) SetAutoThisBattle(*h, true);
}

// Writes the flag for the current battle and leaves the hero's lasting AutoBattle setting
// untouched, so CommandFight can restore from it.
void TOrvBattleScene::SetAutoThisBattle(TOrvgPlayerItem& hero, bool on) {
    hero.AutoBattleNow = on;
}

bool TOrvBattleScene::IsAutoThisBattle(const TOrvgPlayerItem& hero) const {
    return hero.AutoBattleNow;
}

// Moves the party command off the left edge over nine frames: its x goes from -12 to -76, its full
// width. Meanwhile the status window goes from 64 to 0 and the command window from 308 to 244.
// Layout 0 has no party command to move.
void TOrvBattleScene::SlideWindowsOut() {
    if (Layout() == 0) return;
    ResetTiming();
    for (int32_t i = 1; i <= 9; ++i) {
        partyCommandWindow.x = -8 * i - 4;
        statusWindow.x = 72 - 8 * i;
        commandWindow.x = 316 - 8 * i;
        Tick();
        DrawFrame();
    }
    FlushInput();
}

// The way back: over nine frames the party command goes from -64 to 0, the status window from 12
// to 76 and the command window from 256 to 320, just past the right edge. Layout is not tested
// here; Update calls it only for layouts 1 and 2.
void TOrvBattleScene::SlideWindowsIn() {
    for (int32_t n = 8; n >= 0; --n) {
        partyCommandWindow.x = -8 * n;
        statusWindow.x = 76 - 8 * n;
        commandWindow.x = 320 - 8 * n;
        Tick();
        DrawFrame();
    }
    FlushInput();
}

// Closes the gap so the remaining heroes keep their order of readiness. Removing slot 0 from 2, 0,
// 3, -1, -1 leaves 0, 3, -1, -1, -1. The slot must lie between 0 and 4.
void TOrvBattleScene::RemoveReadySlot(int32_t slot) {
    for (int32_t i = slot; i < 4; ++i)
        readyQueue[i] = readyQueue[i + 1];
    readyQueue[4] = -1;
}

// Takes the action already stored in the hero at party position p. The battle turn and the hero's
// turn count rise even when the test below keeps the action out of the queue, and the first rise
// of the battle turn closes the party's escape command.
void TOrvBattleScene::QueueHeroAction(int32_t p) {
    TOrvgPlayerItem* hero = Member(p);
    if (!hero) return;
    GamePartyInfo->IncBattleTurn();
    hero->IncrementTurnCount();
    TOrvgUnitActItem& a = *hero->Action;
    // A basic action of kind 1, 3, 4 or 5 is queued only once it has a target side; the others
    // need none. An automatic action is queued as it is and gets its real content from
    // ChooseAction just below.
    if (a.TargetSide != 0 || a.BasicKind == 0 || a.BasicKind == 2 || a.BasicKind >= 6 ||
        a.Kind == TOrvgUnitActItem::akAutomatic) {
        actionQueue.push_back(hero);
        if (a.Kind == TOrvgUnitActItem::akAutomatic) hero->ChooseAction();
        commandWindow.SetCursorVisible(false);
        // Only a hero found among the ready slots is removed and has the gauge emptied, so an
        // action queued for someone not waiting there leaves the gauge alone.
        for (int32_t i = 0; i < 4; ++i)
            if (readyQueue[i] == p) {
                RemoveReadySlot(i);
                hero->Gauge = 0;
                hero->ActionProgress = 1;
                break;
            }
    }
    if (GameBattleInterpreter) GameBattleInterpreter->ClearPageFlags();
}

// An enemy that is no longer present still counts a turn and chooses an action but does not enter
// the queue.
void TOrvBattleScene::QueueEnemyAction(int32_t t) {
    TOrvgMonsterItem* enemy = EnemyTroop->EnemyAt(t);
    if (!enemy) return;
    GamePartyInfo->IncBattleTurn();
    enemy->IncrementTurnCount();
    if (enemy->Present) actionQueue.push_back(enemy);
    enemy->ChooseAction();
    if (GameBattleInterpreter) GameBattleInterpreter->ClearPageFlags();
}

// Carries out the front action, possibly over several calls: while PerformAction returns false,
// the battler stays at the front and the next frame resumes it. Nothing is started once a victory
// or defeat countdown runs.
void TOrvBattleScene::ExecuteNextAction() {
    if (defeatCountdown || victoryCountdown || actionQueue.empty()) return;
    TOrvgUnitItem* head = actionQueue.front();
    // Timing 1 pages run before the action, timing 2 pages after it. Since a page runs whole
    // frames, the queue may look different afterwards, so the front is compared with the
    // remembered battler before going on.
    RunBattleEvents(head, 1);
    if (actionQueue.empty() || actionQueue.front() != head) return;
    if (!PerformAction(*head)) return;
    RunBattleEvents(head, 2);
    // A finished action is cleared so it cannot be used again, except a basic action of kind 2,
    // which stays set after its turn.
    if (!(head->Action->Kind == TOrvgUnitActItem::akBasic && head->Action->BasicKind == 2))
        head->Action->Kind = TOrvgUnitActItem::akNone;
    if (head->IsEnemy()) {
        head->ActionProgress = 0;
        checkBattleEvents = true;
    }
    // Searches again instead of popping the front, because the timing 2 events may have removed
    // the battler or put another one first.
    auto it = std::find(actionQueue.begin(), actionQueue.end(), head);
    if (it != actionQueue.end()) actionQueue.erase(it);
    CheckBattleEnd();
}

// Runs the matching pages of the troop's events to their end, one after another, before returning.
// battler is the one whose action caused the call, or null when none did, as in OpenPartyCommand.
// With timing 2 it does nothing while a message is open or the interpreter waits.
void TOrvBattleScene::RunBattleEvents(TOrvgUnitItem* battler, int32_t timing) {
    if (timing == 2 && (messageWindow.IsReady() || (GameMessageWindow && GameMessageWindow->IsReady()) ||
                        InterpreterHolds()))
        return;
    CheckBattleEnd();
    if (!GameBattleInterpreter) return;
    // Each round finishes the running page, lets a change to scene 7 or a decided battle take
    // effect and then asks for the next page. Tick does the interpreter's work; without it the
    // inner loop would not end.
    for (;;) {
        while (GameBattleInterpreter->IsRunning()) {
            if (GameDisplay && GameDisplay->Terminated()) throw EOrvBattleEnd();
            InputUpdate();
            Tick();
            if (GameBattleInterpreter->IsRunning()) DrawFrame();
        }
        if (GameSystem->sceneNumber == 7) throw EOrvBattleEnd();
        CheckBattleEnd();
        if (!GameBattleInterpreter->StartBattlePage(EnemyTroop->TroopId, timing, battler)) return;
    }
}

// Looks at the heroes first, so when both sides fall together the battle is lost. Victory and
// defeat only start a 60-tick countdown, which leaves time to see the last blow, whereas a party
// with nobody present ends at once with result 1.
void TOrvBattleScene::CheckBattleEnd() {
    bool anyPresent = false;
    for (int32_t i = 0; i < PartySize(); ++i)
        if (TOrvgPlayerItem* h = Member(i); h && h->Present) anyPresent = true;
    if (!anyPresent) EndBattle(1);
    if (AllHeroesIncapacitated()) {
        defeatCountdown = true;
        countdown = 60;
        return;
    }
    if (EnemyTroop->CountAlive() == 0) {
        victoryCountdown = true;
        countdown = 60;
        monsterWindow.Setup();
    }
}

// Results are 0 for victory, 1 for escape or a party that is gone, 2 for defeat and 3 for an
// expired timer. Each path ends by throwing EOrvBattleEnd: Reset has emptied the queue and the
// acting hero, so the loops and methods further up the stack must not continue with them.
void TOrvBattleScene::EndBattle(int32_t result) {
    lastResult = result;
    if (resultByte) *resultByte = static_cast<uint8_t>(result);
    // Dropped after the write, so the caller's byte is written once per battle and not touched
    // afterwards.
    resultByte = nullptr;
    for (int32_t i = 0; i < HeroRoster->Count(); ++i)
        HeroRoster->Items(i)->EndBattle();
    // The screen is erased while the backdrop and windows still exist; Reset frees and closes
    // them. endPhase is set after Reset because Reset puts it back to 0, and frames run from here
    // on must not check for an ending again.
    EraseScreen(GameSystem->GetTransition5());
    Reset();
    endPhase = 3;
    if (GameScreen) GameScreen->StopFlash();
    if (BattleTestMode) {
        Wait(30, 30);
        GameSystem->sceneNumber = 7;
        throw EOrvBattleEnd();
    }
    // A defeat leads to scene 7 in an event battle that does not handle it, or when the settings
    // do not let the party survive. These paths leave before the battle counters, so only battles
    // that return to the field are counted.
    bool lost = result == 2 && !defeatHandled;
    if (lost && (eventBattle || DbBattleSettings->surviveDefeat == 0)) {
        GameSystem->sceneNumber = 7;
        throw EOrvBattleEnd();
    }
    GamePartyInfo->IncBattleCount();
    // Result 3 raises the total count but none of the three result counters.
    if (result == 0)
        GamePartyInfo->IncBattleResult0Count();
    else if (result == 1)
        GamePartyInfo->IncBattleResult1Count();
    else if (result == 2)
        GamePartyInfo->IncBattleResult2Count();
    if (CharacterLinks.refreshEventPages) CharacterLinks.refreshEventPages();
    GameSystem->sceneNumber = 0;
    for (int32_t i = 0; i < PartySize(); ++i) {
        TOrvgPlayerItem* h = Member(i);
        if (!h) continue;
        // Conditions that do not outlast a battle are removed here if a worn item of type 2 to 5
        // with conditionMode 1 flags them. Slots start at 1, and an empty or unknown slot yields
        // no item and is skipped.
        for (int32_t slot = 1; slot < TOrvgPlayerItem::kSlots; ++slot) {
            const TOrvItemItem* item = DbItems->Find(h->GetEquipment(slot));
            if (!item || item->type < 2 || item->type > 5 || item->conditionMode != 1) continue;
            for (int32_t c = 1; c <= DbConditions->Count(); ++c) {
                const TOrvStatusItem* cond = DbConditions->Find(c);
                if (cond && cond->lasting == 0 && item->GetConditionFlag(c)) h->RemoveCondition(c);
            }
        }
    }
    if (lost) {
        if (DbBattleSettings->defeatTransfer && ScripterHooks.requestTransfer) {
            ScripterHooks.requestTransfer(DbBattleSettings->defeatMapId, DbBattleSettings->defeatX,
                                          DbBattleSettings->defeatY, DbBattleSettings->defeatFacing);
            if (ScripterHooks.performTransfer) ScripterHooks.performTransfer();
        }
        if (GameInterpreter) GameInterpreter->PushCommonEvent(DbBattleSettings->defeatCommonEvent);
    }
    TOrvMusic music = GameSystem->beforeBattleMusic;
    // Works on a copy, so the music resumes without a fade while the remembered entry keeps its
    // own value.
    music.fadeIn = 0;
    GameSystem->PlayMusic(music, true);
    if (FieldScene) {
        if (!keepFieldErased) FieldScene->ShowScreen(GameSystem->GetTransition6());
        FieldScene->entered = true;
    }
    throw EOrvBattleEnd();
}

// Gauges and command input.

void TOrvBattleScene::SetInputState(int32_t state) {
    if (inputState != 4) inputState = state;
}

// The party can escape from its command only before any action has been queued, and only with the
// advantage of a first strike or condition 1 or 3. In a plain battle under condition 0 the entry
// is therefore disabled from the start.
bool TOrvBattleScene::IsEscapeCommandEnabled() const {
    return escapeAllowed && GamePartyInfo && GamePartyInfo->BattleTurn == 0 &&
           (firstStrike || battleCondition == 1 || battleCondition == 3);
}

// Looser than the party's command: a single hero may try under conditions 0 to 3 at any turn, but
// not under condition 4.
bool TOrvBattleScene::IsHeroEscapeEnabled() const {
    return escapeAllowed && battleCondition >= 0 && battleCondition <= 3;
}

void TOrvBattleScene::ResumeGauges() {
    partyCommandWindow.SetActive(false);
    statusWindow.SetCursorVisible(false);
    // With nobody ready, the first member stands in, so layout 1 still has a command list to show
    // beside the status window. It is shown without a cursor because no hero is choosing yet.
    int32_t p = readyQueue[0] >= 0 ? readyQueue[0] : 0;
    if (readyQueue[0] >= 0) statusWindow.SetCursor(readyQueue[0]);
    if (Layout() == 1) {
        if (TOrvgPlayerItem* h = Member(p)) SetupCommandWindow(h->id, 244, 160);
        commandWindow.SetCursorVisible(false);
    }
    SetInputState(1);
}

// Sets the window up only when it is not active yet, so repeated calls for the same input do not
// rebuild it and lose the cursor.
void TOrvBattleScene::BeginHeroInput(int32_t p) {
    if (!commandWindow.active) {
        partyCommandWindow.SetActive(false);
        statusWindow.SetActive(false);
        int32_t x = 0, y = 80;
        if (Layout() == 0) {
            statusWindow.SetCursor(p);
            statusWindow.SetCursorVisible(true);
            x = 28;
            y = 160;
        } else if (Layout() == 1) {
            x = 244;
            y = 160;
        }
        if (TOrvgPlayerItem* h = Member(p)) SetupCommandWindow(h->id, x, y);
        commandWindow.SetCursorVisible(true);
        commandWindow.SetActive(true);
    }
    SetInputState(2);
}

void TOrvBattleScene::ShowHeroCommands() {
    TOrvgPlayerItem* h = Member(std::max(statusWindow.cursor, 0));
    if (!h) return;
    if (Layout() == 2)
        SetupCommandWindow(h->id, 0, 80);
    else
        SetupCommandWindow(h->id, 244, 160);
}

void TOrvBattleScene::SetupCommandWindow(int32_t heroId, int32_t x, int32_t y) {
    commandWindow.Close();
    commandWindow.heroId = heroId;
    bool small = DbBattleSettings->SmallWindows();
    // The small window is 12 pixels shorter and starts 12 lower, so its bottom edge stays put: at
    // y 160 both end at 240.
    commandWindow.Setup(x, small ? y + 12 : y, 76, small ? 68 : 80, false);
    int32_t n = 0;
    TOrvgPlayerItem& hero = HeroRoster->GetById(heroId);
    // Commands are counted up to the first empty entry, at most six, and the window gets one row
    // more than that. A hero with 3 commands gets 4 rows.
    while (n < 6 && hero.GetBattleCommand(n) > 0)
        ++n;
    commandWindow.itemCount = n + 1;
    commandWindow.Refresh();
}

// Blocks until an enemy is chosen or the choice is cancelled, and returns false on cancel with the
// action's target unchanged. actingHero must be set. Tick keeps running inside the loop, so the
// battle may end here by exception.
bool TOrvBattleScene::SelectTargetEnemy() {
    monsterWindow.Setup();
    if (Layout() == 1) {
        statusWindow.Setup();
        statusWindow.x = 0;
        ShowHeroCommands();
    }
    ResetTiming();
    targetCursorShown = true;
    monsterWindow.SetCursorVisible(true);
    monsterWindow.SetActive(true);
    for (;;) {
        if (GameDisplay && GameDisplay->Terminated()) throw EOrvBattleEnd();
        InputUpdate();
        Tick();
        // A decision is ignored while the list is empty, since there would be no enemy to select.
        if (Pressed(mbDecision) && monsterWindow.itemCount > 0) break;
        if (Pressed(mbCancel)) {
            PlaySystemSound(3);
            statusWindow.Close();
            monsterWindow.SetCursorVisible(false);
            targetCursorShown = false;
            FlushInput();
            monsterWindow.Close();
            return false;
        }
        DrawFrame();
    }
    targetCursorShown = false;
    PlaySystemSound(2);
    actingHero->Action->TargetSide = 3;
    // Read before the window is closed, as the selection belongs to it.
    actingHero->Action->TargetIndex = monsterWindow.SelectedEnemy();
    FlushInput();
    monsterWindow.Close();
    return true;
}

// The counterpart for party members, with the same contract. It stores side 1 and the cursor row
// as the target index.
bool TOrvBattleScene::SelectTargetHero() {
    ResetTiming();
    targetStatusWindow.Setup();
    if (Layout() == 1) {
        targetStatusWindow.x = 0;
        ShowHeroCommands();
    } else if (Layout() == 2) {
        targetStatusWindow.x = 0;
    }
    targetStatusWindow.SetCursorVisible(true);
    targetStatusWindow.SetActive(true);
    for (;;) {
        if (GameDisplay && GameDisplay->Terminated()) throw EOrvBattleEnd();
        InputUpdate();
        Tick();
        if (Pressed(mbDecision)) break;
        if (Pressed(mbCancel)) {
            PlaySystemSound(3);
            FlushInput();
            targetStatusWindow.Close();
            return false;
        }
        DrawFrame();
    }
    PlaySystemSound(2);
    actingHero->Action->TargetSide = 1;
    actingHero->Action->TargetIndex = targetStatusWindow.cursor;
    FlushInput();
    targetStatusWindow.Close();
    return true;
}

// Fills in the target for a skill and returns false if the player backs out or the scope is
// unknown. Sides 1 and 3 name one battler through TargetIndex; sides 2 and 4 are set without an
// index. Kinds 1 to 3 need no choice and get side 0.
bool TOrvBattleScene::ChooseSkillTarget(int32_t skillId) {
    const TOrvSkillItem& s = DbSkills->ById(skillId);
    TOrvgUnitActItem& a = *actingHero->Action;
    if (s.kind >= 1 && s.kind <= 3) {
        a.TargetSide = 0;
        return true;
    }
    // Layout 0 keeps the list on screen during the target choice and closes it afterwards; the
    // other layouts clear it away first. SelectSkill reopens it if the choice is cancelled.
    if (Layout() != 0) skillWindow.Close();
    bool ok = false;
    switch (s.scope) {
    case 0:
        ok = SelectTargetEnemy();
        break;
    case 1:
        a.TargetSide = 4;
        ok = true;
        break;
    case 2:
        a.TargetSide = 1;
        a.TargetIndex = actingPartyIndex;
        ok = true;
        break;
    case 3:
        ok = SelectTargetHero();
        break;
    case 4:
        a.TargetSide = 2;
        ok = true;
        break;
    default:
        break;
    }
    if (Layout() == 0) skillWindow.Close();
    return ok;
}

bool TOrvBattleScene::SelectSkill(int32_t commandId) {
    statusWindow.Close();
    monsterWindow.Close();
    skillWindow.Open(actingHero->id, commandId);
    ResetTiming();
    TOrvgUnitActItem& a = *actingHero->Action;
    // The last skill and scroll position live in the hero's own action, so each hero returns to
    // the skill chosen before. Row is restored before the skill is selected.
    if (a.SkillId > 0) {
        skillWindow.SetTopRow(a.ListPosition);
        skillWindow.SelectSkill(a.SkillId);
    }
    for (;;) {
        if (GameDisplay && GameDisplay->Terminated()) throw EOrvBattleEnd();
        InputUpdate();
        Tick();
        if (Pressed(mbDecision)) {
            // Both are stored before the skill is checked, so even a refused choice is remembered.
            // An id of 0 or less fails the test and plays the refusal sound.
            a.ListPosition = skillWindow.topRow;
            a.SkillId = skillWindow.CurrentSkillId();
            if (a.SkillId > 0 && actingHero->CanUseSkill(a.SkillId)) {
                PlaySystemSound(2);
                skillWindow.SetActive(false);
                if (ChooseSkillTarget(a.SkillId)) {
                    FlushInput();
                    skillWindow.Close();
                    return true;
                }
                commandWindow.Close();
                skillWindow.Open(actingHero->id, commandId);
                skillWindow.SetActive(true);
            } else {
                PlaySystemSound(4);
            }
        } else if (Pressed(mbCancel)) {
            break;
        } else {
            DrawFrame();
        }
    }
    PlaySystemSound(3);
    FlushInput();
    skillWindow.Close();
    return false;
}

// Medicine aims at the whole party or at one chosen hero, and item types 1 to 5 and 9 aim like the
// skill they carry. Such an item with an unknown skill is refused; any other type is accepted
// without a target being set.
bool TOrvBattleScene::ChooseItemTarget(int32_t itemId) {
    const TOrvItemItem& item = DbItems->ById(itemId);
    if (Layout() != 0) itemWindow.Close();
    bool ok = true;
    if (item.type == TOrvItemItem::itMedicine) {
        if (item.medicineTarget != 0)
            actingHero->Action->TargetSide = 2;
        else
            ok = SelectTargetHero();
    } else if ((item.type >= 1 && item.type <= 5) || item.type == 9) {
        ok = DbSkills->Find(item.skillId) ? ChooseSkillTarget(item.skillId) : false;
    }
    if (Layout() == 0) itemWindow.Close();
    return ok;
}

bool TOrvBattleScene::SelectItem() {
    actingHero->BuildItemList();
    if (Layout() != 2) statusWindow.Close();
    monsterWindow.Close();
    itemWindow.Open(actingHero->id);
    ResetTiming();
    // The item position is kept in the scene, not in the hero, so it carries over from one hero to
    // the next until Reset. A cursor of 0 or below needs no restoring.
    if (itemCursor > 0) {
        itemWindow.SetTopRow(itemTopRow);
        itemWindow.SetCursor(itemCursor);
    }
    for (;;) {
        if (GameDisplay && GameDisplay->Terminated()) throw EOrvBattleEnd();
        InputUpdate();
        Tick();
        if (Pressed(mbDecision)) {
            itemTopRow = itemWindow.topRow;
            itemCursor = itemWindow.cursor;
            int32_t id = itemWindow.CurrentItemId();
            actingHero->Action->ItemId = id;
            // All three tests must pass; the list can hold entries that the hero or the moment
            // does not permit.
            if (id > 0 && actingHero->CanUseItem(id) && itemWindow.IsValidChoice(id)) {
                PlaySystemSound(2);
                itemWindow.SetActive(false);
                if (ChooseItemTarget(id)) {
                    FlushInput();
                    itemWindow.Close();
                    return true;
                }
                commandWindow.Close();
                itemWindow.Open(actingHero->id);
                itemWindow.SetActive(true);
            } else {
                PlaySystemSound(4);
            }
        } else if (Pressed(mbCancel)) {
            break;
        } else {
            DrawFrame();
        }
    }
    PlaySystemSound(3);
    itemWindow.Close();
    FlushInput();
    return false;
}

// Escape, victory and defeat.

void TOrvBattleScene::BeginEscape() {
    PlaySystemSound(6);
    inputState = 4;
    for (int32_t i = 0; i < PartySize(); ++i)
        if (TOrvgPlayerItem* h = Member(i); h && !h->IsIncapacitated()) h->BattleState = 16;
}

// A first strike succeeds whatever the roll. A failure shows a message and raises the chance by 10
// for the next attempt, so 50 becomes 60.
bool TOrvBattleScene::TryEscape() {
    if (::Random(100) < escapeChance || firstStrike) {
        for (int32_t i = 0; i < PartySize(); ++i)
            if (TOrvgPlayerItem* h = Member(i)) h->Action->Kind = TOrvgUnitActItem::akNone;
        BeginEscape();
        return true;
    }
    messageWindow.Open();
    messageWindow.SetLine(0, DbVocabulary->escapeFailed);
    Wait(10, 60);
    messageWindow.Close();
    escapeChance += 10;
    return false;
}

// Clears the heroes' actions, pauses for 30 frames that cannot be skipped and ends the battle with
// result 1.
void TOrvBattleScene::FinishEscape() {
    for (int32_t i = 0; i < PartySize(); ++i)
        if (TOrvgPlayerItem* h = Member(i)) h->Action->Kind = TOrvgUnitActItem::akNone;
    PlaySystemSound(6);
    Wait(30, 30);
    EndBattle(1);
}

// Replaces whatever the arguments held. Sums are 64-bit so that many large rewards cannot
// overflow, and enemies no longer present, such as ones that left, give nothing. An item dropped
// by two enemies is listed twice.
void TOrvBattleScene::CollectRewards(int64_t& exp, int64_t& money, std::vector<int32_t>& drops) {
    exp = money = 0;
    drops.clear();
    for (int32_t i = 0; i < EnemyTroop->Count(); ++i) {
        TOrvgMonsterItem* e = EnemyTroop->EnemyAt(i);
        if (!e || !e->Present) continue;
        exp += e->GetExp();
        money += e->GetGold();
        if (e->GetDropItem() > 0 && ::Random(100) <= e->GetDropRate()) drops.push_back(e->GetDropItem());
    }
}

void TOrvBattleScene::Victory() {
    endPhase = 2;
    GameSystem->PlayMusic(GameSystem->GetVictoryMusic(), false);
    Wait(30, 30);
    messageWindow.Close();
    int64_t exp = 0, money = 0;
    std::vector<int32_t> drops;
    // Drops are rolled once and kept, so the items announced are the same ones handed over below.
    CollectRewards(exp, money, drops);
    GameMessagePool->Clear();
    GameMessagePool->Add(DbVocabulary->victory + "\\|");
    if (exp > 0) GameMessagePool->Add(std::to_string(exp) + "\x01" + DbVocabulary->experienceGained + "\\.");
    if (money > 0)
        GameMessagePool->Add(DbVocabulary->moneyGainedBefore + "\x01" + std::to_string(money) +
                             DbVocabulary->currency + DbVocabulary->moneyGainedAfter + "\\.");
    for (int32_t item : drops) {
        const TOrvItemItem* it = DbItems->Find(item);
        GameMessagePool->Add((it ? it->name : std::string()) + DbVocabulary->itemGained + "\\.");
    }
    ShowPooledMessages();
    // The messages show the sums; the gains stop at the limits anyway.
    const auto clampGain = [](int64_t v, int32_t limit) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, limit));
    };
    // Heroes without Hp get no experience, and the others each receive the full sum, not a share.
    // The totals are limited before they are narrowed to 32 bits, where a larger sum would change
    // its value.
    for (int32_t i = 0; i < PartySize(); ++i)
        if (TOrvgPlayerItem* h = Member(i); h && h->Hp > 0)
            h->GainExp(clampGain(exp, TOrvgPlayerItem::kMaxExp), true);
    GamePartyInfo->GainMoney(clampGain(money, TOrvgPartyInfo::kMaxMoney));
    for (int32_t item : drops)
        if (DbItems->Find(item)) GamePartyInfo->AddItem(item, 1);
    // The pool was emptied by the first call, so this one shows only messages added while the
    // gains were made.
    ShowPooledMessages();
    EndBattle(0);
}

void TOrvBattleScene::Defeat() {
    endPhase = 1;
    GameSystem->PlayMusic(GameSystem->GetGameOverMusic(), false);
    Wait(60, 60);
    messageWindow.Close();
    GameMessageWindow->OpenForBattle();
    GameMessageWindow->AddLine(DbVocabulary->defeat);
    // Leaves as soon as the window begins to close, without waiting for the closing steps. The
    // same test before drawing avoids a frame of a window that went away during Tick.
    while (GameMessageWindow->IsVisible() && GameMessageWindow->closingStep == 0) {
        if (GameDisplay && GameDisplay->Terminated()) throw EOrvBattleEnd();
        InputUpdate();
        Tick();
        if (GameMessageWindow->IsVisible() && GameMessageWindow->closingStep == 0) DrawFrame();
    }
    GameMessageWindow->Close();
    EndBattle(2);
}

// Empties the pool, opening the window afresh for each message and waiting until it starts to
// close. Popped lines are gone even if they are empty; an empty one ends the inner loop with no
// line in the window, so the wait is skipped and the next message follows.
void TOrvBattleScene::ShowPooledMessages() {
    messageLine = 0;
    while (GameMessagePool->Count() > 0) {
        GameSystem->faceShown = false;
        GameMessageWindow->OpenForBattle();
        while (GameMessagePool->Count() > 0 && GameMessageWindow->LineCount() == 0) {
            std::string line = GameMessagePool->Pop();
            if (line.empty()) break;
            GameMessageWindow->AddLine(line);
        }
        if (GameMessageWindow->LineCount() > 0) {
            while (GameMessageWindow->IsVisible() && GameMessageWindow->closingStep == 0) {
                if (GameDisplay && GameDisplay->Terminated()) throw EOrvBattleEnd();
                InputUpdate();
                Tick();
                if (GameMessageWindow->IsVisible() && GameMessageWindow->closingStep == 0) DrawFrame();
            }
        }
    }
    GameMessageWindow->Close();
}

// Drawing.

namespace {

struct TOrder {
    int32_t index;
    int32_t key;
    int32_t kind;
    TOrvgUnitItem* battler;
};

bool CompareDrawOrder(const TOrder& a, const TOrder& b) {
    // Smaller keys are drawn first and so lie behind. On equal keys the higher index comes first,
    // leaving the lower one on top.
    if (a.key != b.key) return a.key < b.key;
    return a.index > b.index;
}

} // namespace

// Heroes are listed without regard to their condition, while enemies must be visible.
std::vector<TOrvgUnitItem*> TOrvBattleScene::Living(bool heroes) {
    std::vector<TOrvgUnitItem*> out;
    if (heroes) {
        for (int32_t i = 0; i < PartySize(); ++i)
            if (TOrvgPlayerItem* h = Member(i)) out.push_back(h);
    } else if (EnemyTroop) {
        for (int32_t i = 0; i < EnemyTroop->Count(); ++i)
            if (TOrvgMonsterItem* e = EnemyTroop->EnemyAt(i); e && e->IsVisible()) out.push_back(e);
    }
    return out;
}

void TOrvBattleScene::DrawBattlers() {
    TSorvikBoard& board = *GameDisplay->Board();
    std::vector<TOrder> order;
    for (int32_t i = 0; EnemyTroop && i < EnemyTroop->Count(); ++i)
        if (TOrvgMonsterItem* e = EnemyTroop->EnemyAt(i); e && e->IsVisible())
            order.push_back({i, e->GetDrawOrderKey(), 0, e});
    // A hero sorts by Y + 24, so one at Y 100 has key 124 and is drawn before an enemy with key
    // 130, which then covers it. The index is the hero's id here, but the troop position for an
    // enemy.
    for (int32_t i = 0; i < PartySize(); ++i)
        if (TOrvgPlayerItem* h = Member(i)) order.push_back({h->id, h->Y + 24, 1, h});
    std::stable_sort(order.begin(), order.end(), CompareDrawOrder);
    for (const TOrder& o : order) {
        if (o.kind == 0)
            static_cast<TOrvgMonsterItem*>(o.battler)->DrawBattler(board);
        else
            static_cast<TOrvgPlayerItem*>(o.battler)->DrawBattleSprite(board);
    }
    if (EnemyTroop && EnemyTroop->Playing && EnemyTroop->AnimationId > 0 && EnemyTroop->AnimTarget >= -1)
        if (const TOrvAnimationItem* animation = EnemyTroop->AnimGraphic->Animation()) {
            // Each animation frame lasts two counts: 6 and 7 both show frame 3.
            const int32_t frame = EnemyTroop->AnimCounter / 2;
            if (animation->scope == 1) {
                EnemyTroop->AnimGraphic->DrawFrame(board, 160, 80, animation->largeCells, frame);
            } else {
                // A target of -1 means all enemies that are drawn; otherwise the index in the
                // troop must match.
                for (const TOrder& o : order)
                    if (o.kind == 0 && (EnemyTroop->AnimTarget == -1 || o.index == EnemyTroop->AnimTarget))
                        static_cast<TOrvgMonsterItem*>(o.battler)->DrawAnimationOnEnemy(
                            board, *EnemyTroop->AnimGraphic, *animation, frame);
            }
        }
    if (HeroRoster && HeroRoster->Playing && HeroRoster->AnimationId > 0 && HeroRoster->AnimTarget >= -1)
        if (const TOrvAnimationItem* animation = HeroRoster->AnimGraphic->Animation()) {
            const int32_t frame = HeroRoster->AnimCounter / 2;
            if (animation->scope == 1) {
                HeroRoster->AnimGraphic->DrawFrame(board, 160, 80, animation->largeCells, frame);
            } else {
                // The hero is compared by pointer, because the target is a party position whereas
                // the draw order holds hero ids.
                TOrvgPlayerItem* target = Member(HeroRoster->AnimTarget);
                for (const TOrder& o : order)
                    if (o.kind == 1 && (HeroRoster->AnimTarget == -1 || o.battler == target))
                        TOrvgPlayer::DrawAnimationOnHero(*o.battler, *HeroRoster->AnimGraphic, *animation,
                                                         frame);
            }
        }
    // Popups come in a pass of their own so that no battler or animation covers them.
    for (const TOrder& o : order)
        o.battler->DrawDamagePopup(board, o.battler->ShakeOffset, 0);
}

// Paints from back to front: backdrop, battlers, weather, windows, messages, target cursor, timers
// and frame. Moving a step changes what covers what.
void TOrvBattleScene::Draw() {
    if (!GameDisplay || !GameDisplay->Board()) return;
    TSorvikBoard& board = *GameDisplay->Board();
    board.Clear();
    if (GameScreen) {
        // Tone goes onto the sheets before they are drawn; sheets without a picture have width 0
        // and are skipped.
        for (TSorvikSheet* sheet : {&backdrop, &panorama1->PanoramaSheet(), &panorama2->PanoramaSheet()})
            if (sheet->Width() > 0) GameScreen->ApplyToneTo(sheet->SecondControl);
    }
    const int32_t shakeX = GameScreen ? GameScreen->ShakeX : 0;
    if (UsesPanorama()) {
        for (TOrvgPanorama* p : {panorama1.get(), panorama2.get()}) {
            if (p == panorama2.get() && !DbTerrains->ById(terrainId).frame2On) break;
            // The 16-pixel cells cover 320 by 240 with columns 0 to 19 and rows 0 to 14; the extra
            // cell on each side fills the edge when the picture is shifted by scrolling or
            // shaking.
            for (int32_t row = -1; row <= 15; ++row)
                for (int32_t col = -1; col <= 20; ++col)
                    p->DrawTile(board, col * 16, row * 16, 0, shakeX);
        }
    } else if (backdrop.Width() > 0) {
        board.Draw(shakeX, 0, backdrop, TRect{0, 0, 320, backdrop.Height()});
    }
    DrawBattlers();
    if (GameScreen) GameScreen->DrawWeather(board);
    for (TOrvWindow* w : std::initializer_list<TOrvWindow*>{&statusWindow, &partyCommandWindow, &skillWindow,
                                                            &itemWindow, &targetStatusWindow, &monsterWindow})
        w->Draw();
    // The cursor can be negative when no row is selected, so the first member is used. In layout 2
    // the command window stays hidden for a hero who fights automatically.
    TOrvgPlayerItem* under = Member(std::max(statusWindow.cursor, 0));
    if (!(Layout() == 2 && under && IsAutoThisBattle(*under))) commandWindow.Draw();
    messageWindow.Draw();
    if (GameMessageWindow) GameMessageWindow->Draw();
    if (targetCursorShown && GameSystem) {
        monsterWindow.DrawConditions();
        if (TOrvgMonsterItem* e = EnemyTroop->EnemyAt(monsterWindow.SelectedEnemy())) {
            // Centres the cursor on the enemy's picture: X 100 and a width of 48 give 124. The
            // lookup may find no enemy, and then nothing is drawn.
            targetCursorX = e->X + e->Picture->Width() / 2;
            targetCursorY = e->Y;
            GameSystem->SystemGraphic().DrawBattleCursor(board, targetCursorX, targetCursorY,
                                                         monsterWindow.frameCounter);
        }
    }
    if (GamePartyInfo && GameSystem) {
        if (GamePartyInfo->Timer1InBattle && GamePartyInfo->Timer1Visible)
            GameSystem->SystemGraphic().DrawTimer(board, 4, 140, GamePartyInfo->Timer1Frames);
        if (GamePartyInfo->Timer2InBattle && GamePartyInfo->Timer2Visible)
            GameSystem->SystemGraphic().DrawTimer(board, 276, 140, GamePartyInfo->Timer2Frames);
    }
    // The full-screen frame follows the database's setting, as on the field.
    if (DbSystem && DbSystem->showFrame == 1 && GameSystem)
        GameSystem->SystemGraphic().DrawFrameOverlay(board);
}
