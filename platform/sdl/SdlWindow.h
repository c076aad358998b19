// The real window: one SDL window presented through its window surface, with our own RGB565 conversion
// and integer scaling through a 65536-entry table, or, where the renderer is accelerated by the graphics
// hardware, through a streaming texture that the hardware scales.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/PresentPath.h"
#include "platform/Window.h"

struct SDL_Window;
struct SDL_Surface;
struct SDL_PixelFormat;
struct SDL_Renderer;
struct SDL_Texture;

// A message box with the error icon, also written to stderr; needs neither SDL_Init nor a display.
void SdlMessageBox(const std::string& title, const std::string& text, SDL_Window* parent = nullptr);
// Shift-JIS to UTF-8; the bytes unchanged when they do not convert.
std::string SdlShiftJisToUtf8(const std::string& text);
// Whether SDL offers a renderer accelerated by graphics hardware: a software OpenGL does not count.
bool SdlHardwareRenderer();
// Bits per pixel of a desktop of the given SDL pixel format as the desktop stores them: a 15-bit
// desktop (RGB555) has 16 and a 24-bit one of four bytes a pixel 32, as Windows reports them.
int32_t SdlDesktopDepth(uint32_t format);

// Board columns Begin up to End.
struct TColumnSpan {
    int32_t Begin = 0, End = 0;
};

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
    // Chosen when the window is first opened.
    TPresentPath Path() const { return path_; }
    // The window system lost what was shown: the next frame redraws the whole window, black around.
    void Invalidate() { lastSurface_ = nullptr; }
    // The shown pixel at (x, y) as 0xRRGGBB, for tests.
    uint32_t ReadPixel(int32_t x, int32_t y);
    void SurfaceSize(int32_t& width, int32_t& height);
    // Rows of the surface handed to the window system by the last present, for tests.
    int32_t LastUpdatedRows() const { return lastUpdatedRows_; }

  private:
    struct Layout {
        int32_t Scale = 1, OffsetX = 0, OffsetY = 0;
    };
    Layout CurrentLayout(int32_t outputW, int32_t outputH) const;
    // The size of what the window shows, in its pixels.
    bool OutputSize(int32_t& width, int32_t& height);
    void BuildTable(const SDL_PixelFormat* format);
    void ChoosePath();
    void PresentTexture(const uint16_t* pixels, int32_t width, int32_t height, int32_t stride,
                        const TScreenRect& dest);
    // Finds the spans of each row that differ from the frame shown last, in groups of `group` pixels (4, 8
    // or 16), and keeps them; all when everything is new.
    void MarkChangedRows(const uint16_t* pixels, int32_t width, int32_t height, int32_t stride, bool all,
                         int32_t group);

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
    std::vector<uint32_t> line_;
    SDL_Surface* shadow_ = nullptr;
    // The frame shown last and the spans of board columns that the current one changes: row y's are
    // spans_[rowSpans_[y]] up to spans_[rowSpans_[y + 1]].
    std::vector<uint16_t> shown_;
    int32_t shownW_ = 0, shownH_ = 0;
    std::vector<TColumnSpan> spans_;
    std::vector<uint32_t> rowSpans_;
    int32_t lastUpdatedRows_ = 0;

    bool pathChosen_ = false;
    TPresentPath path_ = TPresentPath::Surface;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int32_t textureW_ = 0, textureH_ = 0;
};
