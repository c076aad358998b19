/*
 * Drives the shop scene frame by frame with simulated keys, without running the whole game, and
 * checks its states, drawn texts, money, inventory and result byte. The fixture builds a small
 * database, a party of two heroes, a map and a marked system graphic, then hands the scene a byte
 * to report in. A test sets up money and items, calls Enter to open the shop and Press to move
 * through it. Opening sets the byte to 1 and a completed purchase or sale sets it to 0, so a value
 * of 1 at the end means that nothing was traded.
 */
#include "scenes/OS_Shop.h"

#include <filesystem>

#include "database/OD_Item.h"
#include "database/OD_Map.h"
#include "database/OD_Vocabulary.h"
#include "engine/GR_MapGraphics.h"
#include "engine/HelperUtils.h"
#include "state/OGD_Map.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "tests/scenes/WindowFixture.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/ImageWriter.h"

using namespace windowtest;

namespace {

// Item ids in the test database. The tests also use ids outside this list: 8 for an item added on
// the spot and 900 for one that has no record.
enum : int32_t { kPotion = 1, kSword = 2, kShield = 3, kFree = 4, kDagger = 5, kClub = 6, kGem = 7 };

// Skin index of small icon row r.
constexpr uint8_t kIconRow = 40;

// Owns the global game objects for one test. SetUp creates them after the base fixture has run,
// and TearDown deletes them before the base fixture is taken down.
class ShopScene : public WindowFixture {
  protected:
    std::string folder;
    TOrvShopScene scene;
    // Starts at 7, a value the tests never expect from the scene, so that both 0 and 1 prove a
    // write.
    uint8_t resultByte = 7;

    void SetUp() override {
        WindowFixture::SetUp();
        GameWindowData = nullptr;
        folder = writer::MakeTempFolder("zandor-shop");
        ProgramFolder = folder;
        // The prices and bonuses are picked for the cases below: 15 is odd, so half of it has to
        // be rounded; the leaflet costs nothing; dagger and club are equally strong; and half the
        // gem's price times 99 no longer fits into 32 bits.
        AddItem(kPotion, "Potion", TOrvItemItem::itMedicine, 15, 0);
        AddItem(kSword, "Sword", TOrvItemItem::itWeapon, 100, 10);
        AddItem(kShield, "Shield", TOrvItemItem::itShield, 40, 0);
        AddItem(kFree, "Leaflet", TOrvItemItem::itCommon, 0, 0);
        AddItem(kDagger, "Dagger", TOrvItemItem::itWeapon, 30, 5);
        AddItem(kClub, "Club", TOrvItemItem::itWeapon, 30, 5);
        AddItem(kGem, "Gem", TOrvItemItem::itCommon, 2000000000, 0);
        for (int32_t id = 1; id <= 2; ++id) {
            TOrvPlayerItem& hero = *DbHeroes->GetOrCreate(id);
            hero.name = id == 1 ? "Ayla" : "Brom";
            hero.charsetName = "walker";
        }
        DbSystem->SetStartParty({1, 2});
        // Each entry of each text set gets a text of its own, such as "T1-5" for entry 5 of set 1,
        // so a text taken from the wrong set or entry cannot pass.
        for (int k = 0; k < TOrvVocabulary::kShopKinds; ++k)
            for (int i = 0; i < TOrvVocabularyShop::kEntries; ++i)
                DbVocabulary->shops[k].Entry(i) = "T" + std::to_string(k) + "-" + std::to_string(i);
        DbVocabulary->currency = "G";
        DbVocabulary->possessed = "Held";
        DbVocabulary->equipped = "Worn";
        HeroRoster = new TOrvgPlayer;
        GamePartyInfo = new TOrvgPartyInfo;
        InstallMapGraphics();
        CurrentMap = new TOrvMap(1);
        GameMap = new TOrvgMap;
        WriteWalker();
        TSorvikSheet& skin = GameSystem->SystemGraphic().SystemSheet();
        // Fills each of the four small icon rows with its own palette index, 40 to 43, so that a
        // single pixel on the board tells which arrow was drawn.
        for (int r = 0; r < 4; ++r)
            skin.FillRect(Bounds(128, 8 * r, 32, 8), static_cast<uint8_t>(kIconRow + r));
        // Press looks at this number to see whether the shop is still open, so it has to be 3
        // before the first key.
        GameSystem->sceneNumber = 3;
        scene.result = &resultByte;
    }
    void TearDown() override {
        // Deletes in the reverse order of SetUp and clears each pointer, so that the next test
        // does not find a deleted object.
        delete GameMap;
        GameMap = nullptr;
        delete CurrentMap;
        CurrentMap = nullptr;
        delete GamePartyInfo;
        GamePartyInfo = nullptr;
        delete HeroRoster;
        HeroRoster = nullptr;
        ProgramFolder.clear();
        writer::RemoveFolder(folder);
        WindowFixture::TearDown();
    }

    // Creates the record, or fetches it if the id exists, and returns it for further changes. The
    // description is the name followed by " help", which the help window tests rely on.
    static TOrvItemItem& AddItem(int32_t id, const std::string& name, uint8_t type, int32_t price,
                                 int32_t attack) {
        TOrvItemItem& item = *DbItems->GetOrCreate(id);
        item.name = name;
        item.description = name + " help";
        item.type = type;
        item.price = price;
        item.attackBonus = attack;
        return item;
    }

    // A walking sheet in pure red.
    void WriteWalker() const {
        writer::TIndexedImage img;
        img.width = 288;
        img.height = 256;
        img.palette = {writer::TRgb{0, 0, 0}, writer::TRgb{255, 0, 0}};
        // Every pixel uses palette entry 1, so any spot of a sprite serves to check its colour.
        img.pixels.assign(static_cast<size_t>(img.width * img.height), 1);
        std::filesystem::create_directories(folder + "CharSet");
        writer::WriteBytes(folder + "CharSet/walker.png", writer::PngBytes(img));
    }

    // Fills in the scene's inputs and runs one frame, in which the shop opens. A scene that is
    // still open must be Reset first; one that was left by a key can be entered again directly.
    void Enter(int32_t type, int32_t set, std::vector<int32_t> goods) {
        scene.shopType = type;
        scene.messageSet = set;
        scene.goods = std::move(goods);
        Step();
    }
    // One frame: the keys are sampled and turned into input state before the scene reads them.
    void Step() {
        input.Sample();
        input.Update();
        scene.Update();
    }
    // Held for a frame, then let go for a frame while the shop is still open.
    void Press(int key) {
        // The frame with the key up makes the next Press of the same key count as new. It is
        // skipped once the shop has been left, because another Update would then run on a closed
        // scene. A Press therefore costs two frames while the shop stays open, which matters to
        // tests that count frames.
        Hold(key);
        Step();
        Hold(key, false);
        if (GameSystem->sceneNumber == 3) Step();
    }
    static std::string Term(int set, int entry) {
        return "T" + std::to_string(set) + "-" + std::to_string(entry);
    }
    // Looks at the first line of the message panel, in the normal colour 0.
    bool PanelShows(int set, int entry) const {
        return ShowsText(scene.messagePanel.contentsSheet, 8, 8, Term(set, entry), 0);
    }
    TOrvgPlayerItem& Hero(int32_t id) { return HeroRoster->GetById(id); }
};

// Type 0 starts at the main menu, 1 at the buy list and 2 at the sell list; an unknown type such
// as 9 falls back to the main menu. The message set only selects the texts.
TEST_F(ShopScene, OpensByShopTypeWithItsTextSet) {
    struct Case {
        int32_t type, set;
        TOrvShopScene::TState state;
        int entry; // the text shown first
    } cases[] = {
        {0, 0, TOrvShopScene::ssMainMenu, 0}, {0, 2, TOrvShopScene::ssMainMenu, 0},
        {1, 1, TOrvShopScene::ssBuyList, 5},  {2, 2, TOrvShopScene::ssSellList, 8},
        {9, 1, TOrvShopScene::ssMainMenu, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " set " << c.set);
        scene.Reset();
        // Put back to 7 so that each round proves anew that opening writes 1.
        resultByte = 7;
        Enter(c.type, c.set, {kPotion});
        EXPECT_TRUE(scene.opened);
        EXPECT_EQ(scene.state, c.state);
        EXPECT_EQ(resultByte, 1);
        EXPECT_EQ(Board().Brightness(), 100);
        EXPECT_TRUE(PanelShows(c.set, c.entry));
        if (c.state == TOrvShopScene::ssMainMenu) {
            // The three choices are entries 2 to 4 of the text set, indented by two spaces, on the
            // lines at y 24, 40 and 56.
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(ShowsText(scene.messagePanel.contentsSheet, 8, 24 + 16 * i,
                                      "  " + Term(c.set, 2 + i), 0));
            EXPECT_TRUE(scene.messagePanel.active);
            EXPECT_EQ(scene.messagePanel.itemCount, 3);
        }
    }
    const TOrvWindow* windows[] = {&scene.buyWindow, &scene.sellWindow, &scene.partyPanel, &scene.infoPanel,
                                   &scene.goldWindow};
    const std::vector<int32_t> places[] = {
        {0, 32, 184, 128}, {0, 32, 320, 128}, {184, 32, 136, 48}, {184, 80, 136, 48}, {184, 128, 136, 32}};
    // The buy list and the right column share the 320 pixels as 184 + 136, and the column's panels
    // add up to the list's height: 48 + 48 + 32 = 128. The sell list takes the full width instead.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ((std::vector<int32_t>{windows[i]->x, windows[i]->y, windows[i]->width, windows[i]->height}),
                  places[i]);
    EXPECT_EQ(scene.sellWindow.columns, 2);
}

TEST_F(ShopScene, BuysAsManyAsTheMoneyPays) {
    // 50 money pays for three potions at 15 each, but not for a sword at 100.
    GamePartyInfo->GainMoney(50);
    Enter(1, 0, {kSword, kPotion});
    // Colour 3 marks goods that cannot be bought now. The price beside the name is right-aligned
    // to six characters.
    EXPECT_TRUE(ShowsText(scene.buyWindow.contentsSheet, 8, 8, "Sword", 3));
    EXPECT_TRUE(ShowsText(scene.buyWindow.contentsSheet, 140, 8, "   100", 3));
    EXPECT_TRUE(ShowsText(scene.buyWindow.contentsSheet, 8, 24, "Potion", 0));
    // The space of "Sword help" appears as \x01 in the help window's text.
    EXPECT_EQ(scene.helpWindow.Text(), "Sword\x01help");
    Press(vk::Return);
    EXPECT_EQ(scene.state, TOrvShopScene::ssBuyList);
    EXPECT_EQ(CountSounds("buzzer"), 1);

    Press(vk::Down);
    EXPECT_EQ(scene.helpWindow.Text(), "Potion\x01help");
    Press(vk::Return);
    ASSERT_EQ(scene.state, TOrvShopScene::ssBuyQuantity);
    EXPECT_TRUE(PanelShows(0, 6));
    EXPECT_EQ(scene.numberWindow.limit, 3);
    // A single Up goes from 1 to the limit of 3 and stops there; Down goes back to 1 and not
    // below.
    Press(vk::Up);
    EXPECT_EQ(scene.numberWindow.count, 3);
    EXPECT_TRUE(ShowsText(scene.numberWindow.contentsSheet, 158, 40, " 3", 0));
    EXPECT_TRUE(ShowsText(scene.numberWindow.contentsSheet, 122, 72, "      45", 0));
    // The total is padded to eight characters of 6 pixels, so the currency starts at 122 + 48 =
    // 170.
    EXPECT_TRUE(ShowsText(scene.numberWindow.contentsSheet, 170, 72, "G", 1));
    Press(vk::Down);
    EXPECT_EQ(scene.numberWindow.count, 1);
    Press(vk::Up);
    // Choosing a quantity is not a deal yet; the byte turns 0 only when the purchase is confirmed.
    EXPECT_EQ(resultByte, 1);

    Press(vk::Return);
    EXPECT_EQ(scene.state, TOrvShopScene::ssBought);
    // 50 - 3 * 15 = 5.
    EXPECT_EQ(GamePartyInfo->Money, 5);
    EXPECT_EQ(GamePartyInfo->GetItemCount(kPotion), 3);
    EXPECT_EQ(resultByte, 0);
    EXPECT_TRUE(PanelShows(0, 7));
    EXPECT_TRUE(ShowsText(scene.infoPanel.contentsSheet, 116, 8, " 3", 0));
    // The list is redrawn after the purchase: the 5 money left no longer pays for a potion, so its
    // name turns to colour 3.
    EXPECT_TRUE(ShowsText(scene.buyWindow.contentsSheet, 8, 24, "Potion", 3));
    // Press has already run two frames in this state, the one that bought and the one with the key
    // up. Another kThanksFrames - 2 must still show the thanks, and the frame after them returns
    // to the list.
    for (int i = 0; i < TOrvShopScene::kThanksFrames - 2; ++i)
        Step();
    EXPECT_EQ(scene.state, TOrvShopScene::ssBought);
    Step();
    EXPECT_EQ(scene.state, TOrvShopScene::ssBuyList);
}

TEST_F(ShopScene, NinetyNineHeldIsTheLimit) {
    // Plenty of money, so that only the number held can set the limit.
    GamePartyInfo->GainMoney(100000);
    GamePartyInfo->AddItem(kPotion, 99);
    GamePartyInfo->AddItem(kFree, 90);
    Enter(1, 0, {kPotion, kFree});
    EXPECT_TRUE(ShowsText(scene.buyWindow.contentsSheet, 8, 8, "Potion", 3));
    Press(vk::Return);
    EXPECT_EQ(scene.state, TOrvShopScene::ssBuyList);
    EXPECT_EQ(CountSounds("buzzer"), 1);

    // Free goods: as many as fit below 99, for nothing.
    Press(vk::Down);
    Press(vk::Return);
    ASSERT_EQ(scene.state, TOrvShopScene::ssBuyQuantity);
    // 99 - 90 = 9. With a price of 0 the money gives no limit, so the quantity depends on the free
    // space alone.
    EXPECT_EQ(scene.numberWindow.limit, 9);
    Press(vk::Up);
    Press(vk::Return);
    EXPECT_EQ(GamePartyInfo->GetItemCount(kFree), 99);
    EXPECT_EQ(GamePartyInfo->Money, 100000);
}

// Half the price is rounded down for each piece: a potion at 15 brings 7, so three bring 21 and
// not the 22 that half of 45 would give. An item with a price of 0 is greyed and refused with the
// buzzer.
TEST_F(ShopScene, SellsAtHalfPrice) {
    GamePartyInfo->AddItem(kPotion, 3);
    GamePartyInfo->AddItem(kFree, 1);
    Enter(2, 1, {});
    EXPECT_TRUE(ShowsText(scene.sellWindow.contentsSheet, 8, 8, "Potion", 0));
    EXPECT_TRUE(ShowsText(scene.sellWindow.contentsSheet, 128, 8, ":  3", 0));
    EXPECT_TRUE(ShowsText(scene.sellWindow.contentsSheet, 168, 8, "Leaflet", 3));
    // The list has two columns, so the leaflet stands to the right of the potion and not below it.
    Press(vk::Right);
    Press(vk::Return);
    EXPECT_EQ(scene.state, TOrvShopScene::ssSellList);
    EXPECT_EQ(CountSounds("buzzer"), 1);

    Press(vk::Left);
    Press(vk::Return);
    ASSERT_EQ(scene.state, TOrvShopScene::ssSellQuantity);
    EXPECT_TRUE(PanelShows(1, 9));
    EXPECT_EQ(scene.numberWindow.limit, 3);
    // From 1, three presses would reach 4; the count stops at the three potions held.
    Press(vk::Right);
    Press(vk::Right);
    Press(vk::Right);
    EXPECT_EQ(scene.numberWindow.count, 3);
    EXPECT_EQ(scene.numberWindow.Total(), 21);
    Press(vk::Return);
    EXPECT_EQ(scene.state, TOrvShopScene::ssSold);
    EXPECT_EQ(GamePartyInfo->Money, 21);
    EXPECT_EQ(GamePartyInfo->GetItemCount(kPotion), 0);
    EXPECT_EQ(resultByte, 0);
    EXPECT_TRUE(PanelShows(1, 10));
    // The last potion is gone, so only the leaflet is still listed.
    EXPECT_EQ(scene.sellWindow.itemCount, 1);
}

TEST_F(ShopScene, APriceOfOneSellsForNothingButIsStillADeal) {
    // Half of 1 rounds down to 0, yet the pebble can be sold, unlike the leaflet: what decides is
    // the full price, not the amount paid. The sale brings no money but still removes the items
    // and sets the byte to 0.
    AddItem(8, "Pebble", TOrvItemItem::itCommon, 1, 0);
    GamePartyInfo->AddItem(8, 3);
    Enter(2, 0, {});
    EXPECT_TRUE(ShowsText(scene.sellWindow.contentsSheet, 8, 8, "Pebble", 0));
    Press(vk::Return);
    ASSERT_EQ(scene.state, TOrvShopScene::ssSellQuantity);
    Press(vk::Up);
    EXPECT_EQ(scene.numberWindow.count, 3);
    EXPECT_EQ(scene.numberWindow.Total(), 0);
    Press(vk::Return);
    EXPECT_EQ(GamePartyInfo->Money, 0);
    EXPECT_EQ(GamePartyInfo->GetItemCount(8), 0);
    EXPECT_EQ(resultByte, 0);
}

// 99 gems at 1,000,000,000 each make 99,000,000,000, which needs the 64-bit total. Only 10 money
// fits below the limit, so the money stops at kMaxMoney while all 99 gems are still taken.
TEST_F(ShopScene, SalesStayWithinTheMoneyLimit) {
    GamePartyInfo->AddItem(kGem, 99);
    GamePartyInfo->GainMoney(TOrvgPartyInfo::kMaxMoney - 10);
    Enter(2, 0, {});
    Press(vk::Return);
    // More presses than needed do no harm, as the count stays at 99.
    for (int i = 0; i < 10; ++i)
        Press(vk::Up);
    EXPECT_EQ(scene.numberWindow.count, 99);
    EXPECT_EQ(scene.numberWindow.Total(), int64_t{99} * 1000000000);
    EXPECT_TRUE(ShowsText(scene.numberWindow.contentsSheet, 8, 40, "Gem", 0));
    Press(vk::Return);
    EXPECT_EQ(GamePartyInfo->Money, TOrvgPartyInfo::kMaxMoney);
    EXPECT_EQ(GamePartyInfo->GetItemCount(kGem), 0);
}

TEST_F(ShopScene, ItemsWithoutRecordsAreLeftOut) {
    GamePartyInfo->GainMoney(1000);
    GamePartyInfo->AddItem(900, 2);
    // Ids 0, 900 and -3 have no item record and are dropped from the goods on opening; the others
    // keep their order.
    Enter(0, 0, {0, kPotion, 900, -3, kSword});
    EXPECT_EQ(scene.goods, (std::vector<int32_t>{kPotion, kSword}));
    // An inventory entry without a record shows nothing and cannot be sold.
    Press(vk::Down);
    Press(vk::Return);
    ASSERT_EQ(scene.state, TOrvShopScene::ssSellList);
    EXPECT_EQ(scene.sellWindow.SelectedItem(), 900);
    // Draws with the entry that has no record selected, as the drawing code must cope with it too.
    scene.Draw();
    Press(vk::Return);
    EXPECT_EQ(scene.state, TOrvShopScene::ssSellList);
    EXPECT_EQ(CountSounds("buzzer"), 1);
    EXPECT_EQ(GamePartyInfo->Money, 1000);
}

TEST_F(ShopScene, EmptyGoodsShowOneEmptyRow) {
    GamePartyInfo->GainMoney(1000);
    Enter(1, 0, {});
    // The single row stands for item 0, which is no item, so Return on it only sounds the buzzer
    // even though there is money.
    EXPECT_EQ(scene.buyWindow.itemCount, 1);
    EXPECT_EQ(scene.buyWindow.SelectedItem(), 0);
    Press(vk::Return);
    EXPECT_EQ(scene.state, TOrvShopScene::ssBuyList);
    EXPECT_EQ(CountSounds("buzzer"), 1);
}

// With type 0, Escape in a list leads back to the main menu and the third choice leaves the shop.
// With types 1 and 2 there is no menu to return to, so Escape leaves at once.
TEST_F(ShopScene, CancelAndLeaveByShopType) {
    // Buy and sell: back to the main menu with the follow-up greeting, then out by the leave choice.
    Enter(0, 0, {kPotion});
    Press(vk::Return);
    EXPECT_EQ(scene.state, TOrvShopScene::ssBuyList);
    Press(vk::Escape);
    EXPECT_EQ(scene.state, TOrvShopScene::ssMainMenu);
    // Entry 1 replaces the opening greeting, entry 0, after the first return to the menu.
    EXPECT_TRUE(PanelShows(0, 1));
    Press(vk::Down);
    Press(vk::Return);
    EXPECT_EQ(scene.state, TOrvShopScene::ssSellList);
    Press(vk::Escape);
    // The menu still stands on the sell choice, row 1, so the first Up reaches row 0 and the
    // second wraps round to row 2, the leave choice.
    Press(vk::Up);
    EXPECT_EQ(scene.messagePanel.cursor, 0);
    Press(vk::Up);
    EXPECT_EQ(scene.messagePanel.cursor, 2);
    Press(vk::Return);
    EXPECT_EQ(GameSystem->sceneNumber, 0);
    EXPECT_FALSE(scene.opened);
    EXPECT_FALSE(scene.helpWindow.IsVisible());
    EXPECT_EQ(resultByte, 1);

    for (int32_t type : {1, 2}) {
        SCOPED_TRACE(type);
        // Leaving set the scene number to 0, so it must be 3 again before the next visit.
        GameSystem->sceneNumber = 3;
        Enter(type, 0, {kPotion});
        Press(vk::Escape);
        EXPECT_EQ(GameSystem->sceneNumber, 0);
        EXPECT_EQ(Board().Brightness(), 0);
        EXPECT_EQ(resultByte, 1);
    }
}

// The hint is 0 for better, 1 for equal, 2 for worse, 3 for already worn and -1 for an item the
// hero cannot wear.
TEST_F(ShopScene, EquipHintsCompareTheParameterSum) {
    TOrvItemItem& shield = DbItems->ById(kShield);
    TOrvgPlayerItem& ayla = Hero(1);
    TOrvgPlayerItem& brom = Hero(2);
    // Ayla wears the dagger with 5 attack, so the sword with 10 is better and the club with 5 is
    // equal. Brom fights with two weapons: he cannot take the shield, and a dagger beside his
    // sword is still a gain.
    ayla.Equipment[0] = kDagger;
    brom.TwoWeapons = true;
    brom.Equipment[0] = kSword;
    struct Case {
        int32_t hero, item, hint;
    } cases[] = {
        {1, kSword, 0},  {1, kClub, 1},    {1, kDagger, 3}, {1, kPotion, -1},
        {1, kShield, 0}, {2, kShield, -1}, {2, kDagger, 0}, {2, kSword, 3},
    };
    shield.defenceBonus = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hero " << c.hero << " item " << c.item);
        TOrvgPlayerItem& hero = Hero(c.hero);
        // The comparison must leave the hero's equipment as it was, so a copy taken before the
        // call is checked against it afterwards.
        const std::vector<uint16_t> before(std::begin(hero.Equipment), std::end(hero.Equipment));
        EXPECT_EQ(TOrvShopScene::EquipHint(hero, DbItems->ById(c.item)), c.hint);
        EXPECT_EQ(std::vector<uint16_t>(std::begin(hero.Equipment), std::end(hero.Equipment)), before);
    }
    // With the sword worn, the dagger lowers the sum from 10 to 5.
    ayla.Equipment[0] = kSword;
    EXPECT_EQ(TOrvShopScene::EquipHint(ayla, DbItems->ById(kDagger)), 2);
    // The hero list forbids the shield to Brom.
    shield.heroFlagCount = 2;
    shield.heroFlags.Resize(2);
    shield.heroFlags.Set<uint8_t>(0, 1);
    EXPECT_TRUE(TOrvShopScene::CanWear(ayla, shield));
    // Turned off so that only the hero list can be the reason for refusing the shield.
    brom.TwoWeapons = false;
    EXPECT_FALSE(TOrvShopScene::CanWear(brom, shield));
}

TEST_F(ShopScene, PartySpritesShowWhoCanEquip) {
    // The first flag belongs to hero 1 and is set; the second, for hero 2, stays clear. Only Ayla
    // can use the sword.
    DbItems->ById(kSword).heroFlagCount = 2;
    DbItems->ById(kSword).heroFlags.Resize(2);
    DbItems->ById(kSword).heroFlags.Set<uint8_t>(0, 1);
    GamePartyInfo->GainMoney(1000);
    Enter(1, 0, {kSword, kPotion});
    EXPECT_GE(CharSetGraphicOf(*CurrentMap).IndexOf("walker"), 0);
    GameSystem->frameCounter = 8;
    scene.Draw();
    const TSorvikBoard& b = Board();
    // Pure red in the board's 16-bit format: five bits red, six green, five blue.
    const uint16_t red = 0xF800;
    EXPECT_EQ(b.Pixel(200, 50), red);
    const uint16_t grey = b.Pixel(232, 50);
    EXPECT_NE(grey, red);
    // Grey means equal red and green. Green has one bit more, so its lowest bit is left out of the
    // comparison.
    EXPECT_EQ(grey >> 11, (grey >> 6) & 31);
    // Ayla gains by the sword; Brom gets no arrow.
    EXPECT_EQ(b.Pixel(209, 61), Color(kIconRow + 0));
    EXPECT_NE(b.Pixel(241, 61), Color(kIconRow + 0));

    // Potions: everybody in colour, no arrows.
    Press(vk::Down);
    scene.Draw();
    EXPECT_EQ(b.Pixel(232, 50), red);
    // The pixel that showed the arrow now shows the sprite again.
    EXPECT_EQ(b.Pixel(209, 61), red);
}

// A face on the left moves the text from x 8 to 80, while one on the right leaves it at 8. Either
// way a line holds 38 characters, so the greeting of 40 is cut. The menu's margin is 6 more than
// the text's position: 80 + 6 = 86 and 8 + 6 = 14.
TEST_F(ShopScene, FaceShortensTheTexts) {
    DbVocabulary->shops[0].greeting = std::string(40, 'a');
    GameSystem->faceFile = "face";
    GameSystem->faceShown = true;
    struct Case {
        int32_t faceRight, textX, leftMargin;
    } cases[] = {{0, 80, 86}, {1, 8, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faceRight);
        GameSystem->faceRight = c.faceRight;
        scene.Reset();
        Enter(0, 0, {});
        EXPECT_EQ(scene.textX, c.textX);
        EXPECT_EQ(scene.maxTextLength, 38);
        EXPECT_EQ(scene.messagePanel.leftMargin, c.leftMargin);
        EXPECT_EQ(scene.messagePanel.itemWidth, 220);
        EXPECT_TRUE(ShowsText(scene.messagePanel.contentsSheet, c.textX, 8, std::string(38, 'a'), 0));
    }
    // The last case leaves the text at x 8, so a 39th letter would be found here.
    EXPECT_FALSE(ShowsText(scene.messagePanel.contentsSheet, 8, 8, std::string(39, 'a'), 0));
}

} // namespace
