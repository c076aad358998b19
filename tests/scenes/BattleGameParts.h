// Pieces of the small battle games that the whole-program tests write into the open database.
#pragma once

#include "database/DataBaseObj.h"
#include "database/OD_Battle.h"
#include "database/OD_MonGroup.h"
#include "database/OD_Monster.h"
#include "database/OD_Player.h"

namespace battlegame {

// Battle command 1, "Attack".
inline void AddAttackCommand() {
    TOrvBattleCMDItem& attack = *DbBattleSettings->commands.GetOrCreate(1);
    attack.name = "Attack";
    attack.kind = TOrvBattleCMDItem::ckAttack;
}

// The hero's only battle command is command 1.
inline void OnlyCommandOne(TOrvPlayerItem& hero) {
    hero.battleCommands[0] = 1;
    for (int i = 1; i < 6; ++i)
        hero.battleCommands[i] = -1;
}

// Monster 1, "Slime" with its picture: 5 HP, agility 1 and one plain action rated 5.
inline TOrvMonsterItem& AddSlime() {
    TOrvMonsterItem& slime = *DbMonsters->GetOrCreate(1);
    slime.name = "Slime";
    slime.graphic = "Slime";
    slime.maxHp = 5;
    slime.agility = 1;
    slime.actions.Add()->rating = 5;
    return slime;
}

// Group 1: monster 1 at (100, 100).
inline TOrvMonGroupItem& AddSlimeGroup() {
    TOrvMonGroupItem& group = *DbMonsterGroups->GetOrCreate(1);
    TOrvMonGroupMonsterItem& member = *group.members.Add();
    member.monsterId = 1;
    member.x = 100;
    member.y = 100;
    return group;
}

} // namespace battlegame
