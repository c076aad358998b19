/*
 * Matches the numbered chunks of tree nodes and start positions to fields, and reads or writes the
 * whole tree as one fixed sequence: header, node records, counted list of node ids, active node
 * id, start positions. Loading runs from Load through LoadFromFile to LoadTree. SaveTree writes
 * the same parts in the same order, so the two must change together. The order list is ids in the
 * file but pointers in memory, so the nodes have to be read before it.
 */
#include "database/OD_MapTree.h"

#include "database/DataBaseObj.h"
#include "platform/Files.h"

void TOrvEncountItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    if (chunk == 1) d.SetInt(&monsterGroupId, 1);
}

void TOrvMapTreeItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetString(&name, true);
        break;
    case 2:
        d.SetInt(&parentId, 0);
        break;
    case 3:
        d.SetInt(&unused3, 0);
        break;
    case 4:
        d.SetByte(&kind);
        break;
    case 5:
        d.SetInt(&unused5, 0);
        break;
    case 6:
        d.SetInt(&unused6, 0);
        break;
    case 7:
        d.SetBool(&unused7, false);
        break;
    case 11:
        d.SetByte(&musicSetting);
        break;
    case 12:
        d.SetRecord(&music);
        break;
    case 21:
        d.SetByte(&backdropSetting);
        break;
    case 22:
        d.SetString(&backdropFile, true);
        break;
    case 31:
        d.SetByte(&teleportSetting);
        break;
    case 32:
        d.SetByte(&escapeSetting);
        break;
    case 33:
        d.SetByte(&saveSetting);
        break;
    case 41:
        d.SetList(&encounters);
        break;
    case 44:
        d.SetInt(&encounterSteps, 25);
        break;
    case 51:
        d.SetFixed(&area, sizeof area);
        break;
    }
}

void TOrvMapTreeItem::Clear() {
    musicSetting = 0;
    music.Clear();
    backdropSetting = 0;
    backdropFile.clear();
    teleportSetting = 0;
    escapeSetting = 0;
    saveSetting = 0;
    encounters.Clear();
    encounterSteps = 25;
}

void TOrvMapStartPosition::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    // The tens digit picks the kind and the units digit the field, counted from 1. Chunk 23 gives
    // kind 2 and field 2, its y; chunk 20 gives field -1 and is skipped.
    int kind = chunk / 10, field = chunk % 10 - 1;
    if (kind < 4 && field >= 0 && field < 3) d.SetInt(&pos[kind][field], 0);
}

void TOrvMapStartPosition::Clear() {
    for (auto& p : pos)
        p[0] = p[1] = p[2] = 0;
}

void TOrvMapTree::Load() {
    LoadFromFile(Files::GameFilePath(ProgramFolder, kFileName));
}

void TOrvMapTree::LoadFromFile(const std::string& path) {
    TFileStream file(path);
    LoadTree(file);
}

void TOrvMapTree::LoadTree(TStream& s) {
    ReadFileHeader(s, kHeader);
    LoadFromStream(s);
    // LoadTree appends below, so without this a second load would add to the old order.
    order.clear();
    uint32_t count = static_cast<uint32_t>(ReadPackedInt(s));
    // An id takes at least one byte, so a count above the bytes left cannot be right. A negative
    // count becomes a huge unsigned one and fails the same test.
    if (count > s.Remaining()) throw EReadError();
    for (uint32_t i = 0; i < count; ++i)
        order.push_back(&ById(ReadPackedInt(s)));
    activeNode = ReadPackedInt(s);
    startPositions.LoadFromStream(s);
}

void TOrvMapTree::SaveTree(TStream& s) {
    WritePackedString(s, kHeader);
    SaveToStream(s);
    WritePackedInt(s, static_cast<int32_t>(order.size()));
    for (auto* node : order)
        WritePackedInt(s, node->id);
    WritePackedInt(s, activeNode);
    startPositions.SaveToStream(s);
}
