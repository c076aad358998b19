// Keys pressed as the running game gets there: each step waits until its condition has held for five
// frames (so that a fade's closing flush cannot drop the press), then holds its key for a few frames and
// lets go. Checked whenever the program processes its messages.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cantrel/CantrelLog.h"
#include "tests/support/GameRunner.h"

class KeyScript {
  public:
    explicit KeyScript(TGameRunner& run) : run_(run) {}

    KeyScript& Then(std::function<bool()> when, int key, int frames = 2) {
        steps_.push_back({std::move(when), key, frames});
        return *this;
    }
    KeyScript& Then(int key, int frames = 2) {
        return Then([] { return true; }, key, frames);
    }

    void Probe() {
        const uint64_t now = run_.platform.clock.Milliseconds();
        if (holding_) {
            if (now < until_) return;
            run_.platform.keys.SetKey(steps_[done_].key, false);
            holding_ = false;
            ++done_;
            // Two frames up, so that the next hold is a new press.
            until_ = now + 34;
            return;
        }
        if (now < until_ || done_ >= steps_.size()) return;
        if (!steps_[done_].when()) {
            since_ = 0;
            return;
        }
        if (since_ == 0) since_ = now;
        if (now < since_ + 85) return;
        since_ = 0;
        run_.platform.keys.SetKey(steps_[done_].key, true);
        holding_ = true;
        until_ = now + static_cast<uint64_t>(steps_[done_].frames) * 17;
    }

    size_t Done() const { return done_; }

  private:
    struct Step {
        std::function<bool()> when;
        int key;
        int frames;
    };
    TGameRunner& run_;
    std::vector<Step> steps_;
    size_t done_ = 0;
    bool holding_ = false;
    uint64_t until_ = 0;
    uint64_t since_ = 0;
};

// Calls of the music library whose name matches and whose first argument contains the text.
inline int CountCalls(const std::vector<cantrel::TCantrelCall>& calls, const std::string& name,
                      const std::string& text = "") {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const cantrel::TCantrelCall& c) {
        return c.name == name &&
               (text.empty() || (!c.args.empty() && c.args[0].find(text) != std::string::npos));
    }));
}
