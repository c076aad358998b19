// Processor use of the display's frame loop: 60 frames a second of a changing board presented in a real
// window through the SDL platform, with the input sampler running. Run it on a display, e.g.
//   xvfb-run -s "-screen 0 1024x768x24" build/bench/bench_display --seconds 10
// Options: --seconds N (at least 10 counts as a measurement), --fullscreen, --single (320x240 window),
// --still (only a 16-row band changes, as on the title with its blinking cursor).
// ZANDOR_RT_PRESENT=texture or =surface forces the present path.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/MultiInput.h"
#include "engine/SorvikDraw.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/SdlWindow.h"

namespace {

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

// A moving diagonal pattern with a bright band: every frame differs everywhere.
void Animate(TSorvikBoard& board, int frame) {
    for (int y = 0; y < board.Height(); ++y) {
        uint16_t* row = board.GetScanLine(y);
        const bool band = ((y + frame) & 63) < 8;
        for (int x = 0; x < board.Width(); ++x) {
            const int v = x + y + frame;
            row[x] =
                band ? 0xFFFF
                     : static_cast<uint16_t>(((v & 31) << 11) | (((v >> 1) & 63) << 5) | ((x ^ frame) & 31));
        }
    }
}

// The first frame's pattern with one band of 16 rows blinking every 8 frames.
void AnimateBand(TSorvikBoard& board, int frame) {
    if (frame == 0) Animate(board, 0);
    const uint16_t colour = (frame / 8) % 2 ? 0xFFFF : 0x0000;
    for (int y = 150; y < 166; ++y)
        std::fill_n(board.GetScanLine(y) + 100, 120, colour);
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    bool fullScreen = false, zoom = true, still = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
        if (!std::strcmp(argv[i], "--fullscreen")) fullScreen = true;
        if (!std::strcmp(argv[i], "--single")) zoom = false;
        if (!std::strcmp(argv[i], "--still")) still = true;
    }
    try {
        SdlPlatform platform;
        TSorvikDraw display(TDisplayPlatform{platform.GetClock(), platform.GetWindow(), platform.GetEvents(),
                                             platform.GetKeys()});
        TMultiInput input(platform.GetKeys(), platform.GetClock());
        display.SetFrameRate(60);
        display.SetMaxLag(20);
        display.SetScreenZoom(zoom);
        display.SetScreenMode(fullScreen ? smFullScreen : smWindow);
        display.Initialize();
        display.SetTitle("bench_display");

        int frames = 0, presented = 0;
        double cpu0 = 0, cpu1 = 0;
        std::chrono::steady_clock::time_point t0, t1;
        display.OnMain = [&] {
            // A second to settle (window mapping, first surfaces) before measuring.
            for (int i = 0; i < 60; ++i) {
                input.Update();
                Animate(*display.Board(), i);
                display.Present();
                display.WaitFrame();
            }
            t0 = std::chrono::steady_clock::now();
            cpu0 = CpuSeconds();
            while (std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() < seconds) {
                input.Update();
                if (still)
                    AnimateBand(*display.Board(), frames++);
                else
                    Animate(*display.Board(), frames++);
                if (display.GetLag() < display.MaxLag() / 2) {
                    display.Present();
                    ++presented;
                }
                display.WaitFrame();
            }
            cpu1 = CpuSeconds();
            t1 = std::chrono::steady_clock::now();
            display.Close();
        };
        display.Run();
        const double wall = std::chrono::duration<double>(t1 - t0).count();
        const double share = wall > 0 ? 100.0 * (cpu1 - cpu0) / wall : 0;
        std::printf(
            "%s %s%s through the %s: %d frames (%.2f/s), %d presented, cpu %.2f s in %.2f s = %.2f %% of "
            "one core (goal < 4 %%)%s\n",
            fullScreen ? "full screen" : "window", zoom ? "640x480" : "320x240", still ? " still" : "",
            platform.GetSdlWindow()->Path() == TPresentPath::Texture ? "texture" : "surface", frames,
            frames / wall, presented, cpu1 - cpu0, wall, share, seconds < 10 ? " [shorter than 10 s]" : "");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_display: %s\n", e.what());
        return 1;
    }
}
