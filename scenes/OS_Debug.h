// The debug scene.
#pragma once

#include "scenes/OS_Base.h"

class TOrvDebugScene : public TOrvScene {
public:
    void Update();
    void Draw() override;
};
