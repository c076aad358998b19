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

    // The virtual-key code of a key, 0 for keys the program does not know. Letters follow the
    // keyboard layout (the key code); a letter position that the layout gives a character outside
    // ASCII (or none) keeps its position's letter, one that it gives a punctuation mark is no letter;
    // every other key goes by its position (the scancode).
    static int VirtualKey(int keycode, int scancode);

  private:
    void OpenJoystick(int deviceIndex);
    void CloseJoystick();

    SdlKeyMirror* keys_;
    // The virtual key each pressed scancode set, so that its release clears the same one.
    int pressedKey_[512] = {};
    SdlWindow* window_;
    _SDL_Joystick* joystick_ = nullptr;
    int joystickId_ = -1;
};
