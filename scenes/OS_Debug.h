// The debug scene: switches and variables edited in test play, ten ranges of ten ids at a time.
#pragma once

#include <cstdint>

#include "scenes/GameWindows.h"
#include "scenes/OS_Base.h"

// Kept for the whole program run; the game reset leaves them alone.
// 0 switches, 1 variables.
extern int32_t DebugMode;
// Block x 10 + row: a block is 100 ids, the row the range of ten chosen in the left window.
extern int32_t DebugSwitchPosition;
extern int32_t DebugVariablePosition;
// The right window's cursor row when the scene was left.
extern int32_t DebugRightRow;

// The ten ranges of the current block.
class TOrvDebugLeftWindow : public TOrvWindow {
  public:
    void Open();
    void Refresh() override;
};

// The ten switches or variables of the chosen range.
class TOrvDebugRightWindow : public TOrvWindow {
  public:
    void Open();
    void Refresh() override;
};

// A variable edited as a sign and seven digits.
class TOrvDebugValueWindow : public TOrvWindow {
  public:
    void Open();
    void Refresh() override;
    void Update() override;
    void Draw() override;
    // "+0000042" or "-0000042".
    std::string ValueText() const;

    int32_t value = 0;
};

class TOrvDebugScene : public TOrvScene {
  public:
    void Update();
    void Draw() override;
    void Reset() override;

    bool opened = false;
    TOrvDebugLeftWindow leftWindow;
    TOrvDebugRightWindow rightWindow;
    TOrvDebugValueWindow valueWindow;

  private:
    void UpdateLeft();
    void UpdateRight();
    void UpdateValue();
    void RefreshBoth();
};
