// The map fixture with the real map events, the party character, the vehicles, the game state they read
// and a keyboard, for the map event, party character and vehicle tests.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cantrel/CantrelLog.h"
#include "database/GameRandom.h"
#include "engine/Cantrel.h"
#include "engine/MultiInput.h"
#include "platform/NullClock.h"
#include "platform/NullKeyMirror.h"
#include "state/OGD_Event.h"
#include "state/OGD_Party.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_Screen.h"
#include "state/OGD_ScriptData.h"
#include "state/OGD_Ship.h"
#include "state/OGD_System.h"
#include "state/SaveData.h"
#include "tests/state/MapFixture.h"
#include "tests/support/RecordingCantrel.h"

class MapCharsTest : public MapTest {
  protected:
    void SetUp() override {
        MapTest::SetUp();
        logPath = StartRecordingCantrel(folder);
        SeedRandom(7);
        TestPlayMode = false;
        GameSystem = new TOrvgSystem;
        HeroRoster = new TOrvgPlayer;
        GamePartyInfo = new TOrvgPartyInfo;
        GameScreen = new TOrvgScreen;
        InterpreterLinks.mapInterpreterRunning = [this] { return mapScript.IsRunning(); };
        input = std::make_unique<TMultiInput>(&keys, &clock, TMultiInput::smManual);
        GameInput = input.get();
        CreateMapCharacters();
        P().MapId = 1;
    }
    void TearDown() override {
        FreeMapCharacters();
        InterpreterLinks = TOrvgInterpreterLinks();
        ScreenLinks = TOrvgScreenLinks();
        SaveLinks = TOrvgSaveLinks();
        PartyLinks = TOrvgPartyLinks();
        TOrvgMapEvents::SavedStateMatches = nullptr;
        GameInput = nullptr;
        input.reset();
        delete GameScreen;
        GameScreen = nullptr;
        delete GamePartyInfo;
        GamePartyInfo = nullptr;
        delete HeroRoster;
        HeroRoster = nullptr;
        delete GameSystem;
        GameSystem = nullptr;
        StopRecordingCantrel();
        MapTest::TearDown();
    }

    static TOrvgParty& P() { return *PartyCharacter; }

    // A map-file event with one page that runs a message; shape adjusts the page before the run-time
    // event is made from it.
    template <class F> static TOrvgEventItem& MakeEvent(int32_t x, int32_t y, F shape) {
        TOrvEventItem& record = writer::AddEvent(*CurrentMap, "E", x, y);
        TOrvEventPageItem& page = record.pages.Items(0);
        writer::SetCommands(page, writer::MessageCommands({"hello"}));
        shape(record, page);
        return static_cast<TOrvgEventItem&>(*GameMap->Events.GetOrCreate(record.id));
    }
    static TOrvgEventItem& MakeEvent(int32_t x, int32_t y, uint8_t trigger, uint8_t layer) {
        return MakeEvent(x, y, [&](TOrvEventItem&, TOrvEventPageItem& page) {
            page.trigger = trigger;
            page.layer = layer;
        });
    }

    // One frame with the given keys held.
    void Hold(std::initializer_list<int> vks) {
        keys.ReleaseAll();
        for (int k : vks)
            keys.SetKey(k, true);
        input->Sample();
        input->Update();
    }
    void FrameHolding(std::initializer_list<int> vks) {
        Hold(vks);
        Frame();
    }
    // A started run of the map interpreter.
    void RunInterpreter() {
        TOrvEventScriptList list;
        list.Add(writer::kCmdShowMessage, 0, "x");
        list.Add(writer::kCmdEnd, 0, "");
        mapScript.StartScript(0, list);
    }

    std::vector<cantrel::TCantrelCall> Calls() const { return cantrel::ReadCantrelLog(logPath); }

    std::string logPath;
    NullClock clock;
    NullKeyMirror keys{&clock};
    std::unique_ptr<TMultiInput> input;
    // The map interpreter's state as the map characters see it.
    TOrvgScriptState mapScript;
};
