// The battle's own windows: the party status list that also runs the gauges, the enemy list with its
// condition line, the one-line battle message window and the acting hero's command window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scenes/GameWindows.h"

class TOrvBattleStatusWindow : public TOrvWindow {
  public:
    void Setup();
    void DrawRows();
    void Update() override;
    void Draw() override;
    void AdvanceEnemyGauges(int64_t agilitySum);
    int32_t FindWaitingHero();

    bool backRequest = false;
    int32_t lastFlashed = -1;
};

class TOrvBattleMonsterWindow : public TOrvWindow {
  public:
    static constexpr int kMaxListed = 10;

    void Setup();
    int32_t SelectedEnemy() const;
    void DrawConditions();
    void Close() override;

    std::vector<int32_t> listed;
    TOrvWindow conditionLine;

  protected:
    void DrawItem(int32_t x, int32_t y, int32_t n) override;
};

class TOrvBattleMessageWindow : public TOrvWindow {
  public:
    void Open();
    void SetLine(int32_t n, const std::string& text);
    void Refresh() override;

    std::string lines[4];
};

class TOrvCommandWindow2 : public TOrvWindow {
  public:
    void Update() override;

    int32_t heroId = 0;

  protected:
    void DrawItem(int32_t x, int32_t y, int32_t n) override;
};

// The gauge's growth a frame for a battler of agility g among battlers whose agility sums to s; nothing
// when every agility is 0.
int32_t GaugeIncrement(int64_t agilitySum, int32_t agility);
