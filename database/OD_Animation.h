// Battle animations: a graphic of 5-column cells, frames of placed cells, and per-frame timings of
// sounds, flashes and shakes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/Catalog.h"
#include "database/OD_System.h"
#include "database/StringTable.h"

// One cell of a frame; the name is not stored.
class TOrvAnimationCellItem : public TCatalogItem {
  public:
    explicit TOrvAnimationCellItem(int32_t id) : TCatalogItem(id) { TOrvAnimationCellItem::Clear(); }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    bool visible = true;
    // Cell k lies at column k mod 5, row k div 5.
    int32_t cellIndex = 0;
    // Offset of the cell's centre from the anchor; x is negated when the animation is mirrored.
    int32_t x = 0;
    int32_t y = 0;
    int32_t zoom = 100;
    int32_t red = 100;
    int32_t green = 100;
    int32_t blue = 100;
    int32_t saturation = 100;
    // Percent; opacity is (100 - transparency) * 255 / 100.
    int32_t transparency = 0;
};

class TOrvAnimationCell : public TCatalogOf<TOrvAnimationCellItem> {};

// One frame: its cells in drawing order; the name is not stored.
class TOrvAnimationPatternItem : public TCatalogItem {
  public:
    explicit TOrvAnimationPatternItem(int32_t id) : TCatalogItem(id) { TOrvAnimationPatternItem::Clear(); }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override { cells.Clear(); }

    TOrvAnimationCell cells;
};

class TOrvAnimationPattern : public TCatalogOf<TOrvAnimationPatternItem> {
  public:
    // Frames 1 to n without cells, made when the list is first used.
    void SetDefaults(int n) {
        defaultFrames_ = n;
        DeferDefaults();
    }

  protected:
    void MakeDefaults() override { SetCount(defaultFrames_); }

  private:
    int defaultFrames_ = 0;
};

// What happens at one frame: a sound, a flash and a shake; the name is not stored.
class TOrvAnimationTimingItem : public TCatalogItem {
  public:
    enum : uint8_t { ftNone = 0, ftTargets = 1, ftScreen = 2 };

    explicit TOrvAnimationTimingItem(int32_t id) : TCatalogItem(id) { TOrvAnimationTimingItem::Clear(); }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    // 1-based.
    int32_t frame = 0;
    TOrvSound sound;
    uint8_t flash = ftNone;
    // 0 to 31 each.
    int32_t flashRed = 31;
    int32_t flashGreen = 31;
    int32_t flashBlue = 31;
    int32_t flashStrength = 31;
    // Same targets as the flash.
    uint16_t shake = ftNone;

  protected:
    void AfterLoad() override;
    void BeforeSave() override;

  private:
    // The shake chunk is an integer of which only the low 16 bits are kept.
    int32_t shakeChunk_ = 0;
};

// Kept and read in list order.
class TOrvAnimationTiming : public TCatalogOf<TOrvAnimationTimingItem> {};

class TOrvAnimationItem : public TCatalogItem {
  public:
    static constexpr int kDefaultFrames = 20;
    enum : uint8_t { anTop = 0, anMiddle = 1, anBottom = 2 };

    explicit TOrvAnimationItem(int32_t id) : TCatalogItem(id) { TOrvAnimationItem::Clear(); }
    bool MadeCleared() const override { return true; }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;
    // Keeps the bytes the record was read from, and writes them back while the record is unchanged.
    void LoadFromStream(TStream& s) override;
    void SaveToStream(TStream& s) override;

    int FrameCount() const { return frames.Count(); }
    // The stored bytes of the record, from its first chunk id to its terminating 0.
    const std::vector<uint8_t>& Cache() const { return cache_; }
    bool Stale() const { return stale_; }
    void MarkStale() { stale_ = true; }

    std::string fileName;
    // 128x128 cells in "Battle2"; otherwise 96x96 cells in "Battle".
    bool largeCells = false;
    TOrvAnimationTiming timings;
    // 1: once, centred on the screen; 0: on each target.
    uint8_t scope = 0;
    uint8_t anchor = anBottom;
    TOrvAnimationPattern frames;

  private:
    std::vector<uint8_t> Encode();

    std::vector<uint8_t> cache_;
    bool stale_ = true;
};

class TOrvAnimation : public TCatalogOf<TOrvAnimationItem> {
  public:
    TOrvAnimationItem& ById(int32_t id) const { return CheckedItem(Find(id), msg::AnimationMissing); }
    TOrvAnimationItem& Items(int pos) const {
        return CheckedItem(TCatalogOf::Items(pos), msg::AnimationMissing);
    }
    // The record of the animation at a position alone; its cache is left stale afterwards.
    void LoadItem(int pos, TStream& s);
    void SaveItem(int pos, TStream& s);

  protected:
    // The table is not emptied by a load: the stored records are read into the items of their ids,
    // so that the reset table's default animation 1 stays when the file lacks it.
    void PrepareLoad(uint32_t count) override;
};
