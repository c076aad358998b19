/*
 * Exercises the global party record behind GamePartyInfo: members and faces, inventory, money,
 * timers, battle counters, averages, item usability and the saved byte form. A typical test
 * prepares database records, calls ResetState where the party must be rebuilt from them, changes
 * the party through its methods and reads it back through accessors or saved bytes. The object is
 * global, so expected values rest on a fresh state whose party is hero 1 alone with an empty
 * inventory. Save tests feed bytes to that same object and then compare members, inventory and
 * selected fields.
 */
#include <algorithm>
#include <filesystem>

#include "state/OGD_Character.h"
#include "state/OGD_Party.h"
#include "state/OGD_Teleport.h"
#include "tests/state/BattlerFixture.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/writer/ImageWriter.h"

// Reads lists back position by position, so comparisons cover order as well as content. The
// helpers are static where they touch just the global party; WriteFaces needs the folder inherited
// from the base fixture.
class PartyInfoTest : public BattlerTest {
  protected:
    static std::vector<uint8_t> Saved() { return dbtest::SaveRecord(*GamePartyInfo); }
    // Reads into the existing global party instead of a new one. The round-trip test therefore
    // resets the state first, or values left from before the save could pass for loaded ones.
    static void Load(const std::vector<uint8_t>& bytes) { dbtest::LoadRecord(*GamePartyInfo, bytes); }
    static std::vector<int32_t> Members() {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < GamePartyInfo->GetMemberCount(); ++i)
            ids.push_back(GamePartyInfo->GetMemberId(i));
        return ids;
    }
    // Pairs are (item id, count) in stored order, which lets the tests see that entries stay
    // sorted by id.
    static std::vector<std::pair<int32_t, int32_t>> Inventory() {
        std::vector<std::pair<int32_t, int32_t>> v;
        for (int32_t i = 0; i < GamePartyInfo->GetItemEntryCount(); ++i)
            v.emplace_back(GamePartyInfo->GetItemIdAt(i), GamePartyInfo->GetItemCountAt(i));
        return v;
    }
    // A 192x96 face sheet whose 48x48 cell k is filled with colour k + 1.
    void WriteFaces(const std::string& file) const {
        writer::TIndexedImage img;
        img.width = 192;
        img.height = 96;
        // Red rises while blue falls, so the 256 palette entries all differ and each cell index
        // has a colour of its own.
        for (int i = 0; i < 256; ++i)
            img.palette.push_back(writer::TRgb{static_cast<uint8_t>(i), 0, static_cast<uint8_t>(255 - i)});
        // Pixels go in row by row, and the integer divisions pick the cell: x = 100, y = 50 gives
        // 1 * 4 + 2 + 1 = 7, the colour of cell 6.
        for (int32_t y = 0; y < 96; ++y)
            for (int32_t x = 0; x < 192; ++x)
                img.pixels.push_back(static_cast<uint8_t>(y / 48 * 4 + x / 48 + 1));
        std::filesystem::create_directories(folder + "FaceSet");
        writer::WriteBytes(folder + "FaceSet/" + file, writer::PngBytes(img));
    }
};

TEST_F(PartyInfoTest, StartPartyFromTheDatabase) {
    // The start list must be in the database before ResetState, which builds the party from it.
    // Walking the list keeps the first appearance of an id, so 2, 9, 1, 2, 3, 3 ends as 2, 1, 3.
    DbSystem->SetStartParty({2, 9, 1, 2, 3, 3});
    ResetState();
    EXPECT_EQ(Members(), (std::vector<int32_t>{2, 1, 3})) << "hero 9 does not exist, 2 is in already";
    EXPECT_EQ(GamePartyInfo->GetMember(1), &Hero(1));
    // Position 3 is one past the last of three members and -1 lies before the first; both answer
    // null instead of reading outside the list.
    EXPECT_EQ(GamePartyInfo->GetMember(3), nullptr);
    EXPECT_EQ(GamePartyInfo->GetMember(-1), nullptr);
}

TEST_F(PartyInfoTest, MembersUpToFour) {
    AddHero(4, "Dara");
    AddHero(5, "Eno");
    ResetState();
    // Empties the party, since a new state starts with hero 1. The additions below then decide the
    // order alone.
    GamePartyInfo->RemoveMember(1);
    // The second 3 is a duplicate and changes nothing. By the time 5 arrives, heroes 3, 1, 4 and 2
    // fill the four places, so an existing hero is refused too; 70000 adds nothing either.
    for (int32_t id : {3, 1, 3, 4, 2, 5, 70000})
        GamePartyInfo->AddMember(id);
    EXPECT_EQ(Members(), (std::vector<int32_t>{3, 1, 4, 2}));
    EXPECT_TRUE(GamePartyInfo->HasMember(4));
    EXPECT_FALSE(GamePartyInfo->HasMember(5));
    GamePartyInfo->RemoveMember(1);
    EXPECT_EQ(Members(), (std::vector<int32_t>{3, 4, 2}));
    // Removing a hero who is not in the party leaves the count at 3.
    GamePartyInfo->RemoveMember(7);
    EXPECT_EQ(GamePartyInfo->GetMemberCount(), 3);
}

TEST_F(PartyInfoTest, FacesFollowTheirMembers) {
    WriteFaces("Faces.png");
    for (int32_t id = 1; id <= 4; ++id) {
        // Heroes 1 to 3 come from the fixture's database and the fourth is created here. Binding a
        // reference matters: a copy would leave the database record without its face.
        TOrvPlayerItem& db = id <= 3 ? *DbHeroes->Find(id) : AddHero(id, "Dara");
        db.faceName = "Faces";
        db.faceIndex = id + 1; // cells 2 to 5
    }
    ResetState();
    for (int32_t id : {2, 3, 4})
        GamePartyInfo->AddMember(id);
    // Samples column 10 of row 20 in a face 48 pixels wide. Cells were filled with their number
    // plus one, so subtracting 1 gives the cell back.
    auto cellOf = [](int32_t position) {
        return GamePartyInfo->GetFaceSheet(position).Pixels()[48 * 20 + 10] - 1;
    };
    EXPECT_EQ(cellOf(0), 2);
    EXPECT_EQ(cellOf(3), 5);
    // Hero 2 leaves position 1, so heroes 3 and 4 move to positions 1 and 2. Their sheets must
    // shift with them, or position 1 would still show cell 3.
    GamePartyInfo->RemoveMember(2);
    EXPECT_EQ(cellOf(1), 4) << "hero 3 moved up with its face";
    EXPECT_EQ(cellOf(2), 5);

    // No such file was written, so loading the face for position 0 has to report the failure by
    // throwing.
    Hero(1).SetFace("Missing", 0);
    EXPECT_ANY_THROW(GamePartyInfo->LoadFace(0));
}

TEST_F(PartyInfoTest, InventoryCountsAndOrder) {
    // Two additions of 60 would make 120 and stop at the limit of 99; INT32_MAX ends there as
    // well. Id 0, a count of 0 and an id of 70000, too large for the two-byte ids of the save,
    // create no entry.
    GamePartyInfo->AddItem(5, 60);
    GamePartyInfo->AddItem(5, 60);
    GamePartyInfo->AddItem(2, 1);
    GamePartyInfo->AddItem(3, 1);
    GamePartyInfo->AddItem(9, INT32_MAX);
    GamePartyInfo->AddItem(0, 5);
    GamePartyInfo->AddItem(4, 0);
    GamePartyInfo->AddItem(70000, 1);
    EXPECT_EQ(Inventory(), (std::vector<std::pair<int32_t, int32_t>>{{2, 1}, {3, 1}, {5, 99}, {9, 99}}));
    // Four entries occupy positions 0 to 3, so 4 and -1 are just outside and read as 0.
    EXPECT_EQ(GamePartyInfo->GetItemIdAt(4), 0);
    EXPECT_EQ(GamePartyInfo->GetItemCountAt(-1), 0);

    // Removing none of an item, or an item not held, changes nothing. Taking 200 of the single
    // item 3 deletes its entry, so item 5 moves up to position 1, while item 9 drops from 99 to
    // 90.
    GamePartyInfo->RemoveItem(5, 0);
    GamePartyInfo->RemoveItem(6, 3);
    GamePartyInfo->RemoveItem(3, 200);
    GamePartyInfo->RemoveItem(9, 9);
    EXPECT_EQ(Inventory(), (std::vector<std::pair<int32_t, int32_t>>{{2, 1}, {5, 99}, {9, 90}}));
    GamePartyInfo->RemoveItem(9, INT32_MAX);
    EXPECT_EQ(GamePartyInfo->GetItemCount(9), 0);
    EXPECT_EQ(GamePartyInfo->GetItemCount(5), 99);
}

TEST_F(PartyInfoTest, UsesConsumeAfterTheItemsNumber) {
    // Item 2 takes three uses to consume one piece; item 3 has a use number of 0, which means that
    // using it consumes nothing.
    AddItem(2, TOrvItemItem::itMedicine).uses = 3;
    AddItem(3, TOrvItemItem::itMedicine).uses = 0;
    GamePartyInfo->AddItem(2, 2);
    GamePartyInfo->AddItem(3, 1);
    // Of two pieces with three uses each, two uses raise the counter to 2 and leave the count
    // alone. The third takes one piece and returns the counter to 0. Item 2 has the lower id, so
    // its counter sits at position 0.
    GamePartyInfo->UseItem(2);
    GamePartyInfo->UseItem(2);
    EXPECT_EQ(GamePartyInfo->GetItemCount(2), 2);
    EXPECT_EQ(GamePartyInfo->GetItemUsesAt(0), 2);
    GamePartyInfo->UseItem(2);
    EXPECT_EQ(GamePartyInfo->GetItemCount(2), 1);
    EXPECT_EQ(GamePartyInfo->GetItemUsesAt(0), 0);
    // Starts on the next piece. Adding another one keeps the counter at 1, whereas removing one
    // clears it although a piece remains.
    GamePartyInfo->UseItem(2);
    GamePartyInfo->AddItem(2, 1);
    EXPECT_EQ(GamePartyInfo->GetItemUsesAt(0), 1);
    GamePartyInfo->RemoveItem(2, 1);
    EXPECT_EQ(GamePartyInfo->GetItemUsesAt(0), 0) << "removal resets the counter";
    for (int i = 0; i < 5; ++i)
        GamePartyInfo->UseItem(3);
    EXPECT_EQ(GamePartyInfo->GetItemCount(3), 1);
    // Neither an entry nor a record: nothing happens.
    GamePartyInfo->UseItem(99);
}

TEST_F(PartyInfoTest, EquippedItemsCount) {
    AddItem(2, TOrvItemItem::itWeapon);
    ResetState();
    GamePartyInfo->AddMember(2);
    // All three heroes carry item 2 in slot 0, but hero 3 is outside the party, so the count is 2.
    // The inventory stays empty, which means HasItem(2) can be true just through the equipment.
    Hero(1).SetEquipmentDirect(0, 2);
    Hero(2).SetEquipmentDirect(0, 2);
    Hero(3).SetEquipmentDirect(0, 2);
    EXPECT_EQ(GamePartyInfo->CountEquipped(2), 2) << "only members count";
    EXPECT_TRUE(GamePartyInfo->HasItem(2));
    EXPECT_FALSE(GamePartyInfo->HasItem(3));
}

TEST_F(PartyInfoTest, MoneyLimits) {
    // 999990 + 10 would be 1000000, one above the limit. Adding INT32_MAX afterwards exceeds 32
    // bits before any limit applies, so the sum must not wrap to a negative amount.
    GamePartyInfo->GainMoney(999990);
    GamePartyInfo->GainMoney(10);
    EXPECT_EQ(GamePartyInfo->Money, 999999);
    GamePartyInfo->GainMoney(INT32_MAX);
    EXPECT_EQ(GamePartyInfo->Money, 999999);
    // 999999 - 999799 leaves 200, and losing 500 of that stops at 0 rather than going into debt.
    GamePartyInfo->LoseMoney(999799);
    GamePartyInfo->LoseMoney(500);
    EXPECT_EQ(GamePartyInfo->Money, 0);
    // INT32_MIN has no positive counterpart in 32 bits, so a loss of it cannot be handled by
    // simply flipping the sign. It still has to end at the upper limit, and the same value as a
    // gain at 0.
    GamePartyInfo->LoseMoney(INT32_MIN);
    EXPECT_EQ(GamePartyInfo->Money, 999999) << "a negative loss stays within the limit";
    GamePartyInfo->GainMoney(INT32_MIN);
    EXPECT_EQ(GamePartyInfo->Money, 0);
}

TEST_F(PartyInfoTest, TimersCountDownAndStop) {
    // Static storage lets the lambda reach the counter without a capture. It also outlives the
    // test body, so the count is set to 0 explicitly for repeated runs in one process.
    static int refreshes;
    refreshes = 0;
    CharacterLinks.refreshEventPages = [] { ++refreshes; };
    // The first argument picks the timer: false for the first, true for the second. A second is 60
    // frames and setting adds 59 more, so 1 becomes 1 * 60 + 59 = 119 and the full number is shown
    // for a whole second.
    GamePartyInfo->SetTimer(false, 1);
    EXPECT_EQ(GamePartyInfo->Timer1Frames, 119);
    GamePartyInfo->StartTimer(false, true, true);
    GamePartyInfo->SetTimer(true, 2);
    // 59 updates take 119 down to 60, still second 1. The next gives 59, which is second 0: the
    // timer stops there with 59 frames left and drops its visible and battle flags.
    for (int i = 0; i < 59; ++i)
        GamePartyInfo->UpdateTimers();
    EXPECT_EQ(GamePartyInfo->GetTimer1Seconds(), 1);
    EXPECT_TRUE(GamePartyInfo->Timer1Running);
    GamePartyInfo->UpdateTimers();
    EXPECT_EQ(GamePartyInfo->GetTimer1Seconds(), 0);
    EXPECT_EQ(GamePartyInfo->Timer1Frames, 59);
    EXPECT_FALSE(GamePartyInfo->Timer1Running);
    EXPECT_FALSE(GamePartyInfo->Timer1Visible);
    EXPECT_FALSE(GamePartyInfo->Timer1InBattle);
    EXPECT_EQ(GamePartyInfo->Timer2Frames, 179) << "not started";
    EXPECT_EQ(refreshes, 1) << "pages checked again when the shown second changed";
    // Unhooks the callback so that the updates below and later tests no longer reach this test's
    // counter.
    CharacterLinks.refreshEventPages = nullptr;

    // Negative seconds give 0 frames, and a timer started at 0 must not count below it.
    GamePartyInfo->SetTimer(true, -5);
    EXPECT_EQ(GamePartyInfo->Timer2Frames, 0);
    GamePartyInfo->StartTimer(true, false, false);
    GamePartyInfo->UpdateTimers();
    EXPECT_EQ(GamePartyInfo->Timer2Frames, 0);
    // 6000 seconds would be 360059 frames; the limit is 359999, that is 5999 * 60 + 59. INT32_MAX
    // seconds must reach the same limit without the multiplication wrapping.
    GamePartyInfo->SetTimer(true, 6000);
    EXPECT_EQ(GamePartyInfo->Timer2Frames, 359999);
    GamePartyInfo->SetTimer(true, INT32_MAX);
    EXPECT_EQ(GamePartyInfo->Timer2Frames, 359999);
}

TEST_F(PartyInfoTest, BattleCountersAndTurns) {
    // Each counter rises once from 0, so the sum is 5. A sum cannot tell swapped counters apart,
    // which is why the chunk test uses different amounts.
    GamePartyInfo->IncBattleCount();
    GamePartyInfo->IncBattleResult0Count();
    GamePartyInfo->IncBattleResult1Count();
    GamePartyInfo->IncBattleResult2Count();
    GamePartyInfo->IncStepCount();
    EXPECT_EQ(GamePartyInfo->Battles + GamePartyInfo->Victories + GamePartyInfo->Escapes +
                  GamePartyInfo->Defeats + GamePartyInfo->Steps,
              5);
    std::vector<int32_t> every2, exact;
    // The stored turn must start at 0 to stay in step with the loop variable, as it is raised at
    // the end of each pass.
    GamePartyInfo->ResetBattleTurn();
    for (int32_t turn = 0; turn <= 8; ++turn) {
        // The first number is the interval and the second the starting turn: 3, 3 + 2, 3 + 4. Turn
        // 1 does not match although it lies an even distance from 3. An interval of 0 means that
        // turn alone.
        if (GamePartyInfo->IsBattleTurn(2, 3)) every2.push_back(turn);
        if (GamePartyInfo->IsBattleTurn(0, 3)) exact.push_back(turn);
        GamePartyInfo->IncBattleTurn();
    }
    EXPECT_EQ(every2, (std::vector<int32_t>{3, 5, 7}));
    EXPECT_EQ(exact, (std::vector<int32_t>{3}));
}

TEST_F(PartyInfoTest, BattleResultsCountInTheirOwnChunks) {
    ResetState();
    // The four battle counters get different amounts, 4, 3, 2 and 1, so a counter written to
    // another's chunk would show.
    for (int i = 0; i < 4; ++i)
        GamePartyInfo->IncBattleCount();
    for (int i = 0; i < 3; ++i)
        GamePartyInfo->IncBattleResult0Count();
    for (int i = 0; i < 2; ++i)
        GamePartyInfo->IncBattleResult1Count();
    GamePartyInfo->IncBattleResult2Count();
    GamePartyInfo->IncBattleTurn();
    for (int i = 0; i < 5; ++i)
        GamePartyInfo->IncStepCount();
    EXPECT_EQ(GamePartyInfo->Victories, 3);
    EXPECT_EQ(GamePartyInfo->Escapes, 2);
    EXPECT_EQ(GamePartyInfo->Defeats, 1);
    // Battles 32, defeats 33, escapes 34, victories 35, turn 41, steps 42.
    const std::vector<uint8_t> bytes = Saved();
    // Each triple is chunk id, payload size and value. The run must appear unbroken and in id
    // order; the search skips the member and inventory chunks before it.
    const std::vector<uint8_t> counters = {32, 1, 4, 33, 1, 1, 34, 1, 2, 35, 1, 3, 41, 1, 1, 42, 1, 5};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), counters.begin(), counters.end()), bytes.end());
}

TEST_F(PartyInfoTest, AveragesAndDamagePercent) {
    ResetState();
    GamePartyInfo->AddMember(2);
    Hero(1).RaiseLevel(2, false); // level 3
    Hero(2).RaiseLevel(3, false); // level 4
    // (3 + 4) / 2 is 3.5 and comes out as 3, cut off like the agility below.
    EXPECT_EQ(GamePartyInfo->AverageLevel(), 3);
    EXPECT_EQ(GamePartyInfo->AverageAgility(), (63 + 64) / 2);

    // HP 13 + 14 of 27, SP 0 of 23 + 24: 100 - round(200 / 3) = 33.
    Hero(1).Hp = 13;
    Hero(2).Hp = 14;
    Hero(1).Sp = Hero(2).Sp = 0;
    // Health weighs twice as much as spell points: (2 * 100 + 0) / 3 = 66.67, rounded to 67. The
    // percentages come from party totals, not from averaging the heroes.
    EXPECT_EQ(GamePartyInfo->DamagePercent(), 33);
    // HP 1 of 4, SP 0 of none: 100 - round(16.67) = 83.
    Hero(1).MaxHpBonus = -11;
    Hero(2).MaxHpBonus = -12;
    Hero(1).Hp = 1;
    Hero(2).Hp = 0;
    Hero(1).MaxSpBonus = -23;
    Hero(2).MaxSpBonus = -24;
    EXPECT_EQ(GamePartyInfo->DamagePercent(), 83);
    // HP 0, SP 3 of 8: 100 - round(12.5), the tie going to the even 12.
    Hero(1).Hp = 0;
    Hero(1).MaxSpBonus = -19;
    Hero(2).MaxSpBonus = -20;
    Hero(1).Sp = 3;
    EXPECT_EQ(GamePartyInfo->DamagePercent(), 88);

    // Points far outside their maxima, as a damaged save may hold them, stay within the percent.
    Hero(1).Hp = -2000000000;
    Hero(2).Hp = -2000000000;
    EXPECT_EQ(GamePartyInfo->DamagePercent(), 100);
    Hero(1).Hp = Hero(2).Hp = 2000000000;
    EXPECT_EQ(GamePartyInfo->DamagePercent(), 0);

    // With nobody left there is nothing to divide by: the level falls back to 1 and the damage to
    // 0.
    GamePartyInfo->RemoveMember(1);
    GamePartyInfo->RemoveMember(2);
    EXPECT_EQ(GamePartyInfo->AverageLevel(), 1);
    EXPECT_EQ(GamePartyInfo->DamagePercent(), 0);
}

TEST_F(PartyInfoTest, UsableItemsByScene) {
    TOrvSkillItem& heal = AddSkill(2);
    heal.scope = TOrvSkillItem::scOneAlly;
    heal.affectsHp = true;
    // Skill 3 keeps its defaults, which makes the items tied to it, 6 and 8, usable in battle but
    // not in the menu.
    AddSkill(3);
    TOrvSkillItem& lever = AddSkill(4);
    lever.kind = TOrvSkillItem::skSwitch;
    lever.switchInMenu = false;
    lever.switchInBattle = true;
    AddItem(2, TOrvItemItem::itMedicine);
    AddItem(3, TOrvItemItem::itMedicine).onlyOutsideBattle = true;
    AddItem(4, TOrvItemItem::itSeed);
    TOrvItemItem& scroll = AddItem(5, TOrvItemItem::itSpecial);
    scroll.skillId = 2;
    TOrvItemItem& bomb = AddItem(6, TOrvItemItem::itSpecial);
    bomb.skillId = 3;
    TOrvItemItem& key = AddItem(7, TOrvItemItem::itSwitch);
    key.switchInMenu = true;
    TOrvItemItem& rod = AddItem(8, TOrvItemItem::itWeapon);
    rod.invokesSkill = true;
    rod.skillId = 3;
    TOrvItemItem& ring = AddItem(9, TOrvItemItem::itAccessory);
    ring.invokesSkill = true;
    ring.skillId = 2;
    TOrvItemItem& pull = AddItem(10, TOrvItemItem::itSpecial);
    pull.skillId = 4;
    AddItem(11, TOrvItemItem::itWeapon);

    // Filters the ids in their given order, so one comparison covers both the items that must be
    // usable and those that must not.
    auto usable = [](std::initializer_list<int32_t> ids) {
        std::vector<int32_t> v;
        for (int32_t id : ids)
            if (GamePartyInfo->IsItemUsable(id)) v.push_back(id);
        return v;
    };
    const auto all = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // Scene 1 is the menu and 2 the battle. Item 3 drops out in battle by its own flag, 4 as a
    // seed, and 7 because it is switched on for the menu alone; 10 follows its skill, which works
    // in battle only. Item 11 invokes no skill and appears in neither.
    GameSystem->sceneNumber = 1;
    EXPECT_EQ(usable(all), (std::vector<int32_t>{2, 3, 4, 5, 7, 9}));
    GameSystem->sceneNumber = 2;
    EXPECT_EQ(usable(all), (std::vector<int32_t>{2, 5, 6, 8, 9, 10}));
    for (uint8_t scene : {0, 3, 4, 6}) {
        GameSystem->sceneNumber = scene;
        EXPECT_EQ(usable(all), std::vector<int32_t>{}) << int(scene);
    }

    // In the menu a scroll needs a member who may use it and can act.
    GameSystem->sceneNumber = 1;
    // Hero 1 is the sole member, so the condition leaves nobody to read the scroll.
    Hero(1).AddCondition(1);
    EXPECT_FALSE(GamePartyInfo->IsItemUsable(5));
    // An id without a record throws, while id 0 is simply not usable.
    EXPECT_THROW(GamePartyInfo->IsItemUsable(50), Exception);
    EXPECT_TRUE(Hero(1).CanUseItem(2)) << "medicine skips the hero list";
    EXPECT_FALSE(Hero(1).CanUseItem(0));
}

TEST_F(PartyInfoTest, TeleportAndEscapeItemsWorkAboardShipsButNotInTheAir) {
    TOrvSkillItem& gate = AddSkill(2);
    gate.kind = TOrvSkillItem::skTeleport;
    TOrvSkillItem& flee = AddSkill(3);
    flee.kind = TOrvSkillItem::skEscape;
    AddItem(2, TOrvItemItem::itSpecial).skillId = 2;
    AddItem(3, TOrvItemItem::itSpecial).skillId = 3;
    GameSystem->sceneNumber = 1;
    // A new game's list holds only the empty escape point.
    EXPECT_FALSE(GamePartyInfo->IsItemUsable(2));
    EXPECT_FALSE(GamePartyInfo->IsItemUsable(3));
    // Gives the teleport item a destination and the escape item a map, so from here on just the
    // vehicle decides.
    GameTeleports->SetDestination(4, 1, 1, false, 0);
    GameTeleports->GetEscapePoint()->mapId = 4;
    PartyCharacter = new TOrvgParty;
    const struct {
        const char* name;
        int32_t kind;
        bool items, skills;
    } cases[] = {
        {"on foot", 0, true, true},
        {"first vehicle", 1, true, false},
        {"second vehicle", 2, true, false},
        {"flying vehicle", 3, false, false},
    };
    // Items are barred in the air alone, while a hero's own skills are barred aboard any of the
    // vehicles, so the two columns differ for kinds 1 and 2.
    for (const auto& c : cases) {
        PartyCharacter->VehicleKind = c.kind;
        PartyCharacter->Aboard = c.kind != 0;
        PartyCharacter->Airborne = c.kind == 3;
        EXPECT_EQ(GamePartyInfo->IsItemUsable(2), c.items) << c.name;
        EXPECT_EQ(GamePartyInfo->IsItemUsable(3), c.items) << c.name;
        EXPECT_EQ(Hero(1).CanUseSkill(2), c.skills) << c.name;
        EXPECT_EQ(Hero(1).CanUseSkill(3), c.skills) << c.name;
    }
    // The test owns this raw global. The loop uses EXPECT, which does not leave the function on
    // failure, so the deletion is still reached; the null keeps later tests from using a dead
    // pointer.
    delete PartyCharacter;
    PartyCharacter = nullptr;
}

TEST_F(PartyInfoTest, SaveRoundTripOfEveryChunk) {
    ResetState();
    // Reads as chunk id, size, data: member count 1, hero id 1 in two bytes, item count 0, three
    // empty blocks and the closing 0. Money, timers and counters are at 0 and leave no chunk.
    std::vector<uint8_t> fresh = Saved();
    // Counts always; the blocks too.
    EXPECT_EQ(fresh, (std::vector<uint8_t>{1, 1, 1, 2, 2, 1, 0, 11, 1, 0, 12, 0, 13, 0, 14, 0, 0}));

    GamePartyInfo->AddMember(3);
    GamePartyInfo->AddItem(4, 7);
    // Id 300 needs both bytes of a stored id, so a reader that took one would return 44.
    GamePartyInfo->AddItem(300, 2);
    GamePartyInfo->ItemUses.Set<uint8_t>(0, 1);
    GamePartyInfo->Money = 1234;
    GamePartyInfo->Timer1Frames = 100;
    GamePartyInfo->Timer1Running = GamePartyInfo->Timer1Visible = GamePartyInfo->Timer1InBattle = true;
    GamePartyInfo->Timer2Frames = 200;
    GamePartyInfo->Timer2Running = GamePartyInfo->Timer2Visible = GamePartyInfo->Timer2InBattle = true;
    GamePartyInfo->Battles = 9;
    GamePartyInfo->Defeats = 1;
    GamePartyInfo->Escapes = 2;
    GamePartyInfo->Victories = 6;
    GamePartyInfo->BattleTurn = 4;
    GamePartyInfo->Steps = 777;
    std::vector<uint8_t> bytes = Saved();

    ResetState();
    Load(bytes);
    // Saving again and comparing bytes covers the timers, money and counters that are not checked
    // one by one below.
    EXPECT_EQ(Saved(), bytes);
    EXPECT_EQ(Members(), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(Inventory(), (std::vector<std::pair<int32_t, int32_t>>{{4, 7}, {300, 2}}));
    EXPECT_EQ(GamePartyInfo->GetItemUsesAt(0), 1);
    EXPECT_EQ(GamePartyInfo->Steps, 777);
}

TEST_F(PartyInfoTest, SavedCountsBeyondTheBlocksAreReconciled) {
    // Members: count 9 with two ids; inventory: count 5, ids for 3, counts for 2 (one above 99), uses for 4.
    TMemoryStream s;
    // Builds a chunk by hand as id, size and data, which allows counts and block lengths that
    // disagree.
    auto chunk = [&](int32_t id, std::vector<uint8_t> data) {
        WritePackedInt(s, id, false);
        WritePackedInt(s, static_cast<int32_t>(data.size()), false);
        s.Write(data.data(), data.size());
    };
    chunk(1, {9});
    chunk(2, {1, 0, 2, 0});
    chunk(11, {5});
    chunk(12, {4, 0, 6, 0, 8, 0});
    chunk(13, {3, 200});
    chunk(14, {0, 0, 0, 0});
    chunk(21, {0x7F});
    s.WriteByte(0);
    // The shortest usable block decides: two member ids override the count of 9, and two item
    // counts override both the 5 and the third id, 8. The count of 200 is cut to 99.
    Load(s.TakeBytes());
    EXPECT_EQ(Members(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(Inventory(), (std::vector<std::pair<int32_t, int32_t>>{{4, 3}, {6, 99}}));
    // The new entry must land between 4 and 6, which works only if the blocks were brought to one
    // length on loading.
    GamePartyInfo->AddItem(5, 1);
    EXPECT_EQ(Inventory(), (std::vector<std::pair<int32_t, int32_t>>{{4, 3}, {5, 1}, {6, 99}}));
    EXPECT_EQ(GamePartyInfo->Money, 127);

    // Chunk 1 announces five bytes and the data ends there.
    EXPECT_THROW(Load({1, 5}), EReadError) << "a cut record";
}
