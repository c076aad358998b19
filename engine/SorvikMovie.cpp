/*
 * Plays one movie over the game area and blocks the caller until it ends. PlayMovie readies the
 * backend, opens the file and hands over to RunLoop, which advances the movie by elapsed clock
 * time, has Show compose board and frame into one buffer, and pumps the display's messages between
 * frames. When the application loses focus the loop pauses in WaitWhileInactive. Once opening has
 * been tried, Finish runs on normal and exceptional exits alike, giving the screen, cursor and
 * frame schedule back to the display.
 */
#include "engine/SorvikMovie.h"

#include <algorithm>

namespace {

// The longest the loop waits before it looks at the movie and the messages again.
constexpr int64_t kSliceMs = 100;
// A frame that stayed unchanged this long is shown again, over whatever the display painted.
constexpr uint64_t kRefreshMs = 100;

constexpr const char* kProfileSection = "DrawDib";
constexpr const char* kProfileKey = "AMovieDraw";

} // namespace

int32_t MovieErrorCode(TMovieError error) {
    switch (error) {
    case TMovieError::None:
        return 0;
    case TMovieError::NotFound:
        return vfw::E_NOT_FOUND;
    case TMovieError::UnknownFormat:
        return vfw::E_UNKNOWN_FILE_TYPE;
    case TMovieError::BadFile:
        return vfw::E_INVALID_FILE_FORMAT;
    case TMovieError::NoStream:
        return vfw::E_CANNOT_RENDER;
    case TMovieError::NoDecoder:
        return vfw::E_NO_DECOMPRESSOR;
    case TMovieError::BadVideoSize:
        return vfw::E_UNSUPPORTED_VIDEO;
    }
    // Reached by a value outside the cases above, so an unlisted error still raises instead of
    // passing as success.
    return dd::E_FAIL_;
}

// Holds "AMovieDraw" at 0 for its lifetime when it was above 0.
class TSorvikMoviePlayer::TProfileGuard {
  public:
    // A null profile, or a value of 0 or less, leaves old_ at 0 or below, which the destructor
    // takes as nothing to restore.
    explicit TProfileGuard(TIniFile* profile) : profile_(profile) {
        if (!profile_) return;
        old_ = profile_->ReadInteger(kProfileSection, kProfileKey, 0);
        if (old_ > 0) profile_->WriteString(kProfileSection, kProfileKey, "0");
    }
    ~TProfileGuard() {
        if (profile_ && old_ > 0) profile_->WriteString(kProfileSection, kProfileKey, std::to_string(old_));
    }
    TProfileGuard(const TProfileGuard&) = delete;
    TProfileGuard& operator=(const TProfileGuard&) = delete;

  private:
    TIniFile* profile_;
    int32_t old_ = 0;
};

TSorvikMoviePlayer::TSorvikMoviePlayer(TSorvikDraw& display, const TDisplayPlatform& platform, Movie* movie)
    : display_(display), platform_(platform), movie_(movie) {}

void TSorvikMoviePlayer::CreateFilterGraph() {
    if (graph_ || !movie_) return;
    TProfileGuard guard(profile_);
    // graph_ is set only after this succeeds, so a failed start leaves it false and a later call
    // tries again.
    if (!movie_->Initialize()) throw EDirectShowError(std::string("Unable to use DirectShow"));
    graph_ = true;
}

void TSorvikMoviePlayer::ReleaseFilterGraph() {
    if (!graph_) return;
    graph_ = false;
    movie_->Stop();
}

TScreenRect TSorvikMoviePlayer::MovieWindowRect(const TScreenRect& dest, const TScreenRect& movie) {
    const int32_t scale = dest.Right - dest.Left == 640 ? 2 : 1;
    return {dest.Left + movie.Left * scale, dest.Top + movie.Top * scale, dest.Left + movie.Right * scale,
            dest.Top + movie.Bottom * scale};
}

void TSorvikMoviePlayer::PlayMovie(const std::string& file, int32_t x, int32_t y, int32_t width,
                                   int32_t height) {
    if (!movie_ || !display_.UseMovie()) return;
    // Every movie starts from a fresh backend.
    ReleaseFilterGraph();
    // Outside the try block: if the backend cannot start, nothing has been shown yet and Finish is
    // not needed.
    CreateFilterGraph();
    TProfileGuard guard(profile_);
    // Kept in 64 bits first: the corner and size come from event data.
    const auto clampCoord = [](int64_t v) {
        // A quarter of the int32_t range leaves room for the doubling in MovieWindowRect: at most
        // 536870911 * 2 = 1073741822, which still fits.
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 4, INT32_MAX / 4));
    };
    movieRect_ = {clampCoord(x), clampCoord(y), clampCoord(int64_t{x} + width),
                  clampCoord(int64_t{y} + height)};
    try {
        CheckDirectShow(MovieErrorCode(movie_->Open(file)));
        platform_.window->ShowCursor(false);
        playing_ = true;
        Show(true);
        movie_->Run();
        RunLoop();
    } catch (...) {
        Finish();
        throw;
    }
    Finish();
}

void TSorvikMoviePlayer::RunLoop() {
    Clock& clock = *platform_.clock;
    uint64_t last = clock.Milliseconds();
    int64_t position = 0;
    for (;;) {
        const uint64_t now = clock.Milliseconds();
        // Position follows the clock, not a count of frames, so a slow pass makes the movie skip
        // ahead rather than run late.
        position += static_cast<int64_t>(now - last);
        last = now;
        // A file that breaks off ends the movie as its end does.
        if (movie_->Advance(position) != TMovieState::Playing) return;
        Show(false);
        int64_t wait = kSliceMs;
        const int64_t due = movie_->NextDueMs();
        // With position 1000, a frame due at 1040 waits 40 ms, one due at 1500 waits 100, and an
        // overdue one waits 1. A negative due time keeps the full slice.
        if (due >= 0) wait = std::clamp<int64_t>(due - position, 1, kSliceMs);
        clock.WaitForEvents(static_cast<int32_t>(wait));
        display_.ProcessMessages();
        if (!platform_.keys->ApplicationActive()) {
            WaitWhileInactive();
            // Drops the time spent in the background; otherwise the next pass would add it to
            // position and jump the movie forward.
            last = clock.Milliseconds();
        }
    }
}

void TSorvikMoviePlayer::WaitWhileInactive() {
    movie_->Pause();
    platform_.window->ShowCursor(true);
    // Only the message pump lets the active state change be noticed, so it must run on each turn.
    while (!platform_.keys->ApplicationActive()) {
        platform_.clock->WaitForEvents(static_cast<int32_t>(kSliceMs));
        display_.ProcessMessages();
    }
    movie_->Run();
    platform_.window->ShowCursor(false);
    Show(true);
}

void TSorvikMoviePlayer::Show(bool force) {
    TSorvikBoard* board = display_.Board();
    if (!board || board->Width() <= 0 || board->Height() <= 0) return;
    const TScreenRect dest = display_.DestRect();
    const uint64_t now = platform_.clock->Milliseconds();
    const int64_t frameNumber = movie_->FrameNumber();
    // The same frame at the same place is skipped until 100 ms have passed; force overrides this
    // at the start and after a pause.
    if (!force && dest == shownDest_ && frameNumber == shownFrame_ && now - shownAt_ < kRefreshMs) return;

    const int32_t scale = dest.Right - dest.Left == 640 ? 2 : 1;
    const int32_t bw = board->Width(), bh = board->Height();
    const int32_t w = bw * scale, h = bh * scale;
    screen_.resize(static_cast<size_t>(w) * h);
    const uint16_t* bits = board->GetBits();
    for (int32_t y = 0; y < h; ++y) {
        const uint16_t* src = bits + static_cast<ptrdiff_t>(y / scale) * bw;
        uint16_t* dst = screen_.data() + static_cast<ptrdiff_t>(y) * w;
        if (scale == 1)
            std::copy_n(src, w, dst);
        else
            for (int32_t x = 0; x < w; ++x)
                dst[x] = src[x / scale];
    }

    // The frame stretched over the movie rectangle, nearest pixel, clipped to the game area.
    const TMovieFrame frame = movie_->Frame();
    // The buffer's own origin is used here because Present applies dest. A 320-wide board doubled
    // gives w = 640, so the same scale is picked again.
    const TScreenRect r = MovieWindowRect({0, 0, w, h}, movieRect_);
    const int64_t mw = int64_t{r.Right} - r.Left, mh = int64_t{r.Bottom} - r.Top;
    if (frame.Pixels && frame.Width > 0 && frame.Height > 0 && mw > 0 && mh > 0) {
        const int32_t x0 = std::max(0, r.Left), x1 = std::min(w, r.Right);
        const int32_t y0 = std::max(0, r.Top), y1 = std::min(h, r.Bottom);
        for (int32_t y = y0; y < y1; ++y) {
            const int64_t sy = (int64_t{y} - r.Top) * frame.Height / mh;
            const uint16_t* src = frame.Pixels + sy * frame.Width;
            uint16_t* dst = screen_.data() + static_cast<ptrdiff_t>(y) * w;
            for (int32_t x = x0; x < x1; ++x)
                dst[x] = src[(int64_t{x} - r.Left) * frame.Width / mw];
        }
    }
    platform_.window->Present(screen_.data(), w, h, w, dest);
    shownDest_ = dest;
    shownFrame_ = frameNumber;
    shownAt_ = now;
}

void TSorvikMoviePlayer::Finish() {
    // Cleared before the display presents below, so that Playing() is already false by then.
    playing_ = false;
    movie_->Stop();
    movieRect_ = {};
    shownDest_ = {-1, -1, -1, -1};
    shownFrame_ = -1;
    // The movie gone, the game area shows the board again.
    display_.Present();
    // The cursor stays hidden if the application is in front and shows if the movie ended while it
    // was in the background.
    platform_.window->ShowCursor(!platform_.keys->ApplicationActive());
    // Keeps the movie's running time from counting as lag in the game's frame schedule.
    display_.ResetTiming();
}
