// Movie playback over the game area for the display component: blocks until the movie ends, pumping
// the display's messages, pausing while the application is in the background.
//
// Hook in TSorvikDraw: SorvikDraw.h declares `class TSorvikMoviePlayer;` and, public,
//   TSorvikMoviePlayer* MoviePlayer = nullptr; // set by the main form
//   void PlayMovie(const std::string& file, int32_t x, int32_t y, int32_t width, int32_t height);
// and SorvikDraw.cpp (including this header) forwards:
//   if (MoviePlayer) MoviePlayer->PlayMovie(file, x, y, width, height);
// The main form owns the player, TSorvikMoviePlayer(display, platform, &movie), over the FfmpegMovie
// (a NullMovie in tests, or no movie at all). Optionally Initialize calls
// MoviePlayer->CreateFilterGraph() when UseMovie is set, so that a backend that cannot start ends the
// program at start-up, and Paint skips presenting while MoviePlayer->Playing() (the player shows the
// frame again within 100 ms otherwise).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/SorvikDraw.h"
#include "platform/Config.h"
#include "platform/Movie.h"

// Result codes a movie that cannot be played reports.
namespace vfw {
constexpr int32_t E_NOT_FOUND = dd::Code(0x80040216);
constexpr int32_t E_CANNOT_RENDER = dd::Code(0x80040218);
constexpr int32_t E_INVALID_FILE_FORMAT = dd::Code(0x8004022F);
constexpr int32_t E_UNKNOWN_FILE_TYPE = dd::Code(0x80040240);
constexpr int32_t E_NO_DECOMPRESSOR = dd::Code(0x80040255);
constexpr int32_t E_UNSUPPORTED_VIDEO = dd::Code(0x8004025D);
} // namespace vfw

// 0 for TMovieError::None, else the failing code.
int32_t MovieErrorCode(TMovieError error);

class TSorvikMoviePlayer {
  public:
    // Nothing is owned; movie may be null (no movies).
    TSorvikMoviePlayer(TSorvikDraw& display, const TDisplayPlatform& platform, Movie* movie);
    TSorvikMoviePlayer(const TSorvikMoviePlayer&) = delete;
    TSorvikMoviePlayer& operator=(const TSorvikMoviePlayer&) = delete;

    // The user profile holding "AMovieDraw" of "DrawDib"; Linux has none, and null leaves it alone.
    void SetProfile(TIniFile* profile) { profile_ = profile; }

    // Makes the movie backend ready; nothing when it is or without one. A backend that cannot start
    // raises EDirectShowError "Unable to use DirectShow".
    void CreateFilterGraph();
    void ReleaseFilterGraph();
    bool HasFilterGraph() const { return graph_; }

    // Plays file in (x, y, width, height) of the 320x240 game area and returns when it ends; nothing
    // while the display's UseMovie is off. A file that cannot be played raises EDirectShowError.
    void PlayMovie(const std::string& file, int32_t x, int32_t y, int32_t width, int32_t height);

    bool Playing() const { return playing_; }
    // Board coordinates; empty when no movie plays.
    TScreenRect MovieRect() const { return movieRect_; }
    // Where a movie at movie (board coordinates) shows within the destination rectangle dest: offset by
    // dest's corner, doubled when dest is 640 pixels wide.
    static TScreenRect MovieWindowRect(const TScreenRect& dest, const TScreenRect& movie);

  private:
    class TProfileGuard;

    void RunLoop();
    void WaitWhileInactive();
    void Show(bool force);
    void Finish();

    TSorvikDraw& display_;
    TDisplayPlatform platform_;
    Movie* movie_;
    TIniFile* profile_ = nullptr;
    bool graph_ = false;
    bool playing_ = false;
    TScreenRect movieRect_;

    // The game area as shown, board and movie frame together.
    std::vector<uint16_t> screen_;
    TScreenRect shownDest_{-1, -1, -1, -1};
    int64_t shownFrame_ = -1;
    uint64_t shownAt_ = 0;
};
