// The bitmap of the program's "EXFONT" resource.
#pragma once

#include <cstdint>
#include <vector>

// A 156x48 8-bit BMP file: 13 x 4 glyphs of 12x12, index 0 background, 1 the glyph.
const std::vector<uint8_t>& ExFontBitmap();
