// Sheet drawing onto the board against SDL_BlitSurface from an 8-bit surface onto an RGB565 one of the
// same sizes and pixels: whole 320x240 sheets, 16x16 tiles over the whole board with the outer ones
// clipped at its edges, and 24x32 characters crossing the edges; each with transparency of index 0
// (against a colour key) and at opacity 128 (against surface alpha). The sides run in turn and their
// medians are compared.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/BenchSides.h"
#include "engine/SorvikSheet.h"
#include "tests/support/writer/ImageWriter.h"

namespace {

constexpr int W = 320, H = 240;

struct TDraw {
    int x, y;
    TRect source;
};

// 16x16 tiles from the sheet laid over the board from (-8, -8), so that every edge cuts its row of tiles.
std::vector<TDraw> Tiles() {
    std::vector<TDraw> draws;
    for (int y = -8; y < H; y += 16)
        for (int x = -8; x < W; x += 16) {
            const int sx = (x + 8) % 304, sy = (y + 8) % 224;
            draws.push_back({x, y, Bounds(sx, sy, 16, 16)});
        }
    return draws;
}

// 24x32 characters along all four edges, half of each outside the board, and a few inside.
std::vector<TDraw> Characters() {
    std::vector<TDraw> draws;
    for (int i = 0; i < 14; ++i) {
        const TRect src = Bounds(i % 12 * 24, i % 7 * 32, 24, 32);
        draws.push_back({i * 24 - 12, -16, src});
        draws.push_back({i * 24 - 12, H - 16, src});
        if (i < 8) {
            draws.push_back({-12, i * 32 - 8, src});
            draws.push_back({W - 12, i * 32 - 8, src});
            draws.push_back({40 + i * 30, 100, src});
        }
    }
    return draws;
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

    struct Case {
        const char* name;
        std::vector<TDraw> draws;
        int repeat;
    };
    const Case cases[] = {
        {"whole 320x240 sheets", {{0, 0, sheet.GetBounds()}}, 100},
        {"16x16 tiles clipped at the edges", Tiles(), 20},
        {"24x32 characters crossing the edges", Characters(), 100},
    };
    size_t sink = 0;
    for (int mode = 0; mode < 2; ++mode) {
        const bool transparent = mode == 0;
        sheet.Transparent = transparent;
        sheet.Opacity = transparent ? 255 : 128;
        SDL_SetColorKey(src, transparent ? SDL_TRUE : SDL_FALSE, 0);
        SDL_SetSurfaceBlendMode(src, transparent ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceAlphaMod(src, transparent ? 255 : 128);
        for (const Case& c : cases) {
            const std::vector<double> t = bench::InterleavedMedians(
                {
                    {[&] {
                         for (int r = 0; r < c.repeat; ++r)
                             for (const TDraw& d : c.draws)
                                 board.Draw(d.x, d.y, sheet, d.source);
                         sink += board.GetScanLine(H / 2)[W / 2];
                     },
                     nullptr},
                    {[&] {
                         for (int r = 0; r < c.repeat; ++r)
                             for (const TDraw& d : c.draws) {
                                 SDL_Rect s{d.source.Left, d.source.Top, d.source.Right - d.source.Left,
                                            d.source.Bottom - d.source.Top};
                                 SDL_Rect to{d.x, d.y, s.w, s.h};
                                 SDL_BlitSurface(src, &s, dst, &to);
                             }
                         sink += static_cast<uint16_t*>(dst->pixels)[H / 2 * dst->pitch / 2 + W / 2];
                     },
                     nullptr},
                },
                21);
            std::printf("%s, %s: ours %.1f us, SDL %.1f us a pass; ratio ours/SDL %.2f (goal <= 1)\n",
                        transparent ? "transparent" : "opacity 128", c.name, t[0] / c.repeat * 1e6,
                        t[1] / c.repeat * 1e6, t[0] / t[1]);
        }
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    return sink == 42 ? 1 : 0;
}
