#include "scenes/OS_Field.h"

#include "engine/SorvikDraw.h"
#include "scenes/GameDataUnit.h"
#include "state/OGD_System.h"

void TOrvFieldScene::Update() {
    // Test play: F9 held opens the debug scene.
    if (TestPlayMode && GameDisplay->IsKeyDown(vk::F9)) GameSystem->sceneNumber = 8;
}

void TOrvFieldScene::Draw() {}
