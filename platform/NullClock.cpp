/*
 * Advances a virtual time through MoveTo, the one place that stores it and applies the injected
 * lags.
 */
#include "platform/NullClock.h"

#include <stdexcept>

void NullClock::MoveTo(uint64_t target) {
    std::lock_guard lock(mutex_);
    uint64_t t = now_.load();
    // Another caller may have moved the time on since target was worked out; it must not run
    // backwards.
    if (target < t) target = t;
    // Lags due on the way fire in order and push the target further.
    for (auto it = lags_.begin(); it != lags_.end() && it->first <= target;) {
        // From 0, Sleep(10) with a lag of 20 at 5 ends at 30, and lags due by 30 then fire too.
        target += it->second;
        it = lags_.erase(it);
    }
    now_.store(target);
}

void NullClock::Sleep(uint32_t ms) {
    ++sleepCalls_;
    MoveTo(now_.load() + ms);
}

void NullClock::Advance(uint64_t ms) {
    MoveTo(now_.load() + ms);
}

bool NullClock::WaitForEvents(int32_t timeoutMs) {
    ++waitCalls_;
    uint64_t now = now_.load();
    uint64_t next = NextEventTime ? NextEventTime() : UINT64_MAX;
    if (next <= now) return true;
    if (timeoutMs < 0) {
        if (next == UINT64_MAX) throw std::logic_error("virtual clock: endless wait with no event scripted");
        MoveTo(next);
        return true;
    }
    uint64_t limit = now + static_cast<uint64_t>(timeoutMs);
    if (next <= limit) {
        MoveTo(next);
        return true;
    }
    MoveTo(limit);
    return false;
}

void NullClock::InjectLag(uint64_t atMs, uint32_t ms) {
    std::lock_guard lock(mutex_);
    lags_.emplace(atMs, ms);
}

void NullClock::InjectLagAtFrame(int64_t frame, uint32_t ms) {
    // Rounds up to whole milliseconds: frame 1 gives 1059 / 60 = 17.
    InjectLag(static_cast<uint64_t>((frame * 1000 + 59) / 60), ms);
}
