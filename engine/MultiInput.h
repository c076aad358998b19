// Keyboard, joystick 0 and mouse buttons as 25 logical buttons, sampled on a thread of its own and fixed
// once per frame by Update. The thread samples whenever the key mirror counts a change, which is every
// time the state can differ from the last sample, and every 10 ms from a mirror that counts none.
//
// Usage: GameInput = new TMultiInput(&keys, &clock); each frame GameInput->Update(); then read Held(),
// Pressed(), Repeated() (bit sets of TMultiButton) and Direction() (0, 2, 4, 6 or 8).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "database/StreamUtils.h"
#include "platform/Clock.h"
#include "platform/KeyMirror.h"

enum TMultiButton : int {
    mbDown = 0,
    mbLeft = 1,
    mbRight = 2,
    mbUp = 3,
    mbDecision = 4,
    mbCancel = 5,
    mbMouseLeft = 6,
    mbMouseRight = 7,
    mbShift = 8,
    mbCtrl = 9,
    mbDigit0 = 10, // digits 0..9 are 10..19
    mbPlus = 20,
    mbMinus = 21,
    mbMultiply = 22,
    mbDivide = 23,
    mbDecimal = 24,
};

// The class library's out-of-resources error.
class EOutOfResources : public Exception {
  public:
    using Exception::Exception;
};

constexpr uint32_t ButtonBit(int button) {
    return 1u << button;
}

class TMultiInput {
  public:
    static constexpr int ButtonCount = 25;
    static constexpr int KeySlots = 8;
    static constexpr uint32_t SamplePeriodMs = 10;

    enum TSampling {
        // A thread samples on every change of the key mirror (or every 10 ms).
        smThread,
        // One sample at the start of every Update: deterministic under a virtual clock.
        smEachUpdate,
        // Only Sample called by hand.
        smManual,
    };
    // What the constructor uses when not told; whole-program tests on the null platform set smEachUpdate.
    static inline TSampling DefaultSampling = smThread;

    // Without a thread for the sampler: EOutOfResources "Timer could not be found.".
    TMultiInput(KeyMirror* keys, Clock* clock, TSampling sampling = DefaultSampling);
    ~TMultiInput();
    TMultiInput(const TMultiInput&) = delete;
    TMultiInput& operator=(const TMultiInput&) = delete;

    void ClearKeys();
    void SetDefaultKeys();
    // Also done by the sampler whenever a pad is plugged in or out.
    void CalibrateJoystick();

    // One sample of the devices (the sampler thread's step).
    void Sample();
    // Once per frame.
    void Update();
    // Two updates: presses gathered so far are dropped.
    void Flush();

    uint32_t Held() const { return held_.load(); }
    uint32_t Pressed() const { return pressed_.load(); }
    uint32_t Repeated() const { return repeat_.load(); }
    bool IsHeld(int button) const { return Held() & ButtonBit(button); }
    bool IsPressed(int button) const { return Pressed() & ButtonBit(button); }
    bool IsRepeated(int button) const { return Repeated() & ButtonBit(button); }
    // 0 none, 2 down, 4 left, 6 right, 8 up.
    int32_t Direction() const { return direction_; }

    int32_t JoystickNumber = 0;
    // Frames between repeats once repeating.
    int32_t RepeatInterval = 4;
    // Virtual-key codes per button, 0 an empty slot; written only while the sampler is stopped.
    uint32_t KeyMap[ButtonCount][KeySlots] = {};

    uint32_t JoyXLow() const { return xLow_; }
    uint32_t JoyXHigh() const { return xHigh_; }
    uint32_t JoyYLow() const { return yLow_; }
    uint32_t JoyYHigh() const { return yHigh_; }
    bool SlowJoystick() const { return slowJoystick_; }
    // Samples taken so far, for inspection.
    uint64_t SampleCount() const { return samples_.load(); }

  private:
    // The buttons of a set of keys; with Alt down only the mouse buttons, Shift and Ctrl.
    uint32_t KeyButtons(const TKeySet& keys, bool alt) const;
    void UpdateRepeat(uint32_t pressed, uint32_t held);
    void UpdateDirection(uint32_t held);
    void SamplerLoop();

    KeyMirror* keys_;
    Clock* clock_;
    TSampling sampling_;

    std::atomic<uint32_t> state_{0}, presses_{0}, held_{0}, pressed_{0}, repeat_{0};
    std::atomic<uint64_t> samples_{0};
    int32_t repeatButton_ = 0;
    int32_t repeatCounter_ = 0;
    int32_t lastAxis_ = 0; // 0 vertical, 1 horizontal
    int32_t direction_ = 0;
    uint32_t xLow_ = 0, xHigh_ = 0, yLow_ = 0, yHigh_ = 0;
    bool slowJoystick_ = false;
    // The joystick's buttons at the previous sample; the sampler's alone.
    uint32_t lastJoystick_ = 0;
    // The key mirror's joystick change count at the last calibration.
    uint32_t joyChanges_ = 0;

    std::thread sampler_;
    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    std::atomic<bool> stopping_{false};
};

// The input component of the running game, set by the main form.
extern TMultiInput* GameInput;
