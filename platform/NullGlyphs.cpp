/*
 * Draws a box pattern computed from the code and counts the calls.
 */
#include "platform/NullGlyphs.h"

TGlyph NullGlyphs::Render(uint16_t code, TGlyphFace face) {
    ++calls_;
    TGlyph g;
    const bool wide = code >= 0x100;
    if (code <= 0x20 || (wide && (code & 0xFF) < 0x40)) return g;
    const int32_t width = wide ? 12 : 6;
    const uint16_t bits = face == TGlyphFace::Mincho ? static_cast<uint16_t>(~code) : code;
    for (int32_t y = 0; y <= 10; ++y) {
        for (int32_t x = 0; x <= width - 2; ++x) {
            const bool edge = y == 0 || y == 10 || x == 0 || x == width - 2;
            // On the border this can be negative (-10 at x = y = 0 when wide), but edge is tested
            // first, so it never becomes a shift count.
            const int32_t bit = ((y - 1) * (width - 3) + x - 1) % 16;
            if (edge || ((bits >> bit) & 1)) g.Set(x, y);
        }
    }
    return g;
}
