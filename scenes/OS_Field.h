// The field scene.
#pragma once

#include "scenes/OS_Base.h"

class TOrvFieldScene : public TOrvScene {
public:
    void Update();
    void Draw() override;

    // The field draws even while lagging after the message window's seventh closing step.
    bool forcedDraw = false;
};
