// Physical state of the keys, mouse buttons and joystick 0, readable from any thread.
#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// Virtual-key codes, the numbering the game's key maps use.
namespace vk {
constexpr int LButton = 0x01;
constexpr int RButton = 0x02;
constexpr int MButton = 0x04;
constexpr int Back = 0x08;
constexpr int Tab = 0x09;
constexpr int Return = 0x0D;
constexpr int Shift = 0x10;
constexpr int Control = 0x11;
constexpr int Menu = 0x12; // Alt
constexpr int Pause = 0x13;
constexpr int Capital = 0x14;
constexpr int Escape = 0x1B;
constexpr int Space = 0x20;
constexpr int Prior = 0x21;
constexpr int Next = 0x22;
constexpr int End = 0x23;
constexpr int Home = 0x24;
constexpr int Left = 0x25;
constexpr int Up = 0x26;
constexpr int Right = 0x27;
constexpr int Down = 0x28;
constexpr int Insert = 0x2D;
constexpr int Delete = 0x2E;
constexpr int Digit0 = 0x30;  // '0'..'9' follow
constexpr int LetterA = 0x41; // 'A'..'Z' follow
constexpr int Numpad0 = 0x60; // numeric keypad 0..9 follow
constexpr int Multiply = 0x6A;
constexpr int Add = 0x6B;
constexpr int Subtract = 0x6D;
constexpr int Decimal = 0x6E;
constexpr int Divide = 0x6F;
constexpr int F1 = 0x70; // F1..F12 follow
constexpr int F4 = 0x73;
constexpr int F5 = 0x74;
constexpr int F9 = 0x78;
constexpr int F10 = 0x79;
constexpr int F12 = 0x7B;
constexpr int LShift = 0xA0;
constexpr int RShift = 0xA1;
constexpr int LControl = 0xA2;
constexpr int RControl = 0xA3;
constexpr int LMenu = 0xA4;
constexpr int RMenu = 0xA5;
constexpr int Count = 256;
} // namespace vk

struct TJoystickCaps {
    uint32_t XMin = 0, XMax = 0, YMin = 0, YMax = 0;
};

struct TJoystickState {
    uint32_t X = 0, Y = 0;
    // Bit 0 is button 1.
    uint32_t Buttons = 0;
};

using TKeySet = std::bitset<vk::Count>;

// vk::Shift, vk::Control and vk::Menu answer for either side.
bool KeyInSet(const TKeySet& keys, int virtualKey);

// The keys as the input sampler reads them.
struct TKeySample {
    // Down at the time of the read.
    TKeySet Down;
    // Went down since the previous read, whether still down or not.
    TKeySet Pressed;
};

// Key states that remember a press until the sampler has read it, so that a key pressed and
// released between two samples (a short tap, or both events handled in one dispatch) still counts.
class TKeyLatches {
  public:
    // False when the key was already in that state.
    bool Set(int virtualKey, bool down);
    // The physical state.
    bool Down(int virtualKey) const;
    // Adds the keys down now and those pressed since the previous take, and forgets the presses.
    void Take(TKeySample& sample);
    void ReleaseAll();

  private:
    static constexpr uint8_t kDown = 1, kPressed = 2;
    std::array<std::atomic<uint8_t>, vk::Count> keys_{};
};

class KeyMirror {
  public:
    virtual ~KeyMirror() = default;
    // vk::Shift, vk::Control and vk::Menu answer for either side.
    virtual bool KeyDown(int virtualKey) const = 0;
    // The sampler's read: the keys down now and those pressed since its previous read.
    virtual void SampleKeys(TKeySample& sample) = 0;
    // The program has the input focus.
    virtual bool ApplicationActive() const = 0;
    // False without a joystick 0.
    virtual bool JoystickCaps(TJoystickCaps& caps) const = 0;
    virtual bool JoystickPosition(TJoystickState& state) const = 0;
    // Goes up whenever joystick 0 is attached or removed.
    virtual uint32_t JoystickChanges() const = 0;

    // Goes up with every change of a key, a mouse button, the focus or joystick 0, so that the sampler
    // can sleep until one comes instead of reading the same state every 10 ms.
    uint32_t Changes() const;
    // Blocks until Changes() is no longer `seen`.
    void WaitForChange(uint32_t seen) const;
    // Counts a change and wakes the waiting sampler; also a stopping sampler's wake-up.
    void Changed();
    // False while the state also moves without a change being counted: it is then read on the clock.
    virtual bool CountsChanges() const { return true; }

  private:
    mutable std::mutex changeMutex_;
    mutable std::condition_variable changeSignal_;
    uint32_t changes_ = 0;
};
