// The game over scene.
#pragma once

#include "scenes/OS_Base.h"

class TOrvGameOverScene : public TOrvScene {
public:
    void Update();
    void Draw() override;
};
