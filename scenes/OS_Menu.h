// The main menu scene: commands, items, skills, teleport, equipment, status, party order and quitting.
#pragma once

#include <cstdint>
#include <functional>

#include "scenes/GameWindows.h"
#include "scenes/MenuWindows.h"
#include "scenes/OS_Base.h"

class TOrvgPlayerItem;
class TOrvgTeleportItem;
class TOrvItemItem;
class TOrvSkillItem;

// Moves the party, out of any vehicle, to a teleport destination or the escape point: an area's
// destination lies on the area's parent map.
void TeleportToDestination(const TOrvgTeleportItem& destination);

class TOrvMenuScene : public TOrvScene {
  public:
    enum TState : uint8_t {
        msCommands = 0,
        msItems = 1,
        msItemTarget = 2,
        msSkills = 3,
        msSkillTarget = 4,
        msTeleport = 5,
        msEquip = 6,
        msEnd = 7,
        msStatus = 8,
        msOrder = 9,
    };
    // The screen holds this many command rows above the quit row.
    static constexpr int32_t kMaxCommands = 13;

    void Reset() override;
    void Update();
    void Draw() override;

    // The command code of a row; 0 for the quit row and rows outside the list.
    int32_t CommandCount() const;
    int32_t CommandAt(int32_t row) const;

    bool opened = false;
    uint8_t state = msCommands;
    TOrvWindow commandWindow;
    TOrvGoldWindow goldWindow;
    TOrvMenuStatusWindow1 partyWindow;
    TOrvMenuStatusWindow2 targetWindow;
    TOrvItemWindow itemWindow;
    TOrvSkillWindow skillWindow;
    TOrvTeleportWindow teleportWindow;
    TOrvEquipWindow equipWindow;
    TOrvEndWindow endWindow;
    int32_t itemTopRow = 0, itemCursor = 0;
    int32_t skillTopRow = 0, skillCursor = 0;
    int32_t chosenItem = 0;
    int32_t chosenSkill = 0;
    TOrvStatusViewWindow statusWindow;
    TOrvSortWindow sortWindow;

    // Takes the place of TeleportToDestination while set.
    static std::function<void(const TOrvgTeleportItem&)> TeleportHook;
    // Brings the map's events up to date after the party arrived; installed by the field scene.
    static std::function<void()> FieldSetupHook;

    bool ApplyItemToHero(TOrvgPlayerItem& hero);
    bool ApplySkillToHero(TOrvgPlayerItem& user, TOrvgPlayerItem& target);
    // Whether the menu lets a hero use the item: by the job list or the hero list, as the
    // database says.
    static bool ItemUsableBy(const TOrvItemItem& item, TOrvgPlayerItem& hero);

  private:
    void Open();
    void Leave();
    void LeaveQuickly();
    void ClearScreen();
    void DrawCommands();
    void BackToCommands();

    void OpenItems();
    void OpenItemTarget();
    void OpenSkills();
    void OpenSkillTarget();
    void OpenTeleport();
    void OpenEquip();
    void OpenEnd();
    void OpenStatus();
    void OpenSort();
    void ReturnToItems();
    void ReturnToSkills();

    void UpdateCommands();
    void UpdateHeroChoice();
    void UpdateItems();
    void UpdateItemTarget();
    void UpdateSkills();
    void UpdateSkillTarget();
    void UpdateTeleport();
    void UpdateEquip();
    void UpdateEnd();
    void UpdateStatus();
    void UpdateSort();

    void UseItem();
    void UseSkillFromMenu();
    void UseSkill();
    void PaySkill();
    void ArriveOnField(const TOrvgTeleportItem* destination);
    void DrawItemTargetHeader();
    void DrawSkillTargetHeader();

    // The member under the party window's cursor; null outside the party.
    TOrvgPlayerItem* ChosenMember() const;
    const TOrvItemItem* ChosenItemRecord() const;
    const TOrvSkillItem* ChosenSkillRecord() const;
    // The chosen item goes through a skill: a special item or one with the use-skill flag.
    bool ItemActsAsSkill() const;
};
