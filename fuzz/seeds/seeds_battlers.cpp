// Seeds for the hero roster and party records: a roster with changed heroes and a party with members,
// items, money and timers, each behind its selector byte.
#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "tests/support/writer/GameWriter.h"

namespace {

// Writes two seed files, roster and party, into the folder named by the first argument. Each
// record is changed through its own methods and saved to a stream, whose bytes then get a selector
// in front: 0 for the roster, 1 for the party.
std::vector<uint8_t> WithSelector(uint8_t selector, TMemoryStream& s) {
    std::vector<uint8_t> bytes = s.TakeBytes();
    bytes.insert(bytes.begin(), selector);
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string dir = std::string(argv[1]) + "/";
    TOrvDataBase db;
    // Heroes 2 and 3 are the ones used below, so their database records are made before the
    // roster.
    for (int32_t id = 2; id <= 3; ++id)
        DbHeroes->GetOrCreate(id)->name = "Hero";
    TOrvgPlayer roster;
    HeroRoster = &roster;
    TOrvgPlayerItem& hero = roster.GetById(2);
    hero.SetName("Renamed");
    hero.RaiseLevel(5, false);
    hero.LearnSkill(1);
    hero.SetConditionTurns(1, 2);
    hero.ChangeBattleCommand(0, false);
    hero.Equipment[0] = 1;
    TMemoryStream rosterBytes;
    roster.SaveToStream(rosterBytes);
    writer::WriteBytes(dir + "roster", WithSelector(0, rosterBytes));

    TOrvgPartyInfo party;
    GamePartyInfo = &party;
    party.AddMember(3);
    party.AddItem(1, 12);
    party.AddItem(40, 99);
    party.GainMoney(5000);
    party.SetTimer(false, 30);
    party.StartTimer(false, true, false);
    party.Steps = 321;
    TMemoryStream partyBytes;
    party.SaveToStream(partyBytes);
    writer::WriteBytes(dir + "party", WithSelector(1, partyBytes));
    // Both globals point at locals of main, so they are cleared before those are destroyed.
    GamePartyInfo = nullptr;
    HeroRoster = nullptr;
    return 0;
}
