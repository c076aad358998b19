#include "platform/sdl/SdlKeyMirror.h"

bool SdlKeyMirror::KeyDown(int virtualKey) const {
    switch (virtualKey) {
    case vk::Shift:
        return keys_.Down(vk::LShift) || keys_.Down(vk::RShift);
    case vk::Control:
        return keys_.Down(vk::LControl) || keys_.Down(vk::RControl);
    case vk::Menu:
        return keys_.Down(vk::LMenu) || keys_.Down(vk::RMenu);
    default:
        return keys_.Down(virtualKey);
    }
}

void SdlKeyMirror::ReleaseAll() {
    keys_.ReleaseAll();
    joyButtons_.store(0);
}

bool SdlKeyMirror::JoystickCaps(TJoystickCaps& caps) const {
    if (!joyPresent_.load()) return false;
    caps = TJoystickCaps{0, 65535, 0, 65535};
    return true;
}

bool SdlKeyMirror::JoystickPosition(TJoystickState& state) const {
    if (!joyPresent_.load()) return false;
    state.X = joyX_.load(std::memory_order_relaxed);
    state.Y = joyY_.load(std::memory_order_relaxed);
    state.Buttons = joyButtons_.load(std::memory_order_relaxed);
    return true;
}

void SdlKeyMirror::SetJoystickPresent(bool present) {
    joyX_.store(32768);
    joyY_.store(32768);
    joyButtons_.store(0);
    joyPresent_.store(present);
    joyChanges_.fetch_add(1);
}

void SdlKeyMirror::SetJoystickAxis(int axis, int value) {
    uint32_t v = static_cast<uint32_t>(value + 32768);
    if (axis == 0) joyX_.store(v, std::memory_order_relaxed);
    if (axis == 1) joyY_.store(v, std::memory_order_relaxed);
}

void SdlKeyMirror::SetJoystickButton(int button, bool down) {
    if (button < 0 || button >= 32) return;
    if (down)
        joyButtons_.fetch_or(1u << button);
    else
        joyButtons_.fetch_and(~(1u << button));
}
