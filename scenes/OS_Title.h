// The title scene.
#pragma once

#include "scenes/OS_Base.h"

class TOrvTitleScene : public TOrvScene {
public:
    void Update();
    void Draw() override;
};
