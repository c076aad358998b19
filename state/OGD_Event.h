// The run-time map events: each follows the page of its map-file record whose start condition holds,
// moves by the page's movement type, starts by its trigger and runs a parallel page on its own
// interpreter.
#pragma once

#include <cstdint>
#include <memory>

#include "database/OD_Event.h"
#include "state/OGD_Character.h"
#include "state/OGD_ScriptData.h"

class TOrvgEventItem : public TOrvgCharacter {
  public:
    // Triggers of a page; GetTrigger gives tgNone without one.
    enum : int32_t { tgKey = 0, tgTouch = 1, tgCollision = 2, tgAuto = 3, tgParallel = 4, tgNone = 5 };

    explicit TOrvgEventItem(int32_t id)
        : TOrvgCharacter(id), ParallelInterpreter(MakeInterpreter(TOrvgInterpreterLinks::ikParallel)) {
        TOrvgEventItem::Clear();
    }

    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    // Places the event at its record's position and selects its page; raises the event message when
    // the current map has no record of this id.
    void Clear() override;
    void LoadFromStream(TStream& s) override;

    void RefreshPage();
    int32_t GetPageIndex() const { return Page ? Page->id : 0; }
    int32_t GetTrigger() const { return Page ? int32_t{Page->trigger} : int32_t{tgNone}; }
    void Start();
    bool CheckTouchUnder();
    bool CheckTouchAhead();

    TOrvgEventItem* AsEventItem() override { return this; }
    void UpdateFacing() override;
    void StepInDirection(int32_t direction) override;
    void UpdateMovement() override;
    void Update() override;
    void Draw(TSorvikBoard& board) override;

    // Null without a current map.
    TOrvEventItem* EventRecord = nullptr;
    TOrvEventPageItem* Page = nullptr;
    bool StartPending = false;
    int32_t PageRouteIndex = 0;
    bool StartedByKey = false;
    std::unique_ptr<TOrvgScriptState> ParallelInterpreter;

  private:
    bool ConditionHolds(const TOrvEventPageItem& page) const;
    // The party character stands on (x, y).
    static bool PartyAt(int32_t x, int32_t y);
};

// True when the comparison op of a with b does not hold; unknown operators always hold.
bool CompareFails(int32_t op, int32_t a, int32_t b);

// The event list of the current map (GameMap's Events).
struct TOrvgEvent {
    // Both raise the event message for a missing event.
    static TOrvgEventItem& GetByIndex(int pos);
    static TOrvgEventItem& GetById(int32_t id);
    // Null for a missing event.
    static TOrvgEventItem* Find(int32_t id);
    static void RefreshPages();
};

// Makes the map state create TOrvgEventItem events and installs the calls that the map characters,
// the interpreter and the screen effects make into the map events.
void InstallEventLinks();
