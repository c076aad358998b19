/*
 * These tests drive the menu windows through key presses and check the results in window fields,
 * drawn text, sounds and game state. The fixture lays a small hero and vocabulary database over
 * the base set-up, and each window test calls StartGame before opening its window. PressOn feeds
 * one key to the outer window, which hands it on to whichever inner box is active, so a test's key
 * order matters: every press starts from the state the last one left. Pixel positions are written
 * out as margin plus row or column offsets.
 */
#include "scenes/MenuWindows.h"

#include "tests/scenes/MenuFixture.h"

using namespace menutest;

namespace {

class MenuWindows : public MenuFixture {
  protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // Ayla's 50 and Bren's 80 come back in the tests as the maximum HP drawn on the party and
        // status screens.
        DefineHero(1, "Ayla", 50, 20, 10, 10);
        DefineHero(2, "Bren", 80, 0, 20, 5);
        DbVocabulary->levelShort = "Lv";
        DbVocabulary->hpShort = "HP";
        DbVocabulary->spShort = "SP";
        // The names run from Slot0 to Slot4. The char conversion is needed because '0' + i is an
        // int, which cannot be appended to a std::string with +.
        for (int i = 0; i < 5; ++i)
            DbVocabulary->equipmentSlot[i] = std::string("Slot") + char('0' + i);
    }
    // A weapon of the given attack; two-handed on request.
    static void DefineWeapon(int32_t id, const std::string& name, int32_t attack, bool twoHanded = false) {
        TOrvItemItem& w = *DbItems->GetOrCreate(id);
        w.name = name;
        w.type = TOrvItemItem::itWeapon;
        w.attackBonus = attack;
        w.twoHanded = twoHanded ? 1 : 0;
    }
    static void DefineShield(int32_t id, const std::string& name, int32_t defence) {
        TOrvItemItem& s = *DbItems->GetOrCreate(id);
        s.name = name;
        s.type = TOrvItemItem::itShield;
        s.defenceBonus = defence;
    }
    // Gathers all five slots so that one comparison also catches a change in a slot the test did
    // not touch. An empty slot reads as 0.
    std::vector<int32_t> Equipment(int32_t heroId) {
        std::vector<int32_t> e;
        for (int slot = 0; slot < 5; ++slot)
            e.push_back(Hero(heroId).GetEquipment(slot));
        return e;
    }
};

TEST(ParameterChange, ColourByComparison) {
    // The first argument is the new value and the second the current one: 9 against 10 is a drop
    // and gives 3, 11 is a gain and gives 2, and equal values keep the normal 0.
    EXPECT_EQ(ParameterChangeColour(9, 10), 3);
    EXPECT_EQ(ParameterChangeColour(11, 10), 2);
    EXPECT_EQ(ParameterChangeColour(10, 10), 0);
}

TEST_F(MenuWindows, PartyListShowsEachMemberAndExperience) {
    // With a top level of 1 Bren has no next level to reach, so his experience is drawn as dashes
    // while Ayla's shows numbers.
    DbHeroes->Find(2)->maxLevel = 1;
    StartGame({1, 2});
    TOrvMenuStatusWindow1 w;
    w.Open();
    EXPECT_EQ((std::vector<int32_t>{w.x, w.y, w.width, w.height}), (std::vector<int32_t>{88, 0, 232, 240}));
    EXPECT_EQ(w.itemCount, 2);
    EXPECT_EQ(w.rowHeight, 58);
    EXPECT_TRUE(ShowsText(w.contentsSheet, 64, 8, "Ayla", 0));
    EXPECT_TRUE(ShowsText(w.contentsSheet, 64, 58 + 8, "Bren", 0));
    EXPECT_TRUE(ShowsText(w.contentsSheet, 64, 40,
                          Fmt("%7d/%7d", Hero(1).GetExp(), Hero(1).GetExpForNextLevel()), 0));
    EXPECT_TRUE(ShowsText(w.contentsSheet, 64, 58 + 40, "-------/-------", 0));
    EXPECT_TRUE(ShowsText(w.contentsSheet, 170, 24, "  50", Hero(1).GetHpTextColor()));
    // Characters are 6 pixels wide, so the four-character current HP at 170 ends at 194, where the
    // slash begins. Bren's line sits one 58-pixel row below Ayla's.
    EXPECT_TRUE(ShowsText(w.contentsSheet, 194, 58 + 24, "/  80", 0));
}

TEST_F(MenuWindows, TargetListCursorModes) {
    StartGame({1, 2});
    TOrvMenuStatusWindow2 w;
    w.Open();
    EXPECT_EQ((std::vector<int32_t>{w.x, w.width, w.headerBoxes[0].y, w.headerBoxes[1].y}),
              (std::vector<int32_t>{136, 184, 0, 32}));
    w.SetActive(true);
    PressOn(w, vk::Down);
    EXPECT_EQ(w.TargetPosition(), 1);

    // Covering everyone merges the list into a single item. Its height for two members is one full
    // row step of 58 plus the last row's 48, and the position -1 stands for the whole party.
    w.CoverAllMembers();
    EXPECT_EQ(w.TargetPosition(), -1);
    EXPECT_EQ(w.itemCount, 1);
    EXPECT_EQ(w.itemHeight, 58 + 48);

    w.FixOnMember(7); // a position from outside the party stays on the last member
    EXPECT_EQ(w.TargetPosition(), 1);
    // The earlier Down press may have left a cursor sound, so the log is emptied before checking
    // that a fixed cursor neither moves nor clicks.
    ClearSounds();
    PressOn(w, vk::Down);
    EXPECT_EQ(w.TargetPosition(), 1);
    EXPECT_EQ(CountSounds("cursor"), 0);
    TRect r;
    w.GetItemRect(w.cursor, r);
    EXPECT_EQ(r.Top, 8 + 58);
}

TEST_F(MenuWindows, TeleportListLeavesOutTheEscapePoint) {
    StartGame({1});
    MapTree = new TOrvMapTree;
    MapTree->GetOrCreate(3)->name = "Cave";
    MapTree->GetOrCreate(8)->name = "Town";
    // Map 8 is registered before map 3, yet Cave is expected in the first column: the list follows
    // the map ids, not the order of registration.
    GameTeleports->SetDestination(8, 1, 1, false, 0);
    GameTeleports->SetDestination(3, 2, 2, false, 0);
    GameTeleports->SetDestination(40, 2, 2, false, 0); // a map the tree lacks shows no name
    TOrvTeleportWindow w;
    w.Open();
    EXPECT_EQ(w.itemCount, 3);
    EXPECT_TRUE(w.active);
    EXPECT_TRUE(ShowsText(w.contentsSheet, 8, 8, "Cave", 0));
    EXPECT_TRUE(ShowsText(w.contentsSheet, 8 + 160, 8, "Town", 0));
    // The third entry wraps to the left column of the second row. It still counts as an item
    // although its name is blank.
    EXPECT_TRUE(Blank(w.contentsSheet, 8, 24, 100));
}

TEST_F(MenuWindows, EquipmentTryingShowsNewValuesAndCancelRestoresBothHands) {
    DefineWeapon(1, "Sword", 5);
    DefineShield(2, "Buckler", 4);
    DefineWeapon(3, "Axe", 30, true);
    DefineWeapon(4, "Stick", 1);
    StartGame({1});
    GamePartyInfo->AddItem(3, 1);
    GamePartyInfo->AddItem(4, 2);
    Hero(1).SetEquipmentDirect(0, 1);
    Hero(1).SetEquipmentDirect(1, 2);
    TOrvEquipWindow w;
    w.Open(1);
    EXPECT_TRUE(w.slotBox.active);
    EXPECT_TRUE(ShowsText(w.slotBox.contentsSheet, 68, 8, "Sword", 0));
    EXPECT_TRUE(ShowsText(w.slotBox.contentsSheet, 8, 24, "Slot1", 1));
    EXPECT_EQ(w.itemCount, 3); // axe, stick and the empty choice
    EXPECT_TRUE(ShowsText(w.contentsSheet, 8, 8, "Axe", 0));
    EXPECT_TRUE(ShowsText(w.contentsSheet, 8 + 120, 8, ":  1", 0));
    const int32_t attack = Hero(1).GetAttack();

    // Return moves control from the slot box to the item list and at once tries on the item under
    // the cursor, by changing the hero's real equipment.
    PressOn(w, vk::Return);
    EXPECT_TRUE(w.active);
    EXPECT_FALSE(w.slotBox.active);
    // The two-handed axe is tried: the shield's hand is emptied for the preview.
    EXPECT_EQ(Hero(1).GetEquipment(0), 3);
    EXPECT_EQ(Hero(1).GetEquipment(1), 0);
    EXPECT_TRUE(ShowsText(w.parameterBox.contentsSheet, 92, 24, Format4(Hero(1).GetAttack()), 2));
    EXPECT_GT(Hero(1).GetAttack(), attack);
    PressOn(w, vk::Right); // the stick
    EXPECT_EQ(Hero(1).GetEquipment(0), 4);
    // The stick needs one hand, so the shield taken off for the axe must come back when the cursor
    // moves on.
    EXPECT_EQ(Hero(1).GetEquipment(1), 2);
    EXPECT_TRUE(ShowsText(w.parameterBox.contentsSheet, 92, 24, Format4(Hero(1).GetAttack()), 3));

    // Going back to the axe empties the shield hand again, so the cancel has both slots to
    // restore. Leaving from the stick would not test that.
    PressOn(w, vk::Left);
    PressOn(w, vk::Escape);
    EXPECT_TRUE(w.slotBox.active);
    EXPECT_EQ(Equipment(1), (std::vector<int32_t>{1, 2, 0, 0, 0}));
    // Trying an item on takes nothing out of the inventory.
    EXPECT_EQ(GamePartyInfo->GetItemCount(3), 1);
    EXPECT_TRUE(Blank(w.parameterBox.contentsSheet, 92, 24, 24));

    // Choosing the stick for real trades it with the sword through the inventory.
    PressOn(w, vk::Return);
    PressOn(w, vk::Right);
    PressOn(w, vk::Return);
    EXPECT_EQ(Equipment(1), (std::vector<int32_t>{4, 2, 0, 0, 0}));
    EXPECT_EQ(GamePartyInfo->GetItemCount(1), 1);
    // Two sticks were carried and one is now worn, leaving one; the sword that was worn has become
    // one in the bag.
    EXPECT_EQ(GamePartyInfo->GetItemCount(4), 1);
    EXPECT_TRUE(w.slotBox.active);

    PressOn(w, vk::Escape);
    EXPECT_FALSE(w.IsVisible());
}

TEST_F(MenuWindows, FixedEquipmentHasNoCandidatesAndBuzzes) {
    DefineWeapon(1, "Sword", 5);
    StartGame({1});
    GamePartyInfo->AddItem(1, 1);
    Hero(1).FixedEquipment = true;
    TOrvEquipWindow w;
    w.Open(1);
    // The carried sword would fit, but fixed equipment empties the list completely, including the
    // choice to wear nothing.
    EXPECT_EQ(w.itemCount, 0);
    for (int slot = 0; slot < 5; ++slot) {
        PressOn(w, vk::Return);
        PressOn(w, vk::Down);
    }
    // One refused Return for each of the five slots, with the focus never leaving the slot box.
    EXPECT_EQ(Buzzers(), 5);
    EXPECT_TRUE(w.slotBox.active);
}

TEST_F(MenuWindows, EquipmentSlotChangeAndMemberSwitch) {
    DefineWeapon(1, "Sword", 5);
    DefineShield(2, "Buckler", 4);
    StartGame({1});
    GamePartyInfo->AddItem(1, 1);
    GamePartyInfo->AddItem(2, 1);
    TOrvEquipWindow w;
    w.Open(1);
    EXPECT_TRUE(ShowsText(w.contentsSheet, 8, 8, "Sword", 0));
    // Moving the slot cursor rebuilds the item list: slot 0 offers the weapon, slot 1 the shield.
    PressOn(w, vk::Down);
    EXPECT_EQ(w.slot, 1);
    EXPECT_TRUE(ShowsText(w.contentsSheet, 8, 8, "Buckler", 0));
    // One member: left and right do nothing.
    ClearSounds();
    PressOn(w, vk::Right);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(w.heroId, 1);
}

TEST_F(MenuWindows, StatusScreenSwitchesMembersOnlyWithTwo) {
    DbHeroes->Find(1)->maxLevel = 1;
    StartGame({1});
    TOrvStatusViewWindow w;
    w.Open(1);
    EXPECT_EQ((std::vector<int32_t>{w.width, w.height, w.hpBox.x, w.abilityBox.y, w.equipBox.y}),
              (std::vector<int32_t>{124, 208, 124, 64, 144}));
    EXPECT_TRUE(ShowsText(w.contentsSheet, 92, 8, "Frnt", 0));
    EXPECT_TRUE(ShowsText(w.contentsSheet, 44, 72, "Ayla", 0));
    EXPECT_TRUE(ShowsText(w.hpBox.contentsSheet, 56, 40, "-------/-------", 0));
    EXPECT_TRUE(ShowsText(w.hpBox.contentsSheet, 98, 8, "/     50", 0));
    ClearSounds();
    PressOn(w, vk::Right);
    EXPECT_TRUE(Sounds().empty());

    // Bren joins while the window is already open, so the next key press must go by the current
    // party and not by one remembered from Open.
    GamePartyInfo->AddMember(2);
    Hero(2).Row = 1;
    PressOn(w, vk::Right);
    EXPECT_EQ(CountSounds("cursor"), 1);
    EXPECT_EQ(w.heroId, 2);
    EXPECT_TRUE(ShowsText(w.contentsSheet, 92, 8, "Back", 0));
    // From the second of two members, Right wraps round to the first.
    PressOn(w, vk::Right);
    EXPECT_EQ(w.heroId, 1);
}

class SortWindow : public MenuWindows {
  protected:
    void SetUp() override {
        MenuWindows::SetUp();
        DefineHero(3, "Cole", 40, 10);
        // The window is built together with the fixture, before any set-up has run, so it may only
        // be opened once the third hero is defined and the game started.
        StartGame({1, 2, 3});
        w.Open();
    }
    // Moves the cursor straight to a row and confirms it. Rows keep their places after a pick, so
    // a row number always means the same member.
    void Pick(int32_t row) {
        w.SetCursor(row);
        PressOn(w, vk::Return);
    }
    std::vector<int32_t> Party() {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < GamePartyInfo->GetMemberCount(); ++i)
            ids.push_back(GamePartyInfo->GetMemberId(i));
        return ids;
    }
    TOrvSortWindow w;
};

TEST_F(SortWindow, PickingTakenRowsBuzzesAndCancelGivesBackTheLastPick) {
    Pick(1);
    EXPECT_TRUE(ShowsText(w.rightBox.contentsSheet, 8, 8, "Bren", 0));
    EXPECT_TRUE(Blank(w.contentsSheet, 8, 24, 60));
    Pick(1);
    EXPECT_EQ(Buzzers(), 1);
    PressOn(w, vk::Escape);
    EXPECT_EQ(w.picked, 0);
    EXPECT_TRUE(ShowsText(w.contentsSheet, 8, 24, "Bren", 0));
    EXPECT_FALSE(w.done);
    // With no picks left to give back, Escape closes the window and the party keeps its old order.
    PressOn(w, vk::Escape);
    EXPECT_TRUE(w.done);
    EXPECT_EQ(Party(), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(SortWindow, RedoStartsAgainAndConfirmRebuildsTheParty) {
    Pick(2);
    Pick(0);
    Pick(1);
    // An assertion that stops the test, because the next Return only means "redo" if the third
    // pick has opened the confirm box.
    ASSERT_TRUE(w.confirmBox.active);
    EXPECT_FALSE(w.cursorVisible);
    EXPECT_TRUE(ShowsText(w.confirmBox.contentsSheet, 8, 24, "Redo", 0));
    w.confirmBox.SetCursor(1);
    PressOn(w, vk::Return);
    EXPECT_FALSE(w.confirmBox.IsVisible());
    EXPECT_EQ(w.picked, 0);
    EXPECT_EQ(Party(), (std::vector<int32_t>{1, 2, 3}));

    Hero(3).SetCharset("ColeSheet", 2, false);
    PartyCharacter = new TOrvgParty;
    Pick(2);
    Pick(0);
    Pick(1);
    // The cursor is not set this time: after a redo the box opens on its first row again, which
    // accepts the order. Rows 2, 0, 1 give heroes 3, 1, 2.
    PressOn(w, vk::Return);
    EXPECT_TRUE(w.done);
    EXPECT_EQ(Party(), (std::vector<int32_t>{3, 1, 2}));
    // The new leader walks the map.
    EXPECT_EQ(PartyCharacter->GraphicName, "ColeSheet");
    delete PartyCharacter;
    // The pointer is global, so it is cleared after the delete to keep later tests from reaching a
    // dead object.
    PartyCharacter = nullptr;
}

TEST_F(MenuWindows, QuitBoxesGrowWithTheWords) {
    StartGame({1});
    TOrvEndWindow w;
    w.Open();
    // Ten characters of 6 pixels plus 16 for the borders give 76, and half of that left of the
    // screen's middle at 160 gives x = 122.
    EXPECT_EQ((std::vector<int32_t>{w.questionBox.x, w.questionBox.y, w.questionBox.width}),
              (std::vector<int32_t>{160 - 76 / 2, 72, 10 * 6 + 16}));
    EXPECT_EQ((std::vector<int32_t>{w.x, w.y, w.width, w.height}),
              (std::vector<int32_t>{160 - 17, 120, 34, 48}));
    EXPECT_TRUE(w.active);
    DbVocabulary->endNo = "Not at all, keep playing";
    DbVocabulary->endQuestion = std::string(400, 'Q'); // wider than the screen
    // Opening again measures the words afresh. The 24-character answer gives 160 pixels, while 400
    // letters would need 2416 and are held to the screen's 320, starting at x = 0.
    w.Open();
    EXPECT_EQ(w.width, 24 * 6 + 16);
    EXPECT_EQ(w.questionBox.width, 320);
    EXPECT_EQ(w.questionBox.x, 0);
}

} // namespace
