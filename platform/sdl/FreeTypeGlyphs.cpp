/*
 * Turns a Shift-JIS character code and a face style into a small monochrome cell. The public
 * Render answers from the cache and on a miss asks Impl, which tries a bitmap face by its own code
 * first and then an IPA face by Unicode code point. ShiftJisToJis and TIconv supply the codes for
 * those lookups. A font file, face or conversion that is unavailable leads to the next source or
 * to a blank cell, not to an error.
 */
#include "platform/sdl/FreeTypeGlyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <iconv.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "platform/Files.h"

namespace {

// The bitmap faces' baseline, which outline faces share so that mixed text lines up.
constexpr int32_t kBaseline = 10;

struct TLibraryDeleter {
    void operator()(FT_Library lib) const { FT_Done_FreeType(lib); }
};
struct TFaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using TLibrary = std::unique_ptr<FT_LibraryRec_, TLibraryDeleter>;
using TFace = std::unique_ptr<FT_FaceRec_, TFaceDeleter>;

class TIconv {
  public:
    TIconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~TIconv() {
        if (ok()) iconv_close(cd_);
    }
    TIconv(const TIconv&) = delete;
    TIconv& operator=(const TIconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // One Shift-JIS character to its code point; 0 when it does not convert.
    uint32_t CodePoint(const char* bytes, size_t length) {
        if (!ok()) return 0;
        // The call without buffers puts the descriptor back to its initial state, so a character
        // that failed earlier cannot affect this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char in[2] = {bytes[0], length > 1 ? bytes[1] : '\0'};
        unsigned char out[8] = {};
        char* inp = in;
        char* outp = reinterpret_cast<char*>(out);
        size_t inLeft = length, outLeft = sizeof out;
        if (iconv(cd_, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
            sizeof out - outLeft != 4)
            return 0;
        return out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24;
    }

  private:
    iconv_t cd_;
};

std::string FindFont(const char* dirEnv, const std::string& name, const std::string& folder) {
    if (dirEnv && *dirEnv) {
        std::string path = std::string(dirEnv) + "/" + name;
        if (Files::FileExists(path)) return path;
    }
    std::string path = folder + "/" + name;
    return Files::FileExists(path) ? path : std::string();
}

// The JIS X 0208 row and column of a double-byte Shift-JIS character, 0 outside the 94 x 94 set.
uint32_t ShiftJisToJis(uint8_t lead, uint8_t trail) {
    if (!((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF))) return 0;
    if (trail < 0x40 || trail > 0xFC || trail == 0x7F) return 0;
    // Each lead byte covers two rows, and leads from 0xE0 are moved down by 0x40 to follow 0x9F
    // without a gap. For 0x82A0 this gives row 0x23; the trail 0xA0 then moves it to row 0x24,
    // column 0x22, so the result is 0x2422.
    uint32_t row = 2u * ((lead >= 0xE0 ? lead - 0x40u : lead) - 0x81u) + 0x21u;
    uint32_t column;
    if (trail >= 0x9F) {
        ++row;
        column = trail - 0x9Fu + 0x21u;
    } else {
        // Trail 0x7F is not used, so trails from 0x80 step back one: 0x7E gives column 0x5F and
        // 0x80 gives 0x60.
        column = trail - 0x40u + 0x21u - (trail >= 0x80 ? 1u : 0u);
    }
    return row << 8 | column;
}

} // namespace

TGlyphFontFiles TGlyphFontFiles::Find() {
    const char* dir = std::getenv("ZANDOR_FONT_DIR");
    const std::string misc = "/usr/share/fonts/X11/misc";
    TGlyphFontFiles f;
    f.gothic = FindFont(dir, "shnmk12.pcf.gz", misc);
    f.mincho = FindFont(dir, "shnmk12min.pcf.gz", misc);
    f.ascii = FindFont(dir, "shnm6x12a.pcf.gz", misc);
    f.kana = FindFont(dir, "shnm6x12r.pcf.gz", misc);
    f.ipaGothic = FindFont(dir, "ipag.ttf", "/usr/share/fonts/opentype/ipafont-gothic");
    f.ipaMincho = FindFont(dir, "ipam.ttf", "/usr/share/fonts/opentype/ipafont-mincho");
    return f;
}

struct FreeTypeGlyphs::Impl {
    // Declared first so that the faces are done before the library.
    TLibrary library;
    TFace gothic, mincho, ascii, kana, ipaGothic, ipaMincho;
    TIconv toUnicode{"UTF-32LE", "CP932"};
    std::unordered_map<uint32_t, TGlyph> cache;

    // Null, for an empty path or a failed step, marks the face as absent; once owned holds the
    // face, the early returns also release it.
    TFace Open(const std::string& path) {
        if (!library || path.empty()) return nullptr;
        FT_Face face = nullptr;
        if (FT_New_Face(library.get(), path.c_str(), 0, &face) != 0) return nullptr;
        TFace owned(face);
        // A face with fixed sizes gets its first one; an outline face is scaled to the cell
        // height.
        if (face->num_fixed_sizes > 0) {
            if (FT_Select_Size(face, 0) != 0) return nullptr;
        } else if (FT_Set_Pixel_Sizes(face, 0, TGlyph::Size) != 0) {
            return nullptr;
        }
        // The JIS-coded bitmap faces have one charmap of their own, which FreeType does not select.
        if (!face->charmap && face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
        return owned;
    }

    // Draws the character code of face into the cell, kept whole inside cellWidth x 12; false when
    // the face lacks it.
    static bool Draw(FT_Face face, uint32_t code, int32_t cellWidth, TGlyph& out) {
        if (!face || code == 0) return false;
        const FT_UInt index = FT_Get_Char_Index(face, code);
        if (index == 0) return false;
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
            return false;
        const FT_Bitmap& bm = face->glyph->bitmap;
        const int32_t w = static_cast<int32_t>(bm.width), h = static_cast<int32_t>(bm.rows);
        const int32_t left = std::clamp<int32_t>(face->glyph->bitmap_left, 0, std::max(cellWidth - w, 0));
        // The glyph is shifted to fit before anything is cut: 10 rows with a bitmap_top of 7 would
        // start at row 3 and lose the last one, so top becomes 2. Only a bitmap larger than the
        // cell is clipped by the loops.
        const int32_t top =
            std::clamp<int32_t>(kBaseline - face->glyph->bitmap_top, 0, std::max(TGlyph::Size - h, 0));
        for (int32_t y = 0; y < h && top + y < TGlyph::Size; ++y) {
            const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
            for (int32_t x = 0; x < w && left + x < cellWidth; ++x) {
                // Mono rows hold eight pixels a byte, the leftmost in the highest bit: x = 9 is
                // bit 6 of row[1]. Grey pixels count as set from half coverage.
                const bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO   ? (row[x / 8] >> (7 - x % 8)) & 1
                                : bm.pixel_mode == FT_PIXEL_MODE_GRAY ? row[x] >= 128
                                                                      : false;
                if (on) out.Set(left + x, top + y);
            }
        }
        // A glyph without pixels, such as a space, also counts as drawn and stops the fallback.
        return true;
    }

    // A failed Draw sets no pixel, so the attempts can follow each other on the same cell, which
    // stays blank until one succeeds.
    TGlyph Render(uint16_t code, TGlyphFace style) {
        TGlyph g;
        const bool serif = style == TGlyphFace::Mincho;
        FT_Face ipa = serif ? ipaMincho.get() : ipaGothic.get();
        char bytes[2];
        size_t length;
        if (code < 0x100) {
            if (code < 0x20) return g;
            bytes[0] = static_cast<char>(code);
            length = 1;
            if (code <= 0x7E && Draw(ascii.get(), code, 6, g)) return g;
            if (code >= 0xA1 && code <= 0xDF && Draw(kana.get(), code, 6, g)) return g;
        } else {
            const uint8_t lead = static_cast<uint8_t>(code >> 8), trail = static_cast<uint8_t>(code);
            bytes[0] = static_cast<char>(lead);
            bytes[1] = static_cast<char>(trail);
            length = 2;
            // A code outside the 94 x 94 set becomes 0 here, which Draw refuses, so it goes on to
            // the IPA face.
            if (Draw(serif ? mincho.get() : gothic.get(), ShiftJisToJis(lead, trail), 12, g)) return g;
        }
        Draw(ipa, toUnicode.CodePoint(bytes, length), length == 1 ? 6 : 12, g);
        return g;
    }
};

FreeTypeGlyphs::FreeTypeGlyphs(const TGlyphFontFiles& files) : impl_(std::make_unique<Impl>()) {
    FT_Library lib = nullptr;
    // Without a library Open returns null for each file, so this has to come before the first
    // Open.
    if (FT_Init_FreeType(&lib) == 0) impl_->library.reset(lib);
    impl_->gothic = impl_->Open(files.gothic);
    impl_->mincho = impl_->Open(files.mincho);
    impl_->ascii = impl_->Open(files.ascii);
    impl_->kana = impl_->Open(files.kana);
    impl_->ipaGothic = impl_->Open(files.ipaGothic);
    impl_->ipaMincho = impl_->Open(files.ipaMincho);
}

FreeTypeGlyphs::~FreeTypeGlyphs() = default;

TGlyph FreeTypeGlyphs::Render(uint16_t code, TGlyphFace face) {
    // The code fills the low 16 bits and the face sits above them, so the styles of one character
    // have separate entries.
    const uint32_t key = code | static_cast<uint32_t>(face) << 16;
    auto it = impl_->cache.find(key);
    if (it != impl_->cache.end()) return it->second;
    const TGlyph g = impl_->Render(code, face);
    // Blank results are kept as well, so a missing character is searched for once per style.
    impl_->cache.emplace(key, g);
    return g;
}

size_t FreeTypeGlyphs::CachedGlyphs() const {
    return impl_->cache.size();
}

int32_t FreeTypeGlyphs::OpenFaces() const {
    const Impl& i = *impl_;
    return !!i.gothic + !!i.mincho + !!i.ascii + !!i.kana + !!i.ipaGothic + !!i.ipaMincho;
}
