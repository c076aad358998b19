// The shop scene: buying from a list of goods and selling from the inventory, with the party's walking
// sprites showing who can equip the item under the cursor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scenes/GameWindows.h"
#include "scenes/OS_Base.h"

class TOrvItemItem;
class TOrvgPlayerItem;

// The goods with their prices.
class TOrvShopBuyItemWindow : public TOrvWindow {
  public:
    explicit TOrvShopBuyItemWindow(const std::vector<int32_t>& goods) : goods_(goods) {}
    void Refresh() override;
    // 0 past the end of the goods.
    int32_t SelectedItem() const;

  protected:
    void DrawItem(int32_t x, int32_t y, int32_t n) override;

  private:
    const std::vector<int32_t>& goods_;
};

// The inventory with its counts, in two columns.
class TOrvShopSellItemWindow : public TOrvWindow {
  public:
    TOrvShopSellItemWindow() { columns = 2; }
    void Refresh() override;
    // 0 for an empty inventory.
    int32_t SelectedItem() const;

  protected:
    void DrawItem(int32_t x, int32_t y, int32_t n) override;
};

// The quantity to buy or sell and its total price.
class TOrvShopItemNumberWindow : public TOrvWindow {
  public:
    void Setup(int32_t x, int32_t y, int32_t width, int32_t height);
    void Refresh() override;
    void Update() override;
    // count x price when buying, count x (price div 2) when selling.
    int64_t Total() const;

    // 0: none.
    int32_t itemId = 0;
    int32_t count = 1;
    int32_t limit = 1;
    bool selling = false;
};

class TOrvShopScene : public TOrvScene {
  public:
    enum TState { ssMainMenu, ssBuyList, ssBuyQuantity, ssBought, ssSellList, ssSellQuantity, ssSold };
    // Frames the thanks stay before the list returns.
    static constexpr int32_t kThanksFrames = 30;

    TOrvShopScene();
    void Update();
    void Draw() override;
    void Reset() override;

    // Whether the party member may equip the item: allowed by the item and no shield for a hero who
    // carries two weapons.
    static bool CanWear(TOrvgPlayerItem& member, const TOrvItemItem& item);
    // The arrow's row for an equipment item the member can equip: 0 stronger, 1 the same, 2 weaker, 3 worn
    // already; -1 for no arrow. The member's equipment is the same afterwards.
    static int32_t EquipHint(TOrvgPlayerItem& member, const TOrvItemItem& item);

    // Filled by the caller before the scene is entered: 0 buy and sell, 1 buy only, 2 sell only.
    int32_t shopType = 0;
    // The vocabulary's shop kind 0 to 2.
    int32_t messageSet = 0;
    // 1 while nothing was bought or sold; may be null.
    uint8_t* result = nullptr;
    std::vector<int32_t> goods;

    bool opened = false;
    TState state = ssMainMenu;
    int32_t countdown = 0;
    int32_t soldItem = 0;
    int32_t textX = 8;
    int32_t maxTextLength = 50;

    TOrvWindow middlePanel;
    TOrvWindow messagePanel;
    TOrvHelpWindow helpWindow;
    TOrvShopBuyItemWindow buyWindow{goods};
    TOrvShopSellItemWindow sellWindow;
    TOrvShopItemNumberWindow numberWindow;
    TOrvWindow partyPanel;
    TOrvWindow infoPanel;
    TOrvGoldWindow goldWindow;

  private:
    void Open();
    void Leave();
    void EnterMainMenu(bool firstTime);
    void ShowItemInfo(int32_t itemId);
    void DrawPartyHints(int32_t itemId);
    void EnterBuyList();
    void EnterBuyQuantity();
    void Buy();
    void EnterSellList();
    void EnterSellQuantity();
    void Sell();
    // Cancel in a list: back to the main menu of a shop that has one, else out.
    void CancelList();
    // The message panel emptied and showing one of the shop's texts.
    void ShowMessage(const std::string& text);
    std::string Term(const std::string& text) const;
    bool BuysAndSells() const { return shopType != 1 && shopType != 2; }
};
