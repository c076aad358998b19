#include "database/OD_Vocabulary.h"

namespace {

using ShopEntry = std::string TOrvVocabularyShop::*;
constexpr ShopEntry kShopEntries[TOrvVocabularyShop::kEntries] = {
    &TOrvVocabularyShop::greeting,     &TOrvVocabularyShop::followUp,    &TOrvVocabularyShop::buyChoice,
    &TOrvVocabularyShop::sellChoice,   &TOrvVocabularyShop::leaveChoice, &TOrvVocabularyShop::buyPrompt,
    &TOrvVocabularyShop::buyQuantity,  &TOrvVocabularyShop::bought,      &TOrvVocabularyShop::sellPrompt,
    &TOrvVocabularyShop::sellQuantity, &TOrvVocabularyShop::sold,
};

using InnEntry = std::string TOrvVocabularyInn::*;
constexpr InnEntry kInnEntries[TOrvVocabularyInn::kEntries] = {
    &TOrvVocabularyInn::beforePrice, &TOrvVocabularyInn::afterPrice,   &TOrvVocabularyInn::secondLine,
    &TOrvVocabularyInn::stayChoice,  &TOrvVocabularyInn::cancelChoice,
};

// First chunk of each shop kind's and inn kind's run of texts.
constexpr int32_t kShopChunk[TOrvVocabulary::kShopKinds] = {41, 54, 67};
constexpr int32_t kInnChunk[TOrvVocabulary::kInnKinds] = {80, 85};

const TOrvVocabularyShop kNoShop{};
const TOrvVocabularyInn kNoInn{};

} // namespace

void TOrvVocabularyShop::Clear() {
    for (int i = 0; i < kEntries; ++i)
        Entry(i).clear();
}

std::string& TOrvVocabularyShop::Entry(int i) {
    return this->*kShopEntries[i];
}

const std::string& TOrvVocabularyShop::Entry(int i) const {
    return this->*kShopEntries[i];
}

void TOrvVocabularyInn::Clear() {
    for (int i = 0; i < kEntries; ++i)
        Entry(i).clear();
}

std::string& TOrvVocabularyInn::Entry(int i) {
    return this->*kInnEntries[i];
}

const std::string& TOrvVocabularyInn::Entry(int i) const {
    return this->*kInnEntries[i];
}

std::string* TOrvVocabulary::Field(int32_t chunk) {
    if (chunk >= 11 && chunk <= 35) return &unread11to35[chunk - 11];
    for (int k = 0; k < kShopKinds; ++k) {
        int32_t i = chunk - kShopChunk[k];
        if (i >= 0 && i < TOrvVocabularyShop::kEntries) return &shops[k].Entry(i);
    }
    for (int k = 0; k < kInnKinds; ++k) {
        int32_t i = chunk - kInnChunk[k];
        if (i >= 0 && i < TOrvVocabularyInn::kEntries) return &inns[k].Entry(i);
    }
    if (chunk >= 136 && chunk <= 140) return &equipmentSlot[chunk - 136];
    switch (chunk) {
    case 1:
        return &unread1;
    case 2:
        return &firstStrike;
    case 3:
        return &unread3;
    case 4:
        return &escapeFailed;
    case 5:
        return &victory;
    case 6:
        return &defeat;
    case 7:
        return &experienceGained;
    case 8:
        return &moneyGainedBefore;
    case 9:
        return &moneyGainedAfter;
    case 10:
        return &itemGained;
    case 36:
        return &levelUp;
    case 37:
        return &skillLearned;
    case 92:
        return &possessed;
    case 93:
        return &equipped;
    case 95:
        return &currency;
    case 101:
        return &battleFight;
    case 102:
        return &battleAuto;
    case 103:
        return &battleEscape;
    case 104:
        return &unread104;
    case 105:
        return &unread105;
    case 106:
        return &menuItem;
    case 107:
        return &menuSkill;
    case 108:
        return &menuEquipment;
    case 110:
        return &menuSave;
    case 112:
        return &menuQuit;
    case 114:
        return &titleNewGame;
    case 115:
        return &titleContinue;
    case 117:
        return &titleQuit;
    case 118:
        return &menuStatus;
    case 119:
        return &menuRow;
    case 120:
        return &menuOrder;
    case 121:
        return &menuWaitOn;
    case 122:
        return &menuWaitOff;
    case 123:
        return &levelLong;
    case 124:
        return &hpLong;
    case 125:
        return &spLong;
    case 126:
        return &normalCondition;
    case 127:
        return &experience;
    case 128:
        return &levelShort;
    case 129:
        return &hpShort;
    case 130:
        return &spShort;
    case 131:
        return &spCost;
    case 132:
        return &attack;
    case 133:
        return &defence;
    case 134:
        return &spirit;
    case 135:
        return &agility;
    case 146:
        return &savePrompt;
    case 147:
        return &loadPrompt;
    case 148:
        return &slotWord;
    case 151:
        return &endQuestion;
    case 152:
        return &endYes;
    case 153:
        return &endNo;
    default:
        return nullptr;
    }
}

void TOrvVocabulary::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    // Every text is written, even when empty.
    if (std::string* f = Field(chunk)) d.SetString(f, false);
}

void TOrvVocabulary::Clear() {
    for (int32_t chunk = 1; chunk <= 153; ++chunk)
        if (std::string* f = Field(chunk)) f->clear();
}

const TOrvVocabularyShop& TOrvVocabulary::ShopTerms(int kind) const {
    return kind >= 0 && kind < kShopKinds ? shops[kind] : kNoShop;
}

const TOrvVocabularyInn& TOrvVocabulary::InnTerms(int kind) const {
    return kind >= 0 && kind < kInnKinds ? inns[kind] : kNoInn;
}
