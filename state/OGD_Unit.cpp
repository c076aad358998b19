/*
 * Keeps a battler's changing state and works out what fights, skills and conditions do to it.
 * Attribute shifts and condition turns lie in 16-bit blocks, entry n - 1 for id n, which are grown
 * on demand to the database's size and may be emptied at will. Condition 1 and Hp 0 are tied
 * together: lethal damage adds the condition, adding it zeroes Hp, and removing it brings Hp to at
 * least 1. Restrictions and parameters are derived from the current conditions on each call, so
 * nothing needs refreshing when one changes. In battle, a condition change also rewrites the
 * pending action. The formulas at the end compute amounts without applying them.
 */
#include "state/OGD_Unit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "database/DataBaseObj.h"
#include "database/GameRandom.h"
#include "engine/HelperUtils.h"
#include "engine/SorvikSheet.h"
#include "state/OGD_HeroSprite.h"
#include "state/OGD_Party.h"
#include "state/OGD_System.h"
#include "state/OGD_Teleport.h"

namespace {

// Callers add in 64 bits first, so that Hp plus a huge amount cannot wrap before it is limited.
// The bounds must fit 32 bits and low must not exceed high, as std::clamp is undefined otherwise.
int32_t ClampWide(int64_t v, int64_t low, int64_t high) {
    return static_cast<int32_t>(std::clamp(v, low, high));
}

bool IsBattleScene() {
    return CurrentSceneNumber() == 2;
}

const TSorvikSheet* SystemSheetForPopups() {
    return GameSystem ? &GameSystem->SystemGraphic().SystemSheet() : nullptr;
}

// Flying blocks an item, while being aboard at all blocks a skill. Without a party character
// nothing blocks.
bool VehicleAllowsTeleport(bool byItem) {
    if (!PartyCharacter) return true;
    return byItem ? !PartyCharacter->Airborne : !PartyCharacter->Aboard;
}

} // namespace

// The list always holds the escape point at position 0, so one real destination gives a count of
// 2.
bool MenuTeleportPossible(bool byItem) {
    return GameSystem && GameSystem->teleportAllowed && GameTeleports && GameTeleports->Count() > 1 &&
           VehicleAllowsTeleport(byItem);
}

// The escape item exists even when no point was set; its mapId of 0 is what tells the two apart.
bool MenuEscapePossible(bool byItem) {
    const TOrvgTeleportItem* escape = GameTeleports ? GameTeleports->GetEscapePoint() : nullptr;
    return GameSystem && GameSystem->escapeAllowed && escape && escape->mapId > 0 &&
           VehicleAllowsTeleport(byItem);
}

int32_t CurrentBattleCondition() {
    return BattleLinks.battleCondition ? BattleLinks.battleCondition() : 0;
}

// Without a system object this gives 0, the field, where CanUseSkill refuses every skill.
int32_t CurrentSceneNumber() {
    return GameSystem ? GameSystem->sceneNumber : 0;
}

void TOrvgUnitActItem::Clear() {
    Kind = akNone;
    BasicKind = 0;
    SkillId = TransformId = ItemId = ListPosition = SwitchOn = SwitchOff = 0;
    TargetSide = 0;
    TargetIndex = 0;
}

TOrvgUnitItem::TOrvgUnitItem(int32_t id)
    : TCatalogItem(id), Action(std::make_unique<TOrvgUnitActItem>()),
      PopupSheet(std::make_unique<TSorvikSheet>()) {
    // The sheet is sized before its palette is copied, and Action already exists when Clear resets
    // it below.
    PopupSheet->SetSize(48, 16);
    CopyPopupPalette();
    PopupSheet->Transparent = true;
    TOrvgUnitItem::Clear();
}

TOrvgUnitItem::~TOrvgUnitItem() = default;

void TOrvgUnitItem::Clear() {
    Present = true;
    Action->Clear();
    Hp = Sp = 0;
    AttackBoost = DefenseBoost = SpiritBoost = AgilityBoost = 0;
    // Count and block are emptied together. The next grow fills them with neutral entries, so an
    // empty list means no shifts and no conditions.
    AttributeShiftCount = 0;
    AttributeShifts.Resize(0);
    ConditionTurnCount = 0;
    ConditionTurns.Resize(0);
    Charged = false;
    RequestedRow = Row = 0;
    PopupTimer = 0;
    ActingKind = 0;
    ActionProgress = 0;
    // -1 and not 0 means no override, since 0 is itself a job id that can be forced.
    JobOverride = -1;
}

// Checks cost, then seals, then weapon attributes, then the scene; the first failure decides.
bool TOrvgUnitItem::CanUseSkill(int32_t skillId) {
    if (skillId == 0) return false;
    const TOrvSkillItem& skill = DbSkills->ById(skillId);
    if (GetSkillSpCost(*this, skill) > Sp) return false;

    // The strictest limit among the conditions wins, and 11 stands when none restricts. With
    // limits 5 and 3 the seal is 3: a skill of influence 3 is refused, one of 2 passes.
    int32_t physicalSeal = 11, magicalSeal = 11;
    for (int32_t n = 1; n <= ConditionLength(); ++n) {
        const TOrvStatusItem* c = Afflicted(n);
        if (!c) continue;
        if (c->restrictsByAttack) physicalSeal = std::min(physicalSeal, c->attackInfluenceLimit);
        if (c->restrictsBySpirit) magicalSeal = std::min(magicalSeal, c->spiritInfluenceLimit);
    }
    if (skill.attackInfluence >= physicalSeal || skill.spiritInfluence >= magicalSeal) return false;

    // A hero needs a weapon for each kind 0 attribute the skill carries, not just for one of them.
    // Skills that shift attributes are exempt, because their flags name what is shifted.
    if (IsHero() && !skill.shiftsAttributes) {
        for (int i = 0; i < DbAttributes->Count(); ++i) {
            const TOrvAttribItem* a = DbAttributes->Items(i);
            if (a->kind == 0 && skill.GetAttributeFlag(a->id) != 0 && !WeaponHasAttribute(a->id))
                return false;
        }
    }

    switch (CurrentSceneNumber()) {
    case 1:
        if (skill.kind == TOrvSkillItem::skTeleport) return MenuTeleportPossible(false);
        if (skill.kind == TOrvSkillItem::skEscape) return MenuEscapePossible(false);
        if (skill.kind == TOrvSkillItem::skSwitch) return skill.switchInMenu;
        if (skill.TargetsEnemies()) return false;
        if (skill.affectsHp || skill.affectsSp) return true;
        // A condition counts in the menu only if its lasting is 1, as EndBattle removes those with
        // 0.
        for (int i = 0; i < DbConditions->Count(); ++i) {
            const TOrvStatusItem* c = DbConditions->Items(i);
            if (c->lasting == 1 && skill.GetConditionFlag(c->id) != 0) return true;
        }
        return false;
    case 2:
        if (skill.IsNormalSkill()) return true;
        return skill.kind == TOrvSkillItem::skSwitch && skill.switchInBattle;
    default:
        return false;
    }
}

// Hit and spell points

void TOrvgUnitItem::ShowPopup(int32_t value, int32_t color, int32_t timer) {
    // DrawDamagePopup draws only for timers 1 to 127, so a higher start value delays the number:
    // 191 has 64 to count down before it shows, 223 has 96.
    RenderDamageNumber(value, color);
    PopupTimer = timer;
}

// Does nothing at Hp 0, so reviving has to go through RemoveCondition(1) or FullRecovery. The
// popup shows the full amount but the result is the real gain: Hp 90 of 100 plus 30 shows 30 and
// returns 10.
int32_t TOrvgUnitItem::RecoverHp(int32_t amount) {
    if (Hp == 0) return 0;
    int32_t old = Hp;
    Hp = ClampWide(static_cast<int64_t>(Hp) + amount, 1, std::max(1, GetMaxHp()));
    ShowPopup(amount, 9, 191);
    return Hp - old;
}

// Returns the points really lost, while the popup shows the amount dealt. With Hp 20, amount 50
// and mayKill false, Hp ends at 1, the popup shows 50 and the result is 19.
int32_t TOrvgUnitItem::DamageHp(int32_t amount, bool mayKill) {
    if (Hp == 0) return 0;
    int32_t old = Hp;
    Hp = ClampWide(static_cast<int64_t>(Hp) - amount, 0, std::max(0, GetMaxHp()));
    int32_t timer = 223;
    // Death has to go through AddCondition: Hp 0 alone would leave condition 1 unset and skip its
    // battle effects.
    if (Hp == 0) {
        if (mayKill)
            AddCondition(1);
        else
            Hp = 1;
        timer = 127;
    }
    ShowPopup(amount, 0, timer);
    return old - Hp;
}

// Unlike DamageHp, this shows no popup when nothing was lost, and a non-lethal hit shows the real
// loss: Hp 5 hit for 20 without mayKill shows 4.
void TOrvgUnitItem::DamageHpQuiet(int32_t amount, bool mayKill) {
    if (Hp == 0) return;
    int32_t old = Hp;
    Hp = ClampWide(static_cast<int64_t>(Hp) - amount, 0, std::max(0, GetMaxHp()));
    if (Hp == 0) {
        if (mayKill)
            AddCondition(1);
        else
            Hp = 1;
    }
    if (Hp < old) ShowPopup(mayKill ? amount : old - Hp, 0, 127);
}

// Gives the same result as DamageHpQuiet with mayKill false. At Hp 1 nothing is lost and no number
// appears.
void TOrvgUnitItem::DamageHpNonLethal(int32_t amount) {
    if (Hp == 0) return;
    int32_t old = Hp;
    Hp = ClampWide(static_cast<int64_t>(Hp) - amount, 0, std::max(0, GetMaxHp()));
    if (Hp == 0) Hp = 1;
    if (Hp < old) ShowPopup(old - Hp, 0, 127);
}

// Works at Hp 0 too and shows no popup.
int32_t TOrvgUnitItem::RecoverSp(int32_t amount) {
    int32_t old = Sp;
    Sp = ClampWide(static_cast<int64_t>(Sp) + amount, 0, std::max(0, GetMaxSp()));
    return Sp - old;
}

int32_t TOrvgUnitItem::DamageSp(int32_t amount) {
    int32_t old = Sp;
    Sp = ClampWide(static_cast<int64_t>(Sp) - amount, 0, std::max(0, GetMaxSp()));
    return old - Sp;
}

// Empties the block instead of calling RemoveCondition, so conditions held by equipment go as
// well, and the action and pose stay untouched. Condition 1 goes with the rest, which keeps it in
// step with the refilled Hp.
void TOrvgUnitItem::FullRecovery() {
    ConditionTurns.Resize(0);
    ConditionTurnCount = 0;
    Hp = GetMaxHp();
    Sp = GetMaxSp();
}

int32_t TOrvgUnitItem::GetHpTextColor() {
    if (Hp == 0) return 5;
    // The quarter is rounded down: with a maximum of 103, Hp 25 is coloured as low and 26 is not.
    return Hp <= GetMaxHp() / 4 ? 4 : 0;
}

int32_t TOrvgUnitItem::GetSpTextColor() {
    int32_t max = GetMaxSp();
    // The test for a maximum above 0 keeps a battler without spell points from being coloured as
    // low.
    return max > 0 && Sp <= max / 4 ? 4 : 0;
}

// Parameters

int32_t TOrvgUnitItem::EffectiveParam(int32_t base, int32_t boost, bool TOrvStatusItem::*flag) {
    // The limit applies before the condition, so halving can give 0 and doubling up to 19998. Base
    // 100 with boost 30 gives 130, or 65 when halved.
    int32_t v = ClampWide(static_cast<int64_t>(base) + boost, 1, 9999);
    // The lowest condition id that changes this parameter decides alone; effects do not stack. A
    // paramChange other than 0 or 1 leaves the value as it is but still ends the search.
    for (int32_t n = 1; n <= ConditionLength(); ++n) {
        const TOrvStatusItem* c = Afflicted(n);
        if (!c || !(c->*flag)) continue;
        if (c->paramChange == 0) return v / 2;
        if (c->paramChange == 1) return v * 2;
        return v;
    }
    return v;
}

// The member pointer selects which flag of a condition matters, so the four getters share one
// search.
int32_t TOrvgUnitItem::GetAttack() {
    return EffectiveParam(GetBaseAttack(), AttackBoost, &TOrvStatusItem::changesAttack);
}
int32_t TOrvgUnitItem::GetDefense() {
    return EffectiveParam(GetBaseDefense(), DefenseBoost, &TOrvStatusItem::changesDefence);
}
int32_t TOrvgUnitItem::GetSpirit() {
    return EffectiveParam(GetBaseSpirit(), SpiritBoost, &TOrvStatusItem::changesSpirit);
}
int32_t TOrvgUnitItem::GetAgility() {
    return EffectiveParam(GetBaseAgility(), AgilityBoost, &TOrvStatusItem::changesAgility);
}

int32_t* TOrvgUnitItem::BoostOf(int32_t kind) {
    switch (kind) {
    case 2:
        return &AttackBoost;
    case 3:
        return &DefenseBoost;
    case 4:
        return &SpiritBoost;
    case 5:
        return &AgilityBoost;
    default:
        return nullptr;
    }
}

// Any kind but 2 to 4 falls to agility, so an unknown kind must be rejected through BoostOf first.
int32_t TOrvgUnitItem::BaseOf(int32_t kind) {
    switch (kind) {
    case 2:
        return GetBaseAttack();
    case 3:
        return GetBaseDefense();
    case 4:
        return GetBaseSpirit();
    default:
        return GetBaseAgility();
    }
}

int32_t TOrvgUnitItem::ChangeBattleParam(int32_t kind, int32_t amount) {
    int32_t* boost = BoostOf(kind);
    if (!boost) return 0;
    // The boost stays between minus half the base and the whole base: base 80 allows -40 to 80.
    // For a negative base the lower bound drops to the base itself, which keeps the bounds in
    // order. The result is the change that took effect, so 70 raised by 30 returns 10.
    int64_t base = BaseOf(kind);
    int32_t old = *boost;
    *boost = ClampWide(static_cast<int64_t>(*boost) + amount, std::min(-(base / 2), base), base);
    return *boost - old;
}

int32_t TOrvgUnitItem::LowerBattleParam(int32_t kind, int32_t amount) {
    // Negating INT32_MIN would overflow, so it is replaced by the largest amount. The result is
    // positive when the parameter fell.
    return -ChangeBattleParam(kind, amount == INT32_MIN ? INT32_MAX : -amount);
}

int32_t TOrvgUnitItem::GetJobId() {
    if (JobOverride != -1) return JobOverride;
    TOrvPlayerItem* hero = DbHeroes->Find(id);
    return hero ? hero->initialJob : 0;
}

// Attributes

int32_t TOrvgUnitItem::AttributeLength() const {
    // The count and the block are stored separately and may disagree, so the smaller one counts
    // and a negative count is taken as 0. A count of 10 over 12 bytes gives 6.
    return std::min<int32_t>(std::max(AttributeShiftCount, 0),
                             static_cast<int32_t>(AttributeShifts.Length<uint16_t>()));
}

// Only ever lengthens the list. Entries already there must survive the resize, as only those from
// the old length on are filled.
void TOrvgUnitItem::GrowAttributes() {
    int32_t want = DbAttributes->Count();
    int32_t have = AttributeLength();
    if (have >= want) return;
    AttributeShifts.Resize(static_cast<size_t>(want) * 2);
    // Shifts are stored with 1 added so that -1 fits an unsigned entry: 0, 1 and 2 stand for -1, 0
    // and 1. A new entry is therefore 1, not 0.
    for (int32_t i = have; i < want; ++i)
        AttributeShifts.Set<uint16_t>(static_cast<size_t>(i), 1);
    AttributeShiftCount = want;
}

int32_t TOrvgUnitItem::GetAttributeRank(int32_t attribute) {
    return GetBaseAttributeRank(attribute) + GetAttributeShift(attribute);
}

int32_t TOrvgUnitItem::GetAttributeShift(int32_t n) {
    GrowAttributes();
    if (n < 1 || n > AttributeLength()) return 0;
    return AttributeShifts.Get<uint16_t>(static_cast<size_t>(n - 1)) - 1;
}

void TOrvgUnitItem::SetAttributeShift(int32_t n, int32_t shift) {
    GrowAttributes();
    if (n < 1 || n > AttributeLength()) return;
    // -1 is the lowest shift that can be stored; -2 would wrap to 65535 and read back as 65534.
    AttributeShifts.Set<uint16_t>(static_cast<size_t>(n - 1), static_cast<uint16_t>(shift + 1));
}

bool TOrvgUnitItem::ShiftAttributeDown(int32_t n) {
    // Reading the shift first also grows the list, so the range test below sees its full length.
    int32_t shift = GetAttributeShift(n);
    // A shift moves one step at a time and stops at -1: from 1 it goes to 0, then to -1, then the
    // call fails. The base rank test keeps the resulting rank from falling below 0.
    if (n < 1 || n > AttributeLength() || GetBaseAttributeRank(n) < 1 || shift < 0) return false;
    SetAttributeShift(n, shift - 1);
    return true;
}

bool TOrvgUnitItem::ShiftAttributeUp(int32_t n) {
    int32_t shift = GetAttributeShift(n);
    // Mirrors ShiftAttributeDown: the shift stops at 1, and a base rank above 3 refuses, so the
    // rank cannot be raised past 4.
    if (n < 1 || n > AttributeLength() || GetBaseAttributeRank(n) > 3 || shift > 0) return false;
    SetAttributeShift(n, shift + 1);
    return true;
}

// Conditions

int32_t TOrvgUnitItem::ConditionLength() const {
    return std::min<int32_t>(std::max(ConditionTurnCount, 0),
                             static_cast<int32_t>(ConditionTurns.Length<uint16_t>()));
}

void TOrvgUnitItem::GrowConditions() {
    int32_t want = DbConditions->Count();
    int32_t have = ConditionLength();
    if (have >= want) return;
    ConditionTurns.Resize(static_cast<size_t>(want) * 2);
    // A condition entry of 0 means not afflicted, so no offset is used here.
    for (int32_t i = have; i < want; ++i)
        ConditionTurns.Set<uint16_t>(static_cast<size_t>(i), 0);
    ConditionTurnCount = want;
}

int32_t TOrvgUnitItem::GetConditionTurns(int32_t n) {
    GrowConditions();
    if (n < 1 || n > ConditionLength()) return 0;
    return ConditionTurns.Get<uint16_t>(static_cast<size_t>(n - 1));
}

void TOrvgUnitItem::SetConditionTurns(int32_t n, int32_t value) {
    GrowConditions();
    if (n < 1 || n > ConditionLength()) return;
    // The value must fit 16 bits; 65536 would be stored as 0 and so lift the condition.
    ConditionTurns.Set<uint16_t>(static_cast<size_t>(n - 1), static_cast<uint16_t>(value));
}

// Does not grow the list: an entry beyond its end counts as not afflicted. Callers must also
// expect null for a set entry that the database does not know.
const TOrvStatusItem* TOrvgUnitItem::Afflicted(int32_t n) {
    if (n < 1 || n > ConditionLength() || ConditionTurns.Get<uint16_t>(static_cast<size_t>(n - 1)) == 0)
        return nullptr;
    return DbConditions->Find(n);
}

bool TOrvgUnitItem::AnyAfflicted(bool (*test)(const TOrvStatusItem&)) {
    GrowConditions();
    for (int32_t n = 1; n <= ConditionLength(); ++n)
        if (const TOrvStatusItem* c = Afflicted(n); c && test(*c)) return true;
    return false;
}

void TOrvgUnitItem::AddCondition(int32_t n) {
    GrowConditions();
    if (n < 1 || n > ConditionLength()) return;
    SetConditionTurns(n, 1);
    if (n == 1) Hp = 0;

    // Starting at the lowest integer lets negative priorities count.
    int32_t top = std::numeric_limits<int32_t>::min();
    for (int32_t k = 1; k <= ConditionLength(); ++k)
        if (const TOrvStatusItem* c = Afflicted(k)) top = std::max(top, c->priority);
    // Conditions 10 or more below the top priority are dropped, the one just added included. With
    // a top of 100, priority 90 goes and 91 stays. The 64-bit subtraction keeps a very low top
    // from wrapping.
    for (int32_t k = 1; k <= ConditionLength(); ++k) {
        const TOrvStatusItem* c = Afflicted(k);
        if (c && static_cast<int64_t>(c->priority) <= static_cast<int64_t>(top) - 10) RemoveCondition(k);
    }

    if (!IsBattleScene()) return;
    // Only provisional: reaching the end with Hp 0 replaces it by 7.
    BattleState = 9;
    // A battler now attacking at random loses its charge, and an enemy chooses anew at once. This
    // comes before the checks below, so that a newly chosen action is cancelled too if it cannot
    // be carried out.
    if ((IsRandomAttackerOfEnemies() || IsRandomAttackerOfAllies()) &&
        Action->Kind != TOrvgUnitActItem::akAutomatic) {
        Charged = false;
        if (IsEnemy()) ChooseAction();
    }
    if (!CanAct()) {
        Charged = false;
        Action->Kind = TOrvgUnitActItem::akNone;
    }
    // The new condition may have sealed a skill that was usable when it was chosen.
    if (Action->Kind == TOrvgUnitActItem::akSkill && !CanUseSkill(Action->SkillId)) {
        Charged = false;
        Action->Kind = TOrvgUnitActItem::akNone;
    }
    // Tests Hp rather than n, because the priority loop may have removed condition 1 again and put
    // Hp back to 1.
    if (Hp == 0) {
        BattleState = 7;
        AttackBoost = DefenseBoost = SpiritBoost = AgilityBoost = 0;
        AttributeShifts.Resize(0);
        AttributeShiftCount = 0;
        Charged = false;
        Gauge = 0;
    }
}

void TOrvgUnitItem::RemoveCondition(int32_t n) {
    // A condition held by equipment stays, whoever asks for its removal, AddCondition's priority
    // rule and EndBattle included.
    if (KeepsConditionByEquipment(n)) return;
    // Must be read before the turns are zeroed, as the end of random attacking shows only by
    // comparing before and after.
    bool wasRandom = IsRandomAttackerOfEnemies() || IsRandomAttackerOfAllies();
    SetConditionTurns(n, 0);
    if (n == 1) Hp = std::max(Hp, 1);
    if (!IsBattleScene()) return;
    // The action is dropped only when the last condition forcing random attacks has gone; another
    // one still in force keeps it.
    if (wasRandom && !IsRandomAttackerOfEnemies() && !IsRandomAttackerOfAllies())
        Action->Kind = TOrvgUnitActItem::akNone;
    RefreshIdlePose();
}

int32_t TOrvgUnitItem::GetTopConditionId() {
    GrowConditions();
    int32_t best = 0, bestPriority = 0;
    for (int32_t n = 1; n <= ConditionLength(); ++n) {
        const TOrvStatusItem* c = Afflicted(n);
        // On equal priority the higher id wins. The test for 0 lets the first condition in even
        // when its priority is negative.
        if (c && (best == 0 || c->priority >= bestPriority)) {
            best = n;
            bestPriority = c->priority;
        }
    }
    return best;
}

std::string TOrvgUnitItem::GetTopConditionName() {
    int32_t top = GetTopConditionId();
    return top ? DbConditions->ById(top).name : DbVocabulary->normalCondition;
}

int32_t TOrvgUnitItem::GetTopConditionColor() {
    int32_t top = GetTopConditionId();
    return top ? DbConditions->ById(top).color : 0;
}

void TOrvgUnitItem::SortConditionsForDisplay() {
    GrowConditions();
    // Picks the next highest priority for each of the five slots and fills those left over with 0.
    // Ids 2, 3 and 4 with priorities 50, 80 and 50 give 3, 4, 2, 0, 0.
    for (int i = 0; i < 5; ++i) {
        int32_t best = 0, bestPriority = 0;
        for (int32_t n = 1; n <= ConditionLength(); ++n) {
            const TOrvStatusItem* c = Afflicted(n);
            // Searches only the slots filled in this call; later ones may still hold ids from an
            // earlier sort.
            if (!c || std::find(DisplayConditions, DisplayConditions + i, n) != DisplayConditions + i)
                continue;
            if (best == 0 || c->priority >= bestPriority) {
                best = n;
                bestPriority = c->priority;
            }
        }
        DisplayConditions[i] = best;
    }
}

bool TOrvgUnitItem::CanAct() {
    return !AnyAfflicted([](const TOrvStatusItem& c) { return c.restriction == 1; });
}
bool TOrvgUnitItem::IsRandomAttackerOfEnemies() {
    return AnyAfflicted([](const TOrvStatusItem& c) { return c.restriction == 2; });
}
bool TOrvgUnitItem::IsRandomAttackerOfAllies() {
    return AnyAfflicted([](const TOrvStatusItem& c) { return c.restriction == 3; });
}
bool TOrvgUnitItem::ActsFreely() {
    return CanAct() && !IsRandomAttackerOfEnemies() && !IsRandomAttackerOfAllies();
}
// One condition must both prevent acting and have no chance of recovery; two that each meet half
// of this do not count.
bool TOrvgUnitItem::IsIncapacitated() {
    return AnyAfflicted([](const TOrvStatusItem& c) { return c.restriction == 1 && c.recoveryChance == 0; });
}

int32_t TOrvgUnitItem::GetHitRateLimit() {
    GrowConditions();
    int32_t limit = 100;
    // The lowest limit among the conditions applies, and none can raise it above 100.
    for (int32_t n = 1; n <= ConditionLength(); ++n)
        if (const TOrvStatusItem* c = Afflicted(n)) limit = std::min(limit, c->hitRateLimit);
    return limit;
}

bool TOrvgUnitItem::EvadesAllAttacks() {
    return AnyAfflicted([](const TOrvStatusItem& c) { return c.evadesAttacks; });
}
bool TOrvgUnitItem::ReflectsSkills() {
    return AnyAfflicted([](const TOrvStatusItem& c) { return c.reflectsSkills; });
}
bool TOrvgUnitItem::LocksEquipment() {
    return AnyAfflicted([](const TOrvStatusItem& c) { return c.lockedEquipment; });
}

// Battle bookkeeping

void TOrvgUnitItem::EndBattle() {
    Action->Clear();
    AttackBoost = DefenseBoost = SpiritBoost = AgilityBoost = 0;
    GrowConditions();
    // Removal only zeroes an entry, so the length holds during the loop. If condition 1 is among
    // those removed, the battler comes back with 1 Hp.
    for (int32_t n = 1; n <= ConditionLength(); ++n) {
        const TOrvStatusItem* c = Afflicted(n);
        if (c && (c->lasting == 0 || c->recoveryChance > 0)) RemoveCondition(n);
    }
    AttributeShifts.Resize(0);
    AttributeShiftCount = 0;
    Charged = false;
    ActionProgress = 0;
}

bool TOrvgUnitItem::TurnCountMatchesTurn(int32_t interval, int32_t n) const {
    // Interval 0 means turn n alone. Otherwise it is turn n and each interval after it: interval 3
    // with n 2 matches turns 2, 5 and 8.
    if (interval == 0) return TurnCount == n;
    // The remainders as the original's signed mod; -1 would trap on INT32_MIN.
    if (interval == -1) return TurnCount >= n;
    return TurnCount >= n && TurnCount % interval == n % interval;
}

int32_t TOrvgUnitItem::GetMirrorFlag(bool heroSide) const {
    if (!DbSystem->mirrorBattleGraphics) return 0;
    return heroSide ? Facing : 1 - Facing;
}

void TOrvgUnitItem::StartFlash(int32_t red, int32_t green, int32_t blue, int32_t strength, int32_t frames) {
    FlashRed = red;
    FlashGreen = green;
    FlashBlue = blue;
    FlashStrength = strength;
    FlashFrames = frames;
}

void TOrvgUnitItem::StartShake(int32_t power, int32_t speed, int32_t frames) {
    ShakePower = power;
    ShakeSpeed = speed;
    ShakeFrames = frames;
}

void TOrvgUnitItem::UpdateFlashAndShake() {
    if (FlashFrames > 0) --FlashFrames;
    // The frame count has already dropped, so the strength falls evenly to 0 on the last frame: 30
    // over 3 frames goes 20, 10, 0. With no frames left the whole rest is taken off.
    FlashStrength -= FlashStrength / (static_cast<double>(FlashFrames) + 1);

    if (ShakeFrames > 0) {
        // The angle wraps at 256. With 10 frames left and speed 5 it is 10 * 7 * 4 = 280, so 24.
        int64_t angle = static_cast<int64_t>(ShakeFrames) * (static_cast<int64_t>(ShakeSpeed) + 2) * 4 % 256;
        double goal = std::trunc(Sin256(static_cast<int32_t>(angle)) * (2.0 * ShakePower + 1));
        // The offset follows the wave by at most this step a frame: power 4 and speed 5 give 6, so
        // from 0 towards a goal of 9 it moves to 6. The next two lines limit the move upwards and
        // then downwards.
        int64_t step = static_cast<int64_t>(ShakePower) * ShakeSpeed / 4 + 1;
        double up = std::min(static_cast<double>(ShakeOffset) + static_cast<double>(step), goal);
        double next = std::max(static_cast<double>(ShakeOffset) - static_cast<double>(step), up);
        ShakeOffset = static_cast<int32_t>(std::clamp(next, -2147483648.0, 2147483647.0));
        --ShakeFrames;
    } else {
        // Ends any remaining offset at once, so that the battler does not stay displaced.
        ShakeOffset = 0;
    }
}

void TOrvgUnitItem::CopyPopupPalette() {
    if (const TSorvikSheet* system = SystemSheetForPopups()) {
        std::copy(system->Palette(), system->Palette() + 256, PopupSheet->Palette());
        PopupSheet->UpdatePalette();
    }
}

void TOrvgUnitItem::RenderDamageNumber(int32_t value, int32_t color) {
    // Only the pixels are erased: a cleared sheet's black palette would draw every number black. The
    // palette is taken again, as the window skin may have changed since the battler was made.
    PopupSheet->FillRect(Rect(0, 0, PopupSheet->Width(), PopupSheet->Height()), 0);
    CopyPopupPalette();
    // Room enough for the longest 32-bit number, "-2147483648", and its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    if (GameSystem) GameSystem->SystemGraphic().DrawText(*PopupSheet, 0, 0, text, color);
}

void TOrvgUnitItem::DrawDamagePopup(TSorvikBoard& board, int32_t offsetX, int32_t offsetY) {
    if (PopupTimer < 1 || PopupTimer > 127) return;
    // The timers let through cover half of the 256-step circle, so the number rises by up to 8
    // pixels, at 64, and comes back down.
    int32_t bounce = static_cast<int32_t>(std::trunc(Sin256(PopupTimer) * 8));
    board.Draw(offsetX + X - 18, offsetY + Y - bounce, *PopupSheet, Rect(0, 0, 42, 16));
}

// Formulas

int32_t TOrvgUnitItem::ApplyAttributeRate(int32_t value, TOrvgUnitItem& target,
                                          const std::function<bool(int32_t)>& inList) {
    // The flags are needed because rates can be negative: starting the maximum from 0 would hide a
    // group whose only rate is -50.
    bool havePhysical = false, haveMagical = false;
    int32_t p = 0, m = 0;
    for (int i = 0; i < DbAttributes->Count(); ++i) {
        const TOrvAttribItem* a = DbAttributes->Items(i);
        if (!inList(a->id)) continue;
        // The target's rank includes its battle shifts, so these change the damage here.
        int32_t rate = a->GetRate(target.GetAttributeRank(a->id));
        if (a->kind == 0) {
            p = havePhysical ? std::max(p, rate) : rate;
            havePhysical = true;
        } else {
            m = haveMagical ? std::max(m, rate) : rate;
            haveMagical = true;
        }
    }
    int64_t v = value;
    // The highest rate of each group counts and the two are multiplied: 100 at 150 and 50 gives
    // 150, then 75. If either is negative, the lower one is used alone, as two negative rates
    // would multiply to a positive one. Without a matching attribute the value stays.
    if (havePhysical && haveMagical)
        v = p < 0 || m < 0 ? v * std::min(p, m) / 100 : v * p / 100 * m / 100;
    else if (havePhysical)
        v = v * p / 100;
    else if (haveMagical)
        v = v * m / 100;
    return ClampWide(v, INT32_MIN, INT32_MAX);
}

int32_t TOrvgUnitItem::CalcAttackDamage(TOrvgUnitItem& attacker, TOrvgUnitItem& target) {
    int32_t condition = CurrentBattleCondition();
    // Attack 100 against defence 80 gives 50 - 20 = 30; a strong defence stops at 0 and does not
    // heal.
    int64_t d = std::max(0, attacker.GetAttack() / 2 - target.GetDefense() / 4);
    // A hero's row adds a quarter: row 0 under conditions 0 and 1, row 1 under 2, both under 3. 30
    // becomes 37, rounded down before the attribute rates apply.
    if (attacker.IsHero()) {
        int32_t row = attacker.Row;
        if (((condition == 0 || condition == 1) && row == 0) || (condition == 2 && row == 1) ||
            condition == 3)
            d = d * 125 / 100;
    }
    int32_t r = ApplyAttributeRate(static_cast<int32_t>(d), target,
                                   [&](int32_t a) { return attacker.WeaponHasAttribute(a); });
    // The rows are the reverse of the attacker's: the row without the bonus takes three quarters,
    // and under condition 3 both do. 37 becomes 27.
    if (target.IsHero()) {
        int32_t row = target.Row;
        if (((condition == 0 || condition == 1) && row == 1) || (condition == 2 && row == 0) ||
            condition == 3)
            r = static_cast<int32_t>(static_cast<int64_t>(r) * 75 / 100);
    }
    return r;
}

int32_t TOrvgUnitItem::CalcSkillEffect(const TOrvSkillItem& skill, TOrvgUnitItem& user,
                                       TOrvgUnitItem& target) {
    // Skills for allies and those ignoring defence are computed against 0 defence and spirit.
    bool enemies = skill.TargetsEnemies() && !skill.ignoresDefence;
    int32_t a = skill.GetBaseEffect(user.GetAttack(), user.GetSpirit(), enemies ? target.GetDefense() : 0,
                                    enemies ? target.GetSpirit() : 0);
    a = ApplyAttributeRate(a, target, [&](int32_t n) { return skill.GetAttributeFlag(n) != 0; });
    // The spread is a tenth of the effect per point of variance, at least 1: effect 100 with
    // variance 4 gives 40, and taking off half of it centres the draw on 100. The cap keeps l + 1
    // within 32 bits.
    if (skill.variance > 0) {
        int64_t l = std::max<int64_t>(1, static_cast<int64_t>(a) * skill.variance / 10);
        l = std::min<int64_t>(l, INT32_MAX - 1);
        return ClampWide(static_cast<int64_t>(a) + Random(static_cast<int32_t>(l + 1)) - l / 2, INT32_MIN,
                         INT32_MAX);
    }
    return a;
}

int32_t TOrvgUnitItem::GetSkillSpCost(TOrvgUnitItem& battler, const TOrvSkillItem& skill) {
    // The maximum is passed only when costKind is not 0; otherwise the skill gets 0 for it.
    return skill.GetSpCost(skill.costKind != 0 ? battler.GetMaxSp() : 0, battler.HalvesSpCost());
}

bool TOrvgUnitItem::IsSkillUsefulOn(TOrvgUnitItem& battler, int32_t skillId) {
    const TOrvSkillItem& skill = DbSkills->ById(skillId);
    if (skill.kind == TOrvSkillItem::skSwitch) return true;
    if (skill.kind == TOrvSkillItem::skTeleport || skill.kind == TOrvSkillItem::skEscape) return false;
    // The fallen are sorted out first: an enemy skill needs a living target, and on a fallen ally
    // only a skill that flags condition 1 helps.
    if (skill.TargetsEnemies()) return battler.IsAlive();
    if (!battler.IsAlive()) return skill.GetConditionFlag(1) != 0;
    // Whether the points are already full is not looked at, so a healing skill counts as useful on
    // an unhurt battler.
    if (skill.affectsHp || skill.affectsSp || skill.affectsAttack || skill.affectsDefence ||
        skill.affectsSpirit || skill.affectsAgility)
        return true;
    // Reached only by skills that change no points or parameters; these need a condition the
    // battler really has, or else an attribute to shift.
    for (int32_t n = 1; n <= battler.ConditionLength(); ++n)
        if (skill.GetConditionFlag(n) != 0 && battler.Afflicted(n)) return true;
    if (skill.shiftsAttributes)
        for (int i = 0; i < DbAttributes->Count(); ++i)
            if (skill.GetAttributeFlag(DbAttributes->Items(i)->id) != 0) return true;
    return false;
}
