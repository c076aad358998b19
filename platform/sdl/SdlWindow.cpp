/*
 * Puts RGB565 frames into one SDL window, either by converting them into the window surface or by
 * uploading them to a texture that the renderer scales. SetMode opens the window and on the first
 * opening settles which way is used; Present then branches on renderer_. On the surface way
 * MarkChangedRows compares the frame with the copy in shown_, Convert writes the differing spans,
 * and just the touched rows go to the window system. CurrentLayout supplies the full-screen scale
 * and offsets that drawing and the mouse methods share. The last* fields describe the previous
 * surface, and clearing lastSurface_ makes the next surface frame a complete redraw.
 */
#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

// Text whose bytes are all below 0x80 is returned as it is, so iconv runs only when there is
// something to convert. The result is built from a C string, so it ends at the first NUL.
std::string SdlShiftJisToUtf8(const std::string& text) {
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return text;
    // The size includes the terminating NUL, so the converted text is terminated as well. The
    // buffer belongs to SDL's allocator and has to go back through SDL_free.
    char* converted = SDL_iconv_string("UTF-8", "CP932", text.c_str(), text.size() + 1);
    if (!converted) return text;
    std::string result(converted);
    SDL_free(converted);
    return result;
}

namespace {
// The program's messages break lines with a carriage return alone.
std::string Lines(std::string text) {
    // A CR before an LF is erased, which moves the LF into position i; a lone CR is overwritten
    // with LF. Both "a\r\nb" and "a\rb" come out as "a\nb".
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

// Writes and flushes the message to stderr before trying a box, so the text is out even while the
// box blocks or when it cannot open. The box is tried only if DISPLAY or WAYLAND_DISPLAY is set
// and not empty.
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

// Texture, renderer and window are destroyed in that order because each depends on the next. The
// window surface is not freed here: SDL owns it and releases it with the window, and lastSurface_
// is only a pointer for comparison.
SdlWindow::~SdlWindow() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (shadow_) SDL_FreeSurface(shadow_);
    if (window_) SDL_DestroyWindow(window_);
}

// Opens the window if there is none, then switches it to the wanted mode. The mode fields are
// assigned only after the full-screen switch has succeeded, so a false return leaves fullScreen_,
// width_ and height_ describing the previous mode.
bool SdlWindow::SetMode(bool fullScreen, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return false;
    if (fullScreen) {
        // The virtual screen must fit the desktop at scale 1 at least.
        SDL_DisplayMode desktop;
        // Without a window the first display is checked, and a negative index, SDL's error result,
        // also falls back to display 0.
        int index = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
        if (SDL_GetDesktopDisplayMode(index < 0 ? 0 : index, &desktop) != 0) return false;
        if (desktop.w < width || desktop.h < height) return false;
    }
    if (!window_) {
        // Created hidden, so that size, position and full-screen state are settled before
        // SDL_ShowWindow makes it visible.
        window_ = SDL_CreateWindow(SdlShiftJisToUtf8(caption_).c_str(), SDL_WINDOWPOS_CENTERED,
                                   SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_HIDDEN);
        if (!window_) return false;
        // After Close the earlier choice stands and only the renderer is made again. If that
        // fails, renderer_ stays null and Present uses the surface, since it tests renderer_ and
        // not path_.
        if (!pathChosen_)
            ChoosePath();
        else if (path_ == TPresentPath::Texture)
            renderer_ = SDL_CreateRenderer(window_, -1, 0);
    }
    if (fullScreen) {
        // This mode keeps the desktop's resolution instead of switching the display, which is why
        // CurrentLayout has to scale and centre the picture.
        if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
    } else {
        // Full screen is left before resizing, because the size and position below are meant for
        // an ordinary window.
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, width, height);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    fullScreen_ = fullScreen;
    width_ = width;
    height_ = height;
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    // A resize can invalidate the surface SDL handed out, so the next Present must treat whatever
    // it gets as new.
    lastSurface_ = nullptr;
    return true;
}

// Picks the largest whole scale at which the virtual screen fits and centres it. For a 640x480
// screen on 1920x1080 the scale is min(3, 2) = 2 and the offsets are (1920 - 1280) / 2 = 320 and
// (1080 - 960) / 2 = 60. In a window the defaults hold: scale 1, no offset. Scale is at least 1,
// which GetMousePos needs because it divides by it.
SdlWindow::Layout SdlWindow::CurrentLayout(int32_t outputW, int32_t outputH) const {
    Layout l;
    if (!fullScreen_ || width_ <= 0 || height_ <= 0) return l;
    l.Scale = std::max(1, std::min(outputW / width_, outputH / height_));
    l.OffsetX = (outputW - width_ * l.Scale) / 2;
    l.OffsetY = (outputH - height_ * l.Scale) / 2;
    return l;
}

// Both sizes are zeroed first, so a failing call leaves 0 by 0. The renderer has to be asked
// first: SDL does not allow SDL_GetWindowSurface on a window that has a renderer.
bool SdlWindow::OutputSize(int32_t& width, int32_t& height) {
    width = height = 0;
    if (!window_) return false;
    if (renderer_) {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return false;
        width = w;
        height = h;
        return true;
    }
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s) return false;
    width = s->w;
    height = s->h;
    return true;
}

namespace {
// Mesa's and the other software rasterisers behind an OpenGL renderer; its context is current.
bool SoftwareOpenGl() {
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* raw = getString ? getString(kGlRenderer) : nullptr;
    // A driver whose name cannot be read counts as software, which steers the choice towards the
    // window surface.
    if (!raw) return true;
    std::string name(reinterpret_cast<const char*>(raw));
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* soft : {"llvmpipe", "softpipe", "software", "swrast", "swr"})
        if (name.find(soft) != std::string::npos) return true;
    return false;
}
} // namespace

// Tries a renderer on a hidden 1x1 window, so the real window is still free for the surface path
// if the answer is no. Both probe objects are gone before the function returns.
bool SdlHardwareRenderer() {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
    if (!probe) return false;
    bool hardware = false;
    if (SDL_Renderer* r = SDL_CreateRenderer(probe, -1, SDL_RENDERER_ACCELERATED)) {
        SDL_RendererInfo info;
        // The six-character comparison matches "opengl" and also names such as "opengles2". Those
        // can report acceleration while rasterising on the CPU, so the GL renderer string decides;
        // other backends are judged by the flag alone. The query has to come before
        // SDL_DestroyRenderer, while the context exists.
        if (SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED) != 0)
            hardware = std::strncmp(info.name, "opengl", 6) != 0 || !SoftwareOpenGl();
        SDL_DestroyRenderer(r);
    }
    SDL_DestroyWindow(probe);
    return hardware;
}

void SdlWindow::ChoosePath() {
    pathChosen_ = true;
    const char* forced = SDL_getenv(kPresentPathVariable);
    // A forced path skips the probe, since && stops before SdlHardwareRenderer opens its window
    // and renderer.
    path_ = ChoosePresentPath(forced, !PresentPathForced(forced) && SdlHardwareRenderer());
    if (path_ != TPresentPath::Texture) return;
    // A forced texture path takes whatever renderer there is.
    renderer_ = SDL_CreateRenderer(window_, -1, PresentPathForced(forced) ? 0 : SDL_RENDERER_ACCELERATED);
    // Falling back is possible because no renderer is attached to the window, so its surface can
    // still be used.
    if (!renderer_) path_ = TPresentPath::Surface;
}

// Fills one entry for each RGB565 value, already packed for the given format, so the table must be
// rebuilt when the target format changes. The top bits are repeated in the low ones to reach the
// full range: red 31 becomes 248 | 7 = 255 and red 16 becomes 128 | 4 = 132.
void SdlWindow::BuildTable(const SDL_PixelFormat* format) {
    table_.resize(65536);
    for (uint32_t c = 0; c < 65536; ++c) {
        const uint32_t r5 = c >> 11, g6 = (c >> 5) & 63, b5 = c & 31;
        const uint8_t r = static_cast<uint8_t>((r5 << 3) | (r5 >> 2));
        const uint8_t g = static_cast<uint8_t>((g6 << 2) | (g6 >> 4));
        const uint8_t b = static_cast<uint8_t>((b5 << 3) | (b5 >> 2));
        table_[c] = SDL_MapRGB(format, r, g, b);
    }
}

namespace {
constexpr int kMaxRuns = 64;

// RGB565 to the X servers' usual 0x00RRGGBB, computed: the same colours as the table, without its
// 256 KB of lookups.
inline uint32_t Xrgb8888(uint32_t c) {
    // For 0x8410 the parts are r = 16, g = 32, b = 16, which widen to 132, 130, 132 and give
    // 0x848284.
    const uint32_t r = c >> 11, g = (c >> 5) & 63, b = c & 31;
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// Copies a row into surface memory that the window system reads and we do not: streaming stores do not
// first read the destination into the cache.
inline void CopyToSurface(uint8_t* dst, const uint8_t* src, size_t n) {
#if defined(__SSE2__)
    // Streaming stores need a 16-byte aligned destination, so single bytes are copied up to the
    // boundary; the source may lie anywhere. With dst 8 bytes past a boundary and n = 40, 8 bytes
    // go singly and 32 in two stores.
    for (; n > 0 && (reinterpret_cast<uintptr_t>(dst) & 15) != 0; --n)
        *dst++ = *src++;
    for (; n >= 16; n -= 16, dst += 16, src += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
#endif
    // Copies the tail of fewer than 16 bytes, or the whole row when SSE2 is not available.
    std::memcpy(dst, src, n);
}

// Streaming stores are weakly ordered. The fence makes them visible before later stores, so it
// belongs after the last copy and before the surface is handed on.
inline void FinishSurfaceCopies() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

#if defined(__SSE2__)
// Eight RGB565 pixels to 0x00RRGGBB, the same colours as Xrgb8888: the first four in lo, the rest in hi.
inline void Xrgb8888x8(__m128i v, __m128i& lo, __m128i& hi) {
    // The shift is logical and leaves only the five red bits in each lane, so red needs no mask,
    // unlike green and blue.
    const __m128i r5 = _mm_srli_epi16(v, 11);
    const __m128i g6 = _mm_and_si128(_mm_srli_epi16(v, 5), _mm_set1_epi16(63));
    const __m128i b5 = _mm_and_si128(v, _mm_set1_epi16(31));
    const __m128i r = _mm_or_si128(_mm_slli_epi16(r5, 3), _mm_srli_epi16(r5, 2));
    const __m128i g = _mm_or_si128(_mm_slli_epi16(g6, 2), _mm_srli_epi16(g6, 4));
    const __m128i b = _mm_or_si128(_mm_slli_epi16(b5, 3), _mm_srli_epi16(b5, 2));
    const __m128i gb = _mm_or_si128(_mm_slli_epi16(g, 8), b);
    // Interleaving puts each gb word in the low half of a 32-bit lane and r in the high half. As r
    // is at most 255, the top byte stays zero.
    lo = _mm_unpacklo_epi16(gb, r);
    hi = _mm_unpackhi_epi16(gb, r);
}
#endif

// A row converted to 0x00RRGGBB and written `scale` times across, into each of `rows` rows `pitch` bytes
// apart: one pass over the board's row, no copy in between. What fills whole 64-byte lines of surface
// memory, which the window system reads and we do not, goes out with streaming stores where the rows allow.
void XrgbRowScaled(const uint16_t* s, int32_t n, int32_t scale, uint8_t* to, int32_t pitch, int32_t rows) {
    int32_t x = 0;
#if defined(__SSE2__)
    if (scale <= 2) {
        // Both the start and the pitch must be multiples of 16; then the start of each row is
        // aligned too, and so is each vector position within it.
        const bool aligned = ((reinterpret_cast<uintptr_t>(to) | static_cast<uintptr_t>(pitch)) & 15) == 0;
        auto store = [&](__m128i lo, __m128i hi, int32_t at, int32_t count) {
            for (int32_t r = 0; r < rows; ++r) {
                // The offset counts 16-byte vectors of four surface pixels. It is exact because
                // `at` is a multiple of 4: board pixel 12 at scale 2 gives 12 * 2 / 4 = 6 vectors,
                // or 24 surface pixels.
                auto* d = reinterpret_cast<__m128i*>(to + static_cast<ptrdiff_t>(r) * pitch) + at * scale / 4;
                if (scale == 1) {
                    _mm_storeu_si128(d, lo);
                    if (count == 8) _mm_storeu_si128(d + 1, hi);
                } else if (count == 8 && aligned) {
                    // Unpacking a vector with itself doubles its pixels: a b c d becomes a a b b
                    // and c c d d. Eight board pixels thus make four vectors, exactly 64 bytes.
                    _mm_stream_si128(d, _mm_unpacklo_epi32(lo, lo));
                    _mm_stream_si128(d + 1, _mm_unpackhi_epi32(lo, lo));
                    _mm_stream_si128(d + 2, _mm_unpacklo_epi32(hi, hi));
                    _mm_stream_si128(d + 3, _mm_unpackhi_epi32(hi, hi));
                } else {
                    _mm_storeu_si128(d, _mm_unpacklo_epi32(lo, lo));
                    _mm_storeu_si128(d + 1, _mm_unpackhi_epi32(lo, lo));
                    if (count == 8) {
                        _mm_storeu_si128(d + 2, _mm_unpacklo_epi32(hi, hi));
                        _mm_storeu_si128(d + 3, _mm_unpackhi_epi32(hi, hi));
                    }
                }
            }
        };
        __m128i lo, hi;
        for (; x + 8 <= n; x += 8) {
            Xrgb8888x8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x)), lo, hi);
            store(lo, hi, x, 8);
        }
        if (x + 4 <= n) {
            // Loads only 8 bytes, so nothing is read beyond the four remaining pixels; hi holds no
            // picture data then, and store skips it for a count of 4.
            Xrgb8888x8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + x)), lo, hi);
            store(lo, hi, x, 4);
            x += 4;
        }
    } else if (scale == 4) {
        // Each group of four pixels fills 64 bytes of every row.
        const bool aligned = ((reinterpret_cast<uintptr_t>(to) | static_cast<uintptr_t>(pitch)) & 15) == 0;
        for (; x + 4 <= n; x += 4) {
            __m128i lo, hi;
            Xrgb8888x8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + x)), lo, hi);
            // Each shuffle spreads one of the four lanes over a whole vector, so p[i] is board
            // pixel i four times across.
            const __m128i p[4] = {_mm_shuffle_epi32(lo, 0x00), _mm_shuffle_epi32(lo, 0x55),
                                  _mm_shuffle_epi32(lo, 0xAA), _mm_shuffle_epi32(lo, 0xFF)};
            for (int32_t r = 0; r < rows; ++r) {
                // At scale 4 one board pixel is exactly one vector, so x serves directly as the
                // vector offset.
                auto* d = reinterpret_cast<__m128i*>(to + static_cast<ptrdiff_t>(r) * pitch) + x;
                for (int i = 0; i < 4; ++i) {
                    if (aligned)
                        _mm_stream_si128(d + i, p[i]);
                    else
                        _mm_storeu_si128(d + i, p[i]);
                }
            }
        }
    }
#endif
    // Finishes the pixels the vector loops left, at most three, and does the entire row for other
    // scales or without SSE2.
    for (; x < n; ++x) {
        const uint32_t c = Xrgb8888(s[x]);
        for (int32_t r = 0; r < rows; ++r)
            std::fill_n(reinterpret_cast<uint32_t*>(to + static_cast<ptrdiff_t>(r) * pitch) + x * scale,
                        scale, c);
    }
}

// Looks up colours already packed for the target; for 16-bit targets the cast keeps the low half,
// which holds the whole pixel.
template <class P> void ConvertRow(const uint16_t* s, int32_t n, const uint32_t* table, P* out) {
    for (int32_t x = 0; x < n; ++x)
        out[x] = static_cast<P>(table[s[x]]);
}

// Draws the changed parts of a srcW by srcH picture into the rectangle at (x0, y0) of size w by h.
// The base pointer addresses the surface's top left pixel and pitch is in bytes, while stride
// counts pixels. The columns and line vectors are the caller's, so their memory is reused from
// frame to frame.
template <class P>
void Convert(const uint16_t* pixels, int32_t stride, const uint32_t* table, uint8_t* base, int32_t pitch,
             int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t srcW, int32_t srcH, int32_t dstW,
             int32_t dstH, int32_t clipX0, int32_t clipY0, int32_t clipX1, int32_t clipY1,
             std::vector<int32_t>& columns, const TColumnSpan* spans, const uint32_t* rowSpans, bool xrgb,
             std::vector<uint32_t>& line) {
    // Both axes must have the same whole factor. From 640x480, 1280x960 gives sx = 2 and takes the
    // fast path; 960x720 gives sx = 1, fails 960 == 640 * 1 and is sampled below. The fast path
    // does no clipping, so a rectangle reaching outside the clip area is sampled as well.
    const int32_t sx = dstW / srcW;
    const bool integral = dstW == srcW * sx && dstH == srcH * sx && sx > 0;
    if (integral && x0 >= clipX0 && y0 >= clipY0 && x0 + w <= clipX1 && y0 + h <= clipY1) {
        // The common case: a whole number of surface pixels per board pixel. Each changed span is
        // converted once, widened, and written to its rows of the surface.
        line.resize(static_cast<size_t>(srcW) * static_cast<size_t>(sx + 1));
        P* converted = reinterpret_cast<P*>(line.data());
        P* wide = sx == 1 ? converted : converted + srcW;
        for (int32_t y = 0; y < srcH; ++y) {
            const uint16_t* src = pixels + static_cast<ptrdiff_t>(y) * stride;
            uint8_t* first = base + static_cast<ptrdiff_t>(y0 + y * sx) * pitch + x0 * sizeof(P);
            for (uint32_t k = rowSpans[y]; k < rowSpans[y + 1]; ++k) {
                const int32_t a = spans[k].Begin, n = spans[k].End - a;
                uint8_t* at = first + static_cast<ptrdiff_t>(a) * sx * static_cast<ptrdiff_t>(sizeof(P));
                if (sizeof(P) == 4 && xrgb) {
                    // At these scales the row function writes all sx surface rows itself. Other
                    // scales build one widened row in line first and copy it to each surface row.
                    if (sx <= 2 || sx == 4) {
                        XrgbRowScaled(src + a, n, sx, at, pitch, sx);
                        continue;
                    }
                    XrgbRowScaled(src + a, n, sx, reinterpret_cast<uint8_t*>(wide), 0, 1);
                } else {
                    ConvertRow(src + a, n, table, converted);
                    if (sx > 1)
                        for (int32_t x = 0; x < n; ++x)
                            std::fill_n(wide + x * sx, sx, converted[x]);
                }
                const size_t bytes = static_cast<size_t>(n) * static_cast<size_t>(sx) * sizeof(P);
                for (int32_t r = 0; r < sx; ++r) {
                    uint8_t* to = at + static_cast<ptrdiff_t>(r) * pitch;
                    // From three times the board's size on, the surface no longer stays in the cache.
                    if (sx >= 3)
                        CopyToSurface(to, reinterpret_cast<const uint8_t*>(wide), bytes);
                    else
                        std::memcpy(to, wide, bytes);
                }
            }
        }
        FinishSurfaceCopies();
        return;
    }
    // Any other size: nearest neighbour, clipped to the surface.
    const int32_t cx0 = std::max(x0, clipX0), cx1 = std::min(x0 + w, clipX1);
    const int32_t cy0 = std::max(y0, clipY0), cy1 = std::min(y0 + h, clipY1);
    // Nothing visible is left. This also catches an empty w or h before the divisions below.
    if (cx0 >= cx1 || cy0 >= cy1) return;
    columns.resize(static_cast<size_t>(cx1 - cx0));
    // The source column of each visible surface column is worked out once for all rows. With srcW
    // = 640 and w = 960, column 100 reads 100 * 640 / 960 = 66. The product is formed in 64 bits
    // so that it cannot overflow.
    for (int32_t x = cx0; x < cx1; ++x)
        columns[x - cx0] = static_cast<int32_t>((int64_t)(x - x0) * srcW / w);
    for (int32_t y = cy0; y < cy1; ++y) {
        const int32_t sy = static_cast<int32_t>((int64_t)(y - y0) * srcH / h);
        // Here only the row's flag counts: a source row with any changed span is drawn over its
        // full visible width.
        if (rowSpans[sy] == rowSpans[sy + 1]) continue;
        const uint16_t* s = pixels + static_cast<ptrdiff_t>(sy) * stride;
        P* d = reinterpret_cast<P*>(base + static_cast<ptrdiff_t>(y) * pitch);
        for (int32_t x = cx0; x < cx1; ++x)
            d[x] = static_cast<P>(table[s[columns[x - cx0]]]);
    }
}
} // namespace

void SdlWindow::MarkChangedRows(const uint16_t* pixels, int32_t width, int32_t height, int32_t stride,
                                bool all, int32_t group) {
    // Compared four pixels at a time; an unchanged gap of one group is written again rather than split.
    const size_t rowBytes = static_cast<size_t>(width) * sizeof(uint16_t);
    // A new frame size makes the kept copy useless for comparison, so each row is reported whole.
    // The copy is packed at `width` pixels a row, whatever the stride of the source.
    if (width != shownW_ || height != shownH_) {
        shown_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
        shownW_ = width;
        shownH_ = height;
        all = true;
    }
    spans_.clear();
    // The extra entry at the end lets the last row's spans be bounded like the others; an
    // unchanged row has two equal neighbours.
    rowSpans_.assign(static_cast<size_t>(height) + 1, 0);
    for (int32_t y = 0; y < height; ++y) {
        rowSpans_[static_cast<size_t>(y)] = static_cast<uint32_t>(spans_.size());
        const uint16_t* src = pixels + static_cast<ptrdiff_t>(y) * stride;
        uint16_t* kept = shown_.data() + static_cast<ptrdiff_t>(y) * width;
        if (all) {
            std::memcpy(kept, src, rowBytes);
            spans_.push_back({0, width});
            continue;
        }
        if (std::memcmp(src, kept, rowBytes) == 0) continue;
        // Remembers where this row's spans start, so that mark cannot extend a span of the row
        // above.
        const size_t rowFirst = spans_.size();
        auto mark = [&](int32_t x) {
            // The mask rounds down to a group boundary, which requires a power of two. With group
            // 8, x = 20 gives the span 16 to 24; a previous span ending at 8 satisfies 8 >= 16 - 8
            // and grows to 24. Calls must come in rising x, as only the last span is looked at.
            const int32_t begin = x & -group, end = std::min(begin + group, width);
            if (spans_.size() > rowFirst && spans_.back().End >= begin - group)
                spans_.back().End = std::max(spans_.back().End, end);
            else
                spans_.push_back({begin, end});
        };
        int32_t x = 0;
#if defined(__SSE2__)
        for (; x + 8 <= width; x += 8) {
            // The mask has two bits per pixel: the low byte covers the first four pixels and the
            // high byte the next four.
            const int same = _mm_movemask_epi8(
                _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept + x))));
            if (same == 0xFFFF) continue;
            if ((same & 0xFF) != 0xFF) mark(x);
            if ((same >> 8) != 0xFF) mark(x + 4);
        }
#endif
        for (; x < width; x += 4) {
            const size_t n = static_cast<size_t>(std::min(4, width - x)) * sizeof(uint16_t);
            if (std::memcmp(src + x, kept + x, n) != 0) mark(x);
        }
        // Kept only after the comparison, so the next frame is measured against this one.
        std::memcpy(kept, src, rowBytes);
    }
    rowSpans_[static_cast<size_t>(height)] = static_cast<uint32_t>(spans_.size());
}

// Converts and shows one frame; dest is in virtual screen coordinates and stride in pixels. With a
// renderer the work goes to PresentTexture, as the window surface cannot be used beside it.
void SdlWindow::Present(const uint16_t* pixels, int32_t width, int32_t height, int32_t stride,
                        const TScreenRect& dest) {
    if (!window_ || !pixels || width <= 0 || height <= 0) return;
    if (renderer_) {
        PresentTexture(pixels, width, height, stride, dest);
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    const Layout l = CurrentLayout(surface->w, surface->h);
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
    const bool rebuilt = fresh || table_.empty() || target->format->format != lastFormat_;
    if (rebuilt) {
        // The table follows the format of the target, which may be the shadow. The clear paints
        // the area around the picture black and wipes the old picture, which is why
        // MarkChangedRows is then told to report all rows.
        BuildTable(target->format);
        SDL_FillRect(target, nullptr, 0);
        if (target != surface) SDL_FillRect(surface, nullptr, 0);
    }
    // With scale 2 and OffsetX 320, a dest.Left of 40 lands on surface column 320 + 80 = 400.
    // Right and Bottom are exclusive, so plain differences give the size.
    const int32_t x0 = l.OffsetX + dest.Left * l.Scale, y0 = l.OffsetY + dest.Top * l.Scale;
    const int32_t w = (dest.Right - dest.Left) * l.Scale, h = (dest.Bottom - dest.Top) * l.Scale;
    // Only what changed since the last frame is converted and handed on, in groups of board pixels that
    // fill whole 64-byte lines of the surface at one, two and four times the size.
    const int32_t across = w / width;
    MarkChangedRows(pixels, width, height, stride, rebuilt, across == 1 ? 16 : across == 2 ? 8 : 4);
    if (w > 0 && h > 0) {
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
        auto* base = static_cast<uint8_t*>(target->pixels);
        if (target->format->BytesPerPixel == 2)
            Convert<uint16_t>(pixels, stride, table_.data(), base, target->pitch, x0, y0, w, h, width, height,
                              w, h, 0, 0, target->w, target->h, columns_, spans_.data(), rowSpans_.data(),
                              false, line_);
        else
            Convert<uint32_t>(pixels, stride, table_.data(), base, target->pitch, x0, y0, w, h, width, height,
                              w, h, 0, 0, target->w, target->h, columns_, spans_.data(), rowSpans_.data(),
                              target->format->format == SDL_PIXELFORMAT_RGB888, line_);
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    }
    if (target != surface) SDL_BlitSurface(target, nullptr, surface, nullptr);
    // The update area is cut to the surface, as dest may reach beyond it.
    const int32_t left = std::max(0, x0), right = std::min(x0 + w, surface->w);
    const int32_t top = std::max(0, y0), bottom = std::min(y0 + h, surface->h);
    if (fresh || right <= left || bottom <= top) {
        SDL_UpdateWindowSurface(window_);
        lastUpdatedRows_ = surface->h;
    } else {
        // Runs of changed rows, a few rows apart at most, each become one rectangle of the surface; a
        // scale that is not whole hands on the whole area when anything changed.
        SDL_Rect rects[kMaxRuns];
        int count = 0;
        const int32_t rowH = h / height;
        // When h is a whole multiple of height, a run maps to exact surface rows: at two rows
        // each, board rows 10 to 12 become y0 + 20 up to y0 + 26. Otherwise no run is closed
        // inside the loop and the one rectangle covers top to bottom.
        const bool exact = rowH * height == h;
        int32_t first = -1, last = -1;
        auto flush = [&] {
            if (first < 0) return;
            const int32_t ra = exact ? std::max(y0 + first * rowH, top) : top;
            const int32_t rb = exact ? std::min(y0 + (last + 1) * rowH, bottom) : bottom;
            if (rb > ra && count < kMaxRuns) rects[count++] = SDL_Rect{left, ra, right - left, rb - ra};
            first = -1;
        };
        for (int32_t y = 0; y < height; ++y) {
            if (rowSpans_[static_cast<size_t>(y)] == rowSpans_[static_cast<size_t>(y) + 1]) continue;
            if (first >= 0 && (y - last > 4 || count == kMaxRuns - 1) && exact) flush();
            if (first < 0) first = y;
            last = y;
        }
        // Closes the run still open at the last row. For an unchanged frame there is none, count
        // stays 0 and no update is sent.
        flush();
        lastUpdatedRows_ = 0;
        for (int i = 0; i < count; ++i)
            lastUpdatedRows_ += rects[i].h;
        if (count > 0) SDL_UpdateWindowSurfaceRects(window_, rects, count);
    }
    lastSurface_ = surface;
    lastW_ = surface->w;
    lastH_ = surface->h;
    lastFormat_ = target->format->format;
    lastDest_ = dest;
    lastFullScreen_ = fullScreen_;
}

// Uploads the frame at its own size and lets the renderer scale it to the layout. The target is
// redrawn in full for each call, since its contents are not dependable after SDL_RenderPresent.
void SdlWindow::PresentTexture(const uint16_t* pixels, int32_t width, int32_t height, int32_t stride,
                               const TScreenRect& dest) {
    const bool fresh = !texture_ || textureW_ != width || textureH_ != height;
    if (fresh) {
        if (texture_) SDL_DestroyTexture(texture_);
        // Converted through the same table as the surface, so that both paths show the same colours.
        texture_ =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!texture_) return;
        // Nearest sampling keeps board pixels sharp-edged and free of blended colours, as on the
        // surface path.
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        textureW_ = width;
        textureH_ = height;
        SDL_PixelFormat* format = SDL_AllocFormat(SDL_PIXELFORMAT_RGB888);
        if (!format) return;
        BuildTable(format);
        SDL_FreeFormat(format);
    }
    int32_t outW = 0, outH = 0;
    if (!OutputSize(outW, outH)) return;
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &texels, &pitch) != 0) return;
    // A locked streaming texture need not keep its pixels, so every row is written.
    MarkChangedRows(pixels, width, height, stride, true, 4);
    // Source and target have the same size at offset 0, so this is the whole-number case with sx =
    // 1.
    Convert<uint32_t>(pixels, stride, table_.data(), static_cast<uint8_t*>(texels), pitch, 0, 0, width,
                      height, width, height, width, height, 0, 0, width, height, columns_, spans_.data(),
                      rowSpans_.data(), true, line_);
    SDL_UnlockTexture(texture_);
    const Layout l = CurrentLayout(outW, outH);
    const SDL_Rect area{l.OffsetX + dest.Left * l.Scale, l.OffsetY + dest.Top * l.Scale,
                        (dest.Right - dest.Left) * l.Scale, (dest.Bottom - dest.Top) * l.Scale};
    // The clear supplies the black around the picture; SDL_RenderCopy fills only the area of dest.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (area.w > 0 && area.h > 0) SDL_RenderCopy(renderer_, texture_, nullptr, &area);
    SDL_RenderPresent(renderer_);
    lastUpdatedRows_ = outH;
}

// The text is kept unconverted in caption_, so a caption set before the window exists, or before
// it is reopened, is applied by SetMode.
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

// Reports the desktop the window is on, or the first display without a window, and assumes 32 when
// SDL cannot tell.
int32_t SdlWindow::ColorDepth() {
    SDL_DisplayMode mode;
    int index = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (SDL_GetDesktopDisplayMode(index < 0 ? 0 : index, &mode) != 0) return 32;
    return SdlDesktopDepth(mode.format);
}

// For RGB555 this is max(15, 2 * 8) = 16, and for 24 colour bits in four bytes max(24, 4 * 8) =
// 32.
int32_t SdlDesktopDepth(uint32_t format) {
    // Significant bits would make a 15-bit desktop, which shows the frame as well as a 16-bit one, hold
    // the game.
    return std::max<int32_t>(SDL_BITSPERPIXEL(format), SDL_BYTESPERPIXEL(format) * 8);
}

// Undoes the full-screen layout: with scale 2 and offsets 320 and 60, the pointer at (640, 300) is
// (160, 120) on the virtual screen. Over the black border the result can be negative or beyond the
// screen size, as nothing is clamped. If the output size is unknown, the window coordinates are
// returned.
void SdlWindow::GetMousePos(int32_t& x, int32_t& y) {
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    x = mx;
    y = my;
    if (!window_ || !fullScreen_) return;
    int32_t w = 0, h = 0;
    if (OutputSize(w, h)) {
        const Layout l = CurrentLayout(w, h);
        x = (mx - l.OffsetX) / l.Scale;
        y = (my - l.OffsetY) / l.Scale;
    }
}

// The inverse of GetMousePos: virtual (160, 120) goes back to window position 320 + 320 = 640 and
// 60 + 240 = 300.
void SdlWindow::SetMousePos(int32_t x, int32_t y) {
    // Only a pointer that is over the window is moved; elsewhere it belongs to the user.
    if (!window_ || SDL_GetMouseFocus() != window_) return;
    int32_t wx = x, wy = y;
    int32_t w = 0, h = 0;
    if (fullScreen_ && OutputSize(w, h)) {
        const Layout l = CurrentLayout(w, h);
        wx = l.OffsetX + x * l.Scale;
        wy = l.OffsetY + y * l.Scale;
    }
    SDL_WarpMouseInWindow(window_, wx, wy);
}

// Releases in the destructor's order but also nulls the pointers, so it can be called twice and
// SetMode can open a new window afterwards. The caption and the chosen path are kept.
void SdlWindow::Close() {
    if (texture_) {
        SDL_DestroyTexture(texture_);
        texture_ = nullptr;
    }
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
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

// Coordinates are those of the output, not of the virtual screen. It returns 0 on failure and, on
// the surface path, outside the surface, which looks the same as a black pixel.
uint32_t SdlWindow::ReadPixel(int32_t x, int32_t y) {
    if (!window_) return 0;
    if (renderer_) {
        uint32_t pixel = 0;
        const SDL_Rect at{x, y, 1, 1};
        if (SDL_RenderReadPixels(renderer_, &at, SDL_PIXELFORMAT_RGB888, &pixel, 4) != 0) return 0;
        return pixel & 0xFFFFFF;
    }
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch +
                       x * s->format->BytesPerPixel;
    uint32_t raw = 0;
    // Copies just the bytes of one pixel, so formats narrower than 32 bits do not read past it;
    // SDL_GetRGB then undoes the surface's packing.
    std::memcpy(&raw, p, s->format->BytesPerPixel);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    uint8_t r = 0, g = 0, b = 0;
    SDL_GetRGB(raw, s->format, &r, &g, &b);
    return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

// Drops the success flag, so a failure shows as 0 by 0.
void SdlWindow::SurfaceSize(int32_t& width, int32_t& height) {
    OutputSize(width, height);
}
