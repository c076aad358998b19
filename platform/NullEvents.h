// Scripted events for tests, released when the virtual clock reaches their time.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/Events.h"
#include "platform/NullClock.h"
#include "platform/NullKeyMirror.h"

class NullEvents : public Events {
  public:
    // Key, mouse-button and focus events also update the mirror, as the real dispatch does.
    NullEvents(NullClock* clock, NullKeyMirror* keys);
    ~NullEvents() override;

    bool Poll(TPlatformEvent& event) override;

    // Queued in time order; events of equal time keep their order.
    void Push(const TPlatformEvent& event, uint64_t atMs = 0);
    void PushKey(int virtualKey, uint64_t atMs = 0, bool alt = false);
    // Key down and key up at the same time.
    void PushKeyPress(int virtualKey, uint64_t atMs = 0, bool alt = false);
    void PushClose(uint64_t atMs = 0);
    uint64_t NextTime() const;
    size_t Pending() const;

  private:
    struct Item {
        uint64_t At;
        TPlatformEvent Event;
    };
    NullClock* clock_;
    NullKeyMirror* keys_;
    mutable std::mutex mutex_;
    std::deque<Item> queue_;
};
