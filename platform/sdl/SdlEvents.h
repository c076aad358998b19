// SDL events translated to the program's events; keys, buttons, focus and joystick 0 are mirrored on
// the way.
#pragma once

#include "platform/Events.h"
#include "platform/sdl/SdlKeyMirror.h"

struct _SDL_Joystick;
class SdlWindow;

class SdlEvents : public Events {
  public:
    // An exposed window is redrawn whole on its next frame.
    SdlEvents(SdlKeyMirror* keys, SdlWindow* window);
    ~SdlEvents() override;
    SdlEvents(const SdlEvents&) = delete;
    SdlEvents& operator=(const SdlEvents&) = delete;

    bool Poll(TPlatformEvent& event) override;

    // The virtual-key code of an SDL scancode, 0 for keys the program does not know.
    static int VirtualKey(int scancode);

  private:
    void OpenJoystick(int deviceIndex);
    void CloseJoystick();

    SdlKeyMirror* keys_;
    SdlWindow* window_;
    _SDL_Joystick* joystick_ = nullptr;
    int joystickId_ = -1;
};
