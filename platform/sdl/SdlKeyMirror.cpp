/*
 * Answers key and joystick queries from the state that SdlEvents writes. The axis and button
 * setters call Changed only when a value differs, ReleaseAll and SetJoystickPresent on each call.
 */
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
    Changed();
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
    // Presence is stored after the centred values, so a reader that sees a new pad does not get
    // the old positions.
    joyPresent_.store(present);
    joyChanges_.fetch_add(1);
    Changed();
}

void SdlKeyMirror::SetJoystickAxis(int axis, int value) {
    // Moves SDL's range to the 0..65535 that JoystickCaps reports: -32768 becomes 0 and the centre
    // 0 becomes 32768.
    const uint32_t v = static_cast<uint32_t>(value + 32768);
    if (axis == 0 && joyX_.exchange(v, std::memory_order_relaxed) != v) Changed();
    if (axis == 1 && joyY_.exchange(v, std::memory_order_relaxed) != v) Changed();
}

void SdlKeyMirror::SetJoystickButton(int button, bool down) {
    // The mask has 32 bits, and a shift by 32 or more would be undefined.
    if (button < 0 || button >= 32) return;
    const uint32_t bit = 1u << button;
    // The former mask shows whether the bit really changes.
    const uint32_t before = down ? joyButtons_.fetch_or(bit) : joyButtons_.fetch_and(~bit);
    if (((before & bit) != 0) != down) Changed();
}
