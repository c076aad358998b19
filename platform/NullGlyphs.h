// Glyphs for tests: a box per character with the character's code inside, so that every character
// and both faces give a different, predictable pattern.
#pragma once

#include "platform/Glyphs.h"

class NullGlyphs : public Glyphs {
  public:
    // Box: columns 0 to width - 2 and rows 0 to 10, width 6 for a single byte and 12 for two; inside
    // it, pixel (x, y) is bit (y - 1) x (width - 3) + x - 1 (mod 16) of the code, turned over for the
    // Mincho face. A space (0x20), the bytes below it and two-byte codes whose trail byte is below
    // 0x40 are blank.
    TGlyph Render(uint16_t code, TGlyphFace face) override;
    int32_t Calls() const { return calls_; }

  private:
    int32_t calls_ = 0;
};
