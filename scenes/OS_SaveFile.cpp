#include "scenes/OS_SaveFile.h"

void TOrvSaveFileScene::Update() {}

void TOrvSaveFileScene::Draw() {}
