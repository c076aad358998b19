/*
 * Checks how events and their pages are read from chunk records and written back. A record is
 * loaded from literal bytes or from a saved object, then compared by field and by its bytes when
 * saved again. Loading first sets every checked field that has no chunk to its default, so an
 * absent chunk and a stored default come to the same result, while an absent page list and an
 * empty one do not.
 */
#include <gtest/gtest.h>

#include "database/OD_Event.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/writer/MapWriter.h"

using namespace dbtest;

TEST(Event, WithoutPageChunkHasOneDefaultPage) {
    TOrvEventItem event(1);
    // The record holds the name, chunk 2 with x = 4 and the terminator. Chunk 5, the page list, is
    // absent, and that is what produces the default page.
    LoadRecord(event, {1, 3, 'B', 'o', 'x', 2, 1, 4, 0});
    EXPECT_EQ(event.name, "Box");
    EXPECT_EQ(event.x, 4);
    ASSERT_EQ(event.pages.Count(), 1);
    const TOrvEventPageItem& page = event.pages.Items(0);
    EXPECT_EQ(page.id, 1);
    // Even the default page has one command line, with code 0.
    ASSERT_EQ(page.commands.Count(), 1);
    EXPECT_EQ(page.commands.Items(0).code, 0);
    EXPECT_EQ(page.condition.flags, 0);
    EXPECT_EQ(page.trigger, 0);
    EXPECT_EQ(page.direction, 2);
    EXPECT_EQ(page.moveSpeed, 3);
    EXPECT_EQ(page.moveFrequency, 3);
    EXPECT_EQ(page.pattern, 1);
    EXPECT_EQ(page.condition.compareOperator, 1);
    EXPECT_EQ(page.condition.switch1Id, 1);
}

TEST(Event, EmptyPageListHasNoPagesAndLookupsRaise) {
    TOrvEventItem event(1);
    // Chunk 5 is present with a length of 1 and a page count of 0. An explicit empty list replaces
    // the default page instead of falling back to it.
    LoadRecord(event, {5, 1, 0, 0});
    EXPECT_EQ(event.pages.Count(), 0);
    EXPECT_EQ(MessageOf([&] { event.pages.ById(1); }), LoadResString(msg::EventPageMissing));
    EXPECT_EQ(MessageOf([&] { event.pages.Items(0); }), LoadResString(msg::EventPageMissing));

    TOrvEvent events;
    // A new event list does not start with an event 1, so id 2 is the only entry, at index 0; both
    // id 1 and index 1 miss.
    events.GetOrCreate(2);
    EXPECT_EQ(MessageOf([&] { events.ById(1); }), LoadResString(msg::EventMissing));
    EXPECT_EQ(MessageOf([&] { events.Items(1); }), LoadResString(msg::EventMissing));
    EXPECT_EQ(events.ById(2).id, 2);
}

TEST(Event, PageWithoutDirectionAndSpeedChunksKeepsDefaults) {
    TOrvEventPageItem page(1);
    // The fields are changed beforehand to show that the load restores defaults and does not keep
    // earlier values.
    page.direction = 0;
    page.moveSpeed = 6;
    // Only a trigger chunk; a direction chunk of the wrong size is skipped.
    LoadRecord(page, {23, 2, 1, 1, 33, 1, 3, 0});
    EXPECT_EQ(page.trigger, 3);
    EXPECT_EQ(page.direction, 2);
    EXPECT_EQ(page.moveSpeed, 3);
}

TEST(Event, EveryFieldRoundTripsByteForByte) {
    TOrvEventItem event(7);
    event.name = "Guard";
    event.x = 12;
    // Values of 128 and above need more than one packed byte, and the negative comparison value
    // further down needs five.
    event.y = 300;
    TOrvEventPageItem& p1 = event.pages.ById(1);
    p1.condition.flags = TOrvEventCondition::cfSwitch1 | TOrvEventCondition::cfVariable;
    p1.condition.switch1Id = 4;
    p1.condition.switch2Id = 5;
    p1.condition.variableId = 6;
    p1.condition.compareValue = -20;
    p1.condition.itemId = 7;
    p1.condition.heroId = 8;
    p1.condition.timer1Seconds = 9;
    p1.condition.timer2Seconds = 10;
    p1.condition.compareOperator = 5;
    p1.charGraphic = "Soldier";
    p1.graphicIndex = 3;
    p1.direction = 3;
    p1.pattern = 0;
    p1.semiTransparent = 1;
    p1.moveType = 6;
    p1.moveFrequency = 8;
    p1.trigger = 4;
    p1.layer = 2;
    p1.noOverlap = 1;
    p1.animationType = 5;
    p1.moveSpeed = 6;
    p1.route.Add(32).switchId = 2;
    p1.route.Add(1);
    p1.route.repeat = false;
    writer::SetCommands(p1, writer::MessageCommands({"Halt!"}));
    // Page ids may have gaps: pages 1 and 3 make a list of two, and the ids themselves have to
    // survive the save.
    TOrvEventPageItem& p3 = *event.pages.GetOrCreate(3);
    p3.trigger = 1;
    Bytes bytes = SaveRecord(event);

    TOrvEventItem back(7);
    LoadRecord(back, bytes);
    EXPECT_EQ(SaveRecord(back), bytes);
    ASSERT_EQ(back.pages.Count(), 2);
    const TOrvEventPageItem& b1 = back.pages.ById(1);
    // Equal bytes alone would also result if two fields were swapped in both reading and writing,
    // so single values are checked by name.
    EXPECT_EQ(b1.condition.compareValue, -20);
    EXPECT_EQ(b1.condition.compareOperator, 5);
    EXPECT_EQ(b1.condition.timer2Seconds, 10);
    EXPECT_EQ(b1.charGraphic, "Soldier");
    EXPECT_EQ(b1.animationType, 5);
    ASSERT_EQ(b1.route.Count(), 2);
    EXPECT_EQ(b1.route.Items(0).switchId, 2);
    EXPECT_FALSE(b1.route.repeat);
    EXPECT_EQ(b1.commands.Items(0).text, "Halt!");
    EXPECT_EQ(back.pages.ById(3).trigger, 1);
    EXPECT_EQ(back.y, 300);
}

TEST(Event, DefaultEventIsWrittenByteForByte) {
    // Condition: only its flags. Page: the one-byte fields, the route's empty block, the four zero
    // bytes of commands; every integer holds its default and is left out.
    const Bytes page = Raw({0x02, 0x04, 0x01, 0x01, 0x00, 0x00, 0x17, 0x01, 0x02, 0x19, 0x01, 0x00, 0x1F,
                            0x01, 0x00, 0x21, 0x01, 0x00, 0x22, 0x01, 0x00, 0x23, 0x01, 0x00, 0x24, 0x01,
                            0x00, 0x29, 0x03, 0x0C, 0x00, 0x00, 0x34, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00});
    // The page list is a count of 1, the page id 1 and the page record; the last 0 ends the event.
    const Bytes expected = Concat({Chunk(5, Concat({Raw({0x01, 0x01}), page})), Raw({0x00})});
    TOrvEventItem event(1);
    EXPECT_EQ(SaveRecord(event), expected);
    TOrvEventItem back(1);
    LoadRecord(back, expected);
    EXPECT_EQ(SaveRecord(back), expected);
}
