/*
 * Keeps a set of character sheets and draws single walking frames from them. Acquire returns an
 * index into the cache, loading the sheet when the name is new, and DrawCharacter takes that
 * index. To shed old sheets, call ClearUsage, acquire every sheet still needed, then Purge. Later
 * entries move down when one is erased, so indices taken before a Purge may no longer fit.
 */
#include "engine/GR_CharSet.h"

#include "engine/RuntimeData.h"
#include "platform/Files.h"

namespace {

using Files::IsLeadByte;

uint8_t FoldAscii(uint8_t b) {
    return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 'a' + 'A') : b;
}

// ASCII letters compare without case; the second byte of a double-byte character is compared as it is,
// since it may look like a letter.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const uint8_t x = static_cast<uint8_t>(a[i]), y = static_cast<uint8_t>(b[i]);
        if (IsLeadByte(x)) {
            // A lead byte at the very end has no partner, so this pair alone settles the result.
            if (x != y || i + 1 >= a.size()) return x == y;
            ++i;
            if (a[i] != b[i]) return false;
        } else if (FoldAscii(x) != FoldAscii(y)) {
            return false;
        }
    }
    return true;
}

} // namespace

void TOrvCharSetGraphic::Clear() {
    entries_.clear();
    Transparent = false;
    TransparencyLevel = 0;
    Grayscale = false;
}

void TOrvCharSetGraphic::ClearUsage() {
    for (TEntry& e : entries_)
        e.used = false;
}

int TOrvCharSetGraphic::IndexOf(const std::string& name) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (SameNameIgnoringCase(entries_[i].name, name)) return static_cast<int>(i);
    return -1;
}

int TOrvCharSetGraphic::Acquire(const std::string& name) {
    const int found = IndexOf(name);
    if (found >= 0) {
        entries_[static_cast<size_t>(found)].used = true;
        return found;
    }
    TEntry entry{name, std::make_unique<TSorvikSheet>(), true};
    entry.sheet->SetSize(SheetWidth, SheetHeight);
    // The sheet lives on the heap, so this reference stays good when the entry is moved into the
    // vector.
    TSorvikSheet& sheet = *entry.sheet;
    entries_.push_back(std::move(entry));
    sheet.LoadFromFile(FindAssetFile(name, "CharSet", ImageExtensions), true);
    return Count() - 1;
}

void TOrvCharSetGraphic::Purge() {
    // With 22 entries of which the first five are unused, three are erased and the loop stops at
    // 19.
    size_t i = 0;
    while (i + 1 < entries_.size()) {
        if (entries_[i].used) {
            ++i;
        } else if (entries_.size() < PurgeThreshold) {
            break;
        } else {
            entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(i));
        }
    }
}

TSorvikSheet* TOrvCharSetGraphic::GetSheet(int index) {
    if (index < 0 || index >= Count()) return nullptr;
    return entries_[static_cast<size_t>(index)].sheet.get();
}

void TOrvCharSetGraphic::DrawCharacter(TSorvikBoard& board, int32_t x, int32_t y, int sheetIndex,
                                       int32_t slot, int32_t direction, int32_t pattern, int32_t bushDepth) {
    TSorvikSheet* sheet = GetSheet(sheetIndex);
    if (!sheet || slot < 0 || slot > 7 || pattern < 0 || pattern > 3 || bushDepth < 0 || bushDepth > 3)
        return;
    if (pattern == 3) pattern = 1;
    if (direction < 0 || direction > 3) direction = 0;
    // Slots lie four to a row, each 72x128. Slot 5, direction 2, pattern 1 gives left 96 and top
    // 192.
    const int32_t left = (slot % 4) * 72 + pattern * FrameWidth;
    const int32_t top = (slot / 4) * 128 + direction * FrameHeight;

    sheet->Transparent = Transparent;
    sheet->FirstControl.SetToneOnly(100, 100, 100, Grayscale ? 0 : 100, true);

    // Level 2 gives 195 for the upper rows and 97 for those in the bush. At depth 1 rows 0 to 20
    // are drawn full and the last 11 half.
    const int32_t full = 255 - 30 * TransparencyLevel, half = full / 2;
    // Rows of the frame shown at full opacity; the rest stand in the bush.
    static constexpr int32_t kUpperRows[4] = {FrameHeight, 21, 16, 0};
    const int32_t upper = kUpperRows[bushDepth];
    if (upper > 0) {
        sheet->Opacity = full;
        board.Draw(x - 12, y - 32, *sheet, Bounds(left, top, FrameWidth, upper));
    }
    if (upper < FrameHeight) {
        sheet->Opacity = half;
        board.Draw(x - 12, y - 32 + upper, *sheet,
                   Bounds(left, top + upper, FrameWidth, FrameHeight - upper));
    }
}
