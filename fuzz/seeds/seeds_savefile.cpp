// Seeds for the save file: saves of a new game and of one played for a while, the party on map 1 as the
// fuzz target's game folder has it.
#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "state/OGD_Party.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Screen.h"
#include "state/OGD_System.h"
#include "state/OGD_Teleport.h"
#include "state/SaveData.h"
#include "tests/support/writer/GameWriter.h"

namespace {

void WriteSeed(const std::string& path, TOrvgSaveData& save) {
    TMemoryStream s;
    save.WriteToStream(s);
    writer::WriteBytes(path, s.TakeBytes());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string dir = std::string(argv[1]) + "/";
    TOrvDataBase db;
    DbHeroes->GetOrCreate(1)->name = "Ayla";
    DbHeroes->GetOrCreate(2)->name = "Brom";
    DbCommonEvents->SetCount(2);
    TOrvgSaveHeader::Clock = [] { return 45000.5; };
    TOrvgSaveData save;
    save.NewGameState();
    PartyCharacter->MapId = 1;
    PartyCharacter->X = 3;
    PartyCharacter->Y = 4;
    WriteSeed(dir + "new_game.osd", save);

    GameSystem->SetSwitch(5, true);
    GameSystem->SetVariable(9, -3);
    GameSystem->saveCount = 2;
    GameScreen->StartTone(20, 40, 60, 0, 30);
    GamePartyInfo->GainMoney(1200);
    GameTeleports->SetDestination(4, 2, 3, true, 5);
    WriteSeed(dir + "played.osd", save);
    return 0;
}
