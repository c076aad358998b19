// The name entry scene: a hero's name typed from a grid of characters.
#pragma once

#include <cstdint>
#include <string>

#include "engine/SorvikSheet.h"
#include "scenes/GameWindows.h"
#include "scenes/OS_Base.h"

// The longest name the view holds: six cells of two bytes.
constexpr int32_t kNameBytes = 12;

// Bytes of the character at pos: 2 for a double-byte character and for a "$" glyph code, 1 for any
// other byte, 0 for a lead byte that has no second byte.
int32_t NameCharLength(const std::string& text, size_t pos);

// The name being typed, in six cells with low lines where nothing is typed yet.
class TOrvNameViewWindow : public TOrvWindow {
  public:
    void Setup();
    // Drops a broken last character; the cursor marks where the next character goes.
    void SetText(const std::string& text);
    void Refresh() override;

    std::string name;
};

// The character grid: two pages of 9 rows and 10 columns.
class TOrvNameInputWindow : public TOrvWindow {
  public:
    static constexpr int32_t kColumns = 10, kRows = 9, kPages = 2;
    static constexpr int32_t kPageColumn = 6, kOkColumn = 8, kLastRow = 8;

    // The cell's string; null for a cell that cannot be selected or lies outside the table.
    static const std::string* Cell(int32_t page, int32_t row, int32_t column);

    void Setup();
    void SetCursorCell(int32_t column, int32_t row);
    void SetPage(int32_t page);
    void Refresh() override;
    void Update() override;
    const std::string* CurrentCell() const { return Cell(page, cursorRow, cursorColumn); }

    int32_t cursorColumn = 0;
    int32_t cursorRow = 0;
    int32_t page = 0;

  private:
    static int32_t CellX(int32_t column) { return column < 5 ? 24 * column + 8 : 24 * column + 14; }
};

class TOrvNameScene : public TOrvScene {
  public:
    TOrvNameScene() { faceSheet.Transparent = true; }
    void Update();
    void Draw() override;
    void Reset() override;

    bool opened = false;
    TOrvWindow faceWindow;
    TOrvNameViewWindow viewWindow;
    TOrvNameInputWindow inputWindow;
    TSorvikSheet faceSheet;

    // Filled by the caller before the scene is entered.
    int32_t heroId = 0;
    // 0 or 1; anything else starts on the first page.
    int32_t page = 0;
    // Start from the hero's current name.
    bool keepName = false;

  private:
    void Open();
    void Leave();
};
