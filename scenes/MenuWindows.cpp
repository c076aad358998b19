/*
 * Builds the windows of the main menu: two party lists, the teleport targets, the equipment
 * screen, a hero's status page, the party order and the closing question. Open lays out the frames
 * and sets the starting state; Update moves the windows and, on the equipment, status and order
 * screens, also acts on the buttons. The equipment and status screens hand a hero id to their side
 * boxes through owner_, so that id has to be set before the boxes open. The equipment screen tries
 * items on the hero record itself and later puts the saved set back, while the order screen
 * touches the party once the new order is confirmed.
 */
#include "scenes/MenuWindows.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "database/DataBaseObj.h"
#include "database/OD_Item.h"
#include "database/OD_Job.h"
#include "database/OD_MapTree.h"
#include "database/OD_Vocabulary.h"
#include "engine/MultiInput.h"
#include "scenes/GameScenes.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Party.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_System.h"
#include "state/OGD_Teleport.h"

namespace {

constexpr int32_t kMemberRowHeight = 58;
constexpr int32_t kMemberItemHeight = 48;
constexpr int32_t kScreenWidth = 320;

std::string Format(const char* format, int32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Two numbers at full int32_t width and a slash come to 23 characters, well within the buffer;
// snprintf would cut longer text rather than overrun it.
std::string Format2(const char* format, int32_t a, int32_t b) {
    char text[48];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// The windows below play 1 on changing hero, 2 on accepting, 3 on cancelling and 4 on a refused
// choice. Without GameSystem nothing is played.
void Sound(int n) {
    if (GameSystem) TOrvgSystem::PlaySound(GameSystem->GetSystemSound(n));
}

bool Pressed(int button) {
    return GameInput && GameInput->IsPressed(button);
}

int32_t PartySize() {
    return GamePartyInfo ? GamePartyInfo->GetMemberCount() : 0;
}

TOrvgPlayerItem* Member(int32_t position) {
    return GamePartyInfo ? GamePartyInfo->GetMember(position) : nullptr;
}

TOrvgPlayerItem* HeroById(int32_t heroId) {
    return HeroRoster ? HeroRoster->Find(heroId) : nullptr;
}

// Gives -1 when the hero is not in the party. The loop needs no null test of its own, because
// PartySize is 0 without GamePartyInfo.
int32_t PartyPosition(int32_t heroId) {
    for (int32_t i = 0; i < PartySize(); ++i)
        if (GamePartyInfo->GetMemberId(i) == heroId) return i;
    return -1;
}

// The member before (step -1) or after (step 1) the hero in party order, wrapping.
int32_t NeighbourMember(int32_t heroId, int32_t step) {
    const int32_t n = PartySize();
    if (n <= 0) return heroId;
    // A hero outside the party counts as standing at position 0.
    const int32_t p = std::max(PartyPosition(heroId), 0);
    // Adding n keeps the left operand of % from going negative: with four members, stepping back
    // from position 0 gives (0 - 1 + 4) % 4 = 3.
    return GamePartyInfo->GetMemberId((p + step + n) % n);
}

// The field is chosen by a pointer to member, so one null test serves every word; without a
// vocabulary the word is empty.
std::string Word(std::string TOrvVocabulary::*field) {
    return DbVocabulary ? DbVocabulary->*field : std::string();
}

// An id of 0, as an empty slot gives, and an unknown id both yield an empty name.
std::string ItemName(int32_t id) {
    const TOrvItemItem* item = DbItems && id > 0 ? DbItems->Find(id) : nullptr;
    return item ? item->name : std::string();
}

// At the highest reachable level dashes replace the numbers. They fill the same 15 characters as
// the two seven-digit fields, so the column keeps its width.
std::string ExperienceText(TOrvgPlayerItem& h) {
    if (h.GetLevel() >= h.GetMaxReachableLevel()) return "-------/-------";
    return Format2("%7d/%7d", h.GetExp(), h.GetExpForNextLevel());
}

// Party-row layout: one item per member, 58 pixels apart.
void LayOutMembers(TOrvWindow& w, int32_t itemWidth) {
    // Call this after Setup, since the sheet size is worked out from w.width and w.height. The
    // wide left margin leaves room for the faces, which the windows' Draw methods paint beside the
    // items.
    w.leftMargin = 64;
    w.itemWidth = itemWidth;
    w.itemHeight = kMemberItemHeight;
    w.rowHeight = kMemberRowHeight;
    // With four members the rows take 58 * 4 + 8 = 240 pixels, and the spare row makes the sheet
    // 298 high.
    w.visibleRows = w.itemCount = PartySize();
    // Member rows overrun the window's own height plus one row.
    w.contentsSheet.SetSize(w.width, std::max(w.height, kMemberRowHeight * w.visibleRows + 8) + w.rowHeight);
    w.contentsSheet.Clear();
    w.contentsSheet.Transparent = true;
}

// Shared by the equipment screen and the status page. Row i shows slot i, which lets the equipment
// screen use the list's cursor directly as the slot number. Without a hero the slot words still
// appear, with no item names.
void DrawEquipmentSlots(TOrvWindow& w, TOrvgPlayerItem* h) {
    const TOrvVocabulary* v = DbVocabulary;
    if (!v) return;
    for (int32_t i = 0; i < TOrvgPlayerItem::kSlots; ++i) {
        // A hero with two weapons holds a weapon in the shield's slot.
        const int32_t wordIndex = i == 1 && h && h->TwoWeapons ? 0 : i;
        w.DrawText(8, 8 + 16 * i, v->equipmentSlot[wordIndex], 1, true);
        if (h) w.DrawText(68, 16 * i + 8, ItemName(h->GetEquipment(i)), 0, true);
    }
}

// Callers fade out, change the hero and fade back in, so the rebuilt windows are not seen half
// drawn. Without MenuScene the change happens with no fade.
void FadeMenu(bool out) {
    if (!MenuScene) return;
    if (out)
        MenuScene->FadeOut(20);
    else
        MenuScene->FadeIn(20);
}

} // namespace

// Gives the text colour for a changed value: an attack going from 40 to 35 is drawn in colour 3,
// one going to 45 in colour 2, and an equal value in the plain colour 0.
int32_t ParameterChangeColour(int32_t newValue, int32_t oldValue) {
    if (newValue < oldValue) return 3;
    if (newValue > oldValue) return 2;
    return 0;
}

// ---- TOrvMenuStatusWindow1

void TOrvMenuStatusWindow1::Open() {
    // Closing first means that Open can be called on an open window to rebuild the rows from the
    // current party.
    Close();
    Setup(88, 0, 232, 240, false);
    LayOutMembers(*this, 160);
    const TOrvVocabulary* v = DbVocabulary;
    for (int32_t i = 0; i < itemCount; ++i) {
        TOrvgPlayerItem* h = Member(i);
        if (!h) continue;
        // Each member's block starts 58 pixels below the one before, with text lines at 8, 24 and
        // 40 inside it; the third member's name therefore lands at 116 + 8 = 124.
        const int32_t y0 = kMemberRowHeight * i;
        DrawText(64, y0 + 8, h->GetName(), 0, true);
        DrawText(152, y0 + 8, h->GetTitle(), 0, true);
        if (v) {
            DrawText(64, y0 + 24, v->levelShort, 1, true);
            DrawText(158, y0 + 24, v->hpShort, 1, true);
            DrawText(158, y0 + 40, v->spShort, 1, true);
        }
        DrawText(76, y0 + 24, Format("%2d", h->GetLevel()), 0, true);
        DrawText(106, y0 + 24, h->GetTopConditionName(), h->GetTopConditionColor(), true);
        DrawText(64, y0 + 40, ExperienceText(*h), 0, true);
        DrawText(170, y0 + 24, Format("%4d", h->Hp), h->GetHpTextColor(), true);
        DrawText(170, y0 + 40, Format("%4d", h->Sp), h->GetSpTextColor(), true);
        DrawText(194, y0 + 24, Format("/%4d", h->GetMaxHp()), 0, true);
        DrawText(194, y0 + 40, Format("/%4d", h->GetMaxSp()), 0, true);
    }
}

// The faces are not part of the contents sheet, so they are drawn again over the window on each
// call.
void TOrvMenuStatusWindow1::Draw() {
    TOrvWindow::Draw();
    if (!IsVisible() || !GamePartyInfo) return;
    for (int32_t i = 0; i < itemCount; ++i) {
        TOrvgPlayerItem* h = Member(i);
        // A hero whose Row is 1 has the face moved 8 pixels to the right, which shows the battle
        // row in the list.
        if (h) GamePartyInfo->DrawFace(i, x + (h->Row == 1 ? 12 : 4), y + kMemberRowHeight * i + 8);
    }
}

// ---- TOrvMenuStatusWindow2

void TOrvMenuStatusWindow2::Open() {
    // Opening returns to choosing one member with the cursor, whatever target mode was set before.
    // The member rows are written by Refresh, which is not called here.
    allMembers = false;
    fixedMember = -1;
    headerBoxes[0].Setup(0, 0, 136, 32, false);
    headerBoxes[1].Setup(0, 32, 136, 32, false);
    Setup(136, 0, 184, 240, false);
    LayOutMembers(*this, 112);
}

// Turns the list into a single item that spans the whole party, so the cursor frames everyone at
// once.
void TOrvMenuStatusWindow2::CoverAllMembers() {
    const int32_t n = PartySize();
    allMembers = true;
    fixedMember = -1;
    itemCount = n > 0 ? 1 : 0;
    // Four members give 58 * 3 + 48 = 222 pixels, from the top of the first row to the bottom of
    // the last. For an empty party the formula would give -10, so one row's height is the lower
    // limit.
    itemHeight = std::max(kMemberRowHeight * (n - 1) + kMemberItemHeight, kMemberItemHeight);
    topMargin = 8;
    SetCursor(0);
}

// Limits the choice to one member, with the position clamped into the party. The inner max keeps
// the upper bound from falling below 0 for an empty party, which std::clamp does not allow.
void TOrvMenuStatusWindow2::FixOnMember(int32_t position) {
    const int32_t n = PartySize();
    allMembers = false;
    fixedMember = std::clamp(position, 0, std::max(n - 1, 0));
    itemCount = n > 0 ? 1 : 0;
    itemHeight = kMemberItemHeight;
    // The one item sits on the member's row.
    topMargin = 8 + kMemberRowHeight * fixedMember;
    // The cursor is 0 here whichever member is fixed, so the member must be asked for through
    // TargetPosition, not read from the cursor.
    SetCursor(0);
}

// Gives -1 for the whole party, otherwise a party position and not a hero id.
int32_t TOrvMenuStatusWindow2::TargetPosition() const {
    if (allMembers) return -1;
    if (fixedMember >= 0) return fixedMember;
    return cursor;
}

void TOrvMenuStatusWindow2::Refresh() {
    TOrvWindow::Refresh();
    for (TOrvWindow& box : headerBoxes)
        if (box.IsVisible()) box.Refresh();
    const TOrvVocabulary* v = DbVocabulary;
    // Counts the party rather than itemCount, which drops to 1 when the whole party or one fixed
    // member is the target; the other members must still be listed.
    for (int32_t i = 0; i < PartySize(); ++i) {
        TOrvgPlayerItem* h = Member(i);
        if (!h) continue;
        const int32_t y0 = kMemberRowHeight * i;
        DrawText(64, y0 + 8, h->GetName(), 0, true);
        if (v) {
            DrawText(64, y0 + 24, v->levelShort, 1, true);
            DrawText(110, y0 + 24, v->hpShort, 1, true);
            DrawText(110, y0 + 40, v->spShort, 1, true);
        }
        DrawText(76, y0 + 24, Format("%2d", h->GetLevel()), 0, true);
        DrawText(64, y0 + 40, h->GetTopConditionName(), h->GetTopConditionColor(), true);
        DrawText(122, y0 + 24, Format("%4d", h->Hp), h->GetHpTextColor(), true);
        // Sp takes three characters where Hp takes four. At 6 pixels a character both end at 146,
        // where the maximum begins: 122 + 24 and 128 + 18.
        DrawText(128, y0 + 40, Format("%3d", h->Sp), h->GetSpTextColor(), true);
        DrawText(146, y0 + 24, Format("/%4d", h->GetMaxHp()), 0, true);
        DrawText(146, y0 + 40, Format("/%4d", h->GetMaxSp()), 0, true);
    }
    RedrawItem(cursor, true);
}

void TOrvMenuStatusWindow2::Close() {
    for (TOrvWindow& box : headerBoxes)
        box.Close();
    TOrvWindow::Close();
}

void TOrvMenuStatusWindow2::Update() {
    for (TOrvWindow& box : headerBoxes)
        box.Update();
    TOrvWindow::Update();
}

void TOrvMenuStatusWindow2::Draw() {
    for (TOrvWindow& box : headerBoxes)
        box.Draw();
    TOrvWindow::Draw();
    if (!IsVisible() || !GamePartyInfo) return;
    for (int32_t i = 0; i < PartySize(); ++i)
        GamePartyInfo->DrawFace(i, x + 8, y + kMemberRowHeight * i + 8);
}

// ---- TOrvTeleportWindow

void TOrvTeleportWindow::Open() {
    columns = 2;
    Setup(0, 160, 320, 80, false);
    // Entry 0, the escape point, is not listed.
    itemCount = GameTeleports ? std::max(GameTeleports->Count() - 1, 0) : 0;
    SetActive(true);
    // The count has to be set before this, as the entries are painted through DrawItem.
    Refresh();
}

void TOrvTeleportWindow::DrawItem(int32_t x_, int32_t y_, int32_t n) {
    // Item n is entry n + 1, matching the count above, which leaves out entry 0. An entry whose
    // map is not in the tree leaves its cell blank.
    const TOrvgTeleportItem* entry = GameTeleports ? GameTeleports->GetByIndex(n + 1) : nullptr;
    const TOrvMapTreeItem* node = entry && MapTree ? MapTree->Find(entry->mapId) : nullptr;
    if (node) DrawText(x_, y_, node->name, 0, false);
}

// ---- TOrvEquipWindow

TOrvgPlayerItem* TOrvEquipWindow::Hero() const {
    // Looked up afresh on each call, so changing heroId is enough to switch the screen and its
    // boxes to another hero. The result may be null.
    return HeroById(heroId);
}

// Gives 0, meaning no item, for a missing hero or an index outside the list; DrawItem then leaves
// the cell blank.
int32_t TOrvEquipWindow::CandidateAt(int32_t n) const {
    TOrvgPlayerItem* h = Hero();
    if (!h || n < 0 || n >= itemCount) return 0;
    return h->GetEquipChoice(slot, n);
}

void TOrvEquipWindow::Open(int32_t heroId_) {
    // Set before the boxes open, because they read the hero through owner_ while drawing
    // themselves.
    heroId = heroId_;
    columns = 2;
    slot = 0;
    lastTried = -1;
    helpWindow.SetupAndRefresh(0, 0, 320, 32, false);
    parameterBox.Open();
    slotBox.Open();
    // The slot list starts with the focus. It is set before Refresh, whose help text then
    // describes the worn item and not a candidate.
    slotBox.SetActive(true);
    Setup(0, 128, 320, 112, false);
    Refresh();
}

// Lists the choices for the current slot from the top again. A hero with fixed equipment gets an
// empty list. Callers that still need the chosen candidate must read it first, because the cursor
// goes back to 0.
void TOrvEquipWindow::Refresh() {
    topRow = 0;
    cursor = 0;
    TOrvgPlayerItem* h = Hero();
    itemCount = !h || h->FixedEquipment ? 0 : std::max(h->CountEquipChoices(slot), 0);
    TOrvWindow::Refresh();
    UpdateHelp();
}

void TOrvEquipWindow::UpdateHelp() {
    TOrvgPlayerItem* h = Hero();
    int32_t id = 0;
    // The text follows the focus: the item worn in the slot while slots are being chosen,
    // otherwise the candidate under the cursor.
    if (slotBox.active)
        id = h ? h->GetEquipment(slot) : 0;
    else
        id = CandidateAt(cursor);
    const TOrvItemItem* item = DbItems && id > 0 ? DbItems->Find(id) : nullptr;
    helpWindow.SetText(item ? item->description : std::string());
}

void TOrvEquipWindow::DrawItem(int32_t x_, int32_t y_, int32_t n) {
    const int32_t id = CandidateAt(n);
    if (id <= 0) return;
    DrawText(x_, y_, ItemName(id), 0, false);
    DrawText(x_ + 120, y_, Format(": %2d", GamePartyInfo ? GamePartyInfo->GetItemCount(id) : 0), 0, false);
}

// Restores the set that Update saved when the focus passed to the candidates; before that
// savedEquipment does not hold this hero's items.
void TOrvEquipWindow::PutSavedBack() {
    TOrvgPlayerItem* h = Hero();
    if (!h) return;
    for (int32_t i = 0; i < TOrvgPlayerItem::kSlots; ++i)
        h->SetEquipmentDirect(i, savedEquipment[i]);
}

void TOrvEquipWindow::RefreshAll() {
    Refresh();
    parameterBox.Refresh();
    slotBox.Refresh();
    slotBox.RedrawItem(slotBox.cursor, true);
}

// Works in two states: while slotBox is active the buttons choose a slot or another hero, and
// while this window is active they choose an item for that slot.
void TOrvEquipWindow::Update() {
    if (!IsVisible()) return;
    TOrvWindow::Update();
    UpdateHelp();
    slotBox.Update();
    TOrvgPlayerItem* h = Hero();
    if (!h) return;
    // A candidate is tried on by writing it straight into the hero, so the hero's own getters give
    // the new values for the parameter box. The saved set goes back first, so each trial starts
    // from what was really worn and trials do not pile up.
    if (active && cursor != lastTried) {
        lastTried = cursor;
        PutSavedBack();
        h->SetEquipmentDirect(slot, CandidateAt(cursor));
        parameterBox.DrawCandidateValues();
    }
    if (slotBox.active) {
        // Moving to another slot replaces the candidate list, since the choices depend on the
        // slot.
        if (slotBox.cursor != slot) {
            slot = std::clamp(slotBox.cursor, 0, TOrvgPlayerItem::kSlots - 1);
            Refresh();
        }
        if (Pressed(mbDecision)) {
            const TOrvItemItem* inSlot =
                DbItems && h->GetEquipment(slot) > 0 ? DbItems->Find(h->GetEquipment(slot)) : nullptr;
            // The candidates stay closed for a hero with fixed or locked equipment and for a slot
            // holding a cursed item. An empty slot has no record and so cannot be cursed.
            if (h->FixedEquipment || (inSlot && inSlot->cursed) || h->LocksEquipment()) {
                Sound(4);
                return;
            }
            Sound(2);
            // Every slot is saved before the first trial, because PutSavedBack writes them all.
            for (int32_t i = 0; i < TOrvgPlayerItem::kSlots; ++i)
                savedEquipment[i] = h->GetEquipment(i);
            slotBox.SetActive(false);
            SetActive(true);
            // No cursor equals -1, so the next Update tries on the candidate under the cursor even
            // if it has not moved.
            lastTried = -1;
        } else if (Pressed(mbCancel)) {
            Sound(3);
            Close();
        } else if ((Pressed(mbLeft) || Pressed(mbRight)) && PartySize() >= 2) {
            Sound(1);
            FadeMenu(true);
            // Left goes to the previous member and right to the next, wrapping at the ends; the
            // chosen slot is kept.
            heroId = NeighbourMember(heroId, Pressed(mbLeft) ? -1 : 1);
            RefreshAll();
            FadeMenu(false);
        }
        return;
    }
    if (!active) return;
    if (Pressed(mbDecision)) {
        Sound(2);
        // Read before RefreshAll, which puts the cursor back to 0.
        const int32_t candidate = CandidateAt(cursor);
        SetCursorVisible(false);
        slotBox.SetActive(true);
        // The trial item comes off first, so that Equip starts from the equipment the hero really
        // wore.
        PutSavedBack();
        h->Equip(slot, candidate);
        RefreshAll();
    } else if (Pressed(mbCancel)) {
        Sound(3);
        SetCursorVisible(false);
        slotBox.SetActive(true);
        // Cancelling takes the trial item off again and equips nothing.
        PutSavedBack();
        Refresh();
        parameterBox.DrawCandidateValues();
    }
}

void TOrvEquipWindow::Draw() {
    if (!IsVisible()) return;
    helpWindow.Draw();
    parameterBox.Draw();
    slotBox.Draw();
    TOrvWindow::Draw();
}

void TOrvEquipWindow::Close() {
    helpWindow.Close();
    parameterBox.Close();
    slotBox.Close();
    TOrvWindow::Close();
}

// ---- TOrvEquipSubWindow1

void TOrvEquipSubWindow1::Open() {
    Setup(0, 32, 124, 96, false);
    Refresh();
}

void TOrvEquipSubWindow1::Refresh() {
    TOrvWindow::Refresh();
    TOrvgPlayerItem* h = owner_.Hero();
    if (!h) return;
    // These are the values later trials are compared with, so Refresh must run while the hero
    // wears the real equipment. RefreshAll is called after the set is restored and the choice
    // equipped, or after a change of hero.
    attack = h->GetAttack();
    defence = h->GetDefense();
    spirit = h->GetSpirit();
    agility = h->GetAgility();
    DrawText(8, 8, h->GetName(), 0, true);
    const std::string words[4] = {Word(&TOrvVocabulary::attack), Word(&TOrvVocabulary::defence),
                                  Word(&TOrvVocabulary::spirit), Word(&TOrvVocabulary::agility)};
    const int32_t values[4] = {attack, defence, spirit, agility};
    for (int i = 0; i < 4; ++i) {
        DrawText(8, 24 + 16 * i, words[i], 1, true);
        // Four characters from 56 end at 80, where the arrow starts; its two characters end at 92,
        // the left edge of the candidate column.
        DrawText(56, 24 + 16 * i, Format("%4d", values[i]), 0, true);
        DrawText(80, 24 + 16 * i, "->", 1, true);
    }
    DrawCandidateValues();
}

void TOrvEquipSubWindow1::DrawCandidateValues() {
    if (!IsVisible()) return;
    // The whole four-digit column, so that no digit of an earlier value stays.
    const TRect column = Bounds(92, 24, 24, 64);
    // Text drawn at once sits in both the window sheet and the contents sheet, so both are
    // cleaned: the first gets its background back, the second is emptied.
    windowSheet.CopyFrom(column.Left, column.Top, column, backgroundSheet);
    contentsSheet.FillRect(column, 0);
    TOrvgPlayerItem* h = owner_.Hero();
    // The column stays blank unless a candidate is being chosen.
    if (!owner_.active || !h) return;
    // The getters already include the item being tried on. If attack was 50 and is now 58, the box
    // shows 58 in colour 2.
    const int32_t now[4] = {h->GetAttack(), h->GetDefense(), h->GetSpirit(), h->GetAgility()};
    const int32_t old[4] = {attack, defence, spirit, agility};
    for (int i = 0; i < 4; ++i)
        DrawText(92, 24 + 16 * i, Format("%4d", now[i]), ParameterChangeColour(now[i], old[i]), true);
}

// ---- TOrvEquipSubWindow2

void TOrvEquipSubWindow2::Open() {
    Setup(124, 32, 196, 96, false);
    Refresh();
}

void TOrvEquipSubWindow2::Refresh() {
    TOrvWindow::Refresh();
    DrawEquipmentSlots(*this, owner_.Hero());
}

// ---- TOrvStatusViewWindow

TOrvgPlayerItem* TOrvStatusViewWindow::Hero() const {
    return HeroById(heroId);
}

void TOrvStatusViewHpWindow::Open() {
    Setup(124, 0, 196, 64, false);
    TOrvgPlayerItem* h = owner_.Hero();
    DrawText(8, 8, Word(&TOrvVocabulary::hpLong), 1, true);
    DrawText(8, 24, Word(&TOrvVocabulary::spLong), 1, true);
    DrawText(8, 40, Word(&TOrvVocabulary::experience), 1, true);
    // Without a hero the box keeps its labels and shows no values.
    if (!h) return;
    DrawText(74, 8, Format("%4d", h->Hp), h->GetHpTextColor(), true);
    DrawText(74, 24, Format("%4d", h->Sp), h->GetSpTextColor(), true);
    DrawText(98, 8, Format("/%7d", h->GetMaxHp()), 0, true);
    DrawText(98, 24, Format("/%7d", h->GetMaxSp()), 0, true);
    // Fifteen characters from 56 end at 146, in line with the maxima above, whose eight characters
    // start at 98.
    DrawText(56, 40, ExperienceText(*h), 0, true);
}

void TOrvStatusViewAbirityWindow::Open() {
    Setup(124, 64, 196, 80, false);
    TOrvgPlayerItem* h = owner_.Hero();
    const std::string words[4] = {Word(&TOrvVocabulary::attack), Word(&TOrvVocabulary::defence),
                                  Word(&TOrvVocabulary::spirit), Word(&TOrvVocabulary::agility)};
    for (int i = 0; i < 4; ++i)
        DrawText(8, 8 + 16 * i, words[i], 1, true);
    if (!h) return;
    const int32_t values[4] = {h->GetAttack(), h->GetDefense(), h->GetSpirit(), h->GetAgility()};
    for (int i = 0; i < 4; ++i)
        DrawText(74, 8 + 16 * i, Format("%4d", values[i]), 0, true);
}

void TOrvStatusViewEquipWindow::Open() {
    Setup(124, 144, 196, 96, false);
    DrawEquipmentSlots(*this, owner_.Hero());
}

void TOrvStatusViewWindow::Open(int32_t heroId_) {
    // Must come first, since the three boxes fetch their hero through owner_ as they open.
    heroId = heroId_;
    hpBox.Open();
    abilityBox.Open();
    equipBox.Open();
    Setup(0, 0, 124, 208, false);
    Refresh();
}

void TOrvStatusViewWindow::Refresh() {
    TOrvWindow::Refresh();
    TOrvgPlayerItem* h = Hero();
    if (!h) return;
    DrawText(92, 8, h->Row == 1 ? "Back" : "Frnt", 0, true);
    DrawText(8, 56, "Name", 1, true);
    DrawText(44, 72, h->GetName(), 0, true);
    DrawText(8, 88, "Job", 1, true);
    const int32_t job = h->GetJobId();
    // A hero with no job, or one whose job has no record, keeps the heading with nothing below it.
    const TOrvJobItem* jobRecord = job > 0 && DbJobs ? DbJobs->Find(job) : nullptr;
    if (jobRecord) DrawText(44, 104, jobRecord->name, 0, true);
    DrawText(8, 120, "Degree", 1, true);
    DrawText(44, 136, h->GetTitle(), 0, true);
    DrawText(8, 152, "Condition", 1, true);
    DrawText(44, 168, h->GetTopConditionName(), h->GetTopConditionColor(), true);
    DrawText(8, 184, Word(&TOrvVocabulary::levelLong), 1, true);
    DrawText(74, 184, Format("%2d", h->GetLevel()), 0, true);
}

void TOrvStatusViewWindow::Update() {
    if (!IsVisible()) return;
    TOrvWindow::Update();
    hpBox.Update();
    abilityBox.Update();
    equipBox.Update();
    if ((Pressed(mbLeft) || Pressed(mbRight)) && PartySize() >= 2) {
        Sound(1);
        const int32_t next = NeighbourMember(heroId, Pressed(mbLeft) ? -1 : 1);
        FadeMenu(true);
        // Opening again with the new id rebuilds the page and its three boxes together.
        Open(next);
        FadeMenu(false);
    }
}

void TOrvStatusViewWindow::Draw() {
    if (!IsVisible()) return;
    TOrvWindow::Draw();
    hpBox.Draw();
    abilityBox.Draw();
    equipBox.Draw();
    // DrawFace takes a party position, not a hero id. A position of 0 or more also proves that
    // GamePartyInfo is set, since the search finds nothing without it.
    const int32_t position = PartyPosition(heroId);
    if (position >= 0) GamePartyInfo->DrawFace(position, x + 8, y + 8);
}

void TOrvStatusViewWindow::Close() {
    hpBox.Close();
    abilityBox.Close();
    equipBox.Close();
    TOrvWindow::Close();
}

// ---- TOrvSortWindow

void TOrvSortWindow::Open() {
    done = false;
    rightBox.Setup(164, 48, 88, 80, false);
    Setup(68, 48, 88, 80, false);
    ResetOrder();
}

// Starts the choice over, both on opening and after the order is rejected. oldOrder holds the
// heroes still to be placed, with 0 for a taken or unused row; newOrder holds the order so far,
// and pickedFrom the row each pick came from.
void TOrvSortWindow::ResetOrder() {
    picked = 0;
    const int32_t n = std::min(PartySize(), kMembers);
    for (int32_t i = 0; i < kMembers; ++i) {
        oldOrder[i] = i < n ? GamePartyInfo->GetMemberId(i) : 0;
        newOrder[i] = 0;
        pickedFrom[i] = 0;
    }
    itemCount = n;
    SetCursor(0);
    SetActive(true);
    DrawNames();
}

// A placed hero leaves a gap on the left and appears on the right, so the rows of the remaining
// heroes do not move under the cursor.
void TOrvSortWindow::DrawNames() {
    Refresh();
    rightBox.Refresh();
    for (int32_t i = 0; i < kMembers; ++i) {
        if (TOrvgPlayerItem* h = oldOrder[i] ? HeroById(oldOrder[i]) : nullptr)
            DrawText(8, 16 * i + 8, h->GetName(), 0, true);
        if (TOrvgPlayerItem* h = newOrder[i] ? HeroById(newOrder[i]) : nullptr)
            rightBox.DrawText(8, 16 * i + 8, h->GetName(), 0, true);
    }
    RedrawItem(cursor, true);
}

void TOrvSortWindow::Update() {
    // While the question is open it takes all the input and the lists stand still. Row 0 accepts;
    // row 1 and the cancel button both start the order over.
    if (confirmBox.IsVisible() && confirmBox.active) {
        confirmBox.Update();
        if (Pressed(mbDecision) && confirmBox.cursor == 0) {
            Sound(2);
            // Goes from the back, so a removal does not shift the positions still to be visited.
            // The heroes then join again in the picked order.
            for (int32_t i = PartySize() - 1; i >= 0; --i)
                GamePartyInfo->RemoveMember(GamePartyInfo->GetMemberId(i));
            for (int32_t id : newOrder)
                if (id > 0 && GamePartyInfo) GamePartyInfo->AddMember(id);
            // Another hero may now stand first, so the party character's graphic is renewed.
            if (PartyCharacter) PartyCharacter->RefreshGraphic();
            done = true;
        } else if (Pressed(mbDecision) || Pressed(mbCancel)) {
            Sound(3);
            confirmBox.Close();
            ResetOrder();
        }
        return;
    }
    TOrvWindow::Update();
    rightBox.Update();
    if (!active) return;
    if (Pressed(mbDecision)) {
        const int32_t c = cursor;
        // Refuses a row outside the list and a row whose hero has already been placed.
        if (c < 0 || c >= itemCount || c >= kMembers || oldOrder[c] == 0 || picked >= kMembers) {
            Sound(4);
            return;
        }
        Sound(2);
        // With heroes 3, 7 and 9, choosing row 1 makes newOrder 7, 0, 0 and oldOrder 3, 0, 9, and
        // records row 1 for undoing.
        newOrder[picked] = oldOrder[c];
        pickedFrom[picked] = c;
        oldOrder[c] = 0;
        ++picked;
        DrawNames();
        if (picked == itemCount) {
            SetCursorVisible(false);
            confirmBox.Setup(120, 144, 80, 48, false);
            confirmBox.DrawText(8, 8, "Confirm", 0, true);
            confirmBox.DrawText(8, 24, "Redo", 0, true);
            confirmBox.SetActive(true);
        }
    } else if (Pressed(mbCancel)) {
        // With nothing placed there is no step to undo, so cancel ends the screen and the party
        // stays as it was.
        if (picked == 0) {
            done = true;
            return;
        }
        Sound(3);
        --picked;
        // The last pick returns to the row it came from: in the example above, hero 7 goes back to
        // row 1.
        oldOrder[pickedFrom[picked]] = newOrder[picked];
        newOrder[picked] = 0;
        DrawNames();
    }
}

void TOrvSortWindow::Draw() {
    TOrvWindow::Draw();
    rightBox.Draw();
    confirmBox.Draw();
}

void TOrvSortWindow::Close() {
    rightBox.Close();
    confirmBox.Close();
    TOrvWindow::Close();
}

// ---- TOrvEndWindow

void TOrvEndWindow::Open() {
    const std::string question = Word(&TOrvVocabulary::endQuestion);
    const std::string yes = Word(&TOrvVocabulary::endYes), no = Word(&TOrvVocabulary::endNo);
    // Words from data may be longer than the screen is wide.
    const int32_t w1 = static_cast<int32_t>(std::min<size_t>(question.size() * 6 + 16, kScreenWidth));
    questionBox.Setup(160 - w1 / 2, 72, w1, 32, false);
    questionBox.DrawText(8, 8, question, 0, true);
    // The wider answer sets the width, so "yes" fits as well as "no" whatever their lengths, up to
    // the width of the screen.
    const int32_t w2 =
        static_cast<int32_t>(std::min<size_t>(std::max(yes.size(), no.size()) * 6 + 16, kScreenWidth));
    Setup(160 - w2 / 2, 120, w2, 48, false);
    DrawText(8, 8, yes, 0, true);
    DrawText(8, 24, no, 0, true);
    SetActive(true);
}

// Decision and cancel are not handled here; the first row is yes and the second is no.
void TOrvEndWindow::Update() {
    questionBox.Update();
    TOrvWindow::Update();
}

void TOrvEndWindow::Draw() {
    questionBox.Draw();
    TOrvWindow::Draw();
}

void TOrvEndWindow::Close() {
    questionBox.Close();
    TOrvWindow::Close();
}
