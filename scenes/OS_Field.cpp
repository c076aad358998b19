#include "scenes/OS_Field.h"

void TOrvFieldScene::Update() {}

void TOrvFieldScene::Draw() {}
