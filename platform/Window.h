// The one game window: 320x240 RGB565 frames shown in a window or on the whole desktop.
#pragma once

#include <cstdint>
#include <string>

struct TScreenRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TScreenRect&) const = default;
};

class Window {
  public:
    virtual ~Window() = default;

    // Window mode: a window whose client area is width x height. Full screen: a desktop-sized window
    // showing a virtual screen of width x height at integer scale, black around it. False when the
    // virtual screen size is not available.
    virtual bool SetMode(bool fullScreen, int32_t width, int32_t height) = 0;
    // Shows a width x height RGB565 frame (stride in pixels) stretched into dest of the client area or
    // virtual screen; everything outside dest is black.
    virtual void Present(const uint16_t* pixels, int32_t width, int32_t height, int32_t stride,
                         const TScreenRect& dest) = 0;
    // Shift-JIS text; the platform converts.
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void ShowCursor(bool visible) = 0;
    virtual bool ScreenSaverEnabled() = 0;
    virtual void SetScreenSaverEnabled(bool enabled) = 0;
    // Shift-JIS title and text, "\r" breaks lines; also written to stderr. Works before the window exists.
    virtual void MessageBox(const std::string& title, const std::string& text) = 0;
    // Bits per pixel of the desktop.
    virtual int32_t ColorDepth() = 0;
    // In client (window) or virtual-screen (full screen) coordinates.
    virtual void GetMousePos(int32_t& x, int32_t& y) = 0;
    virtual void SetMousePos(int32_t x, int32_t y) = 0;
    // Hides the window; SetMode opens it again.
    virtual void Close() = 0;
};
