/*
 * Owns the nine scene objects through global pointers and routes work to them by scene number,
 * from 0 for the field to 8 for debug. CreateScenes has to run before UpdateScene, which calls
 * straight through the pointers. InstallSceneHandover fills the hooks through which scene commands
 * leave their settings in a scene or start its fade-out.
 */
#include "scenes/GameScenes.h"

#include "interpreter/OGD_ScripterHooks.h"

TOrvFieldScene* FieldScene = nullptr;
TOrvMenuScene* MenuScene = nullptr;
TOrvBattleScene* BattleScene = nullptr;
TOrvShopScene* ShopScene = nullptr;
TOrvNameScene* NameScene = nullptr;
TOrvSaveFileScene* SaveFileScene = nullptr;
TOrvTitleScene* TitleScene = nullptr;
TOrvGameOverScene* GameOverScene = nullptr;
TOrvDebugScene* DebugScene = nullptr;

// The pointers are overwritten, not freed, so a second call needs FreeScenes first.
void CreateScenes() {
    FieldScene = new TOrvFieldScene;
    MenuScene = new TOrvMenuScene;
    BattleScene = new TOrvBattleScene;
    ShopScene = new TOrvShopScene;
    NameScene = new TOrvNameScene;
    SaveFileScene = new TOrvSaveFileScene;
    TitleScene = new TOrvTitleScene;
    GameOverScene = new TOrvGameOverScene;
    DebugScene = new TOrvDebugScene;
}

// Pointers are nulled as they are deleted, so lookups find a freed scene missing and a repeated
// call does nothing.
void FreeScenes() {
    delete FieldScene;
    FieldScene = nullptr;
    delete MenuScene;
    MenuScene = nullptr;
    delete BattleScene;
    BattleScene = nullptr;
    delete ShopScene;
    ShopScene = nullptr;
    delete NameScene;
    NameScene = nullptr;
    delete SaveFileScene;
    SaveFileScene = nullptr;
    delete TitleScene;
    TitleScene = nullptr;
    delete GameOverScene;
    GameOverScene = nullptr;
    delete DebugScene;
    DebugScene = nullptr;
}

// The hooks read the global pointers when called, so they may be installed before the scenes
// exist; a request for a missing scene is dropped.
void InstallSceneHandover() {
    SceneHandover.prepareShop = [](const TOrvgShopRequest& shop) {
        if (!ShopScene) return;
        ShopScene->shopType = shop.shopType;
        ShopScene->messageSet = shop.messageSet;
        ShopScene->result = shop.result;
        ShopScene->goods = shop.goods;
    };
    SceneHandover.prepareNameEntry = [](int32_t heroId, int32_t page, bool keepName) {
        if (!NameScene) return;
        NameScene->heroId = heroId;
        NameScene->page = page;
        NameScene->keepName = keepName;
    };
    SceneHandover.prepareEventSave = [] {
        if (!SaveFileScene) return;
        SaveFileScene->saveMode = true;
        SaveFileScene->fromMenu = false;
    };
    SceneHandover.fadeOut = [](int32_t sceneNumber, double step) {
        if (TOrvScene* scene = SceneByNumber(sceneNumber)) scene->FadeOut(step);
    };
}

TOrvScene* SceneByNumber(int number) {
    // Built on each call to hold the current pointers; its order has to match the cases in
    // UpdateScene.
    TOrvScene* scenes[] = {FieldScene,    MenuScene,  BattleScene,   ShopScene, NameScene,
                           SaveFileScene, TitleScene, GameOverScene, DebugScene};
    return number >= 0 && number < 9 ? scenes[number] : nullptr;
}

void UpdateScene(int s) {
    switch (s) {
    case 0:
        FieldScene->Update();
        break;
    case 1:
        MenuScene->Update();
        break;
    case 2:
        BattleScene->Update();
        break;
    case 3:
        ShopScene->Update();
        break;
    case 4:
        NameScene->Update();
        break;
    case 5:
        SaveFileScene->Update();
        break;
    case 6:
        TitleScene->Update();
        break;
    case 7:
        GameOverScene->Update();
        break;
    case 8:
        DebugScene->Update();
        break;
    }
}
