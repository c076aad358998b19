#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

std::string SdlShiftJisToUtf8(const std::string& text) {
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return text;
    char* converted = SDL_iconv_string("UTF-8", "CP932", text.c_str(), text.size() + 1);
    if (!converted) return text;
    std::string result(converted);
    SDL_free(converted);
    return result;
}

namespace {
// The program's messages break lines with a carriage return alone.
std::string Lines(std::string text) {
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                text.erase(i, 1);
            else
                text[i] = '\n';
        }
    return text;
}
} // namespace

void SdlMessageBox(const std::string& title, const std::string& text, SDL_Window* parent) {
    const std::string t = SdlShiftJisToUtf8(title);
    const std::string m = Lines(SdlShiftJisToUtf8(text));
    std::fprintf(stderr, "%s: %s\n", t.c_str(), m.c_str());
    std::fflush(stderr);
    // Without a display this fails at once; stderr has the message already.
    const char* display = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if ((display && *display) || (wayland && *wayland))
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, t.c_str(), m.c_str(), parent);
}

SdlWindow::~SdlWindow() {
    if (shadow_) SDL_FreeSurface(shadow_);
    if (window_) SDL_DestroyWindow(window_);
}

bool SdlWindow::SetMode(bool fullScreen, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return false;
    if (fullScreen) {
        // The virtual screen must fit the desktop at scale 1 at least.
        SDL_DisplayMode desktop;
        int index = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
        if (SDL_GetDesktopDisplayMode(index < 0 ? 0 : index, &desktop) != 0) return false;
        if (desktop.w < width || desktop.h < height) return false;
    }
    if (!window_) {
        window_ = SDL_CreateWindow(SdlShiftJisToUtf8(caption_).c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_HIDDEN);
        if (!window_) return false;
    }
    if (fullScreen) {
        if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
    } else {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, width, height);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    fullScreen_ = fullScreen;
    width_ = width;
    height_ = height;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    lastSurface_ = nullptr;
    return true;
}

SdlWindow::Layout SdlWindow::CurrentLayout(const SDL_Surface* surface) const {
    Layout l;
    if (!fullScreen_ || width_ <= 0 || height_ <= 0) return l;
    l.Scale = std::max(1, std::min(surface->w / width_, surface->h / height_));
    l.OffsetX = (surface->w - width_ * l.Scale) / 2;
    l.OffsetY = (surface->h - height_ * l.Scale) / 2;
    return l;
}

void SdlWindow::BuildTable(const SDL_Surface* surface) {
    table_.resize(65536);
    for (uint32_t c = 0; c < 65536; ++c) {
        const uint32_t r5 = c >> 11, g6 = (c >> 5) & 63, b5 = c & 31;
        const uint8_t r = static_cast<uint8_t>((r5 << 3) | (r5 >> 2));
        const uint8_t g = static_cast<uint8_t>((g6 << 2) | (g6 >> 4));
        const uint8_t b = static_cast<uint8_t>((b5 << 3) | (b5 >> 2));
        table_[c] = SDL_MapRGB(surface->format, r, g, b);
    }
}

namespace {
template <class P>
void Convert(const uint16_t* pixels, int32_t stride, const uint32_t* table, uint8_t* base, int32_t pitch,
             int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t srcW, int32_t srcH, int32_t dstW,
             int32_t dstH, int32_t clipX0, int32_t clipY0, int32_t clipX1, int32_t clipY1,
             std::vector<int32_t>& columns) {
    const int32_t sx = dstW / srcW;
    const bool integral = dstW == srcW * sx && dstH == srcH * sx && sx > 0;
    if (integral && x0 >= clipX0 && y0 >= clipY0 && x0 + w <= clipX1 && y0 + h <= clipY1) {
        // The common case: a whole number of surface pixels per board pixel.
        for (int32_t y = 0; y < srcH; ++y) {
            const uint16_t* s = pixels + static_cast<ptrdiff_t>(y) * stride;
            P* d = reinterpret_cast<P*>(base + static_cast<ptrdiff_t>(y0 + y * sx) * pitch) + x0;
            if (sx == 1) {
                for (int32_t x = 0; x < srcW; ++x)
                    d[x] = static_cast<P>(table[s[x]]);
            } else if (sx == 2) {
                for (int32_t x = 0; x < srcW; ++x) {
                    const P v = static_cast<P>(table[s[x]]);
                    d[2 * x] = v;
                    d[2 * x + 1] = v;
                }
            } else {
                for (int32_t x = 0; x < srcW; ++x)
                    std::fill_n(d + x * sx, sx, static_cast<P>(table[s[x]]));
            }
            for (int32_t r = 1; r < sx; ++r)
                std::memcpy(base + static_cast<ptrdiff_t>(y0 + y * sx + r) * pitch + x0 * sizeof(P), d,
                            static_cast<size_t>(w) * sizeof(P));
        }
        return;
    }
    // Any other size: nearest neighbour, clipped to the surface.
    const int32_t cx0 = std::max(x0, clipX0), cx1 = std::min(x0 + w, clipX1);
    const int32_t cy0 = std::max(y0, clipY0), cy1 = std::min(y0 + h, clipY1);
    if (cx0 >= cx1 || cy0 >= cy1) return;
    columns.resize(static_cast<size_t>(cx1 - cx0));
    for (int32_t x = cx0; x < cx1; ++x)
        columns[x - cx0] = static_cast<int32_t>((int64_t)(x - x0) * srcW / w);
    for (int32_t y = cy0; y < cy1; ++y) {
        const uint16_t* s = pixels + static_cast<ptrdiff_t>((int64_t)(y - y0) * srcH / h) * stride;
        P* d = reinterpret_cast<P*>(base + static_cast<ptrdiff_t>(y) * pitch);
        for (int32_t x = cx0; x < cx1; ++x)
            d[x] = static_cast<P>(table[s[columns[x - cx0]]]);
    }
}
} // namespace

void SdlWindow::Present(const uint16_t* pixels, int32_t width, int32_t height, int32_t stride,
                        const TScreenRect& dest) {
    if (!window_ || !pixels || width <= 0 || height <= 0) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    const Layout l = CurrentLayout(surface);
    const bool fresh = surface != lastSurface_ || surface->w != lastW_ || surface->h != lastH_ ||
                       surface->format->format != lastFormat_ || !(dest == lastDest_) ||
                       fullScreen_ != lastFullScreen_;
    // Formats other than 2 or 4 bytes a pixel go through a 32-bit shadow and SDL's blit.
    const int bpp = surface->format->BytesPerPixel;
    SDL_Surface* target = surface;
    if (bpp != 2 && bpp != 4) {
        if (!shadow_ || shadow_->w != surface->w || shadow_->h != surface->h) {
            if (shadow_) SDL_FreeSurface(shadow_);
            shadow_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
            if (!shadow_) return;
        }
        target = shadow_;
    }
    if (fresh || table_.empty() || target->format->format != lastFormat_) {
        BuildTable(target);
        SDL_FillRect(target, nullptr, 0);
        if (target != surface) SDL_FillRect(surface, nullptr, 0);
    }
    const int32_t x0 = l.OffsetX + dest.Left * l.Scale, y0 = l.OffsetY + dest.Top * l.Scale;
    const int32_t w = (dest.Right - dest.Left) * l.Scale, h = (dest.Bottom - dest.Top) * l.Scale;
    if (w > 0 && h > 0) {
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
        auto* base = static_cast<uint8_t*>(target->pixels);
        if (target->format->BytesPerPixel == 2)
            Convert<uint16_t>(pixels, stride, table_.data(), base, target->pitch, x0, y0, w, h, width, height,
                              w, h, 0, 0, target->w, target->h, columns_);
        else
            Convert<uint32_t>(pixels, stride, table_.data(), base, target->pitch, x0, y0, w, h, width, height,
                              w, h, 0, 0, target->w, target->h, columns_);
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    }
    if (target != surface) SDL_BlitSurface(target, nullptr, surface, nullptr);
    SDL_Rect area{std::max(0, x0), std::max(0, y0), 0, 0};
    area.w = std::min(x0 + w, surface->w) - area.x;
    area.h = std::min(y0 + h, surface->h) - area.y;
    if (fresh || area.w <= 0 || area.h <= 0)
        SDL_UpdateWindowSurface(window_);
    else
        SDL_UpdateWindowSurfaceRects(window_, &area, 1);
    lastSurface_ = surface;
    lastW_ = surface->w;
    lastH_ = surface->h;
    lastFormat_ = target->format->format;
    lastDest_ = dest;
    lastFullScreen_ = fullScreen_;
}

void SdlWindow::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (window_) SDL_SetWindowTitle(window_, SdlShiftJisToUtf8(caption).c_str());
}

void SdlWindow::ShowCursor(bool visible) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool SdlWindow::ScreenSaverEnabled() {
    return SDL_IsScreenSaverEnabled() == SDL_TRUE;
}

void SdlWindow::SetScreenSaverEnabled(bool enabled) {
    if (enabled)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

void SdlWindow::MessageBox(const std::string& title, const std::string& text) {
    SdlMessageBox(title, text, window_);
}

int32_t SdlWindow::ColorDepth() {
    SDL_DisplayMode mode;
    int index = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (SDL_GetDesktopDisplayMode(index < 0 ? 0 : index, &mode) != 0) return 32;
    // Formats of 24 significant bits report 24; the frame is converted to any of them.
    return static_cast<int32_t>(SDL_BITSPERPIXEL(mode.format));
}

void SdlWindow::GetMousePos(int32_t& x, int32_t& y) {
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    x = mx;
    y = my;
    if (!window_ || !fullScreen_) return;
    if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
        const Layout l = CurrentLayout(surface);
        x = (mx - l.OffsetX) / l.Scale;
        y = (my - l.OffsetY) / l.Scale;
    }
}

void SdlWindow::SetMousePos(int32_t x, int32_t y) {
    // Only a pointer that is over the window is moved; elsewhere it belongs to the user.
    if (!window_ || SDL_GetMouseFocus() != window_) return;
    int32_t wx = x, wy = y;
    if (fullScreen_)
        if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
            const Layout l = CurrentLayout(surface);
            wx = l.OffsetX + x * l.Scale;
            wy = l.OffsetY + y * l.Scale;
        }
    SDL_WarpMouseInWindow(window_, wx, wy);
}

void SdlWindow::Close() {
    if (shadow_) {
        SDL_FreeSurface(shadow_);
        shadow_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    lastSurface_ = nullptr;
}

uint32_t SdlWindow::ReadPixel(int32_t x, int32_t y) {
    if (!window_) return 0;
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch +
                       x * s->format->BytesPerPixel;
    uint32_t raw = 0;
    std::memcpy(&raw, p, s->format->BytesPerPixel);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    uint8_t r = 0, g = 0, b = 0;
    SDL_GetRGB(raw, s->format, &r, &g, &b);
    return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

void SdlWindow::SurfaceSize(int32_t& width, int32_t& height) {
    width = height = 0;
    if (!window_) return;
    if (SDL_Surface* s = SDL_GetWindowSurface(window_)) {
        width = s->w;
        height = s->h;
    }
}
