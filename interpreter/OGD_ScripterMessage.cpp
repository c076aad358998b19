// Messages, message options, the face, choices and number input.
#include "interpreter/OGD_Scripter.h"

#include "interpreter/OGD_MessageBox.h"
#include "state/GameDataUnit.h"
#include "state/OGD_System.h"

// Feeds the message box from event lines and makes the interpreter wait for it through
// messageWait. The command methods expect frame.line to stand on the line after their own and use
// it to look ahead. CommandShowMessage gathers continuation lines and, if there is room, runs a
// directly following choice or number input in the same box. The box is reached through this one
// global pointer, which its destructor clears.
TOrvgMessageBox* ScripterMessageBox = nullptr;

TOrvgMessageBox::~TOrvgMessageBox() {
    // A box that has since been replaced by another must not clear the pointer to its successor.
    if (ScripterMessageBox == this) ScripterMessageBox = nullptr;
}

namespace {

constexpr int32_t kMaxLines = 4;

} // namespace

void TOrvgBaseScripter::OpenMessageIfNeeded() {
    // A box that is already closing counts as closed. One that is open stays as it is, so choices
    // or a number join the text already in it.
    if (!ScripterMessageBox->IsVisible() || ScripterMessageBox->ClosingStep() > 0) {
        GameSystem->faceShown = true;
        ScripterMessageBox->Open();
    }
}

void TOrvgBaseScripter::CommandShowMessage(TOrvgScriptData& frame, TOrvEventScriptLine& line) {
    GameSystem->faceShown = true;
    ScripterMessageBox->Open();
    ScripterMessageBox->AddLine(line.text);
    const int n = frame.commands.Count();
    // Continuation lines are consumed here, so the interpreter does not meet them again.
    while (frame.line < n && frame.commands.Items(frame.line).code == 20110) {
        ScripterMessageBox->AddLine(frame.commands.Items(frame.line).text);
        ++frame.line;
    }
    messageWait = true;
    if (frame.line >= n) return;

    TOrvEventScriptLine& next = frame.commands.Items(frame.line);
    if (next.code == 10140) {
        int32_t count = 0;
        for (int i = frame.line + 1; i < n; ++i) {
            const TOrvEventScriptLine& l = frame.commands.Items(i);
            // Lines inside the branches are indented differently and passed over; the first other
            // command on the same level ends the count.
            if (l.indent != next.indent) continue;
            if (l.code != 20140) break;
            ++count;
        }
        // With the value 5 one of the cases is the cancel branch, which takes no row in the box.
        if (next.GetArg(0) == 5) --count;
        // Two text lines and three cases with value 5 give 2 + 2 = 4, which still fits. If they do
        // not fit, frame.line stays on the choice command and it runs later as a command of its
        // own.
        if (count + ScripterMessageBox->LineCount() <= kMaxLines) {
            // Must come before the call, since CommandShowChoices reads its cases from frame.line
            // on.
            ++frame.line;
            CommandShowChoices(frame, next);
        }
    } else if (next.code == 10150 && ScripterMessageBox->LineCount() < kMaxLines) {
        // The number needs one free row, so four lines of text leave the input for a later step.
        ++frame.line;
        CommandInputNumber(frame, next);
    }
}

void TOrvgBaseScripter::CommandSetMessageOptions(TOrvgScriptData&, TOrvEventScriptLine& line) {
    GameSystem->messageTransparent = line.GetArg(0);
    GameSystem->messagePosition = line.GetArg(1);
    GameSystem->messageAutoPlace = line.GetArg(2) != 0;
    GameSystem->charactersMoveWhileEvents = static_cast<uint8_t>(line.GetArg(3)) != 0;
}

void TOrvgBaseScripter::CommandSetFaceGraphic(TOrvgScriptData&, TOrvEventScriptLine& line) {
    GameSystem->faceFile = line.text;
    GameSystem->faceIndex = line.GetArg(0);
    GameSystem->faceRight = line.GetArg(1) != 0 ? 1 : 0;
    GameSystem->faceMirrored = line.GetArg(2) != 0;
    // Comes last because it loads from the face settings stored just above.
    GameSystem->LoadFaceGraphic();
}

void TOrvgBaseScripter::CommandShowChoices(TOrvgScriptData& frame, TOrvEventScriptLine& line) {
    OpenMessageIfNeeded();
    ScripterMessageBox->cancelChoice = line.GetArg(0);
    const int n = frame.commands.Count();
    for (int i = frame.line; i < n; ++i) {
        const TOrvEventScriptLine& l = frame.commands.Items(i);
        if (l.indent != line.indent) continue;
        // Cases numbered above 3 are not shown as choices and end the list; negative ones are
        // skipped.
        if (l.code != 20140 || l.GetArg(0) > 3) break;
        if (l.GetArg(0) >= 0) ScripterMessageBox->AddChoice(l.text);
    }
    messageWait = true;
    // The box gets a pointer into the frame, at the indent of this command, so the frame has to
    // stay in place while the box can still write its answer.
    ScripterMessageBox->result = &frame.ResultByte(line.indent);
}

void TOrvgBaseScripter::CommandChoiceCase(TOrvgScriptData& frame, TOrvEventScriptLine& line) {
    // The case number in argument 0 is the value that CommandCase works with.
    CommandCase(frame, line, line.GetArg(0));
}

void TOrvgBaseScripter::CommandInputNumber(TOrvgScriptData&, TOrvEventScriptLine& line) {
    OpenMessageIfNeeded();
    // Set after the box is open, and before the interpreter starts to wait for the entry.
    ScripterMessageBox->digits = line.GetArg(0);
    ScripterMessageBox->variableId = line.GetArg(1);
    messageWait = true;
}
