// The main menu scene.
#pragma once

#include "scenes/OS_Base.h"

class TOrvMenuScene : public TOrvScene {
public:
    void Update();
    void Draw() override;
};
