/*
 * Shows the game-over picture over black, loading it on the first Update after a Reset and leaving
 * when decision or cancel is pressed.
 */
#include "scenes/OS_GameOver.h"

#include "database/DataBaseObj.h"
#include "database/OD_System.h"
#include "engine/MultiInput.h"
#include "engine/RuntimeData.h"
#include "engine/SorvikDraw.h"

void TOrvGameOverScene::Reset() {
    TOrvScene::Reset();
    opened = false;
    picture.FreePixels();
}

void TOrvGameOverScene::Open() {
    picture.SetSize(320, 240);
    picture.LoadFromFile(FindAssetFile(DbSystem->gameOverPicture, "GameOver", ImageExtensions), true);
    opened = true;
    // A hundred frames from black; a key still held from the battle is dropped with the rest.
    FadeIn(1);
}

void TOrvGameOverScene::Leave() {
    FadeOut(1);
    Reset();
    // Leave is declared noreturn, so this call must not come back; the scene is reset beforehand
    // because nothing after it would run.
    GameDisplay->Reset();
}

void TOrvGameOverScene::Update() {
    if (!opened) Open();
    if (GameInput->IsPressed(mbDecision) || GameInput->IsPressed(mbCancel)) Leave();
}

void TOrvGameOverScene::Draw() {
    if (!opened || !GameDisplay->Board()) return;
    TSorvikBoard& board = *GameDisplay->Board();
    board.FillRect(Rect(0, 0, board.Width(), board.Height()), 0, 0, 0);
    board.Draw(0, 0, picture, picture.GetBounds());
}
