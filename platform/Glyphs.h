// Characters of the game's Shift-JIS texts rendered monochrome by the platform's fonts into a
// 12x12 cell.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum class TGlyphFace : uint8_t { Gothic, Mincho };

// One character cell; bit 11 of a row is its leftmost pixel.
struct TGlyph {
    static constexpr int32_t Size = 12;
    std::array<uint16_t, Size> Rows{};

    bool Pixel(int32_t x, int32_t y) const { return (Rows[static_cast<std::size_t>(y)] >> (11 - x)) & 1; }
    void Set(int32_t x, int32_t y) {
        Rows[static_cast<std::size_t>(y)] |= static_cast<uint16_t>(1u << (11 - x));
    }
    bool Blank() const {
        for (uint16_t r : Rows)
            if (r) return false;
        return true;
    }
    bool operator==(const TGlyph&) const = default;
};

class Glyphs {
  public:
    virtual ~Glyphs() = default;
    // code: a single-byte character (below 0x100) or lead byte x 256 + trail byte. The glyph sits at
    // the cell's top-left corner; a character the fonts lack comes back blank.
    virtual TGlyph Render(uint16_t code, TGlyphFace face) = 0;
};

// The glyph service the program draws its texts with: set by the main program once its platform is
// up, null until then.
Glyphs* ProgramGlyphs();
void SetProgramGlyphs(Glyphs* glyphs);
