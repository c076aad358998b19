// The nine scenes, in scene-number order.
#pragma once

#include "scenes/OS_Battle.h"
#include "scenes/OS_Debug.h"
#include "scenes/OS_Field.h"
#include "scenes/OS_GameOver.h"
#include "scenes/OS_Menu.h"
#include "scenes/OS_Name.h"
#include "scenes/OS_SaveFile.h"
#include "scenes/OS_Shop.h"
#include "scenes/OS_Title.h"

extern TOrvFieldScene* FieldScene;
extern TOrvMenuScene* MenuScene;
extern TOrvBattleScene* BattleScene;
extern TOrvShopScene* ShopScene;
extern TOrvNameScene* NameScene;
extern TOrvSaveFileScene* SaveFileScene;
extern TOrvTitleScene* TitleScene;
extern TOrvGameOverScene* GameOverScene;
extern TOrvDebugScene* DebugScene;

// Creates the nine scenes in scene-number order; frees them in the same order.
void CreateScenes();
void FreeScenes();
// Lets the scene commands hand over to the scenes.
void InstallSceneHandover();
// The scene of a scene number 0 to 8, else null.
TOrvScene* SceneByNumber(int number);
// Calls the update of scene number s; any other number calls nothing.
void UpdateScene(int s);
