// SDL set up for the player: video and joystick, the hints the window surface path needs, and the four
// services over it.
#pragma once

#include <memory>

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
    // Throws std::runtime_error with SDL's message when video cannot start.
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

  private:
    std::unique_ptr<SdlClock> clock_;
    std::unique_ptr<SdlKeyMirror> keys_;
    std::unique_ptr<SdlEvents> events_;
    std::unique_ptr<SdlWindow> window_;
};
