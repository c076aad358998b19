// Hero commands and the overridable system settings.
#include <algorithm>
#include <functional>

#include "database/DataBaseObj.h"
#include "database/GameRandom.h"
#include "database/OD_Item.h"
#include "database/OD_Skill.h"
#include "database/OD_System.h"
#include "interpreter/OGD_Scripter.h"
#include "interpreter/OGD_ScripterHooks.h"
#include "state/OGD_Character.h"
#include "state/OGD_Map.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_Ship.h"
#include "state/OGD_System.h"

// Carries out the event commands that change heroes, vehicle graphics and system settings.
// DispatchHeroCommand chooses by the line's code and returns false for a code it does not handle.
// Commands that may address the whole party go through ForEachTargetActor, which picks the heroes
// and calls one small function for each; arguments 0 and 1 are spent on the target there, so those
// functions read their own from 2 on. The other commands take a hero id from argument 0 or write
// to the vehicles and GameSystem. Hooks into the scenes are tested before each call, as a scene
// may not have installed them.
TOrvgScripterHooks ScripterHooks;
TOrvgBattleRequest LastBattleRequest;

namespace {

using THeroOp = std::function<void(TOrvgPlayerItem& hero, const TOrvEventScriptLine& line)>;

bool InBattle() {
    return GameSystem->sceneNumber == 2;
}

// p0 0 every party member, 1 hero p1, else the hero in variable p1; afterwards the field's game-over
// check.
void ForEachTargetActor(const TOrvEventScriptLine& line, const THeroOp& op) {
    const int32_t p0 = line.GetArg(0);
    const int32_t members = GamePartyInfo->GetMemberCount();
    // An empty party ends here when everyone is meant, which also skips the game-over check. A
    // single hero named by id or variable is still changed without any party members.
    if (members == 0 && p0 == 0) return;
    // At least one pass is made, so that a single target is reached with an empty party: 0 members
    // give 1 pass, 1 gives 1 and 4 give 4.
    const int32_t passes = std::max(0, members - 1) + 1;
    for (int32_t i = 0; i < passes; ++i) {
        if (p0 == 0) {
            if (TOrvgPlayerItem* hero = GamePartyInfo->GetMember(i)) op(*hero, line);
            continue;
        }
        const int32_t id = p0 == 1 ? line.GetArg(1) : GameSystem->GetVariable(line.GetArg(1));
        op(HeroRoster->GetById(id), line);
        // The target does not depend on i. Without this break a party of four would apply the
        // change to the same hero four times.
        break;
    }
    // Runs once after the last hero has been changed, so the check sees the finished state of the
    // party, and only in scene 0.
    if (GameSystem->sceneNumber == 0 && ScripterLinks.checkGameOver) ScripterLinks.checkGameOver();
}

// The amount of selector p and value p + 1.
int32_t Amount(const TOrvEventScriptLine& line, int p) {
    return TOrvgBaseScripter::SelectValue(line.GetArg(p), line.GetArg(p + 1));
}

// Argument 2 chooses gain (0) or loss (any other value), and arguments 3 and 4 form the amount.
// The flag in argument 5 reaches only the gain.
void ChangeExp(TOrvgPlayerItem& hero, const TOrvEventScriptLine& line) {
    if (line.GetArg(2) == 0)
        hero.GainExp(Amount(line, 3), line.GetArg(5) != 0);
    else
        hero.LoseExp(Amount(line, 3));
}

// Same argument layout as ChangeExp, with the flag in argument 5 passed only when levels rise.
void ChangeLevel(TOrvgPlayerItem& hero, const TOrvEventScriptLine& line) {
    if (line.GetArg(2) == 0)
        hero.RaiseLevel(Amount(line, 3), line.GetArg(5) != 0);
    else
        hero.LowerLevel(Amount(line, 3));
}

// Argument 3 says which parameter is meant, so the amount moves on to arguments 4 and 5.
void ChangeParameters(TOrvgPlayerItem& hero, const TOrvEventScriptLine& line) {
    if (line.GetArg(2) == 0)
        hero.AddParamBonus(line.GetArg(3), Amount(line, 4));
    else
        hero.SubtractParamBonus(line.GetArg(3), Amount(line, 4));
}

void ChangeSkills(TOrvgPlayerItem& hero, const TOrvEventScriptLine& line) {
    const int32_t skill = Amount(line, 3);
    if (line.GetArg(2) != 0) {
        // No record is looked up here, so a skill id that is no longer in the database can still
        // be taken from the hero.
        hero.ForgetSkill(skill);
        return;
    }
    // A skill without a record would break every later list of the hero's skills.
    if (DbSkills->Find(skill)) hero.LearnSkill(skill);
}

// Argument 2 equips an item (0) or empties slots (any other value). Both ways then reach the
// battle check at the end, which looks at the equipment as it stands after the change.
void ChangeEquipment(TOrvgPlayerItem& hero, const TOrvEventScriptLine& line) {
    if (line.GetArg(2) == 0) {
        const int32_t itemId = Amount(line, 3);
        const TOrvItemItem& item = DbItems->ById(itemId);
        // An item that is not equipment changes nothing and also skips the reload of the battle
        // graphics.
        if (item.type < TOrvItemItem::itWeapon || item.type > TOrvItemItem::itAccessory) return;
        int32_t slot = item.type - 1;
        // A hero with two weapons gets the new one in slot 1 if slot 0 is taken and slot 1 is
        // free. When either weapon is two-handed, or slot 1 is already filled, the item goes to
        // the slot of its type instead. A first weapon without a record counts as not two-handed.
        if (item.IsWeapon() && hero.TwoWeapons && hero.Equipment[0] != 0 && hero.Equipment[1] == 0) {
            const TOrvItemItem* first = DbItems->Find(hero.Equipment[0]);
            if (!item.IsTwoHandedWeapon() && !(first && first->IsTwoHandedWeapon())) slot = 1;
        }
        hero.Equip(slot, itemId);
    } else {
        const int32_t slot = line.GetArg(3);
        // 5 stands for all five slots, 0 to 4; values outside 0 to 5 are ignored.
        if (slot == 5) {
            for (int32_t s = 0; s < 5; ++s)
                hero.Unequip(s);
        } else if (slot >= 0 && slot < 5) {
            hero.Unequip(slot);
        }
    }
    if (!InBattle()) return;
    // Slot 1 may hold something other than a weapon, so its item is looked up before it counts. A
    // hero left without a weapon in either slot gets no reload.
    const TOrvItemItem* second = hero.Equipment[1] != 0 ? DbItems->Find(hero.Equipment[1]) : nullptr;
    if ((hero.Equipment[0] != 0 || (second && second->IsWeapon())) && ScripterHooks.reloadBattleGraphics)
        ScripterHooks.reloadBattleGraphics(hero);
}

// Losing HP uses DamageHpQuiet, unlike SimulatedAttack, and passes on the flag in argument 5;
// recovery ignores that flag.
void ChangeHp(TOrvgPlayerItem& hero, const TOrvEventScriptLine& line) {
    if (line.GetArg(2) == 0)
        hero.RecoverHp(Amount(line, 3));
    else
        hero.DamageHpQuiet(Amount(line, 3), line.GetArg(5) != 0);
}

void ChangeSp(TOrvgPlayerItem& hero, const TOrvEventScriptLine& line) {
    if (line.GetArg(2) == 0)
        hero.RecoverSp(Amount(line, 3));
    else
        hero.DamageSp(Amount(line, 3));
}

void ChangeCondition(TOrvgPlayerItem& hero, const TOrvEventScriptLine& line) {
    if (line.GetArg(2) == 0)
        hero.AddCondition(line.GetArg(3));
    else
        hero.RemoveCondition(line.GetArg(3));
}

void FullRecovery(TOrvgPlayerItem& hero, const TOrvEventScriptLine&) {
    hero.FullRecovery();
}

void SimulatedAttack(TOrvgPlayerItem& hero, const TOrvEventScriptLine& line) {
    // Arguments 3 and 4 weigh defense and spirit. With attack 100, both weights 100, defense 80
    // and spirit 80, the damage is 100 - 20 - 10 = 70. The products are formed in 64 bits so that
    // large arguments do not overflow.
    int64_t damage = static_cast<int64_t>(line.GetArg(2)) -
                     static_cast<int64_t>(line.GetArg(3)) * hero.GetDefense() / 400 -
                     static_cast<int64_t>(line.GetArg(4)) * hero.GetSpirit() / 800;
    // High defense gives 0 rather than negative damage, and the upper bound keeps the product with
    // the variance below within 64 bits.
    damage = std::clamp<int64_t>(damage, 0, INT32_MAX);
    if (const int32_t variance = line.GetArg(5); variance > 0) {
        // The spread is the variance in tenths of the damage, but at least 1. Damage 70 with
        // variance 4 gives d = 28, so Random gets 29 and 14 is taken off again. The cap of
        // INT32_MAX - 1 keeps d + 1 from overflowing.
        const int64_t d = std::clamp<int64_t>(damage * variance / 10, 1, INT32_MAX - 1);
        damage += Random(static_cast<int32_t>(d) + 1) - d / 2;
    }
    const auto value = static_cast<int32_t>(std::clamp<int64_t>(damage, INT32_MIN, INT32_MAX));
    // Stored before the hero is hit, so the variable holds the computed damage and not the HP
    // actually lost. Only the low byte of argument 6 counts as the flag.
    if ((line.GetArg(6) & 0xFF) != 0) GameSystem->SetVariable(line.GetArg(7), value);
    hero.DamageHp(value, true);
}

void ChangeJob(TOrvgPlayerItem& hero, const TOrvEventScriptLine& line) {
    hero.ChangeJob(line.GetArg(2), line.GetArg(3), line.GetArg(4), line.GetArg(5), line.GetArg(6) != 0);
}

void ChangeBattleCommands(TOrvgPlayerItem& hero, const TOrvEventScriptLine& line) {
    hero.ChangeBattleCommand(line.GetArg(2), line.GetArg(3) != 0);
}

// For commands without a target selector: argument 0 is the hero id itself, and no game-over check
// follows.
TOrvgPlayerItem& HeroOf(const TOrvEventScriptLine& line) {
    return HeroRoster->GetById(line.GetArg(0));
}

void ChangeActorGraphic(const TOrvEventScriptLine& line) {
    HeroOf(line).SetCharset(line.text, line.GetArg(1), line.GetArg(2) != 0);
    // Comes after SetCharset so that the refresh finds the new graphic.
    if (InterpreterLinks.refreshPartyGraphic) InterpreterLinks.refreshPartyGraphic();
}

void ChangeActorFace(const TOrvEventScriptLine& line) {
    TOrvgPlayerItem& hero = HeroOf(line);
    hero.SetFace(line.text, line.GetArg(1));
    // The face is loaded by party position, so the hero is searched among the members. For a hero
    // outside the party only the hero's own face setting changes.
    for (int32_t i = 0; i < GamePartyInfo->GetMemberCount(); ++i)
        if (GamePartyInfo->GetMemberId(i) == hero.id) GamePartyInfo->LoadFace(i);
}

void ChangeVehicleGraphic(const TOrvEventScriptLine& line) {
    const int32_t which = line.GetArg(0);
    // Keeps the index inside the three-entry array below; the vehicle found there may still be
    // null.
    if (which < 0 || which > 2) return;
    TOrvgShip* const vehicles[] = {Vehicle1, Vehicle2, FlyingVehicle};
    TOrvgShip* vehicle = vehicles[which];
    if (!vehicle) return;
    vehicle->SetGraphic(line.text, line.GetArg(1));
    vehicle->RefreshGraphic();
}

void ChangeSystemMusic(const TOrvEventScriptLine& line) {
    // Argument 0 chooses which music is replaced, so the music's own values are read from argument
    // 1 on. An unknown choice changes nothing.
    const TOrvMusic m = MusicOfLine(line, 1);
    switch (line.GetArg(0)) {
    case 0:
        GameSystem->SetBattleMusic(m);
        break;
    case 1:
        GameSystem->SetVictoryMusic(m);
        break;
    case 2:
        GameSystem->SetInnMusic(m);
        break;
    case 3:
        GameSystem->SetVehicle1Music(m);
        break;
    case 4:
        GameSystem->SetVehicle2Music(m);
        break;
    case 5:
        GameSystem->SetVehicle3Music(m);
        break;
    case 6:
        GameSystem->SetGameOverMusic(m);
        break;
    default:
        break;
    }
}

void ChangeSystemSound(const TOrvEventScriptLine& line) {
    const int32_t slot = line.GetArg(0);
    if (slot < 0 || slot > 11) return;
    // The command counts slots from 0 and GameSystem from 1, so 0 to 11 become 1 to 12.
    GameSystem->SetSystemSound(slot + 1, SoundOfLine(line, 1));
}

void ChangeScreenTransition(const TOrvEventScriptLine& line) {
    const int32_t which = line.GetArg(0);
    if (which < 0 || which > 5) return;
    // Shifted by one like the sound slots: 0 to 5 become 1 to 6.
    GameSystem->SetTransition(which + 1, static_cast<uint8_t>(line.GetArg(1)));
}

} // namespace

bool TOrvgBaseScripter::DispatchHeroCommand(TOrvgScriptData&, TOrvEventScriptLine& line) {
    switch (line.code) {
    case 10410:
        ForEachTargetActor(line, ChangeExp);
        return true;
    case 10420:
        ForEachTargetActor(line, ChangeLevel);
        return true;
    case 10430:
        ForEachTargetActor(line, ChangeParameters);
        return true;
    case 10440:
        ForEachTargetActor(line, ChangeSkills);
        return true;
    case 10450:
        ForEachTargetActor(line, ChangeEquipment);
        return true;
    case 10460:
        ForEachTargetActor(line, ChangeHp);
        return true;
    case 10470:
        ForEachTargetActor(line, ChangeSp);
        return true;
    case 10480:
        ForEachTargetActor(line, ChangeCondition);
        return true;
    case 10490:
        ForEachTargetActor(line, FullRecovery);
        return true;
    case 10500:
        ForEachTargetActor(line, SimulatedAttack);
        return true;
    case 1008:
        ForEachTargetActor(line, ChangeJob);
        return true;
    case 1009:
        ForEachTargetActor(line, ChangeBattleCommands);
        return true;
    case 10610:
        HeroOf(line).SetName(line.text);
        return true;
    case 10620:
        HeroOf(line).SetTitle(line.text);
        return true;
    case 10630:
        ChangeActorGraphic(line);
        return true;
    case 10640:
        ChangeActorFace(line);
        return true;
    case 10650:
        ChangeVehicleGraphic(line);
        return true;
    case 10660:
        ChangeSystemMusic(line);
        return true;
    case 10670:
        ChangeSystemSound(line);
        return true;
    case 10680:
        GameSystem->SetWindowSkin(line.text, line.GetArg(0), line.GetArg(1));
        return true;
    case 10690:
        ChangeScreenTransition(line);
        return true;
    default:
        return false;
    }
}
