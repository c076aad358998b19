// Drawing of one battle animation and its per-frame flashes, shakes and sounds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/SorvikSheet.h"

class TOrvAnimationItem;
class TOrvAnimationCellItem;

// Red, green, blue 0..31 and strength 0..31.
struct TAnimationFlash {
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    int32_t strength = 0;
    bool operator==(const TAnimationFlash&) const = default;
};

// Plays one sound effect: the looked-up path, volume %, tempo % and balance (0 left, 50 centre, 100 right).
using TAnimationSoundProc =
    std::function<void(const std::string& path, int32_t volume, int32_t tempo, int32_t balance)>;

class TOrvAnimationGraphic {
  public:
    static constexpr int32_t SmallCell = 96;
    static constexpr int32_t LargeCell = 128;
    static constexpr int32_t CellsPerRow = 5;
    // Table entries beyond the last frame, where a late timing's flash fades out.
    static constexpr int32_t ExtraFrames = 10;
    // Timing spans are cut to this many frames.
    static constexpr int32_t MaxTimingSpan = 20;

    TOrvAnimationGraphic();
    TOrvAnimationGraphic(const TOrvAnimationGraphic&) = delete;
    TOrvAnimationGraphic& operator=(const TOrvAnimationGraphic&) = delete;

    // Forgets the graphic's name, clears the mirror flag and both sheets.
    void Clear();
    // Keeps the record (not owned; none allowed) and the mirror flag, loads the graphic and builds the
    // tables; with noTimings every flash and shake is 0.
    void SetAnimation(const TOrvAnimationItem* animation, int32_t mirror, bool noTimings);
    // From "Battle2" for large cells, else "Battle"; a missing or bad file raises. The same name again
    // keeps both sheets.
    void LoadGraphic(const std::string& name);
    void BuildTimingTables(bool noTimings);

    // The visible cells of frame (0-based) around the anchor (x, y), each taking the frame's screen flash.
    void DrawFrame(TSorvikBoard& board, int32_t x, int32_t y, bool large, int32_t frame);
    // The same with an extra flash over every cell; the strength is rounded to the nearest integer.
    void DrawFrameTinted(TSorvikBoard& board, int32_t x, int32_t y, bool large, int32_t red, int32_t green,
                         int32_t blue, double strength, int32_t frame);
    // The sounds of every timing at this frame (0-based), in list order; "(OFF)" plays nothing.
    void PlayFrameSound(int32_t frame, const TAnimationSoundProc& play) const;

    // Zero outside the tables (frames 0 to the frame count plus 9).
    TAnimationFlash GetTargetFlash(int32_t frame) const;
    TAnimationFlash GetScreenFlash(int32_t frame) const;
    // 0 none, 1 the targets, 2 the screen.
    uint16_t GetShake(int32_t frame) const;
    // The frame number of the last timing, at most MaxTimingSpan; 0 without timings.
    int32_t GetTimingSpan() const;

    const TOrvAnimationItem* Animation() const { return animation_; }
    const std::string& FileName() const { return fileName_; }
    int32_t Mirror() const { return mirror_; }
    TSorvikSheet& Sheet() { return sheet_; }
    TSorvikSheet& MirroredSheet() { return mirrored_; }

  private:
    struct TExtraFlash {
        int32_t red, green, blue, strength;
    };
    void DrawCell(TSorvikBoard& board, int32_t x, int32_t y, bool large, bool applyFlash, int32_t frame,
                  const TOrvAnimationCellItem& cell, const TExtraFlash* extra);
    void DrawCells(TSorvikBoard& board, int32_t x, int32_t y, bool large, int32_t frame,
                   const TExtraFlash* extra);
    void BuildMirroredSheet();

    const TOrvAnimationItem* animation_ = nullptr;
    std::string fileName_;
    TSorvikSheet sheet_;
    TSorvikSheet mirrored_;
    std::vector<TAnimationFlash> targetFlash_;
    std::vector<TAnimationFlash> screenFlash_;
    std::vector<uint16_t> shake_;
    int32_t mirror_ = 0;
};
