// The save and load scene.
#pragma once

#include "scenes/OS_Base.h"

class TOrvSaveFileScene : public TOrvScene {
public:
    void Update();
    void Draw() override;
};
