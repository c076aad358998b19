#include "scenes/OS_Title.h"

void TOrvTitleScene::Update() {}

void TOrvTitleScene::Draw() {}
