#include "scenes/OS_Shop.h"

void TOrvShopScene::Update() {}

void TOrvShopScene::Draw() {}
