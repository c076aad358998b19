#include "scenes/OS_GameOver.h"

void TOrvGameOverScene::Update() {}

void TOrvGameOverScene::Draw() {}
