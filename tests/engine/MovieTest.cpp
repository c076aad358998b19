/*
 * Plays movies through the player against a scripted backend, a clock and event queue under the
 * tests' control, and a window that records what it is shown. PlayMovie blocks until the end, so
 * tests set up events, errors or an OnAdvance callback first and look at the recorded calls,
 * positions and frames afterwards. The callback is the way to look, or change the display, in the
 * middle of playback. Board and movie colours come from separate ranges, so a presented pixel
 * tells its source.
 */
#include "engine/SorvikMovie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/HelperUtils.h"
#include "engine/RuntimeData.h"
#include "platform/NullMovie.h"
#include "platform/NullPlatform.h"
#include "tests/support/NullDisplay.h"

namespace {

namespace fs = std::filesystem;

// The base TNullDisplay is built before the members, and movie before player, so what player
// refers to exists first and is destroyed after it.
struct MovieFixture : testing::Test, TNullDisplay {
    NullMovie movie;
    TSorvikMoviePlayer player{draw, platform, &movie};

    void SetUp() override {
        draw.SetScreenZoom(true);
        draw.Initialize();
        // A board whose every pixel tells where it is.
        TSorvikBoard& board = *draw.Board();
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                board.GetBits()[y * 320 + x] = BoardColor(x, y);
    }
    // Stays below 0x1000, where the movie's colours begin. The largest value, at (319, 239), is
    // 957 + 1673 = 2630, so the mask changes nothing on this board.
    static uint16_t BoardColor(int x, int y) { return static_cast<uint16_t>((x * 3 + y * 7) & 0x0FFF); }

    // Every presented pixel is either the board's (scaled) or the movie frame's colour.
    void ExpectMovieAt(const NullWindow::Frame& f, const TScreenRect& area, int scale) {
        for (int y = 0; y < f.Height; ++y)
            for (int x = 0; x < f.Width; ++x) {
                // Right and Bottom are exclusive, so the empty rectangle {} holds no pixel and the
                // whole frame must show the board.
                const bool inside = x >= area.Left && x < area.Right && y >= area.Top && y < area.Bottom;
                const uint16_t c = f.At(x, y);
                if (inside)
                    ASSERT_GE(c, 0x1000) << x << "," << y;
                else
                    ASSERT_EQ(c, BoardColor(x / scale, y / scale)) << x << "," << y;
            }
    }
};

TEST_F(MovieFixture, BlocksUntilTheEndOnTheClock) {
    // Starting at 1000 shows that playback counts from its own start: one second of movie ends at
    // about 2000.
    p.clock.Advance(1000);
    draw.ResetTiming();
    p.window.KeepFrames = true;
    player.PlayMovie("Movie/intro.avi", 0, 0, 320, 240);

    // Every frame shown at its time, then the board alone again.
    const uint64_t end = p.clock.Milliseconds();
    EXPECT_GE(end, 2000u);
    EXPECT_LT(end, 2000u + 10);
    std::vector<uint16_t> shown;
    // Takes the upper left pixel of the doubled frames that show the movie and drops repeats. One
    // second at 100 ms a frame leaves ten colours.
    for (const auto& f : p.window.Frames)
        if (f.Width == 640 && f.At(0, 0) >= 0x1000 && (shown.empty() || shown.back() != f.At(0, 0)))
            shown.push_back(f.At(0, 0));
    ASSERT_EQ(shown.size(), 10u);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(shown[k], NullMovie::FrameColor(k));
    EXPECT_EQ(p.window.Last.Width, 320);
    EXPECT_EQ(p.window.Last.At(5, 5), BoardColor(5, 5));

    EXPECT_EQ(movie.Calls, (std::vector<std::string>{"Initialize", "Open Movie/intro.avi", "Run", "Stop"}));
    // The position starts at 0 and never goes back.
    EXPECT_EQ(movie.Positions.front(), 0);
    EXPECT_TRUE(std::is_sorted(movie.Positions.begin(), movie.Positions.end()));
    EXPECT_FALSE(player.Playing());
    EXPECT_EQ(player.MovieRect(), TScreenRect{});
    // The schedule restarts after the movie.
    EXPECT_EQ(draw.SecondBase(), static_cast<uint32_t>(end));
    EXPECT_EQ(draw.FrameCount(), 0);
    // Cursor hidden while it plays, back to the display's rule afterwards (hidden while active).
    EXPECT_FALSE(p.window.CursorVisible);
}

TEST_F(MovieFixture, RectangleFollowsTheDestination) {
    const struct {
        TScreenMode mode;
        bool zoom, lowResolution;
        TScreenRect dest;
        int scale;
    } cases[] = {
        {smWindow, true, true, {0, 0, 640, 480}, 2},
        {smWindow, false, true, {0, 0, 320, 240}, 1},
        {smFullScreen, true, true, {0, 0, 320, 240}, 1},
        {smFullScreen, true, false, {0, 0, 640, 480}, 2},
        {smFullScreen, false, false, {160, 120, 480, 360}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << " zoom " << c.zoom << " low " << c.lowResolution);
        draw.SetScreenMode(c.mode);
        draw.SetScreenZoom(c.zoom);
        draw.SetLowResolution(c.lowResolution);
        ASSERT_EQ(draw.DestRect(), c.dest);
        bool checked = false;
        // Runs inside PlayMovie and refers to this pass's locals; the next pass replaces it before
        // playing again. checked keeps the test to one look and proves that the callback got that
        // far.
        movie.OnAdvance = [&](int64_t pos) {
            if (pos < 250 || checked) return;
            checked = true;
            EXPECT_TRUE(player.Playing());
            // MovieRect stays in game pixels, 40 + 100 = 140 and 30 + 200 = 230, whatever the
            // zoom; the scale shows just in the presented frame.
            EXPECT_EQ(player.MovieRect(), (TScreenRect{40, 30, 140, 230}));
            EXPECT_EQ(p.window.Last.Dest, c.dest);
            EXPECT_EQ(p.window.Last.Width, 320 * c.scale);
            ExpectMovieAt(p.window.Last, {40 * c.scale, 30 * c.scale, 140 * c.scale, 230 * c.scale}, c.scale);
        };
        player.PlayMovie("m", 40, 30, 100, 200);
        EXPECT_TRUE(checked);
    }

    // The window rectangle of the movie, as the display places it.
    EXPECT_EQ(TSorvikMoviePlayer::MovieWindowRect({0, 0, 640, 480}, {0, 0, 320, 240}),
              (TScreenRect{0, 0, 640, 480}));
    EXPECT_EQ(TSorvikMoviePlayer::MovieWindowRect({160, 120, 480, 360}, {0, 0, 320, 240}),
              (TScreenRect{160, 120, 480, 360}));
    EXPECT_EQ(TSorvikMoviePlayer::MovieWindowRect({0, 0, 320, 240}, {10, 20, 30, 40}),
              (TScreenRect{10, 20, 30, 40}));
}

TEST_F(MovieFixture, MovieOutsideTheGameAreaIsClipped) {
    // Partly off the edges, empty, negative, and sizes from event data that overflow when doubled.
    const struct {
        int32_t x, y, w, h;
        TScreenRect shown; // in the doubled window
    } cases[] = {
        {-50, -40, 150, 120, {0, 0, 200, 160}},
        {300, 200, 100, 100, {600, 400, 640, 480}},
        {0, 0, 0, 0, {}},
        {10, 10, -30, -30, {}},
        {-2000000000, 0, INT32_MAX, 240, {0, 0, 640, 480}},
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, {}},
    };
    // The first case ends at -50 + 150 = 100 and -40 + 120 = 80, doubled to 200 and 160. In the
    // fifth, -2000000000 + INT32_MAX is far right of the board, so the movie covers all of it.
    // Where nothing is visible the movie still plays, as checked must become true.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        bool checked = false;
        movie.OnAdvance = [&](int64_t pos) {
            if (pos < 300 || checked) return;
            checked = true;
            ExpectMovieAt(p.window.Last, c.shown, 2);
        };
        player.PlayMovie("m", c.x, c.y, c.w, c.h);
        EXPECT_TRUE(checked);
    }
}

TEST_F(MovieFixture, FollowsAModeSwitchWhilePlaying) {
    movie.OnAdvance = [&](int64_t pos) {
        // The mode test makes the switch happen once. Checking starts 200 ms later, so that a
        // frame has been presented in the new mode.
        if (pos >= 400 && draw.ScreenMode() == smWindow) draw.SetScreenMode(smFullScreen);
        if (pos >= 600) {
            EXPECT_EQ(p.window.Last.Dest, (TScreenRect{0, 0, 320, 240}));
            ExpectMovieAt(p.window.Last, {0, 0, 160, 120}, 1);
        }
    };
    player.PlayMovie("m", 0, 0, 160, 120);
    EXPECT_TRUE(p.window.FullScreen);
}

TEST_F(MovieFixture, PausesWhileInTheBackground) {
    TPlatformEvent lost, gained;
    lost.Kind = TEventKind::FocusLost;
    gained.Kind = TEventKind::FocusGained;
    // The focus is away from 300 to 2300, so one second of movie takes three on the clock, with
    // "Pause" and a second "Run" between.
    p.events.Push(lost, 300);
    p.events.Push(gained, 2300);
    // Drops the calls made during set-up, so the cursor calls found below belong to this playback.
    p.window.Calls.clear();
    player.PlayMovie("m", 0, 0, 320, 240);
    EXPECT_EQ(movie.Calls, (std::vector<std::string>{"Initialize", "Open m", "Run", "Pause", "Run", "Stop"}));
    // The two seconds in the background do not count as playing time.
    EXPECT_GE(p.clock.Milliseconds(), 3000u);
    EXPECT_LT(p.clock.Milliseconds(), 3000u + 110);
    EXPECT_LE(movie.Positions.back(), 1000 + 10);
    const auto& calls = p.window.Calls;
    const auto shown = std::find(calls.begin(), calls.end(), "ShowCursor 1");
    ASSERT_NE(shown, calls.end());
    // Searches on from the "ShowCursor 1" found above, so the cursor must be hidden again after it
    // was shown, not before.
    EXPECT_NE(std::find(shown, calls.end(), "ShowCursor 0"), calls.end());
}

TEST_F(MovieFixture, ClosingTheApplicationStopsTheMovie) {
    p.events.PushClose(450);
    // The close request leaves PlayMovie as an exception, and the backend must still be stopped on
    // the way out.
    EXPECT_THROW(player.PlayMovie("m", 0, 0, 320, 240), ESorvikDrawAbort);
    EXPECT_EQ(movie.Calls.back(), "Stop");
    EXPECT_FALSE(player.Playing());
    EXPECT_LT(p.clock.Milliseconds(), 600u);
}

TEST_F(MovieFixture, BrokenFileEndsPlaybackAndBadFileRaises) {
    movie.FailAtMs = 350;
    // A failure during playback just ends the movie early, without an exception; a failure to open
    // raises one, as the cases below check.
    player.PlayMovie("m", 0, 0, 320, 240);
    EXPECT_LT(p.clock.Milliseconds(), 500u);
    EXPECT_EQ(movie.Calls.back(), "Stop");

    movie.FailAtMs = -1;
    const struct {
        TMovieError error;
        const char* message;
    } cases[] = {
        {TMovieError::NotFound, "DirectShow Error\r(VFW_E_NOT_FOUND)"},
        {TMovieError::UnknownFormat, "DirectShow Error\r(VFW_E_UNKNOWN_FILE_TYPE)"},
        {TMovieError::BadFile, "DirectShow Error\r(VFW_E_INVALID_FILE_FORMAT)"},
        {TMovieError::NoStream, "DirectShow Error\r(VFW_E_CANNOT_RENDER)"},
        {TMovieError::NoDecoder, "DirectShow Error\r(VFW_E_NO_DECOMPRESSOR)"},
        {TMovieError::BadVideoSize, "DirectShow Error\r(VFW_E_UNSUPPORTED_VIDEO)"},
    };
    for (const auto& c : cases) {
        movie.OpenError = c.error;
        movie.Calls.clear();
        // Moves the clock so that the base left by the previous pass cannot match; the check below
        // holds only if this failure restarted the schedule too.
        p.clock.Advance(500);
        try {
            player.PlayMovie("m", 0, 0, 320, 240);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const EDirectShowError& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.Code, MovieErrorCode(c.error));
        }
        EXPECT_EQ(movie.Calls.back(), "Stop");
        EXPECT_FALSE(player.Playing());
        EXPECT_EQ(draw.SecondBase(), p.clock.Milliseconds());
    }
}

TEST_F(MovieFixture, SwitchingMoviesOnAndOffReadiesAndReleasesTheBackend) {
    draw.MoviePlayer = &player;
    // The switch is already on, so nothing happens, even though a player has just been plugged in.
    // Turning it off then has no filter graph to release and makes no backend call.
    draw.SetUseMovie(true); // unchanged
    EXPECT_FALSE(player.HasFilterGraph());
    draw.SetUseMovie(false);
    EXPECT_TRUE(movie.Calls.empty());
    draw.SetUseMovie(true);
    EXPECT_TRUE(player.HasFilterGraph());
    draw.SetUseMovie(false);
    EXPECT_FALSE(player.HasFilterGraph());
    EXPECT_EQ(movie.Calls, (std::vector<std::string>{"Initialize", "Stop"}));
    // The display belongs to the base and outlives the player, so it must not keep the pointer.
    draw.MoviePlayer = nullptr;
}

TEST_F(MovieFixture, NoBackendOrMoviesOff) {
    draw.SetUseMovie(false);
    // With movies off the call returns at once: no backend call, and the clock still at 0.
    player.PlayMovie("m", 0, 0, 320, 240);
    EXPECT_TRUE(movie.Calls.empty());
    EXPECT_EQ(p.clock.Milliseconds(), 0u);

    draw.SetUseMovie(true);
    TSorvikMoviePlayer none(draw, platform, nullptr);
    none.CreateFilterGraph();
    EXPECT_FALSE(none.HasFilterGraph());
    // Without a backend, playing does nothing and raises nothing, whereas a backend that fails to
    // initialize raises an error.
    none.PlayMovie("m", 0, 0, 320, 240);

    movie.InitializeFails = true;
    try {
        player.PlayMovie("m", 0, 0, 320, 240);
        ADD_FAILURE();
    } catch (const EDirectShowError& e) {
        EXPECT_STREQ(e.what(), "Unable to use DirectShow");
    }
    EXPECT_FALSE(player.HasFilterGraph());
}

TEST_F(MovieFixture, ProfileValueHeldAtZeroWhilePlaying) {
    const fs::path dir = fs::path(testing::TempDir()) / ("movie_profile" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "win.ini").string();
    // Opens the file anew on every call, so it reads what is on disk and not what the player's
    // profile object holds in memory.
    auto readBack = [&] { return TIniFile(path).ReadString("DrawDib", "AMovieDraw", "(none)"); };

    {
        TIniFile profile(path);
        profile.WriteString("DrawDib", "AMovieDraw", "4");
        player.SetProfile(&profile);
        std::vector<std::string> during;
        movie.OnAdvance = [&](int64_t) {
            // Keeps the first reading alone, taken while the movie runs; the 4 must be back once
            // PlayMovie returns.
            if (during.empty()) during.push_back(readBack());
        };
        player.PlayMovie("m", 0, 0, 320, 240);
        EXPECT_EQ(during, std::vector<std::string>{"0"});
        EXPECT_EQ(readBack(), "4");
    }
    // A missing, zero or negative value is left alone. The empty string stands for no file at all,
    // and none may be created; for the others an unchanged write time shows that the file was not
    // written again.
    for (const char* value : {"", "0", "-3"}) {
        fs::remove(path);
        if (*value) std::ofstream(path) << "[DrawDib]\nAMovieDraw=" << value << "\n";
        const auto before = fs::exists(path) ? fs::last_write_time(path) : fs::file_time_type{};
        TIniFile profile(path);
        player.SetProfile(&profile);
        // The earlier callback refers to during, which ended with its block, so it must go before
        // the next movie plays.
        movie.OnAdvance = nullptr;
        player.PlayMovie("m", 0, 0, 320, 240);
        if (*value)
            EXPECT_EQ(fs::last_write_time(path), before) << value;
        else
            EXPECT_FALSE(fs::exists(path));
    }
    // The profiles were locals of the loop, so the player must not keep a pointer to the last one.
    player.SetProfile(nullptr);
    fs::remove_all(dir);
}

TEST_F(MovieFixture, NameLeavingTheMovieFolderIsNotPlayed) {
    const fs::path game = fs::path(testing::TempDir()) / ("movie_game" + std::to_string(getpid()));
    fs::remove_all(game);
    fs::create_directories(game / "Movie");
    std::ofstream(game / "secret.avi") << "RIFF";
    std::ofstream(game / "Movie" / "intro.avi") << "RIFF";
    const std::string saved = ProgramFolder;
    // Names are appended straight to ProgramFolder, hence the slash at its end. It is shared by
    // the whole program, so it is put back before the checks that follow.
    ProgramFolder = game.string() + "/";
    EXPECT_EQ(FindAssetFile("intro", "Movie", MovieExtensions), ProgramFolder + "Movie/intro.avi");
    const std::string escaped = FindAssetFile("..\\secret", "Movie", MovieExtensions);
    ProgramFolder = saved;
    // The backslash works as a folder separator, so the name points one folder above Movie.
    // secret.avi lies there, but the returned path names no existing file.
    EXPECT_EQ(fs::path(escaped).parent_path(), game);
    EXPECT_FALSE(fs::exists(escaped));
    // The backend is told to report a missing file. The call shows that the path reaches it
    // unchanged, as the second call after "Initialize".
    movie.OpenError = TMovieError::NotFound;
    EXPECT_THROW(player.PlayMovie(escaped, 0, 0, 320, 240), EDirectShowError);
    EXPECT_EQ(movie.Calls[1], "Open " + escaped);
    fs::remove_all(game);
}

} // namespace
