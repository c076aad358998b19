/*
 * Checks the two packed command formats of events: script lines and move routes. Bytes are decoded
 * into lists of lines or moves, edited or copied there, and encoded again when the owning record
 * is saved. The decoded list is the authority: a save or an Assign takes its contents from the
 * list and not from the block that was loaded. Cut input raises EReadError but leaves the entries
 * decoded before the cut in the list, and accessors outside their range either raise or answer
 * with a neutral value, depending on what they index.
 */
#include <gtest/gtest.h>

#include "database/OD_Event.h"
#include "database/OD_EventScript.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/writer/MapWriter.h"

using namespace dbtest;

namespace {

// The whole stream is taken as the list. There is no line count in front, so the end of the bytes
// is what ends it.
void LoadList(TOrvEventScriptList& list, const Bytes& bytes) {
    TMemoryStream s(bytes);
    list.LoadFromStream(s);
}

} // namespace

TEST(EventScript, LineEncodingMatchesTheByteForm) {
    TOrvEventScriptList list;
    list.Add(10110, 1, "abc", {5, -1});
    // Integers are packed in groups of 7 bits, highest group first, with the top bit set on all
    // but the last byte. 10110 is 78 * 128 + 126, giving 0xCE 0x7E. After the indent, the length 3
    // and the text come the argument count 2, the value 5 and -1, whose 32 set bits need five
    // bytes.
    const Bytes expected = {0xCE, 0x7E, 0x01, 0x03, 'a', 'b', 'c', 0x02, 0x05, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F};
    EXPECT_EQ(writer::CommandBytes(list), expected);

    TOrvEventScriptList back;
    LoadList(back, expected);
    ASSERT_EQ(back.Count(), 1);
    const TOrvEventScriptLine& line = back.Items(0);
    EXPECT_EQ(line.code, 10110);
    EXPECT_EQ(line.indent, 1);
    EXPECT_EQ(line.text, "abc");
    EXPECT_EQ(line.Args(), (std::vector<int32_t>{5, -1}));
    EXPECT_THROW(back.Items(1), std::out_of_range);
    EXPECT_THROW(back.Items(-1), std::out_of_range);
}

TEST(EventScript, FourZeroBytesAreOneEmptyLineAndNoBytesNoLine) {
    TOrvEventScriptList list;
    // The zeros are the code, the indent, the text length and the argument count of a single line;
    // they do not mark the end of the list.
    LoadList(list, {0, 0, 0, 0});
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0).code, 0);
    EXPECT_EQ(list.Items(0).ArgCount(), 0);
    // Loading replaces the old contents, so empty input also clears the line from the load before.
    LoadList(list, {});
    EXPECT_EQ(list.Count(), 0);
}

TEST(EventScript, ArgumentsKeepTheirValuesAsTheyGrowShrinkAndCopy) {
    TOrvEventScriptList list;
    // The values run from -3 to 8, a longer argument list than the other lines in these tests
    // have.
    std::vector<int32_t> many(12);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = static_cast<int32_t>(i) - 3;
    list.Add(1, 0, "", many);
    list.Add(2, 0, "", {4, 5});
    for (int i = 0; i < 30; ++i)
        list.Add(3, 0, std::string(20, 'a'), {i});
    EXPECT_EQ(list.Items(0).Args(), many);

    TOrvEventScriptList copy;
    copy.Assign(list);
    ASSERT_EQ(copy.Count(), 32);
    EXPECT_EQ(copy.Items(0).Args(), many);
    EXPECT_EQ(copy.Items(1).Args(), (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(copy.Items(31).Args(), (std::vector<int32_t>{29}));

    TOrvEventScriptLine& line = copy.Items(0);
    line.SetArgCount(3);
    EXPECT_EQ(line.Args(), (std::vector<int32_t>{-3, -2, -1}));
    // Growing again fills with zeros. The old values at indexes 4 to 7 were 1 to 4, so the check
    // would show it if the cut-off arguments came back.
    line.SetArgCount(8);
    EXPECT_EQ(line.Args(), (std::vector<int32_t>{-3, -2, -1, 0, 0, 0, 0, 0}));
    TOrvEventScriptLine& two = copy.Items(1);
    two.SetArgCount(9);
    two.SetArg(8, 1);
    EXPECT_EQ(two.Args(), (std::vector<int32_t>{4, 5, 0, 0, 0, 0, 0, 0, 1}));
    two.SetArgCount(0);
    EXPECT_EQ(two.ArgCount(), 0);
}

TEST(EventScript, ArgumentsOutsideTheLineReadZeroAndIgnoreWrites) {
    TOrvEventScriptLine line;
    line.SetArgCount(2);
    line.SetArg(0, 7);
    // A write at index 2 of a two-argument line is dropped and does not lengthen the line; only
    // SetArgCount changes the count.
    line.SetArg(2, 9);
    line.SetArg(-1, 9);
    EXPECT_EQ(line.GetArg(0), 7);
    EXPECT_EQ(line.GetArg(1), 0);
    EXPECT_EQ(line.GetArg(2), 0);
    EXPECT_EQ(line.GetArg(3), 0);
    EXPECT_EQ(line.GetArg(-1), 0);
    EXPECT_EQ(line.ArgCount(), 2);
}

TEST(EventScript, TruncatedBlocksAreReadErrors) {
    // An empty block is not among the cases because it is a valid list without lines. The count
    // 0x8F 0xFF 0xFF 0xFF 0x7F has all 32 bits set and must be refused before memory is reserved
    // for it, since an allocation failure would be the wrong exception. The last 0x81 has its top
    // bit set, so another byte has to follow.
    const std::vector<Bytes> cases = {
        {0x05},                                           // code without indent
        {0x05, 0x00},                                     // no string
        {0x05, 0x00, 0x04, 'a', 'b'},                     // string longer than what is left
        {0x05, 0x00, 0x00},                               // no count
        {0x05, 0x00, 0x00, 0x03, 0x01},                   // fewer arguments than the count
        {0x05, 0x00, 0x00, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F}, // a count no block can hold
        {0x05, 0x00, 0x00, 0x01, 0x81},                   // argument cut inside its packed form
    };
    for (const Bytes& b : cases) {
        TOrvEventScriptList list;
        EXPECT_THROW(LoadList(list, b), EReadError) << "case of " << b.size() << " bytes";
    }
}

TEST(EventScript, ALineOrMoveCutShortIsNotAppended) {
    // A whole line, then one without its string.
    TOrvEventScriptList list;
    // The first four bytes are code 5, indent 1, no text and no arguments. The next two give code
    // 6 and indent 0 and then end where the text length is due.
    EXPECT_THROW(LoadList(list, {0x05, 0x01, 0x00, 0x00, 0x06, 0x00}), EReadError);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0).code, 5);
    EXPECT_EQ(list.Items(0).indent, 1);
    // A whole move, then a switch on without its switch id.
    const Bytes route = {0x0C, 0x20};
    TOrvMoveRoute r;
    EXPECT_THROW(r.SetEncoded(route.data(), route.size()), EReadError);
    ASSERT_EQ(r.Count(), 1);
    EXPECT_EQ(r.Items(0).code, 12);
}

TEST(EventScript, AssignMakesAnIndependentDeepCopy) {
    TOrvEventScriptList source;
    source.Add(10110, 0, "Hi", {1, 2, 3});
    source.Add(0, 0, "");
    TOrvEventScriptList copy;
    copy.Assign(source);
    // The source is changed after the copy. Arguments and text are both altered, so shared storage
    // for either would show in the copy.
    source.Items(0).SetArg(0, 99);
    source.Items(0).text = "changed";
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Items(0).text, "Hi");
    EXPECT_EQ(copy.Items(0).Args(), (std::vector<int32_t>{1, 2, 3}));
}

TEST(EventScript, PageBlockIsDecodedOnLoadAndEncodedOnSave) {
    TOrvEventPageItem page(1);
    writer::SetCommands(page, writer::MessageCommands({"One", "Two"}));
    Bytes bytes = SaveRecord(page);

    TOrvEventPageItem back(1);
    LoadRecord(back, bytes);
    // Two texts give three lines: SetCommands leaves one more line than the message has.
    ASSERT_EQ(back.commands.Count(), 3);
    EXPECT_EQ(back.commands.Items(1).code, writer::kCmdMessageLine);
    EXPECT_EQ(back.commands.Items(1).text, "Two");
    EXPECT_EQ(back.commandLength, static_cast<int32_t>(back.commandBlock.Size()));

    // Changes to the decoded list reach the file on the next save.
    back.commands.Items(0).text = "Uno";
    TOrvEventPageItem again(1);
    // The save has to rebuild the block from the decoded list. Writing back the block that was
    // loaded would bring "One" back.
    LoadRecord(again, SaveRecord(back));
    EXPECT_EQ(again.commands.Items(0).text, "Uno");
    EXPECT_EQ(again.commands.Items(1).text, "Two");
}

TEST(EventScript, LengthChunkNeverReadsPastTheBlock) {
    // Length 40 over a four-byte block: only the block is decoded.
    const Bytes record = {51, 1, 40, 52, 4, 0, 0, 0, 0, 0};
    TOrvEventPageItem page(1);
    LoadRecord(page, record);
    EXPECT_EQ(page.commands.Count(), 1);

    // A block cut inside its command raises the read error out of the record's load.
    const Bytes cut = {51, 1, 3, 52, 3, 0x05, 0x00, 0x03, 0};
    EXPECT_THROW(LoadRecord(page, cut), EReadError);
}

TEST(EventScript, AssignOfAPageCopiesCommandsWithoutTouchingTheSource) {
    TOrvEventPageItem source(2);
    writer::SetCommands(source, writer::MessageCommands({"Copy me"}));
    // The edit exists only in the decoded list, so the copy gets "Edited" only if Assign works
    // from that list and not from an older encoded block.
    source.commands.Items(0).text = "Edited";
    TOrvEventPageItem copy(2);
    copy.Assign(source);
    ASSERT_EQ(copy.commands.Count(), 2);
    EXPECT_EQ(copy.commands.Items(0).text, "Edited");
    EXPECT_EQ(source.commands.Items(0).text, "Edited");
}

TEST(MoveRoute, DecodesParametersOfTheFourParameterCodes) {
    // Read move by move: 0x20 with switch 7; 0x22 with a 5-letter file name and index 1; 0x0C
    // alone; 0x23 with a 2-letter name, volume 80, tempo 100 and balance 50; 0x21 with switch 3. A
    // wrong parameter count for one code would shift all the moves after it.
    const Bytes block = {0x20, 0x07, 0x22, 0x05, 'A', 'c',  't',  'o',  'r',  0x01,
                         0x0C, 0x23, 0x02, 'S',  'e', 0x50, 0x64, 0x32, 0x21, 0x03};
    TOrvMoveRoute route;
    route.SetEncoded(block.data(), block.size());
    ASSERT_EQ(route.Count(), 5);
    EXPECT_EQ(route.Items(0).code, 32);
    EXPECT_EQ(route.Items(0).switchId, 7);
    EXPECT_EQ(route.Items(1).graphicFile, "Actor");
    EXPECT_EQ(route.Items(1).graphicIndex, 1);
    EXPECT_EQ(route.Items(2).code, 12);
    EXPECT_EQ(route.Items(3).soundFile, "Se");
    EXPECT_EQ(route.Items(3).volume, 80);
    EXPECT_EQ(route.Items(3).tempo, 100);
    EXPECT_EQ(route.Items(3).balance, 50);
    EXPECT_EQ(route.Items(4).switchId, 3);
    EXPECT_THROW(route.Items(5), std::out_of_range);

    // Round trip through the record form.
    route.repeat = false;
    route.skip = true;
    Bytes bytes = SaveRecord(route);
    TOrvMoveRoute back;
    LoadRecord(back, bytes);
    EXPECT_EQ(Bytes(back.block.Data(), back.block.Data() + back.block.Size()), block);
    EXPECT_FALSE(back.repeat);
    EXPECT_TRUE(back.skip);
    EXPECT_EQ(SaveRecord(back), bytes);
}

TEST(MoveRoute, TruncatedRouteIsAReadError) {
    // The switch id is absent, then the file name has 2 of its 5 letters, then a sound has an
    // empty name and a volume but neither tempo nor balance.
    const std::vector<Bytes> cases = {{0x20}, {0x22, 0x05, 'A', 'c'}, {0x23, 0x00, 0x01}};
    for (const Bytes& b : cases) {
        TOrvMoveRoute route;
        EXPECT_THROW(route.SetEncoded(b.data(), b.size()), EReadError);
    }
    // Chunk 11 claiming more than chunk 12 holds decodes only the block.
    const Bytes record = {11, 1, 50, 12, 1, 0x0C, 0};
    TOrvMoveRoute route;
    LoadRecord(route, record);
    EXPECT_EQ(route.Count(), 1);
}

TEST(MoveRoute, SameCommandsComparesCodesOnly) {
    // Gives every move the same switch id, whether its code uses one or not, so two routes can
    // differ in parameters alone.
    auto make = [](std::vector<int32_t> codes, int32_t switchId) {
        auto r = std::make_unique<TOrvMoveRoute>();
        for (int32_t c : codes)
            r->Add(c).switchId = switchId;
        return r;
    };
    EXPECT_TRUE(make({0, 32, 1}, 4)->SameCommands(*make({0, 32, 1}, 9)));
    EXPECT_FALSE(make({0, 32, 1}, 4)->SameCommands(*make({0, 33, 1}, 4)));
    // One route is the beginning of the other, so the number of moves has to be compared as well.
    EXPECT_FALSE(make({0, 32}, 4)->SameCommands(*make({0, 32, 1}, 4)));
    EXPECT_TRUE(make({}, 0)->SameCommands(*make({}, 0)));
}

TEST(MoveRoute, ClearedRouteRepeatsAndIsEmpty) {
    TOrvMoveRoute route;
    route.Add(5);
    route.Clear();
    EXPECT_EQ(route.Count(), 0);
    EXPECT_TRUE(route.repeat);
    EXPECT_FALSE(route.skip);
    EXPECT_EQ(route.blockLength, 0);
}
