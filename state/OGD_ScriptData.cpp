/*
 * Keeps the call stack of an interpreter and turns it into saved data and back. While running, a
 * frame holds its commands as a list and its result bytes in a deque; BeforeSave packs both into
 * raw blocks, and AfterLoad unpacks them and empties the blocks. StartScript replaces the whole
 * stack by one frame, and a load fills it only for a matching map. InterpreterLinks joins this
 * state to the interpreters, and the helpers at the end fall back to plain answers while its calls
 * are unset.
 */
#include "state/OGD_ScriptData.h"

#include <algorithm>

TOrvgInterpreterLinks InterpreterLinks;

// ---- frame

TOrvgScriptData::~TOrvgScriptData() {
    // A window still holding a result byte of this frame must not write into freed memory.
    if (InterpreterLinks.frameFreed) InterpreterLinks.frameFreed(*this);
}

// Size and count are passed as the lengths of their blocks, so chunk 1 must come before chunk 2
// and chunk 21 before chunk 22.
void TOrvgScriptData::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetInt(&scriptSize, 0);
        return;
    case 2:
        d.SetBlock(&scriptBytes, scriptSize);
        return;
    case 11:
        d.SetInt(&line, 0);
        return;
    case 12:
        d.SetInt(&eventId, 0);
        return;
    case 13:
        d.SetBool(&startedByKey, false);
        return;
    case 21:
        d.SetInt(&branchCount, 0);
        return;
    case 22:
        d.SetBlock(&resultBlock_, branchCount);
        return;
    }
}

void TOrvgScriptData::Clear() {
    scriptSize = 0;
    scriptBytes.Resize(0);
    commands.Clear();
    line = 0;
    eventId = 0;
    startedByKey = false;
    branchCount = 0;
    resultBlock_.Resize(0);
    results_.clear();
}

void TOrvgScriptData::EnsureBranchCount(int32_t n) {
    n = std::min(n, kMaxIndent + 1);
    if (branchCount >= n) return;
    branchCount = n;
    // Growing at the end leaves the existing bytes where they are, and new ones start at 0.
    // branchCount stays equal to the size of results_, which the saved chunks rely on.
    results_.resize(static_cast<size_t>(n), 0);
}

uint8_t& TOrvgScriptData::ResultByte(int32_t indent) {
    if (indent < 0 || indent > kMaxIndent) return spare_;
    // Indent 3 on an empty frame makes four zero bytes and returns the last.
    EnsureBranchCount(indent + 1);
    return results_[static_cast<size_t>(indent)];
}

// Compares addresses, not values, and one by one because a deque has no single block of memory to
// test p against.
bool TOrvgScriptData::HoldsResult(const uint8_t* p) const {
    if (!p) return false;
    if (p == &spare_) return true;
    for (const uint8_t& b : results_)
        if (p == &b) return true;
    return false;
}

void TOrvgScriptData::ScriptToList() {
    // A size of 10 over a block of 6 bytes reads 6, and a negative size reads none.
    size_t n = scriptSize <= 0 ? 0 : std::min(scriptBytes.Size(), static_cast<size_t>(scriptSize));
    TMemoryStream tmp(std::vector<uint8_t>(scriptBytes.Data(), scriptBytes.Data() + n));
    commands.LoadFromStream(tmp);
}

void TOrvgScriptData::ListToScript() {
    TMemoryStream tmp;
    commands.SaveToStream(tmp);
    scriptBytes.Resize(tmp.Size());
    if (tmp.Size() > 0) std::copy(tmp.Data(), tmp.Data() + tmp.Size(), scriptBytes.Data());
    scriptSize = static_cast<int32_t>(tmp.Size());
}

void TOrvgScriptData::AfterLoad() {
    ScriptToList();
    scriptBytes.Resize(0);
    // The count may claim more bytes than the block holds, or more than any indent needs.
    int32_t n = std::clamp<int32_t>(branchCount, 0, kMaxIndent + 1);
    // With a count of 5000 and a block of 10 bytes, n goes to 4096 and then to 10.
    n = std::min<int32_t>(n, static_cast<int32_t>(resultBlock_.Size()));
    results_.assign(resultBlock_.Data(), resultBlock_.Data() + n);
    branchCount = n;
    resultBlock_.Resize(0);
}

void TOrvgScriptData::BeforeSave() {
    ListToScript();
    resultBlock_.Resize(results_.size());
    std::copy(results_.begin(), results_.end(), resultBlock_.Data());
}

// ---- interpreter state

void TOrvgScriptState::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetList(&stack);
        return;
    case 4:
        d.SetBool(&messageWait, false);
        return;
    case 11:
        d.SetBool(&escapeFlag, false);
        return;
    case 13:
        d.SetBool(&movementWait, false);
        return;
    case 21:
        d.SetBool(&keyInputWait, false);
        return;
    case 22:
        d.SetInt(&keyVariable, 0);
        return;
    case 23:
        d.SetBool(&acceptDirections, false);
        return;
    case 24:
        d.SetBool(&acceptDecision, false);
        return;
    case 25:
        d.SetBool(&acceptCancel, false);
        return;
    case 26:
        d.SetBool(&acceptNumbers, false);
        return;
    case 27:
        d.SetBool(&acceptArithmetic, false);
        return;
    case 31:
        d.SetInt(&waitCounter, 0);
        return;
    case 32:
        d.SetInt(&timeVariable, 0);
        return;
    case 41:
        d.SetBool(&timingFlag, false);
        return;
    case 42:
        d.SetBool(&keyPressWait, false);
        return;
    }
}

void TOrvgScriptState::Clear() {
    stack.Clear();
    messageWait = escapeFlag = movementWait = keyInputWait = false;
    keyVariable = 0;
    acceptDirections = acceptDecision = acceptCancel = false;
    waitCounter = 0;
    keyPressWait = timingFlag = false;
    timeVariable = timeCounter = 0;
    acceptNumbers = acceptArithmetic = false;
}

void TOrvgScriptState::LoadFromStream(TStream& s) {
    Clear();
    // Without a match the interpreter stays idle with an empty stack, and nothing is read from s.
    if (!InterpreterLinks.mapSaveCounterMatches || !InterpreterLinks.mapSaveCounterMatches()) return;
    TCatalogBaseItem::LoadFromStream(s);
    // Frames are numbered by their stack position whatever ids the file gave them.
    for (int i = 0; i < stack.Count(); ++i)
        stack.Items(i)->SetId(i + 1);
}

// The list must not belong to a frame of this stack, because Clear empties the stack before the
// list is copied.
void TOrvgScriptState::StartScript(int32_t eventId, const TOrvEventScriptList& commands) {
    Clear();
    TOrvgScriptData& f = *stack.GetOrCreate(1);
    f.commands.Assign(commands);
    f.eventId = eventId;
}

std::unique_ptr<TOrvgScriptState> MakeInterpreter(TOrvgInterpreterLinks::TKind kind) {
    if (InterpreterLinks.make) return InterpreterLinks.make(kind);
    return std::make_unique<TOrvgScriptState>();
}

bool MapInterpreterRunning() {
    return InterpreterLinks.mapInterpreterRunning && InterpreterLinks.mapInterpreterRunning();
}
