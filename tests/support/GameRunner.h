// Runs the whole program on the null platform: a game folder from the writer, a virtual clock,
// scripted keys, frames kept in memory and the recording music library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <functional>

#include "cantrel/CantrelLog.h"
#include "platform/NullPlatform.h"

// Hands the null events through and lets a test look at the running game whenever the program
// processes its messages (every frame wait).
class ProbeEvents : public Events {
  public:
    explicit ProbeEvents(Events* inner) : inner_(inner) {}
    bool Poll(TPlatformEvent& event) override {
        if (probe) probe();
        return inner_->Poll(event);
    }
    std::function<void()> probe;

  private:
    Events* inner_;
};

class TGameRunner {
  public:
    // Writes a default game folder: database, one-map tree, an ini with the title and the full-package flag.
    TGameRunner();
    ~TGameRunner();
    TGameRunner(const TGameRunner&) = delete;
    TGameRunner& operator=(const TGameRunner&) = delete;

    // Runs the program with command-line arguments 1.. and asks the window to close at closeAtMs
    // of virtual time (0: never). Returns the program's exit code.
    int Run(const std::vector<std::string>& args, uint64_t closeAtMs);

    // Music-library calls of the last run.
    std::vector<cantrel::TCantrelCall> MusicCalls() const;
    std::vector<std::string> MusicCallNames() const;

    NullPlatform platform;
    ProbeEvents events{&platform.events};
    std::string folder;
    std::string logPath;
};

// 60 frames a second on the virtual clock.
constexpr uint64_t FramesToMs(int64_t frames) {
    return static_cast<uint64_t>(frames * 1000 / 60);
}
