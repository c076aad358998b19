/*
 * Matches the stored chunks of monsters and their actions to fields, and keeps two rank lists per
 * monster, for conditions and for attributes. Each list is a block paired with a count field, and
 * loading, clearing, resizing and lookup have to keep the pair in step. Entries outside a list
 * read as its default rank. Saving shortens both lists first and then leaves the writing to the
 * base class. Where GetVarData passes a default, Clear sets the same value.
 */
#include "database/OD_Monster.h"

#include <algorithm>

#include "database/OD_Common.h"

void TOrvMonsterActItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetByte(&kind);
        break;
    case 2:
        d.SetByte(&basic);
        break;
    case 3:
        d.SetInt(&skillId, 1);
        break;
    case 4:
        d.SetInt(&transformId, 1);
        break;
    case 5:
        d.SetByte(&condition);
        break;
    case 6:
        d.SetInt(&conditionA, 0);
        break;
    case 7:
        d.SetInt(&conditionB, 0);
        break;
    case 8:
        d.SetInt(&conditionSwitch, 1);
        break;
    case 9:
        d.SetBool(&switchOnAfter, false);
        break;
    case 10:
        d.SetInt(&switchOnId, 1);
        break;
    case 11:
        d.SetBool(&switchOffAfter, false);
        break;
    case 12:
        d.SetInt(&switchOffId, 1);
        break;
    case 13:
        d.SetInt(&rating, 50);
        break;
    }
}

// Both switch changes are off, yet their ids stand at 1, the default that GetVarData passes for
// them.
void TOrvMonsterActItem::Clear() {
    kind = akBasic;
    basic = baAttack;
    skillId = 1;
    transformId = 1;
    condition = acAlways;
    conditionA = 0;
    conditionB = 0;
    conditionSwitch = 1;
    switchOnAfter = false;
    switchOnId = 1;
    switchOffAfter = false;
    switchOffId = 1;
    rating = 50;
}

void TOrvMonsterItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetString(&name, true);
        break;
    case 2:
        d.SetString(&graphic, true);
        break;
    case 3:
        d.SetInt(&hue, 0);
        break;
    case 4:
        d.SetInt(&maxHp, 10);
        break;
    case 5:
        d.SetInt(&maxSp, 10);
        break;
    case 6:
        d.SetInt(&attack, 10);
        break;
    case 7:
        d.SetInt(&defence, 10);
        break;
    case 8:
        d.SetInt(&spirit, 10);
        break;
    case 9:
        d.SetInt(&agility, 10);
        break;
    case 10:
        d.SetBool(&translucent, false);
        break;
    case 11:
        d.SetInt(&experience, 0);
        break;
    case 12:
        d.SetInt(&money, 0);
        break;
    case 13:
        d.SetInt(&dropItem, 0);
        break;
    case 14:
        d.SetInt(&dropChance, 100);
        break;
    case 21:
        d.SetBool(&criticalHits, false);
        break;
    case 22:
        // The rate has an effect in GetCriticalChance only while the flag from chunk 21 is on.
        d.SetInt(&criticalRate, 30);
        break;
    case 26:
        d.SetBool(&missesOften, false);
        break;
    case 28:
        d.SetBool(&floats, false);
        break;
    case 31:
        d.SetInt(&conditionRankCount, 0);
        break;
    case 32:
        // The count from chunk 31 sets the block's length, so it has to be known by now. A count
        // of 5 asks for 5 entries, and a count of -2 for none.
        d.SetBlock(&conditionRanks, std::max(conditionRankCount, 0));
        break;
    case 33:
        d.SetInt(&attributeRankCount, 0);
        break;
    case 34:
        // The same order holds here: chunk 33 before chunk 34.
        d.SetBlock(&attributeRanks, std::max(attributeRankCount, 0));
        break;
    case 42:
        d.SetList(&actions);
        break;
    }
}

void TOrvMonsterItem::Clear() {
    name.clear();
    graphic.clear();
    hue = 0;
    maxHp = maxSp = attack = defence = spirit = agility = 10;
    translucent = false;
    experience = 0;
    money = 0;
    dropItem = 0;
    dropChance = 100;
    criticalHits = false;
    criticalRate = 30;
    missesOften = false;
    floats = false;
    // The helper takes block and count together, so neither is left describing the old list. With
    // the count at 0, every rank reads as the default.
    ResizeCountedList(conditionRanks, conditionRankCount, 0, kDefaultConditionRank);
    ResizeCountedList(attributeRanks, attributeRankCount, 0, kDefaultAttributeRank);
    actions.SetDefaults();
}

void TOrvMonsterItem::SaveToStream(TStream& s) {
    // This has to come before the base class writes, since the record holds both counts and
    // blocks. It works on the monster's own lists, not on a copy. Dropping default entries from
    // the end changes no rank, because the getters give the same default there.
    ShortenConditionAndAttributeLists(conditionRanks, conditionRankCount, kDefaultConditionRank,
                                      attributeRanks, attributeRankCount, kDefaultAttributeRank);
    TCatalogItem::SaveToStream(s);
}

// With a count of 3, condition 4 gives kDefaultConditionRank, so callers need not check n against
// the count.
int32_t TOrvMonsterItem::GetConditionRank(int n) const {
    return CountedListEntry(conditionRanks, conditionRankCount, n, kDefaultConditionRank);
}

int32_t TOrvMonsterItem::GetAttributeRank(int n) const {
    return CountedListEntry(attributeRanks, attributeRankCount, n, kDefaultAttributeRank);
}

// The default rank is passed for the entries that growing adds, so they read the same as when they
// lay outside the list.
void TOrvMonsterItem::SetConditionRankCount(int n) {
    ResizeCountedList(conditionRanks, conditionRankCount, n, kDefaultConditionRank);
}

void TOrvMonsterItem::SetAttributeRankCount(int n) {
    ResizeCountedList(attributeRanks, attributeRankCount, n, kDefaultAttributeRank);
}

// The result is a percentage, with the rate meaning one hit in that many. The default rate of 30
// gives 100.0 / 30, about 3.33; whole-number division would cut that to 3.
double TOrvMonsterItem::GetCriticalChance() const {
    // A rate of 0 would divide by zero; such a monster lands no critical hits.
    return criticalHits && criticalRate != 0 ? 100.0 / criticalRate : 0.0;
}
