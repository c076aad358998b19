// The windows of the main menu: the party lists, the teleport list, the equipment and status screens,
// the party order screen and the quit confirmation.
#pragma once

#include <cstdint>

#include "scenes/GameWindows.h"

class TOrvgPlayerItem;

// Text colour of a parameter's new value against its old one: 2 better, 3 worse, 0 the same.
int32_t ParameterChangeColour(int32_t newValue, int32_t oldValue);

// The party beside the menu's commands, with faces, levels, experience and hit and spell points.
class TOrvMenuStatusWindow1 : public TOrvWindow {
  public:
    void Open();
    void Draw() override;
};

// The party as the target of an item or skill, under two header boxes.
class TOrvMenuStatusWindow2 : public TOrvWindow {
  public:
    void Open();
    void Refresh() override;
    void Close() override;
    void Update() override;
    void Draw() override;
    // The cursor covers every member, or stays on one member's row (-1: it moves freely).
    void CoverAllMembers();
    void FixOnMember(int32_t position);
    // The party position that the cursor names; -1 while it covers every member.
    int32_t TargetPosition() const;

    TOrvWindow headerBoxes[2];
    bool allMembers = false;
    int32_t fixedMember = -1;
};

// The registered teleport destinations, by their maps' names.
class TOrvTeleportWindow : public TOrvWindow {
  public:
    void Open();

  protected:
    void DrawItem(int32_t x, int32_t y, int32_t n) override;
};

class TOrvEquipWindow;

// The hero's attack, defence, spirit and agility, and their values with the candidate tried.
class TOrvEquipSubWindow1 : public TOrvWindow {
  public:
    explicit TOrvEquipSubWindow1(TOrvEquipWindow& owner) : owner_(owner) {}
    void Open();
    void Refresh() override;
    void DrawCandidateValues();

    int32_t attack = 0, defence = 0, spirit = 0, agility = 0;

  private:
    TOrvEquipWindow& owner_;
};

// The five slots with the items in them.
class TOrvEquipSubWindow2 : public TOrvWindow {
  public:
    explicit TOrvEquipSubWindow2(TOrvEquipWindow& owner) : owner_(owner) {}
    void Open();
    void Refresh() override;

  private:
    TOrvEquipWindow& owner_;
};

// The equipment screen; the window itself is the list of candidates for the current slot.
class TOrvEquipWindow : public TOrvWindow {
  public:
    TOrvEquipWindow() : parameterBox(*this), slotBox(*this) {}
    void Open(int32_t heroId);
    void Close() override;
    void Refresh() override;
    void UpdateHelp();
    void Update() override;
    void Draw() override;
    // Null when the hero is missing from the roster.
    TOrvgPlayerItem* Hero() const;
    // The item of list position n; 0 for the choice that empties the slot.
    int32_t CandidateAt(int32_t n) const;

    int32_t heroId = 0;
    TOrvHelpWindow helpWindow;
    TOrvEquipSubWindow1 parameterBox;
    TOrvEquipSubWindow2 slotBox;
    int32_t slot = 0;
    int32_t savedEquipment[5] = {};
    int32_t lastTried = -1;

  protected:
    void DrawItem(int32_t x, int32_t y, int32_t n) override;

  private:
    void PutSavedBack();
    void RefreshAll();
};

class TOrvStatusViewWindow;

class TOrvStatusViewHpWindow : public TOrvWindow {
  public:
    explicit TOrvStatusViewHpWindow(TOrvStatusViewWindow& owner) : owner_(owner) {}
    void Open();

  private:
    TOrvStatusViewWindow& owner_;
};

class TOrvStatusViewAbirityWindow : public TOrvWindow {
  public:
    explicit TOrvStatusViewAbirityWindow(TOrvStatusViewWindow& owner) : owner_(owner) {}
    void Open();

  private:
    TOrvStatusViewWindow& owner_;
};

class TOrvStatusViewEquipWindow : public TOrvWindow {
  public:
    explicit TOrvStatusViewEquipWindow(TOrvStatusViewWindow& owner) : owner_(owner) {}
    void Open();

  private:
    TOrvStatusViewWindow& owner_;
};

// The status screen of one hero.
class TOrvStatusViewWindow : public TOrvWindow {
  public:
    TOrvStatusViewWindow() : hpBox(*this), abilityBox(*this), equipBox(*this) {}
    void Open(int32_t heroId);
    void Close() override;
    void Refresh() override;
    void Update() override;
    void Draw() override;
    TOrvgPlayerItem* Hero() const;

    int32_t heroId = 0;
    TOrvStatusViewHpWindow hpBox;
    TOrvStatusViewAbirityWindow abilityBox;
    TOrvStatusViewEquipWindow equipBox;
};

// The party order screen: members are picked one by one into the new order.
class TOrvSortWindow : public TOrvWindow {
  public:
    static constexpr int32_t kMembers = 4;

    void Open();
    void Close() override;
    void ResetOrder();
    void Update() override;
    void Draw() override;

    TOrvWindow rightBox;
    TOrvWindow confirmBox;
    // Hero ids by party position; 0 once picked.
    int32_t oldOrder[kMembers] = {};
    // Hero ids in picking order; 0 empty.
    int32_t newOrder[kMembers] = {};
    int32_t pickedFrom[kMembers] = {};
    int32_t picked = 0;
    bool done = false;

  private:
    void DrawNames();
};

// "Quit the game?" with its two answers.
class TOrvEndWindow : public TOrvWindow {
  public:
    void Open();
    void Close() override;
    void Update() override;
    void Draw() override;

    TOrvWindow questionBox;
};
