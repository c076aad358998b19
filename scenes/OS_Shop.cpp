/*
 * Runs a shop as a state machine. Update opens the scene on its first call and then handles the
 * input of the current state; the Enter methods switch state and set up the message and windows
 * that belong to it. A list passes its selected item to the number window, Buy or Sell trades the
 * item and count held there with the party, and a countdown leads back to the list. The caller's
 * result starts at 1 and becomes 0 with the first trade. Leave resets the scene and sets the scene
 * number to 0.
 */
#include "scenes/OS_Shop.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "database/DataBaseObj.h"
#include "database/OD_Item.h"
#include "database/OD_Vocabulary.h"
#include "engine/GR_CharSet.h"
#include "engine/MultiInput.h"
#include "engine/SorvikDraw.h"
#include "state/GameDataUnit.h"
#include "state/OGD_Map.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_System.h"

namespace {

enum TShopSound { ssCursor = 1, ssDecision = 2, ssCancel = 3, ssBuzzer = 4 };

void PlayShopSound(int n) {
    if (GameSystem) TOrvgSystem::PlaySound(GameSystem->GetSystemSound(n));
}

bool Pressed(int button) {
    return GameInput && GameInput->IsPressed(button);
}

bool Repeated(int button) {
    return GameInput && GameInput->IsRepeated(button);
}

// The value is passed as long long, so each format needs an lld conversion. A 64-bit number takes
// at most 20 characters, which leaves room in the buffer for the short texts used here.
std::string Format(const char* format, int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<long long>(value));
    return text;
}

// Ids without a record (left behind by an edited database) are treated as no item.
const TOrvItemItem* ItemOf(int32_t id) {
    return id > 0 && DbItems ? DbItems->Find(id) : nullptr;
}

// A negative price neither pays the buyer nor charges the seller.
int32_t PriceOf(const TOrvItemItem& item) {
    return std::max(item.price, 0);
}

int32_t Money() {
    return GamePartyInfo ? GamePartyInfo->Money : 0;
}

int32_t Held(int32_t itemId) {
    return GamePartyInfo ? GamePartyInfo->GetItemCount(itemId) : 0;
}

std::string Currency() {
    return DbVocabulary ? DbVocabulary->currency : std::string();
}

// Money amounts handed to the party stay within 32 bits; the party clamps to its own limits.
int32_t ToMoney(int64_t amount) {
    // A total of 5,000,000,000 becomes 2,147,483,647 here instead of wrapping to some other amount
    // in the cast.
    return static_cast<int32_t>(std::clamp<int64_t>(amount, 0, std::numeric_limits<int32_t>::max()));
}

} // namespace

// ---- TOrvShopBuyItemWindow

void TOrvShopBuyItemWindow::Refresh() {
    SetActive(true);
    // An empty list still counts one row, which gives the cursor a place to stand; SelectedItem
    // returns 0 for it and DrawItem draws nothing. The upper bound keeps the size within the
    // signed 32-bit count.
    itemCount = std::max<int32_t>(1, static_cast<int32_t>(std::min<size_t>(goods_.size(), 0x7FFFFFFF)));
    TOrvWindow::Refresh();
}

// The 0 can be passed on freely, because ItemOf finds no record for ids below 1.
int32_t TOrvShopBuyItemWindow::SelectedItem() const {
    return cursor >= 0 && static_cast<size_t>(cursor) < goods_.size() ? goods_[static_cast<size_t>(cursor)]
                                                                      : 0;
}

void TOrvShopBuyItemWindow::DrawItem(int32_t x_, int32_t y_, int32_t n) {
    if (n < 0 || static_cast<size_t>(n) >= goods_.size()) return;
    const TOrvItemItem* item = ItemOf(goods_[static_cast<size_t>(n)]);
    if (!item) return;
    const int32_t price = PriceOf(*item);
    // Colour 3 marks goods the party cannot afford or hold more of. These are the same two
    // conditions Update tests on a decision, so a row in this colour answers with the buzzer;
    // change both places together.
    const int32_t c = Money() < price || Held(item->id) >= TOrvgPartyInfo::kMaxItemCount ? 3 : 0;
    DrawText(x_, y_, item->name, c, false);
    DrawText(x_ + 132, y_, Format("%6lld", price), c, false);
}

// ---- TOrvShopSellItemWindow

void TOrvShopSellItemWindow::Refresh() {
    SetActive(true);
    itemCount = GamePartyInfo ? GamePartyInfo->GetItemEntryCount() : 0;
    // The inventory may have become shorter since the last refresh. With the cursor on row 5 and
    // five entries left, it moves to row 4; with none left it goes to 0.
    if (cursor > 0 && cursor >= itemCount) cursor = std::max(itemCount - 1, 0);
    TOrvWindow::Refresh();
}

int32_t TOrvShopSellItemWindow::SelectedItem() const {
    return GamePartyInfo ? GamePartyInfo->GetItemIdAt(cursor) : 0;
}

void TOrvShopSellItemWindow::DrawItem(int32_t x_, int32_t y_, int32_t n) {
    if (!GamePartyInfo) return;
    const TOrvItemItem* item = ItemOf(GamePartyInfo->GetItemIdAt(n));
    if (!item) return;
    // Items without a positive price cannot be sold, and Update refuses them by the same test.
    const int32_t c = item->price <= 0 ? 3 : 0;
    DrawText(x_, y_, item->name, c, false);
    DrawText(x_ + 120, y_, Format(": %2lld", GamePartyInfo->GetItemCountAt(n)), c, false);
}

// ---- TOrvShopItemNumberWindow

void TOrvShopItemNumberWindow::Setup(int32_t x_, int32_t y_, int32_t width_, int32_t height_) {
    TOrvWindow::Setup(x_, y_, width_, height_, false);
    // The margins place the single item of this window over the two digits of the count, drawn at
    // 158, 40 with 6 pixels each, so the cursor frames the number being changed.
    leftMargin = 158;
    topMargin = 40;
    itemWidth = 12;
    itemCount = 1;
    SetActive(true);
}

int64_t TOrvShopItemNumberWindow::Total() const {
    const TOrvItemItem* item = ItemOf(itemId);
    if (!item) return 0;
    const int64_t price = PriceOf(*item);
    // The price is halved and rounded down before it is multiplied: three items of price 25 sell
    // for 3 x 12 = 36, not 37. The product is taken in 64 bits, since a count times a price can
    // exceed 32.
    return int64_t{count} * (selling ? price / 2 : price);
}

void TOrvShopItemNumberWindow::Refresh() {
    TOrvWindow::Refresh();
    const TOrvItemItem* item = ItemOf(itemId);
    // Without an item the window stays empty after the base refresh. Buy and Sell use this to
    // blank it while the thanks are shown.
    if (!item) return;
    const std::string word = Currency();
    const int32_t l = static_cast<int32_t>(std::min<size_t>(word.size(), 1000));
    DrawText(8, 40, item->name, 0, true);
    DrawText(140, 40, "x ", 0, true);
    DrawText(158, 40, Format("%2lld", count), 0, true);
    // The total takes eight characters of 6 pixels and ends where the currency word begins; the
    // word itself ends at 176. For a one-letter currency the total starts at 122 and the word at
    // 170. The cap on the length keeps these products small.
    DrawText(128 - 6 * l, 72, Format("%8lld", Total()), 0, true);
    DrawText(176 - 6 * l, 72, word, 1, true);
    RedrawItem(0, true);
}

void TOrvShopItemNumberWindow::Update() {
    TOrvWindow::Update();
    int32_t n = count;
    if (Repeated(mbRight)) ++n;
    if (Repeated(mbLeft)) --n;
    if (Repeated(mbUp)) n += 10;
    if (Repeated(mbDown)) n -= 10;
    // The lower bound is applied last, so the count stays at 1 even if the limit is below 1. With
    // a limit of 99, Up at 95 gives 105 and then 99; Down at 5 gives -5 and then 1.
    n = std::max(std::min(n, limit), 1);
    // Pressing against a bound makes no sound and redraws nothing.
    if (n == count) return;
    count = n;
    PlayShopSound(ssCursor);
    Refresh();
}

// ---- TOrvShopScene

TOrvShopScene::TOrvShopScene() = default;

// Leaves state, goods, shopType and result alone. Open chooses the state again through one of the
// Enter methods.
void TOrvShopScene::Reset() {
    TOrvScene::Reset();
    opened = false;
    middlePanel.Close();
    messagePanel.Close();
    helpWindow.Close();
    buyWindow.Close();
    sellWindow.Close();
    numberWindow.Close();
    partyPanel.Close();
    infoPanel.Close();
    goldWindow.Close();
}

std::string TOrvShopScene::Term(const std::string& text) const {
    // A negative length would turn into a huge size in the cast and cut nothing, so it counts as
    // 0.
    return text.substr(0, static_cast<size_t>(std::max(maxTextLength, 0)));
}

// Turns the panel into plain text without a cursor or items. EnterMainMenu has to call it before
// it draws the choices and sets up its own margins, because both would be lost here.
void TOrvShopScene::ShowMessage(const std::string& text) {
    messagePanel.SetCursorVisible(false);
    messagePanel.leftMargin = messagePanel.topMargin = 8;
    messagePanel.itemWidth = messagePanel.columnWidth - 16;
    messagePanel.itemCount = 0;
    messagePanel.Refresh();
    messagePanel.DrawText(textX, 8, Term(text), 0, true);
}

void TOrvShopScene::Open() {
    if (TSorvikBoard* board = GameDisplay ? GameDisplay->Board() : nullptr) board->Clear();
    // Goods without a record are removed from the caller's list itself. The buy window holds a
    // reference to that list, so its rows follow without being told.
    goods.erase(std::remove_if(goods.begin(), goods.end(), [](int32_t id) { return !ItemOf(id); }),
                goods.end());
    middlePanel.Setup(0, 32, 320, 128, false);
    messagePanel.Setup(0, 160, 320, 80, false);
    helpWindow.Setup(0, 0, 320, 32, false);
    // The buy and number windows leave 136 pixels on the right for the party, info and gold
    // panels, stacked 48 + 48 + 32 high. The sell list takes the full width, so Draw leaves those
    // panels out beside it.
    buyWindow.Setup(0, 32, 184, 128, false);
    sellWindow.Setup(0, 32, 320, 128, false);
    numberWindow.Setup(0, 32, 184, 128);
    partyPanel.Setup(184, 32, 136, 48, false);
    infoPanel.Setup(184, 80, 136, 48, false);
    goldWindow.SetupAndRefresh(184, 128, 136, 32, false);
    const bool face = GameSystem && GameSystem->IsFaceShown();
    // A face on the left moves the text from 8 to 80. Those 72 pixels are twelve characters of 6,
    // which is why the length drops from 50 to 38; a face on the right takes the same space from
    // the end of the line.
    textX = face && GameSystem->faceRight == 0 ? 80 : 8;
    maxTextLength = face ? 38 : 50;
    opened = true;
    if (shopType == 1)
        EnterBuyList();
    else if (shopType == 2)
        EnterSellList();
    else
        EnterMainMenu(true);
    if (result) *result = 1;
    TOrvCharSetGraphic* cache = GameMap ? GameMap->GetCharSetGraphic() : nullptr;
    // Loads the members' walking graphics before the fade-in, so DrawPartyHints normally finds
    // them ready while the shop is drawn.
    if (cache && GamePartyInfo) {
        for (int32_t i = 0; i < GamePartyInfo->GetMemberCount(); ++i) {
            TOrvgPlayerItem* member = GamePartyInfo->GetMember(i);
            if (!member) continue;
            const std::string name = member->GetCharsetName();
            if (!name.empty()) cache->Acquire(name);
        }
    }
    FadeIn(20);
}

// The fade runs while the windows are still open; after Reset, Draw returns at once because opened
// is false.
void TOrvShopScene::Leave() {
    FadeOut(20);
    if (TSorvikBoard* board = GameDisplay ? GameDisplay->Board() : nullptr) board->Clear();
    if (GameDisplay) GameDisplay->Present();
    Reset();
    if (GameSystem) GameSystem->sceneNumber = 0;
}

void TOrvShopScene::EnterMainMenu(bool firstTime) {
    state = ssMainMenu;
    helpWindow.SetText("");
    const TOrvVocabularyShop& terms = DbVocabulary->ShopTerms(messageSet);
    ShowMessage(firstTime ? terms.greeting : terms.followUp);
    const std::string* choices[] = {&terms.buyChoice, &terms.sellChoice, &terms.leaveChoice};
    for (int32_t i = 0; i < 3; ++i)
        messagePanel.DrawText(textX, 24 + 16 * i, "  " + Term(*choices[i]), 0, true);
    const bool face = GameSystem && GameSystem->IsFaceShown();
    // The item rows must match the choices drawn above: they start at 24 and the cursor begins 6
    // pixels after textX, while two spaces put the words at 12. With a face on the left the items
    // span 86 to 306, with one on the right 14 to 234, short of the face at 256, and without a
    // face 14 to 306.
    messagePanel.topMargin = 24;
    messagePanel.leftMargin = textX + 6;
    messagePanel.itemWidth = face ? 220 : 292;
    messagePanel.itemCount = 3;
    messagePanel.SetActive(true);
}

void TOrvShopScene::ShowItemInfo(int32_t itemId) {
    const TOrvItemItem* item = ItemOf(itemId);
    helpWindow.SetText(item ? item->description : std::string());
    infoPanel.Refresh();
    infoPanel.DrawText(8, 8, DbVocabulary->possessed, 1, true);
    infoPanel.DrawText(8, 24, DbVocabulary->equipped, 1, true);
    // An unknown item shows both counts as 0 and an empty help line.
    const int32_t held = item ? Held(itemId) : 0;
    const int32_t worn = item && GamePartyInfo ? GamePartyInfo->CountEquipped(itemId) : 0;
    infoPanel.DrawText(116, 8, Format("%2lld", held), 0, true);
    infoPanel.DrawText(116, 24, Format("%2lld", worn), 0, true);
}

void TOrvShopScene::EnterBuyList() {
    state = ssBuyList;
    ShowMessage(DbVocabulary->ShopTerms(messageSet).buyPrompt);
    buyWindow.Refresh();
    ShowItemInfo(buyWindow.SelectedItem());
}

void TOrvShopScene::EnterBuyQuantity() {
    state = ssBuyQuantity;
    ShowMessage(DbVocabulary->ShopTerms(messageSet).buyQuantity);
    const int32_t id = buyWindow.SelectedItem();
    const TOrvItemItem* item = ItemOf(id);
    const int32_t price = item ? PriceOf(*item) : 0;
    numberWindow.selling = false;
    numberWindow.itemId = id;
    numberWindow.count = 1;
    // The limit is the smaller of what the money buys and what still fits. With 500 money and a
    // price of 120 it is 4, or 3 if there is room for three more. A price of 0 skips the division.
    // Update enters here only if one piece is affordable and fits, so the limit is at least 1.
    numberWindow.limit = std::min(price < 1 ? TOrvgPartyInfo::kMaxItemCount : Money() / price,
                                  TOrvgPartyInfo::kMaxItemCount - Held(id));
    numberWindow.Refresh();
}

// The trade reads the item and count from the number window, so that window may be emptied only
// after money and goods have changed hands. The gold, info and list windows are refreshed after
// the trade to show the new amounts and colours.
void TOrvShopScene::Buy() {
    if (!GamePartyInfo) return;
    const int32_t id = numberWindow.itemId;
    GamePartyInfo->LoseMoney(ToMoney(numberWindow.Total()));
    GamePartyInfo->AddItem(id, numberWindow.count);
    state = ssBought;
    ShowMessage(DbVocabulary->ShopTerms(messageSet).bought);
    goldWindow.Refresh();
    ShowItemInfo(id);
    buyWindow.Refresh();
    if (result) *result = 0;
    numberWindow.itemId = 0;
    numberWindow.Refresh();
    // Update takes one off in each frame, so the list returns on the thirtieth update after this
    // one.
    countdown = kThanksFrames;
}

void TOrvShopScene::EnterSellList() {
    state = ssSellList;
    ShowMessage(DbVocabulary->ShopTerms(messageSet).sellPrompt);
    // The refresh comes first because it may pull the cursor back into a shortened inventory; the
    // info must describe the row selected after that.
    sellWindow.Refresh();
    ShowItemInfo(sellWindow.SelectedItem());
}

void TOrvShopScene::EnterSellQuantity() {
    state = ssSellQuantity;
    ShowMessage(DbVocabulary->ShopTerms(messageSet).sellQuantity);
    const int32_t id = sellWindow.SelectedItem();
    numberWindow.selling = true;
    numberWindow.itemId = id;
    numberWindow.count = 1;
    numberWindow.limit = Held(id);
    numberWindow.Refresh();
    // Remembered apart from the number window, whose itemId Sell clears while Draw still needs the
    // item for the party's hints.
    soldItem = id;
}

void TOrvShopScene::Sell() {
    if (!GamePartyInfo) return;
    const int32_t id = numberWindow.itemId;
    GamePartyInfo->GainMoney(ToMoney(numberWindow.Total()));
    // The pieces leave the party before the sell list is refreshed, so its row count and cursor
    // already fit the new inventory.
    GamePartyInfo->RemoveItem(id, numberWindow.count);
    state = ssSold;
    ShowMessage(DbVocabulary->ShopTerms(messageSet).sold);
    goldWindow.Refresh();
    if (result) *result = 0;
    ShowItemInfo(id);
    sellWindow.Refresh();
    numberWindow.itemId = 0;
    numberWindow.Refresh();
    countdown = kThanksFrames;
}

void TOrvShopScene::CancelList() {
    PlayShopSound(ssCancel);
    if (BuysAndSells())
        EnterMainMenu(false);
    else
        Leave();
}

void TOrvShopScene::Update() {
    if (!opened) Open();
    // One state is handled per call. A press that changes the state is not tested again by the new
    // state in the same frame.
    switch (state) {
    case ssMainMenu:
        messagePanel.Update();
        if (Pressed(mbDecision)) {
            PlayShopSound(ssDecision);
            if (messagePanel.cursor == 0)
                EnterBuyList();
            else if (messagePanel.cursor == 1)
                EnterSellList();
            else
                Leave();
        } else if (Pressed(mbCancel)) {
            PlayShopSound(ssCancel);
            Leave();
        }
        break;
    case ssBuyList: {
        // The item is compared before and after the cursor moves, so the help and info texts are
        // redrawn only when the selection changes.
        const int32_t before = buyWindow.SelectedItem();
        buyWindow.Update();
        const int32_t id = buyWindow.SelectedItem();
        if (id != before) ShowItemInfo(id);
        if (Pressed(mbDecision)) {
            const TOrvItemItem* item = ItemOf(id);
            if (item && Money() >= PriceOf(*item) && Held(id) < TOrvgPartyInfo::kMaxItemCount) {
                PlayShopSound(ssDecision);
                EnterBuyQuantity();
            } else {
                PlayShopSound(ssBuzzer);
            }
        } else if (Pressed(mbCancel)) {
            CancelList();
        }
        break;
    }
    case ssBuyQuantity:
        numberWindow.Update();
        if (Pressed(mbDecision)) {
            PlayShopSound(ssDecision);
            Buy();
        } else if (Pressed(mbCancel)) {
            PlayShopSound(ssCancel);
            EnterBuyList();
        }
        break;
    case ssBought:
        countdown = std::max(countdown - 1, 0);
        if (countdown == 0) EnterBuyList();
        break;
    case ssSellList: {
        const int32_t before = sellWindow.SelectedItem();
        sellWindow.Update();
        const int32_t id = sellWindow.SelectedItem();
        if (id != before) ShowItemInfo(id);
        if (Pressed(mbDecision)) {
            const TOrvItemItem* item = ItemOf(id);
            if (item && item->price > 0) {
                PlayShopSound(ssDecision);
                EnterSellQuantity();
            } else {
                PlayShopSound(ssBuzzer);
            }
        } else if (Pressed(mbCancel)) {
            CancelList();
        }
        break;
    }
    case ssSellQuantity:
        numberWindow.Update();
        if (Pressed(mbDecision)) {
            PlayShopSound(ssDecision);
            Sell();
        } else if (Pressed(mbCancel)) {
            PlayShopSound(ssCancel);
            EnterSellList();
        }
        break;
    case ssSold:
        countdown = std::max(countdown - 1, 0);
        if (countdown == 0) EnterSellList();
        break;
    }
}

bool TOrvShopScene::CanWear(TOrvgPlayerItem& member, const TOrvItemItem& item) {
    return item.AllowsHero(member.id, member.GetJobId()) &&
           !(item.type == TOrvItemItem::itShield && member.TwoWeapons);
}

int32_t TOrvShopScene::EquipHint(TOrvgPlayerItem& member, const TOrvItemItem& item) {
    const int32_t slot = item.GetEquipSlot();
    if (slot < 0 || !CanWear(member, item)) return -1;
    if (member.IsEquipped(item.id)) return 3;
    uint16_t saved[TOrvgPlayerItem::kSlots];
    std::copy(std::begin(member.Equipment), std::end(member.Equipment), saved);
    const int32_t now = member.GetParamSum();
    // Puts the item on for a moment, reads the sum and restores every slot before returning, so
    // each trial starts from what the member really wears.
    auto trial = [&](int32_t s) {
        member.SetEquipmentDirect(s, item.id);
        const int32_t sum = member.GetParamSum();
        std::copy(std::begin(saved), std::end(saved), member.Equipment);
        return sum;
    };
    const int32_t sum = trial(slot);
    int32_t hint = sum > now ? 0 : sum < now ? 2 : 1;
    // A member with two weapons may gain from the second hand instead. With a sum of 120 now, 115
    // in the usual slot and 124 in slot 1, the hint changes from 2 to 0. This trial can only
    // improve the hint to stronger.
    if (item.IsWeapon() && member.TwoWeapons && trial(1) > now) hint = 0;
    return hint;
}

void TOrvShopScene::DrawPartyHints(int32_t itemId) {
    if (!GamePartyInfo || !GameSystem || !GameDisplay || !GameDisplay->Board()) return;
    TSorvikBoard& board = *GameDisplay->Board();
    TOrvCharSetGraphic* cache = GameMap ? GameMap->GetCharSetGraphic() : nullptr;
    const TOrvItemItem* item = ItemOf(itemId);
    const int32_t frames = GameSystem->frameCounter;
    const int32_t members = std::min(GamePartyInfo->GetMemberCount(), TOrvgPartyInfo::kMaxMembers);
    for (int32_t i = 0; i < members; ++i) {
        TOrvgPlayerItem* member = GamePartyInfo->GetMember(i);
        if (!member) continue;
        // With no item selected, everyone walks in colour and no arrows appear.
        const bool wears = !item || CanWear(*member, *item);
        const std::string name = member->GetCharsetName();
        if (cache && !name.empty()) {
            int index = cache->IndexOf(name);
            if (index < 0) index = cache->Acquire(name);
            // The graphics cache belongs to the map, so its two settings are put back after each
            // sprite; otherwise the grey would carry over to later drawing.
            const bool grayscale = cache->Grayscale;
            const int32_t level = cache->TransparencyLevel;
            cache->Grayscale = !wears;
            cache->TransparencyLevel = 0;
            // Members who can wear the item step through four patterns, 12 frames each; at frame
            // 30 the pattern is 2. The others stay on pattern 1.
            const int32_t pattern = wears ? (frames / 12) % 4 : 1;
            cache->DrawCharacter(board, 200 + 32 * i, 68, index, member->GetCharsetIndex(), 2, pattern, 0);
            cache->Grayscale = grayscale;
            cache->TransparencyLevel = level;
        }
        if (!item) continue;
        const int32_t hint = EquipHint(*member, *item);
        if (hint >= 0)
            GameSystem->SystemGraphic().DrawSmallIcon(board, 208 + 32 * i, 60, (frames / 8) % 4, hint);
    }
}

void TOrvShopScene::Draw() {
    if (!opened) return;
    helpWindow.Draw();
    if (state == ssMainMenu) {
        middlePanel.Draw();
        messagePanel.Draw();
    } else {
        messagePanel.Draw();
        if (state == ssBuyList)
            buyWindow.Draw();
        else if (state == ssSellList)
            sellWindow.Draw();
        else
            numberWindow.Draw();
        // The number window stays up during the thanks as well, so all states but the main menu
        // and the sell list show the side panels. The hints follow the item being sold, or else
        // the one selected in the buy list.
        if (state != ssSellList) {
            partyPanel.Draw();
            infoPanel.Draw();
            goldWindow.Draw();
            DrawPartyHints(state == ssSellQuantity || state == ssSold ? soldItem : buyWindow.SelectedItem());
        }
    }
    // Drawn last so that the face lies on top of the message panel.
    if (GameSystem && GameSystem->IsFaceShown() && GameDisplay && GameDisplay->Board()) {
        TSorvikSheet& face = GameSystem->FaceSheet();
        GameDisplay->Board()->Draw(GameSystem->faceRight ? 256 : 16, 176, face, face.GetBounds());
    }
}
