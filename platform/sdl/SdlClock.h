// The real clock: SDL's millisecond ticks, its delay and its event wait.
#pragma once

#include "platform/Clock.h"

class SdlClock : public Clock {
  public:
    uint64_t Milliseconds() override;
    void Sleep(uint32_t ms) override;
    bool WaitForEvents(int32_t timeoutMs) override;
    uint32_t WallSeconds() override;
};
