#include "scenes/OS_Debug.h"

void TOrvDebugScene::Update() {}

void TOrvDebugScene::Draw() {}
