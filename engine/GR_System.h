// The game's system pictures (window skin, battle parts, full-screen frame) and everything drawn from
// them: window backgrounds, frames and cursors, text, timer digits, gauges and battle digits.
#pragma once

#include <cstdint>
#include <string>

#include "engine/SorvikSheet.h"
#include "platform/Glyphs.h"

class TOrvSystemGraphic {
  public:
    static constexpr int32_t TextColors = 20;

    // glyphs renders the font characters of texts; without it only the sheet glyphs ("$A") show.
    // Raises when the program's "EXFONT" glyph sheet is missing.
    explicit TOrvSystemGraphic(Glyphs* glyphs = ProgramGlyphs());
    TOrvSystemGraphic(const TOrvSystemGraphic&) = delete;
    TOrvSystemGraphic& operator=(const TOrvSystemGraphic&) = delete;

    // Names from the "System", "System2" and "Frame" folders; an empty name leaves that picture
    // cleared, a missing or bad file raises.
    void Load(const std::string& systemName, const std::string& system2Name, const std::string& frameName);

    // The palette colour of the skin's background pixel, with which scenes clear the screen.
    TPaletteEntry GetBackColor() const;
    // Set: the Mincho face; clear: the Gothic face.
    void SetFontStyle(bool mincho);
    bool FontStyle() const { return fontStyle_; }

    // Window skins painted into a sheet as palette indexes.
    void PaintWindow(TSorvikSheet& sheet, int32_t x, int32_t y, int32_t w, int32_t h) const;
    void PaintWindowBackground(TSorvikSheet& sheet, int32_t x, int32_t y, int32_t w, int32_t h) const;
    void PaintWindowFrame(TSorvikSheet& sheet, int32_t x, int32_t y, int32_t w, int32_t h) const;
    // phase: the cursor's blink phase 0 or 1.
    void PaintCursor(TSorvikSheet& sheet, const TRect& rect, int32_t phase) const;

    // A Shift-JIS text in text colour 0 to 19 (others wrap), the glyphs 2 pixels below y.
    void DrawText(TSorvikSheet& sheet, int32_t x, int32_t y, const std::string& text, int32_t color);

    // Drawn onto the board with index 0 transparent.
    void DrawUpArrow(TSorvikBoard& board, int32_t x, int32_t y);
    void DrawDownArrow(TSorvikBoard& board, int32_t x, int32_t y);
    // Minutes and seconds of a frame count; the colon blinks each second.
    void DrawTimer(TSorvikBoard& board, int32_t x, int32_t y, int32_t frames);
    void DrawSmallIcon(TSorvikBoard& board, int32_t x, int32_t y, int32_t column, int32_t row);
    // The flying vehicle's shadow at strength 0 to 256.
    void DrawShadow(TSorvikBoard& board, int32_t x, int32_t y, int32_t strength);
    // kind 0 to 2, length 0 to 25.
    void DrawGauge(TSorvikBoard& board, int32_t x, int32_t y, int32_t kind, int32_t length);
    void DrawTranslucentGauge(TSorvikBoard& board, int32_t x, int32_t y, int32_t length);
    void DrawBattleCursor(TSorvikBoard& board, int32_t x, int32_t y, int32_t frames);
    void DrawBattleCursorAlt(TSorvikBoard& board, int32_t x, int32_t y, int32_t frames);
    // A non-negative number in the battle digits.
    void DrawBattleNumber(TSorvikBoard& board, int32_t x, int32_t y, int32_t n);
    void DrawFrameOverlay(TSorvikBoard& board);

    // 0: the window background is stretched over a window; otherwise it is tiled.
    bool TiledBackground = false;

    TSorvikSheet& SystemSheet() { return system_; }
    const TSorvikSheet& SystemSheet() const { return system_; }
    TSorvikSheet& System2Sheet() { return system2_; }
    TSorvikSheet& GaugeStrip() { return gauge_; }
    TSorvikSheet& FrameSheet() { return frame_; }
    const TSorvikSheet& GlyphSheet() const { return glyphSheet_; }
    const TSorvikBoard& GlyphBoard() const { return glyphBoard_; }

  private:
    // Renders the character at text[p] (bytes long) onto the cleared glyph board.
    void RenderCharacter(const std::string& text, size_t p, size_t bytes);
    void DrawSystemCell(TSorvikBoard& board, int32_t x, int32_t y, const TRect& source);
    void DrawGaugeFrom(TSorvikBoard& board, TSorvikSheet& sheet, int32_t row, int32_t x, int32_t y,
                       int32_t length);
    void DrawBattleCursorRow(TSorvikBoard& board, int32_t x, int32_t y, int32_t frames, int32_t row);

    Glyphs* glyphs_;
    TSorvikSheet system_;
    TSorvikSheet glyphSheet_;
    TSorvikBoard glyphBoard_;
    bool fontStyle_ = false;
    TSorvikSheet system2_;
    TSorvikSheet gauge_;
    TSorvikSheet frame_;
};
