/*
 * Maps hero records to numbered chunks and derives figures from them: the experience a level
 * needs, the item in a starting slot and the critical chance. GetVarData pairs a chunk number with
 * its field, for reading and writing alike, and passes numbers it does not know to the base class.
 * The constructor runs Clear, so a new record holds its defaults before chunks arrive.
 */
#include "database/OD_Player.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

// The equipment chunk is exchanged as the raw bytes of a uint16_t array, so on a big-endian
// machine item id 1 would come out as 256.
static_assert(std::endian::native == std::endian::little, "fixed blocks are stored little-endian");

// With base 30, increase 30 and correction 0, level 3 gives n = 2: the first step is 60 + 30 * 1 =
// 90, the last 60 + 30 * 3 = 150, and 150 is returned.
int32_t ExperienceForLevel(int32_t base, int32_t increase, int32_t correction, int64_t level) {
    if (level < 2) return 0;
    // The requirement after step k of L - 1 is (L - 1) * (correction + base) + increase * k(k+1)/2,
    // monotonic in k, so it passes the cap on the way up exactly when it does at the first or the
    // last step; that spares a loop as long as the level.
    double n = static_cast<double>(level - 1);
    auto requirement = [&](double k) {
        return n * correction + n * base + static_cast<double>(increase) * (k * (k + 1) / 2);
    };
    double first = std::trunc(requirement(1));
    double last = std::trunc(requirement(n));
    // A negative increase can bring the last step back under the cap after the first has passed
    // it; the cap is returned even then.
    if (first > TOrvPlayerItem::kMaxExperience || last > TOrvPlayerItem::kMaxExperience)
        return TOrvPlayerItem::kMaxExperience;
    // Negative curve values can push the sum below the int32_t range, where the cast from double
    // would be undefined; the upper end is already covered by the cap.
    return static_cast<int32_t>(std::max(last, static_cast<double>(std::numeric_limits<int32_t>::min())));
}

void TOrvPlayerItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) {
    switch (chunk) {
    case 2:
        d.SetString(&title, true);
        break;
    case 3:
        d.SetString(&charsetName, true);
        break;
    case 4:
        d.SetInt(&charsetIndex, 0);
        break;
    case 5:
        d.SetBool(&charsetTranslucent, false);
        break;
    case 7:
        d.SetInt(&initialLevel, 1);
        break;
    case 8:
        d.SetInt(&maxLevel, 99);
        break;
    case 9:
        d.SetBool(&criticalHits, true);
        break;
    case 10:
        d.SetInt(&criticalRate, 30);
        break;
    case 15:
        d.SetString(&faceName, true);
        break;
    case 16:
        d.SetInt(&faceIndex, 0);
        break;
    case 51:
        // Ten bytes, two for each of the five slots.
        d.SetFixed(initialEquipment, sizeof(initialEquipment));
        break;
    case 56:
        d.SetInt(&unarmedAnimation, 1);
        break;
    case 57:
        d.SetInt(&initialJob, 0);
        break;
    case 58:
        d.SetInt(&unread58, 0);
        break;
    case 59:
        d.SetInt(&battleX, 220);
        break;
    case 60:
        d.SetInt(&battleY, 120);
        break;
    case 63:
        d.SetList(&skills);
        break;
    case 66:
        d.SetBool(&unread66, false);
        break;
    case 67:
        d.SetString(&unread67, true);
        break;
    default:
        TOrvClassTraitsItem::GetVarData(chunk, d, reading);
        break;
    }
}

// The numbers and flags repeat the defaults passed in GetVarData, such as 99 for maxLevel, so a
// change to one belongs in the other too.
void TOrvPlayerItem::Clear() {
    TOrvClassTraitsItem::Clear();
    title.clear();
    charsetName.clear();
    charsetIndex = 0;
    charsetTranslucent = false;
    initialLevel = 1;
    maxLevel = 99;
    criticalHits = true;
    criticalRate = 30;
    faceName.clear();
    faceIndex = 0;
    for (uint16_t& e : initialEquipment)
        e = 0;
    unarmedAnimation = 1;
    initialJob = 0;
    unread58 = 0;
    battleX = 220;
    battleY = 120;
    skills.Clear();
    unread66 = false;
    unread67.clear();
}

int32_t TOrvPlayerItem::GetInitialEquipment(int slot) const {
    return slot >= 0 && slot < kSlots ? initialEquipment[slot] : 0;
}

double TOrvPlayerItem::GetCriticalChance() const {
    // A rate of 0 would divide by zero; such a hero lands no critical hits.
    return criticalHits && criticalRate != 0 ? 100.0 / criticalRate : 0.0;
}
