#include "platform/sdl/SdlPlatform.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

#include "platform/sdl/SdlClock.h"
#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlKeyMirror.h"
#include "platform/sdl/SdlWindow.h"

std::string SdlPlatform::NoDisplayReason(const char* driver, const char* requested) {
    if (requested && *requested) return {};
    const std::string name = driver ? driver : "";
    // SDL falls back to these when nothing shows; the player would then run unseen.
    if (name != "offscreen" && name != "dummy") return {};
    return "no display could be opened (only SDL's \"" + name +
           "\" video driver started); set SDL_VIDEODRIVER to run without one";
}

SdlPlatform::SdlPlatform() {
    // The window surface with our own conversion is far cheaper than a renderer here.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The display switches the screen saver off itself and puts the user's setting back.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Closing the window is a close request to the program, not a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
    // SIGTERM and SIGINT are the program's own (they must end it also while SDL waits).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("Video could not be started: ") + SDL_GetError());
    const std::string noDisplay = NoDisplayReason(SDL_GetCurrentVideoDriver(), SDL_getenv("SDL_VIDEODRIVER"));
    if (!noDisplay.empty()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error(noDisplay);
    }
    // Without joystick support the game still runs on keys and mouse.
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    // Keys are read as keys; no text input or input method is wanted.
    SDL_StopTextInput();
    clock_ = std::make_unique<SdlClock>();
    keys_ = std::make_unique<SdlKeyMirror>();
    window_ = std::make_unique<SdlWindow>();
    events_ = std::make_unique<SdlEvents>(keys_.get(), window_.get());
}

SdlPlatform::~SdlPlatform() {
    events_.reset();
    window_.reset();
    if (SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Clock* SdlPlatform::GetClock() {
    return clock_.get();
}
Window* SdlPlatform::GetWindow() {
    return window_.get();
}
Events* SdlPlatform::GetEvents() {
    return events_.get();
}
KeyMirror* SdlPlatform::GetKeys() {
    return keys_.get();
}
