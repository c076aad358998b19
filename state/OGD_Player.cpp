/*
 * Keeps the state of each hero and the roster that holds them. A hero stores what differs from the
 * database and falls back to the database record, or to the job in force, for the rest; levels
 * follow from experience, and parameters are worked out anew from curve, bonus and equipment at
 * each call. Equipment changes trade items with GamePartyInfo and bring armour conditions along.
 * In battle the roster places the party members first, then UpdateBattle advances their sprites
 * and the one animation that can play on them. The database tables must be loaded before a roster
 * is created.
 */
#include "state/OGD_Player.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "database/DataBaseObj.h"
#include "engine/Cantrel.h"
#include "engine/GR_Animation.h"
#include "engine/HelperUtils.h"
#include "engine/SorvikDraw.h"
#include "state/GameDataUnit.h"
#include "state/MessagePool.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Screen.h"

TOrvgPlayer* HeroRoster = nullptr;

namespace {

// Callers do their sums in 64 bits and bring the result back through here, so that two large
// 32-bit values cannot overflow on the way. The bounds must fit into 32 bits themselves.
int32_t ClampWide(int64_t v, int64_t low, int64_t high) {
    return static_cast<int32_t>(std::clamp(v, low, high));
}

// Decides how far armour conditions reach: in battle all of them apply, elsewhere just those whose
// lasting value is 1.
bool InBattle() {
    return CurrentSceneNumber() == 2;
}

// An empty slot holds 0 and becomes null here, so callers can test slot and item kind in one
// condition.
const TOrvItemItem* ItemOrNull(int32_t itemId) {
    return itemId > 0 ? &DbItems->ById(itemId) : nullptr;
}

// Without a message pool the line is dropped and the change to the hero still goes through.
void QueueMessage(const std::string& line) {
    if (GameMessagePool) GameMessagePool->Add(line);
}

} // namespace

TOrvPlayerItem& TOrvgPlayerItem::Db() const {
    return DbHeroes->ById(id);
}

// Each number is part of the save format and must keep its field. Counts come before the blocks
// they measure, 51 before 52 and 81 before 82, because the size of a block is taken from the count
// already in the field.
void TOrvgPlayerItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetString(&Name, false);
        return;
    case 2:
        d.SetString(&Title, false);
        return;
    case 11:
        d.SetString(&CharsetName, true);
        return;
    case 12:
        d.SetInt(&CharsetIndex, 0);
        return;
    case 13:
        d.SetInt(&CharsetTransparency, 0);
        return;
    case 21:
        d.SetString(&FaceName, true);
        return;
    case 22:
        d.SetInt(&FaceIndex, 0);
        return;
    case 31:
        d.SetAlwaysInt(&Level);
        return;
    case 32:
        d.SetAlwaysInt(&Exp);
        return;
    case 33:
        d.SetAlwaysInt(&MaxHpBonus);
        return;
    case 34:
        d.SetAlwaysInt(&MaxSpBonus);
        return;
    case 41:
        d.SetInt(&AttackBonus, 0);
        return;
    case 42:
        d.SetInt(&DefenseBonus, 0);
        return;
    case 43:
        d.SetInt(&SpiritBonus, 0);
        return;
    case 44:
        d.SetInt(&AgilityBonus, 0);
        return;
    case 51:
        d.SetAlwaysInt(&SkillCount);
        return;
    case 52:
        // Two bytes for each skill id, so 3 skills take 6 bytes. The clamp comes before the
        // doubling, so that a damaged count can give neither a negative nor an overflowing size.
        d.SetBlock(&Skills, std::clamp(SkillCount, 0, INT32_MAX / 2) * 2);
        return;
    case 61:
        d.SetFixed(Equipment, sizeof Equipment);
        return;
    case 71:
        d.SetAlwaysInt(&Hp);
        return;
    case 72:
        d.SetAlwaysInt(&Sp);
        return;
    case 80:
        d.SetFixed(BattleCommands, sizeof BattleCommands);
        return;
    case 81:
        d.SetInt(&ConditionTurnCount, 0);
        return;
    case 82:
        d.SetBlock(&ConditionTurns, std::clamp(ConditionTurnCount, 0, INT32_MAX / 2) * 2);
        return;
    case 83:
        d.SetBool(&CommandsChanged, false);
        return;
    case 90:
        // The default -1 differs from 0, which ChangeJob accepts as a request for the database
        // hero's own settings.
        d.SetInt(&JobOverride, -1);
        return;
    case 91:
        d.SetInt(&Row, 0);
        return;
    case 92:
        d.SetBool(&TwoWeapons, false);
        return;
    case 93:
        d.SetBool(&FixedEquipment, false);
        return;
    case 94:
        d.SetBool(&AutoBattle, false);
        return;
    case 95:
        d.SetBool(&StrongDefense, false);
        return;
    case 96:
        d.SetInt(&BattlerAnimationId, 0);
        return;
    }
}

// Brings the hero to the starting state of the database record. The order matters: the level is
// needed for experience, HP, SP and the first skills, and TwoWeapons decides what may go into slot
// 1.
void TOrvgPlayerItem::Clear() {
    TOrvgUnitItem::Clear();
    Name = Title = std::string(kDatabaseValue);
    CharsetName.clear();
    CharsetIndex = CharsetTransparency = 0;
    FaceName.clear();
    FaceIndex = 0;
    MaxHpBonus = MaxSpBonus = AttackBonus = DefenseBonus = SpiritBonus = AgilityBonus = 0;
    SkillCount = 0;
    Skills.Resize(0);
    std::fill(std::begin(Equipment), std::end(Equipment), 0);
    BattlerAnimationId = 0;
    CommandsChanged = false;
    std::fill(std::begin(BattleCommands), std::end(BattleCommands), -1);
    Gauge = 0;
    RepeatCommand = 0;
    RepeatCount = 1;
    CurrentCommand = 0;
    ItemChoices.clear();
    JobChanged = false;
    ClearBattleSprite();

    // A saved hero that the database has lost keeps these plain values.
    const TOrvPlayerItem* db = DbHeroes ? DbHeroes->Find(id) : nullptr;
    if (!db) {
        Level = 1;
        Exp = Hp = Sp = 0;
        TwoWeapons = FixedEquipment = AutoBattle = StrongDefense = false;
        return;
    }
    Level = std::clamp(db->initialLevel, 1, TOrvPlayerItem::kLevels);
    Exp = ExpForLevel(Level);
    Hp = db->GetParameter(0, Level);
    Sp = db->GetParameter(1, Level);
    TwoWeapons = db->twoWeapons;
    FixedEquipment = db->equipmentFixed;
    AutoBattle = db->autoBattle;
    StrongDefense = db->strongDefence;

    for (int i = 0; i < db->skills.Count(); ++i) {
        const TOrvPlayerLearningItem* l = db->skills.Items(i);
        // Repeated entries do no harm, as LearnSkill ignores a skill the hero already has.
        if (l->level <= Level) LearnSkill(l->skillId);
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        int32_t item = db->GetInitialEquipment(slot);
        // A starting item that the hero may not wear or that does not fit its slot is left out.
        // The rest is written straight into the slot, not through Equip, because it does not come
        // from the party's inventory.
        if (item == 0 || !CanEquip(slot, item)) continue;
        Equipment[slot] = static_cast<uint16_t>(item);
        const TOrvItemItem& record = DbItems->ById(item);
        if (record.IsArmor() && record.conditionMode == 1) AddArmourConditions(record, InBattle());
    }
}

// Names and graphics

std::string TOrvgPlayerItem::GetName() {
    // The marker is stored instead of a copy, so a hero who was never renamed shows whatever name
    // the database holds now.
    return Name == kDatabaseValue ? Db().name : Name;
}

// Giving a hero his database name stores the marker again, which ties him to the database as
// before. SetTitle does the same.
void TOrvgPlayerItem::SetName(const std::string& text) {
    Name = text == Db().name ? kDatabaseValue : text;
}

std::string TOrvgPlayerItem::GetTitle() {
    return Title == kDatabaseValue ? Db().title : Title;
}

void TOrvgPlayerItem::SetTitle(const std::string& text) {
    Title = text == Db().title ? kDatabaseValue : text;
}

std::string TOrvgPlayerItem::GetCharsetName() {
    return CharsetName.empty() ? Db().charsetName : CharsetName;
}

int32_t TOrvgPlayerItem::GetCharsetIndex() {
    // The name decides for the index as well. Index 0 is a usable value and could not tell whether
    // the graphic was changed.
    return CharsetName.empty() ? Db().charsetIndex : CharsetIndex;
}

int32_t TOrvgPlayerItem::GetCharsetTransparency() {
    if (!CharsetName.empty()) return CharsetTransparency;
    return Db().charsetTranslucent ? 3 : 0;
}

// Name, index and transparency are kept or dropped as a set: if all three match the database the
// override is removed, and if one differs all three are stored. The flag becomes 3 or 0, the same
// values GetCharsetTransparency derives from the database.
void TOrvgPlayerItem::SetCharset(const std::string& name, int32_t index, bool transparent) {
    const TOrvPlayerItem& db = Db();
    if (name == db.charsetName && index == db.charsetIndex && transparent == db.charsetTranslucent) {
        CharsetName.clear();
        CharsetIndex = CharsetTransparency = 0;
        return;
    }
    CharsetName = name;
    CharsetIndex = index;
    CharsetTransparency = transparent ? 3 : 0;
}

std::string TOrvgPlayerItem::GetFaceName() {
    return FaceName.empty() ? Db().faceName : FaceName;
}

int32_t TOrvgPlayerItem::GetFaceIndex() {
    return FaceName.empty() ? Db().faceIndex : FaceIndex;
}

// As with SetCharset, the database face is stored as an empty name, which is what both face
// getters test.
void TOrvgPlayerItem::SetFace(const std::string& name, int32_t index) {
    const TOrvPlayerItem& db = Db();
    if (name == db.faceName && index == db.faceIndex) {
        FaceName.clear();
        FaceIndex = 0;
        return;
    }
    FaceName = name;
    FaceIndex = index;
}

int32_t TOrvgPlayerItem::GetBattlerAnimationId() {
    return BattlerAnimationId != 0 ? BattlerAnimationId : Db().battleCharacterSet;
}

// Level and experience

int32_t TOrvgPlayerItem::ExpForLevel(int64_t level) {
    // The curve of the job in force replaces the hero's own. The level is 64 bits wide so that
    // callers can pass Level plus any number without overflow. A hero missing from the database
    // and without a job gets 0.
    if (int32_t job = JobInForce()) {
        const TOrvJobItem& j = DbJobs->ById(job);
        return ExperienceForLevel(j.expBase, j.expIncrease, j.expCorrection, level);
    }
    const TOrvPlayerItem* db = DbHeroes->Find(id);
    return db ? db->ExpForLevel(level) : 0;
}

int32_t TOrvgPlayerItem::GetMaxReachableLevel() {
    // Levels above the table's 99 have no parameters; they also keep the level-up loop short.
    int32_t max = std::min(Db().maxLevel, TOrvPlayerItem::kLevels);
    // Searches downwards, so the first hit is the highest level whose experience stays within
    // kMaxExp. If none does, the hero can still be at level 1.
    for (int32_t level = max; level >= 1; --level)
        if (ExpForLevel(level) <= kMaxExp) return level;
    return 1;
}

// Call this after anything that can lower a maximum. It only takes away: a risen maximum does not
// heal.
void TOrvgPlayerItem::LowerToMaxima() {
    Hp = std::min(Hp, GetMaxHp());
    Sp = std::min(Sp, GetMaxSp());
}

// Takes the entries above oldLevel up to and including newLevel: from 3 to 5 these are levels 4
// and 5. Level 1 entries can never fall into such a range when starting from 1, so jobStart adds
// them for a hero who has just taken a job. With a job in force the hero's own list is not
// consulted.
void TOrvgPlayerItem::LearnFromLists(int32_t oldLevel, int32_t newLevel, bool jobStart, bool showMessages) {
    auto learn = [&](int32_t skillId) {
        LearnSkill(skillId);
        if (showMessages)
            if (const TOrvSkillItem* s = DbSkills->Find(skillId))
                QueueMessage(s->name + DbVocabulary->skillLearned);
    };
    if (int32_t job = JobInForce()) {
        const TOrvJobLearning& list = DbJobs->ById(job).skills;
        for (int i = 0; i < list.Count(); ++i) {
            const TOrvJobLearningItem* l = list.Items(i);
            if ((l->level > oldLevel && l->level <= newLevel) || (jobStart && l->level == 1))
                learn(l->skillId);
        }
        return;
    }
    // The hero's own list takes no notice of jobStart; ChangeJob picks up its level 1 entries
    // itself.
    const TOrvPlayerLearning& list = Db().skills;
    for (int i = 0; i < list.Count(); ++i) {
        const TOrvPlayerLearningItem* l = list.Items(i);
        if (l->level > oldLevel && l->level <= newLevel) learn(l->skillId);
    }
}

// Raises the level as far as the new total allows, then learns the skills of all levels passed in
// one go. A negative amount lowers the experience but not the level; LoseExp is there for that.
void TOrvgPlayerItem::GainExp(int32_t amount, bool showMessages) {
    Exp = ClampWide(static_cast<int64_t>(Exp) + amount, 0, kMaxExp);
    int32_t oldLevel = Level;
    int32_t top = GetMaxReachableLevel();
    while (Level < top && ExpForLevel(static_cast<int64_t>(Level) + 1) <= Exp)
        ++Level;
    // JobChanged brings the hero in here even if the level stays the same, so that a new job's
    // first skills are learned when ChangeJob raises him by 0 levels.
    if (Level > oldLevel || JobChanged) {
        if (showMessages) {
            char text[32];
            std::snprintf(text, sizeof text, "%d", Level);
            QueueMessage(GetName() + "  " + DbVocabulary->levelLong + "\x01" + text + "\x01" +
                         DbVocabulary->levelUp);
        }
        LearnFromLists(oldLevel, Level, JobChanged, showMessages);
        if (showMessages) QueueMessage("");
    }
    // The level may have moved to a point of the curve with smaller maxima, so HP and SP are
    // checked even after a gain.
    LowerToMaxima();
}

// Drops one level at a time until the experience left is enough for it, and stops at level 1.
// Learned skills stay.
void TOrvgPlayerItem::LoseExp(int32_t amount) {
    Exp = ClampWide(static_cast<int64_t>(Exp) - amount, 0, kMaxExp);
    while (Level > 1 && Exp < ExpForLevel(Level))
        --Level;
    LowerToMaxima();
}

// A level is raised by giving the experience that is missing to the start of the new level. At 550
// experience, with the next level starting at 800, one level gives 250, so progress already made
// counts towards it. GainExp applies the upper limits.
void TOrvgPlayerItem::RaiseLevel(int32_t n, bool showMessages) {
    GainExp(ClampWide(static_cast<int64_t>(ExpForLevel(static_cast<int64_t>(Level) + n)) - Exp, INT32_MIN,
                      INT32_MAX),
            showMessages);
}

// Takes away experience down to the start of the lower level, so progress within the old level is
// lost. Targets below level 1 are allowed, as LoseExp stops there.
void TOrvgPlayerItem::LowerLevel(int32_t n) {
    LoseExp(ClampWide(static_cast<int64_t>(Exp) - ExpForLevel(static_cast<int64_t>(Level) - n), INT32_MIN,
                      INT32_MAX));
}

// Parameters

int32_t TOrvgPlayerItem::CurveAt(int32_t parameter, int32_t level) {
    // The parameters run from 0 to 5: maximum HP, maximum SP, attack, defence, spirit and agility.
    // The bonus tables in AddParamBonus and ChangeJob use the same order and must keep to it.
    if (int32_t job = JobInForce()) return DbJobs->ById(job).GetParameter(parameter, level);
    return Db().GetParameter(parameter, level);
}

int32_t TOrvgPlayerItem::Curve(int32_t parameter) {
    return CurveAt(parameter, Level);
}

// The pointer to member picks which bonus of the item record is summed, so one loop serves all
// four fighting values. Empty slots hold 0 and have no record to look up.
int32_t TOrvgPlayerItem::EquipmentBonus(int32_t TOrvItemItem::*bonus) {
    int64_t sum = 0;
    for (uint16_t item : Equipment)
        if (item != 0) sum += DbItems->ById(item).*bonus;
    return ClampWide(sum, INT32_MIN, INT32_MAX);
}

int32_t TOrvgPlayerItem::GetMaxHp() {
    // At least 1, so that no bonus can leave a hero without any HP to have. SP may go down to 0.
    return ClampWide(static_cast<int64_t>(Curve(0)) + MaxHpBonus, 1, 9999);
}

int32_t TOrvgPlayerItem::GetMaxSp() {
    return ClampWide(static_cast<int64_t>(Curve(1)) + MaxSpBonus, 0, 999);
}

int32_t TOrvgPlayerItem::GetBaseAttack() {
    // The limits apply to the finished sum, not to its parts: 990 from the curve, 30 bonus and -40
    // from equipment give 980, where an early cut at 999 would give 959.
    return ClampWide(
        static_cast<int64_t>(Curve(2)) + AttackBonus + EquipmentBonus(&TOrvItemItem::attackBonus), 1, 999);
}

int32_t TOrvgPlayerItem::GetBaseDefense() {
    return ClampWide(
        static_cast<int64_t>(Curve(3)) + DefenseBonus + EquipmentBonus(&TOrvItemItem::defenceBonus), 1, 999);
}

int32_t TOrvgPlayerItem::GetBaseSpirit() {
    return ClampWide(
        static_cast<int64_t>(Curve(4)) + SpiritBonus + EquipmentBonus(&TOrvItemItem::spiritBonus), 1, 999);
}

int32_t TOrvgPlayerItem::GetBaseAgility() {
    return ClampWide(
        static_cast<int64_t>(Curve(5)) + AgilityBonus + EquipmentBonus(&TOrvItemItem::agilityBonus), 1, 999);
}

// The bonus is limited on its own, to 9999 either way for HP and 999 for the rest; a kind outside
// 0 to 5 is ignored. A negative amount can pull a maximum below the present HP or SP, hence the
// last call.
void TOrvgPlayerItem::AddParamBonus(int32_t kind, int32_t amount) {
    int32_t* bonus[] = {&MaxHpBonus, &MaxSpBonus, &AttackBonus, &DefenseBonus, &SpiritBonus, &AgilityBonus};
    if (kind < 0 || kind > 5) return;
    int32_t limit = kind == 0 ? 9999 : 999;
    *bonus[kind] = ClampWide(static_cast<int64_t>(*bonus[kind]) + amount, -limit, limit);
    LowerToMaxima();
}

void TOrvgPlayerItem::SubtractParamBonus(int32_t kind, int32_t amount) {
    // Negated in 64 bits, because INT32_MIN has no positive counterpart in 32 bits; it ends as
    // INT32_MAX.
    AddParamBonus(kind, ClampWide(-static_cast<int64_t>(amount), INT32_MIN, INT32_MAX));
}

int32_t TOrvgPlayerItem::GetParamSum() {
    return GetAttack() + GetDefense() + GetSpirit() + GetAgility();
}

int32_t TOrvgPlayerItem::GetBaseAttributeRank(int32_t attribute) {
    int32_t job = JobInForce();
    int32_t rank = job ? DbJobs->ById(job).GetAttributeRank(attribute) : Db().GetAttributeRank(attribute);
    for (int slot = 0; slot < kSlots; ++slot) {
        if (Equipment[slot] == 0) continue;
        const TOrvItemItem& item = DbItems->ById(Equipment[slot]);
        // One piece is enough and further ones add nothing: a rank of 2 becomes 3 with one or with
        // three such items. Weapons do not count here.
        if (!item.IsWeapon() && item.GetAttributeFlag(attribute) != 0) {
            ++rank;
            break;
        }
    }
    return std::clamp(rank, 0, 4);
}

int32_t TOrvgPlayerItem::GetConditionRank(int32_t condition) {
    int32_t job = JobInForce();
    return job ? DbJobs->ById(job).GetConditionRank(condition) : Db().GetConditionRank(condition);
}

// Skills

std::vector<uint16_t> TOrvgPlayerItem::SkillList() const {
    // A decoded copy for changing the list, which SetSkills then writes back as a whole.
    std::vector<uint16_t> list(static_cast<size_t>(GetSkillCount()));
    for (size_t i = 0; i < list.size(); ++i)
        list[i] = Skills.Get<uint16_t>(i);
    return list;
}

// The one place in this code that resizes the block to a new list, with SkillCount set to match.
// Callers have to pass the ids in ascending order, as LearnSkill relies on it.
void TOrvgPlayerItem::SetSkills(const std::vector<uint16_t>& skills) {
    Skills.Resize(skills.size() * 2);
    for (size_t i = 0; i < skills.size(); ++i)
        Skills.Set<uint16_t>(i, skills[i]);
    SkillCount = static_cast<int32_t>(skills.size());
}

int32_t TOrvgPlayerItem::GetSkillCount() const {
    // The saved count and the saved block can disagree, so the smaller one wins and no read goes
    // past the end of the block.
    return std::min<int32_t>(std::max(SkillCount, 0), static_cast<int32_t>(Skills.Length<uint16_t>()));
}

int32_t TOrvgPlayerItem::GetSkillId(int32_t position) const {
    // 0 is not a skill id that LearnSkill accepts, so it can stand for no skill.
    if (position < 0 || position >= GetSkillCount()) return 0;
    return Skills.Get<uint16_t>(static_cast<size_t>(position));
}

bool TOrvgPlayerItem::HasSkill(int32_t skillId) const {
    for (int32_t i = 0; i < GetSkillCount(); ++i)
        if (GetSkillId(i) == skillId) return true;
    return false;
}

void TOrvgPlayerItem::LearnSkill(int32_t skillId) {
    // The list keeps 16-bit ids.
    if (skillId < 1 || skillId > 0xFFFF || HasSkill(skillId)) return;
    // Inserted at its sorted place: learning 5 with 3 and 7 known gives 3, 5, 7.
    std::vector<uint16_t> list = SkillList();
    list.insert(std::upper_bound(list.begin(), list.end(), static_cast<uint16_t>(skillId)),
                static_cast<uint16_t>(skillId));
    SetSkills(list);
}

void TOrvgPlayerItem::ForgetSkill(int32_t skillId) {
    std::vector<uint16_t> list = SkillList();
    auto it = std::find(list.begin(), list.end(), skillId);
    // Forgetting a skill the hero does not have changes nothing.
    if (it == list.end()) return;
    list.erase(it);
    SetSkills(list);
}

// Equipment

int32_t TOrvgPlayerItem::GetEquipment(int32_t slot) const {
    return slot >= 0 && slot < kSlots ? Equipment[slot] : 0;
}

bool TOrvgPlayerItem::IsEquipped(int32_t itemId) const {
    // Without the test for 0, any empty slot would count as a match.
    return itemId != 0 &&
           std::find(std::begin(Equipment), std::end(Equipment), itemId) != std::end(Equipment);
}

// Slot 1 is the second hand: it takes a second weapon for a hero with TwoWeapons and a shield for
// others. TwoWeapons must therefore be up to date before equipment is checked.
bool TOrvgPlayerItem::FitsSlot(int32_t slot, const TOrvItemItem& item) const {
    switch (slot) {
    case 0:
        return item.type == TOrvItemItem::itWeapon;
    case 1:
        return item.type == (TwoWeapons ? TOrvItemItem::itWeapon : TOrvItemItem::itShield);
    case 2:
        return item.type == TOrvItemItem::itArmor;
    case 3:
        return item.type == TOrvItemItem::itHelmet;
    case 4:
        return item.type == TOrvItemItem::itAccessory;
    default:
        return false;
    }
}

// Item 0 stands for taking something off and passes for any slot. The range is tested before the
// record is fetched. Whether the hero's equipment is fixed is not looked at here.
bool TOrvgPlayerItem::CanEquip(int32_t slot, int32_t itemId) {
    if (itemId == 0) return true;
    if (itemId < 0 || itemId > DbItems->Count()) return false;
    const TOrvItemItem& item = DbItems->ById(itemId);
    return item.AllowsHero(id, GetJobId()) && FitsSlot(slot, item);
}

// With all set, each condition the item is marked for is added; otherwise just those with a
// lasting value of 1.
void TOrvgPlayerItem::AddArmourConditions(const TOrvItemItem& item, bool all) {
    for (int i = 0; i < DbConditions->Count(); ++i) {
        const TOrvStatusItem* c = DbConditions->Items(i);
        if (item.GetConditionFlag(c->id) != 0 && (all || c->lasting == 1)) AddCondition(c->id);
    }
}

// Empties the other hand when a two-handed weapon and a second item would be held together. The
// slot just filled wins: a two-handed weapon put into slot 0 pushes the shield out of slot 1, and
// a shield put into slot 1 pushes the weapon out of slot 0. Changes to slots 2 to 4 free no hand.
// The direct form writes 0 without going through Unequip.
void TOrvgPlayerItem::SettleHands(int32_t slot, bool direct) {
    if (Equipment[0] == 0 || Equipment[1] == 0) return;
    if (!DbItems->ById(Equipment[0]).IsTwoHandedWeapon() && !DbItems->ById(Equipment[1]).IsTwoHandedWeapon())
        return;
    int32_t other = slot == 0 ? 1 : slot == 1 ? 0 : -1;
    if (other < 0) return;
    if (direct)
        Equipment[other] = 0;
    else
        Unequip(other);
}

// Swaps one slot with the party's inventory. An item that may not be worn, or that is already in
// the slot, causes no swap.
void TOrvgPlayerItem::Equip(int32_t slot, int32_t itemId) {
    if (slot < 0 || slot >= kSlots) return;
    if (CanEquip(slot, itemId) && itemId != Equipment[slot]) {
        auto stuckTwoHanded = [](int32_t item) {
            if (item == 0) return false;
            const TOrvItemItem& r = DbItems->ById(item);
            return r.IsTwoHandedWeapon() && r.cursed;
        };
        // A cursed two-handed weapon in the other hand blocks this one. Otherwise SettleHands
        // would take the cursed weapon off to make room. The test stands before the inventory is
        // touched, so a refusal leaves everything as it was.
        if ((slot == 0 && stuckTwoHanded(Equipment[1])) || (slot == 1 && stuckTwoHanded(Equipment[0])))
            return;
        int32_t old = Equipment[slot];
        if (GamePartyInfo) {
            GamePartyInfo->AddItem(old, 1);
            GamePartyInfo->RemoveItem(itemId, 1);
        }
        // The slot changes before the conditions do, since KeepsConditionByEquipment reads the
        // worn items and must not find the old piece any more.
        Equipment[slot] = static_cast<uint16_t>(itemId);
        // Conditions of the old armour go before those of the new are added, so a condition that
        // both pieces bring is still there at the end.
        if (const TOrvItemItem* r = ItemOrNull(old); r && r->IsArmor() && r->conditionMode == 1) {
            for (int i = 0; i < DbConditions->Count(); ++i) {
                int32_t c = DbConditions->Items(i)->id;
                if (r->GetConditionFlag(c) != 0) RemoveCondition(c);
            }
        }
        if (const TOrvItemItem* r = ItemOrNull(itemId); r && r->IsArmor() && r->conditionMode == 1)
            AddArmourConditions(*r, InBattle());
    }
    SettleHands(slot, false);
}

// Sets the slot without checking that the hero may wear the item, without moving anything in the
// inventory and without touching conditions; ApplyEquipmentConditions can add those later. The id
// must fit the 16-bit slot.
void TOrvgPlayerItem::SetEquipmentDirect(int32_t slot, int32_t itemId) {
    if (slot < 0 || slot >= kSlots || itemId < 0 || itemId > 0xFFFF) return;
    Equipment[slot] = static_cast<uint16_t>(itemId);
    SettleHands(slot, true);
}

int32_t TOrvgPlayerItem::CountEquipChoices(int32_t slot) {
    // Starts at 1 for the choice of wearing nothing, which GetEquipChoice reports as 0 after the
    // last fitting item. With 2 fitting items there are 3 choices: n = 0 and 1 give items, n = 2
    // gives 0. Both methods must filter alike.
    int32_t n = 1;
    if (!GamePartyInfo) return n;
    for (int32_t i = 0; i < GamePartyInfo->GetItemEntryCount(); ++i) {
        const TOrvItemItem* item = DbItems->Find(GamePartyInfo->GetItemIdAt(i));
        if (item && item->AllowsHero(id, GetJobId()) && FitsSlot(slot, *item)) ++n;
    }
    return n;
}

int32_t TOrvgPlayerItem::GetEquipChoice(int32_t slot, int32_t n) {
    if (!GamePartyInfo) return 0;
    for (int32_t i = 0; i < GamePartyInfo->GetItemEntryCount(); ++i) {
        int32_t itemId = GamePartyInfo->GetItemIdAt(i);
        const TOrvItemItem* item = DbItems->Find(itemId);
        // n is counted down only when the conditions before it hold, so it numbers the fitting
        // items and not the inventory entries.
        if (item && item->AllowsHero(id, GetJobId()) && FitsSlot(slot, *item) && n-- == 0) return itemId;
    }
    return 0;
}

void TOrvgPlayerItem::ApplyEquipmentConditions() {
    // Slot 0 takes weapons only, so the search for armour starts at slot 1. All conditions of a
    // piece are added here, whatever their lasting value.
    for (int slot = 1; slot < kSlots; ++slot) {
        const TOrvItemItem* item = ItemOrNull(Equipment[slot]);
        if (item && item->IsArmor() && item->conditionMode == 1) AddArmourConditions(*item, true);
    }
    RefreshIdlePose();
}

void TOrvgPlayerItem::FullRecovery() {
    TOrvgUnitItem::FullRecovery();
    // Worn armour imposes its conditions even on a fully recovered hero, so they are set again
    // after the recovery.
    ApplyEquipmentConditions();
}

// Tells whether worn armour holds a condition in place. The rule matches Equip: outside battle
// only conditions with a lasting value of 1 are held, in battle all.
bool TOrvgPlayerItem::KeepsConditionByEquipment(int32_t condition) {
    const TOrvStatusItem* c = DbConditions->Find(condition);
    if (!c || !(c->lasting == 1 || InBattle())) return false;
    for (int slot = 1; slot < kSlots; ++slot) {
        const TOrvItemItem* item = ItemOrNull(Equipment[slot]);
        if (item && item->IsArmor() && item->conditionMode == 1 && item->GetConditionFlag(condition) != 0)
            return true;
    }
    return false;
}

// Picks the battle pose from the top condition: 15 with none, 7 for condition 1 and 9 for any
// other. Call it when conditions have changed.
void TOrvgPlayerItem::RefreshIdlePose() {
    int32_t top = GetTopConditionId();
    BattleState = top == 0 ? 15 : top == 1 ? 7 : 9;
}

// The battle item list

void TOrvgPlayerItem::AddItemChoice(int32_t itemId, int32_t count) {
    if (itemId <= 0 || itemId > 0xFFFF || count <= 0) return;
    auto it = std::lower_bound(ItemChoices.begin(), ItemChoices.end(), itemId,
                               [](const ItemChoice& c, int32_t v) { return c.id < v; });
    // The list is sorted by id, so an item already present is found at the insertion point and its
    // count is raised. The limit of 99 also keeps the sum within 8 bits: 99 in the inventory and 1
    // worn remain 99.
    if (it != ItemChoices.end() && it->id == itemId) {
        it->count = static_cast<uint8_t>(std::min(99, it->count + count));
        return;
    }
    ItemChoices.insert(it,
                       ItemChoice{static_cast<uint16_t>(itemId), static_cast<uint8_t>(std::min(count, 99))});
}

// A snapshot of the inventory plus worn items that invoke a skill, each worn one counting as 1
// more. It does not follow later changes and has to be built again after an item is used.
void TOrvgPlayerItem::BuildItemList() {
    ItemChoices.clear();
    if (GamePartyInfo)
        for (int32_t i = 0; i < GamePartyInfo->GetItemEntryCount(); ++i)
            AddItemChoice(GamePartyInfo->GetItemIdAt(i), GamePartyInfo->GetItemCountAt(i));
    for (uint16_t item : Equipment)
        if (item != 0 && DbItems->ById(item).invokesSkill) AddItemChoice(item, 1);
}

int32_t TOrvgPlayerItem::GetItemListId(int32_t position) const {
    return position >= 0 && position < GetItemListCount() ? ItemChoices[static_cast<size_t>(position)].id : 0;
}

int32_t TOrvgPlayerItem::GetItemListCount(int32_t position) const {
    return position >= 0 && position < GetItemListCount() ? ItemChoices[static_cast<size_t>(position)].count
                                                          : 0;
}

// Battle commands

int32_t TOrvgPlayerItem::GetBattleCommand(int32_t position) {
    if (position < 0 || position > 5) return -1;
    // Until the first change the database list is in force and the hero's own array holds no
    // usable commands.
    return CommandsChanged ? BattleCommands[position] : Db().GetBattleCommand(position);
}

void TOrvgPlayerItem::SetBattleCommand(int32_t position, int32_t commandId) {
    if (position >= 0 && position < 6) BattleCommands[position] = commandId;
}

// Adds or removes a command in a list of six places. The seventh array element gives room for the
// 0 that is written behind a command added in the last place.
void TOrvgPlayerItem::ChangeBattleCommand(int32_t commandId, bool add) {
    if (commandId > DbBattleSettings->commands.Count()) return;
    // The first change copies the database list, because from here on the hero's own list replaces
    // it completely.
    if (!CommandsChanged) {
        const TOrvPlayerItem& db = Db();
        for (int i = 0; i < kCommands; ++i)
            BattleCommands[i] = db.battleCommands[i];
        CommandsChanged = true;
    }
    if (add) {
        for (int i = 0; i < 6; ++i) {
            if (BattleCommands[i] == commandId) return;
            // The first place with a value below 1 is free. Adding 5 to 1, 2, 0, -1 gives 1, 2, 5,
            // 0. A command found before that place is not added twice, and a full list stays as it
            // is.
            if (BattleCommands[i] < 1) {
                BattleCommands[i] = commandId;
                BattleCommands[i + 1] = 0;
                return;
            }
        }
        return;
    }
    // Removing command 0 means removing the whole list: 0 stays in the first place and the rest
    // becomes -1.
    if (commandId == 0) {
        for (int i = 0; i < 6; ++i)
            BattleCommands[i] = -1;
        BattleCommands[0] = 0;
        return;
    }
    for (int i = 0; i < 6; ++i) {
        if (BattleCommands[i] != commandId) continue;
        // Later commands move up to close the gap: taking 2 out of 1, 2, 5, 0, -1, -1 gives 1, 5,
        // 0, -1, -1, -1.
        for (int k = i; k < 5; ++k)
            BattleCommands[k] = BattleCommands[k + 1];
        BattleCommands[5] = -1;
        return;
    }
}

// Job change

void TOrvgPlayerItem::ChangeJob(int32_t job, int32_t levelMode, int32_t skillMode, int32_t paramMode,
                                bool showMessages) {
    // Everything is noted before the first change, because the getters answer from the new job as
    // soon as JobOverride is set, and because unequipping and the drop to level 1 alter skills, HP
    // and values.
    int32_t oldJob = JobOverride;
    int32_t oldLevel = Level;
    std::vector<uint16_t> oldSkills = SkillList();
    int32_t oldHp = Hp, oldSp = Sp;
    int32_t oldValues[6] = {GetMaxHp(), GetMaxSp(), GetAttack(), GetDefense(), GetSpirit(), GetAgility()};

    JobOverride = job;
    // Compared with the stored override. While the flag is set, GainExp learns skills even without
    // a rise in level.
    JobChanged = job != oldJob;

    if (job >= 0) {
        const int32_t* commands;
        // Job 0 takes the settings from the database hero, a higher number from the job record. A
        // negative number leaves them as they are.
        if (job == 0) {
            const TOrvPlayerItem& db = Db();
            TwoWeapons = db.twoWeapons;
            FixedEquipment = db.equipmentFixed;
            AutoBattle = db.autoBattle;
            StrongDefense = db.strongDefence;
            BattlerAnimationId = db.battleCharacterSet;
            commands = db.battleCommands;
        } else {
            const TOrvJobItem& j = DbJobs->ById(job);
            TwoWeapons = j.twoWeapons;
            FixedEquipment = j.equipmentFixed;
            AutoBattle = j.autoBattle;
            StrongDefense = j.strongDefence;
            BattlerAnimationId = j.battleCharacterSet;
            commands = j.battleCommands;
        }
        for (int i = 0; i < 6; ++i)
            BattleCommands[i] = commands[i];
        BattleCommands[6] = -1;
        CommandsChanged = true;
    }

    // Taking the same job again keeps equipment and skills. For a new job all slots are emptied,
    // because what may be worn depends on the job.
    if (JobChanged) {
        for (int slot = 0; slot < kSlots; ++slot)
            Unequip(slot);
        SetSkills({});
    }

    // Back to the start under the new curve: with levels up to 99, going down 98 always aims at
    // level 1 or lower, and LoseExp stops at 1.
    LowerLevel(98);
    // Mode 0 climbs back to the old level, this time with the experience the new curve asks for,
    // and GainExp learns the skills on the way. With the other modes the hero stays at level 1 and
    // needs only the first skills.
    if (levelMode == 0) {
        RaiseLevel(oldLevel - 1, showMessages && skillMode > 0 && JobChanged);
    } else if (skillMode > 0 && JobChanged) {
        LearnFromLists(1, 1, JobInForce() != 0, showMessages);
        // Without a job LearnFromLists adds nothing for the range from 1 to 1, so the level 1
        // entries of the hero's own list are learned here.
        if (!JobInForce()) {
            const TOrvPlayerLearning& list = Db().skills;
            for (int i = 0; i < list.Count(); ++i) {
                const TOrvPlayerLearningItem* l = list.Items(i);
                if (l->level != 1) continue;
                LearnSkill(l->skillId);
                if (showMessages)
                    if (const TOrvSkillItem* s = DbSkills->Find(l->skillId))
                        QueueMessage(s->name + DbVocabulary->skillLearned);
            }
        }
    }

    // Mode 0 puts the old list back and so discards what the climb has taught. Mode 2 adds the old
    // skills to the new ones. Any other mode keeps the list as it stands now.
    if (skillMode == 0) {
        SetSkills(oldSkills);
    } else if (skillMode == 2) {
        for (uint16_t s : oldSkills)
            LearnSkill(s);
    }

    int32_t* bonus[] = {&MaxHpBonus, &MaxSpBonus, &AttackBonus, &DefenseBonus, &SpiritBonus, &AgilityBonus};
    auto current = [&](int p) {
        switch (p) {
        case 0:
            return GetMaxHp();
        case 1:
            return GetMaxSp();
        case 2:
            return GetAttack();
        case 3:
            return GetDefense();
        case 4:
            return GetSpirit();
        default:
            return GetAgility();
        }
    };
    // The bonuses are adjusted last, when level, job and equipment are settled, because the goals
    // are reached by measuring the present values.
    switch (paramMode) {
    case 0:
    case 1:
        for (int p = 0; p < 6; ++p) {
            // The bonus takes up the difference to the goal. If maximum HP was 500 and the new
            // curve gives 300 without a bonus, mode 0 sets 200 and mode 1, aiming at 250, sets
            // -50. The old values were taken while the equipment was still worn.
            int32_t goal = paramMode == 0 ? oldValues[p] : oldValues[p] / 2;
            *bonus[p] = ClampWide(static_cast<int64_t>(*bonus[p]) + goal - current(p), INT32_MIN, INT32_MAX);
        }
        break;
    case 2:
        for (int p = 0; p < 6; ++p)
            *bonus[p] = 0;
        // The bonus cancels the growth since level 1: with 40 at level 1 and 200 now it becomes
        // -160, and the hero has his level 1 value at the present level.
        for (int p = 0; p < 6; ++p)
            *bonus[p] = CurveAt(p, 1) - CurveAt(p, Level);
        break;
    case 3:
        for (int p = 0; p < 6; ++p)
            *bonus[p] = 0;
        break;
    default:
        break;
    }

    // The drop to level 1 has cut HP and SP, so the noted amounts are restored within the new
    // maxima. HP ends at 1 or more, even if it was 0 before.
    Hp = std::clamp(oldHp, 1, std::max(1, GetMaxHp()));
    Sp = std::clamp(oldSp, 0, std::max(0, GetMaxSp()));
    // Cleared at the end, or the next gain of experience would learn level 1 job skills again.
    JobChanged = false;
}

// Map steps

void TOrvgPlayerItem::ApplyStepConditionEffects(int32_t steps) {
    // steps is a running count: an interval of 3 acts at steps 3, 6 and 9. An interval of 0
    // switches the effect off and must be tested first, as it would divide by 0. Effect 1
    // restores, 0 harms, and other values do nothing.
    bool hurt = false;
    for (int i = 0; i < DbConditions->Count(); ++i) {
        const TOrvStatusItem* c = DbConditions->Items(i);
        if (!HasCondition(c->id)) continue;
        if (c->hpMapSteps > 0 && steps % c->hpMapSteps == 0) {
            if (c->hpEffect == 1) {
                RecoverHp(c->hpMapAmount);
            } else if (c->hpEffect == 0) {
                DamageHp(c->hpMapAmount, false);
                hurt = true;
            }
        }
        if (c->spMapSteps > 0 && steps % c->spMapSteps == 0) {
            if (c->spEffect == 1) {
                RecoverSp(c->spMapAmount);
            } else if (c->spEffect == 0) {
                DamageSp(c->spMapAmount);
                hurt = true;
            }
        }
    }
    // One flash for the step, however many conditions have done harm.
    if (hurt && GameScreen) GameScreen->StartFlash(31, 10, 10, 20, 6, TOrvgScreen::fmOnce);
}

// Battle values

std::vector<const TOrvItemItem*> TOrvgPlayerItem::Weapons() {
    std::vector<const TOrvItemItem*> list;
    // Looks at both hands, since a hero with TwoWeapons can hold a weapon in slot 1; a shield
    // there is filtered out.
    for (int slot = 0; slot < 2; ++slot)
        if (const TOrvItemItem* item = ItemOrNull(Equipment[slot]); item && item->IsWeapon())
            list.push_back(item);
    return list;
}

std::vector<const TOrvItemItem*> TOrvgPlayerItem::Armour() {
    std::vector<const TOrvItemItem*> list;
    for (uint16_t id : Equipment)
        if (const TOrvItemItem* item = ItemOrNull(id); item && item->IsArmor()) list.push_back(item);
    return list;
}

bool TOrvgPlayerItem::WeaponHasAttribute(int32_t attribute) {
    for (const TOrvItemItem* w : Weapons())
        if (w->GetAttributeFlag(attribute) != 0) return true;
    return false;
}

int32_t TOrvgPlayerItem::GetWeaponConditionChance(int32_t condition) {
    int32_t best = 0;
    // With two weapons the better chance counts; the chances are not added up.
    for (const TOrvItemItem* w : Weapons())
        if (w->GetConditionFlag(condition) != 0) best = std::max(best, w->conditionChance);
    return best;
}

int32_t TOrvgPlayerItem::GetArmorConditionProtection(int32_t condition) {
    int32_t best = 0;
    for (const TOrvItemItem* a : Armour())
        if (a->GetConditionFlag(condition) != 0 && a->conditionMode == 0)
            best = std::max(best, a->conditionChance);
    return best;
}

double TOrvgPlayerItem::GetCriticalRate() {
    int32_t bonus = 0;
    bool any = false;
    for (const TOrvItemItem* w : Weapons()) {
        // The first weapon sets the value outright, so that a negative bonus such as -5 takes
        // effect and does not lose against the initial 0.
        bonus = any ? std::max(bonus, w->criticalBonus) : w->criticalBonus;
        any = true;
    }
    return Db().GetCriticalChance() + bonus;
}

int32_t TOrvgPlayerItem::GetHitRate() {
    std::vector<const TOrvItemItem*> weapons = Weapons();
    // Bare hands hit at 90; otherwise the better weapon decides.
    if (weapons.empty()) return 90;
    int32_t best = weapons[0]->hitRate;
    for (const TOrvItemItem* w : weapons)
        best = std::max(best, w->hitRate);
    return best;
}

bool TOrvgPlayerItem::HasFirstStrikeWeapon() {
    for (const TOrvItemItem* w : Weapons())
        if (w->firstStrike) return true;
    return false;
}

bool TOrvgPlayerItem::AttacksTwice() {
    for (const TOrvItemItem* w : Weapons())
        if (w->attacksTwice) return true;
    return false;
}

bool TOrvgPlayerItem::AttacksAllEnemies() {
    for (const TOrvItemItem* w : Weapons())
        if (w->attacksAll) return true;
    return false;
}

bool TOrvgPlayerItem::IgnoresEvasion() {
    for (const TOrvItemItem* w : Weapons())
        if (w->ignoresEvasion) return true;
    return false;
}

bool TOrvgPlayerItem::PreventsCriticalHits() {
    for (const TOrvItemItem* a : Armour())
        if (a->preventsCriticals) return true;
    return false;
}

bool TOrvgPlayerItem::RaisesEvasion() {
    for (const TOrvItemItem* a : Armour())
        if (a->raisesEvasion) return true;
    return false;
}

bool TOrvgPlayerItem::HalvesSpCost() {
    for (const TOrvItemItem* a : Armour())
        if (a->halvesSpCost) return true;
    return false;
}

bool TOrvgPlayerItem::PreventsTerrainDamage() {
    for (const TOrvItemItem* a : Armour())
        if (a->preventsTerrainDamage) return true;
    return false;
}

int32_t TOrvgPlayerItem::GetAttackSpCost() {
    int64_t sum = 0;
    // Here both weapons count in full, unlike the hit rate, where the better one decides.
    for (const TOrvItemItem* w : Weapons())
        sum += w->attackSpCost;
    return ClampWide(sum, INT32_MIN, INT32_MAX);
}

bool TOrvgPlayerItem::CanUseItem(int32_t itemId) {
    if (itemId == 0) return false;
    const TOrvItemItem& item = DbItems->ById(itemId);
    // Medicine skips the check for hero and job; for other items it has to pass. The party then
    // has the last word, and without a party nothing can be used.
    if (item.type != TOrvItemItem::itMedicine && !item.AllowsHero(id, GetJobId())) return false;
    return GamePartyInfo && GamePartyInfo->IsItemUsable(itemId);
}

// The roster

TOrvgPlayer::TOrvgPlayer() : AnimGraphic(std::make_unique<TOrvAnimationGraphic>()) {
    Reset();
}

// Defined here, where the animation graphic's type is complete, as the unique_ptr needs it for
// deletion.
TOrvgPlayer::~TOrvgPlayer() = default;

void TOrvgPlayer::Reset() {
    // A new game holds one hero per database hero in id order, whatever a loaded save held: heroes
    // it brought with ids the database lacks would otherwise join a new game's starting party.
    Clear();
    for (int i = 0; i < DbHeroes->Count(); ++i)
        GetOrCreate(i + 1)->Clear();
}

// Heroes in the save keep their loaded state; the loop creates those that the database has and the
// save lacks, so each database id can be looked up afterwards.
void TOrvgPlayer::LoadFromStream(TStream& s) {
    TCatalog::LoadFromStream(s);
    for (int i = 0; i < DbHeroes->Count(); ++i)
        GetOrCreate(i + 1);
}

TOrvgPlayerItem& TOrvgPlayer::GetByIndex(int32_t position) const {
    return CheckedItem(Items(position), msg::HeroMissing);
}

TOrvgPlayerItem& TOrvgPlayer::GetById(int32_t heroId) const {
    return CheckedItem(Find(heroId), msg::HeroMissing);
}

void TOrvgPlayer::ResetBattle() {
    AnimGraphic->Clear();
    AnimationId = AnimTarget = AnimCounter = 0;
    Playing = false;
}

// Works out the home position of member k of n. With automatic placement the battle settings
// compute it, otherwise it comes from the hero's record.
void TOrvgPlayer::PlaceMember(TOrvgPlayerItem& hero, int32_t k, int32_t n, int32_t condition,
                              int32_t formation, int32_t terrain) {
    int32_t offset = hero.Row == 0 ? 24 : 0;
    if (DbBattleSettings->placement != 0) {
        hero.HomeX = DbBattleSettings->GetBattlerX(condition, formation, terrain, n, k, offset);
        hero.HomeY = DbBattleSettings->GetBattlerY(condition, formation, terrain, n, k) - 24;
    } else {
        const TOrvPlayerItem& db = DbHeroes->ById(hero.id);
        // Condition 2 mirrors the position across a width of 320, and row 0 shifts it by 24. For
        // battleX 220 in row 0 this gives 320 - 244 = 76 there and 220 - 24 = 196 otherwise.
        int64_t x = condition == 2 ? 320 - (static_cast<int64_t>(db.battleX) + offset)
                                   : static_cast<int64_t>(db.battleX) - offset;
        hero.HomeX = ClampWide(x, INT32_MIN, INT32_MAX);
        hero.HomeY = db.battleY;
    }
}

void TOrvgPlayer::PlaceForBattle(int32_t condition, int32_t formation, int32_t terrain, bool firstStrike) {
    int32_t n = GamePartyInfo->GetMemberCount();
    // If nobody in row 0 is able to fight, the whole party moves to row 0. This has to happen
    // before the placing, because PlaceMember reads Row.
    bool frontCanFight = false;
    for (int32_t k = 0; k < n; ++k) {
        TOrvgPlayerItem* hero = GamePartyInfo->GetMember(k);
        if (hero && hero->Row == 0 && !hero->IsIncapacitated()) frontCanFight = true;
    }
    for (int32_t k = 0; k < n && !frontCanFight; ++k)
        if (TOrvgPlayerItem* hero = GamePartyInfo->GetMember(k)) hero->Row = 0;

    for (int32_t k = 0; k < n; ++k) {
        TOrvgPlayerItem* hero = GamePartyInfo->GetMember(k);
        if (!hero) continue;
        hero->SpritePrepared = false;
        hero->PrepareBattleSprite();
        PlaceMember(*hero, k, n, condition, formation, terrain);
        // Holds the sprite at 24 or more from the left: a battleX of 20 in row 0 would give -4 and
        // becomes 24.
        hero->HomeX = std::max(hero->HomeX, 24);
        hero->X = hero->HomeX;
        hero->Y = hero->HomeY;
        hero->Facing = TOrvBattle::GetPositionA(condition, k);
        // A hero who cannot act keeps the gauge he has.
        if (hero->IsIncapacitated()) continue;
        // Conditions 1 and 3 start with full gauges, 2 and 4 with empty ones. Under condition 0 a
        // first strike, of the party or through the hero's weapon, fills the gauge, and the others
        // start at half.
        switch (condition) {
        case 1:
        case 3:
            hero->Gauge = AtbGaugeMax;
            break;
        case 2:
        case 4:
            hero->Gauge = 0;
            break;
        case 0:
            hero->Gauge = firstStrike || hero->HasFirstStrikeWeapon() ? AtbGaugeMax : AtbGaugeMax / 2;
            break;
        default:
            hero->Gauge = AtbGaugeMax / 2;
            break;
        }
    }
}

void TOrvgPlayer::UpdateFacing(int32_t condition) {
    for (int32_t k = 0; k < GamePartyInfo->GetMemberCount(); ++k)
        if (TOrvgPlayerItem* hero = GamePartyInfo->GetMember(k))
            hero->Facing = TOrvBattle::GetPositionB(condition, k);
}

// Places the members again during a battle. Rows and gauges are left alone, so the fight goes on
// from where it stood. Only the last member in party order has his sprite prepared.
void TOrvgPlayer::RelayoutForBattle(int32_t condition, int32_t formation, int32_t terrain) {
    int32_t n = GamePartyInfo->GetMemberCount();
    for (int32_t k = 0; k < n; ++k) {
        TOrvgPlayerItem* hero = GamePartyInfo->GetMember(k);
        if (!hero) continue;
        if (k == n - 1) hero->PrepareBattleSprite();
        PlaceMember(*hero, k, n, condition, formation, terrain);
        hero->X = hero->HomeX;
        hero->Y = hero->HomeY;
        hero->Facing = TOrvBattle::GetPositionB(condition, k);
    }
}

void TOrvgPlayer::ResetTurnCounts() {
    for (int32_t k = 0; k < GamePartyInfo->GetMemberCount(); ++k)
        if (TOrvgPlayerItem* hero = GamePartyInfo->GetMember(k)) hero->TurnCount = 0;
}

// The target is a party position, or -1 for all members. With -2 no member matches, so no hero
// flashes or shakes. A new animation replaces one still playing.
void TOrvgPlayer::StartAnimation(int32_t animation, int32_t mirror, int32_t target) {
    AnimationId = animation;
    AnimTarget = target;
    AnimCounter = 0;
    // Without an animation the graphic holds no record and the next update ends the play.
    if (animation > 0)
        AnimGraphic->SetAnimation(&DbAnimations->ById(animation), mirror, target == -2);
    else
        AnimGraphic->Clear();
    Playing = true;
}

// Sprites advance on each call, whether or not an animation is playing.
void TOrvgPlayer::UpdateBattle() {
    for (int32_t k = 0; k < GamePartyInfo->GetMemberCount(); ++k)
        if (TOrvgPlayerItem* hero = GamePartyInfo->GetMember(k); hero && hero->Present)
            hero->UpdateBattleSprite();
    if (!Playing) return;
    ++AnimCounter;
    // The missing animation is tested first, so that no length is asked of an empty graphic.
    if (AnimationId <= 0 || AnimCounter >= BattleAnimationLength(*AnimGraphic, AnimTarget == -2)) {
        Playing = false;
        return;
    }
    // Two updates make one animation frame: counters 2 and 3 both give frame 1. As the counter is
    // raised before use, frame 0 has just the update with counter 1.
    int32_t n = AnimCounter / 2;
    if (GameScreen) GameScreen->FlashOnce(AnimGraphic->GetScreenFlash(n));
    TAnimationFlash flash = AnimGraphic->GetTargetFlash(n);
    uint16_t shake = AnimGraphic->GetShake(n);
    for (int32_t k = 0; k < GamePartyInfo->GetMemberCount(); ++k) {
        if (AnimTarget != -1 && AnimTarget != k) continue;
        TOrvgPlayerItem* hero = GamePartyInfo->GetMember(k);
        hero->StartFlash(flash.red, flash.green, flash.blue, flash.strength, 0);
        // Shake value 1 moves the targeted heroes, 2 the whole screen.
        if (shake == 1) hero->StartShake(3, 4, 30);
    }
    if (shake == 2 && GameScreen) GameScreen->StartShake(3, 4, 30, TOrvgScreen::fmOnce);
    // Odd counters only, so the sound of a frame starts once and not in both of its updates.
    if (AnimCounter % 2 == 1) PlayAnimationFrameSound(*AnimGraphic, n);
}

void TOrvgPlayer::DrawAnimationOnHero(TOrvgUnitItem& hero, TOrvAnimationGraphic& graphic,
                                      const TOrvAnimationItem& animation, int32_t frame) {
    if (!GameDisplay || !GameDisplay->Board()) return;
    // The anchor moves the animation 24 pixels up or down from the hero's position; any other
    // anchor leaves it there.
    int32_t y = hero.Y;
    if (animation.anchor == TOrvAnimationItem::anTop)
        y -= 24;
    else if (animation.anchor == TOrvAnimationItem::anBottom)
        y += 24;
    graphic.DrawFrame(*GameDisplay->Board(), hero.X, y, animation.largeCells, frame);
}
