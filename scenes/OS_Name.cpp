#include "scenes/OS_Name.h"

void TOrvNameScene::Update() {}

void TOrvNameScene::Draw() {}
