#include "scenes/OS_Battle.h"

void TOrvBattleScene::Update() {}

void TOrvBattleScene::Draw() {}
