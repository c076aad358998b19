// The battle scene.
#pragma once

#include <cstdint>
#include <string>

#include "scenes/OS_Base.h"

class TOrvBattleScene : public TOrvScene {
public:
    void Update();
    void Draw() override;

    // Filled by the caller before the scene is entered.
    int32_t troopId = 0;
    std::string backdropName;
    bool escapeAllowed = false;
    int32_t formation = 0;
    int32_t battleCondition = 0;
    int32_t terrainId = 0;
    bool defeatHandled = false;
    bool firstStrike = false;
    bool eventBattle = false;
    // The field was dark when the battle started: it is not shown again with a transition afterwards.
    bool keepFieldErased = false;
};
