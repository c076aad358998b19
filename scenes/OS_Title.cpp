/*
 * Shows the logo once, then the title picture with a menu to start a new game, continue or quit.
 * Update opens the scene when needed and acts on the chosen row. Leave goes through Reset but
 * marks the scene as no longer fresh, so a return from the load list skips the logo and starts on
 * the second row.
 */
#include "scenes/OS_Title.h"

#include <algorithm>
#include <string>

#include "database/DataBaseObj.h"
#include "database/OD_System.h"
#include "database/OD_Vocabulary.h"
#include "engine/MultiInput.h"
#include "engine/RuntimeData.h"
#include "engine/SorvikDraw.h"
#include "scenes/GameScenes.h"
#include "state/GameDataUnit.h"
#include "state/OGD_System.h"
#include "state/SaveData.h"

namespace {

void PlaySystemSound(int n) {
    TOrvgSystem::PlaySound(GameSystem->GetSystemSound(n));
}

void WaitFrames(int n) {
    for (int i = 0; i < n; ++i)
        GameDisplay->WaitFrame();
}

} // namespace

void TOrvTitleScene::Reset() {
    TOrvScene::Reset();
    opened = false;
    fresh = true;
    picture.FreePixels();
    commandWindow.Close();
}

void TOrvTitleScene::ShowLogo() {
    FadeIn(10);
    GameDisplay->ResetTiming();
    for (int i = 0; i < 20; ++i)
        DrawFrame();
    // The first 20 frames cannot be skipped; a held decision button ends the next 60 early. The
    // flush afterwards keeps that press from choosing a menu row.
    for (int i = 0; i < 60; ++i) {
        GameInput->Update();
        if (GameInput->IsHeld(mbDecision)) break;
        DrawFrame();
    }
    GameInput->Flush();
    FadeOut(10);
}

void TOrvTitleScene::Open() {
    opened = true;
    picture.SetSize(320, 240);
    // The global needs its :: because the method of the same name hides it. It stays true while
    // the logo runs, since Draw checks it to show the picture even when ShowTitle is off.
    if (fresh && ::ShowLogo) {
        // Still black: the game reset left the brightness at 0.
        for (int i = 0; i < 10; ++i)
            DrawFrame();
        picture.LoadFromXyzResource("LOGO1", true);
        ShowLogo();
        ::ShowLogo = false;
    }

    continueEnabled = false;
    // One slot with a save time is enough to enable the second row, so the search stops there.
    for (int32_t slot = 1; slot <= TOrvgSaveData::kSlots; ++slot)
        if (GameSaveData->LoadHeader(slot) && GameSaveHeader->timeSaved > 0) {
            continueEnabled = true;
            break;
        }

    picture.LoadFromFile(FindAssetFile(DbSystem->titlePicture, "Title", ImageExtensions), true);
    if (ShowTitle) GameSystem->PlayMusic(GameSystem->GetTitleMusic(), false);

    const std::string words[3] = {DbVocabulary->titleNewGame, DbVocabulary->titleContinue,
                                  DbVocabulary->titleQuit};
    // Each character counts 6 pixels, plus 16 for the borders: eight characters give a width of
    // 64, starting at 160 - 32 = 128. The limit of 50 gives 316, just inside the 320-pixel screen.
    size_t longest = 0;
    for (const std::string& w : words)
        longest = std::max(longest, w.size());
    // Words from data stay within the screen's width.
    const int32_t w = static_cast<int32_t>(std::min<size_t>(longest, 50)) * 6 + 16;

    if (ShowTitle && fresh) FadeIn(3);
    if (ShowTitle)
        commandWindow.Setup(160 - w / 2, 148, w, 64, fresh);
    else
        commandWindow.Setup(160 - w / 2, 88, w, 64, false);
    for (int i = 0; i < 3; ++i)
        commandWindow.DrawText(8, 8 + 16 * i, words[i], i == 1 && !continueEnabled ? 3 : 0, true);
    commandWindow.SetActive(true);
    if (!fresh) commandWindow.SetCursor(1);
    FadeIn(20);
}

void TOrvTitleScene::Leave() {
    FadeOut(20);
    if (TSorvikBoard* board = GameDisplay->Board()) board->Clear();
    GameDisplay->Present();
    Reset();
    // Must follow Reset, which sets fresh to true.
    fresh = false;
}

void TOrvTitleScene::Update() {
    if (!opened) Open();
    commandWindow.Update();
    if (!commandWindow.IsReady() || !GameInput->IsPressed(mbDecision)) return;
    switch (commandWindow.cursor) {
    case 0:
        PlaySystemSound(2);
        GameSystem->FadeOutMusic(800);
        Leave();
        // Lets the music finish fading before it is stopped: 800 milliseconds are 48 frames at
        // sixty a second.
        WaitFrames(48);
        GameSystem->StopMusic();
        WaitFrames(16);
        GameSystem->sceneNumber = 0;
        GameSaveData->StartNewGame();
        FieldScene->FadeIn(3);
        break;
    case 1:
        if (!continueEnabled) {
            PlaySystemSound(4);
            break;
        }
        PlaySystemSound(2);
        Leave();
        GameSystem->sceneNumber = 5;
        SaveFileScene->saveMode = false;
        break;
    case 2:
        PlaySystemSound(2);
        GameSystem->FadeOutMusic(400);
        FadeOut(4);
        GameDisplay->Close();
        break;
    }
}

void TOrvTitleScene::Draw() {
    if (!opened || !GameDisplay->Board()) return;
    TSorvikBoard& board = *GameDisplay->Board();
    const TPaletteEntry c = GameSystem->SystemGraphic().GetBackColor();
    board.FillRect(Rect(0, 0, board.Width(), board.Height()), c.peRed, c.peGreen, c.peBlue);
    if (::ShowLogo || ShowTitle) board.Draw(0, 0, picture, picture.GetBounds());
    commandWindow.Draw();
}
