/*
 * Draws palette pictures onto 16-bit RGB565 boards. A sheet holds 8-bit indices, an editable
 * palette and an RGB565 palette that UpdatePalette derives from it with tone, flash and brightness
 * applied. Most sheet drawing clips first, has PrepareSheet bring the sheet to the board's
 * brightness, then lets PrepareWriter choose a mode for templated pixel loops. Changes to pixels
 * or drawn colours give a sheet a new version, by which TSorvikSheetColours knows its converted
 * blocks are stale. Code that edits palette entries must call UpdatePalette before the change
 * shows.
 */
#include "engine/SorvikSheet.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <type_traits>
#include <utility>

#include "engine/HelperUtils.h"
#include "engine/SorvikBmp.h"
#include "engine/SorvikXyz.h"

namespace {

// Versions are unique over all sheets, so that one names a single state of a single sheet.
uint32_t NextSheetVersion() {
    static std::atomic<uint32_t> last{0};
    // Relaxed order is enough: only the uniqueness of the number matters, and no other data is
    // published through it. The first number handed out is 1.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

namespace {

// A full turn is 256 steps, so entry 64 is a quarter turn with sine 1. Angles then wrap with a
// plain mask.
struct TSineTables {
    double sine[256];
    double cosine[256];
    TSineTables() {
        for (int i = 0; i < 256; ++i) {
            sine[i] = std::sin(i * M_PI / 128);
            cosine[i] = std::cos(i * M_PI / 128);
        }
    }
};

const TSineTables& SineTables() {
    // Built on first use; the language guarantees a single initialisation even when threads race
    // to it.
    static const TSineTables tables;
    return tables;
}

// Saturating conversions: positions and steps come from game data and may be absurd.
// The bound leaves room to add and subtract board positions without overflow.
int64_t TruncTo64(double v) {
    constexpr double limit = 9007199254740992.0; // 2^53
    // Both limit tests are false for NaN, and converting NaN to an integer is undefined, so it is
    // caught first.
    if (std::isnan(v)) return 0;
    if (v >= limit) return static_cast<int64_t>(limit);
    if (v <= -limit) return -static_cast<int64_t>(limit);
    return static_cast<int64_t>(v);
}

// Clamps instead of wrapping, so a far-off position stays far off on the same side: 3000000000
// becomes 2147483647, not a negative number.
int32_t Narrow(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

int32_t Trunc32(double v) {
    return Narrow(TruncTo64(v));
}

// Round to nearest, ties to even.
int32_t Round32(double v) {
    // nearbyint follows the current rounding mode, which by default sends 2.5 to 2 and 3.5 to 4.
    return Narrow(TruncTo64(std::nearbyint(v)));
}

// Channels must already fit 5, 6 and 5 bits; a larger value would spill into its neighbour, as
// nothing is masked here.
uint16_t Pack565(int32_t r, int32_t g, int32_t b) {
    return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

// Channels of an RGB565 colour spread over 16-bit lanes (blue bits 0-15, green 16-31, red 32-47),
// each roomy enough for a channel times a weight of at most 257.
inline uint64_t Spread565(uint16_t c) {
    return (c & 0x1Fu) | (static_cast<uint64_t>(c & 0x7E0u) << 11) |
           (static_cast<uint64_t>(c & 0xF800u) << 21);
}

// Inverse of Spread565. The masks drop the fraction bits that a weighted sum shifted right by 8
// leaves below each channel.
inline uint16_t Gather565(uint64_t v) {
    return static_cast<uint16_t>((v & 0x1Fu) | ((v >> 11) & 0x7E0u) | ((v >> 21) & 0xF800u));
}

// What one draw call writes for a source index.
struct TPixelWriter {
    const uint16_t* palette;
    uint64_t weighted[256]; // spread palette colour x a, for blending
    uint32_t inverse = 0;   // 257 - a
};

enum TDrawMode { dmOpaque, dmTransparent, dmBlend, dmTransparentBlend };

TDrawMode PrepareWriter(const TSorvikSheet& sheet, TPixelWriter& w) {
    w.palette = sheet.Rgb565Palette();
    if (sheet.Opacity >= 255) return sheet.Transparent ? dmTransparent : dmOpaque;
    // A negative opacity would give weights beyond the 257 the blend is made of.
    uint32_t a = static_cast<uint32_t>(std::max(sheet.Opacity, 0)) + 1;
    for (int i = 0; i < 256; ++i)
        w.weighted[i] = Spread565(w.palette[i]) * a;
    w.inverse = 257 - a;
    return sheet.Transparent ? dmTransparentBlend : dmBlend;
}

// The mode is a template argument, so the tests on it vanish at compile time and the pixel loops
// carry only the work their mode needs. In the transparent modes index 0 leaves the target
// untouched.
template <TDrawMode M> inline void PutPixel(uint16_t* d, uint8_t i, const TPixelWriter& w) {
    if constexpr (M == dmTransparent || M == dmTransparentBlend) {
        if (i == 0) return;
    }
    if constexpr (M == dmOpaque || M == dmTransparent) {
        *d = w.palette[i];
    } else {
        *d = Gather565((w.weighted[i] + Spread565(*d) * w.inverse) >> 8);
    }
}

// The colours of four indices packed as they lie in memory, for one store.
inline uint64_t FourColours(const uint16_t* palette, uint32_t quad) {
    // The lowest byte of quad is the first pixel only on little-endian machines, and likewise the
    // lowest 16 bits of the result are stored first. Callers check the byte order before using
    // this.
    return uint64_t{palette[quad & 255]} | uint64_t{palette[(quad >> 8) & 255]} << 16 |
           uint64_t{palette[(quad >> 16) & 255]} << 32 | uint64_t{palette[quad >> 24]} << 48;
}

template <TDrawMode M> void CopyRow(uint16_t* d, const uint8_t* s, int32_t n, const TPixelWriter& w) {
    constexpr bool little = std::endian::native == std::endian::little;
    if constexpr (M == dmOpaque && little) {
        // Four indices in one load, their four colours in one store.
        int32_t x = 0;
        for (; x + 4 <= n; x += 4) {
            uint32_t quad;
            // memcpy allows the load from an address that is not a multiple of 4 and avoids
            // aliasing trouble; the 8-byte store below relies on the same.
            std::memcpy(&quad, s + x, 4);
            const uint64_t v = FourColours(w.palette, quad);
            std::memcpy(d + x, &v, 8);
        }
        for (; x < n; ++x)
            d[x] = w.palette[s[x]];
    } else if constexpr (M == dmTransparent) {
        // Runs of index 0 are common (sprite borders); skip them four at a time, and write four pixels
        // none of which is 0 at once.
        int32_t x = 0;
        for (; x + 4 <= n; x += 4) {
            uint32_t quad;
            std::memcpy(&quad, s + x, 4);
            if (quad == 0) continue;
            // The expression is nonzero exactly when some byte of quad is 0. For 0x05000102 the
            // subtraction borrows in the zero byte and sets its top bit, which ~quad keeps, so the
            // group falls through to the single tests. The zero test above needs no byte-order
            // check, but FourColours does.
            if (little && ((quad - 0x01010101u) & ~quad & 0x80808080u) == 0) {
                const uint64_t v = FourColours(w.palette, quad);
                std::memcpy(d + x, &v, 8);
                continue;
            }
            if (s[x]) d[x] = w.palette[s[x]];
            if (s[x + 1]) d[x + 1] = w.palette[s[x + 1]];
            if (s[x + 2]) d[x + 2] = w.palette[s[x + 2]];
            if (s[x + 3]) d[x + 3] = w.palette[s[x + 3]];
        }
        for (; x < n; ++x)
            if (s[x]) d[x] = w.palette[s[x]];
    } else {
        for (int32_t x = 0; x < n; ++x)
            PutPixel<M>(d + x, s[x], w);
    }
}

template <TDrawMode M>
void MappedRow(uint16_t* d, const uint8_t* s, const int32_t* columns, int32_t n, const TPixelWriter& w) {
    for (int32_t x = 0; x < n; ++x)
        PutPixel<M>(d + x, s[columns[x]], w);
}

// Strides count elements, not bytes: 16-bit pixels for dst, single indices for src. The mode is
// chosen once per row, which keeps the switch out of the pixel loop.
void DrawRows(TDrawMode mode, const TPixelWriter& w, uint16_t* dst, ptrdiff_t dstStride, const uint8_t* src,
              ptrdiff_t srcStride, int32_t width, int32_t height) {
    for (int32_t y = 0; y < height; ++y, dst += dstStride, src += srcStride) {
        switch (mode) {
        case dmOpaque:
            CopyRow<dmOpaque>(dst, src, width, w);
            break;
        case dmTransparent:
            CopyRow<dmTransparent>(dst, src, width, w);
            break;
        case dmBlend:
            CopyRow<dmBlend>(dst, src, width, w);
            break;
        case dmTransparentBlend:
            CopyRow<dmTransparentBlend>(dst, src, width, w);
            break;
        }
    }
}

void DrawMapped(TDrawMode mode, const TPixelWriter& w, uint16_t* dst, const uint8_t* src,
                const int32_t* columns, int32_t n) {
    switch (mode) {
    case dmOpaque:
        MappedRow<dmOpaque>(dst, src, columns, n, w);
        break;
    case dmTransparent:
        MappedRow<dmTransparent>(dst, src, columns, n, w);
        break;
    case dmBlend:
        MappedRow<dmBlend>(dst, src, columns, n, w);
        break;
    case dmTransparentBlend:
        MappedRow<dmTransparentBlend>(dst, src, columns, n, w);
        break;
    }
}

// Chooses the mode for a single pixel. RotateDraw and WaveDraw use it because they test every
// pixel against the source before writing it.
void DrawOne(TDrawMode mode, const TPixelWriter& w, uint16_t* d, uint8_t i) {
    switch (mode) {
    case dmOpaque:
        PutPixel<dmOpaque>(d, i, w);
        break;
    case dmTransparent:
        PutPixel<dmTransparent>(d, i, w);
        break;
    case dmBlend:
        PutPixel<dmBlend>(d, i, w);
        break;
    case dmTransparentBlend:
        PutPixel<dmTransparentBlend>(d, i, w);
        break;
    }
}

// Brightness percent applied to a channel of the given maximum.
int32_t Brighten(int32_t c, int32_t level, int32_t maximum) {
    if (level < 100) return level * c / 100;
    if (level > 100) return c + (level - 100) * (maximum - c) / 100;
    return c;
}

// Hue comes out in degrees from 0 up to 360, saturation and value on a 0 to 255 scale. Orange
// (255, 128, 0) gives v = 255, s = 255 and h = 60 * 128 / 255, about 30.1.
void RgbToHsv(int32_t r, int32_t g, int32_t b, double& h, double& s, double& v) {
    int32_t mx = std::max({r, g, b}), mn = std::min({r, g, b});
    v = mx;
    double delta = mx - mn;
    s = mx == 0 ? 0 : static_cast<double>(static_cast<int32_t>(delta * 255) / mx);
    // Saturation is 0 only when all three channels are equal; leaving here avoids dividing by a
    // zero delta.
    if (s == 0) {
        h = 0;
        return;
    }
    if (r == mx)
        h = 60 * ((g - b) / delta);
    else if (g == mx)
        h = 60 * (2 + (b - r) / delta);
    else
        h = 60 * (4 + (r - g) / delta);
    // Red as the largest channel with more blue than green gives a negative angle, which is moved
    // up by a full turn.
    if (h < 0) h += 360;
}

uint8_t RoundByte(double v) {
    return static_cast<uint8_t>(std::clamp(Round32(v), 0, 255));
}

// c is the spread between the largest and smallest channel, m the smallest, and k the rounded part
// of the spread reached within the 60-degree sector. Hue 30 with s = v = 255 gives m = 0, k = 128
// and the colour (255, 128, 0). The hue must lie from 0 to below 360, because outside the six
// sectors the result stays gray.
void HsvToRgb(double h, double s, double v, uint8_t& r, uint8_t& g, uint8_t& b) {
    double cr = v, cg = v, cb = v;
    if (s > 0) {
        double c = v * s / 255, m = v - c;
        double q = h / 60;
        double k = Round32((q - std::trunc(q)) * c);
        switch (static_cast<int>(std::trunc(q))) {
        case 0:
            cr = v, cg = m + k, cb = m;
            break;
        case 1:
            cr = v - k, cg = v, cb = m;
            break;
        case 2:
            cr = m, cg = v, cb = m + k;
            break;
        case 3:
            cr = m, cg = v - k, cb = v;
            break;
        case 4:
            cr = m + k, cg = m, cb = v;
            break;
        case 5:
            cr = v, cg = m, cb = v - k;
            break;
        default:
            break;
        }
    }
    r = RoundByte(cr);
    g = RoundByte(cg);
    b = RoundByte(cb);
}

// Holds only a pointer and a size. The registered bytes are not owned, so they must stay valid for
// as long as they can be looked up.
struct TResourceRef {
    const uint8_t* data;
    size_t size;
};

std::mutex& ResourceLock() {
    static std::mutex lock;
    return lock;
}

// Callers hold ResourceLock around each use of the table, including reads through an iterator. As
// a local static it also exists when another file registers resources during start-up.
std::map<std::pair<std::string, std::string>, TResourceRef>& Resources() {
    static std::map<std::pair<std::string, std::string>, TResourceRef> table;
    return table;
}

// Stops at the first pixel that fails. An empty rectangle passes any test. The rectangle is not
// clipped, so it must lie inside the sheet.
template <class TTest> bool EveryPixel(const TSorvikSheet& sheet, const TRect& r, TTest&& test) {
    for (int32_t y = r.Top; y < r.Bottom; ++y) {
        const uint8_t* row = sheet.GetScanLine(y);
        for (int32_t x = r.Left; x < r.Right; ++x)
            if (!test(row[x])) return false;
    }
    return true;
}

// A picture that fails to load leaves the sheet as it stands; the failure is raised only when asked.
template <class TLoad> void LoadOrRaise(bool raise, TLoad&& load) {
    try {
        load();
    } catch (const std::exception&) {
        // A bare throw passes on the original exception with its own type, not a sliced copy.
        if (raise) throw;
    }
}

} // namespace

double Sin256(int32_t angle) {
    // Masking wraps any angle into one turn, negative ones included: -64 becomes 192.
    return SineTables().sine[angle & 255];
}
double Cos256(int32_t angle) {
    return SineTables().cosine[angle & 255];
}

// The clipping helpers work in 64 bits so that wild positions cannot overflow.

void ClipSpan(int32_t& start, int32_t& length, int32_t limit) {
    int64_t s = start, n = length;
    if (s < 0) {
        n += s;
        s = 0;
    }
    if (s + n > limit) n = limit - s;
    start = Narrow(s);
    length = Narrow(n);
}

void ClipRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height, int32_t targetWidth,
              int32_t targetHeight) {
    ClipSpan(x, width, targetWidth);
    ClipSpan(y, height, targetHeight);
}

// Like ClipSpan, but cutting the front also moves the paired start by the same amount, so both
// spans still begin at matching pixels. A start of -3 paired with 10 becomes 0 paired with 13.
// Cutting the far end needs no such move.
void ClipSpanPair(int32_t& start, int32_t& paired, int32_t& length, int32_t limit) {
    int64_t s = start, p = paired, n = length;
    if (s < 0) {
        n += s;
        p -= s;
        s = 0;
    }
    if (s + n > limit) n = limit - s;
    start = Narrow(s);
    paired = Narrow(p);
    length = Narrow(n);
}

void ClipCopy(int32_t& dx, int32_t& dy, int32_t& sx, int32_t& sy, int32_t& width, int32_t& height,
              int32_t dstWidth, int32_t dstHeight, int32_t srcWidth, int32_t srcHeight) {
    // The source is clipped first and pushes the target start along, then the target is clipped
    // and pushes the source start. The second pass only shortens the span or moves its start
    // forward, so the source stays within its sheet.
    ClipSpanPair(sx, dx, width, srcWidth);
    ClipSpanPair(sy, dy, height, srcHeight);
    ClipSpanPair(dx, sx, width, dstWidth);
    ClipSpanPair(dy, sy, height, dstHeight);
}

// Clips one of two spans of different length and shortens the other in proportion. Start -20,
// length 100, paired start 0 and paired length 50 become start 0, length 80, paired start 10 and
// paired length 40. If nothing is left, the length ends at zero or below and the caller must give
// up.
void ClipScaledSpan(int32_t& start, int32_t& paired, int32_t& length, int32_t limit, int32_t& pairedLength) {
    int64_t s = start, p = paired, n = length, pn = pairedLength;
    if (s < 0) {
        int64_t newLength = n + s;
        if (newLength > 0) {
            pn = pn * newLength / n;
            p -= s * pn / newLength;
            s = 0;
        }
        n = newLength;
    }
    if (s + n > limit && n != 0) {
        int64_t newLength = limit - s;
        // Integer division could shrink the paired span to nothing although part of the first is
        // still visible, so at least one pixel is kept.
        pn = std::max<int64_t>(pn * newLength / n, 1);
        n = newLength;
    }
    start = Narrow(s);
    paired = Narrow(p);
    length = Narrow(n);
    pairedLength = Narrow(pn);
}

// ---- TSorvikColorControl

void TSorvikColorControl::Reset(bool rebuild) {
    // 100 percent is neutral for the three tones and for saturation, and a flash strength of 0
    // switches the flash off.
    SetTone(100, 100, 100, 100, 0, 0, 0, 0, rebuild);
}

void TSorvikColorControl::SetToneOnly(int32_t red, int32_t green, int32_t blue, int32_t saturation,
                                      bool rebuild) {
    SetTone(red, green, blue, saturation, flashRed_, flashGreen_, flashBlue_, strength_, rebuild);
}

void TSorvikColorControl::SetFlash(int32_t red, int32_t green, int32_t blue, int32_t strength, bool rebuild) {
    SetTone(red_, green_, blue_, saturation_, red, green, blue, strength, rebuild);
}

void TSorvikColorControl::SetTone(int32_t red, int32_t green, int32_t blue, int32_t saturation,
                                  int32_t flashRed, int32_t flashGreen, int32_t flashBlue, int32_t strength,
                                  bool rebuild) {
    // Rebuilding works through all 256 colours and makes a new version, so setting the same values
    // again costs nothing. Values changed with rebuild off show only after the next UpdatePalette.
    if (red == red_ && green == green_ && blue == blue_ && saturation == saturation_ &&
        flashRed == flashRed_ && flashGreen == flashGreen_ && flashBlue == flashBlue_ &&
        strength == strength_)
        return;
    red_ = red;
    green_ = green;
    blue_ = blue;
    saturation_ = saturation;
    flashRed_ = flashRed;
    flashGreen_ = flashGreen;
    flashBlue_ = flashBlue;
    strength_ = strength;
    if (rebuild && owner_) owner_->UpdatePalette();
}

// ---- TSorvikSheet

TSorvikSheet::TSorvikSheet() = default;

void TSorvikSheet::SetSize(int32_t width, int32_t height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // An unchanged size keeps the pixels as they are; callers who want them blank use Clear.
    if (width == width_ && height == height_) return;
    // Swapping with an empty vector really frees the old pixels before the new ones are allocated,
    // so large sheets are not held twice.
    std::vector<uint8_t>().swap(pixels_);
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    version_ = NextSheetVersion();
}

// Blanks pixels, palette and derived colours but keeps the size and the drawing settings.
void TSorvikSheet::Clear() {
    if (!pixels_.empty()) std::memset(pixels_.data(), 0, pixels_.size());
    static_assert(std::is_trivially_copyable_v<TPaletteEntry>);
    std::memset(static_cast<void*>(palette_), 0, sizeof palette_);
    std::memset(rgb565_, 0, sizeof rgb565_);
    version_ = NextSheetVersion();
}

void TSorvikSheet::FreePixels() {
    std::vector<uint8_t>().swap(pixels_);
    width_ = height_ = 0;
    version_ = NextSheetVersion();
}

// Changes only the source palette. The colours used for drawing follow at the next UpdatePalette,
// so many entries can be set for a single rebuild.
void TSorvikSheet::SetPaletteEntry(int index, uint8_t red, uint8_t green, uint8_t blue) {
    if (index < 0 || index > 255) return;
    palette_[index].peRed = red;
    palette_[index].peGreen = green;
    palette_[index].peBlue = blue;
}

// Rebuilds the drawing colours from the untouched source palette, so repeated calls do not pile up
// rounding. The order matters: saturation, then tone, then both flashes, and brightness last, so
// that a darkened board darkens the flash too.
void TSorvikSheet::UpdatePalette() {
    const TSorvikColorControl& c1 = FirstControl;
    const TSorvikColorControl& c2 = SecondControl;
    // Both controls are centred on 100, so their changes add: 120 and 70 give 90.
    const int32_t tr = Clamp(c1.Red() + c2.Red() - 100, 0, 200);
    const int32_t tg = Clamp(c1.Green() + c2.Green() - 100, 0, 200);
    const int32_t tb = Clamp(c1.Blue() + c2.Blue() - 100, 0, 200);
    const int32_t ts = Clamp(c1.Saturation() + c2.Saturation() - 100, 0, 200);
    // Strengths, flash colours and brightness held to their ranges keep every channel in its bits.
    const TSorvikColorControl* flashes[2] = {&c1, &c2};
    const int32_t level = Clamp(Brightness, 0, 200);

    for (int i = 0; i < 256; ++i) {
        int32_t r = palette_[i].peRed / 8, g = palette_[i].peGreen / 4, b = palette_[i].peBlue / 8;

        // Green has 6 bits and so runs at twice the scale, which makes its 3 weigh like 6 against
        // red's 3 and blue's 1. The gray is on the 5-bit scale: white gives (93 + 189 + 31) / 10 =
        // 31. Green uses 2 * gray below to return to its own scale.
        const int32_t gray = (3 * r + 3 * g + b) / 10;
        if (ts < 100) {
            r = (gray * (100 - ts) + r * ts) / 100;
            g = (2 * gray * (100 - ts) + g * ts) / 100;
            b = (gray * (100 - ts) + b * ts) / 100;
        } else if (ts > 100) {
            // Above 100 the channel moves away from gray, towards 3 * r - 2 * gray at 200. With r
            // = 20, gray = 10 and ts = 150 the result is (1000 + 2000) / 100 = 30. The clamp is
            // needed because this can leave the channel's range on either side.
            r = Clamp((r * (200 - ts) + (ts - 100) * (3 * r - 2 * gray)) / 100, 0, 31);
            g = Clamp((g * (200 - ts) + (ts - 100) * (3 * g - 4 * gray)) / 100, 0, 63);
            b = Clamp((b * (200 - ts) + (ts - 100) * (3 * b - 2 * gray)) / 100, 0, 31);
        }
        r = Brighten(r, tr, 31);
        g = Brighten(g, tg, 63);
        b = Brighten(b, tb, 31);

        for (const TSorvikColorControl* f : flashes) {
            const int32_t a = std::min(f->FlashStrength(), 32);
            if (a <= 0) continue;
            // Strength runs from 0 to 32, where 32 replaces the colour entirely. Strength 16 with
            // flash red 31 over r = 11 gives (496 + 176) / 32 = 21. Flash channels are all on a 0
            // to 31 scale, hence the doubling for green.
            r = (a * Clamp(f->FlashRed(), 0, 31) + (32 - a) * r) / 32;
            g = (a * 2 * Clamp(f->FlashGreen(), 0, 31) + (32 - a) * g) / 32;
            b = (a * Clamp(f->FlashBlue(), 0, 31) + (32 - a) * b) / 32;
        }

        r = Brighten(r, level, 31);
        g = Brighten(g, level, 63);
        b = Brighten(b, level, 31);
        rgb565_[i] = Pack565(r, g, b);
    }
    version_ = NextSheetVersion();
}

// Rewrites the source palette itself, so further calls add to the turn and the rounding of earlier
// ones remains. Index 0, the transparent one, keeps its colour.
void TSorvikSheet::RotateHue(int32_t degrees) {
    if (degrees == 0) return;
    for (int i = 1; i < 256; ++i) {
        TPaletteEntry& e = palette_[i];
        double h, s, v;
        RgbToHsv(e.peRed, e.peGreen, e.peBlue, h, s, v);
        // Rounding before the remainder matters: 359.7 becomes 360 and then 0, whereas 360 itself
        // would lie outside the sectors. Hue 30 turned by -90 gives -60 and then 300.
        int64_t rotated = static_cast<int64_t>(std::nearbyint(h + degrees)) % 360;
        // A negative hue would fall outside the six sectors and turn every colour gray.
        if (rotated < 0) rotated += 360;
        HsvToRgb(static_cast<double>(rotated), s, v, e.peRed, e.peGreen, e.peBlue);
    }
    UpdatePalette();
}

// Copies the part of the bitmap that starts at (x, y) into the sheet's top left corner. Sheet
// pixels the bitmap does not reach, and palette entries beyond its colour table, keep their
// values. The closing UpdatePalette also supplies the new version for the changed pixels.
void TSorvikSheet::LoadFromBitmap(const TBitmap& bitmap, int32_t x, int32_t y) {
    if (bitmap.BitsPerPixel() != 8) throw EInvalidGraphic("Inavlid image format");
    if (AutoSize) SetSize(bitmap.Width(), bitmap.Height());
    // Offsets come from data (a face index): computed wide so that extreme ones copy nothing.
    const int64_t columns = std::min<int64_t>(int64_t{bitmap.Width()} - x, width_);
    const int64_t rows = std::min<int64_t>(int64_t{bitmap.Height()} - y, height_);
    if (x >= 0 && y >= 0 && columns > 0) {
        for (int32_t i = 0; i < rows; ++i)
            std::memcpy(GetScanLine(i), bitmap.ScanLine(y + i) + x, static_cast<size_t>(columns));
    }
    const size_t n = std::min<size_t>(bitmap.ColorTable.size(), 256);
    for (size_t i = 0; i < n; ++i) {
        const TColorEntry& c = bitmap.ColorTable[i];
        palette_[i] = TPaletteEntry{c.red, c.green, c.blue, c.flags};
    }
    UpdatePalette();
}

void TSorvikSheet::LoadFromFileAt(const std::string& path, int32_t x, int32_t y, bool raise) {
    // Clearing comes first, so an empty path or a failed load leaves a blank sheet of the old
    // size, not the previous picture.
    Clear();
    if (path.empty()) return;
    LoadOrRaise(raise, [&] {
        TBitmap bitmap;
        LoadImageFile(bitmap, path);
        LoadFromBitmap(bitmap, x, y);
    });
}

void TSorvikSheet::LoadFromBitmapResource(const std::string& name, bool raise) {
    Clear();
    LoadOrRaise(raise, [&] {
        TMemoryStream stream(FindProgramResource("BITMAP", name));
        // An unknown name yields no bytes at all; it is reported here, before the bitmap reader
        // sees an empty stream.
        if (stream.Size() == 0) throw EInvalidGraphic("Invalid Bitmap Image.");
        TBitmap bitmap;
        ReadBmp(bitmap, stream);
        LoadFromBitmap(bitmap, 0, 0);
    });
}

void TSorvikSheet::LoadFromXyzResource(const std::string& name, bool raise) {
    Clear();
    LoadOrRaise(raise, [&] {
        TMemoryStream stream(FindProgramResource("XYZ", name));
        TBitmap bitmap;
        ReadXyz(bitmap, stream);
        LoadFromBitmap(bitmap, 0, 0);
    });
}

void TSorvikSheet::Mirror() {
    for (int32_t y = 0; y < height_; ++y)
        std::reverse(GetScanLine(y), GetScanLine(y) + width_);
    version_ = NextSheetVersion();
}

// Compares indices, not colours, so two indices of the same colour still differ. Rectangles of
// different size are unequal; neither is clipped, so both must lie inside the sheet.
bool TSorvikSheet::SameArea(const TRect& a, const TRect& b) const {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int32_t i = 0; i < a.Height(); ++i) {
        if (std::memcmp(GetScanLine(a.Top + i) + a.Left, GetScanLine(b.Top + i) + b.Left,
                        static_cast<size_t>(std::max(a.Width(), 0))) != 0)
            return false;
    }
    return true;
}

// Index 0 counts as clear whether or not the sheet is drawn as transparent.
bool TSorvikSheet::IsAreaClear(const TRect& r) const {
    return EveryPixel(*this, r, [](uint8_t i) { return i == 0; });
}

bool TSorvikSheet::IsAreaSolid(const TRect& r) const {
    return EveryPixel(*this, r, [](uint8_t i) { return i != 0; });
}

void TSorvikSheet::FillRect(const TRect& r, uint8_t index) {
    int32_t x = r.Left, y = r.Top, w = r.Width(), h = r.Height();
    ClipRect(x, y, w, h, width_, height_);
    if (w <= 0 || h <= 0) return;
    for (int32_t i = 0; i < h; ++i)
        std::memset(GetScanLine(y + i) + x, index, static_cast<size_t>(w));
    version_ = NextSheetVersion();
}

void TSorvikSheet::CopyFrom(int32_t x, int32_t y, const TRect& source, const TSorvikSheet& sheet) {
    int32_t sx = source.Left, sy = source.Top, w = source.Width(), h = source.Height();
    ClipCopy(x, y, sx, sy, w, h, width_, height_, sheet.width_, sheet.height_);
    if (w <= 0 || h <= 0) return;
    for (int32_t i = 0; i < h; ++i) {
        uint8_t* d = GetScanLine(y + i) + x;
        const uint8_t* s = sheet.GetScanLine(sy + i) + sx;
        // The source's flag decides: its index 0 leaves this sheet's pixels alone. Only indices
        // are copied, so they take on the colours of this sheet's palette.
        if (sheet.Transparent) {
            for (int32_t j = 0; j < w; ++j)
                if (s[j]) d[j] = s[j];
        } else {
            // memmove, because a sheet may copy from itself and the two spans of a row may then
            // overlap.
            std::memmove(d, s, static_cast<size_t>(w));
        }
    }
    version_ = NextSheetVersion();
}

// ---- TSorvikSheetColours

void TSorvikSheetColours::Prepare(const TSorvikSheet& sheet, const TRect& r) {
    if (&sheet != sheet_ || sheet.Version() != version_ || sheet.Width() != width_ ||
        sheet.Height() != height_) {
        sheet_ = &sheet;
        version_ = sheet.Version();
        if (sheet.Width() != width_ || sheet.Height() != height_) {
            width_ = sheet.Width();
            height_ = sheet.Height();
            colours_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
            // Rounded up, so a partial block at the right edge has an entry of its own.
            columns_ = (width_ + kBlock - 1) / kBlock;
            blocks_.assign(
                static_cast<size_t>(columns_) * static_cast<size_t>((height_ + kBlock - 1) / kBlock), 0);
        }
        // Every block converted before is stale now.
        ++stamp_;
    }
    const uint16_t* palette = sheet.Rgb565Palette();
    for (int32_t by = r.Top / kBlock; by <= (r.Bottom - 1) / kBlock; ++by)
        for (int32_t bx = r.Left / kBlock; bx <= (r.Right - 1) / kBlock; ++bx) {
            uint32_t& block =
                blocks_[static_cast<size_t>(by) * static_cast<size_t>(columns_) + static_cast<size_t>(bx)];
            if (block == stamp_) continue;
            block = stamp_;
            // Blocks at the right and bottom edges may be cut short by the sheet's size.
            const int32_t x0 = bx * kBlock, n = std::min(kBlock, width_ - x0);
            for (int32_t y = by * kBlock; y < std::min(by * kBlock + kBlock, height_); ++y) {
                const uint8_t* s = sheet.GetScanLine(y) + x0;
                uint16_t* d = colours_.data() + static_cast<ptrdiff_t>(y) * width_ + x0;
                for (int32_t x = 0; x < n; ++x)
                    d[x] = palette[s[x]];
            }
        }
}

// ---- TSorvikBoard

void TSorvikBoard::SetSize(int32_t width, int32_t height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width != width_ || height != height_) {
        std::vector<uint16_t>().swap(bits_);
        width_ = width;
        height_ = height;
        bits_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        stride_ = height < 2 ? 0 : width;
    }
    // Runs even when the size is unchanged, so the board is black after every call.
    Clear();
}

void TSorvikBoard::Clear() {
    std::fill(bits_.begin(), bits_.end(), 0);
}

void TSorvikBoard::FillRect(const TRect& r, uint8_t red, uint8_t green, uint8_t blue) {
    // This colour does not pass through a sheet's palette, so the board's brightness is applied
    // here, on 8 bits before the channels are cut down. Red 200 at level 50 becomes 100, stored as
    // 12.
    const int32_t level = Clamp(brightness_, 0, 200);
    const uint16_t c = Pack565(Brighten(red, level, 255) >> 3, Brighten(green, level, 255) >> 2,
                               Brighten(blue, level, 255) >> 3);
    int32_t x = r.Left, y = r.Top, w = r.Width(), h = r.Height();
    ClipRect(x, y, w, h, width_, height_);
    if (w <= 0 || h <= 0) return;
    for (int32_t i = 0; i < h; ++i)
        std::fill_n(GetScanLine(y + i) + x, w, c);
}

// Stretches the whole board over dest by picking the nearest lower source pixel. Only the part
// inside the target is visited, but positions are still measured from dest's own corner, so a
// clipped picture does not shift. dstStride counts pixels.
void TSorvikBoard::PaintTo(uint16_t* dst, int32_t dstWidth, int32_t dstHeight, int32_t dstStride,
                           const TRect& dest) const {
    const int32_t dw = dest.Width(), dh = dest.Height();
    if (dw <= 0 || dh <= 0 || width_ == 0 || height_ == 0) return;
    const int32_t x0 = std::max(dest.Left, 0), x1 = std::min(dest.Right, dstWidth);
    const int32_t y0 = std::max(dest.Top, 0), y1 = std::min(dest.Bottom, dstHeight);
    if (x1 <= x0 || y1 <= y0) return;
    std::vector<int32_t> columns(static_cast<size_t>(x1 - x0));
    for (int32_t x = x0; x < x1; ++x)
        columns[static_cast<size_t>(x - x0)] = static_cast<int32_t>(int64_t{x - dest.Left} * width_ / dw);
    for (int32_t y = y0; y < y1; ++y) {
        const uint16_t* s = GetScanLine(static_cast<int32_t>(int64_t{y - dest.Top} * height_ / dh));
        uint16_t* d = dst + static_cast<ptrdiff_t>(y) * dstStride + x0;
        for (size_t i = 0; i < columns.size(); ++i)
            d[i] = s[columns[i]];
    }
}

void TSorvikBoard::CopyFrom(int32_t x, int32_t y, const TRect& source, const TSorvikBoard& board) {
    int32_t sx = source.Left, sy = source.Top, w = source.Width(), h = source.Height();
    ClipCopy(x, y, sx, sy, w, h, width_, height_, board.width_, board.height_);
    if (w <= 0 || h <= 0) return;
    for (int32_t i = 0; i < h; ++i)
        std::memmove(GetScanLine(y + i) + x, board.GetScanLine(sy + i) + sx, static_cast<size_t>(w) * 2);
}

// The sheet remembers the brightness its colours were made for, so the rebuild happens only on a
// change. It must run before PrepareWriter or TSorvikSheetColours::Prepare, which read the
// finished colours. Drawing one sheet on boards of different brightness in turn rebuilds it each
// time.
void TSorvikBoard::PrepareSheet(TSorvikSheet& sheet) const {
    if (sheet.Brightness != brightness_) {
        sheet.Brightness = brightness_;
        sheet.UpdatePalette();
    }
}

void TSorvikBoard::Draw(int32_t x, int32_t y, TSorvikSheet& sheet, const TRect& source) {
    int32_t sx = source.Left, sy = source.Top, w = source.Width(), h = source.Height();
    ClipCopy(x, y, sx, sy, w, h, width_, height_, sheet.Width(), sheet.Height());
    if (w <= 0 || h <= 0) return;
    PrepareSheet(sheet);
    TPixelWriter writer;
    const TDrawMode mode = PrepareWriter(sheet, writer);
    DrawRows(mode, writer, GetScanLine(y) + x, width_, sheet.GetScanLine(sy) + sx, sheet.Width(), w, h);
}

void TSorvikBoard::DrawColours(int32_t x, int32_t y, TSorvikSheet& sheet, TSorvikSheetColours& colours,
                               const TRect& source) {
    int32_t sx = source.Left, sy = source.Top, w = source.Width(), h = source.Height();
    ClipCopy(x, y, sx, sy, w, h, width_, height_, sheet.Width(), sheet.Height());
    if (w <= 0 || h <= 0) return;
    PrepareSheet(sheet);
    // A blend needs weighted colours and the pixel underneath, which the converted copy cannot
    // supply, so translucent sheets take the same path as Draw.
    if (sheet.Opacity < 255) {
        TPixelWriter writer;
        const TDrawMode mode = PrepareWriter(sheet, writer);
        DrawRows(mode, writer, GetScanLine(y) + x, width_, sheet.GetScanLine(sy) + sx, sheet.Width(), w, h);
        return;
    }
    // PrepareSheet above may have given the sheet a new version; calling Prepare after it makes
    // the converted blocks follow a change of brightness.
    colours.Prepare(sheet, Bounds(sx, sy, w, h));
    for (int32_t i = 0; i < h; ++i) {
        uint16_t* d = GetScanLine(y + i) + x;
        const uint16_t* c = colours.Row(sy + i) + sx;
        if (!sheet.Transparent) {
            std::memcpy(d, c, static_cast<size_t>(w) * sizeof(uint16_t));
            continue;
        }
        const uint8_t* s = sheet.GetScanLine(sy + i) + sx;
        int32_t j = 0;
#if defined(__SSE2__)
        // Index 0 keeps what the board shows.
        for (; j + 8 <= w; j += 8) {
            const __m128i zero =
                _mm_cmpeq_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + j)), _mm_setzero_si128());
            // Pairing each mask byte with itself widens it to 16 bits, so eight index tests become
            // masks for eight pixels.
            const __m128i keep = _mm_unpacklo_epi8(zero, zero);
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
            const __m128i colour = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + j));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j),
                             _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, colour)));
        }
#endif
        for (; j < w; ++j)
            if (s[j]) d[j] = c[j];
    }
}

void TSorvikBoard::StretchDraw(const TRect& dest, TSorvikSheet& sheet, const TRect& source) {
    // Equal sizes need no sampling, so the faster row copy does the work.
    if (dest.Width() == source.Width() && dest.Height() == source.Height()) {
        Draw(dest.Left, dest.Top, sheet, source);
        return;
    }
    // The sampling divides by both sizes.
    if (dest.Width() <= 0 || dest.Height() <= 0 || source.Width() <= 0 || source.Height() <= 0) return;
    int32_t sx = source.Left, sy = source.Top, sw = source.Width(), sh = source.Height();
    int32_t dx = dest.Left, dy = dest.Top, dw = dest.Width(), dh = dest.Height();
    // Both source axes are clipped before the target axes, each shortening its partner in
    // proportion. The result only limits which target pixels are visited; what they show is worked
    // out from the unclipped rectangles below.
    ClipScaledSpan(sx, dx, sw, sheet.Width(), dw);
    ClipScaledSpan(sy, dy, sh, sheet.Height(), dh);
    ClipScaledSpan(dx, sx, dw, width_, sw);
    ClipScaledSpan(dy, sy, dh, height_, sh);
    if (sw < 0 || sh == 0 || dw <= 0 || dh <= 0) return;

    // Mappings against the unclipped rectangles; a mapping that leaves the sheet (a source rectangle
    // reaching outside it) trims the drawn span, which stays contiguous as the mapping is monotonic.
    auto map = [](int32_t from, int32_t count, int32_t origin, int32_t srcStart, int32_t srcLen,
                  int32_t dstLen, int32_t limit, std::vector<int32_t>& out, int32_t& first) {
        out.clear();
        first = from;
        for (int32_t i = 0; i < count; ++i) {
            // Doubling 10 source columns to 20 makes target offset 5 show source column 2.
            // Measuring from the unclipped origin keeps the sampling steady while a picture slides
            // over the board's edge.
            const int64_t v = srcStart + (int64_t{from + i} - origin) * srcLen / dstLen;
            if (v < 0) {
                if (out.empty()) {
                    // Positions before the sheet push the start of the drawn span along, so entry
                    // 0 of the table belongs to pixel first.
                    first = from + i + 1;
                    continue;
                }
                break;
            }
            if (v >= limit) break;
            out.push_back(static_cast<int32_t>(v));
        }
    };
    std::vector<int32_t> columns, rows;
    int32_t firstX, firstY;
    map(dx, dw, dest.Left, source.Left, source.Width(), dest.Width(), sheet.Width(), columns, firstX);
    map(dy, dh, dest.Top, source.Top, source.Height(), dest.Height(), sheet.Height(), rows, firstY);
    if (columns.empty() || rows.empty()) return;

    PrepareSheet(sheet);
    TPixelWriter writer;
    const TDrawMode mode = PrepareWriter(sheet, writer);
    for (size_t j = 0; j < rows.size(); ++j) {
        DrawMapped(mode, writer, GetScanLine(firstY + static_cast<int32_t>(j)) + firstX,
                   sheet.GetScanLine(rows[j]), columns.data(), static_cast<int32_t>(columns.size()));
    }
}

// Centres the picture on (x, y), with the half sizes given before zooming.
void TSorvikBoard::ZoomDraw(double x, double y, TSorvikSheet& sheet, const TRect& source, double halfWidth,
                            double halfHeight, double zoom) {
    const int32_t left = Round32(x - zoom * halfWidth), top = Round32(y - zoom * halfHeight);
    // At zoom 1 the size comes from the source rectangle and the half sizes only place the corner,
    // so rounding the two edges separately cannot stretch the picture by a pixel.
    if (zoom == 1.0) {
        Draw(left, top, sheet, source);
        return;
    }
    StretchDraw(Rect(left, top, Round32(x + zoom * halfWidth), Round32(y + zoom * halfHeight)), sheet,
                source);
}

// Turns the source around its pivot, which lands on (x, y). The four turned corners give the area
// to visit, and every board pixel in it is mapped back into the source, so enlarging leaves no
// holes.
void TSorvikBoard::RotateDraw(double x, double y, TSorvikSheet& sheet, const TRect& source, double pivotX,
                              double pivotY, uint8_t angle, double zoom) {
    // Written as a negation so that NaN is turned away along with zero and negative values.
    if (!(zoom > 0)) return;
    PrepareSheet(sheet);
    const double s = Sin256(angle), c = Cos256(angle);
    const double w = source.Width(), h = source.Height();
    const int64_t x0 = TruncTo64(x - zoom * (pivotX * c - pivotY * s));
    const int64_t y0 = TruncTo64(y - zoom * (pivotX * s + pivotY * c));
    const int64_t x1 = TruncTo64(w * c * zoom + x0), y1 = TruncTo64(w * s * zoom + y0);
    const int64_t x2 = TruncTo64(x0 - h * s * zoom), y2 = TruncTo64(h * c * zoom + y0);
    const int64_t x3 = TruncTo64(w * c * zoom + x2), y3 = TruncTo64(w * s * zoom + y2);
    const int64_t left = std::max<int64_t>(std::min({x0, x1, x2, x3}), 0);
    const int64_t top = std::max<int64_t>(std::min({y0, y1, y2, y3}), 0);
    const int64_t right = std::min<int64_t>(std::max({x0, x1, x2, x3}), width_);
    const int64_t bottom = std::min<int64_t>(std::max({y0, y1, y2, y3}), height_);
    if (bottom - 1 < top || right <= left) return;

    // Steps wrap like the 32-bit fixed-point registers they stand for.
    const uint32_t du = static_cast<uint32_t>(TruncTo64(65536 * c / zoom));
    const uint32_t dv = static_cast<uint32_t>(TruncTo64(-65536 * s / zoom));
    // The source rectangle as far as it lies inside the sheet.
    const uint32_t sl = static_cast<uint32_t>(std::max(source.Left, 0));
    const uint32_t sr = static_cast<uint32_t>(std::clamp(source.Right, 0, sheet.Width()));
    const uint32_t st = static_cast<uint32_t>(std::max(source.Top, 0));
    const uint32_t sb = static_cast<uint32_t>(std::clamp(source.Bottom, 0, sheet.Height()));

    TPixelWriter writer;
    const TDrawMode mode = PrepareWriter(sheet, writer);
    for (int64_t row = top; row < bottom; ++row) {
        const double ox = static_cast<double>(left) - x, oy = static_cast<double>(row) - y;
        // The start is computed afresh for every row, so errors of the truncated steps build up
        // only along one row.
        uint32_t u =
            static_cast<uint32_t>(TruncTo64(((ox * c + oy * s) / zoom + source.Left + pivotX) * 65536));
        uint32_t v =
            static_cast<uint32_t>(TruncTo64(((-ox * s + oy * c) / zoom + source.Top + pivotY) * 65536));
        uint16_t* d = GetScanLine(static_cast<int32_t>(row));
        for (int64_t col = left; col < right; ++col, u += du, v += dv) {
            const uint32_t sc = u >> 16, sr0 = v >> 16;
            // Positions are unsigned, so one pixel left of the sheet reads as 65535 and fails the
            // upper test on sheets up to that width.
            if (sc >= sl && sc < sr && sr0 >= st && sr0 < sb)
                DrawOne(mode, writer, d + col, sheet.GetScanLine(static_cast<int32_t>(sr0))[sc]);
        }
    }
}

// Draws the picture centred on (x, y) with each row shifted sideways along a sine. phase moves the
// wave by 256ths of a turn, amplitude is in unzoomed pixels and period counts source rows.
void TSorvikBoard::WaveDraw(int32_t x, int32_t y, TSorvikSheet& sheet, const TRect& source, int32_t halfWidth,
                            int32_t halfHeight, int32_t amplitude, int32_t period, uint8_t phase,
                            double zoom) {
    const int64_t hw = TruncTo64(halfWidth * zoom), hh = TruncTo64(halfHeight * zoom);
    const int64_t L = x - hw, T = y - hh, R = x + hw, B = y + hh;
    const int32_t drawnWidth = Trunc32(source.Width() * zoom);
    int32_t drawnHeight = Trunc32(source.Height() * zoom);
    if (R <= L || B <= T || period <= 0) return;
    int32_t srcTop = source.Top, srcHeight = source.Height(), top = Narrow(T);
    ClipScaledSpan(srcTop, top, srcHeight, sheet.Height(), drawnHeight);
    ClipScaledSpan(top, srcTop, drawnHeight, height_, srcHeight);
    if (srcHeight <= 0 || drawnHeight <= 0 || drawnWidth <= 0) return;

    // Shifts first: they bound the columns any row can show, so the column table stays small
    // however wide the zoomed picture is.
    const int32_t rowsDrawn = drawnHeight;
    std::vector<int64_t> shifts(static_cast<size_t>(rowsDrawn));
    int64_t firstI = drawnWidth, lastI = 0;
    for (int32_t j = 0; j < rowsDrawn; ++j) {
        // With period 16 and 32 source rows drawn as 64, row 8 gives 32 * 8 * 256 / 64 = 1024,
        // divided by 16 is 64: a quarter wave after 4 source rows.
        const int64_t index = phase + (int64_t{srcHeight} * j * 256 / drawnHeight) / period;
        const int64_t shift = TruncTo64(zoom * (amplitude * Sin256(static_cast<int32_t>(index & 255))));
        shifts[static_cast<size_t>(j)] = shift;
        // -L - shift is the first picture column that reaches board column 0 in this row. firstI
        // and lastI gather the widest range over all rows.
        firstI = std::min(firstI, std::max<int64_t>(0, -L - shift));
        lastI = std::max(lastI, std::min<int64_t>(drawnWidth, width_ - L - shift));
    }
    if (lastI <= firstI) return;

    const int64_t span = R - L;
    auto column = [&](int64_t i) -> int32_t {
        // The cap covers a drawn width beyond the span: 33 source columns with half width 16 at
        // zoom 1 give a span of 32, and column 32 would map to 33 instead of the last column, 32.
        // Columns outside the sheet come back as -1 and are not drawn.
        const int64_t c = source.Left + std::min<int64_t>(source.Width() - 1, source.Width() * i / span);
        return c >= 0 && c < sheet.Width() ? static_cast<int32_t>(c) : -1;
    };
    // Rows shifted far apart (a huge amplitude) would make one table over all of them huge; their
    // columns are then worked out one by one.
    const bool tabulate = lastI - firstI <= 4 * int64_t{width_} + 64;
    std::vector<int32_t> columns;
    if (tabulate) {
        columns.resize(static_cast<size_t>(lastI - firstI));
        for (int64_t i = firstI; i < lastI; ++i)
            columns[static_cast<size_t>(i - firstI)] = column(i);
    }

    PrepareSheet(sheet);
    TPixelWriter writer;
    const TDrawMode mode = PrepareWriter(sheet, writer);
    for (int32_t j = 0; j < rowsDrawn; ++j) {
        const int64_t srcRow =
            srcTop + std::min<int64_t>(srcHeight - 1, int64_t{source.Height()} * (j + top - T) / (B - T) +
                                                          source.Top - srcTop);
        if (srcRow < 0 || srcRow >= sheet.Height()) continue;
        const int64_t shift = shifts[static_cast<size_t>(j)];
        const int64_t i0 = std::max<int64_t>(0, -L - shift),
                      i1 = std::min<int64_t>(drawnWidth, width_ - L - shift);
        const uint8_t* s = sheet.GetScanLine(static_cast<int32_t>(srcRow));
        uint16_t* d = GetScanLine(top + j);
        for (int64_t i = i0; i < i1; ++i) {
            const int32_t c = tabulate ? columns[static_cast<size_t>(i - firstI)] : column(i);
            // i0 and i1 keep L + shift + i between 0 and width_, so only the source column needs a
            // test here.
            if (c >= 0) DrawOne(mode, writer, d + (L + shift + i), s[c]);
        }
    }
}

void RegisterProgramResource(const std::string& type, const std::string& name, const uint8_t* data,
                             size_t size) {
    std::lock_guard<std::mutex> guard(ResourceLock());
    // A second registration under the same type and name replaces the first. The bytes are not
    // copied.
    Resources()[{type, name}] = TResourceRef{data, size};
}

std::vector<uint8_t> FindProgramResource(const std::string& type, const std::string& name) {
    // This picture is answered before the table is consulted, so a registered resource of that
    // type and name is not used.
    if (type == "XYZ" && name == "LOGO1") return Logo1Image();
    std::lock_guard<std::mutex> guard(ResourceLock());
    auto it = Resources().find({type, name});
    if (it == Resources().end()) return {};
    // The bytes are copied while the lock is held, so the caller's copy does not depend on later
    // registrations. An unknown name gives an empty vector, not an exception.
    return std::vector<uint8_t>(it->second.data, it->second.data + it->second.size);
}
