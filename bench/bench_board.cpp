// Sheet drawing onto the board against SDL's blitter on surfaces of the same size: a transparent
// 8-bit sheet against a colour-keyed 8-bit surface, an opacity draw against surface alpha.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/SorvikSheet.h"
#include "tests/support/writer/ImageWriter.h"

namespace {

constexpr int W = 320, H = 240, Draws = 200;

template <class F> double BestSeconds(F&& f, int runs) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

} // namespace

int main() {
    const writer::TIndexedImage img = writer::PatternImage(W, H, 256, 21);

    TSorvikSheet sheet;
    sheet.SetSize(W, H);
    std::memcpy(sheet.Pixels(), img.pixels.data(), img.pixels.size());
    for (int i = 0; i < 256; ++i)
        sheet.SetPaletteEntry(i, img.palette[i].r, img.palette[i].g, img.palette[i].b);
    sheet.UpdatePalette();
    TSorvikBoard board;
    board.SetSize(W, H);

    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, W, H, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, W, H, 16, SDL_PIXELFORMAT_RGB565);
    if (!src || !dst) {
        std::fprintf(stderr, "SDL surfaces: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = SDL_Color{img.palette[i].r, img.palette[i].g, img.palette[i].b, 255};
    SDL_SetPaletteColors(src->format->palette, colours, 0, 256);
    for (int y = 0; y < H; ++y)
        std::memcpy(static_cast<uint8_t*>(src->pixels) + y * src->pitch, img.pixels.data() + y * W, W);

    const int runs = 15;
    auto oursLoop = [&] {
        for (int i = 0; i < Draws; ++i)
            board.Draw(0, 0, sheet, sheet.GetBounds());
    };
    auto sdlLoop = [&] {
        for (int i = 0; i < Draws; ++i) {
            SDL_Rect r{0, 0, W, H};
            SDL_BlitSurface(src, nullptr, dst, &r);
        }
    };

    sheet.Transparent = true;
    SDL_SetColorKey(src, SDL_TRUE, 0);
    const double keyedOurs = BestSeconds(oursLoop, runs);
    const double keyedSdl = BestSeconds(sdlLoop, runs);

    sheet.Transparent = false;
    sheet.Opacity = 128;
    SDL_SetColorKey(src, SDL_FALSE, 0);
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceAlphaMod(src, 128);
    const double alphaOurs = BestSeconds(oursLoop, runs);
    const double alphaSdl = BestSeconds(sdlLoop, runs);

    std::printf(
        "transparent 8-bit %dx%d: ours %.1f us, SDL colour key %.1f us, ratio ours/SDL %.2f (goal <= 1)\n", W,
        H, keyedOurs / Draws * 1e6, keyedSdl / Draws * 1e6, keyedOurs / keyedSdl);
    std::printf(
        "opacity 128 %dx%d: ours %.1f us, SDL surface alpha %.1f us, ratio ours/SDL %.2f (goal <= 1)\n", W, H,
        alphaOurs / Draws * 1e6, alphaSdl / Draws * 1e6, alphaOurs / alphaSdl);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    return 0;
}
