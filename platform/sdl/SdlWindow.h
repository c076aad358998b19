// The real window: one SDL window presented through its window surface, with our own RGB565 conversion
// and integer scaling through a 65536-entry table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Window.h"

struct SDL_Window;
struct SDL_Surface;

// A message box with the error icon, also written to stderr; needs neither SDL_Init nor a display.
void SdlMessageBox(const std::string& title, const std::string& text, SDL_Window* parent = nullptr);
// Shift-JIS to UTF-8; the bytes unchanged when they do not convert.
std::string SdlShiftJisToUtf8(const std::string& text);

class SdlWindow : public Window {
  public:
    SdlWindow() = default;
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool SetMode(bool fullScreen, int32_t width, int32_t height) override;
    void Present(const uint16_t* pixels, int32_t width, int32_t height, int32_t stride,
                 const TScreenRect& dest) override;
    void SetCaption(const std::string& caption) override;
    void ShowCursor(bool visible) override;
    bool ScreenSaverEnabled() override;
    void SetScreenSaverEnabled(bool enabled) override;
    void MessageBox(const std::string& title, const std::string& text) override;
    int32_t ColorDepth() override;
    void GetMousePos(int32_t& x, int32_t& y) override;
    void SetMousePos(int32_t x, int32_t y) override;
    void Close() override;

    SDL_Window* Handle() const { return window_; }
    // The window system lost what was shown: the next frame redraws the whole window, black around.
    void Invalidate() { lastSurface_ = nullptr; }
    // The window surface's pixel at (x, y) as 0xRRGGBB, for tests.
    uint32_t ReadPixel(int32_t x, int32_t y);
    void SurfaceSize(int32_t& width, int32_t& height);

  private:
    struct Layout {
        int32_t Scale = 1, OffsetX = 0, OffsetY = 0;
    };
    Layout CurrentLayout(const SDL_Surface* surface) const;
    void BuildTable(const SDL_Surface* surface);

    SDL_Window* window_ = nullptr;
    std::string caption_;
    bool fullScreen_ = false;
    int32_t width_ = 0, height_ = 0;

    // What the last frame was presented into; any change clears the whole surface first.
    const SDL_Surface* lastSurface_ = nullptr;
    int32_t lastW_ = -1, lastH_ = -1;
    uint32_t lastFormat_ = 0;
    TScreenRect lastDest_{-1, -1, -1, -1};
    bool lastFullScreen_ = false;
    std::vector<uint32_t> table_;
    std::vector<int32_t> columns_;
    SDL_Surface* shadow_ = nullptr;
};
