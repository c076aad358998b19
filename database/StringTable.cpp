/*
 * Turns message ids into texts and raises them as exceptions. LoadResString looks an id up in one
 * fixed table, and RaiseMessage wraps the text in an exception whose type depends on the id.
 * CheckedItem in the header ends here when it is given a null record.
 */
#include "database/StringTable.h"

#include <map>

namespace {

// Built on the first call and kept from then on. The ids have gaps, 65275 to 65279 and 65296 to
// 65302, so a lookup has to allow for a missing one. The first eleven follow the battle poses:
// pose 3 is PoseRightHand + 2 = 65266, "Skill".
const std::map<int, const char*>& Table() {
    static const std::map<int, const char*> table = {
        {65264, "Right Hand"},
        {65265, "Left Hand"},
        {65266, "Skill"},
        {65267, "Dead"},
        {65268, "Damage"},
        {65269, "Bad Status"},
        {65270, "Defend"},
        {65271, "Walking Left"},
        {65272, "Walking Right"},
        {65273, "Victory"},
        {65274, "Item"},
        {65280, "Event script referenced a job class that does not exist."},
        {65281, "Event script referenced a map that does not exist."},
        {65282, "Event script referenced a monster group that does not exist."},
        {65283, "Event script referenced a monster that does not exist."},
        {65284, "Event script referenced a hero that does not exist."},
        {65285, "Event script referenced a skill that does not exist."},
        {65286, "Event script referenced a condition that does not exist."},
        {65287, "Event script referenced a switch that does not exist."},
        {65288, "Event script referenced a variable that does not exist."},
        {65289, "Event call stack overflow."},
        {65290, "Event script referenced a \"shigunichi\" that does not exist."},
        {65291, "Event script referenced a weapon animation that does not exist."},
        {65292, "Event script referenced a battle pose that does not exist."},
        {65293, "Event script referenced a battle command that does not exist."},
        {65294, "Event script referenced a battle animation that does not exist."},
        {65295, "Please wait."},
        {65303, "You must set a starting party position."},
        {65304, "Event script referenced a battle animation does not exist."},
        {65305, "Event script referenced an attribute does not exist."},
        {65306, "Event script referenced a tileset does not exist."},
        {65307, "Event script referenced a common event does not exist."},
        {65308, "Event script referenced an event does not exist."},
        {65309, "Event script referenced an event page does not exist."},
        {65310, "Event script referenced terrain does not exist."},
        {65311, "Event script referenced an item does not exist."},
    };
    return table;
}

} // namespace

// An unknown id gives an empty string instead of failing, so an exception raised with one carries
// no text.
std::string LoadResString(int id) {
    auto it = Table().find(id);
    return it == Table().end() ? std::string() : std::string(it->second);
}

// EReadError derives from Exception, so a handler for Exception gets both kinds, while one for
// EReadError gets only BadHeader from here. Both paths throw, as [[noreturn]] demands.
void RaiseMessage(int id) {
    if (id == msg::BadHeader) throw EReadError(LoadResString(id));
    throw Exception(LoadResString(id));
}
