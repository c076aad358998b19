#include "scenes/OS_Menu.h"

void TOrvMenuScene::Update() {}

void TOrvMenuScene::Draw() {}
