// The event interpreters: a call stack of frames that each run their own copy of a command list, the
// map interpreter of the field, the parallel interpreters of map events and common events, and the
// battle interpreter.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "database/Catalog.h"
#include "database/OD_EventScript.h"
#include "database/OD_System.h"
#include "database/StringTable.h"

class TOrvgCharacter;
class TOrvgUnitItem;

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

// The music or sound a command names: the file in its text, the settings in its arguments from `first`
// on (music: fade-in, volume, tempo, balance; sound: volume, tempo, balance).
TOrvMusic MusicOfLine(const TOrvEventScriptLine& line, int32_t first);
TOrvSound SoundOfLine(const TOrvEventScriptLine& line, int32_t first);

class TOrvgBaseScripter : public TCatalogBaseItem {
  public:
    // Deepest call stack: a call is refused while more frames than this are present.
    static constexpr int kMaxFrames = 1000;
    // Commands a run loop executes at most in one frame.
    static constexpr int kMaxCommandsPerFrame = 10000;

    TOrvgBaseScripter() { TOrvgBaseScripter::Clear(); }
    TOrvgBaseScripter(const TOrvgBaseScripter&) = delete;
    TOrvgBaseScripter& operator=(const TOrvgBaseScripter&) = delete;

    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;
    // Restores the saved state only when the saved map counter matches the map now loaded.
    void LoadFromStream(TStream& s) override;

    bool IsRunning() const { return stack.Count() > 0; }
    bool IsWaiting() const { return waitCounter > 0; }
    TOrvgScriptData& TopFrame() const { return stack.GetByIndex(stack.Count() - 1); }
    void StartScript(int32_t eventId, const TOrvEventScriptList& commands);
    void PushCommonEvent(int32_t commonEventId);
    bool ExecuteCommand();
    virtual void EndFrame();
    void SkipToSameIndent(TOrvgScriptData& frame, const TOrvEventScriptLine& line);
    // Records the outcome of a branch at its indent and skips the branch when it fails.
    void TakeBranch(TOrvgScriptData& frame, const TOrvEventScriptLine& line, bool holds);
    TOrvgCharacter& FindCharacter(int32_t targetId, const TOrvgScriptData& frame);
    void UpdateMap();
    // The key code of the accepted keys among the newly pressed (true) or held buttons.
    int32_t ReadKeyCode(bool newlyPressed) const;

    // Command parameter n read as a selector: 0 the constant p, 1 the value of variable p, else 0.
    static int32_t SelectValue(int32_t selector, int32_t p);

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

  protected:
    // A new frame on top, refused beyond the deepest stack.
    TOrvgScriptData& PushFrame();
    // The pre-checks before the command at the top frame's line; false waits.
    bool PassesChecks();
    void Dispatch(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    void PopFrame();
    // Moves queued message lines into the message window, at most lines a page.
    void PageMessagePool(int32_t maxLines, bool battle);

    void CommandShowMessage(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    void CommandSetMessageOptions(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    void CommandSetFaceGraphic(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    void CommandShowChoices(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    void CommandChoiceCase(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    void CommandInputNumber(TOrvgScriptData& frame, TOrvEventScriptLine& line);

    void CommandConditionalBranch(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    void CommandElseBranch(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    void CommandLabel(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    void CommandJumpToLabel(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    void CommandLoop(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    void CommandEndLoop(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    void CommandBreakLoop(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    void CommandEndEventProcessing(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    void CommandEraseEvent(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    void CommandCallEvent(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    void CommandCallCommonEvent(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    void CommandComment(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    // A case line: enters when the result byte at its indent equals value.
    void CommandCase(TOrvgScriptData& frame, TOrvEventScriptLine& line, int32_t value);

    void CommandControlSwitches(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    void CommandControlVariables(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    void CommandControlTimer(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    void CommandChangeGold(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    void CommandChangeItems(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    void CommandChangePartyMembers(TOrvgScriptData& frame, TOrvEventScriptLine& line);

    void CommandWaitForAllMovement(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    void CommandWait(TOrvgScriptData& frame, TOrvEventScriptLine& line);

    // The command families of their own units; false when the code is none of theirs.
    bool DispatchHeroCommand(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    bool DispatchSceneCommand(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    bool DispatchMapCommand(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    bool DispatchMediaCommand(TOrvgScriptData& frame, TOrvEventScriptLine& line);
    bool DispatchBattleCommand(TOrvgScriptData& frame, TOrvEventScriptLine& line);

  private:
    bool EvaluateCondition(const TOrvgScriptData& frame, const TOrvEventScriptLine& line);
    int32_t VariableOperand(const TOrvgScriptData& frame, const TOrvEventScriptLine& line);
    // Pushes the commands of a map event's page for a call.
    void PushEventPage(TOrvgScriptData& frame, int32_t eventId, int32_t pageId);
    // The message window's opening for a choice or number input that does not join a message.
    static void OpenMessageIfNeeded();
};

// The map interpreter's class.
class TOrvgScripter : public TOrvgBaseScripter {};

// The parallel process of a map event or a common event: its last frame starts over instead of ending.
class TOrvgRegularScripter : public TOrvgBaseScripter {
  public:
    void EndFrame() override;
    void Update();
};

class TOrvgBattleScripter : public TOrvgBaseScripter {
  public:
    static constexpr int kPages = 100;

    TOrvgBattleScripter() { TOrvgBattleScripter::Clear(); }
    void Clear() override;
    void EndFrame() override;
    void Update();
    void ClearPageFlags();
    // Pushes the first page of the monster group that qualifies for the timing and marks it; false
    // when none does. battler may be null.
    bool StartBattlePage(int32_t groupId, int32_t timing, TOrvgUnitItem* battler);

    // Page n (1 to 100) at n - 1.
    uint8_t pageDone[kPages] = {};
};

// Calls from the interpreter into the units above it that are built on their own; each is installed by
// the unit that provides it and left out while unset.
struct TOrvgScripterLinks {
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
    // The field scene's inn rest and game-over check.
    std::function<void()> innRest;
    std::function<void()> checkGameOver;
    // The battle scene: the result of the last battle command, the end of its event run, its four
    // ready-hero slots (party positions, -1 empty), its windows after a party change, and the enemy at a
    // troop index (null when there is none).
    std::function<int32_t()> battleResult;
    std::function<void()> stopBattleEvents;
    std::function<int32_t*()> readyHeroQueue;
    std::function<void()> battlePartyChanged;
    std::function<TOrvgUnitItem*(int32_t index)> enemyAt;
};

extern TOrvgScripterLinks ScripterLinks;

// After a party change in a battle: keeps only the slots of heroes still in the party, in their old
// order, each holding its hero's new position; slotHeroes[j] is the hero that slot j named before the
// change (0 for an empty slot).
void AdjustReadyQueue(int32_t queue[4], const int32_t slotHeroes[4]);

extern TOrvgScripter* GameInterpreter;
extern TOrvgBattleScripter* GameBattleInterpreter;
