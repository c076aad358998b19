// A movie file (AVI, MPG) played over the game area: the frame due at each position, in RGB565 at the
// movie's own size, and the sound on an audio output of the movie's own, apart from the music library.
//
// One movie at a time: Open, Run, then Advance with the playing position until it no longer answers
// Playing (Pause and Run again around a pause), then Stop. The position is kept by the caller, so
// that the picture follows its clock and the sound is queued ahead of it.
#pragma once

#include <cstdint>
#include <string>

enum class TMovieError {
    None,
    NotFound,      // the file cannot be opened
    UnknownFormat, // not a container that can be read
    BadFile,       // a known container whose streams cannot be worked out
    NoStream,      // neither a video nor an audio stream
    NoDecoder,     // a stream that no decoder reads
    BadVideoSize,  // a frame size out of range
};

enum class TMovieState {
    Playing,
    Ended,
    // The file broke off in a way playback cannot go on from.
    Failed,
};

struct TMovieFrame {
    // Width x Height pixels, rows Width apart; null before the first frame.
    const uint16_t* Pixels = nullptr;
    int32_t Width = 0, Height = 0;
};

class Movie {
  public:
    virtual ~Movie() = default;

    // False when no movie can be played at all.
    virtual bool Initialize() = 0;
    // Closes what was open and opens path.
    virtual TMovieError Open(const std::string& path) = 0;
    // The video stream's frame size; 0 without one.
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    // The file's duration in milliseconds, -1 when it does not say.
    virtual int64_t DurationMs() const = 0;

    // Starts or resumes the sound.
    virtual void Run() = 0;
    virtual void Pause() = 0;
    // Makes the frame due at positionMs (milliseconds of playing since the start) current and queues
    // the sound ahead of it.
    virtual TMovieState Advance(int64_t positionMs) = 0;
    virtual TMovieFrame Frame() const = 0;
    // Counts the frames that became current.
    virtual int64_t FrameNumber() const = 0;
    // The position at which Advance has work next (a frame falls due, the sound runs low); -1 when
    // nothing is pending.
    virtual int64_t NextDueMs() const = 0;
    // Silences the sound and closes the file; harmless when nothing is open.
    virtual void Stop() = 0;
};
