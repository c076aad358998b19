#include "database/OD_Job.h"

#include <algorithm>
#include <bit>

#include "database/DataBaseObj.h"

static_assert(std::endian::native == std::endian::little, "fixed blocks are stored little-endian");

void TOrvJobLearningItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetInt(&level, 1);
        break;
    case 2:
        d.SetInt(&skillId, 1);
        break;
    }
}

void TOrvJobLearningItem::Clear() {
    level = 1;
    skillId = 1;
}

void TOrvJobItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetString(&name, true);
        break;
    case 2:
        d.SetString(&unread2, true);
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
    case 63:
        d.SetList(&skills);
        break;
    case 71:
        d.SetInt(&conditionRankCount, 0);
        break;
    case 72:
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

void TOrvJobItem::Clear() {
    name.clear();
    unread2.clear();
    twoWeapons = false;
    equipmentFixed = false;
    autoBattle = false;
    strongDefence = false;
    for (int p = 0; p < kParameters; ++p)
        for (int level = 1; level <= kLevels; ++level)
            SetParameter(p, level, p == 1 ? 0 : 1);
    expBase = 300;
    expIncrease = 300;
    expCorrection = 0;
    battleCharacterSet = 1;
    skills.Clear();
    conditionRankCount = 0;
    conditionRanks.Resize(0);
    attributeRankCount = 0;
    attributeRanks.Resize(0);
    for (int32_t& c : battleCommands)
        c = -1;
}

namespace {

// Entry n (1-based) of a rank list: inside both the count and the loaded block, else rank 2.
int32_t RankEntry(const TCatalogBlock& block, int32_t count, int n) {
    if (n < 1 || n > count) return TOrvJobItem::kDefaultRank;
    return block.Get<uint8_t>(static_cast<size_t>(n - 1), TOrvJobItem::kDefaultRank);
}

void ResizeRanks(TCatalogBlock& block, int32_t& count, int n) {
    if (n < 0) n = 0;
    size_t old = block.Size();
    block.Resize(static_cast<size_t>(n));
    for (size_t i = old; i < block.Size(); ++i)
        block.Data()[i] = TOrvJobItem::kDefaultRank;
    count = n;
}

// Drops trailing entries of rank 2 and entries beyond the table they rank.
void ShortenRanks(TCatalogBlock& block, int32_t& count, const TCatalog* table) {
    size_t n = std::min(static_cast<size_t>(std::max(count, 0)), block.Size());
    if (table) n = std::min(n, static_cast<size_t>(std::max(table->Count(), 0)));
    while (n > 0 && block.Get<uint8_t>(n - 1) == TOrvJobItem::kDefaultRank)
        --n;
    block.Resize(n);
    count = static_cast<int32_t>(n);
}

} // namespace

void TOrvJobItem::SaveToStream(TStream& s) {
    ShortenRanks(conditionRanks, conditionRankCount, DbConditions);
    ShortenRanks(attributeRanks, attributeRankCount, DbAttributes);
    TCatalogItem::SaveToStream(s);
}

int32_t TOrvJobItem::GetParameter(int p, int level) const {
    if (p < 0 || p >= kParameters || level < 1 || level > kLevels) return 0;
    return parameters[p * kLevels + level - 1];
}

void TOrvJobItem::SetParameter(int p, int level, int32_t value) {
    if (p < 0 || p >= kParameters || level < 1 || level > kLevels) return;
    parameters[p * kLevels + level - 1] = static_cast<uint16_t>(value);
}

int32_t TOrvJobItem::GetBattleCommand(int i) const {
    return i >= 0 && i < kReadBattleCommands ? battleCommands[i] : -1;
}

int32_t TOrvJobItem::GetConditionRank(int n) const {
    return RankEntry(conditionRanks, conditionRankCount, n);
}

int32_t TOrvJobItem::GetAttributeRank(int n) const {
    return RankEntry(attributeRanks, attributeRankCount, n);
}

void TOrvJobItem::SetConditionRankCount(int n) {
    ResizeRanks(conditionRanks, conditionRankCount, n);
}

void TOrvJobItem::SetAttributeRankCount(int n) {
    ResizeRanks(attributeRanks, attributeRankCount, n);
}
