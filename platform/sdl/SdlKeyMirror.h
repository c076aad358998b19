// Key, mouse-button, focus and joystick-0 state mirrored by the event dispatch into atomics, so that the
// input sampler thread can read it.
#pragma once

#include <atomic>

#include "platform/KeyMirror.h"

class SdlKeyMirror : public KeyMirror {
  public:
    bool KeyDown(int virtualKey) const override;
    void SampleKeys(TKeySample& sample) override { keys_.Take(sample); }
    bool ApplicationActive() const override { return active_.load(std::memory_order_relaxed); }
    bool JoystickCaps(TJoystickCaps& caps) const override;
    bool JoystickPosition(TJoystickState& state) const override;
    uint32_t JoystickChanges() const override { return joyChanges_.load(); }

    // Main thread, from the event dispatch.
    void SetKey(int virtualKey, bool down) {
        if (keys_.Set(virtualKey, down)) Changed();
    }
    void ReleaseAll();
    void SetActive(bool active) {
        if (active_.exchange(active) != active) Changed();
    }
    // Attaching or removing centres the axes and releases the buttons.
    void SetJoystickPresent(bool present);
    // axis -32768..32767 of SDL.
    void SetJoystickAxis(int axis, int value);
    void SetJoystickButton(int button, bool down);

  private:
    TKeyLatches keys_;
    // Until the window system says otherwise the program is taken to have the focus.
    std::atomic<bool> active_{true};
    std::atomic<bool> joyPresent_{false};
    std::atomic<uint32_t> joyChanges_{0};
    std::atomic<uint32_t> joyX_{32768}, joyY_{32768}, joyButtons_{0};
};
