// The program's own messages, by string-table id.
#pragma once

#include <string>

#include "database/StreamUtils.h"

namespace msg {
// Default names of battle poses 1 to 11 run from PoseRightHand on; pose 0 has its own.
constexpr int PoseRightHand = 65264;
constexpr int JobMissing = 65280;
constexpr int MapMissing = 65281;
constexpr int MonsterGroupMissing = 65282;
constexpr int MonsterMissing = 65283;
constexpr int HeroMissing = 65284;
constexpr int SkillMissing = 65285;
constexpr int ConditionMissing = 65286;
constexpr int SwitchMissing = 65287;
constexpr int VariableMissing = 65288;
constexpr int CallStackOverflow = 65289;
constexpr int BadHeader = 65290;
constexpr int WeaponAnimationMissing = 65291;
constexpr int BattlePoseMissing = 65292;
constexpr int BattleCommandMissing = 65293;
constexpr int BattleMotionMissing = 65294;
constexpr int PoseIdle = 65295;
constexpr int NoStartPosition = 65303;
constexpr int AnimationMissing = 65304;
constexpr int AttributeMissing = 65305;
constexpr int TileSetMissing = 65306;
constexpr int CommonEventMissing = 65307;
constexpr int EventMissing = 65308;
constexpr int EventPageMissing = 65309;
constexpr int TerrainMissing = 65310;
constexpr int ItemMissing = 65311;
} // namespace msg

// The text of a string-table entry; empty for an id the table lacks.
std::string LoadResString(int id);

// Raises the general exception with a string-table message.
[[noreturn]] void RaiseMessage(int id);

// The record behind a checked lookup, or the table's message.
template <class T> T& CheckedItem(T* item, int messageId) {
    if (!item) RaiseMessage(messageId);
    return *item;
}
