/*
 * Runs event scripts from a stack of frames, each holding a command list and its current line.
 * UpdateMap and the two Update methods are called once a frame and loop over ExecuteCommand, which
 * lets PassesChecks test the waits, steps the line and hands the command to Dispatch. A command
 * that has to wait only sets a flag or counter on the scripter; the loops then return until a
 * later frame finds the wait over. The message window, map and game system are shared through
 * globals, and other code reaches the interpreters through the hooks that InstallInterpreterLinks
 * sets.
 */
#include "interpreter/OGD_Scripter.h"

#include <algorithm>
#include <memory>

#include "database/DataBaseObj.h"
#include "database/OD_CommonEvent.h"
#include "database/OD_Map.h"
#include "engine/MultiInput.h"
#include "engine/SorvikDraw.h"
#include "interpreter/OGD_MessageBox.h"
#include "state/GameDataUnit.h"
#include "state/MessagePool.h"
#include "state/OGD_Character.h"
#include "state/OGD_Map.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_System.h"

// Neither pointer owns its object: the unique_ptr handed out by InterpreterLinks.make does, and
// the destructors clear the pointer.
TOrvgScripter* GameInterpreter = nullptr;
TOrvgBattleScripter* GameBattleInterpreter = nullptr;
TOrvgScripterLinks ScripterLinks;

TOrvgScripter::~TOrvgScripter() {
    // If a newer interpreter has already taken the global, destroying the older one must not clear
    // it.
    if (GameInterpreter == this) GameInterpreter = nullptr;
}

TOrvgBattleScripter::~TOrvgBattleScripter() {
    if (GameBattleInterpreter == this) GameBattleInterpreter = nullptr;
}

// Sets the hooks for making, updating and querying interpreters, so it has to run before they are
// used. Making a map or battle interpreter also installs it as the global one in place of an
// earlier one; a parallel process is returned without being recorded.
void InstallInterpreterLinks() {
    InterpreterLinks.make = [](TOrvgInterpreterLinks::TKind kind) -> std::unique_ptr<TOrvgScriptState> {
        switch (kind) {
        case TOrvgInterpreterLinks::ikMap: {
            auto map = std::make_unique<TOrvgScripter>();
            GameInterpreter = map.get();
            return map;
        }
        case TOrvgInterpreterLinks::ikBattle: {
            auto battle = std::make_unique<TOrvgBattleScripter>();
            GameBattleInterpreter = battle.get();
            return battle;
        }
        case TOrvgInterpreterLinks::ikParallel:
            break;
        }
        return std::make_unique<TOrvgRegularScripter>();
    };
    InterpreterLinks.updateParallel = [](TOrvgScriptState& process) {
        if (auto* p = dynamic_cast<TOrvgRegularScripter*>(&process)) p->Update();
    };
    InterpreterLinks.mapInterpreterRunning = [] { return GameInterpreter && GameInterpreter->IsRunning(); };
    // The window keeps a raw pointer to a result byte inside a frame. It is dropped when that
    // frame is freed, or the window would go on using freed memory.
    InterpreterLinks.frameFreed = [](const TOrvgScriptData& frame) {
        if (ScripterMessageBox && frame.HoldsResult(ScripterMessageBox->result))
            ScripterMessageBox->result = nullptr;
    };
}

// ---- stack

TOrvgScriptData& TOrvgBaseScripter::PushFrame() {
    // A stack of exactly kMaxFrames still passes, so the count can reach kMaxFrames + 1.
    if (stack.Count() > kMaxFrames) RaiseMessage(msg::CallStackOverflow);
    return *stack.GetOrCreate(stack.Count() + 1);
}

// Frames are numbered from 1 without gaps, so the count is also the id of the top frame. An empty
// stack is left as it is.
void TOrvgBaseScripter::PopFrame() {
    if (stack.Count() > 0) stack.Delete(stack.Count());
}

void TOrvgBaseScripter::PushCommonEvent(int32_t commonEventId) {
    // The same test as in PushFrame, made here first so that an overflow is reported ahead of a
    // missing common event.
    if (stack.Count() > kMaxFrames) RaiseMessage(msg::CallStackOverflow);
    // Looked up before the push, so that a missing one leaves no empty frame behind.
    const TOrvEventScriptList& commands = DbCommonEvents->ById(commonEventId).commands;
    PushFrame().commands.Assign(commands);
}

// Turns a selector and parameter pair into a value. If variable 7 holds 50, selector 0 with p = 7
// gives 7 and selector 1 gives 50; other selectors give 0.
int32_t TOrvgBaseScripter::SelectValue(int32_t selector, int32_t p) {
    switch (selector) {
    case 0:
        return p;
    case 1:
        return GameSystem->GetVariable(p);
    default:
        return 0;
    }
}

// Moves the frame forward to the next line with the same indent as the given one. ExecuteCommand
// has already stepped past that line, so the search does not find it again. From a case at indent
// 0 followed by indents 1, 2, 1, 0 it stops at the last of these, passing over the nested body.
// Without a match the index ends at the line count, and ExecuteCommand then ends the frame.
void TOrvgBaseScripter::SkipToSameIndent(TOrvgScriptData& frame, const TOrvEventScriptLine& line) {
    const int32_t indent = line.indent;
    const int n = frame.commands.Count();
    if (frame.line < 0) frame.line = 0;
    while (frame.line < n && frame.commands.Items(frame.line).indent != indent)
        ++frame.line;
}

// Resolves a command's target: 10001 is the party, 10002 to 10004 are vehicles 0 to 2, and 10005
// is the event the frame belongs to. Other numbers are event ids. Without a map, or if nothing is
// found, a null goes to CheckedItem with the EventMissing message.
TOrvgCharacter& TOrvgBaseScripter::FindCharacter(int32_t targetId, const TOrvgScriptData& frame) {
    TOrvgCharacter* c = nullptr;
    if (GameMap) {
        switch (targetId) {
        case 10001:
            c = GameMap->Party;
            break;
        case 10002:
        case 10003:
        case 10004:
            c = GameMap->Vehicles[targetId - 10002];
            break;
        case 10005:
            c = GameMap->Events.Find(frame.eventId);
            break;
        default:
            c = GameMap->Events.Find(targetId);
            break;
        }
    }
    return CheckedItem(c, msg::EventMissing);
}

// Ends the top frame. If it is the last one and belongs to an event, that event is released and
// the face cleared first, while the frame can still be read. The event may have left the map by
// then, which is why it is looked up again by id.
void TOrvgBaseScripter::EndFrame() {
    if (stack.Count() == 1 && TopFrame().eventId != 0) {
        if (TOrvgCharacter* ev = GameMap ? GameMap->Events.Find(TopFrame().eventId) : nullptr) {
            ev->UpdateFacing();
            ev->Busy = false;
        }
        GameSystem->faceFile.clear();
        GameSystem->LoadFaceGraphic();
    }
    PopFrame();
    // Waits belong to the scripter and not to a frame, so they are dropped even if a calling frame
    // goes on below.
    messageWait = movementWait = keyInputWait = keyPressWait = timingFlag = false;
    timeCounter = 0;
    waitCounter = 0;
}

void TOrvgRegularScripter::EndFrame() {
    if (stack.Count() < 2) {
        if (stack.Count() == 1) TopFrame().line = 0;
        return;
    }
    TOrvgBaseScripter::EndFrame();
}

void TOrvgBattleScripter::Clear() {
    TOrvgBaseScripter::Clear();
    ClearPageFlags();
}

void TOrvgBattleScripter::ClearPageFlags() {
    std::fill(std::begin(pageDone), std::end(pageDone), uint8_t{0});
}

void TOrvgBattleScripter::EndFrame() {
    TOrvgBaseScripter::EndFrame();
    if (GameInput) GameInput->Flush();
}

// ---- keys

int32_t TOrvgBaseScripter::ReadKeyCode(bool newlyPressed) const {
    if (!GameInput) return 0;
    const uint32_t keys = newlyPressed ? GameInput->Pressed() : GameInput->Held();
    auto on = [keys](int button) { return (keys & ButtonBit(button)) != 0; };
    // Later tests overwrite earlier ones, so with several keys down cancel beats decision and both
    // beat directions; digits beat those, and the arithmetic keys beat digits. 0 means no accepted
    // key.
    int32_t code = 0;
    if (acceptDirections) {
        if (newlyPressed) {
            if (on(mbDown)) code = 1;
            if (on(mbLeft)) code = 2;
            if (on(mbRight)) code = 3;
            if (on(mbUp)) code = 4;
        } else if (GameInput->Direction() != 0) {
            // Halving maps the direction values 2, 4, 6 and 8 to the codes used above: 8 gives 4,
            // up.
            code = GameInput->Direction() / 2;
        }
    }
    if (acceptDecision && on(mbDecision)) code = 5;
    if (acceptCancel && on(mbCancel)) code = 6;
    if (acceptNumbers)
        for (int d = 9; d >= 0; --d)
            if (on(mbDigit0 + d)) {
                // The highest digit wins, as the loop counts down: with 3 and 7 down the code is
                // 17. The digit buttons must be numbered consecutively from mbDigit0.
                code = 10 + d;
                break;
            }
    if (acceptArithmetic) {
        for (int b : {mbDivide, mbMultiply, mbMinus, mbPlus})
            if (on(b)) {
                // Arithmetic keys report their button number itself, not a code made up here.
                code = b;
                break;
            }
        if (on(mbDecimal)) code = mbDecimal;
    }
    return code;
}

// ---- one command

namespace {

bool WindowVisible() {
    return ScripterMessageBox && ScripterMessageBox->IsVisible();
}
bool WindowClosing() {
    return ScripterMessageBox && ScripterMessageBox->ClosingStep() > 0;
}
void RefreshEventPages() {
    if (CharacterLinks.refreshEventPages) CharacterLinks.refreshEventPages();
}

// The commands that work on the message window themselves. PassesChecks lets them run while the
// window is still closing if its opened flag is set, which the commands in WaitsForClosedWindow
// may not do.
bool IsMessageGroup(int32_t code) {
    return code == 10110 || code == 10120 || code == 10130 || code == 10140 || code == 10150;
}

bool WaitsForClosedWindow(int32_t code) {
    switch (code) {
    case 10710:
    case 10720:
    case 10740:
    case 10810:
    case 10830:
    case 11010:
    case 11020:
    case 11110:
    case 11120:
    case 11130:
    case 11560:
    case 11910:
    case 11950:
    case 12420:
    case 12510:
        return true;
    default:
        return false;
    }
}

} // namespace

// Tells whether the next command may run in this frame. The waits are tested in a fixed order; one
// that is over is cleared and the next is tested, while one that still holds returns false and is
// tested again next frame.
bool TOrvgBaseScripter::PassesChecks() {
    if (escapeFlag) {
        // Cleared first, so the battle result is looked at once. A result of 1 ends the frame, and
        // the lines behind the battle command are not run.
        escapeFlag = false;
        if (ScripterLinks.battleResult && ScripterLinks.battleResult() == 1) {
            EndFrame();
            return false;
        }
    }
    if (ScripterMessageBox && ScripterMessageBox->innMode) {
        if (WindowVisible()) return false;
        // Cleared once the window is gone, so the price is taken a single time. Result 0 means the
        // stay was accepted; the byte is only read here and stays available to the case lines.
        ScripterMessageBox->innMode = false;
        if (ScripterMessageBox->result && *ScripterMessageBox->result == 0) {
            GamePartyInfo->LoseMoney(ScripterMessageBox->innPrice);
            if (ScripterLinks.innRest) ScripterLinks.innRest();
        }
    }
    if (movementWait) {
        if (GameMap)
            for (int i = 0; i < GameMap->CharacterCount(); ++i) {
                const TOrvgCharacter* c = GameMap->GetCharacter(i);
                // Only a forced route that is not done holds the script; characters on their
                // ordinary route do not count.
                if (c && c->RouteForced && !c->RouteDone) return false;
            }
        movementWait = false;
    }
    if (keyInputWait) {
        if (WindowVisible()) return false;
        const int32_t code = ReadKeyCode(true);
        // Written at each check, 0 included, so the variable shows that no key came while the wait
        // goes on. A nonzero code ends the wait.
        GameSystem->SetVariable(keyVariable, code);
        RefreshEventPages();
        if (code == 0) return false;
        keyInputWait = false;
        // Six counts make one unit and the remainder is dropped: a counter of 45 stores 7.
        if (timingFlag) GameSystem->SetVariable(timeVariable, timeCounter / 6);
    }
    if (keyPressWait) {
        if (WindowVisible()) return false;
        // The decision key ends this wait even if acceptDecision is off.
        if ((GameInput && GameInput->IsPressed(mbDecision)) || ReadKeyCode(true) != 0)
            keyPressWait = false;
        else
            return false;
    }
    TOrvgScriptData& frame = TopFrame();
    if (frame.line >= 0 && frame.line < frame.commands.Count()) {
        const int32_t code = frame.commands.Items(frame.line).code;
        if (IsMessageGroup(code) && WindowVisible() && !(WindowClosing() && ScripterMessageBox->opened))
            return false;
        if (WaitsForClosedWindow(code) && WindowVisible()) return false;
    }
    return true;
}

// Runs one command of the top frame. True means that the caller may go on to another pass, false
// that nothing is running or a wait holds.
bool TOrvgBaseScripter::ExecuteCommand() {
    if (!IsRunning()) return false;
    if (!PassesChecks()) return false;
    // Asked again because the checks call outside hooks, and TopFrame needs a frame.
    if (!IsRunning()) return true;
    TOrvgScriptData& frame = TopFrame();
    // A line index outside the list (a damaged save, a list without its end marker) ends the frame
    // as the end marker would.
    if (frame.line < 0 || frame.line >= frame.commands.Count()) {
        EndFrame();
        return true;
    }
    TOrvEventScriptLine& line = frame.commands.Items(frame.line);
    // Stepped before the command runs, so that a jump or skip sets the final position and a wait
    // resumes behind its command. The command may pop the frame, so neither reference can be used
    // after Dispatch.
    ++frame.line;
    Dispatch(frame, line);
    return true;
}

void TOrvgBaseScripter::Dispatch(TOrvgScriptData& frame, TOrvEventScriptLine& line) {
    switch (line.code) {
    case 0:
        EndFrame();
        return;
    case 10110:
        CommandShowMessage(frame, line);
        return;
    case 10120:
        CommandSetMessageOptions(frame, line);
        return;
    case 10130:
        CommandSetFaceGraphic(frame, line);
        return;
    case 10140:
        CommandShowChoices(frame, line);
        return;
    case 20140:
        CommandChoiceCase(frame, line);
        return;
    case 10150:
        CommandInputNumber(frame, line);
        return;
    case 12010:
        CommandConditionalBranch(frame, line);
        return;
    case 22010:
        CommandElseBranch(frame, line);
        return;
    case 12110:
        CommandLabel(frame, line);
        return;
    case 12120:
        CommandJumpToLabel(frame, line);
        return;
    case 12210:
        CommandLoop(frame, line);
        return;
    case 22210:
        CommandEndLoop(frame, line);
        return;
    case 12220:
        CommandBreakLoop(frame, line);
        return;
    case 12310:
        CommandEndEventProcessing(frame, line);
        return;
    case 12320:
        CommandEraseEvent(frame, line);
        return;
    case 12330:
        CommandCallEvent(frame, line);
        return;
    case 1005:
        CommandCallCommonEvent(frame, line);
        return;
    case 12410:
        CommandComment(frame, line);
        return;
    case 10210:
        CommandControlSwitches(frame, line);
        return;
    case 10220:
        CommandControlVariables(frame, line);
        return;
    case 10230:
        CommandControlTimer(frame, line);
        return;
    case 10310:
        CommandChangeGold(frame, line);
        return;
    case 10320:
        CommandChangeItems(frame, line);
        return;
    case 10330:
        CommandChangePartyMembers(frame, line);
        return;
    case 11340:
        CommandWaitForAllMovement(frame, line);
        return;
    case 11410:
        CommandWait(frame, line);
        return;
    // The case lines of battles, shops and inns read the byte their command handed over.
    case 20710:
        CommandCase(frame, line, 0);
        return;
    case 20711:
        CommandCase(frame, line, 1);
        return;
    case 20712:
        CommandCase(frame, line, 2);
        return;
    case 20720:
        CommandCase(frame, line, 0);
        return;
    case 20721:
        CommandCase(frame, line, 1);
        return;
    case 20730:
        CommandCase(frame, line, 0);
        return;
    case 20731:
        CommandCase(frame, line, 1);
        return;
    case 23310:
        CommandCase(frame, line, 1);
        return;
    default:
        // The groups are asked in turn until one returns true. The result is not used, so a code
        // that none of them takes is simply stepped over.
        DispatchHeroCommand(frame, line) || DispatchSceneCommand(frame, line) ||
            DispatchMapCommand(frame, line) || DispatchMediaCommand(frame, line) ||
            DispatchBattleCommand(frame, line);
        return;
    }
}

// Enters the case body if the result byte for this indent equals value, otherwise skips to the
// next line of the same indent. With the byte at 1, 20710 is skipped, 20711 matches and spends the
// byte, and 20712 is skipped when the body is done.
void TOrvgBaseScripter::CommandCase(TOrvgScriptData& frame, TOrvEventScriptLine& line, int32_t value) {
    uint8_t& b = frame.ResultByte(line.indent);
    // 255 marks a spent byte: no case matches it.
    if (b != 255 && b == value)
        b = 255;
    else
        SkipToSameIndent(frame, line);
}

void TOrvgBaseScripter::CommandWaitForAllMovement(TOrvgScriptData&, TOrvEventScriptLine&) {
    movementWait = true;
}

void TOrvgBaseScripter::CommandWait(TOrvgScriptData&, TOrvEventScriptLine& line) {
    if (line.ArgCount() >= 2 && line.GetArg(1) != 0) {
        keyPressWait = true;
        // The press that led here must not end the wait.
        if (GameInput) GameInput->Update();
        return;
    }
    // One unit is six frames, so 3 waits 18. The product is made in 64 bits so that a large
    // argument cannot overflow, and the clamp turns 0 or a negative one into a single frame.
    const int64_t frames = static_cast<int64_t>(line.GetArg(0)) * 6;
    waitCounter = static_cast<int32_t>(std::clamp<int64_t>(frames, 1, INT32_MAX));
}

// ---- run loops

void TOrvgBaseScripter::PageMessagePool(int32_t maxLines, bool battle) {
    GameSystem->faceShown = false;
    if (battle)
        ScripterMessageBox->OpenForBattle();
    else
        ScripterMessageBox->Open();
    // An empty string ends a page once it has a line, and is dropped before the first. With a, b,
    // an empty string and c in the pool and room for four lines, this call shows a and b and the
    // next one c.
    while (GameMessagePool->Count() > 0 && ScripterMessageBox->LineCount() < maxLines) {
        std::string text = GameMessagePool->Pop();
        if (!text.empty())
            ScripterMessageBox->AddLine(text);
        else if (ScripterMessageBox->LineCount() > 0)
            break;
    }
    // If the pool held nothing but empty strings, the window just opened is closed again and no
    // wait is set.
    if (ScripterMessageBox->LineCount() > 0)
        messageWait = true;
    else
        ScripterMessageBox->StartClosing();
}

// Runs the map script for one frame, until something waits, another scene is asked for or the pass
// limit is reached. The limit keeps a script that loops without waiting from holding up the frame;
// it goes on in the next one.
void TOrvgBaseScripter::UpdateMap() {
    for (int pass = 0; pass < kMaxCommandsPerFrame; ++pass) {
        if (waitCounter > 0) {
            --waitCounter;
            return;
        }
        // In test play F10 ends one frame per update, so a called script falls back to its caller
        // first.
        if (TestPlayMode && GameDisplay && GameDisplay->IsKeyDown(vk::F10)) {
            if (IsRunning()) {
                if (ScripterMessageBox) ScripterMessageBox->StartClosing();
                if (GameMap && GameMap->Party) GameMap->Party->EndMoveRoute();
                EndFrame();
            }
            return;
        }
        if (GameMessagePool && ScripterMessageBox && GameMessagePool->Count() > 0) {
            // Closing step 1 is the one moment at which the next page may take over a visible
            // window.
            if (WindowVisible() && ScripterMessageBox->ClosingStep() != 1) return;
            PageMessagePool(4, false);
            return;
        }
        if (!IsRunning()) {
            const int common =
                InterpreterLinks.firstAutorunCommonEvent ? InterpreterLinks.firstAutorunCommonEvent() : -1;
            if (common >= 0) {
                // Pushed before the events are searched, so if one of them starts in the same pass
                // its frame lies on top and runs first. The common event follows when that has
                // ended.
                TOrvgScriptData& f = *stack.GetOrCreate(stack.Count() + 1);
                f.commands.Assign(DbCommonEvents->Items(common).commands);
                GameSystem->faceFile.clear();
                GameSystem->LoadFaceGraphic();
            }
            if (GameMap && InterpreterLinks.takePendingStart)
                for (int i = 0; i < GameMap->Events.Count(); ++i) {
                    TOrvgCharacter* ev = GameMap->Events.Items(i);
                    bool byKey = false;
                    const TOrvEventScriptList* commands = nullptr;
                    if (!ev || !InterpreterLinks.takePendingStart(*ev, byKey, commands)) continue;
                    // An inactive event, or one without commands, is passed over and the search
                    // goes on; at most one event starts in a pass.
                    if (!ev->Active || !commands) continue;
                    TOrvgScriptData& f = *stack.GetOrCreate(stack.Count() + 1);
                    f.commands.Assign(*commands);
                    f.eventId = ev->id;
                    f.startedByKey = byKey;
                    GameSystem->faceFile.clear();
                    GameSystem->LoadFaceGraphic();
                    break;
                }
            if (!IsRunning()) return;
        }
        // While the window closes commands may go on, and PassesChecks holds back those that need
        // it gone.
        if (WindowVisible() && !WindowClosing()) return;
        if (InterpreterLinks.vehicleInTransition && InterpreterLinks.vehicleInTransition()) return;
        if (timingFlag) ++timeCounter;
        if (!ExecuteCommand()) return;
        if (GameSystem->sceneNumber != 0) return;
    }
}

void TOrvgRegularScripter::Update() {
    for (int pass = 0; pass < kMaxCommandsPerFrame; ++pass) {
        if (!IsRunning()) return;
        if (waitCounter > 0) {
            --waitCounter;
            return;
        }
        if (messageWait && WindowVisible()) return;
        messageWait = false;
        if (timingFlag) ++timeCounter;
        if (!ExecuteCommand()) return;
        if (!IsRunning()) return;
        const TOrvgScriptData& top = TopFrame();
        if (top.eventId != 0) {
            const TOrvgCharacter* ev = GameMap ? GameMap->Events.Find(top.eventId) : nullptr;
            // The command just run may have erased or deactivated the event, so the process stops
            // for this frame.
            if (!ev || !ev->Active) return;
        }
        if (GameSystem->sceneNumber != 0) return;
        if (stack.Count() == 1 && top.line == 0) return;
    }
}

// Runs the battle script for one frame. Pooled messages go first and are shown one line at a time;
// unlike UpdateMap, it starts no script when the stack is empty.
void TOrvgBattleScripter::Update() {
    for (int pass = 0; pass < kMaxCommandsPerFrame; ++pass) {
        if (!IsRunning()) return;
        if (waitCounter >= 1) {
            --waitCounter;
            return;
        }
        if (GameMessagePool && ScripterMessageBox && GameMessagePool->Count() > 0) {
            if (WindowVisible() && ScripterMessageBox->ClosingStep() != 1) return;
            PageMessagePool(1, true);
            return;
        }
        if (messageWait && WindowVisible()) return;
        messageWait = false;
        if (timingFlag) ++timeCounter;
        // An end marker makes ExecuteCommand return true, and the next pass leaves at the top.
        // False with an empty stack means that the checks ended the last frame, as they do on
        // battle result 1, and only then are the battle events stopped.
        if (!ExecuteCommand()) {
            // A page that waits (for a key, a closing message) must be run again next frame.
            if (!IsRunning() && ScripterLinks.stopBattleEvents) ScripterLinks.stopBattleEvents();
            return;
        }
    }
}
