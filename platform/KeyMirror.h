// Physical state of the keys, mouse buttons and joystick 0, readable from any thread.
#pragma once

#include <cstdint>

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

class KeyMirror {
  public:
    virtual ~KeyMirror() = default;
    // vk::Shift, vk::Control and vk::Menu answer for either side.
    virtual bool KeyDown(int virtualKey) const = 0;
    // The program has the input focus.
    virtual bool ApplicationActive() const = 0;
    // False without a joystick 0.
    virtual bool JoystickCaps(TJoystickCaps& caps) const = 0;
    virtual bool JoystickPosition(TJoystickState& state) const = 0;
};
