/*
 * Shows the save slots as a scrolling list and writes or loads the chosen one. The first Update
 * after a Reset or Leave runs Open, which reads every slot's header into its window and picks the
 * starting slot; later calls move the cursor, scroll and pass button presses to Decide or Cancel.
 * Both end in Leave, which clears opened but keeps saveMode and fromMenu, so the scene number can
 * still be chosen from them and a failed load reopens the same kind of list. Draw places the
 * windows from topSlot and scrollOffset, which MoveCursor changes together.
 */
#include "scenes/OS_SaveFile.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "database/DataBaseObj.h"
#include "engine/MultiInput.h"
#include "engine/RuntimeData.h"
#include "engine/SorvikDraw.h"
#include "scenes/GameScenes.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Character.h"
#include "state/OGD_System.h"
#include "state/SaveData.h"

namespace {

std::string Format(const char* format, int32_t value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// The time spent writing or reading a file is not a lag to catch up on.
void ResetFrameTiming() {
    if (GameDisplay) GameDisplay->ResetTiming();
}

// Leaves an empty picture on the screen, so that nothing of the previous scene shows while the
// next one is prepared.
void ClearAndPresent() {
    if (!GameDisplay) return;
    if (TSorvikBoard* board = GameDisplay->Board()) board->Clear();
    GameDisplay->Present();
}

} // namespace

TOrvSaveFileWindow::TOrvSaveFileWindow() {
    for (TSorvikSheet& face : faces) {
        face.SetSize(48, 48);
        face.Transparent = true;
    }
}

void TOrvSaveFileWindow::ShowSlot(int32_t slotNumber, bool saveMode) {
    Setup(0, 0, 320, 64, false);
    itemCount = 1;
    // Six pixels a character plus 15 for the number and the edges: a four-letter word gives 39.
    itemWidth = 6 * static_cast<int32_t>(DbVocabulary->slotWord.size()) + 15;
    slot = slotNumber;
    // The header is one shared object that the next slot's LoadHeader reuses, so the time is
    // copied into the window here and the rest is drawn before this method returns.
    saveTime = GameSaveData->LoadHeader(slot) ? GameSaveHeader->timeSaved : 0;
    const bool used = HoldsSave();
    // Colour 3 marks an empty slot in the load list, where Decide refuses it. When saving, an
    // empty slot is a valid choice and keeps the normal colour.
    DrawText(8, 8, DbVocabulary->slotWord + "\x01" + Format("%2d", slot), used || saveMode ? 0 : 3, true);
    for (TSorvikSheet& face : faces)
        face.Clear();
    // The faces are cleared before this return, so a window that is shown again as empty keeps no
    // old pictures.
    if (!used) return;
    const TOrvgSaveHeader& h = *GameSaveHeader;
    DrawText(8, 24, h.leaderName, 0, true);
    DrawText(8, 40, DbVocabulary->levelShort, 1, true);
    DrawText(20, 40, Format("%2d", h.leaderLevel), 0, true);
    DrawText(50, 40, DbVocabulary->hpShort, 1, true);
    DrawText(62, 40, Format("%3d", h.leaderHitPoints), 0, true);
    for (int i = 0; i < kFaces; ++i) {
        const std::string name = h.GetFaceName(i);
        const int32_t f = h.GetFaceIndex(i);
        // A cell outside any picture shows nothing; its position must not overflow.
        if (name.empty() || f < 0 || f / 4 > INT32_MAX / 48) continue;
        // Four faces make a row of 48-pixel cells: index 6 is column 2 of row 1, at 96, 48.
        faces[i].LoadFromFileAt(FindAssetFile(name, "FaceSet", ImageExtensions), f % 4 * 48, f / 4 * 48,
                                false);
    }
}

void TOrvSaveFileWindow::Draw() {
    TOrvWindow::Draw();
    if (!IsVisible() || !GameDisplay || !GameDisplay->Board()) return;
    for (int i = 0; i < kFaces; ++i)
        GameDisplay->Board()->Draw(x + 96 + 56 * i, y + 8, faces[i], faces[i].GetBounds());
}

// This also clears saveMode and fromMenu, so a caller has to set them after a reset and before the
// first Update.
void TOrvSaveFileScene::Reset() {
    TOrvScene::Reset();
    opened = false;
    helpWindow.Close();
    saveMode = fromMenu = false;
    topSlot = cursorSlot = 1;
    frameCounter = scrollOffset = 0;
}

void TOrvSaveFileScene::Open() {
    ClearAndPresent();
    opened = true;
    helpWindow.Setup(0, 0, 320, 32, false);
    helpWindow.SetText(saveMode ? DbVocabulary->savePrompt : DbVocabulary->loadPrompt);
    for (int32_t s = 1; s <= kSlots; ++s)
        SlotWindow(s).ShowSlot(s, saveMode);
    if (saveMode) {
        // A slot number from a save need not be one of the fifteen.
        cursorSlot = std::clamp(GameSystem->lastSaveSlot, 1, kSlots);
    } else {
        cursorSlot = 1;
        // The newest save wins. Empty slots count as time 0 and equal times keep the lower number,
        // so a list without saves starts at slot 1.
        for (int32_t s = 2; s <= kSlots; ++s)
            if (SlotWindow(s).saveTime > SlotWindow(cursorSlot).saveTime) cursorSlot = s;
    }
    // Puts the chosen slot at the bottom of the three visible ones where possible: slot 9 gives
    // top slot 7, slot 15 gives 13, and slots 1 to 3 give 1.
    topSlot = std::max(1, cursorSlot - 2);
    SlotWindow(cursorSlot).SetActive(true);
    frameCounter = 0;
    FadeIn(20);
}

void TOrvSaveFileScene::Leave() {
    FadeOut(20);
    ClearAndPresent();
    opened = false;
    helpWindow.Close();
    frameCounter = scrollOffset = 0;
}

void TOrvSaveFileScene::Update() {
    if (!opened) Open();
    helpWindow.Update();
    for (TOrvSaveFileWindow& w : slotWindows)
        w.Update();
    ++frameCounter;
    if (scrollOffset > 0)
        scrollOffset -= kScrollStep;
    else if (scrollOffset < 0)
        scrollOffset += kScrollStep;
    // Cursor moves wait until the scroll has finished, so topSlot changes by one row at a time and
    // scrollOffset is never overwritten halfway. Decision and cancel work during the scroll too.
    if (scrollOffset == 0) {
        if (GameInput->IsRepeated(mbDown) && cursorSlot < kSlots)
            MoveCursor(1);
        else if (GameInput->IsRepeated(mbUp) && cursorSlot > 1)
            MoveCursor(-1);
    }
    if (GameInput->IsPressed(mbDecision))
        Decide();
    else if (GameInput->IsPressed(mbCancel))
        Cancel();
}

void TOrvSaveFileScene::MoveCursor(int32_t step) {
    TOrvgSystem::PlaySound(GameSystem->GetCursorSound());
    SlotWindow(cursorSlot).SetCursorVisible(false);
    cursorSlot += step;
    SlotWindow(cursorSlot).SetActive(true);
    // The offset cancels the jump of topSlot, then runs to 0 in eight frames. Moving from slot 3
    // to 4 with top slot 1 makes the top 2 and the offset -64: slot 2 is drawn at 0 + 40 + 64 =
    // 104, exactly where it stood before.
    if (step > 0 && cursorSlot - 3 >= topSlot) {
        ++topSlot;
        scrollOffset = -kSlotHeight;
    } else if (step < 0 && cursorSlot < topSlot) {
        --topSlot;
        scrollOffset = kSlotHeight;
    }
}

void TOrvSaveFileScene::Decide() {
    if (saveMode) {
        TOrvgSystem::PlaySound(GameSystem->GetDecisionSound());
        // Both values change before SaveSlot runs, so the old ones are kept to undo the change if
        // writing fails.
        const int32_t oldSlot = GameSystem->lastSaveSlot, oldCount = GameSystem->saveCount;
        GameSystem->lastSaveSlot = cursorSlot;
        ++GameSystem->saveCount;
        const bool saved = GameSaveData->SaveSlot(cursorSlot);
        ResetFrameTiming();
        if (!saved) {
            // Nothing was saved: the game stays as it was and the player may choose again.
            GameSystem->lastSaveSlot = oldSlot;
            GameSystem->saveCount = oldCount;
            TOrvgSystem::PlaySound(GameSystem->GetBuzzerSound());
            return;
        }
        Leave();
        GameSystem->sceneNumber = static_cast<uint8_t>(ReturnScene());
        return;
    }
    if (!SlotWindow(cursorSlot).HoldsSave()) {
        TOrvgSystem::PlaySound(GameSystem->GetBuzzerSound());
        return;
    }
    TOrvgSystem::PlaySound(GameSystem->GetDecisionSound());
    GameSystem->FadeOutMusic(800);
    // The list closes before the load is tried. If that fails, opened is already false and the
    // next Update builds the list afresh.
    Leave();
    for (int i = 0; i < 48; ++i)
        DrawFrame();
    GameSystem->StopMusic();
    for (int i = 0; i < 16; ++i)
        DrawFrame();
    const bool loaded = GameSaveData->LoadSlot(cursorSlot);
    ResetFrameTiming();
    if (!loaded) {
        // The list opens again over the unchanged game.
        TOrvgSystem::PlaySound(GameSystem->GetBuzzerSound());
        return;
    }
    GameSystem->sceneNumber = 0;
    // The saved music resumes at once, without its fade-in.
    GameSystem->currentMusic.fadeIn = 0;
    GameSystem->PlayMusic(GameSystem->currentMusic, true);
    if (CharacterLinks.refreshEventPages) CharacterLinks.refreshEventPages();
    if (FieldScene) FieldScene->FadeIn(3);
}

void TOrvSaveFileScene::Cancel() {
    TOrvgSystem::PlaySound(GameSystem->GetCancelSound());
    Leave();
    GameSystem->sceneNumber = static_cast<uint8_t>(saveMode ? ReturnScene() : 6);
}

int32_t TOrvSaveFileScene::ReturnScene() const {
    return fromMenu ? 1 : 0;
}

void TOrvSaveFileScene::Draw() {
    if (!opened || !GameDisplay || !GameDisplay->Board()) return;
    TSorvikBoard& board = *GameDisplay->Board();
    for (int32_t s = 1; s <= kSlots; ++s) {
        TOrvSaveFileWindow& w = SlotWindow(s);
        // The view reaches from y 40 to 232, three windows of 64. Windows outside it are drawn as
        // well and leave the screen or are covered below.
        w.y = kSlotHeight * (s - topSlot) + 40 - scrollOffset;
        w.Draw();
    }
    // Drawn after the slots because a scrolling window can reach above y 32; the two bars below
    // hide what sticks out in the 8-pixel strips at 32 and 232.
    helpWindow.Draw();
    TOrvSystemGraphic& g = GameSystem->SystemGraphic();
    const TPaletteEntry back = g.GetBackColor();
    board.FillRect(Bounds(0, 32, 320, 8), back.peRed, back.peGreen, back.peBlue);
    board.FillRect(Bounds(0, 232, 320, 8), back.peRed, back.peGreen, back.peBlue);
    // The arrows blink, 20 frames on and 20 off, each shown while there are slots further in its
    // direction.
    if ((frameCounter / 20) % 2 == 0) {
        if (topSlot > 1) g.DrawUpArrow(board, 152, 32);
        if (topSlot < kSlots - 2) g.DrawDownArrow(board, 152, 232);
    }
}
