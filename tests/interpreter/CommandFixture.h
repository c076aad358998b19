// The interpreter's running game with the screen, pictures, teleports and the recording music library,
// for the tests of the command families.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "cantrel/CantrelLog.h"
#include "engine/Cantrel.h"
#include "interpreter/OGD_ScripterHooks.h"
#include "state/OGD_HeroSprite.h"
#include "state/OGD_Picture.h"
#include "state/OGD_Screen.h"
#include "state/OGD_Teleport.h"
#include "tests/interpreter/ScripterFixture.h"
#include "tests/support/RecordingCantrel.h"

namespace scriptertest {

class CommandTest : public ScripterTest {
  protected:
    std::string logPath;
    int gameOverChecks = 0;

    void SetUp() override {
        ScripterTest::SetUp();
        logPath = StartRecordingCantrel(folder);
        GameScreen = new TOrvgScreen;
        GamePictures = new TOrvgPicture;
        GameTeleports = new TOrvgTeleport;
        ScripterHooks = TOrvgScripterHooks();
        LastBattleRequest = TOrvgBattleRequest();
        ScripterLinks.checkGameOver = [] { ++Cmds()->gameOverChecks; };
    }

    void TearDown() override {
        ScripterHooks = TOrvgScripterHooks();
        SceneHandover = TOrvgSceneHandover();
        BattleLinks = TOrvgBattleLinks();
        delete GameTeleports;
        GameTeleports = nullptr;
        delete GamePictures;
        GamePictures = nullptr;
        delete GameScreen;
        GameScreen = nullptr;
        StopRecordingCantrel();
        ScripterTest::TearDown();
    }

    static CommandTest* Cmds() { return static_cast<CommandTest*>(Current()); }

    std::vector<cantrel::TCantrelCall> Calls() const { return cantrel::ReadCantrelLog(logPath); }
    void ClearCalls() const { std::remove(logPath.c_str()); }
    // The names of the recorded calls, in order.
    std::vector<std::string> CallNames() const {
        std::vector<std::string> names;
        for (const cantrel::TCantrelCall& c : Calls())
            names.push_back(c.name);
        return names;
    }

    // Starts the lines and runs one field frame.
    void StartAndFrame(const std::vector<Command>& lines, int32_t eventId = 0) {
        Start(lines, eventId);
        Frame();
    }
};

} // namespace scriptertest
