// Golden frames: a 320x240 RGB565 picture compared pixel for pixel with a committed PNG in tests/golden.
// ZANDOR_UPDATE_GOLDEN=1 rewrites the PNGs instead; a mismatch writes the actual frame and a difference
// picture (differing pixels magenta over the dimmed frame) under the build tree and names them.
//
//   EXPECT_GOLDEN("title-fresh", run.platform.window.Last);
//   EXPECT_GOLDEN("gold-window", *display.Board());
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/SorvikSheet.h"
#include "platform/NullWindow.h"
#include "tests/support/GameRunner.h"
#include "tests/support/GoldenGlyphs.h"

namespace golden {

// name: letters, digits and "-"; the file is name + ".png".
testing::AssertionResult Matches(const std::string& name, const uint16_t* pixels, int32_t width,
                                 int32_t height, int32_t stride);
testing::AssertionResult Matches(const std::string& name, const NullWindow::Frame& frame);
testing::AssertionResult Matches(const std::string& name, const TSorvikBoard& board);

// RGB565 pixels as 8-bit RGB, and back.
std::vector<uint8_t> ToRgb(const uint16_t* pixels, int32_t width, int32_t height, int32_t stride);
uint16_t ToRgb565(uint8_t r, uint8_t g, uint8_t b);
// A PNG as RGB565 pixels; false when it cannot be read.
bool ReadPng(const std::string& path, int32_t& width, int32_t& height, std::vector<uint16_t>& pixels);
bool WritePng(const std::string& path, const uint16_t* pixels, int32_t width, int32_t height, int32_t stride);

// Drives a whole-program run to named moments: each step waits until its condition has held for a
// few frames, then presses a key or keeps the frame on screen under a name. The readable glyphs
// draw the texts unless others are given.
class TScript {
  public:
    explicit TScript(TGameRunner& run, Glyphs* glyphs = nullptr);
    ~TScript();
    TScript(const TScript&) = delete;
    TScript& operator=(const TScript&) = delete;

    // The key held for frames, once when has held for 5 frames.
    TScript& Key(std::function<bool()> when, int key, int frames = 2);
    TScript& Key(int key, int frames = 2);
    // The key that pick names, again each time when holds, until done holds.
    TScript& KeyUntil(std::function<bool()> done, std::function<bool()> when, std::function<int()> pick);
    // The frame on screen once when has held for settle frames.
    TScript& Shot(const std::string& name, std::function<bool()> when, int settle = 5);
    // Something done as soon as when holds, e.g. a key event or a change of the game state.
    TScript& Do(std::function<bool()> when, std::function<void()> action);

    // Runs the program until the last step is done or closeAtMs of virtual time has passed, checking
    // the steps at every frame wait; extra runs before them.
    int Run(const std::vector<std::string>& args, uint64_t closeAtMs, std::function<void()> extra = {});
    size_t Done() const { return done_; }
    size_t Steps() const { return steps_.size(); }
    // Every step was reached and every shot matches its golden.
    void ExpectGoldens() const;

    std::map<std::string, NullWindow::Frame> shots;

  private:
    struct Step {
        std::function<bool()> when;
        int key = 0;
        int frames = 0;
        std::string shot;
        std::function<void()> action;
        std::function<bool()> until;
        std::function<int()> pick;
    };
    void Probe();

    TGameRunner& run_;
    GoldenGlyphs readable_;
    Glyphs* glyphs_;
    std::vector<Step> steps_;
    size_t done_ = 0;
    bool holding_ = false;
    uint64_t until_ = 0;
    uint64_t since_ = 0;
    bool waiting_ = false;
    bool closing_ = false;
};

} // namespace golden

#define EXPECT_GOLDEN(name, picture) EXPECT_TRUE(::golden::Matches(name, picture))
