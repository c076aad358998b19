// Virtual clock for tests: time moves only when the program sleeps or waits, so a frame wait returns at
// once at its due time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

#include "platform/Clock.h"

class NullClock : public Clock {
  public:
    uint64_t Milliseconds() override { return now_.load(); }
    void Sleep(uint32_t ms) override;
    // Stops early at the next scripted event; an endless wait with nothing scripted throws
    // std::logic_error instead of hanging the test.
    bool WaitForEvents(int32_t timeoutMs) override;
    // Fixed, so that a run's random numbers are the same every time.
    uint32_t WallSeconds() override { return wallSeconds; }
    uint32_t wallSeconds = 0;

    void Advance(uint64_t ms);
    // When the time first reaches atMs it jumps a further ms (a slow frame).
    void InjectLag(uint64_t atMs, uint32_t ms);
    // The same at the start of frame n of a 60-per-second count from time 0.
    void InjectLagAtFrame(int64_t frame, uint32_t ms);

    // Time of the next scripted event, or UINT64_MAX; set by NullEvents.
    std::function<uint64_t()> NextEventTime;

    uint64_t SleepCalls() const { return sleepCalls_.load(); }
    uint64_t WaitCalls() const { return waitCalls_.load(); }

  private:
    void MoveTo(uint64_t target);

    std::atomic<uint64_t> now_{0};
    std::atomic<uint64_t> sleepCalls_{0}, waitCalls_{0};
    std::mutex mutex_;
    std::multimap<uint64_t, uint32_t> lags_;
};
