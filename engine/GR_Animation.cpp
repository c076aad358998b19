/*
 * Prepares a battle animation's picture and timing tables, then draws its cells frame by frame.
 * SetAnimation comes first: it stores the record, which the loading steps read, makes a plain and
 * a mirrored sheet, and spreads the timings over per-frame flash and shake tables. Both draw calls
 * share one path, which picks the sheet by the mirror flag, sets flash, tone and opacity on it and
 * hands each visible cell to the board. Sounds come straight from the record, so noTimings does
 * not silence them.
 */
#include "engine/GR_Animation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "database/OD_Animation.h"
#include "engine/RuntimeData.h"

namespace {

// Every setting of both colour controls, to rebuild the palette once after several setters.
struct TColorState {
    // Values 0 to 7 belong to the first control and 8 to 15 to the second. A plain int32_t array
    // has no padding, so comparing the bytes compares the values.
    int32_t values[16];
    bool operator==(const TColorState& o) const { return std::memcmp(values, o.values, sizeof values) == 0; }
};

TColorState CaptureColors(const TSorvikSheet& sheet) {
    TColorState s{};
    const TSorvikColorControl* controls[2] = {&sheet.FirstControl, &sheet.SecondControl};
    for (int i = 0; i < 2; ++i) {
        const TSorvikColorControl& c = *controls[i];
        const int32_t v[8] = {c.Red(),      c.Green(),      c.Blue(),      c.Saturation(),
                              c.FlashRed(), c.FlashGreen(), c.FlashBlue(), c.FlashStrength()};
        std::copy(v, v + 8, s.values + 8 * i);
    }
    return s;
}

// Flash colours from data stay on the 5-bit scale the palette computation expects.
int32_t FlashChannel(int32_t value) {
    return std::clamp(value, 0, 31);
}

// A frame's entry of a per-frame table; none (all zero) outside it.
template <class T> T FrameEntry(const std::vector<T>& table, int32_t frame) {
    if (frame < 0 || static_cast<size_t>(frame) >= table.size()) return T{};
    return table[static_cast<size_t>(frame)];
}

} // namespace

TOrvAnimationGraphic::TOrvAnimationGraphic() {
    for (TSorvikSheet* s : {&sheet_, &mirrored_}) {
        s->Transparent = true;
        s->AutoSize = true;
    }
}

// The record and the timing tables stay. With the name emptied, the next non-empty name is loaded
// even if it is the one used before.
void TOrvAnimationGraphic::Clear() {
    fileName_.clear();
    mirror_ = 0;
    sheet_.Clear();
    mirrored_.Clear();
}

void TOrvAnimationGraphic::SetAnimation(const TOrvAnimationItem* animation, int32_t mirror, bool noTimings) {
    animation_ = animation;
    mirror_ = mirror;
    LoadGraphic(animation ? animation->fileName : std::string());
    BuildTimingTables(noTimings);
}

void TOrvAnimationGraphic::LoadGraphic(const std::string& name) {
    if (name == fileName_) return;
    fileName_ = name;
    sheet_.Clear();
    mirrored_.Clear();
    if (!animation_) return;
    sheet_.LoadFromFile(FindAssetFile(name, animation_->largeCells ? "Battle2" : "Battle", ImageExtensions),
                        true);

    mirrored_.SetSize(sheet_.Width(), sheet_.Height());
    if (sheet_.Width() > 0 && sheet_.Height() > 0)
        std::memcpy(mirrored_.Pixels(), sheet_.Pixels(),
                    static_cast<size_t>(sheet_.Width()) * sheet_.Height());
    for (int i = 0; i < 256; ++i) {
        const TPaletteEntry& p = sheet_.Palette()[i];
        mirrored_.SetPaletteEntry(i, p.peRed, p.peGreen, p.peBlue);
    }
    mirrored_.UpdatePalette();
    BuildMirroredSheet();
}

void TOrvAnimationGraphic::BuildMirroredSheet() {
    // The cell columns are put in reverse order first, so that mirroring the whole sheet leaves every
    // cell in its place, mirrored.
    const int32_t s = animation_->largeCells ? LargeCell : SmallCell;
    // Transparency is off during the copy because background pixels must replace the plain copy
    // already in mirrored_. For 96-pixel cells on a 480-pixel-wide sheet, column 0 receives the
    // source column at 384, and Mirror then moves it back to 384 with its picture flipped.
    sheet_.Transparent = false;
    for (int32_t i = 0; i < CellsPerRow; ++i)
        mirrored_.CopyFrom(i * s, 0, Bounds((CellsPerRow - 1 - i) * s, 0, s, CellsPerRow * s), sheet_);
    sheet_.Transparent = true;
    mirrored_.Mirror();
}

void TOrvAnimationGraphic::BuildTimingTables(bool noTimings) {
    // Without an animation nothing flashes or shakes, whatever was played before.
    if (!animation_) {
        targetFlash_.clear();
        screenFlash_.clear();
        shake_.clear();
        return;
    }
    // Timing frames count from 1 and table entries from 0. A timing on the last of 8 frames fills
    // entries 7 to 12, which fit in the 18 entries.
    const size_t size = static_cast<size_t>(animation_->FrameCount()) + ExtraFrames;
    targetFlash_.assign(size, TAnimationFlash{});
    screenFlash_.assign(size, TAnimationFlash{});
    shake_.assign(size, 0);
    if (noTimings) return;

    const TOrvAnimationTiming& timings = animation_->timings;
    for (int i = 0; i < timings.Count(); ++i) {
        const TOrvAnimationTimingItem& t = *timings.Items(i);
        const int64_t f = t.frame;
        // A flash fades over six frames from 7/6 of its strength, starting a frame early.
        for (int64_t j = std::max<int64_t>(f - 1, 0); j <= f + 4 && j < static_cast<int64_t>(size); ++j) {
            // The product is widened to 64 bits and capped at 31. A strength of 12 at timing frame
            // 1 gives 14, 12, 10, 8, 6 and 4 in entries 0 to 5; a strength of 31 would start at 36
            // and is cut to 31.
            const TAnimationFlash flash{
                FlashChannel(t.flashRed), FlashChannel(t.flashGreen), FlashChannel(t.flashBlue),
                static_cast<int32_t>(std::min<int64_t>(31, int64_t{t.flashStrength} * (6 - j + f) / 6))};
            if (t.flash == TOrvAnimationTimingItem::ftTargets)
                targetFlash_[static_cast<size_t>(j)] = flash;
            else if (t.flash == TOrvAnimationTimingItem::ftScreen)
                screenFlash_[static_cast<size_t>(j)] = flash;
            // Written whatever the flash kind. Where the windows of two timings overlap, the later
            // one in the list replaces the earlier value.
            shake_[static_cast<size_t>(j)] = t.shake;
        }
    }
}

void TOrvAnimationGraphic::DrawFrame(TSorvikBoard& board, int32_t x, int32_t y, bool large, int32_t frame) {
    DrawCells(board, x, y, large, frame, nullptr);
}

void TOrvAnimationGraphic::DrawFrameTinted(TSorvikBoard& board, int32_t x, int32_t y, bool large, int32_t red,
                                           int32_t green, int32_t blue, double strength, int32_t frame) {
    // Converting a NaN or an out-of-range double to int32_t is undefined, so both are dealt with
    // before the rounding. In the default rounding mode halves go to the even number: 2.5 becomes
    // 2 and 3.5 becomes 4.
    const double limited = std::isnan(strength) ? 0.0 : std::clamp(strength, -2147483648.0, 2147483647.0);
    const TExtraFlash extra{red, green, blue, static_cast<int32_t>(std::nearbyint(limited))};
    DrawCells(board, x, y, large, frame, &extra);
}

void TOrvAnimationGraphic::DrawCells(TSorvikBoard& board, int32_t x, int32_t y, bool large, int32_t frame,
                                     const TExtraFlash* extra) {
    if (!animation_) return;
    const TOrvAnimationPatternItem* pattern = animation_->frames.Items(frame);
    if (!pattern) return;
    for (int i = 0; i < pattern->cells.Count(); ++i) {
        const TOrvAnimationCellItem& cell = *pattern->cells.Items(i);
        if (cell.visible) DrawCell(board, x, y, large, true, frame, cell, extra);
    }
}

// The caller's large must agree with the record's largeCells, since the mirrored sheet had its
// columns reordered by that cell size.
void TOrvAnimationGraphic::DrawCell(TSorvikBoard& board, int32_t x, int32_t y, bool large, bool applyFlash,
                                    int32_t frame, const TOrvAnimationCellItem& cell,
                                    const TExtraFlash* extra) {
    TSorvikSheet& sheet = mirror_ ? mirrored_ : sheet_;
    const int32_t s = large ? LargeCell : SmallCell;
    if (cell.cellIndex < 0) return;
    // Cells are numbered along rows of five: small cell 7 is column 2, row 1, so its source starts
    // at (192, 96). The 64-bit product lets a huge index fail the height test instead of
    // overflowing.
    const int64_t top = int64_t{cell.cellIndex / CellsPerRow} * s;
    if (top >= sheet.Height()) return;
    const TRect source = Bounds((cell.cellIndex % CellsPerRow) * s, static_cast<int32_t>(top), s, s);
    // A mirrored animation is flipped about the anchor: with x 160 and a cell offset of 20 the
    // cell goes to 140 instead of 180.
    const double cx = mirror_ ? static_cast<double>(x) - cell.x : static_cast<double>(x) + cell.x;
    const double cy = static_cast<double>(y) + cell.y;

    const TColorState before = CaptureColors(sheet);
    TAnimationFlash flash;
    if (applyFlash) flash = GetScreenFlash(frame);
    sheet.FirstControl.SetFlash(flash.red, flash.green, flash.blue, flash.strength, false);
    // The extra flash lies on the second control so that the frame's own flash still shows beneath it.
    if (extra)
        sheet.SecondControl.SetFlash(extra->red, extra->green, extra->blue, extra->strength, false);
    else
        sheet.SecondControl.SetFlash(0, 0, 0, 0, false);
    sheet.FirstControl.SetToneOnly(cell.red, cell.green, cell.blue, cell.saturation, false);
    if (!(CaptureColors(sheet) == before)) sheet.UpdatePalette();

    // Transparency 0 gives 255, 50 gives 127 and 100 gives 0; the clamp catches percentages
    // outside that range.
    sheet.Opacity =
        static_cast<int32_t>(std::clamp<int64_t>((100 - int64_t{cell.transparency}) * 255 / 100, 0, 255));
    const double half = s / 2.0;
    board.ZoomDraw(cx, cy, sheet, source, half, half, cell.zoom / 100.0);
}

void TOrvAnimationGraphic::PlayFrameSound(int32_t frame, const TAnimationSoundProc& play) const {
    if (!animation_ || !play) return;
    const TOrvAnimationTiming& timings = animation_->timings;
    for (int i = 0; i < timings.Count(); ++i) {
        const TOrvAnimationTimingItem& t = *timings.Items(i);
        if (int64_t{t.frame} != int64_t{frame} + 1 || t.sound.fileName == "(OFF)") continue;
        play(FindAssetFile(t.sound.fileName, "Sound", SoundExtensions), t.sound.volume, t.sound.tempo,
             t.sound.balance);
    }
}

TAnimationFlash TOrvAnimationGraphic::GetTargetFlash(int32_t frame) const {
    return FrameEntry(targetFlash_, frame);
}

TAnimationFlash TOrvAnimationGraphic::GetScreenFlash(int32_t frame) const {
    return FrameEntry(screenFlash_, frame);
}

uint16_t TOrvAnimationGraphic::GetShake(int32_t frame) const {
    return FrameEntry(shake_, frame);
}

int32_t TOrvAnimationGraphic::GetTimingSpan() const {
    if (!animation_ || animation_->timings.Count() == 0) return 0;
    // Only the last list item is read, so this is the latest frame when the timings are sorted by
    // frame. A last frame of 35 returns 20.
    return std::min(animation_->timings.Items(animation_->timings.Count() - 1)->frame, MaxTimingSpan);
}
