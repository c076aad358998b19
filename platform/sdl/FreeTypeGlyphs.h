// Glyphs from the Shinonome 12-dot bitmap faces, with IPA Gothic and Mincho for the characters they
// lack, rendered monochrome by FreeType and kept per character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Glyphs.h"

// Font files; an empty path is a face that is not there.
struct TGlyphFontFiles {
    std::string gothic; // double-byte characters by JIS X 0208 code
    std::string mincho;
    std::string ascii; // single bytes 0x20-0x7E
    std::string kana;  // half-width katakana by JIS X 0201 code
    std::string ipaGothic, ipaMincho;

    // Each file from the folder in $ZANDOR_FONT_DIR when it is there, else from its Debian folder
    // under /usr/share/fonts; empty when neither exists.
    static TGlyphFontFiles Find();
};

class FreeTypeGlyphs : public Glyphs {
  public:
    // Faces that do not open are left out; without any, every glyph is blank.
    explicit FreeTypeGlyphs(const TGlyphFontFiles& files = TGlyphFontFiles::Find());
    ~FreeTypeGlyphs() override;
    FreeTypeGlyphs(const FreeTypeGlyphs&) = delete;
    FreeTypeGlyphs& operator=(const FreeTypeGlyphs&) = delete;

    TGlyph Render(uint16_t code, TGlyphFace face) override;

    // Characters rendered so far, per face.
    size_t CachedGlyphs() const;
    int32_t OpenFaces() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
