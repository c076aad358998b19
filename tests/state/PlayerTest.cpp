/*
 * Checks a hero's state as it changes in play: experience and levels, names and graphics,
 * parameters, skills, equipment, conditions, battle commands, jobs and the saved form. Each test
 * first edits the database records and then acts on a hero taken from the shared roster. What the
 * hero does not override is read from its database record, so several tests change the record
 * afterwards to see which of the two answers. Database, party inventory, message pool and screen
 * are shared objects, so the order of steps inside a test matters. The last tests feed hand-made
 * chunk streams to the loader and compare saves byte by byte.
 */
#include <algorithm>

#include "tests/state/BattlerFixture.h"
#include "tests/support/DatabaseTestUtil.h"

// Adds two helpers for looking at saved bytes; the heroes and the table builders such as AddItem
// and AddCondition come from the fixture below it.
class PlayerTest : public BattlerTest {
  protected:
    // Chunk ids of a record in saved order.
    static std::vector<int32_t> ChunkIds(const std::vector<uint8_t>& bytes) {
        // A record is a run of chunks, each a packed id, a packed length and that many bytes,
        // closed by the id 0. Only ids are collected, so a test can tell which chunks were written
        // without decoding them.
        TMemoryStream s(bytes);
        std::vector<int32_t> ids;
        for (;;) {
            int32_t id = ReadPackedInt(s);
            if (id == 0) break;
            ids.push_back(id);
            uint32_t length = static_cast<uint32_t>(ReadPackedInt(s));
            // Position() is taken after the length has been read, so the jump lands on the next
            // chunk's id. Without it the payload would be read as ids.
            s.SetPosition(s.Position() + length);
        }
        return ids;
    }
    static std::vector<uint8_t> Saved(TCatalogBaseItem& record) { return dbtest::SaveRecord(record); }
};

TEST_F(PlayerTest, ExperienceCurve) {
    TOrvgPlayerItem& h = Hero(1);
    EXPECT_EQ(h.ExpForLevel(0), 0);
    EXPECT_EQ(h.ExpForLevel(1), 0);
    EXPECT_EQ(h.ExpForLevel(2), 600);
    EXPECT_EQ(h.ExpForLevel(3), 1500);
    // A huge increase drives the curve past its ceiling: the result stays at 9999999 rather than
    // wrapping. The next call passes a level above the 32-bit range, which must not be cut down to
    // a small level on the way in.
    DbHeroes->Find(1)->expIncrease = 2000000;
    EXPECT_EQ(h.ExpForLevel(99), 9999999);
    EXPECT_EQ(h.ExpForLevel(int64_t{INT32_MAX} + 5), 9999999);
}

TEST_F(PlayerTest, GainingAndLosingExperience) {
    TOrvPlayerItem& db = *DbHeroes->Find(1);
    TOrvPlayerLearningItem& fire = *db.skills.Add();
    fire.level = 3;
    fire.skillId = 7;
    AddSkill(7).name = "Fire";
    DbVocabulary->levelLong = "Level";
    DbVocabulary->levelUp = " up!";
    DbVocabulary->skillLearned = " learned.";
    TOrvgPlayerItem& h = Hero(1);

    // The hero starts at 0 experience, so a loss stops at 0, and no level change means no message
    // even though messages are asked for.
    h.GainExp(-500, true);
    EXPECT_EQ(h.Level, 1);
    EXPECT_EQ(h.Exp, 0);
    EXPECT_EQ(GameMessagePool->Count(), 0);

    // 1500 is exactly the threshold of level 3, so two levels are gained at once. They give a
    // single level message naming the final level, then the skill learned at level 3, then an
    // empty entry that closes the page.
    h.GainExp(1500, true);
    EXPECT_EQ(h.Level, 3);
    EXPECT_TRUE(h.HasSkill(7));
    ASSERT_EQ(GameMessagePool->Count(), 3);
    // The literal is split because a hex escape swallows all hex digits after it: written in one
    // piece, \x01 followed by 3 would be a single character.
    EXPECT_EQ(GameMessagePool->Pop(), "Ayla  Level\x01"
                                      "3\x01 up!");
    EXPECT_EQ(GameMessagePool->Pop(), "Fire learned.");
    EXPECT_EQ(GameMessagePool->Pop(), "");

    // With full HP at level 3, dropping to 1499 experience gives level 2 and a smaller maximum, so
    // current HP has to come down with it.
    h.Hp = h.GetMaxHp();
    h.LoseExp(1);
    EXPECT_EQ(h.Level, 2);
    EXPECT_EQ(h.Hp, h.GetMaxHp());
    EXPECT_TRUE(h.HasSkill(7)) << "losing a level forgets nothing";

    // Steps beyond either end stop at the limits: 1 + 200 levels end at 99, and 100 levels down
    // end at 1 with the experience of level 1, which is 0.
    h.RaiseLevel(200, false);
    EXPECT_EQ(h.Level, 99);
    h.LowerLevel(100);
    EXPECT_EQ(h.Level, 1);
    EXPECT_EQ(h.Exp, 0);

    // The record's own limit holds the level at 5 while experience still climbs to its ceiling.
    // Once the limit is lifted, the next gain works the level out again from the stored
    // experience, and 99 is the end whatever the record says.
    db.maxLevel = 5;
    h.GainExp(INT32_MAX, false);
    EXPECT_EQ(h.Exp, 9999999);
    EXPECT_EQ(h.Level, 5);
    db.maxLevel = INT32_MAX;
    h.GainExp(1, false);
    EXPECT_EQ(h.Level, 99) << "no level beyond the table";
}

TEST_F(PlayerTest, NamesAndGraphicsOverrideTheDatabase) {
    TOrvPlayerItem& db = *DbHeroes->Find(1);
    db.title = "Knight";
    db.charsetName = "People";
    db.charsetIndex = 2;
    db.faceName = "Faces";
    TOrvgPlayerItem& h = Hero(1);
    EXPECT_EQ(h.GetName(), "Ayla");
    h.SetName("Zed");
    EXPECT_EQ(h.GetName(), "Zed");
    // Setting the name the database already has stores the mark \x01 in place of a copy. The hero
    // then follows the record, as the rename to Aila shows, while an empty name is a real override
    // and stays empty.
    h.SetName("Ayla");
    EXPECT_EQ(h.Name, "\x01");
    db.name = "Aila";
    EXPECT_EQ(h.GetName(), "Aila");
    h.SetName("");
    EXPECT_EQ(h.GetName(), "");
    h.SetTitle("Knight");
    EXPECT_EQ(h.Title, "\x01");

    h.SetCharset("Other", 1, true);
    EXPECT_EQ(h.GetCharsetName(), "Other");
    EXPECT_EQ(h.GetCharsetTransparency(), 3);
    // Name and index both match the record and the sprite is opaque like the record's, so the
    // override is dropped. Transparency is then read from the record too, which is why changing it
    // there shows at once.
    h.SetCharset("People", 2, false);
    EXPECT_TRUE(h.CharsetName.empty());
    db.charsetTranslucent = true;
    EXPECT_EQ(h.GetCharsetTransparency(), 3);

    // Same picture but another index still counts as an override; only when both match the record
    // is the stored name emptied.
    h.SetFace("Faces", 5);
    EXPECT_EQ(h.GetFaceIndex(), 5);
    h.SetFace("Faces", 0);
    EXPECT_TRUE(h.FaceName.empty());

    EXPECT_EQ(h.GetBattlerAnimationId(), 1);
    h.SetBattlerAnimationId(4);
    EXPECT_EQ(h.GetBattlerAnimationId(), 4);
}

TEST_F(PlayerTest, ParametersAndBonusClamps) {
    TOrvgPlayerItem& h = Hero(1);
    // Hero 1 has a base attack of 31 at level 1, so the two items bring it to 31 + 500 + 600 =
    // 1131, which is cut to 999.
    AddItem(2, TOrvItemItem::itWeapon).attackBonus = 500;
    AddItem(3, TOrvItemItem::itHelmet).attackBonus = 600;
    h.SetEquipmentDirect(0, 2);
    h.SetEquipmentDirect(3, 3);
    EXPECT_EQ(h.GetBaseAttack(), 999);
    // The bonus is held at -999 and the sum is clamped only at the end: 31 + 1100 - 999 = 132.
    // Clamping the equipped value first would give 0 or 1 instead. INT32_MIN also checks that the
    // addition does not wrap.
    h.AddParamBonus(2, INT32_MIN);
    EXPECT_EQ(h.AttackBonus, -999);
    EXPECT_EQ(h.GetBaseAttack(), 132);
    h.AddParamBonus(0, 50000);
    EXPECT_EQ(h.MaxHpBonus, 9999);
    EXPECT_EQ(h.GetMaxHp(), 9999);
    // Current values are set to the maxima so that lowering a maximum has to pull them along.
    // Maximum HP does not fall below 1; maximum SP goes from 21 to 16 and takes the current SP
    // with it.
    h.Hp = 9999;
    h.Sp = 21;
    h.SubtractParamBonus(0, 20000);
    EXPECT_EQ(h.GetMaxHp(), 1);
    EXPECT_EQ(h.Hp, 1);
    h.SubtractParamBonus(1, 5);
    EXPECT_EQ(h.Sp, 16);
    // There is no parameter 9, so the call has to leave everything alone. The sum covers attack,
    // defense, spirit and agility, without HP and SP.
    h.AddParamBonus(9, 5);
    EXPECT_EQ(h.GetParamSum(), h.GetAttack() + h.GetDefense() + h.GetSpirit() + h.GetAgility());
}

TEST_F(PlayerTest, NewGameStateFromTheDatabase) {
    TOrvPlayerItem& db = *DbHeroes->Find(1);
    // Starting at level 3 brings the skill of level 2 but not the one of level 4, and sets
    // experience to that level's threshold of 1500.
    db.initialLevel = 3;
    db.twoWeapons = db.strongDefence = true;
    TOrvPlayerLearningItem& early = *db.skills.Add();
    early.level = 2;
    early.skillId = 9;
    TOrvPlayerLearningItem& late = *db.skills.Add();
    late.level = 4;
    late.skillId = 5;
    AddItem(2, TOrvItemItem::itWeapon);
    TOrvItemItem& ring = AddItem(3, TOrvItemItem::itAccessory);
    // The accessory lays on the conditions flagged in its list. Both 2 and 3 are flagged, but only
    // 2 is lasting, so outside battle only that one may appear.
    ring.conditionMode = 1;
    TOrvStatusItem& blessed = AddCondition(2, 50);
    blessed.lasting = 1;
    AddCondition(3, 50);
    SetFlag(ring.conditionFlags, ring.conditionFlagCount, 2);
    SetFlag(ring.conditionFlags, ring.conditionFlagCount, 3);
    db.initialEquipment[0] = 2;
    db.initialEquipment[1] = 2; // a second weapon for a hero who wields two
    db.initialEquipment[2] = 3; // not armour for the body slot
    db.initialEquipment[4] = 3;

    // The roster has to be reset after the records are filled, because a hero takes level,
    // equipment and skills from the database at that moment. The hero is fetched only afterwards.
    HeroRoster->Reset();
    TOrvgPlayerItem& h = Hero(1);
    EXPECT_EQ(h.Level, 3);
    EXPECT_EQ(h.Exp, 1500);
    EXPECT_EQ(h.Hp, 13);
    EXPECT_EQ(h.Sp, 23);
    EXPECT_TRUE(h.TwoWeapons);
    EXPECT_TRUE(h.StrongDefense);
    EXPECT_TRUE(h.HasStrongDefense());
    EXPECT_EQ(h.GetSkillCount(), 1);
    EXPECT_EQ(h.GetSkillId(0), 9);
    // Slot 1 accepts the second weapon because the hero wields two, slot 2 refuses the accessory
    // and stays 0, and slot 4 takes it.
    EXPECT_EQ(std::vector<uint16_t>(h.Equipment, h.Equipment + 5), (std::vector<uint16_t>{2, 2, 0, 0, 3}));
    EXPECT_TRUE(h.HasCondition(2));
    EXPECT_FALSE(h.HasCondition(3)) << "only lasting conditions outside a battle";
    EXPECT_EQ(h.Name, "\x01");
    EXPECT_EQ(h.RepeatCount, 1);
    EXPECT_EQ(h.JobOverride, -1);
}

TEST_F(PlayerTest, SkillListStaysSortedAndUnique) {
    TOrvgPlayerItem& h = Hero(1);
    // The duplicate 2 is dropped, and 0 and -1 are no skill ids. Ids are saved in two bytes, so
    // 70000 has to be refused: cut to 16 bits it would turn into skill 4464.
    for (int32_t s : {5, 2, 9, 2, 0, -1, 70000})
        h.LearnSkill(s);
    EXPECT_EQ(h.GetSkillCount(), 3);
    EXPECT_EQ(h.GetSkillId(0), 2);
    EXPECT_EQ(h.GetSkillId(1), 5);
    EXPECT_EQ(h.GetSkillId(2), 9);
    // Reading before or after the list gives 0, so callers can probe an index without checking the
    // count first.
    EXPECT_EQ(h.GetSkillId(3), 0);
    EXPECT_EQ(h.GetSkillId(-1), 0);
    h.ForgetSkill(5);
    // Forgetting a skill the hero does not know changes nothing.
    h.ForgetSkill(6);
    EXPECT_FALSE(h.HasSkill(5));
    EXPECT_EQ(h.GetSkillCount(), 2);
}

TEST_F(PlayerTest, EquipmentSlotsByType) {
    // Item type t gets id t + 1 and belongs in slot t - 1, so an item fits exactly where its id is
    // slot + 2. The loops try every pairing, with one slot beyond each end.
    for (uint8_t type = 1; type <= 5; ++type)
        AddItem(type + 1, type);
    TOrvgPlayerItem& h = Hero(1);
    for (int32_t slot = -1; slot <= 5; ++slot)
        for (int32_t item = 2; item <= 6; ++item)
            EXPECT_EQ(h.CanEquip(slot, item), slot >= 0 && slot <= 4 && item == slot + 2)
                << slot << " " << item;
    // Item 0 means an empty slot and fits.
    EXPECT_TRUE(h.CanEquip(3, 0));
    EXPECT_FALSE(h.CanEquip(0, 7)) << "beyond the item table";
    EXPECT_FALSE(h.CanEquip(0, -2));
    // With two weapons, slot 1 changes its meaning: weapon 2 now fits there and shield 3 no longer
    // does.
    h.TwoWeapons = true;
    EXPECT_TRUE(h.CanEquip(1, 2));
    EXPECT_FALSE(h.CanEquip(1, 3));

    TOrvItemItem& sword = *DbItems->Find(2);
    // The permission list has one entry, and that entry is false. It decides for hero 1; a hero
    // past the end of the list is allowed, so a short list does not lock out later heroes.
    sword.heroFlagCount = 1;
    sword.heroFlags.Resize(1);
    EXPECT_FALSE(h.CanEquip(0, 2)) << "the hero list refuses hero 1";
    EXPECT_TRUE(Hero(2).CanEquip(0, 2)) << "beyond the list allows";
    // Switching to permission by job ignores the hero list. The job list is still empty, so the
    // sword is allowed again until that list gets an entry for having no job.
    DbSystem->equipByJob = 1;
    EXPECT_TRUE(h.CanEquip(0, 2));
    sword.jobFlagCount = 1;
    sword.jobFlags.Resize(1);
    EXPECT_FALSE(h.CanEquip(0, 2)) << "job list entry 1 stands for no job";
}

TEST_F(PlayerTest, EquippingTradesWithTheInventory) {
    TOrvItemItem& great = AddItem(2, TOrvItemItem::itWeapon);
    great.twoHanded = 1;
    AddItem(3, TOrvItemItem::itShield);
    AddItem(4, TOrvItemItem::itWeapon);
    TOrvgPlayerItem& h = Hero(1);
    GamePartyInfo->AddItem(2, 1);
    GamePartyInfo->AddItem(3, 1);
    GamePartyInfo->AddItem(4, 1);

    h.Equip(1, 3);
    EXPECT_EQ(h.GetEquipment(1), 3);
    EXPECT_EQ(GamePartyInfo->GetItemCount(3), 0);
    // The two-handed weapon needs both hands, so one call moves two items: the weapon leaves the
    // inventory and the shield returns to it.
    h.Equip(0, 2);
    EXPECT_EQ(h.GetEquipment(0), 2);
    EXPECT_EQ(h.GetEquipment(1), 0) << "the shield goes back for a two-handed weapon";
    EXPECT_EQ(GamePartyInfo->GetItemCount(3), 1);
    EXPECT_EQ(GamePartyInfo->GetItemCount(2), 0);
    EXPECT_TRUE(h.IsEquipped(2));
    h.Unequip(0);
    EXPECT_EQ(GamePartyInfo->GetItemCount(2), 1);
    h.Equip(0, 3);
    EXPECT_EQ(h.GetEquipment(0), 0) << "a shield does not fit the weapon hand";
    // Slot 9 does not exist; the call only has to pass without harm.
    h.Equip(9, 3);

    // A cursed two-handed weapon in the second hand holds the first.
    great.cursed = true;
    h.TwoWeapons = true;
    h.Equip(1, 2);
    EXPECT_EQ(h.GetEquipment(1), 2);
    // Weapon 4 would need the two-handed weapon out of the other hand, and the curse forbids that.
    // The whole exchange is therefore refused and weapon 4 stays in the inventory.
    h.Equip(0, 4);
    EXPECT_EQ(h.GetEquipment(0), 0);
    EXPECT_EQ(GamePartyInfo->GetItemCount(4), 1);

    // Setting a slot directly heeds neither the curse nor the inventory. The two-handed weapon
    // leaves the other hand without being returned, so its count stays 0.
    h.SetEquipmentDirect(0, 4);
    EXPECT_EQ(h.GetEquipment(0), 4);
    EXPECT_EQ(h.GetEquipment(1), 0) << "direct setting empties the other hand too";
    EXPECT_EQ(GamePartyInfo->GetItemCount(2), 0) << "without the inventory";
}

TEST_F(PlayerTest, ArmourThatLaysConditions) {
    TOrvItemItem& mail = AddItem(2, TOrvItemItem::itArmor);
    mail.conditionMode = 1;
    TOrvStatusItem& heavy = AddCondition(2, 50);
    heavy.lasting = 1;
    SetFlag(mail.conditionFlags, mail.conditionFlagCount, 2);
    TOrvgPlayerItem& h = Hero(1);
    GamePartyInfo->AddItem(2, 1);
    h.Equip(2, 2);
    EXPECT_TRUE(h.HasCondition(2));
    // Worn armour holds its condition against removal and lays it on again after a full recovery;
    // taking the armour off is what lifts it.
    h.RemoveCondition(2);
    EXPECT_TRUE(h.HasCondition(2)) << "kept while worn";
    h.FullRecovery();
    EXPECT_TRUE(h.HasCondition(2)) << "laid on again";
    h.Unequip(2);
    EXPECT_FALSE(h.HasCondition(2));
}

TEST_F(PlayerTest, BattleItemList) {
    AddItem(2, TOrvItemItem::itMedicine);
    AddItem(3, TOrvItemItem::itAccessory).invokesSkill = true;
    AddItem(4, TOrvItemItem::itMedicine);
    GamePartyInfo->AddItem(4, 99);
    GamePartyInfo->AddItem(2, 3);
    GamePartyInfo->AddItem(3, 1);
    TOrvgPlayerItem& h = Hero(1);
    // Direct setting takes nothing from the inventory, so there is one accessory in the bag and
    // another on the hero. As it invokes a skill it can be used in battle from where it is worn,
    // and the list counts 1 + 1 = 2.
    h.SetEquipmentDirect(4, 3);
    // Items were handed to the party as 4, 2, 3, yet the list comes out by id as 2, 3, 4.
    h.BuildItemList();
    ASSERT_EQ(h.GetItemListCount(), 3);
    EXPECT_EQ(h.GetItemListId(0), 2);
    EXPECT_EQ(h.GetItemListCount(1), 2) << "held and worn";
    // Adding to an item already listed raises its count, here from 99 + 5 back to the limit of 99.
    // An item id of 0 or a count of 0 adds no entry.
    h.AddItemChoice(4, 5);
    EXPECT_EQ(h.GetItemListCount(2), 99);
    h.AddItemChoice(0, 5);
    h.AddItemChoice(9, 0);
    EXPECT_EQ(h.GetItemListCount(), 3);
    EXPECT_EQ(h.GetItemListId(3), 0);
}

TEST_F(PlayerTest, BattleCommandChanges) {
    // Commands 1 to 6 exist, so 7 is the first id the hero must refuse.
    for (int i = 1; i <= 6; ++i)
        DbBattleSettings->commands.GetOrCreate(i);
    TOrvPlayerItem& db = *DbHeroes->Find(1);
    int32_t dbCommands[7] = {1, 2, 3, -1, -1, -1, -1};
    std::copy(dbCommands, dbCommands + 7, db.battleCommands);
    TOrvgPlayerItem& h = Hero(1);
    // Reads all seven entries through the getter, which answers from the database until the hero's
    // own list has been changed.
    auto commands = [&] {
        std::vector<int32_t> v;
        for (int i = 0; i < 7; ++i)
            v.push_back(h.GetBattleCommand(i));
        return v;
    };
    EXPECT_EQ(commands(), (std::vector<int32_t>{1, 2, 3, -1, -1, -1, -1}));
    h.ChangeBattleCommand(7, true);
    EXPECT_FALSE(h.CommandsChanged) << "beyond the command table";
    // The first accepted change gives the hero a list of its own, closed by 0 with -1 filling the
    // rest. Adding 2 again leaves it alone, removing 2 closes the gap, and removing command 0
    // empties the list down to its end mark.
    h.ChangeBattleCommand(5, true);
    EXPECT_EQ(commands(), (std::vector<int32_t>{1, 2, 3, 5, 0, -1, -1}));
    h.ChangeBattleCommand(2, true);
    EXPECT_EQ(commands(), (std::vector<int32_t>{1, 2, 3, 5, 0, -1, -1}));
    h.ChangeBattleCommand(2, false);
    EXPECT_EQ(commands(), (std::vector<int32_t>{1, 3, 5, 0, -1, -1, -1}));
    h.ChangeBattleCommand(0, false);
    EXPECT_EQ(commands(), (std::vector<int32_t>{0, -1, -1, -1, -1, -1, -1}));
    // The ids run 1 to 6 and then 1 and 2 again; the repeats are dropped, so six commands fill the
    // list and the last entry is left for the mark. Setting that entry directly must not overwrite
    // it either.
    for (int i = 0; i < 8; ++i)
        h.ChangeBattleCommand(1 + i % 6, true);
    EXPECT_EQ(h.BattleCommands[6], 0) << "the seventh entry takes the end mark";
    h.SetBattleCommand(6, 4);
    EXPECT_EQ(h.BattleCommands[6], 0);
}

TEST_F(PlayerTest, JobChanges) {
    TOrvJobItem& mage = *DbJobs->GetOrCreate(2);
    // Gives the job parameters far above the hero's, so that a value taken from the wrong source
    // stands out.
    for (int p = 0; p < 6; ++p)
        for (int level = 1; level <= 99; ++level)
            mage.SetParameter(p, level, 100 + p * 5 + level * 2);
    mage.autoBattle = true;
    TOrvJobLearningItem& spark = *mage.skills.Add();
    spark.level = 1;
    spark.skillId = 8;
    AddItem(2, TOrvItemItem::itWeapon);
    TOrvgPlayerItem& h = Hero(1);
    h.RaiseLevel(4, false);
    h.LearnSkill(3);
    h.SetEquipmentDirect(0, 2);
    // HP well below the maximum shows that the job change leaves the current value alone when the
    // new maximum allows it.
    h.Hp = 3;
    const int32_t before[6] = {h.GetMaxHp(),   h.GetMaxSp(),  h.GetAttack(),
                               h.GetDefense(), h.GetSpirit(), h.GetAgility()};

    h.ChangeJob(-1, 0, 0, 0, false);
    EXPECT_EQ(h.GetEquipment(0), 2) << "the same job keeps the equipment";
    EXPECT_TRUE(h.HasSkill(3));
    EXPECT_EQ(h.Level, 5);

    // Level is kept, skills are replaced and parameters stay as they were. The job gives 110
    // maximum HP at level 5 against the hero's 15, so the bonus has to absorb the difference: 15 -
    // 110 = -95.
    h.ChangeJob(2, 0, 1, 0, false);
    EXPECT_EQ(h.GetJobId(), 2);
    EXPECT_EQ(h.GetEquipment(0), 0);
    EXPECT_EQ(GamePartyInfo->GetItemCount(2), 1);
    EXPECT_FALSE(h.HasSkill(3));
    EXPECT_TRUE(h.HasSkill(8));
    EXPECT_TRUE(h.AutoBattle);
    EXPECT_EQ(h.Level, 5);
    const int32_t after[6] = {h.GetMaxHp(),   h.GetMaxSp(),  h.GetAttack(),
                              h.GetDefense(), h.GetSpirit(), h.GetAgility()};
    EXPECT_EQ(std::vector<int32_t>(after, after + 6), std::vector<int32_t>(before, before + 6));
    EXPECT_EQ(h.Hp, 3);

    // Back to no job, at level 1. Skill mode 2 adds to the known skills, so skill 8 survives, and
    // parameter mode 3 clears the bonuses that the previous change had built up.
    h.ChangeJob(0, 1, 2, 3, false);
    EXPECT_EQ(h.Level, 1);
    EXPECT_EQ(h.Exp, 0);
    EXPECT_TRUE(h.HasSkill(8)) << "merged back";
    EXPECT_EQ(h.MaxHpBonus, 0);
    EXPECT_FALSE(h.AutoBattle);
    EXPECT_FALSE(h.JobChanged);
}

TEST_F(PlayerTest, JobChangeParameterModes) {
    // Hero 1 gives (p + 1) * 10 + L, the job 100 + 5p + 2L: at level 5 the hero has 15, 25, ..., 65.
    TOrvJobItem& mage = *DbJobs->GetOrCreate(2);
    for (int p = 0; p < 6; ++p)
        for (int level = 1; level <= 99; ++level)
            mage.SetParameter(p, level, 100 + p * 5 + level * 2);
    struct Case {
        int32_t paramMode;
        int32_t values[6];
        int32_t hp;
    } cases[] = {
        {1, {7, 12, 19, 22, 27, 32}, 7},         // halved: 39 / 2 with the attack bonus of 4
        {2, {102, 107, 112, 117, 122, 127}, 20}, // the job's level-1 values
        {3, {110, 115, 120, 125, 130, 135}, 20}, // the job's values at level 5
        {9, {110, 115, 124, 125, 130, 135}, 20}, // bonuses kept
    };
    for (const Case& c : cases) {
        // A job change alters level, bonuses and HP, so every case needs a fresh hero; the job
        // record set up above stays in force.
        ResetState();
        TOrvgPlayerItem& h = Hero(1);
        h.RaiseLevel(4, false);
        h.AddParamBonus(2, 4);
        // Set above the hero's maximum of 15 on purpose: only a new maximum below 20 may cut it,
        // which happens in mode 1 alone.
        h.Hp = 20;
        h.ChangeJob(2, 0, 0, c.paramMode, false);
        EXPECT_EQ(h.Level, 5);
        const int32_t values[6] = {h.GetMaxHp(),   h.GetMaxSp(),  h.GetAttack(),
                                   h.GetDefense(), h.GetSpirit(), h.GetAgility()};
        EXPECT_EQ(std::vector<int32_t>(values, values + 6), std::vector<int32_t>(c.values, c.values + 6))
            << "mode " << c.paramMode;
        EXPECT_EQ(h.Hp, c.hp) << "mode " << c.paramMode;
    }
}

TEST_F(PlayerTest, JobChangeToLevelOneLearnsTheLevelOneSkillsOfTheListInEffect) {
    // Level 5 covers both of the hero's skills. The job's list is written with its level-1 skill
    // last, so picking the first entry rather than the right level would give 9.
    for (auto [level, skill] : {std::pair{1, 4}, {3, 5}}) {
        TOrvPlayerLearningItem& l = *DbHeroes->Find(1)->skills.Add();
        l.level = level;
        l.skillId = skill;
    }
    TOrvJobItem& mage = *DbJobs->GetOrCreate(2);
    for (auto [level, skill] : {std::pair{2, 9}, {1, 8}}) {
        TOrvJobLearningItem& l = *mage.skills.Add();
        l.level = level;
        l.skillId = skill;
    }
    for (int32_t id : {4, 5, 8, 9})
        AddSkill(id);
    DbVocabulary->skillLearned = " learned";
    ResetState();
    TOrvgPlayerItem& h = Hero(1);
    auto skills = [&] {
        std::vector<int32_t> list;
        for (int32_t i = 0; i < h.GetSkillCount(); ++i)
            list.push_back(h.GetSkillId(i));
        return list;
    };
    h.RaiseLevel(4, false);
    ASSERT_EQ(skills(), (std::vector<int32_t>{4, 5}));

    struct Case {
        int32_t job;
        std::vector<int32_t> skills;
        const char* message;
    } cases[] = {{2, {8}, "Skill8 learned"}, {0, {4}, "Skill4 learned"}};
    for (const Case& c : cases) {
        // Level goes to 1 and skills are replaced, so only level-1 skills of the new list remain:
        // 8 for the job, then 4 from the hero's own list when the job is given up. Skills 5 and 9
        // need higher levels.
        h.ChangeJob(c.job, 1, 1, 4, true);
        EXPECT_EQ(h.Level, 1);
        EXPECT_EQ(h.Exp, 0);
        EXPECT_EQ(skills(), c.skills) << "job " << c.job;
        // One entry a skill, and no empty entry closing the page.
        ASSERT_EQ(GameMessagePool->Count(), 1) << "job " << c.job;
        EXPECT_EQ(GameMessagePool->Pop(), c.message);
    }
    // The same job again learns nothing and keeps the list.
    h.ChangeJob(0, 1, 1, 4, true);
    EXPECT_EQ(skills(), (std::vector<int32_t>{4}));
    EXPECT_EQ(GameMessagePool->Count(), 0);
}

TEST_F(PlayerTest, AttributeAndConditionRanksOfTheHeroOrJobAndItsArmour) {
    TOrvPlayerItem& db = *DbHeroes->Find(1);
    // Lists count from id 1, and an id outside the list has rank 2. That gives 1, 4, 2 for the
    // attributes and 4, 2, 2 for conditions 1, 2 and 0.
    dbtest::SetCountedList(db.attributeRanks, db.attributeRankCount, {1, 4});
    dbtest::SetCountedList(db.conditionRanks, db.conditionRankCount, {4});
    TOrvJobItem& mage = *DbJobs->GetOrCreate(2);
    dbtest::SetCountedList(mage.attributeRanks, mage.attributeRankCount, {3});
    dbtest::SetCountedList(mage.conditionRanks, mage.conditionRankCount, {0});
    TOrvItemItem& sword = AddItem(2, TOrvItemItem::itWeapon);
    dbtest::SetCountedList(sword.attributeFlags, sword.attributeFlagCount, {1, 1, 1});
    TOrvItemItem& shield = AddItem(3, TOrvItemItem::itShield);
    dbtest::SetCountedList(shield.attributeFlags, shield.attributeFlagCount, {1, 1});
    TOrvItemItem& helmet = AddItem(4, TOrvItemItem::itHelmet);
    dbtest::SetCountedList(helmet.attributeFlags, helmet.attributeFlagCount, {1});
    TOrvgPlayerItem& h = Hero(1);
    auto ranks = [&] {
        return std::vector<int32_t>{h.GetBaseAttributeRank(1), h.GetBaseAttributeRank(2),
                                    h.GetBaseAttributeRank(3), h.GetConditionRank(1),
                                    h.GetConditionRank(2),     h.GetConditionRank(0)};
    };
    h.SetEquipmentDirect(0, 2);
    EXPECT_EQ(ranks(), (std::vector<int32_t>{1, 4, 2, 4, 2, 2})) << "a weapon raises no rank";
    // Shield and helmet both cover attribute 1, which still rises only from 1 to 2. Attribute 2 is
    // covered by the shield but already stands at 4.
    h.SetEquipmentDirect(1, 3);
    h.SetEquipmentDirect(3, 4);
    EXPECT_EQ(ranks(), (std::vector<int32_t>{2, 4, 2, 4, 2, 2})) << "raised once, at most to 4";
    // The job is set directly because ChangeJob would take the equipment off. Now the job's ranks
    // count: attribute 1 goes from 3 to 4 through the armour, and attribute 2, missing from the
    // job's list, from 2 to 3.
    h.JobOverride = 2;
    EXPECT_EQ(ranks(), (std::vector<int32_t>{4, 3, 2, 0, 2, 2}));
}

TEST_F(PlayerTest, StepConditionsHurtButNeverKill) {
    TOrvStatusItem& poison = AddCondition(2, 50);
    poison.hpMapSteps = 5;
    poison.hpMapAmount = 4;
    poison.spMapSteps = 2;
    poison.spMapAmount = 1;
    poison.spEffect = 1;
    TOrvgPlayerItem& h = Hero(1);
    h.Hp = 10;
    h.Sp = 0;
    h.AddCondition(2);
    std::vector<int32_t> hp;
    // Damage falls on steps 5, 10 and 15: 10, 6, 2, and then 1 where 2 - 4 would be below zero. SP
    // changes on every second step, and spEffect 1 makes it a gain, so seven even steps give 7.
    for (int32_t step = 1; step <= 15; ++step) {
        h.ApplyStepConditionEffects(step);
        hp.push_back(h.Hp);
    }
    EXPECT_EQ(hp, (std::vector<int32_t>{10, 10, 10, 10, 6, 6, 6, 6, 6, 2, 2, 2, 2, 2, 1}));
    EXPECT_EQ(h.Sp, 7);
    EXPECT_EQ(GameScreen->FlashRed, 31);
    EXPECT_EQ(GameScreen->GetFlashStrength(), 20);
}

// A step's damage flashes the screen once in (31, 10, 10) at 20 for 6 frames; the screen's updates then
// take a sixth, a fifth, ... of what is left, so the shown strength runs 17, 13, 10, 7, 3, 0.
TEST_F(PlayerTest, StepDamageFlashFadesOverSixScreenFrames) {
    TOrvStatusItem& poison = AddCondition(2, 50);
    poison.hpMapSteps = 1;
    poison.hpMapAmount = 1;
    TOrvgPlayerItem& h = Hero(1);
    h.Hp = 10;
    h.AddCondition(2);
    h.ApplyStepConditionEffects(7);
    EXPECT_EQ((std::vector<int32_t>{GameScreen->FlashRed, GameScreen->FlashGreen, GameScreen->FlashBlue,
                                    GameScreen->GetFlashStrength(), GameScreen->FlashFrames,
                                    GameScreen->FlashMode}),
              (std::vector<int32_t>{31, 10, 10, 20, 6, 0}));
    std::vector<int32_t> shown;
    for (int i = 0; i < 7; ++i) {
        GameScreen->Update();
        shown.push_back(GameScreen->GetFlashStrength());
    }
    // The strength keeps its fraction between frames and is rounded only when read: 20, 16.67,
    // 13.33, 10, 6.67, 3.33, 0. Going on from the rounded 17 would give 14 in the second frame,
    // not 13. The seventh update shows that it stays at 0.
    EXPECT_EQ(shown, (std::vector<int32_t>{17, 13, 10, 7, 3, 0, 0}));
}

TEST_F(PlayerTest, SaveRoundTripOfEveryChunk) {
    TOrvgPlayerItem& h = Hero(1);
    // These chunks are written even for an untouched hero. The others appear only once their value
    // differs from the default, as the longer list below shows.
    std::vector<int32_t> always = {1, 2, 31, 32, 33, 34, 51, 52, 61, 71, 72, 80, 82};
    EXPECT_EQ(ChunkIds(Saved(h)), always);

    h.Name = "Name";
    h.Title = "";
    h.CharsetName = "Chars";
    h.CharsetIndex = 3;
    h.CharsetTransparency = 3;
    h.FaceName = "Face";
    h.FaceIndex = 6;
    h.Level = 7;
    h.Exp = 12345;
    h.MaxHpBonus = -3;
    h.MaxSpBonus = 4;
    h.AttackBonus = 5;
    h.DefenseBonus = -6;
    h.SpiritBonus = 7;
    h.AgilityBonus = 8;
    h.LearnSkill(4);
    h.LearnSkill(300);
    h.Equipment[0] = 1;
    // 65535 and skill 300 fill both bytes of their entries, so a reader or writer that handles one
    // byte would be caught.
    h.Equipment[4] = 65535;
    h.Hp = 99;
    h.Sp = 77;
    for (int i = 0; i < 7; ++i)
        h.BattleCommands[i] = i * 3 - 1;
    h.SetConditionTurns(1, 4);
    h.CommandsChanged = true;
    // Zero is a real value here, as a fresh hero holds -1; it must not be left out as a default.
    h.JobOverride = 0;
    h.Row = 1;
    h.TwoWeapons = h.FixedEquipment = h.AutoBattle = h.StrongDefense = true;
    h.BattlerAnimationId = 9;
    std::vector<uint8_t> bytes = Saved(h);
    EXPECT_EQ(ChunkIds(bytes),
              (std::vector<int32_t>{1,  2,  11, 12, 13, 21, 22, 31, 32, 33, 34, 41, 42, 43, 44, 51,
                                    52, 61, 71, 72, 80, 81, 82, 83, 90, 91, 92, 93, 94, 95, 96}));

    TOrvgPlayerItem copy(1);
    TMemoryStream s(bytes);
    copy.LoadFromStream(s);
    // Saving the loaded copy again compares every chunk at once; the checks after it only spell
    // out the values most easily lost.
    EXPECT_EQ(Saved(copy), bytes);
    EXPECT_EQ(copy.Title, "");
    EXPECT_EQ(copy.GetSkillId(1), 300);
    EXPECT_EQ(copy.Equipment[4], 65535);
    EXPECT_EQ(copy.GetConditionTurns(1), 4);
    EXPECT_EQ(copy.BattleCommands[6], 17);
}

TEST_F(PlayerTest, SavedCountsBeyondTheirBlocksStayInside) {
    // Chunk 51 says 1000 skills, chunk 52 holds one; chunk 81 says 50 counters, chunk 82 none.
    TMemoryStream s;
    auto chunk = [&](int32_t id, std::vector<uint8_t> data) {
        WritePackedInt(s, id, false);
        WritePackedInt(s, static_cast<int32_t>(data.size()), false);
        s.Write(data.data(), data.size());
    };
    // The two bytes are a packed 1000: 7 * 128 + 104. Chunk 52 below holds a single two-byte id,
    // low byte first, so what was really read has to limit the count.
    chunk(51, {0x87, 0x68});
    chunk(52, {5, 0});
    chunk(81, {50});
    chunk(61, {1, 2, 3}); // wrong length: ignored
    s.WriteByte(0);
    TOrvgPlayerItem h(1);
    TMemoryStream in(s.TakeBytes());
    h.LoadFromStream(in);
    EXPECT_EQ(h.GetSkillCount(), 1);
    EXPECT_EQ(h.GetSkillId(0), 5);
    // Index 500 is inside the claimed 1000 but outside the data, so it reads as 0, as does counter
    // 40 of the claimed 50.
    EXPECT_EQ(h.GetSkillId(500), 0);
    EXPECT_EQ(h.GetConditionTurns(1), 0);
    EXPECT_EQ(h.GetConditionTurns(40), 0);
    EXPECT_EQ(h.Equipment[0], 0);
    // Learning a skill has to build on the one entry that exists, and saving must get through with
    // the odd counts still in place.
    h.LearnSkill(2);
    EXPECT_EQ(h.GetSkillCount(), 2);
    Saved(h);
}

TEST_F(PlayerTest, SkillCountOfAnOverlongPackedRunReadsBackAfterASave) {
    // A 13-byte packed run keeps its low 32 bits: 2147483647, the count chunk must still be written.
    TMemoryStream s;
    // The run ends at 0x7F, the first byte without its high bit. Its last five bytes supply the
    // low 32 bits, 0x7FFFFFFF; the three bytes left over are skipped through the chunk length.
    const std::vector<uint8_t> longRun = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                          0xF7, 0xFF, 0xFF, 0xFF, 0x7F, 0xF7, 0xFF, 0x3B};
    WritePackedInt(s, 51, false);
    WritePackedInt(s, static_cast<int32_t>(longRun.size()), false);
    s.Write(longRun.data(), longRun.size());
    // Each chunk holds one byte, half an id, so no skill results and the usable count is 0
    // whatever the count chunk says.
    for (int i = 0; i < 2; ++i) {
        WritePackedInt(s, 52, false);
        WritePackedInt(s, 1, false);
        s.WriteByte(1);
    }
    s.WriteByte(0);
    // Hero 72 has no database record, so loading and saving must manage without one.
    TOrvgPlayerItem h(72);
    TMemoryStream in(s.TakeBytes());
    h.LoadFromStream(in);
    EXPECT_EQ(h.SkillCount, 2147483647);
    EXPECT_EQ(h.GetSkillCount(), 0);
    const std::vector<uint8_t> bytes = Saved(h);
    EXPECT_EQ(ChunkIds(bytes), (std::vector<int32_t>{1, 2, 31, 32, 33, 34, 51, 52, 61, 71, 72, 80, 82}));
    TOrvgPlayerItem copy(72);
    TMemoryStream back(bytes);
    copy.LoadFromStream(back);
    // The stored count has to survive the save unchanged; writing the usable count of 0 instead
    // would make the second save differ from the first.
    EXPECT_EQ(copy.SkillCount, 2147483647);
    EXPECT_EQ(Saved(copy), bytes);
}
