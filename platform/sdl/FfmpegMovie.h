// The real movie: AVI and MPEG files demuxed and decoded with FFmpeg, the picture converted to RGB565
// at its own size, the sound resampled onto an SDL audio device of its own (not the music library's).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Movie.h"

class FfmpegMovie : public Movie {
  public:
    // Without sound output the sound is still decoded, so that it keeps counting towards the end.
    explicit FfmpegMovie(bool soundOutput = true);
    ~FfmpegMovie() override;
    FfmpegMovie(const FfmpegMovie&) = delete;
    FfmpegMovie& operator=(const FfmpegMovie&) = delete;

    bool Initialize() override;
    TMovieError Open(const std::string& path) override;
    int32_t Width() const override;
    int32_t Height() const override;
    int64_t DurationMs() const override;
    void Run() override;
    void Pause() override;
    TMovieState Advance(int64_t positionMs) override;
    TMovieFrame Frame() const override;
    int64_t FrameNumber() const override;
    int64_t NextDueMs() const override;
    void Stop() override;

    // The open file has a sound stream that decodes.
    bool HasSound() const;
    // Movie time up to which sound has been decoded.
    int64_t SoundDecodedMs() const;
    // Bytes handed to the audio device since the file was opened.
    int64_t SoundQueuedBytes() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
