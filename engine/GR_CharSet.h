// The current map's cache of character sheets and the drawing of one 24x32 walking frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/SorvikSheet.h"

class TOrvCharSetGraphic {
  public:
    static constexpr int32_t SheetWidth = 288;
    static constexpr int32_t SheetHeight = 256;
    static constexpr int32_t FrameWidth = 24;
    static constexpr int32_t FrameHeight = 32;
    // Unused sheets are dropped only while at least this many are cached.
    static constexpr int PurgeThreshold = 20;

    TOrvCharSetGraphic() = default;
    TOrvCharSetGraphic(const TOrvCharSetGraphic&) = delete;
    TOrvCharSetGraphic& operator=(const TOrvCharSetGraphic&) = delete;

    // Frees every sheet and turns the three drawing settings off.
    void Clear();
    void ClearUsage();
    // The cached sheet's index, marked used; a new name is added first and loaded from "CharSet",
    // a missing or bad file raising after the (cleared) entry was added.
    int Acquire(const std::string& name);
    // Drops unused sheets, first to last, while PurgeThreshold or more are cached; the last entry stays.
    void Purge();
    // Letter case is ignored; -1 when not cached.
    int IndexOf(const std::string& name) const;
    // Null outside the cache.
    TSorvikSheet* GetSheet(int index);
    int Count() const { return static_cast<int>(entries_.size()); }
    const std::string& Name(int index) const { return entries_.at(static_cast<size_t>(index)).name; }
    bool Used(int index) const { return entries_.at(static_cast<size_t>(index)).used; }

    // The frame of character slot 0..7, direction 0..3 (others count as 0) and pattern 0..3 (3 shows 1)
    // with its foot point at (x, y); bush depth 0..3 draws the lower rows at half opacity. A slot,
    // pattern or depth outside these ranges, or an index outside the cache, draws nothing.
    void DrawCharacter(TSorvikBoard& board, int32_t x, int32_t y, int sheetIndex, int32_t slot,
                       int32_t direction, int32_t pattern, int32_t bushDepth);

    // Copied onto each sheet before it is drawn.
    bool Transparent = false;
    // 0..7: opacity 255 - 30 x level.
    int32_t TransparencyLevel = 0;
    // Draws with saturation 0.
    bool Grayscale = false;

  private:
    struct TEntry {
        std::string name;
        std::unique_ptr<TSorvikSheet> sheet;
        bool used = false;
    };
    std::vector<TEntry> entries_;
};
