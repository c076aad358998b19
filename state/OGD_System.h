// The game-wide state of a running game.
#pragma once

#include <cstdint>

#include "database/Catalog.h"

class TOrvgSystem : public TCatalogBaseItem {
public:
    TOrvgSystem() { TOrvgSystem::Clear(); }
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;

    // 0 field, 1 menu, 2 battle, 3 shop, 4 name entry, 5 save and load, 6 title, 7 game over, 8 debug.
    uint8_t sceneNumber = 0;
    int32_t frameCounter = 0;
};

extern TOrvgSystem* GameSystem;
