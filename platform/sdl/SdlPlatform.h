// SDL set up for the player: video and joystick, the hints the window surface path needs, and the four
// services over it.
#pragma once

#include <memory>
#include <string>

#include "platform/Clock.h"
#include "platform/Events.h"
#include "platform/KeyMirror.h"
#include "platform/Window.h"

class SdlClock;
class SdlEvents;
class SdlKeyMirror;
class SdlWindow;

class SdlPlatform {
  public:
    // Throws std::runtime_error with SDL's message when video cannot start, and with
    // NoDisplayReason when no real display can be opened.
    SdlPlatform();
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    Clock* GetClock();
    Window* GetWindow();
    Events* GetEvents();
    KeyMirror* GetKeys();
    SdlWindow* GetSdlWindow() { return window_.get(); }
    SdlKeyMirror* GetSdlKeys() { return keys_.get(); }

    // Why the program cannot be seen on the video driver SDL chose, empty when it can be: only a
    // driver that shows nothing (offscreen, dummy) that was not asked for by SDL_VIDEODRIVER.
    static std::string NoDisplayReason(const char* driver, const char* requested);

  private:
    std::unique_ptr<SdlClock> clock_;
    std::unique_ptr<SdlKeyMirror> keys_;
    std::unique_ptr<SdlEvents> events_;
    std::unique_ptr<SdlWindow> window_;
};
