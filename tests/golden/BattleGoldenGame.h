// The battle game of the battle goldens: two heroes with the attack, skill and item commands against a
// slime and a bat over a meadow, drawn in code.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "scenes/OS_Battle.h"
#include "tests/support/GameRunner.h"

namespace battlegolden {

// Ayla and Boris with the attack, skill and item commands and the skills Fire and Heal against two
// enemies, Slime and Bat, that hardly ever act; conditions Poison (2) for a hero and Weak (3) for an
// enemy; animations 1 and 2 a burst of rings. dbChange edits the database after that.
void WriteBattleGame(TGameRunner& run, int32_t layout, bool fierceEnemies,
                     const std::function<void()>& dbChange = {});

TOrvBattleScene& Battle();
// The random rolls from here on are the same in every run; Boris is poisoned and the Slime weak.
void Prepare();

// A battle test of monster group 1 in a window.
extern const std::vector<std::string> kArgs;

} // namespace battlegolden
