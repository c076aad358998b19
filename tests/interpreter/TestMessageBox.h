// The message window for the interpreter tests, without drawing or typing: a page of at most four
// lines, choice lines indented by two spaces, and the opening and closing steps as the window takes
// them (the first field page animates, a closing ends at its eighth step, in battle at once).
#pragma once

#include <string>
#include <vector>

#include "interpreter/OGD_MessageBox.h"
#include "state/OGD_Unit.h"

namespace scriptertest {

class TTestMessageBox : public TOrvgMessageBox {
  public:
    void Open() override {
        const bool field = CurrentSceneNumber() == 0;
        Show(field && !opened ? 1 : 8);
        if (field) opened = true;
        battle = false;
    }
    void OpenForBattle() override {
        Show(8);
        battle = true;
    }
    void AddLine(const std::string& text) override {
        if (lines.size() < 4) lines.push_back(text);
    }
    void AddChoice(const std::string& text) override { AddLine("  " + text); }
    int32_t LineCount() const override { return static_cast<int32_t>(lines.size()); }
    void StartClosing() override {
        if (!visible_) return;
        openingStep_ = 0;
        closingStep_ = 1;
        if (CurrentSceneNumber() == 2) Close();
    }
    void Close() override {
        lines.clear();
        opened = false;
        visible_ = false;
        openingStep_ = closingStep_ = 0;
    }
    bool IsVisible() const override { return visible_; }
    int32_t ClosingStep() const override { return closingStep_; }

    // One frame of the window.
    void Update() {
        if (!visible_) return;
        if (closingStep_ >= 1 && closingStep_ <= 8)
            ++closingStep_;
        else if (openingStep_ >= 1 && openingStep_ <= 7)
            ++openingStep_;
        if (closingStep_ >= 8) {
            if (openingStep_ == 0) Close();
            closingStep_ = 0;
        }
    }

    std::vector<std::string> lines;
    // Opened as the one-line battle window.
    bool battle = false;

  private:
    // A new page; a closing only just started is taken back.
    void Show(int32_t openingStep) {
        lines.clear();
        cancelChoice = 0;
        result = nullptr;
        digits = variableId = 0;
        innMode = false;
        visible_ = true;
        openingStep_ = openingStep;
        if (closingStep_ == 1) closingStep_ = 0;
    }

    bool visible_ = false;
    int32_t openingStep_ = 0;
    int32_t closingStep_ = 0;
};

} // namespace scriptertest
