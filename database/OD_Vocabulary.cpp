/*
 * Links the numbered chunks of the vocabulary record to the strings that hold their texts.
 * FindField states the link in code; Field runs it once over all ids, keeps the byte offset of
 * each string and serves later lookups from that table. GetVarData and Clear reach the strings
 * through Field alone, so an id up to kLastChunk added to FindField takes part in both. Shop and
 * inn texts are runs of consecutive chunks, and the member-pointer tables give their order within
 * a run.
 */
#include "database/OD_Vocabulary.h"

#include <array>

namespace {

using ShopEntry = std::string TOrvVocabularyShop::*;
// The order is the chunk order: entry i of a shop kind is chunk kShopChunk[kind] + i. Swapping two
// entries would swap their texts in the stored data.
constexpr ShopEntry kShopEntries[TOrvVocabularyShop::kEntries] = {
    &TOrvVocabularyShop::greeting,     &TOrvVocabularyShop::followUp,    &TOrvVocabularyShop::buyChoice,
    &TOrvVocabularyShop::sellChoice,   &TOrvVocabularyShop::leaveChoice, &TOrvVocabularyShop::buyPrompt,
    &TOrvVocabularyShop::buyQuantity,  &TOrvVocabularyShop::bought,      &TOrvVocabularyShop::sellPrompt,
    &TOrvVocabularyShop::sellQuantity, &TOrvVocabularyShop::sold,
};

using InnEntry = std::string TOrvVocabularyInn::*;
// Ordered by chunk as the shop entries are. A list shorter than kEntries would still compile and
// leave null member pointers at its end.
constexpr InnEntry kInnEntries[TOrvVocabularyInn::kEntries] = {
    &TOrvVocabularyInn::beforePrice, &TOrvVocabularyInn::afterPrice,   &TOrvVocabularyInn::secondLine,
    &TOrvVocabularyInn::stayChoice,  &TOrvVocabularyInn::cancelChoice,
};

// First chunk of each shop kind's and inn kind's run of texts.
constexpr int32_t kShopChunk[TOrvVocabulary::kShopKinds] = {41, 54, 67};
// The two inn runs touch: 80 to 84 and 85 to 89.
constexpr int32_t kInnChunk[TOrvVocabulary::kInnKinds] = {80, 85};

// Shared empty sets that ShopTerms and InnTerms return by reference for a kind out of range.
const TOrvVocabularyShop kNoShop{};
const TOrvVocabularyInn kNoInn{};

} // namespace

void TOrvVocabularyShop::Clear() {
    for (int i = 0; i < kEntries; ++i)
        Entry(i).clear();
}

// The caller keeps i within 0 to kEntries - 1, as FindField and Clear do.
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

namespace {

// The highest chunk id with a text.
constexpr int32_t kLastChunk = 153;

// Tries the runs first, then the single ids. Chunk 57 is 16 past the start of shop kind 0, too far
// for its 11 entries, and 3 past that of kind 1, so it gives that shop's sellChoice. Ids between
// the runs, such as 52 and 53, fall through to null.
std::string* FindField(TOrvVocabulary& v, int32_t chunk) {
    if (chunk >= 11 && chunk <= 35) return &v.unread11to35[chunk - 11];
    for (int k = 0; k < TOrvVocabulary::kShopKinds; ++k) {
        int32_t i = chunk - kShopChunk[k];
        if (i >= 0 && i < TOrvVocabularyShop::kEntries) return &v.shops[k].Entry(i);
    }
    for (int k = 0; k < TOrvVocabulary::kInnKinds; ++k) {
        int32_t i = chunk - kInnChunk[k];
        if (i >= 0 && i < TOrvVocabularyInn::kEntries) return &v.inns[k].Entry(i);
    }
    if (chunk >= 136 && chunk <= 140) return &v.equipmentSlot[chunk - 136];
    switch (chunk) {
    case 1:
        return &v.unread1;
    case 2:
        return &v.firstStrike;
    case 3:
        return &v.unread3;
    case 4:
        return &v.escapeFailed;
    case 5:
        return &v.victory;
    case 6:
        return &v.defeat;
    case 7:
        return &v.experienceGained;
    case 8:
        return &v.moneyGainedBefore;
    case 9:
        return &v.moneyGainedAfter;
    case 10:
        return &v.itemGained;
    case 36:
        return &v.levelUp;
    case 37:
        return &v.skillLearned;
    case 92:
        return &v.possessed;
    case 93:
        return &v.equipped;
    case 95:
        return &v.currency;
    case 101:
        return &v.battleFight;
    case 102:
        return &v.battleAuto;
    case 103:
        return &v.battleEscape;
    case 104:
        return &v.unread104;
    case 105:
        return &v.unread105;
    case 106:
        return &v.menuItem;
    case 107:
        return &v.menuSkill;
    case 108:
        return &v.menuEquipment;
    case 110:
        return &v.menuSave;
    case 112:
        return &v.menuQuit;
    case 114:
        return &v.titleNewGame;
    case 115:
        return &v.titleContinue;
    case 117:
        return &v.titleQuit;
    case 118:
        return &v.menuStatus;
    case 119:
        return &v.menuRow;
    case 120:
        return &v.menuOrder;
    case 121:
        return &v.menuWaitOn;
    case 122:
        return &v.menuWaitOff;
    case 123:
        return &v.levelLong;
    case 124:
        return &v.hpLong;
    case 125:
        return &v.spLong;
    case 126:
        return &v.normalCondition;
    case 127:
        return &v.experience;
    case 128:
        return &v.levelShort;
    case 129:
        return &v.hpShort;
    case 130:
        return &v.spShort;
    case 131:
        return &v.spCost;
    case 132:
        return &v.attack;
    case 133:
        return &v.defence;
    case 134:
        return &v.spirit;
    case 135:
        return &v.agility;
    case 146:
        return &v.savePrompt;
    case 147:
        return &v.loadPrompt;
    case 148:
        return &v.slotWord;
    case 151:
        return &v.endQuestion;
    case 152:
        return &v.endYes;
    case 153:
        return &v.endNo;
    default:
        return nullptr;
    }
}

} // namespace

// An offset found on one object holds for all, since the strings and the arrays of them lie inside
// the object itself. The constructor calls Clear, so the first record made builds the table.
std::string* TOrvVocabulary::Field(int32_t chunk) {
    // Where each chunk's text lies in the object, found once.
    static const std::array<int32_t, kLastChunk + 1> offsets = [this] {
        std::array<int32_t, kLastChunk + 1> o{};
        for (int32_t c = 0; c <= kLastChunk; ++c) {
            const std::string* f = FindField(*this, c);
            // -1 marks an id without a text; real offsets are not negative.
            o[static_cast<size_t>(c)] = f ? static_cast<int32_t>(reinterpret_cast<const char*>(f) -
                                                                 reinterpret_cast<const char*>(this))
                                          : -1;
        }
        return o;
    }();
    // The range test comes first because it guards the index into offsets.
    if (chunk < 0 || chunk > kLastChunk || offsets[static_cast<size_t>(chunk)] < 0) return nullptr;
    return reinterpret_cast<std::string*>(reinterpret_cast<char*>(this) +
                                          offsets[static_cast<size_t>(chunk)]);
}

// An id without a text leaves d untouched.
void TOrvVocabulary::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    // Every text is written, even when empty.
    if (std::string* f = Field(chunk)) d.SetString(f, false);
}

// Starts at 1 because chunk 0 has no text; ids in the gaps give null and are skipped.
void TOrvVocabulary::Clear() {
    for (int32_t chunk = 1; chunk <= kLastChunk; ++chunk)
        if (std::string* f = Field(chunk)) f->clear();
}

// For a valid kind the reference points into this record, so it shows later changes and must not
// outlive the record.
const TOrvVocabularyShop& TOrvVocabulary::ShopTerms(int kind) const {
    return kind >= 0 && kind < kShopKinds ? shops[kind] : kNoShop;
}

const TOrvVocabularyInn& TOrvVocabulary::InnTerms(int kind) const {
    return kind >= 0 && kind < kInnKinds ? inns[kind] : kNoInn;
}
