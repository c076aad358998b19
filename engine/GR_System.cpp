/*
 * Paints window skins and text as palette indexes into sheets, and draws arrows, timer, gauges,
 * cursors and digits onto boards. The constructor sizes the sheets and loads the built-in glyph
 * sheet; Load then fills the others from files, and the paint and draw methods pick cells at fixed
 * places in them. Text passes through one shared glyph board that serves as a mask for the current
 * character, coloured from the skin's pattern cells. Skin cells reach a board through
 * DrawSystemCell, which makes index 0 transparent for that draw, while the System2, gauge and
 * frame sheets stay transparent.
 */
#include "engine/GR_System.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/ExFontData.h"
#include "engine/HelperUtils.h"
#include "engine/RuntimeData.h"
#include "platform/Files.h"

namespace {

constexpr int32_t kGlyph = TGlyph::Size;

using Files::IsLeadByte;

// Full-width comma and full stops, which may touch the sheet's right edge.
bool MayTouchEdge(uint8_t lead, uint8_t trail) {
    return lead == 0x81 && trail >= 0x41 && trail <= 0x44;
}

// A read outside the sheet gives index 0, so callers need no bounds checks of their own.
uint8_t PixelAt(const TSorvikSheet& s, int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= s.Width() || y >= s.Height()) return 0;
    return s.GetScanLine(y)[x];
}

// Takes 64-bit coordinates because DrawText's pen is 64-bit; they are narrowed only after the
// range check.
void PutPixel(TSorvikSheet& s, int64_t x, int64_t y, uint8_t index) {
    if (x < 0 || y < 0 || x >= s.Width() || y >= s.Height()) return;
    s.GetScanLine(static_cast<int32_t>(y))[x] = index;
}

// Index copy of a w x h area, clipped to both sheets.
void CopyIndexes(TSorvikSheet& dst, int32_t dx, int32_t dy, const TSorvikSheet& src, int32_t sx, int32_t sy,
                 int32_t w, int32_t h, bool transparent) {
    // Moves both corners and shrinks the size together, so the loops below can index rows
    // unchecked; nothing is copied when no overlap is left.
    ClipCopy(dx, dy, sx, sy, w, h, dst.Width(), dst.Height(), src.Width(), src.Height());
    for (int32_t i = 0; i < h; ++i) {
        uint8_t* d = dst.GetScanLine(dy + i) + dx;
        const uint8_t* s = src.GetScanLine(sy + i) + sx;
        for (int32_t j = 0; j < w; ++j)
            if (!transparent || s[j]) d[j] = s[j];
    }
}

// The 8x8 tiling of a 32x32 skin cell at (cx, cy) over a rectangle: corners from the cell's
// corners, edges alternating between the cell's two edge pieces, and, for the cursor, the interior
// from its four inner pieces. Pieces past the last full 8 pixels overlap the corners, drawn last.
void PaintTiles(TSorvikSheet& dst, const TSorvikSheet& skin, int32_t cx, int32_t cy, int32_t x, int32_t y,
                int32_t w, int32_t h, bool interior) {
    if (w < 8 || h < 8) return;
    // Counts the pieces between the corners, rounded up. A width of 20 gives one piece at x + 8,
    // and the right corner at x + 12 covers its last 4 pixels. A width of 8 gives -1, so the loops
    // are skipped and all four corners land on the same place.
    const int32_t nx = (w + 7) / 8 - 2, ny = (h + 7) / 8 - 2;
    auto piece = [&](int32_t px, int32_t py, int32_t at_x, int32_t at_y) {
        CopyIndexes(dst, at_x, at_y, skin, cx + px, cy + py, 8, 8, true);
    };
    // Odd positions take the piece at 16 and even ones the piece at 8, so the piece next to the
    // top-left corner is the one at 16.
    auto inner = [](int32_t i) { return i % 2 == 1 ? 16 : 8; };
    if (interior) {
        for (int32_t i = 1; i <= ny; ++i)
            for (int32_t j = 1; j <= nx; ++j)
                piece(inner(j), inner(i), x + 8 * j, y + 8 * i);
    }
    for (int32_t i = 1; i <= nx; ++i) {
        piece(inner(i), 0, x + 8 * i, y);
        piece(inner(i), 24, x + 8 * i, y + h - 8);
    }
    for (int32_t i = 1; i <= ny; ++i) {
        piece(0, inner(i), x, y + 8 * i);
        piece(24, inner(i), x + w - 8, y + 8 * i);
    }
    piece(0, 0, x, y);
    piece(24, 0, x + w - 8, y);
    piece(0, 24, x, y + h - 8);
    piece(24, 24, x + w - 8, y + h - 8);
}

void RegisterExFont() {
    // However many graphics are constructed, the resource is registered once, and simultaneous
    // first constructions wait for it.
    static std::once_flag once;
    std::call_once(once, [] {
        const std::vector<uint8_t>& bmp = ExFontBitmap();
        RegisterProgramResource("BITMAP", "EXFONT", bmp.data(), bmp.size());
    });
}

// Sets and restores a sheet's transparency around a draw.
class TTransparentDraw {
  public:
    // Remembers the flag instead of assuming it was clear, and the destructor puts it back even
    // when the draw raises. Copying is disabled because a second destructor would restore the flag
    // again.
    explicit TTransparentDraw(TSorvikSheet& sheet) : sheet_(sheet), was_(sheet.Transparent) {
        sheet.Transparent = true;
    }
    ~TTransparentDraw() { sheet_.Transparent = was_; }
    TTransparentDraw(const TTransparentDraw&) = delete;
    TTransparentDraw& operator=(const TTransparentDraw&) = delete;

  private:
    TSorvikSheet& sheet_;
    bool was_;
};

} // namespace

TOrvSystemGraphic::TOrvSystemGraphic(Glyphs* glyphs) : glyphs_(glyphs) {
    system_.SetSize(160, 80);
    // Must precede the resource load below, which looks the bitmap up by this name.
    RegisterExFont();
    glyphSheet_.SetSize(156, 48);
    glyphSheet_.LoadFromBitmapResource("EXFONT", true);
    glyphBoard_.SetSize(kGlyph, kGlyph);
    system2_.SetSize(80, 96);
    // Set for good, since this sheet is drawn directly and not through DrawSystemCell.
    system2_.Transparent = true;
    // A sheet of its own for one gauge row, so that its lower opacity does not affect the gauges
    // drawn from system2_.
    gauge_.SetSize(80, 16);
    gauge_.Transparent = true;
    gauge_.Opacity = 96;
    frame_.SetSize(320, 240);
    frame_.Transparent = true;
}

void TOrvSystemGraphic::Load(const std::string& systemName, const std::string& system2Name,
                             const std::string& frameName) {
    system_.LoadFromFile(FindAssetFile(systemName, "System", ImageExtensions), true);
    const std::string system2 = FindAssetFile(system2Name, "System2", ImageExtensions);
    system2_.LoadFromFile(system2, true);
    // Row 64 is also where DrawGauge finds kind 2, so the translucent gauge shows the same cells
    // as that kind.
    gauge_.LoadFromFileAt(system2, 0, 64, true);
    frame_.LoadFromFile(FindAssetFile(frameName, "Frame", ImageExtensions), true);
}

TPaletteEntry TOrvSystemGraphic::GetBackColor() const {
    TPaletteEntry c = system_.Palette()[PixelAt(system_, 0, 32)];
    c.peFlags = 0;
    return c;
}

void TOrvSystemGraphic::SetFontStyle(bool mincho) {
    fontStyle_ = mincho;
}

// The background overwrites every pixel of its area, so the frame has to come second; the frame's
// index 0 pixels let the background show through.
void TOrvSystemGraphic::PaintWindow(TSorvikSheet& sheet, int32_t x, int32_t y, int32_t w, int32_t h) const {
    PaintWindowBackground(sheet, x, y, w, h);
    PaintWindowFrame(sheet, x, y, w, h);
}

void TOrvSystemGraphic::PaintWindowBackground(TSorvikSheet& sheet, int32_t x, int32_t y, int32_t w,
                                              int32_t h) const {
    // Only these copies are clipped. The pattern is still computed from x, y, w and h, so a window
    // partly off the sheet keeps its picture in place instead of squeezing it into the visible
    // part.
    int32_t left = x, top = y, cw = w, ch = h;
    ClipRect(left, top, cw, ch, sheet.Width(), sheet.Height());
    // w and h are tested as well because the stretched mode divides by them.
    if (cw <= 0 || ch <= 0 || w <= 0 || h <= 0) return;
    const int64_t right = int64_t{left} + cw;
    for (int32_t dy = top; dy < top + ch; ++dy) {
        const int64_t i = int64_t{dy} - y;
        // Stretched, row 40 of an 80 pixel high window reads skin row 40 * 32 / 80 = 16; i stays
        // below h, so the result stays below 32.
        const int32_t sy = static_cast<int32_t>(TiledBackground ? i % 32 : i * 32 / h);
        const uint8_t* s = system_.GetScanLine(sy);
        uint8_t* d = sheet.GetScanLine(dy);
        // Source column j * 32 / w (or j mod 32) is constant over spans: filled or copied a span at a time.
        for (int64_t dx = left; dx < right;) {
            const int64_t j = dx - x;
            int64_t end;
            if (TiledBackground) {
                // Runs to the next multiple of 32: from j = 5 it copies 27 pixels.
                end = std::min(right, dx + 32 - j % 32);
                std::memcpy(d + dx, s + j % 32, static_cast<size_t>(end - dx));
            } else {
                // With w = 80, column 0 ends at (80 + 31) / 32 = 3, so j = 0 to 2 share one index
                // and j = 3 starts column 1. Rounding up makes each span at least one pixel long,
                // so the loop always advances.
                const int64_t column = j * 32 / w;
                // The first j whose column is the next one.
                end = std::min(right, x + ((column + 1) * w + 31) / 32);
                std::memset(d + dx, s[column], static_cast<size_t>(end - dx));
            }
            dx = end;
        }
    }
}

void TOrvSystemGraphic::PaintWindowFrame(TSorvikSheet& sheet, int32_t x, int32_t y, int32_t w,
                                         int32_t h) const {
    PaintTiles(sheet, system_, 32, 0, x, y, w, h, false);
}

void TOrvSystemGraphic::PaintCursor(TSorvikSheet& sheet, const TRect& rect, int32_t phase) const {
    // The cursor cells lie side by side at 64 and 96, right after the frame cell at 32. Unlike the
    // frame, the cursor also fills its interior.
    PaintTiles(sheet, system_, 64 + 32 * phase, 0, rect.Left, rect.Top, rect.Width(), rect.Height(), true);
}

// Writes only the set pixels, so the caller must clear the board first. Without a glyph source the
// board stays empty, yet DrawText still advances its pen.
void TOrvSystemGraphic::RenderCharacter(const std::string& text, size_t p, size_t bytes) {
    if (!glyphs_) return;
    uint16_t code = static_cast<uint8_t>(text[p]);
    // The lead byte becomes the high byte: 0x82 0xA0 gives 0x82A0. The casts keep bytes above 0x7F
    // from being sign-extended.
    if (bytes == 2) code = static_cast<uint16_t>(code << 8 | static_cast<uint8_t>(text[p + 1]));
    const TGlyph g = glyphs_->Render(code, fontStyle_ ? TGlyphFace::Mincho : TGlyphFace::Gothic);
    for (int32_t i = 0; i < kGlyph; ++i) {
        uint16_t* row = glyphBoard_.GetScanLine(i);
        for (int32_t j = 0; j < kGlyph; ++j)
            if (g.Pixel(j, i)) row[j] = 0xFFFF;
    }
}

void TOrvSystemGraphic::DrawText(TSorvikSheet& sheet, int32_t x, int32_t y, const std::string& text,
                                 int32_t color) {
    // Colours beyond the twenty cells wrap, negative ones too.
    const int32_t c = (color % TextColors + TextColors) % TextColors;
    // The pattern starts 2 pixels right and 4 down inside a 16x16 cell, ten cells to a row: colour
    // 13 reads from (50, 68), and colour -1 wraps to 19 and reads from (146, 68).
    const int32_t patternX = 16 * (c % 10) + 2, patternY = 48 + 16 * (c / 10) + 4;
    // Index 0 here means the skin has no text shadow.
    const uint8_t shadow = PixelAt(system_, 16, 32);

    int64_t pen = x;
    size_t p = 0;
    while (p < text.size()) {
        const uint8_t b = static_cast<uint8_t>(text[p]);
        const uint8_t next = p + 1 < text.size() ? static_cast<uint8_t>(text[p + 1]) : 0;
        // Byte 0x01 is a gap of 3 pixels, half a single-width step, and draws nothing.
        if (b == 0x01) {
            p += 1;
            pen += 3;
            continue;
        }
        // A lead byte that ends the text has no character to form: it counts as a space.
        if (IsLeadByte(b) && p + 1 >= text.size()) {
            p += 1;
            pen += 6;
            continue;
        }
        int32_t width = IsLeadByte(b) ? 2 : 1; // in 6-pixel steps
        // Kept apart from width because "$$" takes two bytes but advances by one step only.
        size_t consumed = static_cast<size_t>(width);
        glyphBoard_.Clear();
        if (b == '$' && IsAlphaLetter(next)) {
            // Capitals are 0 to 25 and small letters 26 to 51, thirteen to a row: "$c" is 28, so
            // column 2 of row 2.
            const int32_t n = next <= 'Z' ? next - 'A' : 26 + next - 'a';
            glyphBoard_.Draw(0, 0, glyphSheet_, Bounds(kGlyph * (n % 13), kGlyph * (n / 13), kGlyph, kGlyph));
            width = 2;
            consumed = 2;
        } else if (b == '$' && next == '$') {
            RenderCharacter(text, p, 1);
            consumed = 2;
        } else {
            RenderCharacter(text, p, consumed);
        }

        // A character needs 6 free pixels after it: on a 100 pixel wide sheet a full-width one is
        // drawn at pen 81 but not at 82, unless it may touch the edge. One that does not fit is
        // left out whole, and the pen still moves on.
        const int64_t right = pen + 6 * width + 6;
        if (right < sheet.Width() || (right == sheet.Width() && width == 2 && MayTouchEdge(b, next))) {
            for (int32_t i = 0; i < kGlyph; ++i) {
                const uint16_t* g = glyphBoard_.GetScanLine(i);
                for (int32_t j = 0; j < kGlyph; ++j) {
                    if (g[j] == 0) continue;
                    // The shadow falls one pixel right and down, where a text pixel of this glyph
                    // is visited later, so the text colour ends up on top.
                    if (shadow != 0) PutPixel(sheet, pen + 1 + j, int64_t{y} + 3 + i, shadow);
                    PutPixel(sheet, pen + j, int64_t{y} + 2 + i,
                             PixelAt(system_, patternX + j, patternY + i));
                }
            }
        }
        p += consumed;
        pen += 6 * width;
    }
}

void TOrvSystemGraphic::DrawSystemCell(TSorvikBoard& board, int32_t x, int32_t y, const TRect& source) {
    TTransparentDraw transparent(system_);
    board.Draw(x, y, system_, source);
}

void TOrvSystemGraphic::DrawUpArrow(TSorvikBoard& board, int32_t x, int32_t y) {
    DrawSystemCell(board, x, y, Bounds(40, 8, 16, 8));
}

void TOrvSystemGraphic::DrawDownArrow(TSorvikBoard& board, int32_t x, int32_t y) {
    DrawSystemCell(board, x, y, Bounds(40, 16, 16, 8));
}

void TOrvSystemGraphic::DrawTimer(TSorvikBoard& board, int32_t x, int32_t y, int32_t frames) {
    char text[32];
    // Counts 60 frames to a second: 5430 frames give "01:30", and the remainder of 30 shows the
    // colon.
    std::snprintf(text, sizeof text, "%.2d:%.2d", frames / 3600, frames / 60 % 60);
    // Skips place 2, the colon, which is drawn separately below so that it can blink.
    for (int32_t k : {0, 1, 3, 4}) {
        const char d = text[k];
        if (d >= '0' && d <= '9') DrawSystemCell(board, x + 8 * k, y, Bounds(32 + 8 * (d - '0'), 32, 8, 16));
    }
    if (frames % 60 >= 30) DrawSystemCell(board, x + 16, y, Bounds(112, 32, 8, 16));
}

void TOrvSystemGraphic::DrawSmallIcon(TSorvikBoard& board, int32_t x, int32_t y, int32_t column,
                                      int32_t row) {
    // Columns and rows 0 to 3 stay within the icon area: the sheet is 160 wide, and the shadow
    // cells begin at row 32.
    DrawSystemCell(board, x, y, Bounds(128 + 8 * column, 8 * row, 8, 8));
}

void TOrvSystemGraphic::DrawShadow(TSorvikBoard& board, int32_t x, int32_t y, int32_t strength) {
    // Full strength 256 gives opacity 64. The opacity must return to 255 afterwards because the
    // other skin draws share this sheet.
    system_.Opacity = strength / 4;
    DrawSystemCell(board, x, y, Bounds(128, 32, 16, 16));
    DrawSystemCell(board, x, y, Bounds(144, 32, 16, 16));
    system_.Opacity = 255;
}

void TOrvSystemGraphic::DrawGaugeFrom(TSorvikBoard& board, TSorvikSheet& sheet, int32_t row, int32_t x,
                                      int32_t y, int32_t length) {
    // End pieces flank a middle stretched from 16 to 25 pixels, and the fill goes over that
    // middle. A full gauge takes its fill from the cell at 64, a partial one from 48, and length 0
    // draws no fill.
    board.Draw(x - 16, y, sheet, Bounds(0, row, 16, 16));
    board.StretchDraw(Bounds(x, y, 25, 16), sheet, Bounds(16, row, 16, 16));
    board.Draw(x + 25, y, sheet, Bounds(32, row, 16, 16));
    if (length > 0)
        board.StretchDraw(Bounds(x, y, length, 16), sheet, Bounds(length >= 25 ? 64 : 48, row, 16, 16));
}

void TOrvSystemGraphic::DrawGauge(TSorvikBoard& board, int32_t x, int32_t y, int32_t kind, int32_t length) {
    // The first two rows of 16 hold the battle cursors, so kinds 0 to 2 lie at rows 32, 48 and 64.
    DrawGaugeFrom(board, system2_, 16 * (kind + 2), x, y, length);
}

void TOrvSystemGraphic::DrawTranslucentGauge(TSorvikBoard& board, int32_t x, int32_t y, int32_t length) {
    DrawGaugeFrom(board, gauge_, 0, x, y, length);
}

void TOrvSystemGraphic::DrawBattleCursorRow(TSorvikBoard& board, int32_t x, int32_t y, int32_t frames,
                                            int32_t row) {
    static constexpr int32_t kPhases[4] = {0, 1, 2, 1};
    // Each step lasts 20 frames and the cycle 80, swinging back through the middle picture: frame
    // 70 is step 3, picture 1. Adding 4 keeps the index valid for negative counts.
    const int32_t phase = kPhases[(frames / 20 % 4 + 4) % 4];
    board.Draw(x, y, system2_, Bounds(16 * phase, row, 16, 16));
}

void TOrvSystemGraphic::DrawBattleCursor(TSorvikBoard& board, int32_t x, int32_t y, int32_t frames) {
    DrawBattleCursorRow(board, x, y, frames, 0);
}

void TOrvSystemGraphic::DrawBattleCursorAlt(TSorvikBoard& board, int32_t x, int32_t y, int32_t frames) {
    DrawBattleCursorRow(board, x, y, frames, 16);
}

void TOrvSystemGraphic::DrawBattleNumber(TSorvikBoard& board, int32_t x, int32_t y, int32_t n) {
    char text[16];
    // Digits run rightwards from x without padding: 105 occupies x, x + 8 and x + 16, and zero
    // still shows one digit.
    std::snprintf(text, sizeof text, "%.1d", n);
    for (int32_t k = 0; text[k]; ++k) {
        const char d = text[k];
        if (d >= '0' && d <= '9') board.Draw(x + 8 * k, y, system2_, Bounds(8 * (d - '0'), 80, 8, 16));
    }
}

void TOrvSystemGraphic::DrawFrameOverlay(TSorvikBoard& board) {
    board.Draw(0, 0, frame_, frame_.GetBounds());
}
