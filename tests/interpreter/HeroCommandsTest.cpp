// Hero commands with their targets and amounts, and the system-setting commands.
#include "database/OD_Item.h"
#include "database/OD_Skill.h"
#include "state/OGD_Ship.h"
#include "tests/support/writer/ImageWriter.h"

#include "tests/interpreter/CommandFixture.h"
#include <filesystem>

using namespace scriptertest;

namespace {

// Gives heroes 1 to 5 a large bonus on parameter 0 so that they can take several hits. The
// recovery comes after the bonus, so it fills them up to the raised values.
class HeroCommandTest : public CommandTest {
  protected:
    void SetUp() override {
        CommandTest::SetUp();
        for (int32_t id = 1; id <= 5; ++id) {
            TOrvgPlayerItem& h = Hero(id);
            h.AddParamBonus(0, 900);
            h.FullRecovery();
        }
    }
    static TOrvgPlayerItem& Hero(int32_t id) { return HeroRoster->GetById(id); }
};

} // namespace

// The first argument picks the target: 0 the party, 1 the hero with the id that follows, 2 the
// hero whose id is in that variable. The third is 1 to take away and 0 to give; the fourth says
// whether the amount is a constant or a variable.
TEST_F(HeroCommandTest, TargetsArePartyMembersOneHeroOrTheHeroInAVariable) {
    while (GamePartyInfo->GetMemberCount() > 0)
        GamePartyInfo->RemoveMember(GamePartyInfo->GetMemberId(0));
    GamePartyInfo->AddMember(1);
    GamePartyInfo->AddMember(3);
    const int32_t hp1 = Hero(1).Hp, hp2 = Hero(2).Hp, hp3 = Hero(3).Hp;
    // Damage 10 to the whole party, 20 to hero 2, then 5 to the hero held in variable 9 (hero 3).
    GameSystem->SetVariable(9, 3);
    // Hero 3 is hit twice, as a party member and through variable 9: 10 + 5 = 15. Four hits on
    // heroes come from three commands, and the game-over check runs once a command.
    Run({Cmd(10460, {0, 0, 1, 0, 10}), Cmd(10460, {1, 2, 1, 0, 20}), Cmd(10460, {2, 9, 1, 0, 5})});
    EXPECT_EQ(Hero(1).Hp, hp1 - 10);
    EXPECT_EQ(Hero(2).Hp, hp2 - 20);
    EXPECT_EQ(Hero(3).Hp, hp3 - 15);
    EXPECT_EQ(gameOverChecks, 3);

    // Amount from a variable; a selector of 2 gives 0.
    GameSystem->SetVariable(4, 7);
    // Hero 1 is 10 down and gets the 7 from variable 4 back, which leaves 3. The second command
    // takes away 0, not 50.
    Run({Cmd(10460, {1, 1, 0, 1, 4}), Cmd(10460, {1, 1, 1, 2, 50})});
    EXPECT_EQ(Hero(1).Hp, hp1 - 3);
}

TEST_F(HeroCommandTest, EmptyPartyRunsOnlySingleHeroCommands) {
    while (GamePartyInfo->GetMemberCount() > 0)
        GamePartyInfo->RemoveMember(GamePartyInfo->GetMemberId(0));
    const int32_t hp = Hero(2).Hp;
    // With no hero to act on, the command does not reach the game-over check either.
    Run({Cmd(10460, {0, 0, 1, 0, 10})});
    EXPECT_EQ(gameOverChecks, 0);
    // Hero 2 is addressed by id and need not be in the party.
    Run({Cmd(10460, {1, 2, 1, 0, 10})});
    EXPECT_EQ(Hero(2).Hp, hp - 10);
    EXPECT_EQ(gameOverChecks, 1);
    // Away from the field no game-over check is made.
    GameSystem->sceneNumber = 2;
    TOrvEventScriptList list;
    Fill(list, {Cmd(10460, {1, 2, 1, 0, 10})});
    interp.StartScript(0, list);
    interp.ExecuteCommand();
    EXPECT_EQ(gameOverChecks, 1);
}

TEST_F(HeroCommandTest, MissingHeroRaises) {
    // An id without a hero is an error here, whereas a skill without a record is passed over
    // silently.
    EXPECT_THROW(Run({Cmd(10460, {1, 42, 1, 0, 10})}), Exception);
    EXPECT_THROW(Run({Cmd(10610, {42}, 0, "x")}), Exception);
}

TEST_F(HeroCommandTest, DamageThatMayKillLeadsToTheGameOverCheck) {
    GamePartyInfo->AddMember(1);
    // The last argument decides whether damage may kill: with 0 the hero keeps 1 HP, with 1 the HP
    // goes down to 0. The check is made in both cases, so a hero who survives counts too.
    Run({Cmd(10460, {0, 0, 1, 0, 99999, 0})});
    EXPECT_EQ(Hero(1).Hp, 1);
    Run({Cmd(10460, {0, 0, 1, 0, 99999, 1})});
    EXPECT_EQ(Hero(1).Hp, 0);
    EXPECT_EQ(gameOverChecks, 2);
}

// The arguments after the target are power, defence share, spirit share, variance, store flag and
// variable. A defence share of 400 takes off the hero's whole defence, and a spirit share of 800
// the whole spirit. A negative result becomes 0, as in the last case, so the middle two
// expectations hold only while those values are at most 100.
TEST_F(HeroCommandTest, SimulatedAttackDamageAndItsVariable) {
    TOrvgPlayerItem& h = Hero(1);
    struct Case {
        int32_t power, defence, spirit;
        int32_t expected;
    };
    const Case cases[] = {
        {100, 0, 0, 100},
        {100, 400, 0, 100 - h.GetDefense()},
        {100, 0, 800, 100 - h.GetSpirit()},
        {-50, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Recovery before each case keeps earlier damage from adding up.
        h.FullRecovery();
        const int32_t before = h.Hp;
        Run({Cmd(10500, {1, 1, c.power, c.defence, c.spirit, 0, 1, 7})});
        EXPECT_EQ(Var(7), c.expected) << c.power << " " << c.defence << " " << c.spirit;
        EXPECT_EQ(h.Hp, std::max(0, before - c.expected));
    }
    // Without the store flag the variable keeps its value; with a variance the damage stays in its band.
    GameSystem->SetVariable(7, -1);
    h.FullRecovery();
    // The low byte of 0x100 is 0, so the flag counts as not set.
    Run({Cmd(10500, {1, 1, 100, 0, 0, 0, 0x100, 7})});
    EXPECT_EQ(Var(7), -1);
    for (int i = 0; i < 20; ++i) {
        // A variance of 10 allows 50 percent either way, so a power of 100 gives 50 to 150. The
        // result is random, hence the repeats.
        Run({Cmd(10500, {1, 1, 100, 0, 0, 10, 1, 7})});
        EXPECT_GE(Var(7), 50);
        EXPECT_LE(Var(7), 150);
    }
}

TEST_F(HeroCommandTest, RemovingEquipmentOfSlotFiveEmptiesAllSlots) {
    TOrvgPlayerItem& h = Hero(1);
    for (int32_t s = 0; s < 5; ++s) {
        // Item types run one ahead of the slots: item 10 has type 1 for slot 0, item 14 type 5 for
        // slot 4.
        DbItems->GetOrCreate(10 + s)->type = static_cast<uint8_t>(s + 1);
        h.SetEquipmentDirect(s, 10 + s);
    }
    // A third argument of 1 removes, and the fourth names the slot. Slot 2 is emptied while its
    // neighbour keeps item 13.
    Run({Cmd(10450, {1, 1, 1, 2})});
    EXPECT_EQ(h.GetEquipment(2), 0);
    EXPECT_EQ(h.GetEquipment(3), 13);
    Run({Cmd(10450, {1, 1, 1, 5})});
    for (int32_t s = 0; s < 5; ++s)
        EXPECT_EQ(h.GetEquipment(s), 0) << s;
    // Equipment taken off goes back into the party's items.
    EXPECT_EQ(GamePartyInfo->GetItemCount(14), 1);
    // Slot 6 is no slot.
    h.SetEquipmentDirect(0, 10);
    Run({Cmd(10450, {1, 1, 1, 6})});
    EXPECT_EQ(h.GetEquipment(0), 10);
}

TEST_F(HeroCommandTest, SkillsWithoutARecordAreNotLearned) {
    DbSkills->GetOrCreate(3);
    // Skill 77 has no record and is skipped without an exception, so the script can go on.
    Run({Cmd(10440, {1, 1, 0, 0, 3}), Cmd(10440, {1, 1, 0, 0, 77})});
    EXPECT_TRUE(Hero(1).HasSkill(3));
    EXPECT_FALSE(Hero(1).HasSkill(77));
    Run({Cmd(10440, {1, 1, 1, 0, 3})});
    EXPECT_FALSE(Hero(1).HasSkill(3));
}

TEST_F(HeroCommandTest, NameTitleAndGraphicOfOneHero) {
    int partyRefreshes = 0;
    InterpreterLinks.refreshPartyGraphic = [&] { ++partyRefreshes; };
    Run({Cmd(10610, {2}, 0, "Ann"), Cmd(10620, {2}, 0, "Knight"), Cmd(10630, {2, 3, 1}, 0, "walker")});
    EXPECT_EQ(Hero(2).GetName(), "Ann");
    EXPECT_EQ(Hero(2).GetTitle(), "Knight");
    EXPECT_EQ(Hero(2).GetCharsetName(), "walker");
    EXPECT_EQ(Hero(2).GetCharsetIndex(), 3);
    // Three commands lead to a single refresh of the party graphic.
    EXPECT_EQ(partyRefreshes, 1);
}

// Numbers in the commands count from 0, while the getters for sounds and transitions count from 1.
// A number past the last slot must change nothing, so the loops look through all slots for the
// stray value.
TEST_F(HeroCommandTest, SystemMusicSoundAndTransitionSlots) {
    Run({Cmd(10660, {0, 100, 90, 80, 50}, 0, "fight")});
    EXPECT_EQ(GameSystem->GetBattleMusic().fileName, "fight");
    EXPECT_EQ(GameSystem->GetBattleMusic().fadeIn, 100);
    EXPECT_EQ(GameSystem->GetBattleMusic().volume, 90);
    Run({Cmd(10660, {6, 0, 100, 100, 50}, 0, "over")});
    EXPECT_EQ(GameSystem->GetGameOverMusic().fileName, "over");
    for (int32_t slot : {7, -1}) {
        Run({Cmd(10660, {slot, 0, 100, 100, 50}, 0, "none")});
        EXPECT_NE(GameSystem->GetBattleMusic().fileName, "none");
        EXPECT_NE(GameSystem->GetVictoryMusic().fileName, "none");
        EXPECT_NE(GameSystem->GetGameOverMusic().fileName, "none");
    }

    // Slot 10 is read back as sound 11. Slot 12 would be sound 13, one more than the twelve there
    // are.
    Run({Cmd(10670, {10, 70, 100, 50}, 0, "boom"), Cmd(10670, {12, 70, 100, 50}, 0, "never")});
    EXPECT_EQ(GameSystem->GetSystemSound(11).fileName, "boom");
    EXPECT_EQ(GameSystem->GetSystemSound(11).volume, 70);
    for (int n = 1; n <= 12; ++n)
        EXPECT_NE(GameSystem->GetSystemSound(n).fileName, "never");

    // Slot 5 is read back as transition 6, the last one, so slot 6 is dropped.
    Run({Cmd(10690, {5, 7}), Cmd(10690, {6, 9})});
    EXPECT_EQ(GameSystem->GetTransition(6), 7);
    for (int n = 1; n <= 6; ++n)
        EXPECT_NE(GameSystem->GetTransition(n), 9);
}

TEST_F(HeroCommandTest, SecondWeaponGoesIntoTheSecondHand) {
    auto weapon = [](int32_t id, bool twoHanded) {
        TOrvItemItem& item = *DbItems->GetOrCreate(id);
        item.type = TOrvItemItem::itWeapon;
        item.twoHanded = twoHanded ? 1 : 0;
    };
    weapon(1, false);
    weapon(2, false);
    weapon(3, true);
    TOrvgPlayerItem& h = Hero(1);
    h.TwoWeapons = true;
    // The first weapon fills the empty first hand, so the second goes into slot 1.
    Run({Cmd(10450, {1, 1, 0, 0, 1}), Cmd(10450, {1, 1, 0, 0, 2})});
    EXPECT_EQ(h.GetEquipment(0), 1);
    EXPECT_EQ(h.GetEquipment(1), 2);

    // A two-handed weapon in the first hand takes no second one beside it.
    Run({Cmd(10450, {1, 1, 1, 5}), Cmd(10450, {1, 1, 0, 0, 3}), Cmd(10450, {1, 1, 0, 0, 1})});
    EXPECT_EQ(h.GetEquipment(0), 1);
    EXPECT_EQ(h.GetEquipment(1), 0);

    TOrvgPlayerItem& other = Hero(2);
    // Hero 2 does not fight with two weapons, so the second weapon replaces the first.
    Run({Cmd(10450, {1, 2, 0, 0, 1}), Cmd(10450, {1, 2, 0, 0, 2})});
    EXPECT_EQ(other.GetEquipment(0), 2);
    EXPECT_EQ(other.GetEquipment(1), 0);
    // An item without a record raises, unlike a skill without one.
    EXPECT_THROW(Run({Cmd(10450, {1, 2, 0, 0, 99})}), Exception);
}

TEST_F(HeroCommandTest, VehicleGraphicAndWindowSkin) {
    for (const char* sub : {"CharSet", "System"}) {
        // The graphics are written as real PNG files into the game folder, so the names in the
        // commands lead to images of a sheet's size.
        std::filesystem::create_directories(folder + sub);
        const bool sheet = std::string(sub) == "CharSet";
        writer::WriteBytes(
            folder + sub + (sheet ? "/boat.png" : "/skin.png"),
            writer::PngBytes(writer::PatternImage(sheet ? 288 : 160, sheet ? 256 : 80, 16, 2)));
    }
    TOrvgShip ship(2);
    Vehicle2 = &ship;
    // Vehicles count from 0 in the command, so 1 reaches Vehicle2; 3 is past the last vehicle and
    // changes nothing.
    Run({Cmd(10650, {1, 5}, 0, "boat"), Cmd(10650, {3, 6}, 0, "never")});
    EXPECT_EQ(ship.GraphicOverride, "boat");
    EXPECT_EQ(ship.GraphicName, "boat");
    EXPECT_EQ(ship.GraphicIndex, 5);
    // The global points to a local ship and must not outlive it.
    Vehicle2 = nullptr;

    Run({Cmd(10680, {1, 1}, 0, "skin")});
    EXPECT_EQ(GameSystem->GetWindowSkinName(), "skin");
    EXPECT_EQ(GameSystem->GetWindowSkinOption1(), 1);
    EXPECT_EQ(GameSystem->GetWindowSkinOption2(), 1);
}
