// The game's own words and messages: battle texts, shops, inns, command names and screen labels.
#pragma once

#include <cstdint>
#include <string>

#include "database/Catalog.h"
#include "database/StringTable.h"

// The texts of one kind of shop; they are chunks of the vocabulary record itself.
class TOrvVocabularyShop {
  public:
    static constexpr int kEntries = 11;

    void Clear();
    // Entry i in stored order (greeting first, thanks after selling last).
    std::string& Entry(int i);
    const std::string& Entry(int i) const;

    std::string greeting;
    std::string followUp;
    std::string buyChoice;
    std::string sellChoice;
    std::string leaveChoice;
    std::string buyPrompt;
    std::string buyQuantity;
    std::string bought;
    std::string sellPrompt;
    std::string sellQuantity;
    std::string sold;
};

// The texts of one kind of inn; they are chunks of the vocabulary record itself.
class TOrvVocabularyInn {
  public:
    static constexpr int kEntries = 5;

    void Clear();
    // Entry i in stored order (text before the price first, cancel choice last).
    std::string& Entry(int i);
    const std::string& Entry(int i) const;

    std::string beforePrice;
    // Follows the price and the currency word.
    std::string afterPrice;
    std::string secondLine;
    std::string stayChoice;
    std::string cancelChoice;
};

class TOrvVocabulary : public TCatalogBaseItem {
  public:
    static constexpr int kShopKinds = 3;
    static constexpr int kInnKinds = 2;

    TOrvVocabulary() { TOrvVocabulary::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    // The texts of shop kind 0 to 2 and inn kind 0 or 1; any other kind gives a set of empty texts.
    const TOrvVocabularyShop& ShopTerms(int kind) const;
    const TOrvVocabularyInn& InnTerms(int kind) const;

    std::string unread1;
    // Battle start when the party strikes first or surrounds the enemies.
    std::string firstStrike;
    std::string unread3;
    std::string escapeFailed;
    std::string victory;
    std::string defeat;
    // Follows the experience gained.
    std::string experienceGained;
    // Before the money gained, and after it and the currency word.
    std::string moneyGainedBefore;
    std::string moneyGainedAfter;
    // Follows the name of an item a battle yields.
    std::string itemGained;
    std::string unread11to35[25];
    // Follows the hero's name, the level word and the new level.
    std::string levelUp;
    // Follows the skill's name.
    std::string skillLearned;

    TOrvVocabularyShop shops[kShopKinds];
    TOrvVocabularyInn inns[kInnKinds];

    std::string possessed;
    std::string equipped;
    std::string currency;

    std::string battleFight;
    std::string battleAuto;
    std::string battleEscape;
    std::string unread104;
    std::string unread105;

    std::string menuItem;
    std::string menuSkill;
    std::string menuEquipment;
    std::string menuSave;
    std::string menuQuit;
    std::string titleNewGame;
    std::string titleContinue;
    std::string titleQuit;
    std::string menuStatus;
    std::string menuRow;
    std::string menuOrder;
    std::string menuWaitOn;
    std::string menuWaitOff;

    std::string levelLong;
    std::string hpLong;
    std::string spLong;
    // Condition name of a battler without any condition.
    std::string normalCondition;
    std::string experience;
    std::string levelShort;
    std::string hpShort;
    std::string spShort;
    // Before a skill's spell-point cost.
    std::string spCost;
    std::string attack;
    std::string defence;
    std::string spirit;
    std::string agility;
    // Names of equipment slots 0 to 4.
    std::string equipmentSlot[5];

    std::string savePrompt;
    std::string loadPrompt;
    // Before a slot's number on the save and load screens.
    std::string slotWord;
    std::string endQuestion;
    std::string endYes;
    std::string endNo;

  private:
    // The string under a chunk id, or null for an id this record does not have.
    std::string* Field(int32_t chunk);
};
