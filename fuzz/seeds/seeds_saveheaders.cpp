// Seeds for the slot list: saves of a new game with a face from the target's game folder, and of a
// party of two whose second face is missing.
#include <string>

#include "database/DataBaseObj.h"
#include "state/OGD_PartyInfo.h"
#include "state/SaveData.h"
#include "tests/support/writer/GameWriter.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string dir = std::string(argv[1]) + "/";
    TOrvDataBase db;
    DbHeroes->GetOrCreate(1)->name = "Ayla";
    DbHeroes->GetOrCreate(2)->name = "Brom";
    DbSystem->SetStartParty({1});
    TOrvgSaveHeader::Clock = [] { return 45000.5; };
    TOrvgSaveData save;
    save.NewGameState();
    auto seed = [&](const std::string& name) {
        TMemoryStream s;
        save.WriteToStream(s);
        writer::WriteBytes(dir + name, s.TakeBytes());
    };
    // Named after the party is made, so that no face is looked up here.
    DbHeroes->GetOrCreate(1)->faceName = "faceA";
    DbHeroes->GetOrCreate(1)->faceIndex = 3;
    seed("one.osd");
    GamePartyInfo->AddMember(2);
    DbHeroes->GetOrCreate(2)->faceName = "missing";
    seed("two.osd");
    return 0;
}
