// The event interpreters: a call stack of frames that each run their own copy of a command list, the
// map interpreter of the field, the parallel interpreters of map events and common events, and the
// battle interpreter.
#pragma once

#include <cstdint>
#include <functional>

#include "database/Catalog.h"
#include "database/OD_EventScript.h"
#include "database/OD_System.h"
#include "database/StringTable.h"
#include "state/OGD_ScriptData.h"

class TOrvgCharacter;
class TOrvgUnitItem;

// The music or sound a command names: the file in its text, the settings in its arguments from `first`
// on (music: fade-in, volume, tempo, balance; sound: volume, tempo, balance).
TOrvMusic MusicOfLine(const TOrvEventScriptLine& line, int32_t first);
TOrvSound SoundOfLine(const TOrvEventScriptLine& line, int32_t first);

class TOrvgBaseScripter : public TOrvgScriptState {
  public:
    // Deepest call stack: a call is refused while more frames than this are present.
    static constexpr int kMaxFrames = 1000;
    // Commands a run loop executes at most in one frame.
    static constexpr int kMaxCommandsPerFrame = 10000;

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
class TOrvgScripter : public TOrvgBaseScripter {
  public:
    // Leaves GameInterpreter when it is this one.
    ~TOrvgScripter() override;
};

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
    // Leaves GameBattleInterpreter when it is this one.
    ~TOrvgBattleScripter() override;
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
// Plugs the interpreters into the game state (InterpreterLinks): the save data's map and battle
// interpreters become GameInterpreter and GameBattleInterpreter, map events and common events run
// TOrvgRegularScripter processes.
void InstallInterpreterLinks();
