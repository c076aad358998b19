// The windows of the game: the window base, the message window with its queue, and the gold, help,
// item and skill windows that several scenes share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/SorvikSheet.h"
#include "interpreter/OGD_MessageBox.h"
#include "state/MessagePool.h"

// What the windows read of the party and its heroes: the running game's party and hero roster, or
// what GameWindowData answers while it is set.
class TOrvWindowData {
  public:
    struct THeroLine {
        std::string name;
        int32_t level = 0;
        std::string conditionName;
        int32_t conditionColor = 0;
        int32_t hp = 0, maxHp = 0, sp = 0, maxSp = 0;
    };

    virtual ~TOrvWindowData() = default;
    virtual int32_t Money() = 0;
    virtual int32_t PartySize() = 0;
    // The hero id of member index; 0 outside the party.
    virtual int32_t PartyMemberId(int32_t index) = 0;
    virtual bool HeroExists(int32_t heroId) = 0;
    virtual std::string HeroName(int32_t heroId) = 0;
    // The party character's foot point on the screen.
    virtual int32_t PartyScreenY() = 0;

    // The inventory; ids and counts are 0 outside it.
    virtual int32_t InventoryCount() = 0;
    virtual int32_t InventoryItemId(int32_t pos) = 0;
    virtual int32_t InventoryItemCount(int32_t pos) = 0;
    virtual bool IsItemUsable(int32_t itemId) = 0;

    // A hero's item choice list in battle.
    virtual int32_t HeroItemCount(int32_t heroId) = 0;
    virtual int32_t HeroItemId(int32_t heroId, int32_t pos) = 0;
    virtual int32_t HeroItemAmount(int32_t heroId, int32_t pos) = 0;
    virtual bool HeroCanUseItem(int32_t heroId, int32_t itemId) = 0;

    // A hero's learned skills in the hero's order; ids are 0 outside the list.
    virtual int32_t HeroSkillCount(int32_t heroId) = 0;
    virtual int32_t HeroSkillId(int32_t heroId, int32_t index) = 0;
    virtual bool HeroCanUseSkill(int32_t heroId, int32_t skillId) = 0;
    virtual bool HeroHalvesSpCost(int32_t heroId) = 0;
    virtual THeroLine HeroStatus(int32_t heroId) = 0;
};

extern TOrvWindowData* GameWindowData;

class TOrvWindow {
  public:
    TOrvWindow();
    virtual ~TOrvWindow();
    TOrvWindow(const TOrvWindow&) = delete;
    TOrvWindow& operator=(const TOrvWindow&) = delete;

    // Window coordinates of item n's cell, and its cell in the contents sheet's ring of rows.
    void GetItemRect(int32_t n, TRect& r) const;
    void GetContentRect(int32_t n, TRect& r) const;

    virtual void Refresh();
    virtual void Close();
    virtual void StartClosing();
    virtual void Update();
    virtual void Draw();
    // Text into the contents sheet; drawNow also shows it at once while the list is not scrolled.
    // Otherwise text drawn outside the painting of items reaches the window at its next draw.
    void DrawText(int32_t x, int32_t y, const std::string& text, int32_t color, bool drawNow);

    void Setup(int32_t x, int32_t y, int32_t width, int32_t height, bool animate);
    void SetupAndRefresh(int32_t x, int32_t y, int32_t width, int32_t height, bool animate);
    bool IsVisible() const { return windowSheet.Width() > 0; }
    bool IsReady() const { return IsVisible() && openingStep == 8 && closingStep == 0; }
    void RedrawItem(int32_t n, bool withCursor);
    void SetCursor(int32_t n);
    void SetTopRow(int32_t row);
    void SetCursorVisible(bool on);
    void SetActive(bool on);

    int32_t columns = 1;
    TSorvikSheet windowSheet;
    TSorvikSheet backgroundSheet;
    TSorvikSheet contentsSheet;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t columnWidth = 0;
    int32_t rowHeight = 16;
    int32_t visibleRows = 0;
    int32_t leftMargin = 8;
    int32_t topMargin = 8;
    int32_t itemWidth = 0;
    int32_t itemHeight = 16;
    int32_t itemCount = 0;
    int32_t cursor = 0;
    int32_t topRow = 0;
    // Negative while scrolling down, positive while scrolling up.
    int32_t scrollOffset = 0;
    bool cursorVisible = false;
    bool active = false;
    int32_t blinkCounter = 0;
    // 0 closed or closing, 1 to 7 opening, 8 open.
    int32_t openingStep = 0;
    // 0 not closing, 1 to 8 closing.
    int32_t closingStep = 0;
    int32_t frameCounter = 0;
    TSorvikSheet translucentSheet;

  protected:
    virtual void DrawItem(int32_t x, int32_t y, int32_t n);
    // The board rectangle the window fills at its opening or closing step.
    TRect DrawnRect() const;
    // The up and down arrows while rows lie above or below, blinking with the frame counter.
    void DrawScrollArrows(TSorvikBoard& board) const;
    void ScrollDown();
    void ScrollUp();
    void MoveCursor();
    void ComposeScroll();
    // Repaints the visible cells when text went into the contents after they were painted.
    void ShowPendingText();

  private:
    void ClearContents();
    int32_t RowCount() const;
    void PaintCell(int32_t n, bool withCursor, int32_t phase);
    void PaintItem(int32_t n);

    // Refresh and scrolling copy what DrawItem draws themselves.
    int32_t paintingItems_ = 0;
    bool textPending_ = false;
};

// Money and the currency word.
class TOrvGoldWindow : public TOrvWindow {
  public:
    void Refresh() override;
    void Update() override;
};

// One line describing the entry under a list's cursor.
class TOrvHelpWindow : public TOrvWindow {
  public:
    void Refresh() override;
    void Close() override;
    // Single-byte spaces are shown as half-width spaces.
    void SetText(const std::string& text);
    const std::string& Text() const { return text_; }

  private:
    std::string text_;
};

// The party's inventory (hero id 0 or less) or a hero's items in battle, in two columns.
class TOrvItemWindow : public TOrvWindow {
  public:
    void Open(int32_t heroId);
    void Close() override;
    void UpdateHelp();
    void Update() override;
    void Draw() override;
    int32_t CurrentItemId() const;
    bool IsValidChoice(int32_t itemId) const;

    int32_t heroId = 0;
    TOrvHelpWindow helpWindow;
    int32_t listedCount = 0;

  protected:
    void DrawItem(int32_t x, int32_t y, int32_t n) override;

  private:
    int32_t ItemIdAt(int32_t pos) const;
};

// A hero's skills in two columns; in battle a skill-subset command lists one skill type only.
class TOrvSkillWindow : public TOrvWindow {
  public:
    // battleCommandId: -1 in the menu.
    void Open(int32_t heroId, int32_t battleCommandId);
    void Close() override;
    void UpdateHelp();
    void Update() override;
    void Draw() override;
    // 0 when there is no such entry.
    int32_t SkillIdAt(int32_t index) const;
    int32_t CurrentSkillId() const { return SkillIdAt(cursor); }
    void SelectSkill(int32_t skillId);

    int32_t heroId = 0;
    TOrvHelpWindow helpWindow;
    TOrvWindow heroLineWindow;
    bool filtered = false;
    std::vector<int32_t> filteredSkills;

  protected:
    void DrawItem(int32_t x, int32_t y, int32_t n) override;

  private:
    void DrawHeroLine();
};

// The one message box: field messages with choices, number input and the inn prompt, and the one-line
// battle messages.
class TOrvMessageWindow : public TOrvWindow, public TOrvgMessageBox {
  public:
    TOrvMessageWindow();

    void Open() override;
    void OpenForBattle() override;
    // Nothing once four lines are present.
    void AddLine(const std::string& text) override;
    void AddChoice(const std::string& text) override;
    int32_t LineCount() const override { return static_cast<int32_t>(lines.size()); }
    bool IsVisible() const override { return TOrvWindow::IsVisible(); }
    int32_t ClosingStep() const override { return closingStep; }
    void ShowGold();

    void Update() override;
    void Draw() override;
    void StartClosing() override;
    void Close() override;

    // A bracketed number at pos: moves pos past "]" and gives the number, or -1 with pos unchanged
    // when no "[" is there.
    static int32_t ReadBracketNumber(const std::string& text, size_t& pos);

    TOrvGoldWindow goldWindow;
    std::vector<std::string> lines;
    int32_t lineIndex = 0;
    int32_t bytePosition = 0;
    int32_t pen = 0;
    // 0 top, 1 middle, 2 bottom.
    int32_t position = 2;
    int32_t color = 0;
    int32_t speed = 1;
    int32_t wait = 0;
    bool keyWait = false;
    bool closeWithoutKey = false;
    int32_t numberValue = 0;

  private:
    void ResetPage();
    // Steps of the typing; false ends the frame.
    bool TypeStep();
    bool TypeChunk();
    bool PaceAfter(int32_t chunkBytes);
    bool FinishLine(int32_t chunkBytes);
    void UpdateAllTyped();
    void UpdateNumberInput();
    std::string NumberText() const;
    bool FaceOnLeft() const;

    bool instant_ = false;
};

extern TOrvMessageWindow* GameMessageWindow;
// Lets the game state ask after GameMessageWindow and the interpreter drive it.
void InstallMessageLinks();
