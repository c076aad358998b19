// The running game's common events: one entry per database common event, each with the interpreter
// that runs it as a parallel process.
#pragma once

#include <cstdint>
#include <memory>

#include "database/Catalog.h"
#include "state/OGD_ScriptData.h"

// Entry id k stands for database common event k.
class TOrvgCommonEventItem : public TCatalogItem {
  public:
    explicit TOrvgCommonEventItem(int32_t id)
        : TCatalogItem(id), interpreter(MakeInterpreter(TOrvgInterpreterLinks::ikParallel)) {}
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;

    // Reset only with the whole list: a load that skips an entry keeps its interpreter's state.
    std::unique_ptr<TOrvgScriptState> interpreter;
};

class TOrvgCommonEvent : public TCatalogOf<TOrvgCommonEventItem> {
  public:
    TOrvgCommonEvent();
    ~TOrvgCommonEvent() override;

    // Entries 1 to n, one per database common event, with idle interpreters.
    void Reset();
    // The saved entries only while the database is the one the save was made with; afterwards the
    // entries 1 to n all exist, so that position p holds id p + 1.
    void LoadFromStream(TStream& s) override;

    // Raises the common-event message for a position at or beyond the count.
    TOrvgCommonEventItem& GetItem(int pos) const;
    // The list position of the first entry whose autorun condition holds, or -1.
    int FirstActiveAutorun() const;

  private:
    void EnsureDatabaseEntries();
};

// One frame of an entry whose database common event is a parallel process with its switch on.
void UpdateParallelCommonEvent(TOrvgCommonEventItem& entry);
// An autorun common event with its switch on and more than the end marker in its list.
bool IsAutorunCommonEventActive(const TOrvgCommonEventItem& entry);

extern TOrvgCommonEvent* GameCommonEvents;
