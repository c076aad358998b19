// Time source of the frame schedule and the input sampler.
#pragma once

#include <cstdint>

class Clock {
  public:
    virtual ~Clock() = default;
    // Monotonic milliseconds.
    virtual uint64_t Milliseconds() = 0;
    virtual void Sleep(uint32_t ms) = 0;
    // Blocks until an event is pending or timeoutMs passed (negative: no limit); true when one is pending.
    virtual bool WaitForEvents(int32_t timeoutMs) = 0;
    // Seconds of the wall clock, which seed the game's random numbers.
    virtual uint32_t WallSeconds() = 0;
};
