/*
 * Runs the main menu as a state machine: Update and Draw both switch on state, and each sub-screen
 * has an Open method that fades out, swaps windows and fades in, and an Update method that reads
 * keys. chosenItem and chosenSkill carry the choice from a list to the target or teleport screen,
 * and a chosenItem of 0 means that a hero casts the skill and pays SP. Uses on a target are paid
 * for only if something changed; teleport, escape and switch skills pay without that test. Leaving
 * clears opened, so the next Update opens the menu afresh.
 */
#include "scenes/OS_Menu.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "database/DataBaseObj.h"
#include "database/OD_Animation.h"
#include "database/OD_Ground.h"
#include "database/OD_Item.h"
#include "database/OD_MapTree.h"
#include "database/OD_Skill.h"
#include "database/OD_System.h"
#include "database/OD_Vocabulary.h"
#include "engine/MultiInput.h"
#include "engine/SorvikDraw.h"
#include "scenes/GameScenes.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Character.h"
#include "state/OGD_Party.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_System.h"
#include "state/OGD_Teleport.h"

// When set, this replaces TeleportToDestination in ArriveOnField. Both hooks may stay empty.
std::function<void(const TOrvgTeleportItem&)> TOrvMenuScene::TeleportHook;
std::function<void()> TOrvMenuScene::FieldSetupHook;

namespace {

enum TSound { sCursor = 1, sDecision = 2, sCancel = 3, sBuzzer = 4, sItemUsed = 12 };

void Sound(int n) {
    if (GameSystem) TOrvgSystem::PlaySound(GameSystem->GetSystemSound(n));
}

bool Pressed(int button) {
    return GameInput && GameInput->IsPressed(button);
}

// The text is cut at 31 characters, and each format passed must take exactly one int32_t.
std::string Format(const char* format, int32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Zero without party data, so the loops over members simply do not run.
int32_t PartySize() {
    return GamePartyInfo ? GamePartyInfo->GetMemberCount() : 0;
}

TOrvgPlayerItem* Member(int32_t position) {
    return GamePartyInfo ? GamePartyInfo->GetMember(position) : nullptr;
}

bool SaveAllowed() {
    return GameSystem && GameSystem->saveAllowed;
}

// Called after each switch set in this code, so that event pages are refreshed against the new
// value; without the link it does nothing.
void RefreshEventPages() {
    if (CharacterLinks.refreshEventPages) CharacterLinks.refreshEventPages();
}

int32_t Clamped(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// value x percent div 100 + add, in 64 bits and held to the 32-bit range: both come from data.
int32_t PercentOf(int32_t value, int32_t percent, int64_t add = 0) {
    // The division drops the fraction before add is applied: 30 percent of 255 plus 20 is 76 + 20
    // = 96.
    return Clamped(static_cast<int64_t>(value) * percent / 100 + add);
}

int32_t ConditionCount() {
    return DbConditions ? DbConditions->Count() : 0;
}

} // namespace

void TeleportToDestination(const TOrvgTeleportItem& d) {
    // An escape point that was never set leads nowhere.
    if (!PartyCharacter || !MapTree || d.mapId <= 0) return;
    // The party leaves its vehicle before the move, while it is still at its old place.
    PartyCharacter->LeaveVehicle();
    const TOrvMapTreeItem& node = MapTree->ById(d.mapId);
    // The id may name an area of the map tree rather than a map; the party then goes to the area's
    // parent with the same coordinates.
    PartyCharacter->MoveTo(node.IsArea() ? node.parentId : d.mapId, d.x, d.y);
    PartyCharacter->Direction = 2;
    PartyCharacter->Facing = 2;
    if (d.setSwitch && GameSystem) GameSystem->SetSwitch(d.switchId, true);
    RefreshEventPages();
}

// ---- Life cycle

int32_t TOrvMenuScene::CommandCount() const {
    // The count comes from data, so it is held between 0 and kMaxCommands before windows are sized
    // and rows are read by it.
    return DbSystem ? std::clamp(DbSystem->menuCommandCount, 0, kMaxCommands) : 0;
}

// The quit entry sits one row past the last command and has no code of its own, so that row yields
// 0, as does a missing database.
int32_t TOrvMenuScene::CommandAt(int32_t row) const {
    if (!DbSystem || row < 0 || row >= CommandCount()) return 0;
    return DbSystem->GetMenuCommand(row);
}

// The chosen ids and the saved list positions survive this; only the windows, opened and state go
// back to their starting values.
void TOrvMenuScene::Reset() {
    TOrvScene::Reset();
    commandWindow.Close();
    goldWindow.Close();
    partyWindow.Close();
    targetWindow.Close();
    itemWindow.Close();
    skillWindow.Close();
    teleportWindow.Close();
    equipWindow.Close();
    endWindow.Close();
    statusWindow.Close();
    sortWindow.Close();
    opened = false;
    state = msCommands;
}

// Presents at once instead of waiting for the next Draw, so the plain background is on screen
// between the menu and whatever follows.
void TOrvMenuScene::ClearScreen() {
    if (!GameDisplay || !GameDisplay->Board()) return;
    TSorvikBoard& board = *GameDisplay->Board();
    const TPaletteEntry c = GameSystem->SystemGraphic().GetBackColor();
    board.FillRect(Rect(0, 0, board.Width(), board.Height()), c.peRed, c.peGreen, c.peBlue);
    GameDisplay->Present();
}

void TOrvMenuScene::Open() {
    Reset();
    ClearScreen();
    state = msCommands;
    opened = true;
    // Each row takes 16 pixels, with 8 above and below. Four commands give 4 * 16 + 32 = 96: five
    // rows, counting the quit entry, and 16 pixels of margin.
    commandWindow.Setup(0, 0, 88, 16 * CommandCount() + 32, false);
    goldWindow.SetupAndRefresh(0, 208, 88, 32, false);
    partyWindow.Open();
    DrawCommands();
    // The save scene was told that it was opened from here; with the menu open again, the mark is
    // taken back.
    if (SaveFileScene && SaveFileScene->fromMenu) SaveFileScene->fromMenu = false;
    FadeIn(20);
}

// The fade runs while the menu is still on the board; only then is the screen cleared and the
// windows closed. sceneNumber ends up as 0, so a caller that wants another scene has to set it
// afterwards.
void TOrvMenuScene::Leave() {
    FadeOut(20);
    ClearScreen();
    Reset();
    GameSystem->sceneNumber = 0;
}

// The same steps as Leave with a fade argument of 4 instead of 20, used for teleport, escape and
// quitting the game.
void TOrvMenuScene::LeaveQuickly() {
    FadeOut(4);
    ClearScreen();
    Reset();
    GameSystem->sceneNumber = 0;
}

void TOrvMenuScene::DrawCommands() {
    commandWindow.Refresh();
    const TOrvVocabulary* v = DbVocabulary;
    // Colour 3 marks a command that cannot be chosen now. The conditions here match those in
    // UpdateCommands, so a change to one needs the same change in the other, or a greyed entry
    // would still open.
    const bool members = PartySize() > 0;
    const int32_t n = CommandCount();
    // Picks a vocabulary field through a member pointer and yields an empty string when no
    // vocabulary is loaded.
    auto word = [&](std::string TOrvVocabulary::*field) { return v ? v->*field : std::string(); };
    for (int32_t a = 0; a < n; ++a) {
        const int32_t y = 16 * a + 8;
        switch (CommandAt(a)) {
        case TOrvSystem::mcItem:
            commandWindow.DrawText(8, y, word(&TOrvVocabulary::menuItem), members ? 0 : 3, true);
            break;
        case TOrvSystem::mcSkill:
            commandWindow.DrawText(8, y, word(&TOrvVocabulary::menuSkill), members ? 0 : 3, true);
            break;
        case TOrvSystem::mcEquipment:
            commandWindow.DrawText(8, y, word(&TOrvVocabulary::menuEquipment), members ? 0 : 3, true);
            break;
        case TOrvSystem::mcSave:
            commandWindow.DrawText(8, y, word(&TOrvVocabulary::menuSave), SaveAllowed() ? 0 : 3, true);
            break;
        case TOrvSystem::mcStatus:
            commandWindow.DrawText(8, y, word(&TOrvVocabulary::menuStatus), members ? 0 : 3, true);
            break;
        case TOrvSystem::mcRow:
            commandWindow.DrawText(8, y, word(&TOrvVocabulary::menuRow), members ? 0 : 3, true);
            break;
        case TOrvSystem::mcOrder:
            commandWindow.DrawText(8, y, word(&TOrvVocabulary::menuOrder), PartySize() >= 2 ? 0 : 3, true);
            break;
        case TOrvSystem::mcWaitMode:
            commandWindow.DrawText(
                8, y,
                word(GameSystem->battleWaitMode ? &TOrvVocabulary::menuWaitOn : &TOrvVocabulary::menuWaitOff),
                0, true);
            break;
        default:
            break;
        }
    }
    commandWindow.DrawText(8, 16 * n + 8, word(&TOrvVocabulary::menuQuit), 0, true);
    commandWindow.SetActive(true);
}

// Closes every sub-screen window, whichever was open, so the Update methods can call it from any
// state. The command window is left alone and keeps its cursor on the command that was chosen.
void TOrvMenuScene::BackToCommands() {
    FadeOut(20);
    state = msCommands;
    targetWindow.Close();
    itemWindow.Close();
    skillWindow.Close();
    teleportWindow.Close();
    equipWindow.Close();
    endWindow.Close();
    statusWindow.Close();
    sortWindow.Close();
    partyWindow.Open();
    FadeIn(20);
}

void TOrvMenuScene::Update() {
    if (!opened) Open();
    switch (state) {
    case msCommands:
        UpdateCommands();
        break;
    case msItems:
        UpdateItems();
        break;
    case msItemTarget:
        UpdateItemTarget();
        break;
    case msSkills:
        UpdateSkills();
        break;
    case msSkillTarget:
        UpdateSkillTarget();
        break;
    case msTeleport:
        UpdateTeleport();
        break;
    case msEquip:
        UpdateEquip();
        break;
    case msEnd:
        UpdateEnd();
        break;
    case msStatus:
        UpdateStatus();
        break;
    case msOrder:
        UpdateSort();
        break;
    default:
        break;
    }
}

void TOrvMenuScene::Draw() {
    if (!opened || !GameDisplay || !GameDisplay->Board()) return;
    TSorvikBoard& board = *GameDisplay->Board();
    const TPaletteEntry c = GameSystem->SystemGraphic().GetBackColor();
    board.FillRect(Rect(0, 0, board.Width(), board.Height()), c.peRed, c.peGreen, c.peBlue);
    switch (state) {
    case msItems:
        itemWindow.Draw();
        break;
    // Both target states share one window; only its header differs, and that was drawn when the
    // state was entered.
    case msItemTarget:
    case msSkillTarget:
        targetWindow.Draw();
        break;
    case msSkills:
        skillWindow.Draw();
        break;
    case msTeleport:
        teleportWindow.Draw();
        break;
    case msEquip:
        equipWindow.Draw();
        break;
    case msEnd:
        endWindow.Draw();
        break;
    case msStatus:
        statusWindow.Draw();
        // OpenStatus has resized the gold window for this screen, so it is drawn beside the status
        // window here.
        goldWindow.Draw();
        break;
    case msOrder:
        sortWindow.Draw();
        break;
    default:
        commandWindow.Draw();
        goldWindow.Draw();
        partyWindow.Draw();
        break;
    }
}

// ---- Commands and hero choice

TOrvgPlayerItem* TOrvMenuScene::ChosenMember() const {
    return Member(partyWindow.cursor);
}

void TOrvMenuScene::UpdateCommands() {
    commandWindow.Update();
    partyWindow.Update();
    // Choosing a hero is still the msCommands state: the command window is merely inactive while
    // the party window has the keys.
    if (!commandWindow.active) {
        if (partyWindow.active) UpdateHeroChoice();
        return;
    }
    if (Pressed(mbCancel)) {
        Sound(sCancel);
        Leave();
        return;
    }
    if (!Pressed(mbDecision)) return;
    const int32_t row = commandWindow.cursor;
    // The cursor can stand one row below the commands, on the quit entry.
    if (row >= CommandCount()) {
        Sound(sDecision);
        OpenEnd();
        return;
    }
    const bool members = PartySize() > 0;
    // In this switch, break means refused and reaches the buzzer at the end, while return means
    // handled.
    switch (CommandAt(row)) {
    case TOrvSystem::mcItem:
        if (!members) break;
        Sound(sDecision);
        OpenItems();
        return;
    case TOrvSystem::mcSave:
        if (!SaveAllowed()) break;
        Sound(sDecision);
        Leave();
        if (SaveFileScene) {
            SaveFileScene->saveMode = true;
            SaveFileScene->fromMenu = true;
        }
        // This has to follow Leave, which sets sceneNumber to 0 and would otherwise undo the
        // change to the save scene.
        GameSystem->sceneNumber = 5;
        return;
    case TOrvSystem::mcOrder:
        if (PartySize() < 2) break;
        Sound(sDecision);
        OpenSort();
        return;
    case TOrvSystem::mcWaitMode:
        Sound(sDecision);
        GameSystem->battleWaitMode = !GameSystem->battleWaitMode;
        // The entry's word depends on the mode just flipped, so the list is drawn again.
        DrawCommands();
        return;
    case TOrvSystem::mcSkill:
    case TOrvSystem::mcEquipment:
    case TOrvSystem::mcStatus:
    case TOrvSystem::mcRow:
        if (!members) break;
        Sound(sDecision);
        // Hands the keys to the party window; UpdateHeroChoice reads the pending command from the
        // command window's cursor, which stays where it is.
        commandWindow.SetActive(false);
        partyWindow.SetCursor(0);
        partyWindow.SetActive(true);
        return;
    default:
        return;
    }
    Sound(sBuzzer);
}

void TOrvMenuScene::UpdateHeroChoice() {
    const bool decided = Pressed(mbDecision);
    if (!decided && !Pressed(mbCancel)) return;
    const int32_t code = CommandAt(commandWindow.cursor);
    TOrvgPlayerItem* hero = ChosenMember();
    if (decided) {
        // A refused choice leaves the party window active, so the player can pick someone else.
        // Only the skill command demands a hero who can act; the others also accept one who
        // cannot.
        if (!hero || (code == TOrvSystem::mcSkill && !hero->CanAct())) {
            Sound(sBuzzer);
            return;
        }
        Sound(sDecision);
    } else {
        Sound(sCancel);
    }
    partyWindow.SetCursorVisible(false);
    // The command window takes the keys back before a sub-screen opens, so that BackToCommands
    // later returns to the command list and not to the hero choice.
    commandWindow.SetActive(true);
    // Past this point hero is not null, as a decision without one has already returned.
    if (!decided) return;
    switch (code) {
    case TOrvSystem::mcSkill:
        OpenSkills();
        break;
    case TOrvSystem::mcEquipment:
        OpenEquip();
        break;
    case TOrvSystem::mcStatus:
        OpenStatus();
        break;
    case TOrvSystem::mcRow: {
        // At least one member stays in the front row (Row 0). With two in front, a front hero
        // moves back and a back hero comes forward; with one in front, that hero stays and anyone
        // else chosen comes forward.
        int32_t front = 0;
        for (int32_t i = 0; i < PartySize(); ++i)
            if (Member(i) && Member(i)->Row == 0) ++front;
        if (front > 1)
            hero->Row = hero->Row == 0 ? 1 : 0;
        else
            hero->Row = 0;
        hero->RequestedRow = hero->Row;
        break;
    }
    default:
        break;
    }
}

// ---- Items

const TOrvItemItem* TOrvMenuScene::ChosenItemRecord() const {
    return DbItems && chosenItem > 0 ? DbItems->Find(chosenItem) : nullptr;
}

const TOrvSkillItem* TOrvMenuScene::ChosenSkillRecord() const {
    return DbSkills && chosenSkill > 0 ? DbSkills->Find(chosenSkill) : nullptr;
}

// Such items run through UseSkill with the skill id taken from the item, instead of the medicine,
// book and seed rules.
bool TOrvMenuScene::ItemActsAsSkill() const {
    const TOrvItemItem* item = ChosenItemRecord();
    return item && (item->invokesSkill || item->type == TOrvItemItem::itSpecial);
}

bool TOrvMenuScene::ItemUsableBy(const TOrvItemItem& item, TOrvgPlayerItem& hero) {
    return item.AllowsHero(hero.id, hero.GetJobId());
}

void TOrvMenuScene::OpenItems() {
    FadeOut(20);
    state = msItems;
    itemWindow.Open(0);
    FadeIn(20);
}

void TOrvMenuScene::UpdateItems() {
    itemWindow.Update();
    if (!Pressed(mbDecision)) {
        if (Pressed(mbCancel)) {
            Sound(sCancel);
            itemWindow.Close();
            BackToCommands();
        }
        return;
    }
    const int32_t id = itemWindow.CurrentItemId();
    const TOrvItemItem* item = DbItems && id > 0 ? DbItems->Find(id) : nullptr;
    // An item that is listed but cannot be used now only sounds the buzzer, and chosenItem keeps
    // its earlier value.
    if (!item || !itemWindow.IsValidChoice(id) || !GamePartyInfo || !GamePartyInfo->IsItemUsable(id)) {
        Sound(sBuzzer);
        return;
    }
    chosenItem = id;
    Sound(sDecision);
    // An item that invokes a skill skips the switch whatever its type, and a special item breaks
    // out of it, so both arrive at the skill lookup below.
    if (!item->invokesSkill) {
        switch (item->type) {
        case TOrvItemItem::itMedicine:
        case TOrvItemItem::itSkillBook:
        case TOrvItemItem::itSeed:
            OpenItemTarget();
            return;
        case TOrvItemItem::itSwitch:
            // A switch item needs no target: it is used up at once and the menu closes.
            GamePartyInfo->UseItem(id);
            GameSystem->SetSwitch(item->switchId, true);
            RefreshEventPages();
            Leave();
            return;
        case TOrvItemItem::itSpecial:
            break;
        default:
            return;
        }
    }
    chosenSkill = item->skillId;
    const TOrvSkillItem* skill = ChosenSkillRecord();
    if (!skill) return;
    // A normal skill needs a target screen under the item's name; the other kinds go the way of a
    // cast skill, where chosenItem makes PaySkill use up the item instead of SP.
    if (skill->IsNormalSkill())
        OpenItemTarget();
    else
        UseSkillFromMenu();
}

void TOrvMenuScene::OpenItemTarget() {
    FadeOut(20);
    state = msItemTarget;
    // Saved before Close so that ReturnToItems can put the list back where the player left it.
    itemTopRow = itemWindow.topRow;
    itemCursor = itemWindow.cursor;
    itemWindow.Close();
    targetWindow.Open();
    const TOrvItemItem* item = ChosenItemRecord();
    const TOrvSkillItem* skill = ItemActsAsSkill() ? ChosenSkillRecord() : nullptr;
    // A medicine with target 1 or a skill for all allies covers the whole party, and a skill on
    // its user is fixed to one member; otherwise the player moves the cursor freely.
    if ((item && item->type == TOrvItemItem::itMedicine && item->medicineTarget == 1) ||
        (skill && skill->scope == TOrvSkillItem::scAllAllies))
        targetWindow.CoverAllMembers();
    else if (skill && skill->scope == TOrvSkillItem::scUser)
        targetWindow.FixOnMember(partyWindow.cursor);
    DrawItemTargetHeader();
    FadeIn(20);
}

void TOrvMenuScene::DrawItemTargetHeader() {
    targetWindow.Refresh();
    const TOrvItemItem* item = ChosenItemRecord();
    TOrvWindow* boxes = targetWindow.headerBoxes;
    if (item) boxes[0].DrawText(8, 8, item->name, 0, true);
    boxes[1].DrawText(8, 8, DbVocabulary ? DbVocabulary->possessed : std::string(), 1, true);
    // Called again after each successful use, so the number shown follows the stock down.
    const int32_t held = GamePartyInfo ? GamePartyInfo->GetItemCount(chosenItem) : 0;
    boxes[1].DrawText(116, 8, Format("%2d", held), 0, true);
    targetWindow.SetActive(true);
}

void TOrvMenuScene::UpdateItemTarget() {
    targetWindow.Update();
    if (Pressed(mbDecision)) {
        UseItem();
    } else if (Pressed(mbCancel)) {
        Sound(sCancel);
        ReturnToItems();
    }
}

void TOrvMenuScene::ReturnToItems() {
    FadeOut(20);
    state = msItems;
    targetWindow.Close();
    itemWindow.Open(0);
    // An empty list has no row to put the cursor on, so it gets neither its old position nor the
    // keys.
    if (itemWindow.itemCount > 0) {
        itemWindow.SetTopRow(itemTopRow);
        itemWindow.SetCursor(itemCursor);
        itemWindow.SetActive(true);
    }
    itemWindow.UpdateHelp();
    FadeIn(20);
}

void TOrvMenuScene::UseItem() {
    const TOrvItemItem* item = ChosenItemRecord();
    // The target screen stays open after a use, so the stock can run out while it is shown; the
    // next press then ends here.
    if (!item || !GamePartyInfo || GamePartyInfo->GetItemCount(chosenItem) <= 0) {
        Sound(sBuzzer);
        return;
    }
    if (ItemActsAsSkill()) {
        UseSkill();
        return;
    }
    bool changed = false;
    const int32_t position = targetWindow.TargetPosition();
    TOrvgPlayerItem* target = Member(position);
    switch (item->type) {
    case TOrvItemItem::itMedicine:
        // A negative position also means the whole party. ApplyItemToHero stands on the left of
        // the || so that it still runs for later members once one of them has changed.
        if (item->medicineTarget == 1 || position < 0) {
            for (int32_t i = 0; i < PartySize(); ++i)
                if (TOrvgPlayerItem* h = Member(i)) changed = ApplyItemToHero(*h) || changed;
        } else if (target) {
            changed = ApplyItemToHero(*target);
        }
        break;
    case TOrvItemItem::itSkillBook:
        // A hero with 0 HP, one the item does not allow, or one who knows the skill already leaves
        // changed false, so the book is kept.
        if (target && ItemUsableBy(*item, *target) && target->Hp > 0 && !target->HasSkill(item->skillId)) {
            target->LearnSkill(item->skillId);
            changed = true;
        }
        break;
    case TOrvItemItem::itSeed:
        if (target && ItemUsableBy(*item, *target) && target->Hp > 0) {
            // A seed counts as used even if each of its raises is 0, because changed is set
            // without looking at them.
            for (int k = 0; k < TOrvItemItem::kParameters; ++k)
                target->AddParamBonus(k, item->seedRaise[k]);
            changed = true;
        }
        break;
    default:
        break;
    }
    // Nothing is used up when no member was affected, for example a pure HP medicine on a hero at
    // full HP.
    if (!changed) {
        Sound(sBuzzer);
        return;
    }
    Sound(sItemUsed);
    GamePartyInfo->UseItem(chosenItem);
    DrawItemTargetHeader();
}

bool TOrvMenuScene::ApplyItemToHero(TOrvgPlayerItem& h) {
    const TOrvItemItem* item = ChosenItemRecord();
    if (!item || !ItemUsableBy(*item, h)) return false;
    // Medicine for the knocked out does nothing to a hero who still has HP.
    if (item->onlyKnockedOut && h.Hp != 0) return false;
    // Noted before any healing, since the test after the condition loop needs to know whether the
    // hero started at 0 HP.
    const bool wasDead = h.Hp == 0;
    bool changed = false;
    // With 250 maximum HP, 20 percent and 30 points this is 50 + 30 = 80.
    const int32_t hpAmount = PercentOf(h.GetMaxHp(), item->hpPercent, item->hpAmount);
    if (item->hpPercent > 0 || item->hpAmount > 0) changed = h.RecoverHp(hpAmount) > 0 || changed;
    if (item->spPercent > 0 || item->spAmount > 0)
        changed = h.RecoverSp(PercentOf(h.GetMaxSp(), item->spPercent, item->spAmount)) > 0 || changed;
    for (int32_t n = 1; n <= ConditionCount(); ++n) {
        if (item->GetConditionFlag(n) == 0 || !h.HasCondition(n)) continue;
        h.RemoveCondition(n);
        // Equipment may keep a condition on its wearer.
        changed = !h.HasCondition(n) || changed;
    }
    // A hero who rose from 0 HP gets the amount less one on top: 80 gives a further 79, while an
    // amount of 0 gives 0 and not -1.
    if (wasDead && h.Hp > 0) h.RecoverHp(Clamped(std::max<int64_t>(0, int64_t{hpAmount} - 1)));
    return changed;
}

// ---- Skills

void TOrvMenuScene::OpenSkills() {
    FadeOut(20);
    state = msSkills;
    TOrvgPlayerItem* hero = ChosenMember();
    skillWindow.Open(hero ? hero->id : 0, -1);
    FadeIn(20);
}

void TOrvMenuScene::UpdateSkills() {
    skillWindow.Update();
    if (!Pressed(mbDecision)) {
        if (Pressed(mbCancel)) {
            Sound(sCancel);
            skillWindow.Close();
            BackToCommands();
        }
        return;
    }
    const int32_t id = skillWindow.CurrentSkillId();
    TOrvgPlayerItem* hero = ChosenMember();
    // Checked against the hero on each choice, so a skill that is listed but cannot be used now is
    // refused.
    if (id <= 0 || !hero || !DbSkills || !DbSkills->Find(id) || !hero->CanUseSkill(id)) {
        Sound(sBuzzer);
        return;
    }
    // Clearing chosenItem marks the skill as cast by the hero; an id left from an earlier item
    // would make PaySkill and UseSkill take that item instead of SP.
    chosenItem = 0;
    chosenSkill = id;
    Sound(sDecision);
    UseSkillFromMenu();
}

void TOrvMenuScene::UseSkillFromMenu() {
    const TOrvSkillItem* skill = ChosenSkillRecord();
    if (!skill) return;
    switch (skill->kind) {
    case TOrvSkillItem::skTeleport:
        // Nothing is paid yet: the player may still cancel, and UpdateTeleport pays once a
        // destination is decided.
        OpenTeleport();
        break;
    case TOrvSkillItem::skEscape:
        // Paid first, because PaySkill finds the caster through the party window's cursor and
        // LeaveQuickly closes that window.
        PaySkill();
        LeaveQuickly();
        ArriveOnField(GameTeleports ? GameTeleports->GetEscapePoint() : nullptr);
        break;
    case TOrvSkillItem::skSwitch:
        PaySkill();
        GameSystem->SetSwitch(skill->switchId, true);
        RefreshEventPages();
        Leave();
        break;
    default:
        OpenSkillTarget();
        break;
    }
}

void TOrvMenuScene::PaySkill() {
    const TOrvSkillItem* skill = ChosenSkillRecord();
    if (!skill) return;
    TOrvgSystem::PlaySound(skill->sound);
    // An item pays with one use of itself and costs no SP; otherwise the chosen hero pays the
    // skill's cost.
    if (chosenItem > 0) {
        if (GamePartyInfo) GamePartyInfo->UseItem(chosenItem);
    } else if (TOrvgPlayerItem* hero = ChosenMember()) {
        hero->DamageSp(TOrvgUnitItem::GetSkillSpCost(*hero, *skill));
    }
}

// Runs after the menu has been left. A null destination skips the move, but the field is still set
// up and faded in, so the screen does not stay dark.
void TOrvMenuScene::ArriveOnField(const TOrvgTeleportItem* destination) {
    if (destination && TeleportHook)
        TeleportHook(*destination);
    else if (destination)
        TeleportToDestination(*destination);
    if (FieldSetupHook) FieldSetupHook();
    if (FieldScene) FieldScene->FadeIn(2);
}

void TOrvMenuScene::OpenSkillTarget() {
    FadeOut(20);
    state = msSkillTarget;
    // Saved before the window closes, for ReturnToSkills.
    skillTopRow = skillWindow.topRow;
    skillCursor = skillWindow.cursor;
    skillWindow.Close();
    targetWindow.Open();
    const TOrvSkillItem* skill = ChosenSkillRecord();
    if (skill && skill->scope == TOrvSkillItem::scAllAllies)
        targetWindow.CoverAllMembers();
    else if (skill && skill->scope == TOrvSkillItem::scUser)
        targetWindow.FixOnMember(partyWindow.cursor);
    DrawSkillTargetHeader();
    FadeIn(20);
}

void TOrvMenuScene::DrawSkillTargetHeader() {
    // Refreshed so that the members' points and the cost show what the last use left.
    targetWindow.Refresh();
    const TOrvSkillItem* skill = ChosenSkillRecord();
    TOrvWindow* boxes = targetWindow.headerBoxes;
    boxes[1].DrawText(8, 8, DbVocabulary ? DbVocabulary->spCost : std::string(), 1, true);
    if (skill) {
        boxes[0].DrawText(8, 8, skill->name, 0, true);
        // Cost kind 0 is a fixed number; otherwise it is a share of the hero's maximum SP, so 15
        // percent of 240 shows 36. From 100 percent up, the number gets three places and starts 6
        // pixels further left.
        if (skill->costKind == 0) {
            boxes[1].DrawText(110, 8, Format("%3d", skill->cost), 0, true);
        } else {
            TOrvgPlayerItem* hero = ChosenMember();
            const int32_t amount = PercentOf(hero ? hero->GetMaxSp() : 0, skill->costPercent);
            if (skill->costPercent < 100)
                boxes[1].DrawText(110, 8, Format("%2d", amount), 0, true);
            else
                boxes[1].DrawText(104, 8, Format("%3d", amount), 0, true);
        }
    }
    targetWindow.SetActive(true);
}

void TOrvMenuScene::UpdateSkillTarget() {
    targetWindow.Update();
    if (Pressed(mbDecision)) {
        UseSkill();
    } else if (Pressed(mbCancel)) {
        Sound(sCancel);
        ReturnToSkills();
    }
}

void TOrvMenuScene::ReturnToSkills() {
    FadeOut(20);
    state = msSkills;
    targetWindow.Close();
    TOrvgPlayerItem* hero = ChosenMember();
    skillWindow.Open(hero ? hero->id : 0, -1);
    // As with the items, the saved position and the keys are given only to a list that has
    // entries.
    if (skillWindow.itemCount > 0) {
        skillWindow.SetTopRow(skillTopRow);
        skillWindow.SetCursor(skillCursor);
        skillWindow.SetActive(true);
    }
    skillWindow.UpdateHelp();
    FadeIn(20);
}

void TOrvMenuScene::UseSkill() {
    const TOrvSkillItem* skill = ChosenSkillRecord();
    if (!skill) {
        Sound(sBuzzer);
        return;
    }
    TOrvgPlayerItem* user = nullptr;
    // An item has no caster of its own, so the highest-level member who may use it and can act
    // stands in. The comparison is strict, so the first wins a tie: levels 12, 15 and 15 pick the
    // second member.
    if (const TOrvItemItem* item = ChosenItemRecord()) {
        for (int32_t i = 0; i < PartySize(); ++i) {
            TOrvgPlayerItem* h = Member(i);
            if (h && ItemUsableBy(*item, *h) && h->CanAct() && (!user || h->GetLevel() > user->GetLevel()))
                user = h;
        }
    } else {
        user = ChosenMember();
        // Tested again at each use, because the target screen stays open and the previous cast may
        // have spent the SP this one needs.
        if (user && !user->CanUseSkill(chosenSkill)) user = nullptr;
    }
    if (!user) {
        Sound(sBuzzer);
        return;
    }
    bool changed = false;
    switch (skill->scope) {
    case TOrvSkillItem::scUser:
        changed = ApplySkillToHero(*user, *user);
        break;
    case TOrvSkillItem::scOneAlly:
        if (TOrvgPlayerItem* t = Member(targetWindow.TargetPosition())) changed = ApplySkillToHero(*user, *t);
        break;
    case TOrvSkillItem::scAllAllies:
        for (int32_t i = 0; i < PartySize(); ++i)
            if (TOrvgPlayerItem* t = Member(i)) changed = ApplySkillToHero(*user, *t) || changed;
        break;
    // A scope outside these three affects nobody here, so it ends at the buzzer and costs nothing.
    default:
        break;
    }
    if (!changed) {
        Sound(sBuzzer);
        return;
    }
    if (const TOrvAnimationItem* animation =
            DbAnimations ? DbAnimations->Find(skill->animationId) : nullptr) {
        // The menu does not play the animation itself, only the first of its timing sounds that is
        // not marked (OFF).
        for (int32_t i = 0; i < animation->timings.Count(); ++i) {
            const TOrvAnimationTimingItem* timing = animation->timings.Items(i);
            if (timing && timing->sound.fileName != "(OFF)") {
                TOrvgSystem::PlaySound(timing->sound);
                break;
            }
        }
    }
    // Reached only after an effect took hold. The header is redrawn at once with the remaining
    // stock or SP.
    if (chosenItem > 0) {
        GamePartyInfo->UseItem(chosenItem);
        DrawItemTargetHeader();
    } else {
        user->DamageSp(TOrvgUnitItem::GetSkillSpCost(*user, *skill));
        DrawSkillTargetHeader();
    }
}

bool TOrvMenuScene::ApplySkillToHero(TOrvgPlayerItem& u, TOrvgPlayerItem& t) {
    const TOrvSkillItem* skill = ChosenSkillRecord();
    if (!skill) return false;
    // Computed once and used for both HP and SP, so a skill that affects both restores the same
    // amount of each.
    const int32_t a = TOrvgUnitItem::CalcSkillEffect(*skill, u, t);
    const bool wasDead = t.Hp == 0;
    bool changed = false;
    if (skill->affectsHp) changed = t.RecoverHp(a) > 0 || changed;
    if (skill->affectsSp) changed = t.RecoverSp(a) > 0 || changed;
    for (int32_t n = 1; n <= ConditionCount(); ++n) {
        if (skill->GetConditionFlag(n) == 0) continue;
        // Direction 0 removes the flagged conditions and 1 inflicts them. Each is checked again
        // afterwards, and one that did not actually change does not count as an effect.
        if (skill->conditionDirection == 0 && t.HasCondition(n)) {
            t.RemoveCondition(n);
            if (t.HasCondition(n)) continue;
            changed = true;
            // For a target raised from 0 HP, a skill that affects HP adds its effect less one.
            // Otherwise the effect is read as a percentage of maximum HP: 30 with a maximum of 200
            // gives 60 - 1 = 59.
            if (wasDead && t.Hp > 0)
                t.RecoverHp(skill->affectsHp ? Clamped(int64_t{a} - 1) : PercentOf(t.GetMaxHp(), a, -1));
        } else if (skill->conditionDirection == 1 && !t.HasCondition(n)) {
            t.AddCondition(n);
            changed = t.HasCondition(n) || changed;
        }
    }
    return changed;
}

// ---- Teleport

void TOrvMenuScene::OpenTeleport() {
    FadeOut(20);
    // The player comes from either the item or the skill list; the visible one has its position
    // saved before both are closed, so that cancelling can return to it.
    if (itemWindow.IsVisible()) {
        itemTopRow = itemWindow.topRow;
        itemCursor = itemWindow.cursor;
    }
    if (skillWindow.IsVisible()) {
        skillTopRow = skillWindow.topRow;
        skillCursor = skillWindow.cursor;
    }
    itemWindow.Close();
    skillWindow.Close();
    state = msTeleport;
    teleportWindow.Open();
    FadeIn(20);
}

void TOrvMenuScene::UpdateTeleport() {
    teleportWindow.Update();
    if (Pressed(mbDecision)) {
        // Destinations are counted from 1 and the cursor from 0, hence the + 1.
        const TOrvgTeleportItem* destination =
            GameTeleports ? GameTeleports->GetByIndex(teleportWindow.cursor + 1) : nullptr;
        if (!destination || teleportWindow.itemCount <= 0) {
            Sound(sBuzzer);
            return;
        }
        // The order matters: pay while the caster can still be read from the party window, leave
        // the menu, then move the party.
        PaySkill();
        LeaveQuickly();
        ArriveOnField(destination);
    } else if (Pressed(mbCancel)) {
        Sound(sCancel);
        teleportWindow.Close();
        // chosenItem tells which list opened this screen.
        if (chosenItem > 0)
            ReturnToItems();
        else
            ReturnToSkills();
    }
}

// ---- Equipment, quitting, status and order

void TOrvMenuScene::OpenEquip() {
    FadeOut(20);
    state = msEquip;
    TOrvgPlayerItem* hero = ChosenMember();
    equipWindow.Open(hero ? hero->id : 0);
    FadeIn(20);
}

void TOrvMenuScene::UpdateEquip() {
    equipWindow.Update();
    // The equipment window handles its own keys; its closing itself is the signal to go back.
    if (!equipWindow.IsVisible()) BackToCommands();
}

void TOrvMenuScene::OpenEnd() {
    FadeOut(20);
    state = msEnd;
    endWindow.Open();
    FadeIn(20);
}

void TOrvMenuScene::UpdateEnd() {
    endWindow.Update();
    // Row 0 confirms quitting; a decision on another row goes back just as cancel does.
    if (Pressed(mbDecision) && endWindow.cursor == 0) {
        Sound(sDecision);
        GameSystem->FadeOutMusic(400);
        // The menu is closed and reset before the display is, so no window or open state is left
        // over for the next time.
        LeaveQuickly();
        GameDisplay->Reset();
    } else if (Pressed(mbDecision)) {
        Sound(sDecision);
        BackToCommands();
    } else if (Pressed(mbCancel)) {
        Sound(sCancel);
        BackToCommands();
    }
}

void TOrvMenuScene::OpenStatus() {
    FadeOut(20);
    state = msStatus;
    TOrvgPlayerItem* hero = ChosenMember();
    statusWindow.Open(hero ? hero->id : 0);
    // Widened from 88 to 124 pixels for the status screen; UpdateStatus has to set the old width
    // again, or the command screen would show the wide box.
    goldWindow.SetupAndRefresh(0, 208, 124, 32, false);
    FadeIn(20);
}

void TOrvMenuScene::UpdateStatus() {
    statusWindow.Update();
    if (!Pressed(mbCancel)) return;
    Sound(sCancel);
    statusWindow.Close();
    goldWindow.SetupAndRefresh(0, 208, 88, 32, false);
    BackToCommands();
}

void TOrvMenuScene::OpenSort() {
    FadeOut(20);
    state = msOrder;
    sortWindow.Open();
    FadeIn(20);
}

void TOrvMenuScene::UpdateSort() {
    sortWindow.Update();
    if (!sortWindow.done) return;
    // The party window is closed so that BackToCommands opens it afresh after the order screen.
    partyWindow.Close();
    sortWindow.Close();
    BackToCommands();
}
