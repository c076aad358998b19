// The name entry scene.
#pragma once

#include "scenes/OS_Base.h"

class TOrvNameScene : public TOrvScene {
public:
    void Update();
    void Draw() override;
};
