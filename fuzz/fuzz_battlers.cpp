// The save-file records of the hero roster and the party on arbitrary bytes: the first byte picks the
// record; whatever loads is put through its battler and inventory arithmetic, written and must read back
// to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "database/DataBaseObj.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"

namespace {

template <class T> std::vector<uint8_t> Save(T& record) {
    TMemoryStream s;
    record.SaveToStream(s);
    return s.TakeBytes();
}

// The copy still holds the previous input's record, so loading must replace all that gets written.
// Two saves are compared, not a save with the input, which may carry trailing bytes.
template <class T> void RoundTrip(T& record, T& copy) {
    std::vector<uint8_t> bytes = Save(record);
    TMemoryStream in(bytes);
    copy.LoadFromStream(in);
    if (Save(copy) != bytes) std::abort();
}

// The parties are pointers so that HeroRoster is set before either is constructed; members held by
// value would be built before the constructor's body runs.
struct TState {
    TOrvDataBase db;
    TOrvgPlayer roster;
    TOrvgPlayer rosterCopy;
    TOrvgPartyInfo* party = nullptr;
    TOrvgPartyInfo* partyCopy = nullptr;
    TState() {
        HeroRoster = &roster;
        party = new TOrvgPartyInfo;
        partyCopy = new TOrvgPartyInfo;
        GamePartyInfo = party;
    }
};

// Results are dropped: the calls only have to survive. Arguments come from the loaded record, so
// extreme values reach the arithmetic; an empty skill list is asked for index 0.
void Exercise(TOrvgPlayerItem& hero) {
    hero.GetMaxHp();
    hero.GetAttack();
    hero.GetAgility();
    hero.GetTopConditionId();
    hero.SortConditionsForDisplay();
    hero.RecoverHp(hero.Hp);
    hero.DamageSp(7);
    hero.LearnSkill(hero.GetSkillId(0) + 1);
    hero.ForgetSkill(hero.GetSkillId(hero.GetSkillCount() - 1));
    hero.ChangeBattleParam(2, hero.Hp);
    hero.GetBattleCommand(hero.Row);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built once and kept for the whole process, so each input loads over what the last one left.
    static TState* st = new TState;
    if (size < 1) return 0;
    TMemoryStream s(std::vector<uint8_t>(data + 1, data + size));
    try {
        if (data[0] % 2 == 0) {
            st->roster.LoadFromStream(s);
            // Checked before the exercise, which changes the record.
            RoundTrip(st->roster, st->rosterCopy);
            for (int i = 0; i < st->roster.Count() && i < 64; ++i)
                Exercise(*st->roster.Items(i));
        } else {
            TOrvgPartyInfo& party = *st->party;
            party.LoadFromStream(s);
            RoundTrip(party, *st->partyCopy);
            int32_t n = party.GetItemEntryCount();
            // Starts at -1 and runs to n to probe one index beyond either end.
            for (int32_t i = -1; i <= n && i < 256; ++i) {
                party.AddItem(party.GetItemIdAt(i) + 1, party.GetItemCountAt(i));
                party.RemoveItem(party.GetItemIdAt(i), i);
            }
            party.UpdateTimers();
            party.GainMoney(party.Money);
            // The loop runs at most 257 times (-1 to 255) with one AddItem each, so at one new
            // entry per call the count stays within n + 257.
            if (party.GetItemEntryCount() < 0 || party.GetItemEntryCount() > n + 258) std::abort();
            for (int32_t i = 0; i < party.GetMemberCount(); ++i)
                party.GetMember(i);
            party.DamagePercent();
        }
    } catch (const std::exception&) {
    }
    return 0;
}
