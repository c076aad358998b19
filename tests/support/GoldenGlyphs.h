// Glyphs that a person can read in golden frames: a 5x7 face for printable ASCII, and the null
// glyphs' code boxes for every other character.
#pragma once

#include "platform/NullGlyphs.h"

class GoldenGlyphs : public Glyphs {
  public:
    // ASCII 0x21 to 0x7E: the letter's 5x7 pattern at columns 0 to 4 and rows 2 to 8, the same in
    // both faces.
    TGlyph Render(uint16_t code, TGlyphFace face) override;

  private:
    NullGlyphs boxes_;
};
