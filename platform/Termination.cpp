#include "platform/Termination.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace Termination {

namespace {

std::atomic<int> Guards{0};
std::atomic<int> Pending{0};
// "/proc/self/task/<main thread>/children", made once so that the handler only reads it.
char ChildrenFile[64] = {};

// The message box runs in a child of the main thread; it must not stay on the screen. Only system
// calls: this runs in the signal handler.
void EndChildren() {
    const int fd = ::open(ChildrenFile, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buf[256];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    pid_t pid = 0;
    for (ssize_t i = 0; i <= n; ++i) {
        if (i < n && buf[i] >= '0' && buf[i] <= '9') {
            pid = pid * 10 + (buf[i] - '0');
        } else {
            if (pid > 0) ::kill(pid, SIGKILL);
            pid = 0;
        }
    }
}

// Ends the process as the signal would have by default, so that the parent sees the signal.
void Die(int sig) {
    EndChildren();
    ::signal(sig, SIG_DFL);
    // Inside its handler the signal is blocked; let it through.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

void OnSignal(int sig) {
    // Marked first, so that a guard going at this moment either sees the mark or is seen.
    Pending.store(sig);
    if (Guards.load() == 0) Die(sig);
}

// A forked child (SDL's message box) must not outlive the program, which waits on it.
void InChild() {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
}

} // namespace

void Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    std::snprintf(ChildrenFile, sizeof ChildrenFile, "/proc/self/task/%d/children",
                  static_cast<int>(::getpid()));
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::pthread_atfork(nullptr, nullptr, &InChild);
}

TSaveGuard::TSaveGuard() {
    Guards.fetch_add(1);
}

TSaveGuard::~TSaveGuard() {
    if (Guards.fetch_sub(1) == 1)
        if (const int sig = Pending.load()) Die(sig);
}

} // namespace Termination
