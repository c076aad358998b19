// A small running game for the interpreter tests: a database with heroes, items and common events, the
// system state, party and roster, the message window and queue, a current map with map events of a test
// character class, a display and input on the null platform; command lists are built in code.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "database/OD_CommonEvent.h"
#include "database/OD_Item.h"
#include "database/OD_Map.h"
#include "database/OD_Player.h"
#include "engine/HelperUtils.h"
#include "engine/MultiInput.h"
#include "engine/SorvikDraw.h"
#include "interpreter/OGD_Scripter.h"
#include "platform/Glyphs.h"
#include "platform/NullGlyphs.h"
#include "platform/NullPlatform.h"
#include "state/GameDataUnit.h"
#include "state/MessagePool.h"
#include "state/OGD_Character.h"
#include "state/OGD_Map.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_System.h"
#include "tests/interpreter/TestMessageBox.h"
#include "tests/support/TestMapState.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/MapWriter.h"

namespace scriptertest {

using writer::Command;

class TTestCharacter : public TOrvgCharacter {
  public:
    using TOrvgCharacter::TOrvgCharacter;
    void UpdateMovement() override {}
    void UpdateFacing() override { ++facingUpdates; }
    int facingUpdates = 0;
};

// The start requests and page commands of map events, as the map events' unit keeps them.
struct TPendingStart {
    bool pending = false;
    bool byKey = false;
    TOrvEventScriptList commands;
};

class ScripterTest : public ::testing::Test {
  protected:
    NullPlatform p;
    NullGlyphs glyphs;
    TSorvikDraw display{TDisplayPlatform{&p.clock, &p.window, &p.events, &p.keys}};
    TMultiInput input{&p.keys, &p.clock, TMultiInput::smManual};
    std::unique_ptr<TOrvDataBase> db;
    std::string folder;
    TTestMessageBox box;
    TOrvgScripter interp;
    int pageRefreshes = 0;
    std::vector<TPendingStart> starts{8};

    void SetUp() override {
        folder = writer::MakeTempFolder("interp");
        ProgramFolder = folder;
        display.SetScreenMode(smWindow);
        display.Initialize();
        GameDisplay = &display;
        GameInput = &input;
        SetProgramGlyphs(&glyphs);
        TestPlayMode = false;
        db = std::make_unique<TOrvDataBase>();
        for (int32_t id = 1; id <= 5; ++id)
            DbHeroes->GetOrCreate(id)->name = "Hero" + std::to_string(id);
        for (int32_t id = 1; id <= 3; ++id)
            DbItems->GetOrCreate(id)->name = "Item" + std::to_string(id);
        GameSystem = new TOrvgSystem;
        HeroRoster = new TOrvgPlayer;
        HeroRoster->Reset();
        GamePartyInfo = new TOrvgPartyInfo;
        GamePartyInfo->Clear();
        ScripterMessageBox = &box;
        MessageLinks.windowVisible = [this] { return box.IsVisible(); };
        GameMessagePool = new TOrvMessagePool;
        party = StartTestMap<TTestCharacter>();
        CharacterLinks.refreshEventPages = [] { ++Current()->pageRefreshes; };
        ScripterLinks = TOrvgScripterLinks();
        InterpreterLinks = TOrvgInterpreterLinks();
        InstallInterpreterLinks();
        InterpreterLinks.takePendingStart = [](TOrvgCharacter& ev, bool& byKey,
                                               const TOrvEventScriptList*& c) {
            TPendingStart& s = Current()->starts.at(static_cast<size_t>(ev.id));
            if (!s.pending) return false;
            s.pending = false;
            byKey = s.byKey;
            c = &s.commands;
            return true;
        };
        current_ = this;
    }

    void TearDown() override {
        current_ = nullptr;
        ScripterLinks = TOrvgScripterLinks();
        InterpreterLinks = TOrvgInterpreterLinks();
        EndTestMap(party);
        delete GameMessagePool;
        GameMessagePool = nullptr;
        MessageLinks = TOrvgMessageLinks();
        ScripterMessageBox = nullptr;
        delete GamePartyInfo;
        GamePartyInfo = nullptr;
        delete HeroRoster;
        HeroRoster = nullptr;
        delete GameSystem;
        GameSystem = nullptr;
        db.reset();
        SetProgramGlyphs(nullptr);
        GameInput = nullptr;
        GameDisplay = nullptr;
        TestPlayMode = false;
        ProgramFolder.clear();
        writer::RemoveFolder(folder);
    }

    static ScripterTest* Current() { return current_; }

    // The lines and then the end marker.
    static void Fill(TOrvEventScriptList& list, const std::vector<Command>& lines) {
        list.Clear();
        for (const Command& c : lines)
            list.Add(c.code, c.indent, c.text, c.args);
        list.Add(0, 0, "");
    }
    // Starts the map interpreter on the lines as a common event would.
    void Start(const std::vector<Command>& lines, int32_t eventId = 0) {
        TOrvEventScriptList list;
        Fill(list, lines);
        interp.StartScript(eventId, list);
    }
    // One field frame: input, the message window, the map interpreter.
    void Frame() {
        input.Sample();
        input.Update();
        box.Update();
        interp.UpdateMap();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Starts and runs the lines until the interpreter is idle, at most a few frames.
    void Run(const std::vector<Command>& lines) {
        Start(lines);
        for (int i = 0; i < 4 && interp.IsRunning(); ++i)
            Frame();
    }
    static TOrvCommonEventItem& AddCommonEvent(int32_t id, const std::vector<Command>& lines) {
        TOrvCommonEventItem& ce = *DbCommonEvents->GetOrCreate(id);
        Fill(ce.commands, lines);
        ce.EncodeCommands();
        return ce;
    }
    // A map event of the map file with one page, and its run-time character.
    TTestCharacter& AddMapEvent(const std::vector<Command>& lines) {
        TOrvEventItem& ev = writer::AddEvent(*CurrentMap, "ev", 1, 1);
        TOrvEventPageItem& page = ev.pages.ById(1);
        Fill(page.commands, lines);
        page.EncodeCommands();
        auto* c = static_cast<TTestCharacter*>(GameMap->Events.GetOrCreate(ev.id));
        Fill(starts.at(static_cast<size_t>(ev.id)).commands, lines);
        return *c;
    }
    static int32_t Var(int32_t id) { return GameSystem->GetVariable(id); }
    static bool Switch(int32_t id) { return GameSystem->GetSwitch(id); }

    std::unique_ptr<TTestCharacter> party;

  private:
    static inline ScripterTest* current_ = nullptr;
};

// Command builders.
inline Command Cmd(int32_t code, std::vector<int32_t> args = {}, int32_t indent = 0, std::string text = "") {
    return Command{code, indent, std::move(text), std::move(args)};
}
inline Command SetVar(int32_t id, int32_t value, int32_t indent = 0) {
    return Cmd(10220, {0, id, 0, 0, 0, value}, indent);
}
inline Command AddVar(int32_t id, int32_t value, int32_t indent = 0) {
    return Cmd(10220, {0, id, 0, 1, 0, value}, indent);
}
inline Command SwitchOn(int32_t id, int32_t indent = 0) {
    return Cmd(10210, {0, id, 0, 0}, indent);
}

} // namespace scriptertest
