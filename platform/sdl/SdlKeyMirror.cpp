#include "platform/sdl/SdlKeyMirror.h"

bool SdlKeyMirror::KeyDown(int virtualKey) const {
    if (virtualKey < 0 || virtualKey >= vk::Count) return false;
    auto down = [this](int k) { return keys_[k].load(std::memory_order_relaxed); };
    switch (virtualKey) {
    case vk::Shift:
        return down(vk::LShift) || down(vk::RShift);
    case vk::Control:
        return down(vk::LControl) || down(vk::RControl);
    case vk::Menu:
        return down(vk::LMenu) || down(vk::RMenu);
    default:
        return down(virtualKey);
    }
}

void SdlKeyMirror::SetKey(int virtualKey, bool down) {
    if (virtualKey > 0 && virtualKey < vk::Count) keys_[virtualKey].store(down, std::memory_order_relaxed);
}

void SdlKeyMirror::ReleaseAll() {
    for (auto& k : keys_)
        k.store(false, std::memory_order_relaxed);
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
    joyPresent_.store(present);
    joyX_.store(32768);
    joyY_.store(32768);
    joyButtons_.store(0);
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
