/*
 * Keeps lists of small values as a byte block with a separate count, and builds two kinds of
 * record on them, beside a plain pair of level and skill. Free functions read, resize and shorten
 * such a list; the getters and count setters of the records go through them with their own
 * default. GetVarData moves one field per chunk, and the defaults it passes equal what Clear sets.
 * Saving a traits or flag record first shortens its lists, which depends on the sizes of
 * DbConditions and DbAttributes at that moment.
 */
#include "database/OD_Common.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>

#include "database/DataBaseObj.h"

static_assert(std::endian::native == std::endian::little, "fixed blocks are stored little-endian");

int32_t CountedListEntry(const TCatalogBlock& block, int32_t count, int64_t n, int32_t def) {
    // Tested before the cast below, since n = 0 would turn n - 1 into a huge size_t. With the
    // bytes 2, 1, 4 and a count of 3, n = 2 gives 1 and n = 4 gives def.
    if (n < 1 || n > count) return def;
    return block.Get<uint8_t>(static_cast<size_t>(n - 1), static_cast<uint8_t>(def));
}

void ResizeCountedList(TCatalogBlock& block, int32_t& count, int n, uint8_t fill) {
    n = std::max(n, 0);
    // Taken before the resize, and from the block's size rather than from count. Three entries
    // resized to 5 give old = 3, so indexes 3 and 4 get fill; when shrinking, old equals the new
    // size and the loop does nothing.
    size_t old = std::min(block.Size(), static_cast<size_t>(n));
    block.Resize(static_cast<size_t>(n));
    for (size_t i = old; i < block.Size(); ++i)
        block.Data()[i] = fill;
    count = n;
}

void ShortenCountedList(TCatalogBlock& block, int32_t& count, const TCatalog* table, uint8_t def) {
    size_t n = std::min(static_cast<size_t>(std::max(count, 0)), block.Size());
    // A null table sets no limit.
    if (table) n = std::min(n, static_cast<size_t>(std::max(table->Count(), 0)));
    // Defaults further in must stay, because they hold the positions of the entries after them.
    // With def 2, a count of 5, a table of 4 and the bytes 2 2 1 2 2, n starts at 4 and ends at 3.
    while (n > 0 && block.Get<uint8_t>(n - 1) == def)
        --n;
    block.Resize(n);
    count = static_cast<int32_t>(n);
}

void ShortenConditionAndAttributeLists(TCatalogBlock& conditions, int32_t& conditionCount,
                                       uint8_t conditionDefault, TCatalogBlock& attributes,
                                       int32_t& attributeCount, uint8_t attributeDefault) {
    ShortenCountedList(conditions, conditionCount, DbConditions, conditionDefault);
    ShortenCountedList(attributes, attributeCount, DbAttributes, attributeDefault);
}

void TOrvClassTraitsItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetString(&name, true);
        break;
    case 21:
        d.SetBool(&twoWeapons, false);
        break;
    case 22:
        d.SetBool(&equipmentFixed, false);
        break;
    case 23:
        d.SetBool(&autoBattle, false);
        break;
    case 24:
        d.SetBool(&strongDefence, false);
        break;
    case 31:
        // The curves move as raw memory: 6 * 99 entries of two bytes, 1188 in all. Changing
        // kParameters or kLevels changes the stored size.
        d.SetFixed(parameters, sizeof(parameters));
        break;
    case 41:
        d.SetInt(&expBase, 300);
        break;
    case 42:
        d.SetInt(&expIncrease, 300);
        break;
    case 43:
        d.SetInt(&expCorrection, 0);
        break;
    case 62:
        d.SetInt(&battleCharacterSet, 1);
        break;
    case 71:
        d.SetInt(&conditionRankCount, 0);
        break;
    case 72:
        // The length comes from chunk 71, so that count has to be in place before this block is
        // read; a negative count passes as 0.
        d.SetBlock(&conditionRanks, std::max(conditionRankCount, 0));
        break;
    case 73:
        d.SetInt(&attributeRankCount, 0);
        break;
    case 74:
        d.SetBlock(&attributeRanks, std::max(attributeRankCount, 0));
        break;
    case 80:
        d.SetFixed(battleCommands, sizeof(battleCommands));
        break;
    }
}

void TOrvClassTraitsItem::Clear() {
    name.clear();
    twoWeapons = equipmentFixed = autoBattle = strongDefence = false;
    // Every parameter 1 at every level, spell points 0; copied whole from one made once.
    static const auto curves = [] {
        std::array<uint16_t, kParameters * kLevels> c;
        c.fill(1);
        // Spell points are parameter 1, so their levels fill entries 99 to 197.
        std::fill_n(c.begin() + kLevels, kLevels, uint16_t{0});
        return c;
    }();
    static_assert(sizeof curves == sizeof parameters);
    std::memcpy(parameters, curves.data(), sizeof parameters);
    expBase = 300;
    expIncrease = 300;
    expCorrection = 0;
    battleCharacterSet = 1;
    // Size 0 empties the block and the count together, so the fill value is not used.
    ResizeCountedList(conditionRanks, conditionRankCount, 0, kDefaultRank);
    ResizeCountedList(attributeRanks, attributeRankCount, 0, kDefaultRank);
    for (int32_t& c : battleCommands)
        c = -1;
}

void TOrvClassTraitsItem::SaveToStream(TStream& s) {
    // Shortens the record itself, not a copy, and has to come before the base class writes the
    // counts and blocks. Trailing ranks of 2 can go because the getters answer 2 past the end.
    ShortenConditionAndAttributeLists(conditionRanks, conditionRankCount, kDefaultRank, attributeRanks,
                                      attributeRankCount, kDefaultRank);
    TCatalogItem::SaveToStream(s);
}

int32_t TOrvClassTraitsItem::GetParameter(int p, int level) const {
    if (p < 0 || p >= kParameters || level < 1 || level > kLevels) return 0;
    // Parameter 2 at level 10 is entry 2 * 99 + 10 - 1 = 207.
    return parameters[p * kLevels + level - 1];
}

void TOrvClassTraitsItem::SetParameter(int p, int level, int32_t value) {
    if (p < 0 || p >= kParameters || level < 1 || level > kLevels) return;
    // The cast keeps the low 16 bits: 70000 is stored as 4464, and -1 as 65535.
    parameters[p * kLevels + level - 1] = static_cast<uint16_t>(value);
}

int32_t TOrvClassTraitsItem::GetBattleCommand(int i) const {
    return i >= 0 && i < kReadBattleCommands ? battleCommands[i] : -1;
}

int32_t TOrvClassTraitsItem::GetConditionRank(int n) const {
    return CountedListEntry(conditionRanks, conditionRankCount, n, kDefaultRank);
}

int32_t TOrvClassTraitsItem::GetAttributeRank(int n) const {
    return CountedListEntry(attributeRanks, attributeRankCount, n, kDefaultRank);
}

void TOrvClassTraitsItem::SetConditionRankCount(int n) {
    ResizeCountedList(conditionRanks, conditionRankCount, n, kDefaultRank);
}

void TOrvClassTraitsItem::SetAttributeRankCount(int n) {
    ResizeCountedList(attributeRanks, attributeRankCount, n, kDefaultRank);
}

void TOrvFlagListsItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    // The offset within the record's four chunks: if firstChunk_ were 41, chunk 43 would give 2,
    // the attribute count. Other offsets do nothing.
    switch (chunk - firstChunk_) {
    case 0:
        d.SetInt(&conditionFlagCount, 0);
        break;
    case 1:
        d.SetBlock(&conditionFlags, std::max(conditionFlagCount, 0));
        break;
    case 2:
        d.SetInt(&attributeFlagCount, 0);
        break;
    case 3:
        d.SetBlock(&attributeFlags, std::max(attributeFlagCount, 0));
        break;
    }
}

void TOrvFlagListsItem::Clear() {
    ResizeCountedList(conditionFlags, conditionFlagCount, 0, 0);
    ResizeCountedList(attributeFlags, attributeFlagCount, 0, 0);
}

void TOrvFlagListsItem::SaveToStream(TStream& s) {
    // The getters answer 0 past the end, so a list of zeros shrinks to nothing without changing an
    // answer.
    ShortenConditionAndAttributeLists(conditionFlags, conditionFlagCount, 0, attributeFlags,
                                      attributeFlagCount, 0);
    TCatalogItem::SaveToStream(s);
}

int32_t TOrvFlagListsItem::GetConditionFlag(int n) const {
    return CountedListEntry(conditionFlags, conditionFlagCount, n, 0);
}

int32_t TOrvFlagListsItem::GetAttributeFlag(int n) const {
    return CountedListEntry(attributeFlags, attributeFlagCount, n, 0);
}

void TOrvFlagListsItem::SetConditionFlagCount(int n) {
    ResizeCountedList(conditionFlags, conditionFlagCount, n, 0);
}

void TOrvFlagListsItem::SetAttributeFlagCount(int n) {
    ResizeCountedList(attributeFlags, attributeFlagCount, n, 0);
}

void TOrvLearningItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetInt(&level, 1);
        break;
    case 2:
        d.SetInt(&skillId, 1);
        break;
    }
}

void TOrvLearningItem::Clear() {
    // The same values as the defaults in GetVarData; change both together.
    level = 1;
    skillId = 1;
}
