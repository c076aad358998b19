// The base of every scene: frames drawn outside the main loop, fades, the cross-fade, the twenty screen
// transitions and the double flash. Each runs a nested frame loop of its own (draw, present, wait) over
// GameDisplay and ends by flushing GameInput.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/SorvikSheet.h"

class TOrvScene {
  public:
    TOrvScene();
    virtual ~TOrvScene() = default;
    TOrvScene(const TOrvScene&) = delete;
    TOrvScene& operator=(const TOrvScene&) = delete;

    // Blacks both snapshot boards; scenes also close their windows and forget that they were opened.
    virtual void Reset();
    // The scene's current picture onto the display board.
    virtual void Draw() = 0;

    // Draw and present unless lagging, then wait for the next frame.
    void DrawFrame();
    // Brightness ramps by step percent a frame.
    void FadeIn(double step);
    void FadeOut(double step);
    void CrossFade();
    // One frame of the mosaic (squares of size x size) and wave effects from board onto the display board.
    void DrawMosaic(const TSorvikBoard& board, int32_t size);
    void DrawWave(const TSorvikBoard& board, int32_t amplitude);
    void RunTransition(bool show, uint8_t type);
    void ShowScreen(uint8_t type);
    void EraseScreen(uint8_t type);
    void FlashTwice();

    TSorvikBoard& OldScreen() { return oldScreen_; }
    TSorvikBoard& NewScreen() { return newScreen_; }

    // Random(n): 0 to n - 1; the program's random generator once the game wires it.
    static std::function<int32_t(int32_t)> RandomHook;
    // The zoom's focus: sets (x, y) and returns true on the field (the party character's screen position);
    // false leaves the screen centre.
    static std::function<bool(int32_t& x, int32_t& y)> ZoomFocusHook;

  private:
    static int32_t Random(int32_t n);
    bool Lagging() const;
    void Present();
    void WaitFrame();
    TSorvikBoard& Display();
    void Flush();
    void Blocks(uint8_t type);
    void Zoom(bool show, int32_t i, int32_t cx, int32_t cy);
    void ComposeStep(bool show, uint8_t type, int32_t i, int32_t cx, int32_t cy);

    TSorvikBoard oldScreen_;
    TSorvikBoard newScreen_;
};
