#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/Termination.h"
#include "platform/sdl/SdlPlatform.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(TerminationDeathTest, SignalsEndTheProgramAtOnce) {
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

// The process the message box runs in, once it exists.
pid_t BoxProcess() {
    const std::string path =
        "/proc/" + std::to_string(::getpid()) + "/task/" + std::to_string(::getpid()) + "/children";
    for (int i = 0; i < 1000; ++i) {
        std::ifstream in(path);
        pid_t pid = 0;
        if (in >> pid) return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

bool ProcessGone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string field, state;
    if (!(stat >> field >> field >> state)) return true;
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
            std::thread killer([&] {
                std::ofstream(pidFile) << BoxProcess();
                ::kill(::getpid(), SIGTERM);
            });
            killer.detach();
            platform.GetWindow()->MessageBox("Velmora", "Nobody answers this.");
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGTERM), "Nobody answers this");
    pid_t box = 0;
    std::ifstream(pidFile) >> box;
    if (box > 0) {
        // It goes with the program instead of staying on the screen.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!ProcessGone(box) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(ProcessGone(box));
    }
}

TEST(SdlPlatformDeathTest, WithoutADisplayStartingFailsWithTheReason) {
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
                std::_Exit(driver == "offscreen" || driver == "dummy" ? 1 : 0);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                std::_Exit(2);
            }
        },
        [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 1; }, "");
}

} // namespace
