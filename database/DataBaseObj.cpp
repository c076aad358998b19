/*
 * Creates, resets, frees and serialises the global record tables. Constructing the database
 * allocates the tables and resets them; loading then checks a header and walks chunks of id,
 * length and payload, with ByChunk choosing the table that reads each payload. Saving runs the ids
 * through the same lookup, so both directions agree on what an id means. The tables live in
 * globals rather than in the object, so they are usable only while a database object exists.
 */
#include "database/DataBaseObj.h"

#include <algorithm>

#include "platform/Files.h"

// The constructor fills the table pointers below but does not set this one.
TOrvDataBase* DataBase = nullptr;
TOrvPlayer* DbHeroes = nullptr;
TOrvSkill* DbSkills = nullptr;
TOrvItem* DbItems = nullptr;
TOrvMonster* DbMonsters = nullptr;
TOrvMonGroup* DbMonsterGroups = nullptr;
TOrvGround* DbTerrains = nullptr;
TOrvAttrib* DbAttributes = nullptr;
TOrvStatus* DbConditions = nullptr;
TOrvAnimation* DbAnimations = nullptr;
TOrvChipSet* DbTileSets = nullptr;
TOrvVocabulary* DbVocabulary = nullptr;
TOrvSystem* DbSystem = nullptr;
TOrvSwitch* DbSwitches = nullptr;
TOrvVariable* DbVariables = nullptr;
TOrvCommonEvent* DbCommonEvents = nullptr;
TOrvBattle* DbBattleSettings = nullptr;
TOrvJob* DbJobs = nullptr;
TOrvAnimation2* DbBattleCharacters = nullptr;

void ReadFileHeader(TStream& s, const char* expected) {
    // Reading consumes the string, so after a match the stream stands at the first byte behind the
    // header, where the chunk loop begins.
    if (ReadPackedString(s) != expected) RaiseMessage(msg::BadHeader);
}

TOrvDataBase::TOrvDataBase() {
    DbHeroes = new TOrvPlayer;
    DbJobs = new TOrvJob;
    DbSkills = new TOrvSkill;
    DbItems = new TOrvItem;
    DbMonsters = new TOrvMonster;
    DbMonsterGroups = new TOrvMonGroup;
    DbTerrains = new TOrvGround;
    DbAttributes = new TOrvAttrib;
    DbConditions = new TOrvStatus;
    DbAnimations = new TOrvAnimation;
    DbTileSets = new TOrvChipSet;
    DbVocabulary = new TOrvVocabulary;
    DbSystem = new TOrvSystem;
    DbSwitches = new TOrvSwitch;
    DbVariables = new TOrvVariable;
    DbCommonEvents = new TOrvCommonEvent;
    DbBattleCharacters = new TOrvAnimation2;
    DbBattleSettings = new TOrvBattle;
    // Reset dereferences the table pointers, so it has to come after the last allocation.
    Reset();
}

// Takes the pointer by reference so that the global itself becomes null and does not keep the
// address of a deleted table.
template <class T> static void FreeTable(T*& table) {
    delete table;
    table = nullptr;
}

TOrvDataBase::~TOrvDataBase() {
    FreeTable(DbHeroes);
    FreeTable(DbJobs);
    FreeTable(DbSkills);
    FreeTable(DbItems);
    FreeTable(DbMonsters);
    FreeTable(DbMonsterGroups);
    FreeTable(DbTerrains);
    FreeTable(DbAttributes);
    FreeTable(DbConditions);
    FreeTable(DbAnimations);
    FreeTable(DbTileSets);
    FreeTable(DbVocabulary);
    FreeTable(DbSystem);
    FreeTable(DbSwitches);
    FreeTable(DbVariables);
    FreeTable(DbCommonEvents);
    FreeTable(DbBattleCharacters);
    FreeTable(DbBattleSettings);
}

// Returns the tables to their starting state without reallocating them, so pointers to the tables
// themselves stay valid across a load.
void TOrvDataBase::Reset() {
    TCatalog* lists[] = {DbHeroes,   DbJobs,       DbSkills,     DbItems,      DbMonsters, DbMonsterGroups,
                         DbTerrains, DbAttributes, DbConditions, DbAnimations, DbTileSets};
    for (TCatalog* t : lists)
        t->SetCount(1);
    DbVocabulary->Clear();
    DbSystem->Clear();
    DbSwitches->SetCount(1);
    DbVariables->SetCount(1);
    DbCommonEvents->SetCount(1);
    DbBattleCharacters->SetCount(1);
    DbBattleSettings->Clear();
}

// Fills at most one side of the entry: list for a table of records, record for a single settings
// object. An id with no case gives two nulls, which makes a load skip the chunk and a save write
// nothing for it.
TOrvDataBase::Entry TOrvDataBase::ByChunk(int32_t chunk) const {
    switch (chunk) {
    case 11:
        return {DbHeroes, nullptr};
    case 12:
        return {DbSkills, nullptr};
    case 13:
        return {DbItems, nullptr};
    case 14:
        return {DbMonsters, nullptr};
    case 15:
        return {DbMonsterGroups, nullptr};
    case 16:
        return {DbTerrains, nullptr};
    case 17:
        return {DbAttributes, nullptr};
    case 18:
        return {DbConditions, nullptr};
    case 19:
        return {DbAnimations, nullptr};
    case 20:
        return {DbTileSets, nullptr};
    case 21:
        return {nullptr, DbVocabulary};
    case 22:
        return {nullptr, DbSystem};
    case 23:
        return {DbSwitches, nullptr};
    case 24:
        return {DbVariables, nullptr};
    case 25:
        return {DbCommonEvents, nullptr};
    case 29:
        return {nullptr, DbBattleSettings};
    case 30:
        return {DbJobs, nullptr};
    case 32:
        return {DbBattleCharacters, nullptr};
    default:
        return {nullptr, nullptr};
    }
}

void TOrvDataBase::Load() {
    LoadFromFile(Files::GameFilePath(ProgramFolder, kFileName));
}

void TOrvDataBase::LoadFromFile(const std::string& path) {
    // Chunks absent from the file leave their tables untouched, so the reset keeps data of an
    // earlier load from showing through. It runs before the file is opened, so a failed opening
    // also leaves reset tables.
    Reset();
    TFileStream file(path);
    LoadFromStream(file);
}

void TOrvDataBase::LoadFromStream(TStream& s, std::initializer_list<int32_t> only) {
    ReadFileHeader(s, kHeader);
    while (s.Position() < s.Size()) {
        int32_t chunk = ReadPackedInt(s);
        // A negative stored length turns into a huge one, 4294967295 for -1, and so runs into the
        // length check below instead of moving the position backwards.
        uint32_t len = static_cast<uint32_t>(ReadPackedInt(s));
        uint64_t start = s.Position();
        // An empty list of ids means that no filter applies.
        const bool wanted = only.size() == 0 || std::find(only.begin(), only.end(), chunk) != only.end();
        Entry e = wanted ? ByChunk(chunk) : Entry{};
        // The table reads first, so that one cut short is left as far as it read.
        if (e.list)
            e.list->LoadFromStream(s);
        else if (e.record)
            e.record->LoadFromStream(s);
        // Comparing with the bytes that remain avoids adding an unchecked length to the position
        // first.
        if (len > s.Size() - start) throw EReadError();
        // The stored length, not the reader, decides where the next chunk starts. This skips
        // unknown or unwanted chunks and any tail that a table did not read.
        s.SetPosition(start + len);
    }
}

void TOrvDataBase::SaveToStream(TStream& s) {
    WritePackedString(s, kHeader);
    // Chunks go out in ascending id order. The upper bound must cover the highest id in ByChunk,
    // or that table would be dropped from the file.
    for (int32_t chunk = 1; chunk <= 32; ++chunk) {
        Entry e = ByChunk(chunk);
        if (!e.list && !e.record) continue;
        // A load keeps the reset table's animation 1 unless the stored count is 0: a table that holds
        // animations but not that one goes out after an empty one, so that it reads back as it is.
        if (e.list == DbAnimations && DbAnimations->Count() > 0 && !DbAnimations->Find(1)) {
            WritePackedInt(s, chunk);
            // This is the payload length: the packed 0 that follows, the record count, takes one
            // byte.
            WritePackedInt(s, 1);
            WritePackedInt(s, 0);
        }
        WritePackedInt(s, chunk);
        WriteWithLength(s, [&] {
            if (e.list)
                e.list->SaveToStream(s);
            else
                e.record->SaveToStream(s);
        });
    }
}
