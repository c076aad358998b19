// What an interpreter keeps and saves: its call stack of frames, each with its own copy of a command
// list, and its waits; and where the game state meets the interpreters it holds.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "database/Catalog.h"
#include "database/OD_EventScript.h"
#include "database/StringTable.h"

class TOrvgCharacter;

// One called command list: the commands, the next line and one result byte per indent level.
class TOrvgScriptData : public TCatalogItem {
  public:
    // Result bytes of deeper indents share one spare byte, so that no indent from data can make a huge
    // allocation.
    static constexpr int32_t kMaxIndent = 4095;

    explicit TOrvgScriptData(int32_t id) : TCatalogItem(id) { TOrvgScriptData::Clear(); }
    ~TOrvgScriptData() override;
    TOrvgScriptData(const TOrvgScriptData&) = delete;
    TOrvgScriptData& operator=(const TOrvgScriptData&) = delete;

    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    void EnsureBranchCount(int32_t n);
    // The result byte of an indent; the reference stays valid while the frame lives.
    uint8_t& ResultByte(int32_t indent);
    // Whether p is one of this frame's result bytes.
    bool HoldsResult(const uint8_t* p) const;
    void ScriptToList();
    void ListToScript();

    int32_t scriptSize = 0;
    TCatalogBlock scriptBytes;
    TOrvEventScriptList commands;
    int32_t line = 0;
    int32_t eventId = 0;
    bool startedByKey = false;
    int32_t branchCount = 0;

  protected:
    void AfterLoad() override;
    void BeforeSave() override;

  private:
    TCatalogBlock resultBlock_;
    // A deque keeps the references handed to windows valid while it grows.
    std::deque<uint8_t> results_;
    uint8_t spare_ = 0;
};

class TOrvgScriptDataList : public TCatalogOf<TOrvgScriptData> {
  public:
    TOrvgScriptData& GetByIndex(int i) const { return CheckedItem(Items(i), msg::EventMissing); }
};

// The state an interpreter runs on; the interpreters derive from it.
class TOrvgScriptState : public TCatalogBaseItem {
  public:
    TOrvgScriptState() { TOrvgScriptState::Clear(); }
    TOrvgScriptState(const TOrvgScriptState&) = delete;
    TOrvgScriptState& operator=(const TOrvgScriptState&) = delete;

    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;
    // Restores the saved state only when the saved map counter matches the map now loaded.
    void LoadFromStream(TStream& s) override;

    bool IsRunning() const { return stack.Count() > 0; }
    bool IsWaiting() const { return waitCounter > 0; }
    TOrvgScriptData& TopFrame() const { return stack.GetByIndex(stack.Count() - 1); }
    void StartScript(int32_t eventId, const TOrvEventScriptList& commands);

    TOrvgScriptDataList stack;
    bool messageWait = false;
    bool escapeFlag = false;
    bool movementWait = false;
    bool keyInputWait = false;
    int32_t keyVariable = 0;
    bool acceptDirections = false;
    bool acceptDecision = false;
    bool acceptCancel = false;
    int32_t waitCounter = 0;
    bool keyPressWait = false;
    bool timingFlag = false;
    int32_t timeVariable = 0;
    int32_t timeCounter = 0;
    bool acceptNumbers = false;
    bool acceptArithmetic = false;
};

// Where the game state meets its interpreters; each call is left out while unset.
struct TOrvgInterpreterLinks {
    enum TKind : int32_t { ikMap, ikBattle, ikParallel };

    // Installed by the interpreter at start-up (InstallInterpreterLinks).
    // A new interpreter: the map or the battle interpreter of the save data, or the parallel process of
    // a map event or a common event. Unset, a bare state is made that keeps and saves its data.
    std::function<std::unique_ptr<TOrvgScriptState>(TKind kind)> make;
    // One frame of a parallel process that make gave.
    std::function<void(TOrvgScriptState& process)> updateParallel;
    // Whether the map interpreter runs commands.
    std::function<bool()> mapInterpreterRunning;
    // A frame is freed: whatever still holds one of its result bytes lets go of it.
    std::function<void(const TOrvgScriptData& frame)> frameFreed;

    // Installed by the game state for the interpreter.
    // The list position of the first runtime common event whose autorun condition holds, or -1.
    std::function<int()> firstAutorunCommonEvent;
    // Takes up a map event's pending start, clearing it: false when none was pending; else the key
    // flag and the active page's commands (null when the event has no page).
    std::function<bool(TOrvgCharacter& event, bool& byKey, const TOrvEventScriptList*& commands)>
        takePendingStart;
    // The party character: the vehicle it rides (0 none, 1 to 3), whether it is stepping onto or off a
    // vehicle or the flying vehicle rises or lands, whether the map counter saved with it matches the
    // map now loaded, and its graphic taken again from the first member.
    std::function<int32_t()> vehicleKind;
    std::function<bool()> vehicleInTransition;
    std::function<bool()> mapSaveCounterMatches;
    std::function<void()> refreshPartyGraphic;
};

extern TOrvgInterpreterLinks InterpreterLinks;

// An interpreter of the kind through InterpreterLinks.make, a bare state while it is unset.
std::unique_ptr<TOrvgScriptState> MakeInterpreter(TOrvgInterpreterLinks::TKind kind);
// Whether the map interpreter runs commands; false while nothing tells.
bool MapInterpreterRunning();
