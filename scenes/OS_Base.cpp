/*
 * Runs fades, flashes and screen changes as nested loops that return only when the effect is over.
 * ShowScreen and EraseScreen fill the two snapshot boards, then RunTransition picks an effect by
 * type number and builds its frames from them, while the fades and the flash call the scene's own
 * Draw instead. The snapshots must therefore be filled before a transition that reads them.
 * Display brightness carries over between calls: an erase leaves it at 0, and a following show of
 * type 0 sees that and fades in. The pixel loops rely on 320 x 240 boards with 16-bit 5-6-5
 * pixels.
 */
#include "scenes/OS_Base.h"

#include <algorithm>
#include <random>
#include <vector>

#include "engine/MultiInput.h"
#include "engine/SorvikDraw.h"

std::function<int32_t(int32_t)> TOrvScene::RandomHook;
std::function<bool(int32_t&, int32_t&)> TOrvScene::ZoomFocusHook;

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;

// A clipped copy of the source rectangle (sx, sy, w, h) of src to (dx, dy) of dst.
void Copy(TSorvikBoard& dst, int32_t dx, int32_t dy, const TSorvikBoard& src, int32_t sx, int32_t sy,
          int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return;
    dst.CopyFrom(dx, dy, Bounds(sx, sy, w, h), src);
}

// Rows y0..y1 (inclusive) of src to the same place.
void CopyRows(TSorvikBoard& dst, const TSorvikBoard& src, int32_t y0, int32_t y1) {
    Copy(dst, 0, y0, src, 0, y0, kWidth, y1 - y0 + 1);
}

void CopyColumns(TSorvikBoard& dst, const TSorvikBoard& src, int32_t x0, int32_t x1) {
    Copy(dst, x0, 0, src, x0, 0, x1 - x0 + 1, kHeight);
}

void CopyWhole(TSorvikBoard& dst, int32_t dx, int32_t dy, const TSorvikBoard& src) {
    Copy(dst, dx, dy, src, 0, 0, src.Width(), src.Height());
}

// Nearest-neighbour stretch of (sx, sy, sw, sh) of src over the whole of dst; an empty source draws nothing.
void StretchWhole(TSorvikBoard& dst, const TSorvikBoard& src, int32_t sx, int32_t sy, int32_t sw,
                  int32_t sh) {
    if (sw <= 0 || sh <= 0) return;
    const int32_t dw = dst.Width(), dh = dst.Height();
    // The column map is the same for each row, so it is worked out once. With sw = 8 and dw = 320,
    // x * 8 / 320 gives 40 neighbouring pixels the same source column.
    std::vector<int32_t> columns(dw);
    for (int32_t x = 0; x < dw; ++x)
        columns[x] = std::clamp(sx + x * sw / dw, 0, src.Width() - 1);
    for (int32_t y = 0; y < dh; ++y) {
        const uint16_t* s = src.GetScanLine(std::clamp(sy + y * sh / dh, 0, src.Height() - 1));
        uint16_t* d = dst.GetScanLine(y);
        for (int32_t x = 0; x < dw; ++x)
            d[x] = s[columns[x]];
    }
}

// If hi lies below lo the result is lo, where std::clamp would be undefined.
void Clamp(int32_t& v, int32_t lo, int32_t hi) {
    v = std::max(lo, std::min(v, hi));
}

} // namespace

TOrvScene::TOrvScene() {
    oldScreen_.SetSize(kWidth, kHeight);
    newScreen_.SetSize(kWidth, kHeight);
}

void TOrvScene::Reset() {
    oldScreen_.Clear();
    newScreen_.Clear();
}

int32_t TOrvScene::Random(int32_t n) {
    if (n <= 0) return 0;
    // Blocks uses the result as an array index without a check, so a hook has to keep within 0 to
    // n - 1.
    if (RandomHook) return RandomHook(n);
    // Default-seeded, so without a hook the sequence is the same in each run of the program.
    static std::minstd_rand generator;
    return static_cast<int32_t>(generator() % static_cast<uint32_t>(n));
}

TSorvikBoard& TOrvScene::Display() {
    return *GameDisplay->Board();
}
// Lag counts from half of the display's own limit, so effects begin to drop pictures before that
// limit is reached.
bool TOrvScene::Lagging() const {
    return GameDisplay->GetLag() >= GameDisplay->MaxLag() / 2;
}
void TOrvScene::Present() {
    GameDisplay->Present();
}
void TOrvScene::WaitFrame() {
    GameDisplay->WaitFrame();
}

void TOrvScene::Flush() {
    if (GameInput) GameInput->Flush();
}

// A lagging frame loses only its picture, not its wait, so an effect takes the same number of
// steps either way.
void TOrvScene::DrawFrame() {
    if (!Lagging()) {
        Draw();
        Present();
    }
    WaitFrame();
}

void TOrvScene::FadeIn(double step) {
    if (!GameDisplay->Board()) return;
    // The running value is a double because brightness holds whole numbers: a step of 2.5 from 0
    // gives 2, 5, 7, 10, and a step below 1 still gets there.
    double a = Display().Brightness();
    // A step of 0 would never arrive.
    if (step <= 0 && Display().Brightness() < 100) Display().SetBrightness(100);
    while (Display().Brightness() < 100) {
        a += step;
        Display().SetBrightness(std::min(static_cast<int32_t>(a), 100));
        DrawFrame();
    }
    // The last frame of the loop may have been dropped for lag, so the final picture is drawn and
    // presented without asking.
    Draw();
    Present();
    Flush();
}

void TOrvScene::FadeOut(double step) {
    if (!GameDisplay->Board()) return;
    double a = Display().Brightness();
    if (step <= 0 && Display().Brightness() > 0) Display().SetBrightness(0);
    while (Display().Brightness() > 0) {
        a -= step;
        // The last step can overshoot: from 100 by 3 the values run 97, 94 and so on to 1, then
        // -2, which is held at 0.
        Display().SetBrightness(std::max(static_cast<int32_t>(a), 0));
        DrawFrame();
    }
    Draw();
    Present();
    Flush();
}

void TOrvScene::CrossFade() {
    for (int32_t i = 0; i <= 40; ++i) {
        if (!Lagging()) {
            // Trunc(i x 6.4) in integers.
            const uint32_t f = static_cast<uint32_t>(i * 32 / 5);
            // The weights add up to 257, which makes both ends exact after the shift by 8: step 0
            // (256 and 1) gives the old pixel and step 40 (0 and 257) the new one. A full channel
            // cannot overflow, as 63 * 257 >> 8 is still 63.
            const uint32_t wo = 256 - f, wn = f + 1;
            TSorvikBoard& d = Display();
            for (int32_t y = 0; y < kHeight; ++y) {
                const uint16_t* o = oldScreen_.GetScanLine(y);
                const uint16_t* n = newScreen_.GetScanLine(y);
                uint16_t* p = d.GetScanLine(y);
                for (int32_t x = 0; x < kWidth; ++x) {
                    const uint32_t a = o[x], b = n[x];
                    const uint32_t r = (((a >> 11) & 31) * wo + ((b >> 11) & 31) * wn) >> 8;
                    const uint32_t g = (((a >> 5) & 63) * wo + ((b >> 5) & 63) * wn) >> 8;
                    const uint32_t bl = ((a & 31) * wo + (b & 31) * wn) >> 8;
                    p[x] = static_cast<uint16_t>((r << 11) | (g << 5) | bl);
                }
            }
            Present();
        }
        WaitFrame();
    }
    Flush();
}

void TOrvScene::DrawMosaic(const TSorvikBoard& board, int32_t size) {
    // Keeps the divisions below from dividing by zero. Size 1 gives offset 0 and copies the board
    // unchanged, which is how a show ends and an erase begins.
    const int32_t n = std::max(size, 1);
    // A random offset on each call makes the grid jump from frame to frame. With n = 8 and o = 4,
    // pixels 0 to 3 take column 0 (clamped from -4) and pixels 4 to 11 take column 4.
    const int32_t o = Random(n) + n / 2;
    TSorvikBoard& d = Display();
    std::vector<int32_t> columns(kWidth);
    for (int32_t x = 0; x < kWidth; ++x)
        columns[x] = std::clamp(n * ((x + o) / n) - n / 2, 0, kWidth - 1);
    for (int32_t y = 0; y < kHeight; ++y) {
        const uint16_t* s = board.GetScanLine(std::clamp(n * ((y + o) / n) - n / 2, 0, kHeight - 1));
        uint16_t* p = d.GetScanLine(y);
        for (int32_t x = 0; x < kWidth; ++x)
            p[x] = s[columns[x]];
    }
}

void TOrvScene::DrawWave(const TSorvikBoard& board, int32_t amplitude) {
    const int32_t a = amplitude;
    TSorvikBoard& d = Display();
    for (int32_t y = 0; y < kHeight; ++y) {
        // One shift for the whole row, growing with the amplitude; the amplitude also moves the
        // phase, so the wave travels as the effect proceeds.
        const int32_t s = static_cast<int32_t>(2.0 * a * Sin256(16 * a + 8 * y));
        const uint16_t* src = board.GetScanLine(y);
        uint16_t* p = d.GetScanLine(y);
        for (int32_t x = 0; x < kWidth; ++x) {
            const int32_t sx = x + s;
            // Pixels whose source falls off the side become 0, black in 5-6-5.
            p[x] = (sx >= 0 && sx < kWidth) ? src[sx] : 0;
        }
    }
}

// Replaces the picture in 4 x 4 blocks, 80 across and 60 down: type 1 in random order, type 3 from
// the bottom up, the rest from the top down. The old picture must already be on the display, as
// blocks not yet reached are left alone.
void TOrvScene::Blocks(uint8_t type) {
    constexpr int32_t kBlocks = 80 * 60;
    std::vector<int32_t> order(kBlocks);
    for (int32_t k = 0; k < kBlocks; ++k)
        order[k] = type == 3 ? kBlocks - 1 - k : k;
    if (type == 1) {
        for (int32_t k = 0; k < kBlocks; ++k)
            std::swap(order[k], order[Random(kBlocks)]);
    } else {
        // Swaps reach about ten block rows either way, so the advancing edge is ragged. The bounds
        // keep the index valid: k = 800 reaches down to 0, and k = 3999 up to 3999 - 800 + 1599 =
        // 4798, below 4800.
        for (int32_t k = 800; k < 4000; ++k)
            std::swap(order[k], order[k - 800 + Random(1600)]);
    }
    for (int32_t i = 0; i <= 40; ++i) {
        // 40 steps of 120 blocks make exactly 4800, so step 40 only presents. Each block is copied
        // just once, so copying goes on under lag; skipping it would leave holes.
        if (i < 40)
            for (int32_t j = 120 * i; j < 120 * i + 120; ++j) {
                const int32_t bx = 4 * (order[j] % 80), by = 4 * (order[j] / 80);
                Copy(Display(), bx, by, newScreen_, bx, by, 4, 4);
            }
        if (!Lagging()) Present();
        WaitFrame();
    }
}

void TOrvScene::Zoom(bool show, int32_t i, int32_t cx, int32_t cy) {
    if (show) {
        // A weighted mean that moves the view's centre from the focus to the screen centre; the
        // weights 2 * (40 - i) and i add up to 80 - i. With cx = 100 and i = 20 it is (4000 +
        // 3200) / 60 = 120, so the 160-wide view starts at 120 - 80 = 40.
        const int32_t zx = (2 * cx * (40 - i) + 160 * i) / (80 - i);
        const int32_t zy = (2 * (cy - 8) * (40 - i) + 120 * i) / (80 - i);
        int32_t sx = zx - 4 * i, sy = zy - 3 * i;
        // Holds the view inside the snapshot when the focus is near an edge.
        Clamp(sx, 0, 320 - 8 * i);
        Clamp(sy, 0, 240 - 6 * i);
        StretchWhole(Display(), newScreen_, sx, sy, 8 * i, 6 * i);
    } else {
        // The same mean run the other way, from the screen centre at step 0 to the focus. At step
        // 40 the source is empty and the picture of step 39 stays.
        const int32_t zx = (2 * cx * i + 160 * (40 - i)) / (40 + i);
        const int32_t zy = (2 * (cy - 8) * i + 120 * (40 - i)) / (40 + i);
        int32_t sx = zx - 160 + 4 * i, sy = zy - 3 * (40 - i);
        Clamp(sx, 0, 8 * i);
        Clamp(sy, 0, 6 * i);
        StretchWhole(Display(), oldScreen_, sx, sy, 320 - 8 * i, 240 - 6 * i);
    }
}

// Each call rebuilds the picture from the snapshots and not from the previous step, so
// RunTransition may skip calls under lag.
void TOrvScene::ComposeStep(bool show, uint8_t type, int32_t i, int32_t cx, int32_t cy) {
    TSorvikBoard& d = Display();
    const TSorvikBoard& o = oldScreen_;
    const TSorvikBoard& n = newScreen_;
    switch (type) {
    case 9:
        // The two pictures scroll as one strip: at i = 10 the old one starts at row -60 and the
        // new one at row 180, right below it.
        CopyWhole(d, 0, -6 * i, o);
        CopyWhole(d, 0, 240 - 6 * i, n);
        break;
    case 10:
        CopyWhole(d, 0, 6 * i - 240, n);
        CopyWhole(d, 0, 6 * i, o);
        break;
    case 11:
        CopyWhole(d, -8 * i, 0, o);
        CopyWhole(d, 320 - 8 * i, 0, n);
        break;
    case 12:
        CopyWhole(d, 8 * i - 320, 0, n);
        CopyWhole(d, 8 * i, 0, o);
        break;
    case 13:
        if (show) {
            // The new halves close in over the old picture. At i = 20 they fill rows 0 to 59 and
            // 180 to 239, and the old picture keeps 60 to 179; at i = 40 that strip is empty and
            // Copy ignores it.
            Copy(d, 0, 3 * i - 120, n, 0, 0, 320, 120);
            Copy(d, 0, 240 - 3 * i, n, 0, 120, 320, 120);
            Copy(d, 0, 3 * i, o, 0, 3 * i, 320, 240 - 6 * i);
        } else {
            Copy(d, 0, -3 * i, o, 0, 0, 320, 120);
            Copy(d, 0, 120 + 3 * i, o, 0, 120, 320, 120);
            Copy(d, 0, 120 - 3 * i, n, 0, 120 - 3 * i, 320, 6 * i);
        }
        break;
    case 14:
        if (show) {
            Copy(d, 4 * i - 160, 0, n, 0, 0, 160, 240);
            Copy(d, 320 - 4 * i, 0, n, 160, 0, 160, 240);
            Copy(d, 4 * i, 0, o, 4 * i, 0, 320 - 8 * i, 240);
        } else {
            Copy(d, -4 * i, 0, o, 0, 0, 160, 240);
            Copy(d, 160 + 4 * i, 0, o, 160, 0, 160, 240);
            Copy(d, 160 - 4 * i, 0, n, 160 - 4 * i, 0, 8 * i, 240);
        }
        break;
    case 15:
        if (show) {
            // The backdrop has to come first, as the four quarters are laid over it.
            CopyWhole(d, 0, 0, o);
            Copy(d, 4 * i - 160, 3 * i - 120, n, 0, 0, 160, 120);
            Copy(d, 320 - 4 * i, 3 * i - 120, n, 160, 0, 160, 120);
            Copy(d, 4 * i - 160, 240 - 3 * i, n, 0, 120, 160, 120);
            Copy(d, 320 - 4 * i, 240 - 3 * i, n, 160, 120, 160, 120);
        } else {
            CopyWhole(d, 0, 0, n);
            Copy(d, -4 * i, -3 * i, o, 0, 0, 160, 120);
            Copy(d, 160 + 4 * i, -3 * i, o, 160, 0, 160, 120);
            Copy(d, -4 * i, 120 + 3 * i, o, 0, 120, 160, 120);
            Copy(d, 160 + 4 * i, 120 + 3 * i, o, 160, 120, 160, 120);
        }
        break;
    case 16:
        Zoom(show, i, cx, cy);
        break;
    case 17:
        // Only one picture is involved: a show sharpens the new one from size 41 to 1, an erase
        // coarsens the old one from 1 to 41.
        DrawMosaic(show ? n : o, show ? 41 - i : i + 1);
        break;
    case 18:
        DrawWave(show ? n : o, show ? 41 - i : i + 1);
        break;
    default:
        break;
    }
}

void TOrvScene::RunTransition(bool show, uint8_t type) {
    if (!GameDisplay->Board()) return;
    if (type == 0) {
        if (!show)
            FadeOut(3);
        else if (Display().Brightness() < 100)
            FadeIn(3);
        else
            CrossFade();
        return;
    }
    if (type == 19) {
        CopyWhole(Display(), 0, 0, newScreen_);
        Present();
        return;
    }
    if (type <= 3) {
        Blocks(type);
        return;
    }
    int32_t cx = 160, cy = 120;
    if (type == 16 && ZoomFocusHook) {
        int32_t x = 0, y = 0;
        if (ZoomFocusHook(x, y)) cx = x, cy = y;
    }
    for (int32_t i = 0; i <= 40; ++i) {
        TSorvikBoard& d = Display();
        const TSorvikBoard& n = newScreen_;
        // Types 4 to 8 add strips or a growing box to what is already on the display, so they copy
        // in each step and skip only the presenting under lag.
        if (type <= 8) {
            switch (type) {
            case 4:
                for (int32_t b = 0; b < 30; ++b) {
                    // Each of the 30 slats gains a row every five steps. At i = 40 the row is one
                    // too far (-1 in a show, 240 in an erase), hence the range check.
                    const int32_t row = show ? 8 * b + 7 - i / 5 : 8 * b + i / 5;
                    if (row >= 0 && row < kHeight) CopyRows(d, n, row, row);
                }
                break;
            case 5:
                // Two combs of three-row strips run in opposite directions and fill each other's
                // gaps: the lower one reaches rows 3 to 5 at i = 39. Step 40 falls outside the
                // screen and is clipped.
                CopyRows(d, n, 6 * i, 6 * i + 2);
                CopyRows(d, n, 237 - 6 * i, 239 - 6 * i);
                break;
            case 6:
                CopyColumns(d, n, 8 * i, 8 * i + 3);
                CopyColumns(d, n, 316 - 8 * i, 319 - 8 * i);
                break;
            case 7:
                // Strips from all four sides close on the centre; step 40 is needed to cover the
                // last rows, 120 to 122, and columns, 160 to 163.
                CopyRows(d, n, 3 * i, 3 * i + 2);
                CopyRows(d, n, 240 - 3 * i, 242 - 3 * i);
                CopyColumns(d, n, 4 * i, 4 * i + 3);
                CopyColumns(d, n, 320 - 4 * i, 323 - 4 * i);
                break;
            case 8:
                Copy(d, 160 - 4 * i, 120 - 3 * i, n, 160 - 4 * i, 120 - 3 * i, 8 * i, 6 * i);
                break;
            }
            if (!Lagging()) Present();
        } else if (type <= 18) {
            if (!Lagging()) {
                ComposeStep(show, type, i, cx, cy);
                Present();
            }
        }
        WaitFrame();
    }
}

void TOrvScene::ShowScreen(uint8_t type) {
    if (!GameDisplay->Board()) return;
    // Type 0 keeps the current brightness, because RunTransition reads it to choose between fading
    // in and cross-fading.
    if (type != 0) Display().SetBrightness(100);
    // The order matters: Draw overwrites the display, so the old picture is saved first, and it is
    // put back afterwards because the block and strip effects build on it.
    CopyWhole(oldScreen_, 0, 0, Display());
    Draw();
    CopyWhole(newScreen_, 0, 0, Display());
    CopyWhole(Display(), 0, 0, oldScreen_);
    RunTransition(true, type);
    Flush();
}

void TOrvScene::EraseScreen(uint8_t type) {
    if (!GameDisplay->Board()) return;
    Draw();
    CopyWhole(oldScreen_, 0, 0, Display());
    // A cleared board serves as the new picture, so the same effects wipe the old one away.
    newScreen_.Clear();
    RunTransition(false, type);
    // Brightness goes to 0 before the redraw, so the scene's picture is back on the board but dark
    // until something raises the brightness again.
    Display().SetBrightness(0);
    Draw();
    Flush();
}

void TOrvScene::FlashTwice() {
    if (!GameDisplay->Board()) return;
    for (int series = 0; series < 2; ++series)
        for (int32_t b = 200; b > 100; b -= 10) {
            Display().SetBrightness(b);
            DrawFrame();
        }
    Display().SetBrightness(100);
    Draw();
    Present();
    Flush();
}
