/*
 * Plays a scripted movie with no decoding. Open rewinds it, Advance turns the caller's position
 * into a frame index and fills the pixel buffer with that index's colour, and Frame hands out the
 * buffer until Stop or the next Open. Time comes from the caller alone, so Running is only a
 * record.
 */
#include "platform/NullMovie.h"

#include <algorithm>

bool NullMovie::Initialize() {
    Calls.push_back("Initialize");
    return !InitializeFails;
}

TMovieError NullMovie::Open(const std::string& path) {
    Calls.push_back("Open " + path);
    open_ = OpenError == TMovieError::None;
    frameNumber_ = 0;
    current_ = -1;
    Running = false;
    return OpenError;
}

void NullMovie::Run() {
    Calls.push_back("Run");
    Running = true;
}

void NullMovie::Pause() {
    Calls.push_back("Pause");
    Running = false;
}

TMovieState NullMovie::Advance(int64_t positionMs) {
    Positions.push_back(positionMs);
    if (OnAdvance) OnAdvance(positionMs);
    if (!open_) return TMovieState::Ended;
    if (FailAtMs >= 0 && positionMs >= FailAtMs) return TMovieState::Failed;
    const int64_t interval = std::max<int64_t>(1, FrameIntervalMs);
    // With 1000 ms at 100 ms a frame this is 999 / 100 = 9, so position 1000 still shows frame 9.
    const int64_t last = std::max<int64_t>(0, (LengthMs - 1) / interval);
    const int64_t k = std::clamp<int64_t>(positionMs / interval, 0, last);
    if (k != current_ && FrameWidth > 0 && FrameHeight > 0) {
        current_ = k;
        ++frameNumber_;
        pixels_.assign(static_cast<size_t>(FrameWidth) * FrameHeight, FrameColor(k));
    }
    return positionMs >= LengthMs ? TMovieState::Ended : TMovieState::Playing;
}

TMovieFrame NullMovie::Frame() const {
    if (!open_ || current_ < 0) return {};
    return {pixels_.data(), FrameWidth, FrameHeight};
}

int64_t NullMovie::NextDueMs() const {
    if (!open_) return -1;
    // Before the first frame current_ is -1, which makes that frame due at 0.
    const int64_t next = (current_ + 1) * std::max<int64_t>(1, FrameIntervalMs);
    return std::min(next, LengthMs);
}

void NullMovie::Stop() {
    Calls.push_back("Stop");
    open_ = false;
    Running = false;
    current_ = -1;
}
