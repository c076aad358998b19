// The troop fixture with a battle scene, which the test's own set-up creates and the tear-down deletes.
#pragma once

#include "scenes/GameScenes.h"
#include "scenes/OS_Battle.h"
#include "tests/state/TroopFixture.h"

class BattleTroopTest : public TroopTest {
  protected:
    void TearDown() override {
        delete BattleScene;
        BattleScene = nullptr;
        TroopTest::TearDown();
    }
    // Troop 1 set up for a battle.
    void Troop() { EnemyTroop->SetupTroop(1, 0, 0, 0, false); }
};
