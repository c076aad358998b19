// The player on the SDL platform.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/Glyphs.h"
#include "platform/Termination.h"
#include "platform/sdl/FfmpegMovie.h"
#include "platform/sdl/FreeTypeGlyphs.h"
#include "platform/sdl/SdlPlatform.h"
#include "scenes/GameMain.h"

int main(int argc, char** argv) {
    // Installed first, so it is in place before the platform starts up.
    Termination::Install();
    // Declared outside the try block so that it outlives it; being older than the glyphs and the
    // movie, it is also destroyed after them.
    std::unique_ptr<SdlPlatform> platform;
    try {
        platform = std::make_unique<SdlPlatform>();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Zandor_RT: %s\n", e.what());
        return 1;
    }
    FreeTypeGlyphs glyphs;
    SetProgramGlyphs(&glyphs);
    FfmpegMovie movie;
    TGamePlatform game;
    game.display = {platform->GetClock(), platform->GetWindow(), platform->GetEvents(), platform->GetKeys()};
    game.movie = &movie;
    int code = ProgramMain(game, std::vector<std::string>(argv, argv + argc));
    // The glyphs are a local object, so the shared pointer is taken back before they go.
    SetProgramGlyphs(nullptr);
    return code;
}
