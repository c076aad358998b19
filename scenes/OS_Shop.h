// The shop scene.
#pragma once

#include "scenes/OS_Base.h"

class TOrvShopScene : public TOrvScene {
public:
    void Update();
    void Draw() override;
};
