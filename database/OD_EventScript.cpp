/*
 * Converts event commands and move routes between their stored bytes and lists that can be edited.
 * GetVarData moves only the length and the byte block; the decode methods then turn the bytes into
 * commands, and the encode methods write them back. The two forms are not linked, so edited
 * commands reach the block only through an encode, which has to come before a save. Both lists
 * keep used entries for reuse and count the valid ones in count_, so entries past it are
 * leftovers.
 */
#include "database/OD_EventScript.h"

#include <algorithm>
#include <stdexcept>

namespace {

// The bytes of a block that its length field vouches for; never more than the block holds.
size_t UsableBytes(const TCatalogBlock& block, int32_t length) {
    // A negative length has to stop here, as the cast would make it huge. A length of 10 over a
    // block of 6 bytes gives 6.
    if (length <= 0) return 0;
    return std::min(block.Size(), static_cast<size_t>(length));
}

void StoreBlock(TCatalogBlock& block, int32_t& length, const TMemoryStream& tmp) {
    // Block and length are set together, so UsableBytes covers the whole block afterwards.
    block.Resize(tmp.Size());
    if (tmp.Size() > 0) std::copy(tmp.Data(), tmp.Data() + tmp.Size(), block.Data());
    length = static_cast<int32_t>(tmp.Size());
}

} // namespace

void TOrvEventScriptLine::LoadFromStream(TStream& s) {
    code = ReadPackedInt(s);
    indent = ReadPackedInt(s);
    // A negative length becomes a large unsigned number, -1 being 4294967295, so the one test
    // below turns away both negative and overlong values before any text is copied.
    const uint32_t len = static_cast<uint32_t>(ReadPackedInt(s));
    if (len > s.Remaining()) throw EReadError();
    text.assign(reinterpret_cast<const char*>(s.Cursor()), len);
    s.Skip(len);
    uint32_t n = static_cast<uint32_t>(ReadPackedInt(s));
    // Every argument takes at least one byte.
    if (n > s.Remaining()) throw EReadError();
    // The test above bounds n by the bytes left, so a damaged count cannot ask for a huge array.
    args_.ResizeForOverwrite(n);
    int32_t* a = args_.Data();
    uint32_t i = 0;
    try {
        for (; i < n; ++i)
            a[i] = ReadPackedInt(s);
    } catch (...) {
        // The arguments not read are 0.
        std::fill(a + i, a + n, 0);
        throw;
    }
}

// Has to write the parts in the order LoadFromStream reads them, with both lengths ahead of their
// data.
void TOrvEventScriptLine::SaveToStream(TStream& s) const {
    WritePackedInt(s, code);
    WritePackedInt(s, indent);
    WritePackedString(s, text);
    WritePackedInt(s, ArgCount());
    for (int i = 0; i < ArgCount(); ++i)
        WritePackedInt(s, args_.Data()[i]);
}

TOrvEventScriptLine& TOrvEventScriptList::Items(int index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range("List index out of bounds");
    return lines_[static_cast<size_t>(index)];
}

// A reused line still holds its old contents, so a caller has to set the code, indent, text and
// arguments. With ten lines held and count_ at 3, this returns the line at index 3 and count_
// becomes 4.
TOrvEventScriptLine& TOrvEventScriptList::Next() {
    if (count_ == lines_.size()) lines_.emplace_back();
    return lines_[count_++];
}

TOrvEventScriptLine& TOrvEventScriptList::Add(std::unique_ptr<TOrvEventScriptLine> line) {
    TOrvEventScriptLine& next = Next();
    // The contents are moved into the list's own line and the emptied object is freed on return,
    // so line must not be null and pointers to it do not survive the call.
    next = std::move(*line);
    return next;
}

TOrvEventScriptLine& TOrvEventScriptList::Add(int32_t code, int32_t indent, std::string text,
                                              std::vector<int32_t> args) {
    TOrvEventScriptLine& line = Next();
    line.code = code;
    line.indent = indent;
    line.text = std::move(text);
    // The count comes first, so that the slots exist when SetArg fills them and none remain from a
    // reused line.
    line.SetArgCount(static_cast<int>(args.size()));
    for (size_t i = 0; i < args.size(); ++i)
        line.SetArg(static_cast<int>(i), args[i]);
    return line;
}

void TOrvEventScriptList::LoadFromStream(TStream& s) {
    // The lines held from before are read into first; more are added as they come.
    Clear();
    while (s.Position() < s.Size()) {
        TOrvEventScriptLine& line = Next();
        try {
            line.LoadFromStream(s);
        } catch (...) {
            // A line is appended once it is read whole.
            --count_;
            // The lines before the failed one stay in the list, and the caller gets the error.
            throw;
        }
    }
}

void TOrvEventScriptList::SaveToStream(TStream& s) const {
    for (size_t i = 0; i < count_; ++i)
        lines_[i].SaveToStream(s);
}

// Copies by encoding the source and decoding the bytes here, so it carries over just what the
// stored form holds.
void TOrvEventScriptList::Assign(const TOrvEventScriptList& source) {
    if (&source == this) return;
    TMemoryStream tmp;
    source.SaveToStream(tmp);
    // Without the rewind the load would start at the end and leave the list empty.
    tmp.SetPosition(0);
    LoadFromStream(tmp);
}

void TOrvBaseEventPageItem::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    if (chunk == lengthChunk_)
        d.SetInt(&commandLength, 4);
    else if (chunk == blockChunk_)
        d.SetBlock(&commandBlock, commandLength);
}

void TOrvBaseEventPageItem::Clear() {
    // Four zero bytes are one whole command: code 0, indent 0, text length 0 and argument count 0.
    // Setting both forms here keeps them equal without a decode.
    commandLength = 4;
    commandBlock.Resize(4);
    std::fill(commandBlock.Data(), commandBlock.Data() + 4, uint8_t{0});
    // What the four zero bytes decode to.
    commands.Clear();
    commands.Add(0, 0, std::string());
}

// Replaces the whole command list and leaves the block as it was; edits not yet encoded are lost.
void TOrvBaseEventPageItem::DecodeCommands() {
    TReadStream tmp(commandBlock.Data(), UsableBytes(commandBlock, commandLength));
    commands.LoadFromStream(tmp);
}

void TOrvBaseEventPageItem::EncodeCommands() {
    TMemoryStream tmp;
    commands.SaveToStream(tmp);
    StoreBlock(commandBlock, commandLength, tmp);
}

void TOrvMoveRouteItem::Clear() {
    code = 0;
    switchId = 0;
    graphicFile.clear();
    graphicIndex = 0;
    soundFile.clear();
    volume = tempo = balance = 0;
}

void TOrvMoveRouteItem::LoadFromStream(TStream& s) {
    // Fields that the code read next does not use stay at 0 or empty, even in a reused command.
    Clear();
    code = ReadPackedInt(s);
    // Other codes carry no operands, so the next number in the stream is already the next command.
    switch (code) {
    case mcSwitchOn:
    case mcSwitchOff:
        switchId = ReadPackedInt(s);
        break;
    case mcChangeGraphic:
        graphicFile = ReadPackedString(s);
        graphicIndex = ReadPackedInt(s);
        break;
    case mcPlaySound:
        soundFile = ReadPackedString(s);
        volume = ReadPackedInt(s);
        tempo = ReadPackedInt(s);
        balance = ReadPackedInt(s);
        break;
    }
}

// The operands and their order must match LoadFromStream; one number too many or too few would
// shift the commands that follow.
void TOrvMoveRouteItem::SaveToStream(TStream& s) const {
    WritePackedInt(s, code);
    switch (code) {
    case mcSwitchOn:
    case mcSwitchOff:
        WritePackedInt(s, switchId);
        break;
    case mcChangeGraphic:
        WritePackedString(s, graphicFile);
        WritePackedInt(s, graphicIndex);
        break;
    case mcPlaySound:
        WritePackedString(s, soundFile);
        WritePackedInt(s, volume);
        WritePackedInt(s, tempo);
        WritePackedInt(s, balance);
        break;
    }
}

void TOrvMoveRoute::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 11:
        d.SetInt(&blockLength, 0);
        break;
    case 12:
        d.SetBlock(&block, blockLength);
        break;
    case 21:
        d.SetBool(&repeat, true);
        break;
    case 22:
        d.SetBool(&skip, false);
        break;
    }
}

void TOrvMoveRoute::Clear() {
    blockLength = 0;
    block.Resize(0);
    repeat = true;
    skip = false;
    // The commands stay allocated, and Decode and Add use them again.
    count_ = 0;
}

// Each command read starts from a cleared one, so that the commands kept from before change nothing.
void TOrvMoveRoute::Decode() {
    count_ = 0;
    TReadStream tmp(block.Data(), UsableBytes(block, blockLength));
    while (tmp.Position() < tmp.Size()) {
        if (count_ == commands_.size()) commands_.emplace_back();
        // A command is appended once it is read whole.
        commands_[count_].LoadFromStream(tmp);
        ++count_;
    }
}

void TOrvMoveRoute::Encode() {
    TMemoryStream tmp;
    for (size_t i = 0; i < count_; ++i)
        commands_[i].SaveToStream(tmp);
    StoreBlock(block, blockLength, tmp);
}

void TOrvMoveRoute::SetEncoded(const uint8_t* bytes, size_t size) {
    // Dropped first, so that an error further on does not leave the old commands beside the new
    // bytes. The bytes must not lie in this block, which is resized before the copy.
    count_ = 0;
    block.Resize(size);
    if (size > 0) std::copy(bytes, bytes + size, block.Data());
    blockLength = static_cast<int32_t>(size);
    Decode();
}

TOrvMoveRouteItem& TOrvMoveRoute::Items(int index) const {
    if (index < 0 || index >= Count()) throw std::out_of_range("List index out of bounds");
    return commands_[static_cast<size_t>(index)];
}

TOrvMoveRouteItem& TOrvMoveRoute::Add(int32_t code) {
    if (count_ == commands_.size()) commands_.emplace_back();
    TOrvMoveRouteItem& item = commands_[count_++];
    // The slot may hold an earlier command, whose operands would otherwise show up under the new
    // code.
    item.Clear();
    item.code = code;
    return item;
}

// Compares the number of commands and their codes in order, not their operands: two routes that
// each turn on one switch, 5 in one and 9 in the other, count as the same.
bool TOrvMoveRoute::SameCommands(const TOrvMoveRoute& other) const {
    if (Count() != other.Count()) return false;
    for (size_t i = 0; i < count_; ++i)
        if (commands_[i].code != other.commands_[i].code) return false;
    return true;
}
