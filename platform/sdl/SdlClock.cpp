#include "platform/sdl/SdlClock.h"

#include <SDL.h>

#include <ctime>

uint64_t SdlClock::Milliseconds() {
    return SDL_GetTicks64();
}

void SdlClock::Sleep(uint32_t ms) {
    SDL_Delay(ms);
}

bool SdlClock::WaitForEvents(int32_t timeoutMs) {
    // A null event leaves the event queued for the dispatch.
    if (timeoutMs < 0) return SDL_WaitEvent(nullptr) == 1;
    return SDL_WaitEventTimeout(nullptr, timeoutMs) == 1;
}

uint32_t SdlClock::WallSeconds() {
    return static_cast<uint32_t>(std::time(nullptr));
}
