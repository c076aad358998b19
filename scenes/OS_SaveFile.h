// The save and load scene: fifteen slot windows, three in view under a help line.
#pragma once

#include <cstdint>

#include "engine/SorvikSheet.h"
#include "scenes/GameWindows.h"
#include "scenes/OS_Base.h"

// One save slot: its title, and for a used slot the leader's name, level and hit points and the faces.
class TOrvSaveFileWindow : public TOrvWindow {
  public:
    static constexpr int kFaces = 4;

    TOrvSaveFileWindow();
    // Reads the slot's header; an unreadable file shows as an empty slot.
    void ShowSlot(int32_t slotNumber, bool saveMode);
    void Draw() override;
    bool HoldsSave() const { return saveTime > 0; }

    int32_t slot = 0;
    TSorvikSheet faces[kFaces];
    // 0 for an empty slot.
    double saveTime = 0;
};

class TOrvSaveFileScene : public TOrvScene {
  public:
    static constexpr int32_t kSlots = 15;
    // Pixels a slot window is high, and the scroll's step a frame.
    static constexpr int32_t kSlotHeight = 64;
    static constexpr int32_t kScrollStep = 8;

    void Update();
    void Draw() override;
    void Reset() override;

    TOrvSaveFileWindow& SlotWindow(int32_t slotNumber) { return slotWindows[slotNumber - 1]; }

    TOrvHelpWindow helpWindow;
    TOrvSaveFileWindow slotWindows[kSlots];
    bool opened = false;
    // Set by the caller: on to save, off to load.
    bool saveMode = false;
    bool fromMenu = false;
    // 1 to 13.
    int32_t topSlot = 1;
    int32_t cursorSlot = 1;
    int32_t frameCounter = 0;
    // Pixels, multiples of 8 from -64 to 64; not 0 while the list scrolls.
    int32_t scrollOffset = 0;

  private:
    void Open();
    void Leave();
    void MoveCursor(int32_t step);
    void Decide();
    void Cancel();
    // Back to the scene that opened this one, or the title from the load list.
    int32_t ReturnScene() const;
};
