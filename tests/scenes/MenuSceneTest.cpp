/*
 * Drives the main menu with simulated keys and checks its windows, its sounds and its effects on
 * the party. MainMenu defines two heroes and the command list, and OpenMenu builds the party and
 * lets the first step open the scene. Command, HeroCommand and UseItemOn then place a cursor and
 * press the decision key, so they have to start from the command window. State and sound counts
 * carry over within a test. The MenuInGame tests run a whole game instead and steer it from a
 * probe by clock time.
 */
#include "scenes/OS_Menu.h"

#include <climits>
#include <filesystem>

#include "database/OD_Animation.h"
#include "engine/SorvikDraw.h"
#include "state/OGD_System.h"
#include "tests/scenes/MenuFixture.h"
#include "tests/support/DatabaseTestUtil.h"
#include "tests/support/GameRunner.h"
#include "tests/support/writer/ImageWriter.h"

using namespace menutest;

namespace {

// Row numbers of the command window. They hold only while SetUp lists the codes 1 to 8 in order,
// because the rows follow that list and Quit comes after its last entry.
enum : int32_t {
    kItemRow,
    kSkillRow,
    kEquipRow,
    kSaveRow,
    kStatusRow,
    kRowRow,
    kOrderRow,
    kWaitRow,
    kQuitRow
};

class MainMenu : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        DbSystem->SetMenuCommands({1, 2, 3, 4, 5, 6, 7, 8});
        DefineHero(1, "Ayla", 50, 20);
        DefineHero(2, "Bren", 80, 61);
        // Names the sound of a used item, so that CountSounds can tell it from the others.
        GameSystem->systemSoundOverride[11].fileName = "used";
    }
    // The menu opened on its commands.
    void OpenMenu(const std::vector<int32_t>& party) {
        // The party has to exist before the first step, which opens the menu on it. A test that
        // must change something before the opening calls StartGame and Step itself.
        StartGame(party);
        Step();
    }
    void Command(int32_t row) {
        menu.commandWindow.SetCursor(row);
        Press(vk::Return);
    }
    // A command that asks for a hero, and the hero at a party position.
    void HeroCommand(int32_t row, int32_t member) {
        // The member is a position in the party and not a hero id: in a party of hero 2 alone,
        // position 0 is Bren.
        Command(row);
        menu.partyWindow.SetCursor(member);
        Press(vk::Return);
    }
    static TOrvItemItem& DefineItem(int32_t id, const std::string& name, uint8_t type) {
        TOrvItemItem& item = *DbItems->GetOrCreate(id);
        item.name = name;
        item.type = type;
        return item;
    }
    // Variance and both influences are zeroed, so the effect is exactly baseEffect and the tests
    // can expect fixed numbers.
    static TOrvSkillItem& DefineSkill(int32_t id, const std::string& name, int32_t baseEffect,
                                      uint8_t scope) {
        TOrvSkillItem& s = *DbSkills->GetOrCreate(id);
        s.name = name;
        s.baseEffect = baseEffect;
        s.variance = 0;
        s.spiritInfluence = 0;
        s.attackInfluence = 0;
        s.affectsHp = true;
        s.scope = scope;
        return s;
    }
    // From the commands: the item list, the item, then the member at a target position.
    void UseItemOn(int32_t itemId, int32_t member) {
        Command(kItemRow);
        // A failed assertion here leaves only this helper; the test that called it goes on.
        ASSERT_EQ(menu.state, TOrvMenuScene::msItems);
        // The row is looked up by item id, because it depends on what else the party holds. The
        // window's rows follow the party's entries.
        for (int32_t i = 0; i < GamePartyInfo->GetItemEntryCount(); ++i)
            if (GamePartyInfo->GetItemIdAt(i) == itemId) menu.itemWindow.SetCursor(i);
        Press(vk::Return);
        ASSERT_EQ(menu.state, TOrvMenuScene::msItemTarget);
        menu.targetWindow.SetCursor(member);
        Press(vk::Return);
    }
    bool CommandShows(int32_t row, const std::string& word, int32_t color) {
        return ShowsText(menu.commandWindow.contentsSheet, 8, 16 * row + 8, word, color);
    }
};

TEST_F(MainMenu, OpensOnTheSystemRecordsCommands) {
    OpenMenu({1, 2});
    EXPECT_TRUE(menu.opened);
    EXPECT_EQ(Board().Brightness(), 100);
    const TOrvWindow& c = menu.commandWindow;
    // Nine rows of 16 and a margin of 8 above and below make 160. Quit is the ninth row, which the
    // eight codes do not include.
    EXPECT_EQ((std::vector<int32_t>{c.x, c.y, c.width, c.height, c.itemCount, c.cursor}),
              (std::vector<int32_t>{0, 0, 88, 16 * 8 + 32, 9, 0}));
    EXPECT_TRUE(c.active);
    const char* words[] = {"Item", "Skill", "Equip", "Save", "Status", "Row", "Order", "Wait OFF", "Quit"};
    for (int32_t row = 0; row < 9; ++row)
        EXPECT_TRUE(CommandShows(row, words[row], 0)) << words[row];
    const TOrvWindow& g = menu.goldWindow;
    EXPECT_EQ((std::vector<int32_t>{g.x, g.y, g.width, g.height}), (std::vector<int32_t>{0, 208, 88, 32}));
    EXPECT_EQ(menu.partyWindow.itemCount, 2);
    EXPECT_FALSE(menu.partyWindow.cursorVisible);
}

TEST_F(MainMenu, CommandListFromDataIsHeldToTheScreen) {
    DbSystem->SetMenuCommands({1, 9, 4});
    // The count claims far more entries than the three codes given. The menu cuts it to
    // kMaxCommands, and a row beyond the codes reads as 0.
    DbSystem->menuCommandCount = 5000;
    OpenMenu({1});
    EXPECT_EQ(menu.CommandCount(), TOrvMenuScene::kMaxCommands);
    EXPECT_EQ(menu.commandWindow.height, 16 * TOrvMenuScene::kMaxCommands + 32);
    // A code the menu does not know leaves its row empty and does nothing.
    Command(1);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(menu.state, TOrvMenuScene::msCommands);
    EXPECT_EQ(menu.CommandAt(5), 0);
}

TEST_F(MainMenu, EmptyPartyGreysHeroCommandsButSavesAndTogglesWaitMode) {
    OpenMenu({});
    const std::pair<int32_t, const char*> greyed[] = {{kItemRow, "Item"},   {kSkillRow, "Skill"},
                                                      {kEquipRow, "Equip"}, {kStatusRow, "Status"},
                                                      {kRowRow, "Row"},     {kOrderRow, "Order"}};
    for (const auto& [row, word] : greyed) {
        EXPECT_TRUE(CommandShows(row, word, 3)) << word;
        Command(row);
    }
    EXPECT_EQ(Buzzers(), 6);
    EXPECT_EQ(menu.state, TOrvMenuScene::msCommands);
    EXPECT_TRUE(menu.commandWindow.active);

    // The label names the current mode and not the one a press would bring, so it reads Wait ON
    // after the first press.
    Command(kWaitRow);
    EXPECT_TRUE(GameSystem->battleWaitMode);
    EXPECT_TRUE(CommandShows(kWaitRow, "Wait ON", 0));
    Command(kWaitRow);
    EXPECT_FALSE(GameSystem->battleWaitMode);

    EXPECT_TRUE(CommandShows(kSaveRow, "Save", 0));
    Command(kSaveRow);
    EXPECT_EQ(GameSystem->sceneNumber, 5);
    EXPECT_TRUE(saveScene.saveMode);
    EXPECT_TRUE(saveScene.fromMenu);
    EXPECT_FALSE(menu.opened);
    // Back from the save scene, the menu takes the hand-over back.
    GameSystem->sceneNumber = 1;
    Step();
    EXPECT_FALSE(saveScene.fromMenu);
}

TEST_F(MainMenu, SaveForbiddenBuzzes) {
    StartGame({1});
    // Set before the first step, so that the row is already grey when the menu opens.
    GameSystem->saveAllowed = false;
    Step();
    EXPECT_TRUE(CommandShows(kSaveRow, "Save", 3));
    Command(kSaveRow);
    EXPECT_EQ(Buzzers(), 1);
    EXPECT_EQ(GameSystem->sceneNumber, 1);
    EXPECT_FALSE(saveScene.fromMenu);
}

TEST_F(MainMenu, CancelLeavesToTheField) {
    OpenMenu({1});
    Press(vk::Escape);
    EXPECT_EQ(GameSystem->sceneNumber, 0);
    EXPECT_FALSE(menu.opened);
    EXPECT_FALSE(menu.commandWindow.IsVisible());
    EXPECT_EQ(CountSounds("cancel"), 1);
}

// Decision and cancel new in the same frame: the item and skill lists take the decision.
TEST_F(MainMenu, ListsTakeADecisionBeforeACancelOfTheSameFrame) {
    DefineItem(1, "Potion", TOrvItemItem::itMedicine).hpAmount = 20;
    DefineSkill(3, "Heal", 15, TOrvSkillItem::scOneAlly);
    OpenMenu({2});
    GamePartyInfo->AddItem(1, 1);
    Hero(2).LearnSkill(3);
    // Escape goes down before Press samples the keys, so both are new in the same sample. It is
    // let go only after the decision has been handled.
    auto both = [&] {
        Hold(vk::Escape);
        Press(vk::Return);
        Hold(vk::Escape, false);
    };
    Command(kItemRow);
    ASSERT_EQ(menu.state, TOrvMenuScene::msItems);
    both();
    EXPECT_EQ(menu.state, TOrvMenuScene::msItemTarget);
    // One cancel leaves the target choice and one leaves the list. These are the only two cancel
    // sounds counted at the end, so neither double press made one.
    Press(vk::Escape);
    Press(vk::Escape);
    ASSERT_EQ(menu.state, TOrvMenuScene::msCommands);
    HeroCommand(kSkillRow, 0);
    ASSERT_EQ(menu.state, TOrvMenuScene::msSkills);
    both();
    EXPECT_EQ(menu.state, TOrvMenuScene::msSkillTarget);
    EXPECT_EQ(CountSounds("cancel"), 2);
}

TEST_F(MainMenu, RowChangeKeepsSomebodyInFront) {
    struct Case {
        int32_t rows[2];
        int32_t chosen;
        int32_t after[2];
    } cases[] = {
        {{0, 0}, 0, {1, 0}}, // two in front: the chosen one steps back
        {{1, 0}, 1, {1, 0}}, // the only front member stays
        {{1, 0}, 0, {0, 0}}, // a back member joins the single front member
    };
    OpenMenu({1, 2});
    for (const Case& c : cases) {
        // Row 0 is the front and 1 the back. The rows are set directly because one open menu
        // serves all the cases.
        Hero(1).Row = c.rows[0];
        Hero(2).Row = c.rows[1];
        HeroCommand(kRowRow, c.chosen);
        EXPECT_EQ((std::vector<int32_t>{Hero(1).Row, Hero(2).Row}),
                  (std::vector<int32_t>{c.after[0], c.after[1]}));
        // RequestedRow has to agree with Row even where the change was refused. The party holds
        // heroes 1 and 2 in order, so position + 1 is the id.
        EXPECT_EQ(Hero(c.chosen + 1).RequestedRow, Hero(c.chosen + 1).Row);
        EXPECT_TRUE(menu.commandWindow.active);
        EXPECT_FALSE(menu.partyWindow.cursorVisible);
    }
}

TEST_F(MainMenu, ARowChangeMovesTheFaceInThePartyList) {
    // Red faces, so that their left edge shows on the board.
    writer::TIndexedImage faces;
    // The whole sheet uses palette entry 1, pure red, which is 0xF800 on the 16-bit board.
    faces.width = faces.height = 192;
    faces.palette = {writer::TRgb{0, 0, 0}, writer::TRgb{255, 0, 0}};
    faces.pixels.assign(static_cast<size_t>(faces.width * faces.height), 1);
    std::filesystem::create_directories(folder + "FaceSet");
    writer::WriteBytes(folder + "FaceSet/faces.png", writer::PngBytes(faces));
    for (int32_t id : {1, 2})
        DbHeroes->Find(id)->faceName = "faces";
    OpenMenu({1, 2});
    // The first red column of a member's row, or -1.
    auto faceLeft = [&](int32_t member) {
        // Drawn anew on each call, so the scan sees the rows as they are now. Members stand 58
        // pixels apart below a margin of 8, and the scanned line lies 24 pixels into the member's
        // row.
        menu.Draw();
        const int32_t y = 58 * member + 8 + 24;
        for (int32_t x = 80; x < 160; ++x)
            if (Board().Pixel(x, y) == 0xF800) return x;
        return -1;
    };
    EXPECT_EQ(faceLeft(0), 88 + 4);
    EXPECT_EQ(faceLeft(1), 88 + 4);
    HeroCommand(kRowRow, 1);
    ASSERT_EQ(Hero(2).Row, 1);
    EXPECT_EQ(faceLeft(0), 88 + 4);
    // Standing in the back row moves the face 8 pixels to the right, while the other member's face
    // stays.
    EXPECT_EQ(faceLeft(1), 88 + 12);
}

TEST_F(MainMenu, HeroChoiceForSkillsRefusesAMemberWhoCannotAct) {
    OpenMenu({1, 2});
    // Condition 1 carries the restriction set in the fixture, which bars the hero from acting. The
    // refusal leaves the hero choice open, so it takes a cancel to get back to the commands.
    Hero(1).AddCondition(1);
    HeroCommand(kSkillRow, 0);
    EXPECT_EQ(Buzzers(), 1);
    EXPECT_TRUE(menu.partyWindow.active);
    Press(vk::Escape);
    EXPECT_TRUE(menu.commandWindow.active);
    HeroCommand(kSkillRow, 1);
    EXPECT_EQ(menu.state, TOrvMenuScene::msSkills);
    EXPECT_EQ(menu.skillWindow.heroId, 2);
}

TEST_F(MainMenu, MedicineHealsTheTargetAndIsUsedUp) {
    DefineItem(1, "Potion", TOrvItemItem::itMedicine).hpAmount = 20;
    OpenMenu({1, 2});
    GamePartyInfo->AddItem(1, 1);
    Hero(2).Hp = 10;
    UseItemOn(1, 1);
    EXPECT_EQ(Hero(2).Hp, 30);
    EXPECT_EQ(CountSounds("used"), 1);
    EXPECT_EQ(GamePartyInfo->GetItemCount(1), 0);
    // The count in the header and the member's HP are redrawn while the target choice is still
    // open, even though the last item is gone.
    EXPECT_TRUE(ShowsText(menu.targetWindow.headerBoxes[1].contentsSheet, 116, 8, " 0", 0));
    EXPECT_TRUE(ShowsText(menu.targetWindow.contentsSheet, 122, 58 + 24, "  30", Hero(2).GetHpTextColor()));
    // Nothing is left to use.
    Press(vk::Return);
    EXPECT_EQ(Buzzers(), 1);
    Press(vk::Escape);
    EXPECT_EQ(menu.state, TOrvMenuScene::msItems);
    EXPECT_EQ(menu.itemWindow.itemCount, 0);
    Press(vk::Escape);
    EXPECT_EQ(menu.state, TOrvMenuScene::msCommands);
}

TEST_F(MainMenu, UsedUpLastEntryLeavesTheListCursorInside) {
    DefineItem(1, "Potion", TOrvItemItem::itMedicine).hpAmount = 5;
    TOrvItemItem& elixir = DefineItem(2, "Elixir", TOrvItemItem::itMedicine);
    // Amounts from data at the ends of their range heal to the maximum.
    elixir.hpPercent = INT32_MAX;
    elixir.hpAmount = INT32_MAX;
    elixir.spAmount = INT32_MAX;
    OpenMenu({1});
    GamePartyInfo->AddItem(1, 1);
    GamePartyInfo->AddItem(2, 1);
    Hero(1).Hp = 1;
    // The elixir is the second entry. Using it up shortens the list to one, so on the return the
    // cursor has to move from 1 to 0.
    UseItemOn(2, 0);
    EXPECT_EQ(Hero(1).Hp, 50);
    EXPECT_EQ(Hero(1).Sp, 20);
    Press(vk::Escape);
    ASSERT_EQ(menu.state, TOrvMenuScene::msItems);
    EXPECT_EQ(menu.itemWindow.itemCount, 1);
    EXPECT_EQ(menu.itemWindow.cursor, 0);
    EXPECT_EQ(menu.itemWindow.CurrentItemId(), 1);
}

TEST_F(MainMenu, WholePartyMedicineCoversEveryMember) {
    TOrvItemItem& tonic = DefineItem(1, "Tonic", TOrvItemItem::itMedicine);
    tonic.hpPercent = 50;
    tonic.medicineTarget = 1;
    OpenMenu({1, 2});
    GamePartyInfo->AddItem(1, 2);
    Hero(1).Hp = 1;
    Hero(2).Hp = 1;
    UseItemOn(1, 0);
    EXPECT_EQ(menu.targetWindow.TargetPosition(), -1);
    // Half of each member's own maximum is added: 1 + 25 for a maximum of 50, and 1 + 40 for 80. A
    // use takes one item for the whole party, not one for each member.
    EXPECT_EQ((std::vector<int32_t>{Hero(1).Hp, Hero(2).Hp}), (std::vector<int32_t>{26, 41}));
    EXPECT_EQ(GamePartyInfo->GetItemCount(1), 1);
}

TEST_F(MainMenu, RevivalMedicineGivesItsAmountOnceAndOnlyToTheDead) {
    enum : int32_t { kPhoenix = 1, kAsh, kPotion, kRebirth };
    TOrvItemItem& phoenix = DefineItem(kPhoenix, "Phoenix", TOrvItemItem::itMedicine);
    phoenix.onlyKnockedOut = true;
    phoenix.hpPercent = 50;
    phoenix.hpAmount = 3;
    // The flags stand for conditions 1, 2 and so on, so a list of a single 1 cures only Dead.
    dbtest::SetCountedList(phoenix.conditionFlags, phoenix.conditionFlagCount, {1});
    TOrvItemItem& ash = DefineItem(kAsh, "Ash", TOrvItemItem::itMedicine);
    dbtest::SetCountedList(ash.conditionFlags, ash.conditionFlagCount, {1});
    DefineItem(kPotion, "Potion", TOrvItemItem::itMedicine).hpAmount = 20;
    TOrvItemItem& rebirth = DefineItem(kRebirth, "Rebirth", TOrvItemItem::itMedicine);
    rebirth.onlyKnockedOut = true;
    rebirth.medicineTarget = 1;
    rebirth.hpAmount = 5;
    dbtest::SetCountedList(rebirth.conditionFlags, rebirth.conditionFlagCount, {1});
    OpenMenu({1, 2});
    for (int32_t id = kPhoenix; id <= kRebirth; ++id)
        GamePartyInfo->AddItem(id, 5);

    // Bren has 80 HP at most; a revival gives the amount once, not once for the cure and again after it.
    const struct {
        // The phoenix is refused for the living. The ash has no amount of its own and leaves the
        // revived at 1 HP, and the potion, which cures nothing, is refused for the dead.
        int32_t item;
        bool dead;
        int32_t hp;
        bool used;
    } cases[] = {
        {kPhoenix, true, 43, true}, // 80 x 50% + 3
        {kPhoenix, false, 10, false},
        {kAsh, true, 1, true},
        {kPotion, true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item << (c.dead ? " dead" : " alive"));
        TOrvgPlayerItem& bren = Hero(2);
        // The condition also takes the HP to 0, so a value is set by hand only for a living
        // target.
        if (c.dead) {
            bren.AddCondition(1);
        } else {
            bren.RemoveCondition(1);
            bren.Hp = 10;
        }
        // Item counts and buzzers run on through the cases, so each case compares with the values
        // just before its own use.
        const int32_t held = GamePartyInfo->GetItemCount(c.item);
        const int buzzers = Buzzers();
        UseItemOn(c.item, 1);
        EXPECT_EQ(bren.Hp, c.hp);
        EXPECT_EQ(bren.HasCondition(1), c.dead && !c.used);
        EXPECT_EQ(GamePartyInfo->GetItemCount(c.item), held - (c.used ? 1 : 0));
        EXPECT_EQ(Buzzers(), buzzers + (c.used ? 0 : 1));
        Press(vk::Escape);
        Press(vk::Escape);
        ASSERT_EQ(menu.state, TOrvMenuScene::msCommands);
    }

    // For the whole party: only the dead member rises.
    Hero(1).AddCondition(1);
    Hero(2).RemoveCondition(1);
    Hero(2).Hp = 10;
    // Ayla rises with the amount of 5, Bren keeps his 10, and one of the five items is spent.
    UseItemOn(kRebirth, 0);
    EXPECT_EQ(Hero(1).Hp, 5);
    EXPECT_EQ(Hero(2).Hp, 10);
    EXPECT_EQ(GamePartyInfo->GetItemCount(kRebirth), 4);
}

TEST_F(MainMenu, SkillBooksAndSeedsNeedALivingMemberAndSomethingToDo) {
    DefineSkill(5, "Fire", 10, TOrvSkillItem::scOneAlly);
    DefineItem(1, "Tome", TOrvItemItem::itSkillBook).skillId = 5;
    DefineItem(2, "Seed", TOrvItemItem::itSeed); // all bonuses 0
    OpenMenu({1, 2});
    GamePartyInfo->AddItem(1, 2);
    GamePartyInfo->AddItem(2, 2);
    Hero(1).LearnSkill(5);
    // Ayla knows the skill already, so the book is refused and kept. The target choice stays open,
    // and Bren can be chosen without picking the item again.
    UseItemOn(1, 0);
    EXPECT_EQ(Buzzers(), 1);
    EXPECT_EQ(GamePartyInfo->GetItemCount(1), 2);
    menu.targetWindow.SetCursor(1);
    Press(vk::Return);
    EXPECT_TRUE(Hero(2).HasSkill(5));
    EXPECT_EQ(GamePartyInfo->GetItemCount(1), 1);
    Press(vk::Escape);
    Press(vk::Escape);

    // A seed whose bonuses are all 0 is still taken by a living member, and one of the two is
    // spent.
    UseItemOn(2, 0);
    EXPECT_EQ(GamePartyInfo->GetItemCount(2), 1);
    Hero(2).AddCondition(1);
    menu.targetWindow.SetCursor(1);
    ClearSounds();
    Press(vk::Return);
    EXPECT_EQ(Buzzers(), 1);
    EXPECT_EQ(GamePartyInfo->GetItemCount(2), 1);
}

TEST_F(MainMenu, PercentCostShowsTheSpAmount) {
    TOrvSkillItem& heal = DefineSkill(3, "Heal", 15, TOrvSkillItem::scOneAlly);
    heal.costKind = 1;
    heal.costPercent = 50;
    OpenMenu({2});
    Hero(2).LearnSkill(3);
    Hero(2).Hp = 20;
    HeroCommand(kSkillRow, 0);
    Press(vk::Return);
    ASSERT_EQ(menu.state, TOrvMenuScene::msSkillTarget);
    // 50 percent of the maximum of 61 is 30.5, cut to 30. The payment below then leaves 61 - 30 =
    // 31.
    EXPECT_TRUE(ShowsText(menu.targetWindow.headerBoxes[1].contentsSheet, 110, 8, "30", 0));
    EXPECT_TRUE(ShowsText(menu.targetWindow.headerBoxes[0].contentsSheet, 8, 8, "Heal", 0));
    Press(vk::Return);
    EXPECT_EQ(Hero(2).Hp, 35);
    EXPECT_EQ(Hero(2).Sp, 31);
    Press(vk::Escape);
    EXPECT_EQ(menu.state, TOrvMenuScene::msSkills);
    EXPECT_EQ(menu.skillWindow.cursor, 0);
}

TEST_F(MainMenu, TargetHeaderShowsTheFullCostWhileTheListAndThePaymentHalveIt) {
    TOrvSkillItem& heal = DefineSkill(3, "Heal", 15, TOrvSkillItem::scOneAlly);
    DefineItem(9, "Ring", TOrvItemItem::itAccessory).halvesSpCost = true;
    OpenMenu({2});
    TOrvgPlayerItem& bren = Hero(2); // 61 SP at most
    bren.LearnSkill(3);
    // A fixed cost halves upwards, 5 to 3. A percentage is cut twice: 25 percent of 61 is 15,
    // halved to 7. 150 percent is 91, more than the hero has, and can be paid only because the
    // ring brings it down to 45.
    const struct {
        int32_t kind, amount;
        bool halves;
        int32_t headerX;
        const char* header;
        int32_t paid;
    } cases[] = {
        {0, 5, false, 110, "  5", 5},   {0, 5, true, 110, "  5", 3},     {1, 50, false, 110, "30", 30},
        {1, 25, true, 110, "15", 7},    {1, 100, false, 104, " 61", 61}, {1, 100, true, 104, " 61", 30},
        {1, 150, true, 104, " 91", 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.amount << (c.halves ? " halved" : ""));
        // Both cost fields get the amount, and costKind decides which of them counts.
        heal.costKind = c.kind;
        heal.cost = c.amount;
        heal.costPercent = c.amount;
        // Slot 4 holds the accessory, and 0 empties it, so the ring of one case does not reach the
        // next.
        bren.SetEquipmentDirect(4, c.halves ? 9 : 0);
        bren.Hp = 20;
        bren.Sp = 61;
        HeroCommand(kSkillRow, 0);
        ASSERT_EQ(menu.state, TOrvMenuScene::msSkills);
        EXPECT_TRUE(ShowsText(menu.skillWindow.contentsSheet, 128, 8, Fmt("-%3d", c.paid), 0));
        Press(vk::Return);
        ASSERT_EQ(menu.state, TOrvMenuScene::msSkillTarget);
        EXPECT_TRUE(ShowsText(menu.targetWindow.headerBoxes[1].contentsSheet, c.headerX, 8, c.header, 0));
        Press(vk::Return);
        EXPECT_EQ(bren.Sp, 61 - c.paid);
        Press(vk::Escape);
        Press(vk::Escape);
        ASSERT_EQ(menu.state, TOrvMenuScene::msCommands);
    }
}

TEST_F(MainMenu, RevivalAddsItsHpAfterEachCure) {
    TOrvSkillItem& raise = DefineSkill(4, "Raise", 10, TOrvSkillItem::scOneAlly);
    dbtest::SetCountedList(raise.conditionFlags, raise.conditionFlagCount, {1, 1});
    StartGame({1, 2});
    TOrvgPlayerItem& target = Hero(2);
    // Poison comes first and has to outlast the knock-out, or only one cure would be left to add
    // HP. The equal priorities set in the fixture keep it.
    target.AddCondition(2);
    target.AddCondition(1);
    ASSERT_EQ(target.Hp, 0);
    ASSERT_TRUE(target.HasCondition(2));
    // Set by hand, because the skill is applied here without the windows that would choose it.
    menu.chosenSkill = 4;
    EXPECT_TRUE(menu.ApplySkillToHero(Hero(1), target));
    // Revived to 1, then 9 after each of the two cures.
    EXPECT_EQ(target.Hp, 19);
    EXPECT_FALSE(target.HasCondition(1));
    EXPECT_FALSE(target.HasCondition(2));
}

TEST_F(MainMenu, ItemSkillIsUsedByTheHighestLevelMemberAllowed) {
    DefineSkill(6, "Mend", 25, TOrvSkillItem::scUser);
    TOrvItemItem& charm = DefineItem(1, "Charm", TOrvItemItem::itSpecial);
    charm.skillId = 6;
    DefineHero(3, "Cole", 90, 0);
    OpenMenu({1, 2, 3});
    GamePartyInfo->AddItem(1, 1);
    // Cole has the highest level but the flags exclude him, so Bren at level 5 uses the charm. The
    // skill works on its user, so Bren goes from 10 to 35 although the cursor stood on the first
    // member.
    Hero(2).Level = 5;
    Hero(3).Level = 9;
    charm.heroFlagCount = 0;
    dbtest::SetCountedList(charm.heroFlags, charm.heroFlagCount, {1, 1, 0}); // Cole may not use it
    for (int id = 1; id <= 3; ++id)
        Hero(id).Hp = 10;
    UseItemOn(1, 0);
    EXPECT_EQ((std::vector<int32_t>{Hero(1).Hp, Hero(2).Hp, Hero(3).Hp}), (std::vector<int32_t>{10, 35, 10}));
    EXPECT_EQ(GamePartyInfo->GetItemCount(1), 0);
}

TEST_F(MainMenu, TeleportPaysAndMovesThePartyToTheChosenMap) {
    TOrvSkillItem& gate = DefineSkill(7, "Gate", 0, TOrvSkillItem::scUser);
    gate.kind = TOrvSkillItem::skTeleport;
    gate.cost = 5;
    OpenMenu({2});
    Hero(2).LearnSkill(7);
    GameTeleports->SetDestination(3, 4, 5, false, 0);
    GameTeleports->SetDestination(9, 1, 2, false, 0);
    std::vector<int32_t> arrivals;
    // The hook is static and captures a local, so it has to be cleared before the test ends.
    TOrvMenuScene::TeleportHook = [&](const TOrvgTeleportItem& d) { arrivals.push_back(d.mapId); };
    HeroCommand(kSkillRow, 0);
    Press(vk::Return);
    ASSERT_EQ(menu.state, TOrvMenuScene::msTeleport);
    EXPECT_EQ(menu.teleportWindow.itemCount, 2);
    // Backing out of the list costs nothing: in the end a single payment of 5 is gone, from 61 to
    // 56.
    Press(vk::Escape);
    EXPECT_EQ(menu.state, TOrvMenuScene::msSkills);
    Press(vk::Return);
    menu.teleportWindow.SetCursor(1);
    Press(vk::Return);
    TOrvMenuScene::TeleportHook = nullptr;
    EXPECT_EQ(arrivals, (std::vector<int32_t>{9}));
    EXPECT_EQ(GameSystem->sceneNumber, 0);
    EXPECT_EQ(Hero(2).Sp, 56);

    // Aboard a vehicle the skill is refused.
    PartyCharacter = new TOrvgParty;
    // The destinations and enough SP are still there, so being aboard is the one thing that can
    // cause the refusal.
    PartyCharacter->Aboard = true;
    GameSystem->sceneNumber = 1;
    Step();
    HeroCommand(kSkillRow, 0);
    ClearSounds();
    Press(vk::Return);
    EXPECT_EQ(Buzzers(), 1);
    EXPECT_EQ(menu.state, TOrvMenuScene::msSkills);
    delete PartyCharacter;
    PartyCharacter = nullptr;
}

TEST_F(MainMenu, EscapeAndSwitchSkillsPayAndLeaveTheMenu) {
    TOrvSkillItem& flee = DefineSkill(8, "Flee", 0, TOrvSkillItem::scUser);
    flee.kind = TOrvSkillItem::skEscape;
    flee.cost = 3;
    TOrvSkillItem& bell = DefineSkill(9, "Bell", 0, TOrvSkillItem::scUser);
    bell.kind = TOrvSkillItem::skSwitch;
    bell.cost = 7;
    bell.switchId = 12;
    OpenMenu({2});
    Hero(2).LearnSkill(8);
    Hero(2).LearnSkill(9);
    // No escape point yet: the escape skill cannot be used.
    HeroCommand(kSkillRow, 0);
    Press(vk::Return);
    EXPECT_EQ(Buzzers(), 1);
    Press(vk::Escape);

    // The escape skill becomes usable once the escape point has a map id.
    TOrvgTeleportItem& point = *GameTeleports->GetEscapePoint();
    point.mapId = 4;
    std::vector<int32_t> arrivals;
    TOrvMenuScene::TeleportHook = [&](const TOrvgTeleportItem& d) { arrivals.push_back(d.mapId); };
    HeroCommand(kSkillRow, 0);
    Press(vk::Return);
    TOrvMenuScene::TeleportHook = nullptr;
    EXPECT_EQ(arrivals, (std::vector<int32_t>{4}));
    EXPECT_EQ(GameSystem->sceneNumber, 0);
    // The refused try cost nothing, so 61 - 3 = 58 remains. The bell below takes 7 more and leaves
    // 51.
    EXPECT_EQ(Hero(2).Sp, 58);

    GameSystem->sceneNumber = 1;
    // The escape closed the menu, so a step under scene number 1 has to open it again before the
    // next command.
    Step();
    HeroCommand(kSkillRow, 0);
    menu.skillWindow.SetCursor(1);
    Press(vk::Return);
    EXPECT_TRUE(GameSystem->GetSwitch(12));
    EXPECT_EQ(GameSystem->sceneNumber, 0);
    EXPECT_EQ(Hero(2).Sp, 51);
}

TEST_F(MainMenu, EquipmentAndStatusReturnToTheCommands) {
    OpenMenu({1, 2});
    HeroCommand(kEquipRow, 1);
    ASSERT_EQ(menu.state, TOrvMenuScene::msEquip);
    EXPECT_EQ(menu.equipWindow.heroId, 2);
    Press(vk::Escape);
    EXPECT_EQ(menu.state, TOrvMenuScene::msCommands);

    HeroCommand(kStatusRow, 0);
    ASSERT_EQ(menu.state, TOrvMenuScene::msStatus);
    // The status screen widens the gold window from 88 to 124, and the return has to restore it.
    EXPECT_EQ(menu.goldWindow.width, 124);
    Press(vk::Escape);
    EXPECT_EQ(menu.state, TOrvMenuScene::msCommands);
    EXPECT_EQ(menu.goldWindow.width, 88);
    EXPECT_EQ(menu.partyWindow.itemCount, 2);
}

TEST_F(MainMenu, OrderCommandNeedsTwoMembers) {
    OpenMenu({1});
    EXPECT_TRUE(CommandShows(kOrderRow, "Order", 3));
    Command(kOrderRow);
    EXPECT_EQ(Buzzers(), 1);
    // Bren joins after the menu was drawn, so the press has to look at the party as it is now and
    // not at the greyed label.
    GamePartyInfo->AddMember(2);
    Command(kOrderRow);
    ASSERT_EQ(menu.state, TOrvMenuScene::msOrder);
    Press(vk::Escape); // nothing picked: the order stays
    EXPECT_EQ(menu.state, TOrvMenuScene::msCommands);
}

TEST_F(MainMenu, QuitAsksAndReturnsToTheTitle) {
    OpenMenu({1});
    Command(kQuitRow);
    ASSERT_EQ(menu.state, TOrvMenuScene::msEnd);
    // Row 1 is No. It returns to the commands with the cursor still on Quit, so the next Return
    // asks again.
    menu.endWindow.SetCursor(1);
    Press(vk::Return);
    EXPECT_EQ(menu.state, TOrvMenuScene::msCommands);
    EXPECT_EQ(menu.commandWindow.cursor, kQuitRow);
    Press(vk::Return);
    ASSERT_EQ(menu.state, TOrvMenuScene::msEnd);
    // Held and stepped by hand, because the step throws and Press would never reach its release.
    // The question starts on Yes again, and the menu is already closed when the exception leaves
    // it.
    Hold(vk::Return);
    EXPECT_THROW(Step(), ESorvikDrawReset);
    EXPECT_EQ(GameSystem->sceneNumber, 0);
    EXPECT_FALSE(menu.opened);
}

TEST(MenuInGame, EnteredByItsSceneNumberAndLeftWithCancel) {
    TGameRunner run;
    uint64_t openedAt = 0;
    bool asked = false, backOnField = false;
    // The globals can be null while the game starts or ends, hence the checks. An openedAt of 0
    // means that the menu has not opened yet.
    run.events.probe = [&] {
        if (!GameSystem || !MenuScene) return;
        const uint64_t now = run.platform.clock.Milliseconds();
        // Once the title runs, the menu is asked for as an event would.
        if (!asked && GameSystem->sceneNumber == 6) {
            asked = true;
            GameSystem->sceneNumber = 1;
        }
        if (openedAt == 0 && MenuScene->opened) openedAt = now;
        if (openedAt == 0) return;
        // Escape is down between 500 and 700 ms after the opening and up at other times, which
        // gives the menu time to settle before the single press.
        run.platform.keys.SetKey(vk::Escape, now > openedAt + 500 && now < openedAt + 700);
        if (!MenuScene->opened && GameSystem->sceneNumber == 0) backOnField = true;
    };
    EXPECT_EQ(run.Run({"", "", "Window"}, 5000), 0);
    EXPECT_GT(openedAt, 0u);
    EXPECT_TRUE(backOnField);
}

TEST(MenuInGame, QuitReturnsToTheTitle) {
    TGameRunner run;
    uint64_t openedAt = 0;
    bool asked = false, askedToQuit = false, backAtTitle = false;
    run.events.probe = [&] {
        if (!GameSystem || !MenuScene) return;
        const uint64_t now = run.platform.clock.Milliseconds();
        // The title comes back at the end of this test, and asked keeps the probe from opening the
        // menu from it a second time.
        if (!asked && GameSystem->sceneNumber == 6) {
            asked = true;
            GameSystem->sceneNumber = 1;
        }
        if (openedAt == 0 && MenuScene->opened) {
            openedAt = now;
            // Rows count from 0, so the number of commands is the index of Quit, the row after
            // them.
            MenuScene->commandWindow.SetCursor(MenuScene->CommandCount());
        }
        if (openedAt == 0) return;
        const uint64_t t = now - openedAt;
        // The first press picks Quit and the second confirms it, with a gap in which the question
        // can open.
        run.platform.keys.SetKey(vk::Return, (t > 300 && t < 400) || (t > 1200 && t < 1300));
        askedToQuit = askedToQuit || MenuScene->state == TOrvMenuScene::msEnd;
        // The title had scene number 6 at the start too, so it counts only after the question was
        // seen and the second press is over.
        if (askedToQuit && t > 1300 && GameSystem->sceneNumber == 6 && !MenuScene->opened) backAtTitle = true;
    };
    EXPECT_EQ(run.Run({"", "", "Window"}, 6000), 0);
    EXPECT_TRUE(askedToQuit);
    EXPECT_TRUE(backAtTitle);
}

} // namespace
