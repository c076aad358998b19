/*
 * Runs the map scene: each Update advances common events, characters, message window, timers,
 * screen effects and the interpreter, then carries out a waiting transfer, and Draw builds the
 * picture from tiles and characters up to the overlays. The constructor also installs the scene in
 * global hooks, through which other code starts battles, transfers, inn rests and the game over
 * check. A transfer has two steps: RequestTransfer notes the target and PerformTransfer moves the
 * party. Scene changes go through GameSystem->sceneNumber; once it is not 0, Update fades out and
 * marks the field for a new fade in.
 */
#include "scenes/OS_Field.h"

#include <algorithm>
#include <vector>

#include "database/DataBaseObj.h"
#include "database/GameRandom.h"
#include "database/OD_ChipSet.h"
#include "database/OD_Ground.h"
#include "database/OD_MapTree.h"
#include "database/OD_System.h"
#include "database/StringTable.h"
#include "engine/Cantrel.h"
#include "engine/GR_ChipSet.h"
#include "engine/GR_System.h"
#include "engine/SorvikDraw.h"
#include "interpreter/OGD_Scripter.h"
#include "interpreter/OGD_ScripterHooks.h"
#include "scenes/GameScenes.h"
#include "scenes/GameWindows.h"
#include "scenes/OS_FieldTiles.h"
#include "state/GameDataUnit.h"
#include "state/OGD_CmnEvent.h"
#include "state/OGD_Map.h"
#include "state/OGD_Panorama.h"
#include "state/OGD_Party.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Picture.h"
#include "state/OGD_Player.h"
#include "state/OGD_Screen.h"
#include "state/OGD_Ship.h"
#include "state/OGD_System.h"
#include "state/SaveData.h"

namespace {

TSorvikBoard* Board() {
    return GameDisplay ? GameDisplay->Board() : nullptr;
}

bool ScreenBlack() {
    // No board counts as black, so callers then skip the effects meant for a visible screen.
    const TSorvikBoard* board = Board();
    return !board || board->Brightness() <= 0;
}

void CloseMessage() {
    if (GameMessageWindow) GameMessageWindow->StartClosing();
}

void ResetPartyAnimation() {
    if (PartyCharacter) PartyCharacter->ResetAnimation();
}

// The battle's parameters from an event's battle command or a random encounter.
template <class TRequest> void FillBattleScene(const TRequest& b, uint8_t* resultByte) {
    if (!BattleScene) return;
    BattleScene->troopId = b.troopId;
    BattleScene->battleCondition = b.battleCondition;
    BattleScene->backdropName = b.backdropName;
    BattleScene->formation = b.formation;
    BattleScene->terrainId = b.terrainId;
    BattleScene->escapeAllowed = b.escapeAllowed;
    BattleScene->defeatHandled = b.defeatHandled;
    BattleScene->firstStrike = b.firstStrike;
    BattleScene->eventBattle = b.eventBattle;
    // Only the address is passed on, so the byte it points to must stay alive until the battle has
    // used it. Null means that there is no place for a result.
    BattleScene->resultByte = resultByte;
}

} // namespace

// The hooks capture this and are global, so only one field scene should exist at a time: a second
// one would take them over, and the destructor of either clears them for both.
TOrvFieldScene::TOrvFieldScene() {
    ScripterHooks.startBattle = [this](const TOrvgBattleRequest& b) {
        // FillBattleScene has to come first, since StartBattle reads the condition and terrain it
        // stores.
        FillBattleScene(b, b.eventBattle ? b.result : nullptr);
        StartBattle();
    };
    ScripterHooks.eraseScreen = [this](int32_t kind) { EraseScreen(static_cast<uint8_t>(kind)); };
    ScripterHooks.showScreen = [this](int32_t kind) { ShowScreen(static_cast<uint8_t>(kind)); };
    ScripterHooks.requestTransfer = [this](int32_t mapId, int32_t x, int32_t y, int32_t direction) {
        RequestTransfer(mapId, x, y, direction);
    };
    ScripterHooks.performTransfer = [this] { PerformTransfer(); };
    ScripterLinks.innRest = [this] { InnRest(); };
    ScripterLinks.checkGameOver = [this] { CheckGameOver(); };
    PartyLinks.startBattle = [this](const TOrvgEncounterBattle& b) {
        FillBattleScene(b, nullptr);
        StartBattle();
    };
    SaveLinks.transferParty = [this](int32_t mapId, int32_t x, int32_t y) {
        // Direction 0 keeps the party's facing. The transfer is tried at once; if the party is
        // just leaving, the request stays pending and a later Update performs it.
        RequestTransfer(mapId, x, y, 0);
        PerformTransfer();
    };
    TOrvMenuScene::FieldSetupHook = [this] { SetupEvents(); };
    ZoomFocusHook = [](int32_t& x, int32_t& y) {
        // Returning false leaves x and y untouched, so the party is the focus only while the map
        // scene is current.
        if (!GameSystem || GameSystem->sceneNumber != 0 || !PartyCharacter) return false;
        x = PartyCharacter->GetScreenX();
        y = PartyCharacter->GetScreenY();
        return true;
    };
}

TOrvFieldScene::~TOrvFieldScene() {
    // The lambdas hold this, so a call after destruction would reach a dead object.
    ScripterHooks.startBattle = nullptr;
    ScripterHooks.eraseScreen = nullptr;
    ScripterHooks.showScreen = nullptr;
    ScripterHooks.requestTransfer = nullptr;
    ScripterHooks.performTransfer = nullptr;
    ScripterLinks.innRest = nullptr;
    ScripterLinks.checkGameOver = nullptr;
    PartyLinks.startBattle = nullptr;
    SaveLinks.transferParty = nullptr;
    TOrvMenuScene::FieldSetupHook = nullptr;
    ZoomFocusHook = nullptr;
}

void TOrvFieldScene::Reset() {
    TOrvScene::Reset();
    // Makes the next Update fade in, as on a first entry.
    entered = false;
    transferPending = false;
    transferMapId = transferX = transferY = transferDirection = 0;
}

void TOrvFieldScene::UpdateParallelCommonEvents() {
    if (!GameCommonEvents) return;
    for (int i = 0; i < GameCommonEvents->Count(); ++i)
        if (TOrvgCommonEventItem* entry = GameCommonEvents->Items(i)) UpdateParallelCommonEvent(*entry);
}

void TOrvFieldScene::Update() {
    if (!entered) {
        FadeIn(10);
        entered = true;
    }
    if (GameMessageWindow && GameMessageWindow->closingStep > 0) GameMessageWindow->opened = false;
    // The marks are cleared in a pass of their own, before common events or any character run, so
    // none carries over from the last frame.
    if (GameMap)
        for (int i = 0; i < GameMap->CharacterCount(); ++i)
            if (TOrvgCharacter* c = GameMap->GetCharacter(i)) c->UpdatedThisFrame = false;
    UpdateParallelCommonEvents();
    // The count is read on every pass, so a list that changes during an update is never overrun.
    if (GameMap)
        for (int i = 0; i < GameMap->CharacterCount(); ++i)
            if (TOrvgCharacter* c = GameMap->GetCharacter(i)) c->Update();
    if (GameMessageWindow) GameMessageWindow->Update();
    if (GamePartyInfo) GamePartyInfo->UpdateTimers();
    if (GameScreen) GameScreen->Update();
    if (GamePictures) GamePictures->UpdateAll();
    if (GameInterpreter) GameInterpreter->UpdateMap();
    if (GamePanorama) GamePanorama->UpdateAutoScroll();
    // Comes after the characters and the interpreter, so a request made by them in this frame is
    // normally carried out in the same frame.
    PerformTransfer();
    // Stays set until Draw clears it.
    if (GameMessageWindow && GameMessageWindow->closingStep == 7) forcedDraw = true;
    if (GameSystem->sceneNumber != 0) {
        // Clearing entered pairs with this fade: the first Update after the return fades in again.
        FadeOut(10);
        entered = false;
    } else if (TestPlayMode && GameDisplay && GameDisplay->IsKeyDown(vk::F9)) {
        GameSystem->sceneNumber = 8;
    }
}

// A reduced Update that runs the parallel common events and the map's own events once, without
// touching message window, timers or interpreter. PerformTransfer uses it to let the new map's
// events settle before the screen is shown.
void TOrvFieldScene::SetupEvents() {
    if (!GameMap) return;
    for (int i = 0; i < GameMap->Events.Count(); ++i)
        if (TOrvgCharacter* e = GameMap->Events.Items(i)) e->UpdatedThisFrame = false;
    UpdateParallelCommonEvents();
    for (int i = 0; i < GameMap->Events.Count(); ++i)
        if (TOrvgCharacter* e = GameMap->Events.Items(i)) e->Update();
}

// Gives the drawing order, later meaning on top: layer, then lower on the screen, then the party
// over others, then further right. With an event at x 200 and the party at x 100 on the same layer
// and y, the party is still drawn last. The order must stay consistent in both directions, because
// std::sort relies on it.
int32_t TOrvFieldScene::CompareCharacters(TOrvgCharacter& a, TOrvgCharacter& b) {
    if (a.Layer != b.Layer) return a.Layer < b.Layer ? -1 : 1;
    const int32_t ay = a.GetScreenY(), by = b.GetScreenY();
    if (ay != by) return ay < by ? -1 : 1;
    const bool aParty = &a == PartyCharacter, bParty = &b == PartyCharacter;
    if (aParty != bParty) return aParty ? 1 : -1;
    const int32_t ax = a.GetScreenX(), bx = b.GetScreenX();
    if (ax != bx) return ax < bx ? -1 : 1;
    return 0;
}

void TOrvFieldScene::Draw() {
    forcedDraw = false;
    TSorvikBoard* board = Board();
    if (!board || !GameMap) return;

    std::vector<TOrvgCharacter*> layers[3];
    for (int i = 0; i < GameMap->Events.Count(); ++i) {
        TOrvgCharacter* e = GameMap->Events.Items(i);
        // Layer is the index into the three lists, so values above 2 must be kept out.
        if (e && e->Layer <= 2 && e->IsOnScreen()) layers[e->Layer].push_back(e);
    }
    if (PartyCharacter) layers[1].push_back(PartyCharacter);
    for (TOrvgShip* v : {Vehicle1, Vehicle2})
        if (v && v->IsOnScreen()) layers[1].push_back(v);
    const bool flyerOnScreen = FlyingVehicle && FlyingVehicle->IsOnScreen();
    // On the ground the flying vehicle is sorted among the layer 1 characters; in the air it is
    // left out here and drawn after layer 2 instead.
    if (flyerOnScreen && !FlyingVehicle->Airborne) layers[1].push_back(FlyingVehicle);
    for (auto& list : layers)
        std::sort(list.begin(), list.end(),
                  [](TOrvgCharacter* a, TOrvgCharacter* b) { return CompareCharacters(*a, *b) < 0; });

    const int32_t shakeX = GameScreen ? GameScreen->ShakeX : 0;
    const int32_t shakeY = GameScreen ? GameScreen->ShakeY : 0;
    // Scroll counts sixteenths of a pixel, 256 to a 16-pixel tile, while the shake is in pixels,
    // hence the factor 16. The 64-bit sum and the clamp keep extreme values from overflowing.
    const int64_t sx64 = int64_t{GameMap->ScrollX} - int64_t{shakeX} * 16;
    const int64_t sy64 = int64_t{GameMap->ScrollY} - int64_t{shakeY} * 16;
    const int32_t sx = static_cast<int32_t>(std::clamp<int64_t>(sx64, INT32_MIN, INT32_MAX));
    const int32_t sy = static_cast<int32_t>(std::clamp<int64_t>(sy64, INT32_MIN, INT32_MAX));
    // Truncating toward zero, also left of and above the map's origin.
    const int32_t tx = sx / 256, ty = sy / 256;
    // The pixels left within the tile. A scroll of 1000 gives tile 3 and offset 14, together 62
    // pixels; -1000 gives -3 and -14, so both parts share a sign and still add up.
    const int32_t ox = sx / 16 % 16, oy = sy / 16 % 16;

    // The tone is put on the tile and panorama sheets before the tiles are drawn below, so that
    // this frame already uses it.
    if (GameScreen) {
        if (TOrvChipSetGraphic* tiles = GameMap->GetChipSetGraphic())
            GameScreen->ApplyToneTo(tiles->Sheet().SecondControl);
        if (GamePanorama) GameScreen->ApplyToneTo(GamePanorama->PanoramaSheet().SecondControl);
    }

    if (cacheTiles) {
        // The cached layer takes one pixel position, put together again from tile and offset; the
        // direct way takes the parts and needs the board cleared first.
        tileLayer_.DrawBelow(*board, 16 * tx + ox, 16 * ty + oy);
    } else {
        board->Clear();
        DrawFieldTiles(*board, false, tx, ty, ox, oy);
    }
    for (TOrvgCharacter* c : layers[0])
        c->Draw(*board);
    // Draws layer 1 in bands of 16 pixels from top to bottom, shifted by the scroll offset. A band
    // excludes its upper edge and includes its lower one, so no character falls into two. With oy
    // 5, band 7 covers y 108 to 123, so a character at 120 is drawn there.
    for (int32_t i = -1; i <= 16; ++i)
        for (TOrvgCharacter* c : layers[1]) {
            const int32_t y = c->GetScreenY();
            if (y > 16 * i - oy && y <= 16 * i - oy + 16) c->Draw(*board);
        }
    if (cacheTiles)
        tileLayer_.DrawAbove(*board);
    else
        DrawFieldTiles(*board, true, tx, ty, ox, oy);
    for (TOrvgCharacter* c : layers[2])
        c->Draw(*board);
    if (flyerOnScreen && FlyingVehicle->Airborne) FlyingVehicle->Draw(*board);

    // From here on each step covers the ones before: weather, animation, pictures, message window,
    // timers and last the frame.
    if (GameScreen) {
        GameScreen->DrawWeather(*board);
        GameScreen->DrawAnimation(*board);
    }
    if (GamePictures) GamePictures->DrawAll(*board);
    if (GameMessageWindow) GameMessageWindow->Draw();

    if (GamePartyInfo && GameSystem) {
        const TOrvgPartyInfo& p = *GamePartyInfo;
        const bool messageAtTop =
            GameMessageWindow && GameMessageWindow->IsVisible() && GameMessageWindow->position == 0;
        // The timers move to the bottom while a message window is visible at position 0, so that
        // it does not share their place.
        const int32_t y = messageAtTop ? 220 : 4;
        if (p.Timer1Visible) GameSystem->SystemGraphic().DrawTimer(*board, 4, y, p.Timer1Frames);
        if (p.Timer2Visible) GameSystem->SystemGraphic().DrawTimer(*board, 276, y, p.Timer2Frames);
    }
    if (DbSystem && DbSystem->showFrame == 1 && GameSystem)
        GameSystem->SystemGraphic().DrawFrameOverlay(*board);
}

void TOrvFieldScene::RequestTransfer(int32_t mapId, int32_t x, int32_t y, int32_t direction) {
    // Nothing moves yet. A second request before the transfer replaces the first.
    transferPending = true;
    transferMapId = mapId;
    transferX = x;
    transferY = y;
    transferDirection = direction;
}

void TOrvFieldScene::PerformTransfer() {
    // While the party is leaving, the request is kept and tried again on a later call.
    if (!transferPending || !PartyCharacter || PartyCharacter->Leaving) return;
    CloseMessage();
    // Read before the erase below. If the screen was already black, whoever darkened it also
    // decides when to show it, so neither transition runs here.
    const bool black = ScreenBlack();
    const uint8_t erase = GameSystem->GetTransition1();
    // Transition 20 skips the erase and the animation reset that goes with it.
    if (!black && erase != 20) {
        ResetPartyAnimation();
        EraseScreen(erase);
    }
    while (transferPending) {
        // Cleared before the move, because events run by SetupEvents can request another transfer.
        // The loop then takes that one too, and the screen is shown only at the final place.
        transferPending = false;
        const int32_t mapId = transferMapId;
        // A map the tree does not hold has no file to load either.
        if (MapTree) MapTree->ById(mapId);
        const int32_t oldMap = PartyCharacter->MapId;
        PartyCharacter->MoveTo(mapId, transferX, transferY);
        // A move within the same map keeps the flash, the running animation and the pictures.
        if (PartyCharacter->MapId != oldMap) {
            if (GameScreen) {
                GameScreen->StartFlash(0, 0, 0, 0, 0, TOrvgScreen::fmOnce);
                GameScreen->AnimationRunning = false;
            }
            if (GamePictures) GamePictures->ClearAll();
        }
        if (ScreenBlack()) ResetPartyAnimation();
        // Requests count directions from 1 and the character from 0, so 3 is stored as 2. Values
        // outside 1 to 4, such as 0, leave the facing alone.
        if (transferDirection >= 1 && transferDirection <= 4)
            PartyCharacter->Direction = static_cast<uint8_t>(transferDirection - 1);
        PartyCharacter->UpdateFacing();
        SetupEvents();
        // Keeps window messages handled when several transfers follow each other in this loop.
        if (GameDisplay) GameDisplay->ProcessMessages();
    }
    if (!black) ShowScreen(GameSystem->GetTransition2());
}

void TOrvFieldScene::StartBattle() {
    CloseMessage();
    if (GameSystem->GetTransition1() != 20) ResetPartyAnimation();
    DrawFrame();
    // Has to be copied before PlayMusic below starts the battle music.
    GameSystem->beforeBattleMusic.Assign(GameSystem->currentMusic);
    CantrelStopSound();
    TOrvgSystem::PlaySound(GameSystem->GetBattleStartSound());
    GameSystem->PlayMusic(GameSystem->GetBattleMusic(), false);
    GameSystem->faceFile.clear();
    // Taken before EraseScreen, which would make the answer useless. The battle scene gets it as
    // keepFieldErased, and the flash is skipped on a black screen.
    const bool black = ScreenBlack();
    if (BattleScene) BattleScene->keepFieldErased = black;
    if (!black) FlashTwice();
    EraseScreen(GameSystem->GetTransition3());
    GameSystem->sceneNumber = 2;

    // Terrain decides the start only if the request left the condition at 0; one that is already
    // set stands.
    if (!BattleScene || BattleScene->battleCondition != 0 || BattleScene->terrainId < 1 || !DbTerrains)
        return;
    const TOrvGroundItem* terrain = DbTerrains->Find(BattleScene->terrainId);
    if (!terrain) return;
    // Rows are tried in order and the first hit ends the search, so earlier ones take precedence.
    // With specialStarts 5 only the rows for bits 1 and 4 are rolled, and the second of them only
    // if the first misses. Without a hit the condition stays 0.
    const struct {
        int32_t bit, chance, condition;
    } starts[] = {{1, terrain->firstStrikeChance, 1},
                  {2, terrain->backAttackChance, 2},
                  {4, terrain->surroundChance, 3},
                  {8, terrain->surroundedChance, 4}};
    for (const auto& s : starts)
        if ((terrain->specialStarts & s.bit) != 0 && ::Random(100) < s.chance) {
            BattleScene->battleCondition = s.condition;
            return;
        }
}

void TOrvFieldScene::InnRest() {
    TOrvMusic kept;
    // A copy, because the inn music replaces the current one before this is played again.
    kept.Assign(GameSystem->currentMusic);
    GameSystem->FadeOutMusic(800);
    CloseMessage();
    ResetPartyAnimation();
    FadeOut(3);
    GameSystem->PlayMusic(GameSystem->GetInnMusic(), false);
    // Recovery happens between the fades, while the picture is dark.
    if (GamePartyInfo)
        for (int32_t i = 0; i < GamePartyInfo->GetMemberCount(); ++i)
            if (TOrvgPlayerItem* hero = GamePartyInfo->GetMember(i)) hero->FullRecovery();
    // Waits for the inn music to end, but at most 600 frames, and not at all if it loops, since it
    // would never finish. The scene's Update does not run meanwhile; Present and WaitFrame keep
    // the display going.
    for (int frame = 0; frame < 600 && CantrelGetMusicPlaying() != 0 && CantrelGetMusicLooping() == 0;
         ++frame) {
        if (!GameDisplay) break;
        GameDisplay->Present();
        GameDisplay->WaitFrame();
    }
    GameSystem->PlayMusic(kept, false);
    FadeIn(3);
}

void TOrvFieldScene::CheckGameOver() {
    // An empty party is not a defeat. The flag stops a nested call: the loop below runs Update,
    // whose events can reach this check again through the hook.
    if (!GamePartyInfo || GamePartyInfo->GetMemberCount() == 0 || checkingGameOver_) return;
    for (int32_t i = 0; i < GamePartyInfo->GetMemberCount(); ++i) {
        TOrvgPlayerItem* hero = GamePartyInfo->GetMember(i);
        if (hero && hero->IsAlive()) return;
    }
    checkingGameOver_ = true;
    // Only the map scene lets the message window close first; from other scenes the game over
    // follows at once.
    if (GameSystem->sceneNumber == 0 && GameMessageWindow) {
        GameMessageWindow->StartClosing();
        // The closing animation ends the loop; the frame bound only guards against a window that never
        // closes.
        for (int frame = 0; frame < 600 && GameMessageWindow->IsVisible(); ++frame) {
            Update();
            DrawFrame();
        }
    }
    checkingGameOver_ = false;
    GameSystem->PlayMusic(GameSystem->GetGameOverMusic(), false);
    // Set after the loop, because Update fades out as soon as the number is not 0.
    GameSystem->sceneNumber = 7;
    FadeOut(3);
}
