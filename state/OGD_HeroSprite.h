// Calls from the heroes' battle sprites into the battle scene, which carries out what a strike does;
// installed by the battle scene and left out while unset.
#pragma once

#include <cstdint>
#include <functional>

class TOrvgUnitItem;

struct TOrvgBattleLinks {
    // A normal attack of user on target.
    std::function<void(TOrvgUnitItem& user, TOrvgUnitItem& target)> attackTarget;
    // The skill of the user's action, after its cost was paid.
    std::function<void(TOrvgUnitItem& user)> applySkill;
    // The battle events of a timing (2: after an action).
    std::function<void(TOrvgUnitItem& user, int32_t timing)> runBattleEvents;
    // The battle has been won.
    std::function<bool()> victory;
    // The battle runs in auto mode.
    std::function<bool()> autoMode;
    // The battle's parameters: whether the party may escape, and its condition 0..4.
    std::function<bool()> escapeAllowed;
    std::function<int32_t()> battleCondition;
};

extern TOrvgBattleLinks BattleLinks;
