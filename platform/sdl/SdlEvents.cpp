/*
 * Drains SDL's event queue and hands the program one translated event per Poll call, until the
 * queue is empty. On the way it writes keys, mouse buttons, focus and joystick input into the key
 * mirror, which is therefore only as fresh as the last Poll. Joystick events and unknown keys are
 * not reported; Poll goes on to the next event. At most one joystick is open at a time, and its
 * instance id decides which joystick input counts.
 */
#include "platform/sdl/SdlEvents.h"

#include <SDL.h>

#include <iterator>
#include <utility>

#include "platform/sdl/SdlWindow.h"

// keys must outlive this object, since closing the joystick in the destructor still writes to it;
// window may be null.
SdlEvents::SdlEvents(SdlKeyMirror* keys, SdlWindow* window) : keys_(keys), window_(window) {
    if (SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_NumJoysticks() > 0) OpenJoystick(0);
}

SdlEvents::~SdlEvents() {
    CloseJoystick();
}

void SdlEvents::OpenJoystick(int deviceIndex) {
    if (joystick_) return;
    joystick_ = SDL_JoystickOpen(deviceIndex);
    if (!joystick_) return;
    // Events name an open pad by this instance id, which stays the same when device indexes shift.
    joystickId_ = SDL_JoystickInstanceID(joystick_);
    // This centres the axes, so it has to come before the real positions are read. SDL reports
    // motion only on a change, and a stick already held over would otherwise count as centred.
    keys_->SetJoystickPresent(true);
    for (int axis = 0; axis < 2 && axis < SDL_JoystickNumAxes(joystick_); ++axis)
        keys_->SetJoystickAxis(axis, SDL_JoystickGetAxis(joystick_, axis));
}

void SdlEvents::CloseJoystick() {
    if (!joystick_) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    // No device has the id -1, so events still queued from the closed pad no longer match.
    joystickId_ = -1;
    keys_->SetJoystickPresent(false);
}

int SdlEvents::VirtualKey(int keycode, int scancode) {
    if (keycode >= SDLK_a && keycode <= SDLK_z) return 'A' + (keycode - SDLK_a);
    // Only keys in a letter position whose layout gives no Latin letter get here. A Russian layout
    // gives 0x444 in the A position, which yields 'A'; the comma in the French M position yields
    // 0.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return keycode > 0 && keycode < 0x80 ? 0 : 'A' + (scancode - SDL_SCANCODE_A);
    // SDL numbers 1 to 9 in a row with 0 after 9, so 0 is left to the switch; the keypad digits
    // work the same way.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return vk::F1 + (scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return vk::Numpad0 + 1 + (scancode - SDL_SCANCODE_KP_1);
    switch (scancode) {
    case SDL_SCANCODE_0:
        return '0';
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return vk::Return;
    case SDL_SCANCODE_ESCAPE:
        return vk::Escape;
    case SDL_SCANCODE_BACKSPACE:
        return vk::Back;
    case SDL_SCANCODE_TAB:
        return vk::Tab;
    case SDL_SCANCODE_SPACE:
        return vk::Space;
    case SDL_SCANCODE_PAUSE:
        return vk::Pause;
    case SDL_SCANCODE_CAPSLOCK:
        return vk::Capital;
    case SDL_SCANCODE_INSERT:
        return vk::Insert;
    case SDL_SCANCODE_HOME:
        return vk::Home;
    case SDL_SCANCODE_PAGEUP:
        return vk::Prior;
    case SDL_SCANCODE_DELETE:
        return vk::Delete;
    case SDL_SCANCODE_END:
        return vk::End;
    case SDL_SCANCODE_PAGEDOWN:
        return vk::Next;
    case SDL_SCANCODE_RIGHT:
        return vk::Right;
    case SDL_SCANCODE_LEFT:
        return vk::Left;
    case SDL_SCANCODE_DOWN:
        return vk::Down;
    case SDL_SCANCODE_UP:
        return vk::Up;
    case SDL_SCANCODE_KP_DIVIDE:
        return vk::Divide;
    case SDL_SCANCODE_KP_MULTIPLY:
        return vk::Multiply;
    case SDL_SCANCODE_KP_MINUS:
        return vk::Subtract;
    case SDL_SCANCODE_KP_PLUS:
        return vk::Add;
    case SDL_SCANCODE_KP_0:
        return vk::Numpad0;
    case SDL_SCANCODE_KP_PERIOD:
        return vk::Decimal;
    // The sides are kept apart here; SdlKeyMirror::KeyDown joins them for the general Shift,
    // Control and Menu.
    case SDL_SCANCODE_LCTRL:
        return vk::LControl;
    case SDL_SCANCODE_RCTRL:
        return vk::RControl;
    case SDL_SCANCODE_LSHIFT:
        return vk::LShift;
    case SDL_SCANCODE_RSHIFT:
        return vk::RShift;
    case SDL_SCANCODE_LALT:
        return vk::LMenu;
    case SDL_SCANCODE_RALT:
        return vk::RMenu;
    default:
        return 0;
    }
}

namespace {
// Other buttons give 0, which makes Poll drop them.
int MouseKey(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return vk::LButton;
    case SDL_BUTTON_RIGHT:
        return vk::RButton;
    case SDL_BUTTON_MIDDLE:
        return vk::MButton;
    default:
        return 0;
    }
}
} // namespace

bool SdlEvents::Poll(TPlatformEvent& out) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Each pass starts from a blank event, so nothing of a skipped one stays in the fields.
        out = TPlatformEvent{};
        switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            const int scancode = e.key.keysym.scancode;
            int key = VirtualKey(e.key.keysym.sym, scancode);
            if (scancode >= 0 && scancode < static_cast<int>(std::size(pressedKey_))) {
                // The layout may have changed while the key was held.
                if (down && !e.key.repeat) pressedKey_[scancode] = key;
                // The release takes the recorded key and clears the entry: a key pressed as 'A' is
                // released as 'A' even if the layout now makes it 'Q'. Without a recorded press
                // this gives 0 and no event is reported.
                if (!down) key = std::exchange(pressedKey_[scancode], 0);
                if (down && e.key.repeat) key = pressedKey_[scancode];
            }
            keys_->SetKey(key, down);
            if (key == 0) continue;
            out.Kind = down ? TEventKind::KeyDown : TEventKind::KeyUp;
            out.Key = key;
            out.Alt = (e.key.keysym.mod & KMOD_ALT) != 0;
            out.Shift = (e.key.keysym.mod & KMOD_SHIFT) != 0;
            out.Ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
            out.Repeat = e.key.repeat != 0;
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            const int key = MouseKey(e.button.button);
            if (key == 0) continue;
            keys_->SetKey(key, down);
            out.Kind = down ? TEventKind::MouseDown : TEventKind::MouseUp;
            out.Key = key;
            out.X = e.button.x;
            out.Y = e.button.y;
            return true;
        }
        case SDL_MOUSEMOTION:
            out.Kind = TEventKind::MouseMove;
            out.X = e.motion.x;
            out.Y = e.motion.y;
            return true;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                keys_->SetActive(true);
                out.Kind = TEventKind::FocusGained;
                return true;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                keys_->SetActive(false);
                // Releases that happen while another window has the focus may not arrive here, and
                // the held keys would stay down.
                keys_->ReleaseAll();
                out.Kind = TEventKind::FocusLost;
                return true;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED:
                // What was shown is lost: the next frame is drawn whole.
                if (window_) window_->Invalidate();
                out.Kind = TEventKind::Expose;
                return true;
            case SDL_WINDOWEVENT_CLOSE:
                out.Kind = TEventKind::Close;
                return true;
            default:
                continue;
            }
        // SdlPlatform switches off SDL's own quit after the last window closes, so closing the
        // window does not report Close twice.
        case SDL_QUIT:
            out.Kind = TEventKind::Close;
            return true;
        case SDL_JOYDEVICEADDED:
            // For an added device, which is a device index; for the other joystick events it is an
            // instance id.
            if (!joystick_) OpenJoystick(e.jdevice.which);
            continue;
        case SDL_JOYDEVICEREMOVED:
            if (joystick_ && e.jdevice.which == joystickId_) {
                CloseJoystick();
                // Another pad still plugged in becomes the first one.
                if (SDL_NumJoysticks() > 0) OpenJoystick(0);
            }
            continue;
        case SDL_JOYAXISMOTION:
            if (e.jaxis.which == joystickId_) keys_->SetJoystickAxis(e.jaxis.axis, e.jaxis.value);
            continue;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            if (e.jbutton.which == joystickId_)
                keys_->SetJoystickButton(e.jbutton.button, e.type == SDL_JOYBUTTONDOWN);
            continue;
        default:
            continue;
        }
    }
    return false;
}
