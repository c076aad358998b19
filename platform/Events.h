// Window-system events, translated and handed to the program's own handlers.
#pragma once

#include <cstdint>
#include <functional>

enum class TEventKind {
    KeyDown,
    KeyUp,
    MouseDown,
    MouseUp,
    MouseMove,
    FocusGained,
    FocusLost,
    Expose,
    Close
};

struct TPlatformEvent {
    TEventKind Kind = TEventKind::Expose;
    // Virtual-key code for key events, vk::LButton / vk::RButton / vk::MButton for mouse buttons.
    int Key = 0;
    bool Alt = false, Shift = false, Ctrl = false;
    // Auto-repeated key-down.
    bool Repeat = false;
    // Mouse position in window coordinates.
    int32_t X = 0, Y = 0;
};

class Events {
  public:
    virtual ~Events() = default;
    // Takes the next pending event; false when none is pending.
    virtual bool Poll(TPlatformEvent& event) = 0;

    // Hands every pending event to the handler; an exception from it leaves the rest queued.
    void Dispatch(const std::function<void(const TPlatformEvent&)>& handler) {
        TPlatformEvent e;
        while (Poll(e))
            handler(e);
    }
};
