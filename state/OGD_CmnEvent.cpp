/*
 * Keeps one interpreter per database common event and decides which of them may run. A parallel
 * event is driven from outside, one call per entry, and its script starts over whenever its
 * interpreter is idle. Autorun events are only looked up here: the constructor publishes that
 * lookup as a hook, which answers with a list position rather than an id.
 */
#include "state/OGD_CmnEvent.h"

#include "database/DataBaseObj.h"
#include "state/OGD_System.h"
#include "state/SaveData.h"

TOrvgCommonEvent* GameCommonEvents = nullptr;

void TOrvgCommonEventItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    if (chunk == 1) d.SetRecord(interpreter.get());
}

TOrvgCommonEvent::TOrvgCommonEvent() {
    InterpreterLinks.firstAutorunCommonEvent = [] {
        return GameCommonEvents ? GameCommonEvents->FirstActiveAutorun() : -1;
    };
}

TOrvgCommonEvent::~TOrvgCommonEvent() {
    // Only the list the global points to removes the hook, so destroying another instance leaves
    // the lookup working.
    if (GameCommonEvents == this) InterpreterLinks.firstAutorunCommonEvent = nullptr;
}

void TOrvgCommonEvent::Reset() {
    Clear();
    EnsureDatabaseEntries();
}

void TOrvgCommonEvent::LoadFromStream(TStream& s) {
    // On a mismatch nothing is read from the stream; existing entries stay as they are and only
    // absent ids are added.
    if (!SaveLinks.databaseSaveCounterMatches || !SaveLinks.databaseSaveCounterMatches()) {
        EnsureDatabaseEntries();
        return;
    }
    // Ids a save holds outside the database's would have no common event to run.
    TCatalogOf<TOrvgCommonEventItem> saved;
    saved.LoadFromStream(s);
    // Emptying the list first leaves an idle interpreter in entries the save lacks.
    Reset();
    for (int pos = 0; pos < Count(); ++pos)
        if (TOrvgCommonEventItem* entry = saved.Find(Items(pos)->id)) Items(pos)->Assign(*entry);
}

void TOrvgCommonEvent::EnsureDatabaseEntries() {
    for (int32_t id = 1; id <= DbCommonEvents->Count(); ++id)
        GetOrCreate(id);
}

TOrvgCommonEventItem& TOrvgCommonEvent::GetItem(int pos) const {
    return CheckedItem(Items(pos), msg::CommonEventMissing);
}

int TOrvgCommonEvent::FirstActiveAutorun() const {
    for (int pos = 0; pos < Count(); ++pos)
        if (IsAutorunCommonEventActive(*Items(pos))) return pos;
    return -1;
}

namespace {

// The condition switch, when the common event has one, is on.
bool SwitchAllows(const TOrvCommonEventItem& event) {
    return !event.switchCondition || GameSystem->GetSwitch(event.switchId);
}

} // namespace

void UpdateParallelCommonEvent(TOrvgCommonEventItem& entry) {
    const TOrvCommonEventItem& event = DbCommonEvents->ById(entry.id);
    // Returning before the interpreter is touched means that a script stopped by its switch
    // resumes where it was.
    if (!SwitchAllows(event) || event.start != TOrvCommonEventItem::stParallel) return;
    if (!entry.interpreter->IsRunning()) entry.interpreter->StartScript(0, event.commands);
    if (InterpreterLinks.updateParallel) InterpreterLinks.updateParallel(*entry.interpreter);
}

bool IsAutorunCommonEventActive(const TOrvgCommonEventItem& entry) {
    const TOrvCommonEventItem& event = DbCommonEvents->ById(entry.id);
    return SwitchAllows(event) && event.start == TOrvCommonEventItem::stAutoStart &&
           event.commands.Count() > 1;
}
