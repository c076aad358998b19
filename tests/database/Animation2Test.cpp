/*
 * Exercises the table of battle character sets, where a set holds a list of poses and a list of
 * weapon graphics. LoadDatabase fills the table behind the global DbBattleCharacters, and the
 * tests then look up, edit, save and reload its sets. ById takes an id, Items a position counted
 * from 0. After a database load the sets are fetched again instead of being kept across it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/writer/GameWriter.h"

using namespace dbtest;

namespace {

using BattleCharacters = DatabaseFixture;

TEST_F(BattleCharacters, DefaultSetHasNamedPosesAndWeapons) {
    // A header with no chunks behind it leaves the table at its defaults, so the set checked below
    // comes from no stored bytes.
    LoadDatabase(db, DatabaseHeader());
    ASSERT_EQ(DbBattleCharacters->Count(), 1);
    const TOrvAnimation2Item& set = DbBattleCharacters->ById(1);
    ASSERT_EQ(set.poses.Count(), 32);
    ASSERT_EQ(set.weapons.Count(), 32);
    const char* names[] = {"Please wait.", "Right Hand", "Left Hand",    "Skill",         "Dead",    "Damage",
                           "Bad Status",   "Defend",     "Walking Left", "Walking Right", "Victory", "Item"};
    for (int pos = 0; pos < 32; ++pos) {
        const TOrvBattleMyCharacterItem& pose = set.poses.Items(pos);
        EXPECT_EQ(pose.id, pos + 1);
        // Only the first 12 poses have default names: position 11 expects Item, positions 12 to 31
        // an empty name. The bound also keeps the index inside names.
        EXPECT_EQ(pose.name, pos < 12 ? names[pos] : "") << pos;
        EXPECT_TRUE(pose.fileName.empty());
        EXPECT_EQ(pose.row, 0);
        EXPECT_EQ(pose.kind, 0);
        EXPECT_EQ(pose.animationId, 1);
        const TOrvCBAWeaponItem& weapon = set.weapons.Items(pos);
        EXPECT_EQ(weapon.id, pos + 1);
        EXPECT_TRUE(weapon.name.empty() && weapon.fileName.empty());
        EXPECT_EQ(weapon.row, 0);
    }
    // With 32 items the valid positions are 0 to 31, so 32 is the first one past the end.
    EXPECT_EQ(MessageOf([&] { set.poses.Items(32); }),
              "Event script referenced a battle pose that does not exist.");
    EXPECT_EQ(MessageOf([&] { set.poses.Items(-1); }),
              "Event script referenced a battle pose that does not exist.");
    EXPECT_EQ(MessageOf([&] { set.weapons.Items(32); }),
              "Event script referenced a weapon animation that does not exist.");
    EXPECT_EQ(MessageOf([&] { DbBattleCharacters->ById(2); }),
              "Event script referenced a battle animation does not exist.");
    EXPECT_EQ(MessageOf([&] { DbBattleCharacters->Items(1); }),
              "Event script referenced a battle animation does not exist.");
}

TEST_F(BattleCharacters, EveryFieldRoundTripsThroughTheDatabase) {
    DbBattleCharacters->SetCount(2);
    TOrvAnimation2Item& set = DbBattleCharacters->ById(2);
    set.name = "Knight";
    // Position 5 is the pose with id 6, named Damage by default. Position 4 is left alone to show
    // that its default name survives beside it.
    TOrvBattleMyCharacterItem& hurt = set.poses.Items(5);
    hurt.name = "Ouch";
    hurt.fileName = "Knight1";
    hurt.row = 3;
    TOrvBattleMyCharacterItem& spell = set.poses.Items(14);
    spell.kind = 1;
    spell.animationId = 7;
    TOrvCBAWeaponItem& sword = set.weapons.Items(0);
    sword.name = "Sword";
    sword.fileName = "Blades";
    sword.row = 2;
    Bytes first = writer::DatabaseBytes(db);

    LoadDatabase(db, first);
    ASSERT_EQ(DbBattleCharacters->Count(), 2);
    const TOrvAnimation2Item& r = DbBattleCharacters->Items(1);
    EXPECT_EQ(r.name, "Knight");
    ASSERT_EQ(r.poses.Count(), 32);
    EXPECT_EQ(r.poses.Items(4).name, "Dead");
    EXPECT_EQ(r.poses.Items(5).name, "Ouch");
    EXPECT_EQ(r.poses.Items(5).fileName, "Knight1");
    EXPECT_EQ(r.poses.Items(5).row, 3);
    EXPECT_EQ(r.poses.Items(14).kind, 1);
    EXPECT_EQ(r.poses.Items(14).animationId, 7);
    EXPECT_EQ(r.weapons.Items(0).name, "Sword");
    EXPECT_EQ(r.weapons.Items(0).fileName, "Blades");
    EXPECT_EQ(r.weapons.Items(0).row, 2);
    EXPECT_EQ(r.weapons.Items(1).row, 0);

    // Comparing all the bytes also catches a value that reading loses but no check above covers.
    EXPECT_EQ(ResavedDatabaseBytes(db), first);
}

TEST_F(BattleCharacters, StoredListsReplaceTheDefaults) {
    TOrvAnimation2Item set(1);
    // Poses 1 to 20 without names, and a single weapon graphic with id 4.
    std::vector<std::pair<int32_t, Bytes>> poses;
    for (int id = 1; id <= 20; ++id)
        poses.push_back({id, {0}});
    // Chunk 11 is 6 bytes long: count 1, id 4, field 3 of length 1 with value 2, and a 0 that ends
    // the weapon. The last 0 lies outside the chunk and ends the set.
    LoadRecord(set, Concat({Chunk(10, ListOf(poses)), {11, 6, 1, 4, 3, 1, 2, 0, 0}}));
    ASSERT_EQ(set.poses.Count(), 20);
    // The default at this position is Dead; a stored pose without a name gets an empty one
    // instead.
    EXPECT_TRUE(set.poses.Items(4).name.empty());
    EXPECT_EQ(MessageOf([&] { set.poses.Items(25); }),
              "Event script referenced a battle pose that does not exist.");
    ASSERT_EQ(set.weapons.Count(), 1);
    EXPECT_EQ(set.weapons.Items(0).id, 4);
    EXPECT_EQ(set.weapons.Items(0).row, 2);
}

TEST_F(BattleCharacters, LoadItemAndSaveItemWorkOnOneSet) {
    DbBattleCharacters->SetCount(2);
    DbBattleCharacters->Items(0).poses.Items(7).row = 6;
    TMemoryStream s;
    DbBattleCharacters->SaveItem(0, s);
    s.SetPosition(0);
    DbBattleCharacters->LoadItem(1, s);
    EXPECT_EQ(s.Position(), s.Size());
    // The copy takes the fields of set 1 but keeps the id of its own place.
    EXPECT_EQ(DbBattleCharacters->Items(1).id, 2);
    EXPECT_EQ(DbBattleCharacters->Items(1).poses.Items(7).row, 6);
    s.SetPosition(0);
    EXPECT_THROW(DbBattleCharacters->LoadItem(2, s), Exception);
}

} // namespace
