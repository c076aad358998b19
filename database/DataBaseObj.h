// The game's database: one table singleton per kind of record, loaded once from "Zandor_RT.odb".
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "database/OD_Animation.h"
#include "database/OD_Animation2.h"
#include "database/OD_Battle.h"
#include "database/OD_ChipSet.h"
#include "database/OD_CommonEvent.h"
#include "database/OD_Ground.h"
#include "database/OD_Item.h"
#include "database/OD_Job.h"
#include "database/OD_MonGroup.h"
#include "database/OD_Monster.h"
#include "database/OD_Player.h"
#include "database/OD_Skill.h"
#include "database/OD_Switch.h"
#include "database/OD_System.h"
#include "database/OD_Vocabulary.h"

class TOrvDataBase {
  public:
    TOrvDataBase();
    ~TOrvDataBase();
    TOrvDataBase(const TOrvDataBase&) = delete;
    TOrvDataBase& operator=(const TOrvDataBase&) = delete;

    void Reset();
    void Load();
    void LoadFromFile(const std::string& path);
    // Reads every table chunk, or only those whose ids are given: the other tables keep what they hold.
    void LoadFromStream(TStream& s, std::initializer_list<int32_t> only = {});
    // Writes the database file form (header, then every table chunk).
    void SaveToStream(TStream& s);

    static constexpr const char* kHeader = "OrvDataBase";
    static constexpr const char* kFileName = "Zandor_RT.odb";

  private:
    // The table or record under a database chunk id, or null.
    struct Entry {
        TCatalog* list;
        TCatalogBaseItem* record;
    };
    Entry ByChunk(int32_t chunk) const;
};

extern TOrvDataBase* DataBase;
extern TOrvPlayer* DbHeroes;
extern TOrvSkill* DbSkills;
extern TOrvItem* DbItems;
extern TOrvMonster* DbMonsters;
extern TOrvMonGroup* DbMonsterGroups;
extern TOrvGround* DbTerrains;
extern TOrvAttrib* DbAttributes;
extern TOrvStatus* DbConditions;
extern TOrvAnimation* DbAnimations;
extern TOrvChipSet* DbTileSets;
extern TOrvVocabulary* DbVocabulary;
extern TOrvSystem* DbSystem;
extern TOrvSwitch* DbSwitches;
extern TOrvVariable* DbVariables;
extern TOrvCommonEvent* DbCommonEvents;
extern TOrvBattle* DbBattleSettings;
extern TOrvJob* DbJobs;
extern TOrvAnimation2* DbBattleCharacters;

// Reads and checks the packed-string header shared by every data file.
void ReadFileHeader(TStream& s, const char* expected);
