/*
 * Death tests in which a child process installs the signal handling or starts SDL, and the parent
 * judges it by how it ended and what it wrote to stderr. Each child statement closes with an
 * _Exit, so a signal that failed to end it shows up as an ordinary exit status. The message box
 * test also needs the box's process id outside the child, so a thread there writes it to a file
 * that the parent reads afterwards.
 */
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

#include "platform/Termination.h"
#include "platform/sdl/SdlPlatform.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(TerminationDeathTest, SignalsEndTheProgramAtOnce) {
    // A signal that was merely noted for later would let the child reach _Exit(0), which
    // KilledBySignal rejects.
    for (int sig : {SIGTERM, SIGINT}) {
        EXPECT_EXIT(
            {
                Termination::Install();
                ::raise(sig);
                std::_Exit(0);
            },
            testing::KilledBySignal(sig), "")
            << sig;
    }
}

TEST(TerminationDeathTest, ASaveInProgressIsFinishedFirst) {
    // The signal arrives under two nested guards. The text is printed after the inner one has
    // ended, so it appears only if the outer guard alone still holds the signal back; the end of
    // the outer one must then deliver it before _Exit(0).
    EXPECT_EXIT(
        {
            Termination::Install();
            {
                const Termination::TSaveGuard outer;
                {
                    const Termination::TSaveGuard inner;
                    ::raise(SIGTERM);
                }
                std::fprintf(stderr, "save finished\n");
            }
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGTERM), "save finished");
}

// The process the message box runs in, once it exists; 0 when none comes. Only system calls and
// the stack: the main thread forks meanwhile, and a lock held here would stay locked in the child.
pid_t BoxProcess(const char* childrenFile) {
    // 1000 tries with 10 ms between them: about ten seconds before giving up.
    for (int i = 0; i < 1000; ++i) {
        const int fd = ::open(childrenFile, O_RDONLY);
        char buf[32] = {};
        // A failed open counts as -1 bytes, so the digit loop is skipped and pid stays 0.
        const ssize_t n = fd >= 0 ? ::read(fd, buf, sizeof buf - 1) : -1;
        if (fd >= 0) ::close(fd);
        pid_t pid = 0;
        // The file lists process ids separated by spaces and the first one is taken: "4711 4712 "
        // gives 4711.
        for (ssize_t k = 0; k < n && buf[k] >= '0' && buf[k] <= '9'; ++k)
            pid = pid * 10 + (buf[k] - '0');
        if (pid > 0) return pid;
        const timespec wait{0, 10 * 1000 * 1000};
        ::nanosleep(&wait, nullptr);
    }
    return 0;
}

bool ProcessGone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field, state;
    // The third word is the state letter, after the id and the name. A file that can't be read
    // means the process no longer exists.
    if (!(stat >> field >> field >> state)) return true;
    // A zombie has already ended and just waits for its parent to collect it, so it counts as
    // gone.
    return state == "Z" || state == "X";
}

TEST(TerminationDeathTest, SignalsEndTheProgramWhileAMessageBoxWaits) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "needs a display";
    TTempFolder folder("zandor-term");
    const std::string pidFile = folder.File("box.pid");
    EXPECT_EXIT(
        {
            unsetenv("SDL_VIDEODRIVER");
            Termination::Install();
            SdlPlatform platform;
            const std::string children =
                "/proc/" + std::to_string(::getpid()) + "/task/" + std::to_string(::getpid()) + "/children";
            std::thread killer([&] {
                pid_t box = BoxProcess(children.c_str());
                char digits[16];
                int n = 0;
                // Digits come out last first, 4711 as 1, 1, 7, 4, and the write loop below walks
                // back through them. A box of 0 still yields one digit, "0".
                do {
                    digits[n++] = static_cast<char>('0' + box % 10);
                    box /= 10;
                } while (box > 0 && n < 15);
                const int fd = ::open(pidFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                while (n > 0 && fd >= 0)
                    if (::write(fd, &digits[--n], 1) != 1) break;
                // The file has to be complete before the SIGTERM, which ends this thread along
                // with the process.
                if (fd >= 0) ::close(fd);
                ::kill(::getpid(), SIGTERM);
            });
            killer.detach();
            platform.GetWindow()->MessageBox("Velmora", "Nobody answers this.");
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGTERM), "Nobody answers this");
    // Stays 0 if the file is missing or holds "0"; the check below is then skipped.
    pid_t box = 0;
    std::ifstream(pidFile) >> box;
    if (box > 0) {
        // It goes with the program instead of staying on the screen.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The box may outlive the program by a moment, so its end is polled for up to ten seconds.
        while (!ProcessGone(box) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(ProcessGone(box));
    }
}

TEST(SdlPlatformDeathTest, WithoutADisplayStartingFailsWithTheReason) {
    // A null or empty request counts as no request.
    const struct {
        const char *driver, *requested;
        bool fails;
    } cases[] = {
        {"offscreen", nullptr, true},      {"dummy", "", true},
        {"x11", nullptr, false},           {"wayland", nullptr, false},
        {"offscreen", "offscreen", false}, {"dummy", "dummy", false},
    };
    for (const auto& c : cases) {
        const std::string reason = SdlPlatform::NoDisplayReason(c.driver, c.requested);
        EXPECT_EQ(!reason.empty(), c.fails) << c.driver;
        if (c.fails) {
            EXPECT_NE(reason.find(c.driver), std::string::npos);
        }
    }
    // Whatever SDL finds here, it never runs unseen on a driver nobody asked for.
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("SDL_VIDEODRIVER");
            try {
                SdlPlatform platform;
                const std::string driver = SDL_GetCurrentVideoDriver();
                // Status 1 is the one forbidden result; 0 means another driver started and 2 that
                // the constructor threw.
                std::_Exit(driver == "offscreen" || driver == "dummy" ? 1 : 0);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                std::_Exit(2);
            }
        },
        [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 1; }, "");
}

} // namespace
