/*
 * Holds the party's shared state: who is in it, what it carries, its money, two countdown timers
 * and the battle statistics, with the rules for changing them. Members and inventory are kept as
 * packed blocks, 16 bits an id and 8 bits a count or use, which GetVarData maps to save chunks.
 * The stored counts may disagree with the blocks after a load, so Reconcile trims both and the
 * getters bound each access by the shorter one. Hero data stays in HeroRoster; only ids are held
 * here, and the face sheets follow the member positions, so a change of order has to reload them.
 */
#include "state/OGD_PartyInfo.h"

#include <algorithm>
#include <cmath>

#include "database/DataBaseObj.h"
#include "engine/RuntimeData.h"
#include "engine/SorvikDraw.h"
#include "engine/SorvikSheet.h"
#include "state/OGD_Character.h"
#include "state/OGD_Party.h"
#include "state/OGD_Player.h"

TOrvgPartyInfo* GamePartyInfo = nullptr;

namespace {

// Callers compute in 64 bits and narrow here, so a sum past the 32-bit range lands on a limit
// instead of wrapping. Both limits must themselves fit in 32 bits.
int32_t ClampWide(int64_t v, int64_t low, int64_t high) {
    return static_cast<int32_t>(std::clamp(v, low, high));
}

} // namespace

// The sheets have to exist before Clear, because adding the start members loads their faces into
// them.
TOrvgPartyInfo::TOrvgPartyInfo() {
    for (auto& face : faces_) {
        face = std::make_unique<TSorvikSheet>();
        face->SetSize(48, 48);
        face->Transparent = true;
    }
    TOrvgPartyInfo::Clear();
}

TOrvgPartyInfo::~TOrvgPartyInfo() = default;

// Maps a chunk number to its field for both reading and writing. Block sizes are in bytes and
// derived from the current counts, so chunk 1 governs chunk 2 and chunk 11 governs 12 to 14. An
// unknown chunk leaves d untouched.
void TOrvgPartyInfo::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetAlwaysInt(&MemberCount);
        return;
    case 2:
        // Two bytes a member; the clamp keeps a damaged count from giving a negative or oversized
        // block.
        d.SetBlock(&Members, std::clamp(MemberCount, 0, kMaxMembers) * 2);
        return;
    case 11:
        d.SetAlwaysInt(&ItemEntryCount);
        return;
    case 12:
        // Halving the upper limit keeps the doubled size within 32 bits.
        d.SetBlock(&ItemIds, std::clamp(ItemEntryCount, 0, INT32_MAX / 2) * 2);
        return;
    case 13:
        d.SetBlock(&ItemCounts, std::max(ItemEntryCount, 0));
        return;
    case 14:
        d.SetBlock(&ItemUses, std::max(ItemEntryCount, 0));
        return;
    case 21:
        d.SetInt(&Money, 0);
        return;
    case 23:
        d.SetInt(&Timer1Frames, 0);
        return;
    case 24:
        d.SetBool(&Timer1Running, false);
        return;
    case 25:
        d.SetBool(&Timer1Visible, false);
        return;
    case 26:
        d.SetBool(&Timer1InBattle, false);
        return;
    case 27:
        d.SetInt(&Timer2Frames, 0);
        return;
    case 28:
        d.SetBool(&Timer2Running, false);
        return;
    case 29:
        d.SetBool(&Timer2Visible, false);
        return;
    case 30:
        d.SetBool(&Timer2InBattle, false);
        return;
    case 32:
        d.SetInt(&Battles, 0);
        return;
    case 33:
        d.SetInt(&Defeats, 0);
        return;
    case 34:
        d.SetInt(&Escapes, 0);
        return;
    case 35:
        d.SetInt(&Victories, 0);
        return;
    case 41:
        d.SetInt(&BattleTurn, 0);
        return;
    case 42:
        d.SetInt(&Steps, 0);
        return;
    }
}

// Resets the saved data only. The face sheets keep their pictures until LoadFace replaces them.
void TOrvgPartyInfo::ClearFields() {
    MemberCount = 0;
    Members.Resize(0);
    ItemEntryCount = 0;
    ItemIds.Resize(0);
    ItemCounts.Resize(0);
    ItemUses.Resize(0);
    Money = 0;
    Timer1Frames = Timer2Frames = 0;
    Timer1Running = Timer1Visible = Timer1InBattle = false;
    Timer2Running = Timer2Visible = Timer2InBattle = false;
    Battles = Defeats = Escapes = Victories = BattleTurn = Steps = 0;
}

// Empties the party and then fills it with the database's start members. Without the database or
// the roster it stays empty, since loading a member's face needs the hero from the roster.
void TOrvgPartyInfo::Clear() {
    ClearFields();
    if (!DbSystem || !HeroRoster) return;
    for (int32_t i = 0; i < std::max(DbSystem->startPartyCount, 0); ++i) {
        int32_t hero = DbSystem->GetStartPartyMember(i);
        // Ids past the roster's end are skipped; AddMember itself drops negative ids, repeats and
        // members beyond kMaxMembers.
        if (hero > HeroRoster->Count()) continue;
        AddMember(hero);
    }
}

// The order matters: Reconcile must settle the counts before faces are loaded by position, and the
// heroes must already hold their own loaded data, as the face name and index come from them.
void TOrvgPartyInfo::LoadFromStream(TStream& s) {
    // The generic read clears through the virtual Clear, which would set up the start party.
    struct FieldsOnly : TCatalogBaseItem {
        TOrvgPartyInfo& owner;
        explicit FieldsOnly(TOrvgPartyInfo& o) : owner(o) {}
        void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override {
            owner.GetVarData(chunk, d, reading);
        }
        void Clear() override { owner.ClearFields(); }
    } fields(*this);
    fields.LoadFromStream(s);
    Reconcile();
    for (int32_t position = 0; position < kMaxMembers; ++position)
        LoadFace(position);
    // The party character was set up on its map before the members were read.
    if (PartyCharacter) PartyCharacter->RefreshGraphic();
}

// Makes counts and blocks agree after a load, cutting to what is present in all of them. With an
// entry count of 5 but 4 ids, 5 counts and 3 uses, the first 3 entries remain. Amounts, money and
// timers are then brought into their ranges.
void TOrvgPartyInfo::Reconcile() {
    MemberCount = std::clamp(MemberCount, 0, std::min<int32_t>(kMaxMembers, Members.Length<uint16_t>()));
    Members.Resize(static_cast<size_t>(MemberCount) * 2);
    size_t n = std::min({static_cast<size_t>(std::max(ItemEntryCount, 0)), ItemIds.Length<uint16_t>(),
                         ItemCounts.Size(), ItemUses.Size()});
    ItemEntryCount = static_cast<int32_t>(n);
    ItemIds.Resize(n * 2);
    ItemCounts.Resize(n);
    ItemUses.Resize(n);
    for (size_t i = 0; i < n; ++i)
        ItemCounts.Set<uint8_t>(i, std::min<uint8_t>(ItemCounts.Get<uint8_t>(i), kMaxItemCount));
    Money = std::clamp(Money, 0, kMaxMoney);
    Timer1Frames = std::clamp(Timer1Frames, 0, kMaxTimerFrames);
    Timer2Frames = std::clamp(Timer2Frames, 0, kMaxTimerFrames);
}

// Members

int32_t TOrvgPartyInfo::GetMemberCount() const {
    // Length counts 16-bit ids rather than bytes, so a stored count larger than the block cannot
    // lead a loop past its end.
    return std::clamp(MemberCount, 0, std::min<int32_t>(kMaxMembers, Members.Length<uint16_t>()));
}

int32_t TOrvgPartyInfo::GetMemberId(int32_t position) const {
    if (position < 0 || position >= GetMemberCount()) return 0;
    return Members.Get<uint16_t>(static_cast<size_t>(position));
}

// Points into the roster, so the caller does not own the hero. Null for a position outside the
// party.
TOrvgPlayerItem* TOrvgPartyInfo::GetMember(int32_t position) const {
    if (position < 0 || position >= GetMemberCount()) return nullptr;
    return &HeroRoster->GetById(GetMemberId(position));
}

bool TOrvgPartyInfo::HasMember(int32_t heroId) const {
    for (int32_t i = 0; i < GetMemberCount(); ++i)
        if (GetMemberId(i) == heroId) return true;
    return false;
}

// Appends at the end; an id already present, a full party or an id out of range changes nothing.
void TOrvgPartyInfo::AddMember(int32_t heroId) {
    // Ids are kept in 16 bits.
    if (heroId < 0 || heroId > 0xFFFF) return;
    int32_t n = GetMemberCount();
    if (n >= kMaxMembers || HasMember(heroId)) return;
    Members.Set<uint16_t>(static_cast<size_t>(n), static_cast<uint16_t>(heroId));
    // Raised before LoadFace, which ignores positions at or past the member count.
    MemberCount = n + 1;
    LoadFace(n);
}

// Closes the gap so that positions stay contiguous: removing 5 from 3, 5, 7 leaves 3, 7. An id
// that is not in the party changes nothing.
void TOrvgPartyInfo::RemoveMember(int32_t heroId) {
    int32_t n = GetMemberCount();
    for (int32_t i = 0; i < n; ++i) {
        if (GetMemberId(i) != heroId) continue;
        for (int32_t k = i; k + 1 < n; ++k)
            Members.Set<uint16_t>(static_cast<size_t>(k), Members.Get<uint16_t>(static_cast<size_t>(k + 1)));
        MemberCount = n - 1;
        Members.Resize(static_cast<size_t>(MemberCount) * 2);
        // Those behind the gap moved up one position, so their sheets no longer match; the ones
        // before it are unaffected.
        for (int32_t k = i; k < MemberCount; ++k)
            LoadFace(k);
        return;
    }
}

// Cuts the member's 48 by 48 cell out of a face picture with four cells to a row. Index 6 gives
// column 2, row 1, so x is 96 and y is 48.
void TOrvgPartyInfo::LoadFace(int32_t position) {
    if (position < 0 || position >= GetMemberCount()) return;
    TOrvgPlayerItem* hero = GetMember(position);
    int32_t index = hero->GetFaceIndex();
    std::string path = FindAssetFile(hero->GetFaceName(), "FaceSet", ImageExtensions);
    TSorvikSheet& sheet = *faces_[position];
    // A negative index would pick a cell left of or above the picture; it shows nothing.
    int32_t x = index >= 0 ? index % 4 * 48 : -1;
    int32_t y = index >= 0 ? index / 4 * 48 : -1;
    sheet.LoadFromFileAt(path, x, y, true);
}

// An out-of-range position is held to the nearest sheet, so the reference is valid even for -1.
TSorvikSheet& TOrvgPartyInfo::GetFaceSheet(int32_t position) {
    return *faces_[std::clamp(position, 0, kMaxMembers - 1)];
}

void TOrvgPartyInfo::DrawFace(int32_t position, int32_t x, int32_t y) {
    if (position < 0 || position >= kMaxMembers || !GameDisplay || !GameDisplay->Board()) return;
    GameDisplay->Board()->Draw(x, y, *faces_[position], faces_[position]->GetBounds());
}

// Rounded down: levels 5 and 8 give 6. The result is at least 1, also for an empty party, so it
// can serve as a divisor.
int32_t TOrvgPartyInfo::AverageLevel() const {
    int32_t n = GetMemberCount();
    if (n == 0) return 1;
    int64_t sum = 0;
    for (int32_t i = 0; i < n; ++i)
        sum += GetMember(i)->Level;
    return std::max<int32_t>(1, static_cast<int32_t>(sum / n));
}

int32_t TOrvgPartyInfo::AverageAgility() const {
    int32_t n = GetMemberCount();
    if (n == 0) return 1;
    int64_t sum = 0;
    for (int32_t i = 0; i < n; ++i)
        sum += GetMember(i)->GetAgility();
    return std::max<int32_t>(1, static_cast<int32_t>(sum / n));
}

// How worn the party is, from 0 for full to 100 for exhausted, with HP weighing twice as much as
// SP. The points are summed over the party first, so heroes with larger maxima count for more. At
// 50 of 100 HP and 40 of 40 SP the remaining share is (1 + 1) * 100 / 3, rounded to 67, and the
// result is 33.
int32_t TOrvgPartyInfo::DamagePercent() const {
    int32_t n = GetMemberCount();
    if (n == 0) return 0;
    int64_t hp = 0, maxHp = 0, sp = 0, maxSp = 0;
    for (int32_t i = 0; i < n; ++i) {
        TOrvgPlayerItem* hero = GetMember(i);
        hp += hero->Hp;
        maxHp += hero->GetMaxHp();
        sp += hero->Sp;
        maxSp += hero->GetMaxSp();
    }
    // Keeps the divisions below defined when the maxima add up to nothing.
    if (maxHp <= 0) maxHp = 1;
    if (maxSp <= 0) maxSp = 1;
    double v = (static_cast<double>(hp) / static_cast<double>(maxHp) * 2 +
                static_cast<double>(sp) / static_cast<double>(maxSp)) *
               100 / 3;
    // Points beyond their maxima (a damaged save) cannot take the share outside 0..100.
    v = std::clamp(v, 0.0, 100.0);
    return 100 - static_cast<int32_t>(std::nearbyint(v));
}

// Inventory

int32_t TOrvgPartyInfo::GetItemEntryCount() const {
    // The shortest of the four lengths, so an index below it is valid in all three blocks.
    return static_cast<int32_t>(std::min({static_cast<size_t>(std::max(ItemEntryCount, 0)),
                                          ItemIds.Length<uint16_t>(), ItemCounts.Size(), ItemUses.Size()}));
}

int32_t TOrvgPartyInfo::FindItem(int32_t itemId) const {
    for (int32_t i = 0; i < GetItemEntryCount(); ++i)
        if (GetItemIdAt(i) == itemId) return i;
    return -1;
}

// Raises an existing entry up to kMaxItemCount, keeping its use count, or inserts a new one in
// ascending id order. Anything above the limit is lost.
void TOrvgPartyInfo::AddItem(int32_t itemId, int32_t n) {
    // Ids are kept in 16 bits.
    if (itemId <= 0 || itemId > 0xFFFF || n <= 0) return;
    if (int32_t i = FindItem(itemId); i >= 0) {
        // The amount is capped before the addition, so a huge n cannot overflow the sum.
        int32_t count = std::min<int32_t>(kMaxItemCount, GetItemCountAt(i) + std::min(n, kMaxItemCount));
        ItemCounts.Set<uint8_t>(static_cast<size_t>(i), static_cast<uint8_t>(count));
        return;
    }
    int32_t count = GetItemEntryCount();
    int32_t at = 0;
    // Finds the first id that is not smaller. Adding 7 to 2, 5, 9 stops at position 2, and the 9
    // moves to position 3.
    while (at < count && GetItemIdAt(at) < itemId)
        ++at;
    ItemIds.Resize(static_cast<size_t>(count + 1) * 2);
    ItemCounts.Resize(static_cast<size_t>(count + 1));
    ItemUses.Resize(static_cast<size_t>(count + 1));
    // Runs from the end backward, so each entry is copied before its slot is overwritten.
    for (int32_t k = count; k > at; --k) {
        size_t to = static_cast<size_t>(k), from = static_cast<size_t>(k - 1);
        ItemIds.Set<uint16_t>(to, ItemIds.Get<uint16_t>(from));
        ItemCounts.Set<uint8_t>(to, ItemCounts.Get<uint8_t>(from));
        ItemUses.Set<uint8_t>(to, ItemUses.Get<uint8_t>(from));
    }
    ItemIds.Set<uint16_t>(static_cast<size_t>(at), static_cast<uint16_t>(itemId));
    ItemCounts.Set<uint8_t>(static_cast<size_t>(at), static_cast<uint8_t>(std::min(n, kMaxItemCount)));
    ItemUses.Set<uint8_t>(static_cast<size_t>(at), 0);
    ItemEntryCount = count + 1;
}

// The position must be that of an existing entry; it is not checked here. All three blocks shift
// together, since an item's data share one index.
void TOrvgPartyInfo::EraseItemAt(int32_t position) {
    int32_t count = GetItemEntryCount();
    for (int32_t k = position; k + 1 < count; ++k) {
        size_t to = static_cast<size_t>(k), from = static_cast<size_t>(k + 1);
        ItemIds.Set<uint16_t>(to, ItemIds.Get<uint16_t>(from));
        ItemCounts.Set<uint8_t>(to, ItemCounts.Get<uint8_t>(from));
        ItemUses.Set<uint8_t>(to, ItemUses.Get<uint8_t>(from));
    }
    ItemEntryCount = count - 1;
    ItemIds.Resize(static_cast<size_t>(ItemEntryCount) * 2);
    ItemCounts.Resize(static_cast<size_t>(ItemEntryCount));
    ItemUses.Resize(static_cast<size_t>(ItemEntryCount));
}

// Removing more than is held empties the entry, and an empty entry is erased rather than kept at
// 0.
void TOrvgPartyInfo::RemoveItem(int32_t itemId, int32_t n) {
    if (n <= 0) return;
    int32_t i = FindItem(itemId);
    if (i < 0) return;
    int32_t count = std::max(0, GetItemCountAt(i) - std::min(n, kMaxItemCount));
    ItemCounts.Set<uint8_t>(static_cast<size_t>(i), static_cast<uint8_t>(count));
    // Uses belong to the copy in use, so a removal starts the remaining ones afresh: 5 copies with
    // 2 uses become 4 with none.
    ItemUses.Set<uint8_t>(static_cast<size_t>(i), 0);
    if (count == 0) EraseItemAt(i);
}

// Counts one use and gives up a copy when the item's limit is reached. With a limit of 3, the
// first two calls store 1 and 2, and the third removes one copy and resets the count.
void TOrvgPartyInfo::UseItem(int32_t itemId) {
    int32_t i = FindItem(itemId);
    if (i < 0) return;
    const TOrvItemItem& item = DbItems->ById(itemId);
    // A limit of 0 means the item is not used up, and neither is one that invokes a skill.
    if (item.uses == 0 || item.invokesSkill) return;
    int32_t uses = GetItemUsesAt(i) + 1;
    if (uses >= item.uses) {
        RemoveItem(itemId, 1);
        return;
    }
    ItemUses.Set<uint8_t>(static_cast<size_t>(i), static_cast<uint8_t>(uses));
}

int32_t TOrvgPartyInfo::GetItemCount(int32_t itemId) const {
    int32_t i = FindItem(itemId);
    return i < 0 ? 0 : GetItemCountAt(i);
}

// Counts equipment slots, not heroes, so one hero with the item in two slots adds 2. GetItemCount
// covers the inventory alone.
int32_t TOrvgPartyInfo::CountEquipped(int32_t itemId) const {
    int32_t n = 0;
    for (int32_t i = 0; i < GetMemberCount(); ++i) {
        TOrvgPlayerItem* hero = GetMember(i);
        for (int slot = 0; slot < TOrvgPlayerItem::kSlots; ++slot)
            if (hero->GetEquipment(slot) == itemId) ++n;
    }
    return n;
}

// Returns 0 outside the list, which cannot be mistaken for an added item because AddItem refuses
// ids below 1.
int32_t TOrvgPartyInfo::GetItemIdAt(int32_t position) const {
    if (position < 0 || position >= GetItemEntryCount()) return 0;
    return ItemIds.Get<uint16_t>(static_cast<size_t>(position));
}

int32_t TOrvgPartyInfo::GetItemCountAt(int32_t position) const {
    if (position < 0 || position >= GetItemEntryCount()) return 0;
    return ItemCounts.Get<uint8_t>(static_cast<size_t>(position));
}

int32_t TOrvgPartyInfo::GetItemUsesAt(int32_t position) const {
    if (position < 0 || position >= GetItemEntryCount()) return 0;
    return ItemUses.Get<uint8_t>(static_cast<size_t>(position));
}

// Judges the item by its type and the current scene, without checking that the party holds it.
// Scene 1 goes by the menu rules, scene 2 by the battle rules, and elsewhere nothing is usable.
bool TOrvgPartyInfo::IsItemUsable(int32_t itemId) const {
    if (itemId == 0) return false;
    const TOrvItemItem& item = DbItems->ById(itemId);
    int32_t scene = CurrentSceneNumber();
    if (scene == 1) {
        // A skill that does not qualify here is no refusal yet; the item's own type still decides
        // below. The scope comparison depends on the order of the scope constants.
        if (item.invokesSkill) {
            const TOrvSkillItem& skill = DbSkills->ById(item.skillId);
            if (!skill.TargetsEnemies() && skill.scope <= TOrvSkillItem::scAllAllies) return true;
        }
        switch (item.type) {
        case TOrvItemItem::itMedicine:
        case TOrvItemItem::itSkillBook:
        case TOrvItemItem::itSeed:
            return true;
        case TOrvItemItem::itSwitch:
            return item.switchInMenu;
        case TOrvItemItem::itSpecial: {
            const TOrvSkillItem& skill = DbSkills->ById(item.skillId);
            if (skill.kind == TOrvSkillItem::skTeleport) return MenuTeleportPossible(true);
            if (skill.kind == TOrvSkillItem::skEscape) return MenuEscapePossible(true);
            if (skill.kind == TOrvSkillItem::skSwitch) return skill.switchInMenu;
            if (skill.TargetsEnemies()) return false;
            // One member who is allowed the item and able to act is enough; the search stops at
            // the first.
            bool someone = false;
            for (int32_t i = 0; i < GetMemberCount() && !someone; ++i) {
                TOrvgPlayerItem* hero = GetMember(i);
                someone = item.AllowsHero(hero->id, hero->GetJobId()) && hero->CanAct();
            }
            if (!someone) return false;
            // The skill must affect HP, SP or at least one condition to be of use here.
            if (skill.affectsHp || skill.affectsSp) return true;
            for (int i = 0; i < DbConditions->Count(); ++i)
                if (skill.GetConditionFlag(DbConditions->Items(i)->id) != 0) return true;
            return false;
        }
        default:
            return false;
        }
    }
    if (scene == 2) {
        // In battle the invoked skill is not examined, unlike in scene 1.
        if (item.invokesSkill) return true;
        switch (item.type) {
        case TOrvItemItem::itMedicine:
            return !item.onlyOutsideBattle;
        case TOrvItemItem::itSwitch:
            return item.switchInBattle;
        case TOrvItemItem::itSpecial: {
            const TOrvSkillItem& skill = DbSkills->ById(item.skillId);
            if (skill.IsNormalSkill()) return true;
            return skill.kind == TOrvSkillItem::skSwitch && skill.switchInBattle;
        }
        default:
            return false;
        }
    }
    return false;
}

// Money and timers

// A negative amount is held to the other limit as well.
void TOrvgPartyInfo::GainMoney(int32_t n) {
    Money = ClampWide(static_cast<int64_t>(Money) + n, 0, kMaxMoney);
}

void TOrvgPartyInfo::LoseMoney(int32_t n) {
    Money = ClampWide(static_cast<int64_t>(Money) - n, 0, kMaxMoney);
}

// The extra 59 frames let the full starting second be seen: 10 seconds give 659 frames, and frames
// / 60 stays 10 for the first 59 updates.
void TOrvgPartyInfo::SetTimer(bool timer2, int32_t seconds) {
    int32_t frames = ClampWide(static_cast<int64_t>(seconds) * 60 + 59, 0, kMaxTimerFrames);
    (timer2 ? Timer2Frames : Timer1Frames) = frames;
}

// Leaves the frame count alone, so a stopped timer goes on from where it was unless SetTimer is
// called.
void TOrvgPartyInfo::StartTimer(bool timer2, bool visible, bool inBattle) {
    (timer2 ? Timer2Running : Timer1Running) = true;
    (timer2 ? Timer2Visible : Timer1Visible) = visible;
    (timer2 ? Timer2InBattle : Timer1InBattle) = inBattle;
}

void TOrvgPartyInfo::StopTimer(bool timer2) {
    (timer2 ? Timer2Running : Timer1Running) = false;
    (timer2 ? Timer2Visible : Timer1Visible) = false;
    (timer2 ? Timer2InBattle : Timer1InBattle) = false;
}

// Advances each running timer by one frame; one call stands for a sixtieth of a second.
void TOrvgPartyInfo::UpdateTimers() {
    for (bool timer2 : {false, true}) {
        int32_t& frames = timer2 ? Timer2Frames : Timer1Frames;
        if (!(timer2 ? Timer2Running : Timer1Running) || frames <= 0) continue;
        --frames;
        // A remainder of 59 means the whole seconds have just dropped, as from 600 to 599, so
        // event pages are refreshed once a second and not on each frame.
        if (frames % 60 == 59 && CharacterLinks.refreshEventPages) CharacterLinks.refreshEventPages();
        // Ends the timer when the whole seconds reach 0, at 59 frames, not at frame 0; a 10-second
        // timer stops after 600 updates. The refresh above comes first and still finds it running.
        if (frames / 60 == 0) StopTimer(timer2);
    }
}

// True on turn n and then at each further interval: interval 3 with n 2 matches turns 2, 5, 8.
// Interval 0 matches turn n alone.
bool TOrvgPartyInfo::IsBattleTurn(int32_t interval, int32_t n) const {
    if (interval == 0) return BattleTurn == n;
    // x mod -1 is 0 for every x; spelled out because INT32_MIN mod -1 traps.
    if (interval == -1) return BattleTurn >= n;
    // The first test is needed because the remainder alone would also match earlier turns, such as
    // turn 1 for interval 2 and n 5.
    return BattleTurn >= n && BattleTurn % interval == n % interval;
}
