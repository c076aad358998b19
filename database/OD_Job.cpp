#include "database/OD_Job.h"

void TOrvJobItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) {
    switch (chunk) {
    case 2:
        d.SetString(&unread2, true);
        break;
    case 63:
        d.SetList(&skills);
        break;
    default:
        TOrvClassTraitsItem::GetVarData(chunk, d, reading);
        break;
    }
}

void TOrvJobItem::Clear() {
    TOrvClassTraitsItem::Clear();
    // A job clears only the six commands that are read; the seventh stays 0.
    battleCommands[kBattleCommands - 1] = 0;
    unread2.clear();
    skills.Clear();
}
