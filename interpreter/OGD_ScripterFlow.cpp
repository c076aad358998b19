// Conditional branches, labels, loops, ending, erasing and calling events, comments.
#include "interpreter/OGD_Scripter.h"

#include "database/DataBaseObj.h"
#include "database/OD_CommonEvent.h"
#include "database/OD_Event.h"
#include "database/OD_Map.h"
#include "engine/Cantrel.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Character.h"
#include "state/OGD_Map.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_System.h"

namespace {

// An operator outside 0 to 5 makes the comparison fail whatever the values are.
bool Compare(int32_t a, int32_t b, int32_t op) {
    switch (op) {
    case 0:
        return a == b;
    case 1:
        return a >= b;
    case 2:
        return a <= b;
    case 3:
        return a > b;
    case 4:
        return a < b;
    case 5:
        return a != b;
    default:
        return false;
    }
}

// Both directions include the limit, so a value of 60 against a limit of 60 holds in either mode.
bool AtLeastOrAtMost(int32_t value, int32_t limit, int32_t mode) {
    return mode == 0 ? value >= limit : value <= limit;
}

bool HeroCondition(const TOrvEventScriptLine& line) {
    TOrvgPlayerItem& hero = HeroRoster->GetById(line.GetArg(1));
    // One argument serves several tests: a minimum for level and HP, an id for skill, equipment
    // and condition. The name test compares with the line's text instead.
    const int32_t v = line.GetArg(3);
    switch (line.GetArg(2)) {
    case 0:
        return GamePartyInfo->HasMember(hero.id);
    case 1:
        return hero.GetName() == line.text;
    case 2:
        return hero.GetLevel() >= v;
    case 3:
        return hero.Hp >= v;
    case 4:
        return hero.HasSkill(v);
    case 5:
        return hero.IsEquipped(v);
    case 6:
        return hero.HasCondition(v);
    default:
        return false;
    }
}

} // namespace

bool TOrvgBaseScripter::EvaluateCondition(const TOrvgScriptData& frame, const TOrvEventScriptLine& line) {
    const int32_t p1 = line.GetArg(1), p2 = line.GetArg(2);
    switch (line.GetArg(0)) {
    case 0:
        // Parameter 2 is 0 to ask for on and anything else for off: with 1 and a switch that is
        // off, both sides are false and the condition holds.
        return GameSystem->GetSwitch(p1) == (p2 == 0);
    case 1: {
        const int32_t b = line.GetArg(2) == 0 ? line.GetArg(3) : GameSystem->GetVariable(line.GetArg(3));
        return Compare(GameSystem->GetVariable(p1), b, line.GetArg(4));
    }
    case 2:
        return AtLeastOrAtMost(GamePartyInfo->GetTimer1Seconds(), p1, p2);
    case 3:
        return AtLeastOrAtMost(GamePartyInfo->Money, p1, p2);
    case 4:
        return GamePartyInfo->HasItem(p1) == (p2 == 0);
    case 5:
        return HeroCondition(line);
    case 6:
        // The range test comes first, so a direction outside 0 to 3 fails without looking up the
        // character.
        return p2 >= 0 && p2 <= 3 && FindCharacter(p1, frame).Facing == p2;
    case 7:
        // The argument counts vehicles from 0 while the link counts from 1, with 0 used when it is
        // unset: argument 0 matches kind 1.
        return (InterpreterLinks.vehicleKind ? InterpreterLinks.vehicleKind() : 0) == p1 + 1;
    case 8:
        return frame.startedByKey;
    case 9:
        return CantrelGetMusicLooping() != 0;
    case 10:
        return AtLeastOrAtMost(GamePartyInfo->GetTimer2Seconds(), p1, p2);
    default:
        return false;
    }
}

// The byte at the line's indent carries the outcome to later lines of the same branch. A failed
// test stores 1, the value CommandElseBranch looks for, so the else part is entered; 255 after a
// success keeps it from being entered.
void TOrvgBaseScripter::TakeBranch(TOrvgScriptData& frame, const TOrvEventScriptLine& line, bool holds) {
    uint8_t& b = frame.ResultByte(line.indent);
    if (holds) {
        b = 255;
    } else {
        b = 1;
        SkipToSameIndent(frame, line);
    }
}

void TOrvgBaseScripter::CommandConditionalBranch(TOrvgScriptData& frame, TOrvEventScriptLine& line) {
    TakeBranch(frame, line, EvaluateCondition(frame, line));
}

void TOrvgBaseScripter::CommandElseBranch(TOrvgScriptData& frame, TOrvEventScriptLine& line) {
    CommandCase(frame, line, 1);
}

// A label does nothing when run; CommandJumpToLabel finds it by its code and number.
void TOrvgBaseScripter::CommandLabel(TOrvgScriptData&, TOrvEventScriptLine&) {}

// Searches from the top of the list, so jumps go both ways and the first of several equal labels
// wins. The frame's line is the index of the next command: a label at index 4 sets it to 5. With
// no match, execution simply continues.
void TOrvgBaseScripter::CommandJumpToLabel(TOrvgScriptData& frame, TOrvEventScriptLine& line) {
    const int n = frame.commands.Count();
    for (int i = 0; i < n; ++i) {
        const TOrvEventScriptLine& l = frame.commands.Items(i);
        if (l.code == 12110 && l.GetArg(0) == line.GetArg(0)) {
            frame.line = i + 1;
            return;
        }
    }
}

void TOrvgBaseScripter::CommandLoop(TOrvgScriptData&, TOrvEventScriptLine&) {}

// The line has already moved past this command, so line - 2 is the one before it. With the loop
// start at index 3 and its end at 9, the line is 10, the search runs from 8 down to 3, and
// execution resumes at 4. Comparing indents passes over loops nested inside.
void TOrvgBaseScripter::CommandEndLoop(TOrvgScriptData& frame, TOrvEventScriptLine& line) {
    for (int i = frame.line - 2; i >= 0; --i) {
        const TOrvEventScriptLine& l = frame.commands.Items(i);
        if (l.code == 12210 && l.indent == line.indent) {
            frame.line = i + 1;
            return;
        }
    }
}

// Scans ahead from the next command and stops just behind the first 22210 line, at whatever
// indent, so that line is not run. A command of code 0 stops the scan on itself; if neither turns
// up, the line ends at the command count.
void TOrvgBaseScripter::CommandBreakLoop(TOrvgScriptData& frame, TOrvEventScriptLine&) {
    const int n = frame.commands.Count();
    int i = frame.line;
    while (i < n) {
        const int32_t code = frame.commands.Items(i).code;
        if (code == 0) break;
        ++i;
        if (code == 22210) break;
    }
    frame.line = i;
}

void TOrvgBaseScripter::CommandEndEventProcessing(TOrvgScriptData&, TOrvEventScriptLine&) {
    // EndFrame is virtual, so the kind of interpreter decides what ending means; a parallel
    // process starts its last frame over.
    EndFrame();
}

void TOrvgBaseScripter::CommandEraseEvent(TOrvgScriptData& frame, TOrvEventScriptLine&) {
    // Frames that belong to no map event have id 0 and nothing to erase. Clearing Active leaves
    // the character in the list, and the running frame is not ended here.
    if (frame.eventId == 0 || !GameMap) return;
    if (TOrvgCharacter* ev = GameMap->Events.Find(frame.eventId)) ev->Active = false;
}

void TOrvgBaseScripter::PushEventPage(TOrvgScriptData&, int32_t eventId, int32_t pageId) {
    if (!CurrentMap) RaiseMessage(msg::EventMissing);
    const TOrvEventPageItem& page = CurrentMap->events.ById(eventId).pages.ById(pageId);
    TOrvgScriptData& f = PushFrame();
    f.commands.Assign(page.commands);
    // Stored so that a further call from this page with event id 10005 refers to the called event,
    // not to its caller.
    f.eventId = eventId;
}

void TOrvgBaseScripter::CommandCallEvent(TOrvgScriptData& frame, TOrvEventScriptLine& line) {
    // The test is for more than kMaxFrames, so a call with exactly 1000 frames present still
    // passes and one with 1001 is refused.
    if (stack.Count() > kMaxFrames) RaiseMessage(msg::CallStackOverflow);
    switch (line.GetArg(0)) {
    case 0:
        PushCommonEvent(line.GetArg(1));
        return;
    case 1: {
        // 10005 stands for the event this frame belongs to.
        const int32_t eventId = line.GetArg(1) == 10005 ? frame.eventId : line.GetArg(1);
        PushEventPage(frame, eventId, line.GetArg(2));
        return;
    }
    default:
        // Both ids come from variables: if variable 7 holds 12 and variable 8 holds 2, arguments 7
        // and 8 call page 2 of event 12.
        PushEventPage(frame, GameSystem->GetVariable(line.GetArg(1)),
                      GameSystem->GetVariable(line.GetArg(2)));
        return;
    }
}

void TOrvgBaseScripter::CommandCallCommonEvent(TOrvgScriptData&, TOrvEventScriptLine& line) {
    PushCommonEvent(line.GetArg(0));
}

void TOrvgBaseScripter::CommandComment(TOrvgScriptData& frame, TOrvEventScriptLine&) {
    const int n = frame.commands.Count();
    // Moves over the 22410 lines directly following, so a comment of several lines is passed in
    // one command. The bound check comes first because the comment may be the end of the list.
    while (frame.line < n && frame.commands.Items(frame.line).code == 22410)
        ++frame.line;
}
