#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/writer/GameWriter.h"

using namespace dbtest;

namespace {

using SwitchNames = DatabaseFixture;

TEST_F(SwitchNames, DefaultTablesHoldOneUnnamedRecord) {
    DbSwitches->GetOrCreate(2)->name = "Old";
    LoadDatabase(db, DatabaseHeader());
    ASSERT_EQ(DbSwitches->Count(), 1);
    ASSERT_EQ(DbVariables->Count(), 1);
    EXPECT_EQ(DbSwitches->ById(1).name, "");
    EXPECT_EQ(DbVariables->ById(1).name, "");
    EXPECT_EQ(MessageOf([] { DbSwitches->ById(2); }),
              "Event script referenced a switch that does not exist.");
    EXPECT_EQ(MessageOf([] { DbVariables->ById(0); }),
              "Event script referenced a variable that does not exist.");
}

TEST_F(SwitchNames, NamesWithGapsAreFoundByIdAndRoundTrip) {
    // Ids 1, 2 and 5 with the names written out of order: the list keeps id order.
    for (int id : {5, 1, 2})
        DbSwitches->GetOrCreate(id)->name = "Switch" + std::to_string(id);
    DbSwitches->GetOrCreate(3); // unnamed: its record is just the terminator
    DbVariables->Clear();
    DbVariables->GetOrCreate(7)->name = "Gold";
    DbVariables->GetOrCreate(9)->name = "\x83\x5E"; // a Shift-JIS character
    Bytes first = writer::DatabaseBytes(db);

    LoadDatabase(db, first);
    ASSERT_EQ(DbSwitches->Count(), 4);
    EXPECT_EQ(DbSwitches->ById(5).name, "Switch5");
    EXPECT_EQ(DbSwitches->ById(3).name, "");
    EXPECT_THROW(DbSwitches->ById(4), Exception);
    EXPECT_EQ(DbSwitches->NameById(5), "Switch5");
    EXPECT_EQ(DbSwitches->NameById(4), "");
    EXPECT_EQ(DbSwitches->NameById(99), "");
    EXPECT_EQ(DbVariables->Count(), 2);
    EXPECT_EQ(DbVariables->ById(9).name, "\x83\x5E");
    EXPECT_EQ(DbVariables->NameById(7), "Gold");
    EXPECT_EQ(DbVariables->NameById(1), "");
    EXPECT_THROW(DbVariables->ById(8), Exception);

    // The save counter of the system record is raised on every save; undo it to compare the rest.
    EXPECT_EQ(ResavedDatabaseBytes(db), first);
}

TEST(SwitchRecord, EmptyNameIsNotWritten) {
    TOrvSwitchItem item(1);
    TMemoryStream s;
    item.SaveToStream(s);
    EXPECT_EQ(s.Bytes(), Bytes{0});
    item.name = "Door";
    TMemoryStream named;
    item.SaveToStream(named);
    EXPECT_EQ(named.Bytes(), (Bytes{1, 4, 'D', 'o', 'o', 'r', 0}));
}

} // namespace
