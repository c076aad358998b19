// Window for tests: presented frames are kept for reading and every call is recorded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Window.h"

class NullWindow : public Window {
  public:
    struct Frame {
        TScreenRect Dest;
        // 320x240 (the presented size), row by row.
        int32_t Width = 0, Height = 0;
        std::vector<uint16_t> Pixels;
        uint16_t At(int32_t x, int32_t y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
    };

    bool SetMode(bool fullScreen, int32_t width, int32_t height) override;
    void Present(const uint16_t* pixels, int32_t width, int32_t height, int32_t stride,
                 const TScreenRect& dest) override;
    void SetCaption(const std::string& caption) override;
    void ShowCursor(bool visible) override;
    bool ScreenSaverEnabled() override { return screenSaver_; }
    void SetScreenSaverEnabled(bool enabled) override;
    void MessageBox(const std::string& title, const std::string& text) override;
    int32_t ColorDepth() override { return Depth; }
    void GetMousePos(int32_t& x, int32_t& y) override;
    void SetMousePos(int32_t x, int32_t y) override;
    void Close() override;

    // Settings a test may change.
    int32_t Depth = 32;
    // Virtual full-screen sizes that SetMode refuses, e.g. {320, 240}.
    std::vector<std::pair<int32_t, int32_t>> RefusedFullScreenSizes;
    // Every presented frame is kept when set, otherwise only the last.
    bool KeepFrames = false;

    // What happened.
    bool FullScreen = false;
    int32_t ModeWidth = 0, ModeHeight = 0;
    bool Open = false;
    bool CursorVisible = true;
    std::string Caption;
    int64_t PresentCount = 0;
    Frame Last;
    std::vector<Frame> Frames;
    std::vector<std::pair<std::string, std::string>> Messages;
    int32_t MouseX = 0, MouseY = 0;
    // One line per call, e.g. "SetMode 0 640 480".
    std::vector<std::string> Calls;

  private:
    bool screenSaver_ = true;
};
