// Movie for tests: a scripted length and frame rate, every frame one solid colour, calls recorded.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Movie.h"

class NullMovie : public Movie {
  public:
    bool Initialize() override;
    TMovieError Open(const std::string& path) override;
    int32_t Width() const override { return open_ ? FrameWidth : 0; }
    int32_t Height() const override { return open_ ? FrameHeight : 0; }
    int64_t DurationMs() const override { return open_ ? LengthMs : -1; }
    void Run() override;
    void Pause() override;
    TMovieState Advance(int64_t positionMs) override;
    TMovieFrame Frame() const override;
    int64_t FrameNumber() const override { return frameNumber_; }
    int64_t NextDueMs() const override;
    void Stop() override;

    // The colour of every pixel of frame k.
    static uint16_t FrameColor(int64_t k) { return static_cast<uint16_t>(0x1000 + k); }

    // The script.
    bool InitializeFails = false;
    TMovieError OpenError = TMovieError::None;
    int32_t FrameWidth = 160, FrameHeight = 120;
    int64_t LengthMs = 1000;
    int64_t FrameIntervalMs = 100;
    // Advance answers Failed from this position on; negative: never.
    int64_t FailAtMs = -1;
    // Called on every Advance, before it answers.
    std::function<void(int64_t positionMs)> OnAdvance;

    // What happened. Calls: "Initialize", "Open <path>", "Run", "Pause", "Stop".
    std::vector<std::string> Calls;
    std::vector<int64_t> Positions;
    bool Running = false;

  private:
    bool open_ = false;
    int64_t frameNumber_ = 0;
    int64_t current_ = -1;
    std::vector<uint16_t> pixels_;
};
