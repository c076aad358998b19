// SIGTERM and SIGINT end the program in every state: at once, or, while a save is being written, as
// soon as it is done. Child processes (the message box's) end with the program.
#pragma once

namespace Termination {

// Installs the handlers; before any window or thread exists.
void Install();

// While one exists, the two signals wait for it to go.
class TSaveGuard {
  public:
    TSaveGuard();
    ~TSaveGuard();
    TSaveGuard(const TSaveGuard&) = delete;
    TSaveGuard& operator=(const TSaveGuard&) = delete;
};

} // namespace Termination
