// Switches, variables, timers, money, items and party members.
#include "interpreter/OGD_Scripter.h"

#include <algorithm>
#include <limits>

#include "database/DataBaseObj.h"
#include "database/GameRandom.h"
#include "database/OD_Item.h"
#include "engine/Cantrel.h"
#include "interpreter/OGD_ScripterHooks.h"
#include "state/OGD_Character.h"
#include "state/OGD_Map.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_System.h"
#include "state/OGD_Unit.h"

namespace {

// CommandControlVariables cuts each result to this limit on both sides of zero. It is 64 bits wide
// to match the type the sums are done in.
constexpr int64_t kVariableLimit = 9999999;

// Commands call this once, after all their changes, and not for each id they touch.
void RefreshEventPages() {
    if (CharacterLinks.refreshEventPages) CharacterLinks.refreshEventPages();
}

// The ids a switch or variable command works on. A range is cut to minId..maxId, so that one from data
// cannot run for billions of ids that are ignored anyway; a single id is kept as it is.
struct TIdRange {
    // The defaults, 1 to 0, are an empty range, so an unknown mode makes the callers' loops run
    // zero times. The 64-bit bounds let a loop step past the largest 32-bit id and end.
    int64_t first = 1;
    int64_t last = 0;
};

TIdRange TargetRange(const TOrvEventScriptLine& line, int32_t minId, int32_t maxId) {
    TIdRange r;
    switch (line.GetArg(0)) {
    case 0:
        r.first = r.last = line.GetArg(1);
        return r;
    case 1:
        // With a minId of 1, the range 0 to 5 becomes 1 to 5. A reversed range such as 9 to 5
        // keeps first above last and so touches nothing.
        r.first = std::max(line.GetArg(1), minId);
        r.last = std::min(line.GetArg(2), maxId);
        return r;
    case 2:
        // The id is read from a variable: if argument 1 is 7 and variable 7 holds 12, the command
        // works on id 12.
        r.first = r.last = GameSystem->GetVariable(line.GetArg(1));
        return r;
    default:
        return r;
    }
}

// A uniform whole number from lo to hi, both included, for any two 32-bit bounds.
int32_t RandomBetween(int32_t a, int32_t b) {
    // The bounds may come in either order: 5 and -2 give lo -2, hi 5 and a span of 8. The widest
    // pair has a span of 2 to the power 32, hence the 64-bit types.
    const int64_t lo = std::min(a, b), hi = std::max(a, b);
    const int64_t span = hi - lo + 1;
    if (span <= std::numeric_limits<int32_t>::max())
        return static_cast<int32_t>(lo + Random(static_cast<int32_t>(span)));
    // The span no longer fits Random's 32-bit argument, so two 16-bit draws are joined into one
    // number from 0 to 4294967295, enough for the widest span.
    const int64_t wide = static_cast<int64_t>(Random(65536)) << 16 | Random(65536);
    return static_cast<int32_t>(lo + wide % span);
}

int32_t HeroValue(int32_t heroId, int32_t attribute) {
    TOrvgPlayerItem& hero = HeroRoster->GetById(heroId);
    switch (attribute) {
    case 0:
        return hero.GetLevel();
    case 1:
        return hero.GetExp();
    case 2:
        return hero.Hp;
    case 3:
        return hero.Sp;
    case 4:
        return hero.GetMaxHp();
    case 5:
        return hero.GetMaxSp();
    case 6:
        return hero.GetAttack();
    case 7:
        return hero.GetDefense();
    case 8:
        return hero.GetSpirit();
    case 9:
        return hero.GetAgility();
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
        // Attributes 10 to 14 are the equipment slots 0 to 4, so 12 reads slot 2.
        return hero.GetEquipment(attribute - 10);
    default:
        return 0;
    }
}

// Gives the direction as the digit at that place on a numeric keypad: 8 up, 6 right, 2 down, 4
// left. An unknown facing gives 0.
int32_t KeypadFacing(int32_t facing) {
    switch (facing) {
    case 0:
        return 8;
    case 1:
        return 6;
    case 2:
        return 2;
    case 3:
        return 4;
    default:
        return 0;
    }
}

int32_t OtherValue(int32_t selector) {
    switch (selector) {
    case 0:
        return GamePartyInfo->Money;
    case 1:
        return GamePartyInfo->GetTimer1Seconds();
    case 2:
        return GamePartyInfo->GetMemberCount();
    case 3:
        return GameSystem->saveCount;
    case 4:
        return GamePartyInfo->Battles;
    case 5:
        return GamePartyInfo->Victories;
    case 6:
        return GamePartyInfo->Defeats;
    case 7:
        return GamePartyInfo->Escapes;
    case 8:
        return CantrelGetMidiTick();
    case 9:
        return GamePartyInfo->GetTimer2Seconds();
    default:
        return 0;
    }
}

// The attribute numbers are not those of HeroValue: there is no level or experience, so 2 is the
// maximum HP here but the current HP there. With no hook set the enemy is null and takes the same
// path through CheckedItem as a missing one.
int32_t EnemyValue(int32_t index, int32_t attribute) {
    TOrvgUnitItem* enemy = ScripterLinks.enemyAt ? ScripterLinks.enemyAt(index) : nullptr;
    TOrvgUnitItem& e = CheckedItem(enemy, msg::MonsterMissing);
    switch (attribute) {
    case 0:
        return e.Hp;
    case 1:
        return e.Sp;
    case 2:
        return e.GetMaxHp();
    case 3:
        return e.GetMaxSp();
    case 4:
        return e.GetAttack();
    case 5:
        return e.GetDefense();
    case 6:
        return e.GetSpirit();
    case 7:
        return e.GetAgility();
    default:
        return 0;
    }
}

} // namespace

// Argument 4 selects the source of the operand, and arguments 5 and 6 mean something different for
// each source. Unknown sources and attributes give 0. The frame is needed only to look up a
// character.
int32_t TOrvgBaseScripter::VariableOperand(const TOrvgScriptData& frame, const TOrvEventScriptLine& line) {
    const int32_t p5 = line.GetArg(5), p6 = line.GetArg(6);
    switch (line.GetArg(4)) {
    case 0:
        return p5;
    case 1:
        return GameSystem->GetVariable(p5);
    case 2:
        // Two steps of lookup: if argument 5 is 3 and variable 3 holds 8, the operand is the value
        // of variable 8.
        return GameSystem->GetVariable(GameSystem->GetVariable(p5));
    case 3:
        return RandomBetween(p5, p6);
    case 4:
        if (p6 == 0) return GamePartyInfo->GetItemCount(p5);
        if (p6 == 1) return GamePartyInfo->CountEquipped(p5);
        return 0;
    case 5:
        return HeroValue(p5, p6);
    case 6: {
        TOrvgCharacter& c = FindCharacter(p5, frame);
        switch (p6) {
        case 0:
            return c.MapId;
        case 1:
            return c.X;
        case 2:
            return c.Y;
        case 3:
            return KeypadFacing(c.Facing);
        case 4:
            return c.GetScreenX();
        case 5:
            return c.GetScreenY();
        default:
            return 0;
        }
    }
    case 7:
        return OtherValue(p5);
    case 8:
        return EnemyValue(p5, p6);
    default:
        return 0;
    }
}

void TOrvgBaseScripter::CommandControlSwitches(TOrvgScriptData&, TOrvEventScriptLine& line) {
    const TIdRange r = TargetRange(line, 1, TOrvgSystem::kMaxSwitchId);
    const int32_t op = line.GetArg(3);
    // 0 turns the switches on, 1 turns them off and 2 flips each one. Another operation changes
    // none, though the event pages are still refreshed.
    if (op >= 0 && op <= 2)
        for (int64_t i = r.first; i <= r.last; ++i) {
            const auto id = static_cast<int32_t>(i);
            GameSystem->SetSwitch(id, op == 0 ? true : op == 1 ? false : !GameSystem->GetSwitch(id));
        }
    RefreshEventPages();
}

void TOrvgBaseScripter::CommandControlVariables(TOrvgScriptData& frame, TOrvEventScriptLine& line) {
    // Ids outside the kept ones store nothing, but their operand is still worked out: a random one takes
    // its draw.
    const TIdRange r = TargetRange(line, -TOrvgSystem::kMaxVariableId, TOrvgSystem::kMaxVariableId);
    const int32_t op = line.GetArg(3);
    for (int64_t i = r.first; i <= r.last; ++i) {
        const auto id = static_cast<int32_t>(i);
        // Worked out again for each id, so each gets its own random number and sees what earlier
        // rounds stored. Adding variable 1 to variables 1 to 3, all holding 1, gives 2, 3 and 3.
        // Moving this out of the loop would change such scripts.
        int64_t v = VariableOperand(frame, line);
        // Only division and remainder are above 3. A zero divisor counts as 1, so 7 / 0 gives 7
        // and 7 % 0 gives 0 instead of stopping the program.
        if (op > 3 && v == 0) v = 1;
        const int64_t x = GameSystem->GetVariable(id);
        // Held in 64 bits because the product of two 32-bit values may not fit in 32. An unknown
        // operation leaves x, which is then written back within the limit.
        int64_t result = x;
        switch (op) {
        case 0:
            result = v;
            break;
        case 1:
            result = x + v;
            break;
        case 2:
            result = x - v;
            break;
        case 3:
            result = x * v;
            break;
        case 4:
            // Rounds toward zero, and the remainder below takes the sign of x: -7 / 2 is -3 and -7
            // % 2 is -1.
            result = x / v;
            break;
        case 5:
            result = x % v;
            break;
        default:
            break;
        }
        // The limit is applied before the cast, which would otherwise cut off high bits of a large
        // result.
        GameSystem->SetVariable(id,
                                static_cast<int32_t>(std::clamp(result, -kVariableLimit, kVariableLimit)));
    }
    RefreshEventPages();
}

void TOrvgBaseScripter::CommandControlTimer(TOrvgScriptData&, TOrvEventScriptLine& line) {
    // Argument 5 picks the timer for all three actions; argument 0 picks the action.
    const bool timer2 = line.GetArg(5) != 0;
    switch (line.GetArg(0)) {
    case 0:
        GamePartyInfo->SetTimer(timer2, SelectValue(line.GetArg(1), line.GetArg(2)));
        break;
    case 1:
        GamePartyInfo->StartTimer(timer2, line.GetArg(3) != 0, line.GetArg(4) != 0);
        break;
    case 2:
        GamePartyInfo->StopTimer(timer2);
        break;
    default:
        break;
    }
    RefreshEventPages();
}

void TOrvgBaseScripter::CommandChangeGold(TOrvgScriptData&, TOrvEventScriptLine& line) {
    const int32_t amount = SelectValue(line.GetArg(1), line.GetArg(2));
    if (line.GetArg(0) == 0)
        GamePartyInfo->GainMoney(amount);
    else
        GamePartyInfo->LoseMoney(amount);
}

void TOrvgBaseScripter::CommandChangeItems(TOrvgScriptData&, TOrvEventScriptLine& line) {
    const int32_t itemId = SelectValue(line.GetArg(1), line.GetArg(2));
    const int32_t count = SelectValue(line.GetArg(3), line.GetArg(4));
    if (line.GetArg(0) == 0) {
        // An id without an item record would break every window that lists the inventory.
        if (DbItems->Find(itemId)) GamePartyInfo->AddItem(itemId, count);
    } else {
        // Removal does not ask for an item record, unlike adding.
        GamePartyInfo->RemoveItem(itemId, count);
    }
    RefreshEventPages();
}

// The queue holds party positions, which shift when members change, so it is rebuilt from the hero
// ids noted beforehand. With members 5, 6, 7 and queue 2, 0, -1, -1 the heroes are 7 and 5; once 6
// has left, the queue becomes 1, 0, -1, -1. Heroes no longer in the party drop out, and the rest
// close up in their old order.
void AdjustReadyQueue(int32_t queue[4], const int32_t slotHeroes[4]) {
    int32_t kept[4] = {-1, -1, -1, -1};
    int n = 0;
    for (int j = 0; j < 4; ++j) {
        // 0 marks a queue place that was empty before the change.
        if (slotHeroes[j] == 0) continue;
        for (int32_t pos = 0; pos < GamePartyInfo->GetMemberCount(); ++pos)
            if (GamePartyInfo->GetMemberId(pos) == slotHeroes[j]) {
                kept[n++] = pos;
                break;
            }
    }
    std::copy(std::begin(kept), std::end(kept), queue);
}

void TOrvgBaseScripter::CommandChangePartyMembers(TOrvgScriptData&, TOrvEventScriptLine& line) {
    const bool battle = GameSystem->sceneNumber == 2;
    // Stays null outside battle or without the hook, and the queue steps below are then skipped.
    int32_t* queue = battle && ScripterLinks.readyHeroQueue ? ScripterLinks.readyHeroQueue() : nullptr;
    int32_t slotHeroes[4] = {};
    // Must happen before the party changes, while the queued positions still point at the right
    // heroes.
    if (queue)
        for (int j = 0; j < 4; ++j)
            slotHeroes[j] = queue[j] >= 0 ? GamePartyInfo->GetMemberId(queue[j]) : 0;

    const int32_t heroId = SelectValue(line.GetArg(1), line.GetArg(2));
    if (line.GetArg(0) == 0) {
        // Only heroes of the roster may join: the party's every user looks its members up there.
        if (HeroRoster->Find(heroId)) {
            GamePartyInfo->AddMember(heroId);
            if (battle && ScripterHooks.relayoutHeroes) ScripterHooks.relayoutHeroes();
        }
    } else {
        GamePartyInfo->RemoveMember(heroId);
    }

    if (InterpreterLinks.refreshPartyGraphic) InterpreterLinks.refreshPartyGraphic();
    RefreshEventPages();
    if (GameSystem->sceneNumber == 0 && ScripterLinks.checkGameOver) ScripterLinks.checkGameOver();
    if (battle) {
        // The queue is repaired before battlePartyChanged runs, so that the hook finds positions
        // that fit the new party.
        if (queue) AdjustReadyQueue(queue, slotHeroes);
        if (ScripterLinks.battlePartyChanged) ScripterLinks.battlePartyChanged();
    }
}
