// The message window as the interpreter drives it: its lines and choices, its opening and closing, and
// what a choice, a number input or the inn prompt asks of it. The scenes' message window is one.
#pragma once

#include <cstdint>
#include <string>

class TOrvgMessageBox {
  public:
    TOrvgMessageBox() = default;
    // Uninstalls itself.
    virtual ~TOrvgMessageBox();
    TOrvgMessageBox(const TOrvgMessageBox&) = delete;
    TOrvgMessageBox& operator=(const TOrvgMessageBox&) = delete;

    virtual void Open() = 0;
    virtual void OpenForBattle() = 0;
    // Nothing once four lines are present.
    virtual void AddLine(const std::string& text) = 0;
    virtual void AddChoice(const std::string& text) = 0;
    virtual int32_t LineCount() const = 0;
    virtual void StartClosing() = 0;
    virtual void Close() = 0;
    virtual bool IsVisible() const = 0;
    // 0 not closing, 1 to 8 closing.
    virtual int32_t ClosingStep() const = 0;

    // n > 0: cancel selects choice n - 1.
    int32_t cancelChoice = 0;
    uint8_t* result = nullptr;
    // 0: no number input.
    int32_t digits = 0;
    int32_t variableId = 0;
    bool innMode = false;
    int32_t innPrice = 0;
    // Suppresses the opening animation while set.
    bool opened = false;
};

// The message window of the game, installed with it; null while there is none.
extern TOrvgMessageBox* ScripterMessageBox;
