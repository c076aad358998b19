// The scene commands' hand-over as the scenes install it.
#include "interpreter/OGD_ScripterHooks.h"
#include "scenes/GameScenes.h"
#include "tests/scenes/WindowFixture.h"

using namespace windowtest;

namespace {

// The scenes are plain members, and the hand-over reaches them only through the global scene
// pointers, so a test decides when each one becomes visible to it.
class SceneHandoverTest : public WindowFixture {
  protected:
    TOrvShopScene shop;
    TOrvNameScene name;
    TOrvSaveFileScene save;

    void TearDown() override {
        // These globals outlive the fixture; left set, the pointers would dangle once the member
        // scenes are destroyed.
        SceneHandover = TOrvgSceneHandover();
        ShopScene = nullptr;
        NameScene = nullptr;
        SaveFileScene = nullptr;
        WindowFixture::TearDown();
    }
};

TEST_F(SceneHandoverTest, FillsTheScenesOfTheCommands) {
    InstallSceneHandover();
    uint8_t result = 0;
    TOrvgShopRequest request;
    request.shopType = 2;
    request.messageSet = 1;
    request.goods = {4, 7};
    request.result = &result;
    // No scene yet: nothing to fill.
    SceneHandover.prepareShop(request);
    SceneHandover.prepareNameEntry(3, 1, true);
    SceneHandover.prepareEventSave();
    SceneHandover.fadeOut(0, 3);
    SceneHandover.fadeOut(9, 3);
    // The request holds 4 and 7, but the shop is not yet registered, so nothing may reach it.
    EXPECT_TRUE(shop.goods.empty());

    ShopScene = &shop;
    NameScene = &name;
    SaveFileScene = &save;
    SceneHandover.prepareShop(request);
    EXPECT_EQ(shop.shopType, 2);
    EXPECT_EQ(shop.messageSet, 1);
    EXPECT_EQ(shop.goods, std::vector<int32_t>({4, 7}));
    // The scene keeps the caller's pointer itself, so result must outlive its use.
    EXPECT_EQ(shop.result, &result);

    SceneHandover.prepareNameEntry(3, 1, true);
    EXPECT_EQ(name.heroId, 3);
    EXPECT_EQ(name.page, 1);
    EXPECT_TRUE(name.keepName);

    // Set beforehand so that the false expected below proves the call clears it.
    save.fromMenu = true;
    SceneHandover.prepareEventSave();
    EXPECT_TRUE(save.saveMode);
    EXPECT_FALSE(save.fromMenu);

    // The shop fades out by its scene number.
    display.Board()->SetBrightness(100);
    SceneHandover.fadeOut(3, 50);
    EXPECT_EQ(display.Board()->Brightness(), 0);
}

} // namespace
