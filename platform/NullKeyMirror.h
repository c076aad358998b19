// Key mirror for tests: keys set directly or scripted over spans of virtual time.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/Clock.h"
#include "platform/KeyMirror.h"

class NullKeyMirror : public KeyMirror {
  public:
    // The clock is needed only for scripted spans.
    explicit NullKeyMirror(Clock* clock = nullptr) : clock_(clock) {}

    bool KeyDown(int virtualKey) const override;
    // Scripted spans count while the clock is inside them; keys set directly are latched.
    void SampleKeys(TKeySample& sample) override;
    bool ApplicationActive() const override { return active_.load(); }
    bool JoystickCaps(TJoystickCaps& caps) const override;
    bool JoystickPosition(TJoystickState& state) const override;
    uint32_t JoystickChanges() const override { return joyChanges_.load(); }

    void SetKey(int virtualKey, bool down);
    void ReleaseAll();
    void SetActive(bool active) {
        active_.store(active);
        Changed();
    }
    // Scripted keys move with the clock, which counts no change.
    bool CountsChanges() const override;
    // Holds the key down while the clock is in [fromMs, toMs).
    void Script(int virtualKey, uint64_t fromMs, uint64_t toMs);
    // Holds the key down for the given frames of a 60-per-second count from time 0.
    void ScriptFrames(int virtualKey, int64_t firstFrame, int64_t frames = 1);

    void AttachJoystick(const TJoystickCaps& caps);
    // Unplugged: the position and buttons are gone with it.
    void DetachJoystick();
    void SetJoystick(const TJoystickState& state);
    // Position reads fail while set.
    void SetJoystickFailing(bool failing) {
        joyFailing_.store(failing);
        Changed();
    }
    // Milliseconds each position read advances the clock (a slow driver).
    void SetJoystickReadCost(uint32_t ms) { joyCost_.store(ms); }
    int JoystickReads() const { return joyReads_.load(); }

  private:
    struct Span {
        int Key;
        uint64_t From, To;
    };
    Clock* clock_;
    TKeyLatches keys_;
    std::atomic<bool> active_{true};
    mutable std::mutex mutex_;
    std::vector<Span> spans_;
    bool joyAttached_ = false;
    TJoystickCaps joyCaps_;
    TJoystickState joyState_;
    std::atomic<bool> joyFailing_{false};
    std::atomic<uint32_t> joyCost_{0};
    mutable std::atomic<int> joyReads_{0};
    std::atomic<uint32_t> joyChanges_{0};
};
