/*
 * Ties the chunks of a battle character set to its name, poses and weapon graphics, and builds the
 * default lists. Clearing a set only requests the defaults of both lists; MakeDefaults creates the
 * entries when a list is first used, so constructing a set stays cheap.
 */
#include "database/OD_Animation2.h"

void TOrvBattleMyCharacterItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetString(&name, true);
        break;
    case 2:
        d.SetString(&fileName, true);
        break;
    case 3:
        d.SetInt(&row, 0);
        break;
    case 4:
        d.SetInt(&kind, 0);
        break;
    case 5:
        d.SetInt(&animationId, 1);
        break;
    }
}

void TOrvBattleMyCharacterItem::Clear() {
    name.clear();
    fileName.clear();
    row = 0;
    kind = 0;
    animationId = 1;
}

void TOrvCBAWeaponItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetString(&name, true);
        break;
    case 2:
        d.SetString(&fileName, true);
        break;
    case 3:
        d.SetInt(&row, 0);
        break;
    }
}

void TOrvCBAWeaponItem::Clear() {
    name.clear();
    fileName.clear();
    row = 0;
}

void TOrvAnimation2Item::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetString(&name, true);
        break;
    case 10:
        d.SetList(&poses);
        break;
    case 11:
        d.SetList(&weapons);
        break;
    }
}

void TOrvBattleMyCharacter::MakeDefaults() {
    // The entries must exist before Items can reach them by position to set their names.
    SetCount(TOrvAnimation2Item::kPoses);
    Items(TOrvAnimation2Item::bpIdle).name = LoadResString(msg::PoseIdle);
    // The string ids run on in pose order from PoseRightHand: position 3 takes PoseRightHand + 2.
    // Positions 12 to 31 keep the empty name.
    for (int pos = TOrvAnimation2Item::bpRightHand; pos < TOrvAnimation2Item::kNamedPoses; ++pos)
        Items(pos).name = LoadResString(msg::PoseRightHand + pos - TOrvAnimation2Item::bpRightHand);
}

void TOrvCBAWeapon::MakeDefaults() {
    // Each weapon keeps its cleared state: no name, no file and row 0.
    SetCount(TOrvAnimation2Item::kWeapons);
}

void TOrvAnimation2Item::Clear() {
    name.clear();
    poses.SetDefaults();
    weapons.SetDefaults();
}
