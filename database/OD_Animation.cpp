/*
 * Ties the chunks of a battle animation's record, with its nested frames, cells and timings, to
 * fields and gives those fields their starting values. An animation also keeps the bytes of its
 * record: loading fills that cache, and saving writes it back while the fields still encode alike,
 * or else replaces it with a fresh encoding. The stale_ flag links the two, and loading or saving
 * one animation by position sets it before and after, so that the cache has no say there.
 */
#include "database/OD_Animation.h"

// An id without a case leaves d untouched. The values passed along repeat those in Clear, so a
// change to one belongs in both.
void TOrvAnimationCellItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetBool(&visible, true);
        break;
    case 2:
        d.SetInt(&cellIndex, 0);
        break;
    case 3:
        d.SetInt(&x, 0);
        break;
    case 4:
        d.SetInt(&y, 0);
        break;
    case 5:
        d.SetInt(&zoom, 100);
        break;
    case 6:
        d.SetInt(&red, 100);
        break;
    case 7:
        d.SetInt(&green, 100);
        break;
    case 8:
        d.SetInt(&blue, 100);
        break;
    case 9:
        d.SetInt(&saturation, 100);
        break;
    case 10:
        d.SetInt(&transparency, 0);
        break;
    }
}

void TOrvAnimationCellItem::Clear() {
    visible = true;
    cellIndex = x = y = 0;
    zoom = red = green = blue = saturation = 100;
    transparency = 0;
}

void TOrvAnimationPatternItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    if (chunk == 1) d.SetList(&cells);
}

void TOrvAnimationTimingItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetInt(&frame, 0);
        break;
    case 2:
        d.SetRecord(&sound);
        break;
    case 3:
        d.SetByte(&flash);
        break;
    case 4:
        d.SetInt(&flashRed, 31);
        break;
    case 5:
        d.SetInt(&flashGreen, 31);
        break;
    case 6:
        d.SetInt(&flashBlue, 31);
        break;
    case 7:
        d.SetInt(&flashStrength, 31);
        break;
    case 8:
        // SetInt takes an int32_t while shake has 16 bits, so the value passes through
        // shakeChunk_, and AfterLoad and BeforeSave copy it across.
        d.SetInt(&shakeChunk_, 0);
        break;
    }
}

void TOrvAnimationTimingItem::Clear() {
    frame = 0;
    sound.Clear();
    flash = ftNone;
    flashRed = flashGreen = flashBlue = flashStrength = 31;
    shake = ftNone;
    shakeChunk_ = 0;
}

void TOrvAnimationTimingItem::AfterLoad() {
    // The cast wraps: 65537 becomes 1 and -1 becomes 65535.
    shake = static_cast<uint16_t>(shakeChunk_);
}

void TOrvAnimationTimingItem::BeforeSave() {
    shakeChunk_ = shake;
}

void TOrvAnimationItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetString(&name, true);
        break;
    case 2:
        d.SetString(&fileName, true);
        break;
    case 3:
        d.SetBool(&largeCells, false);
        break;
    case 6:
        d.SetList(&timings);
        break;
    case 9:
        d.SetByte(&scope);
        break;
    case 10:
        d.SetByte(&anchor);
        break;
    case 12:
        d.SetList(&frames);
        break;
    }
}

void TOrvAnimationItem::Clear() {
    name.clear();
    fileName.clear();
    timings.Clear();
    scope = 0;
    anchor = anBottom;
    frames.SetDefaults(kDefaultFrames);
    cache_.clear();
    // The constructor runs Clear too, so a new item starts stale and its first save encodes the
    // fields instead of using the empty cache.
    stale_ = true;
    largeCells = false;
}

std::vector<uint8_t> TOrvAnimationItem::Encode() {
    TMemoryStream tmp;
    // The qualified call bypasses this class's own SaveToStream, which calls Encode and would
    // recurse without end.
    TCatalogItem::SaveToStream(tmp);
    return tmp.TakeBytes();
}

// Every call reads the record: a cache that is not stale says nothing about the bytes at hand.
void TOrvAnimationItem::LoadFromStream(TStream& s) {
    uint64_t start = s.Position();
    TCatalogItem::LoadFromStream(s);
    const size_t n = static_cast<size_t>(s.Position() - start);
    // The record's length n is known only once it has been parsed, so the stream goes back, the
    // bytes are copied, and Skip moves behind the record again.
    s.SetPosition(start);
    cache_.assign(s.Cursor(), s.Cursor() + n);
    s.Skip(n);
    stale_ = false;
}

// The cached bytes stand only while the fields still encode as the cached record does, so that a
// change made after loading is never lost.
void TOrvAnimationItem::SaveToStream(TStream& s) {
    std::vector<uint8_t> current = Encode();
    // Cached bytes equal to the encoding go out the same either way.
    if (!stale_ && current != cache_) {
        TOrvAnimationItem cached(id);
        TMemoryStream c(cache_);
        try {
            cached.LoadFromStream(c);
            // Decoding the cache and encoding it again removes differences of mere notation; what
            // still differs is a changed field.
            if (cached.Encode() != current) stale_ = true;
        } catch (const Exception&) {
            // A sub-record that read on past the record's end; its bytes are not all cached.
            stale_ = true;
        }
    }
    if (stale_) {
        cache_ = std::move(current);
        stale_ = false;
    }
    s.Write(cache_.data(), cache_.size());
}

void TOrvAnimation::LoadItem(int pos, TStream& s) {
    TOrvAnimationItem& item = Items(pos);
    item.MarkStale();
    item.LoadFromStream(s);
    item.MarkStale();
}

void TOrvAnimation::SaveItem(int pos, TStream& s) {
    TOrvAnimationItem& item = Items(pos);
    item.MarkStale();
    // The save clears the flag, hence the second MarkStale: a later save encodes again too.
    item.SaveToStream(s);
    item.MarkStale();
}

void TOrvAnimation::PrepareLoad(uint32_t count) {
    Truncate(count);
}
