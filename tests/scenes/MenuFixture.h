// The running game's party, roster and teleport list over the window fixture, with a menu scene
// for the fades that the menu windows ask of it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "database/OD_Ground.h"
#include "database/OD_Item.h"
#include "database/OD_MapTree.h"
#include "database/OD_Player.h"
#include "database/OD_Skill.h"
#include "database/OD_System.h"
#include "database/OD_Vocabulary.h"
#include "engine/HelperUtils.h"
#include "scenes/GameScenes.h"
#include "state/OGD_Party.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_Teleport.h"
#include "tests/scenes/WindowFixture.h"
#include "tests/support/writer/GameWriter.h"

namespace menutest {

class MenuFixture : public windowtest::WindowFixture {
  protected:
    TOrvMenuScene menu;
    TOrvSaveFileScene saveScene;
    std::string folder, savedFolder;

    void SetUp() override {
        WindowFixture::SetUp();
        GameWindowData = nullptr;
        folder = writer::MakeTempFolder("zandor-menu");
        savedFolder = ProgramFolder;
        ProgramFolder = folder;
        DbSystem->SetStartParty({});
        DbConditions->GetOrCreate(1)->name = "Dead";
        DbConditions->Find(1)->restriction = 1;
        DbConditions->GetOrCreate(2)->name = "Poison";
        DbConditions->GetOrCreate(3)->name = "Blind";
        // Of equal rank, so that no condition drives another out.
        for (int32_t n = 1; n <= 3; ++n)
            DbConditions->Find(n)->priority = 50;
        TOrvVocabulary& v = *DbVocabulary;
        v.menuItem = "Item";
        v.menuSkill = "Skill";
        v.menuEquipment = "Equip";
        v.menuSave = "Save";
        v.menuStatus = "Status";
        v.menuRow = "Row";
        v.menuOrder = "Order";
        v.menuWaitOn = "Wait ON";
        v.menuWaitOff = "Wait OFF";
        v.menuQuit = "Quit";
        v.possessed = "Held";
        v.spCost = "Cost";
        v.attack = "Atk";
        v.defence = "Def";
        v.spirit = "Spr";
        v.agility = "Agi";
        v.endQuestion = "Quit game?";
        v.endYes = "Yes";
        v.endNo = "No";
        MenuScene = &menu;
        SaveFileScene = &saveScene;
        GameSystem->sceneNumber = 1;
    }
    void TearDown() override {
        MenuScene = nullptr;
        SaveFileScene = nullptr;
        delete GameTeleports;
        GameTeleports = nullptr;
        delete GamePartyInfo;
        GamePartyInfo = nullptr;
        delete HeroRoster;
        HeroRoster = nullptr;
        delete MapTree;
        MapTree = nullptr;
        ProgramFolder = savedFolder;
        writer::RemoveFolder(folder);
        WindowFixture::TearDown();
    }

    // A database hero with the same parameters at every level.
    static void DefineHero(int32_t id, const std::string& name, int32_t maxHp, int32_t maxSp,
                           int32_t attack = 10, int32_t defence = 10) {
        TOrvPlayerItem& h = *DbHeroes->GetOrCreate(id);
        h.name = name;
        const int32_t values[6] = {maxHp, maxSp, attack, defence, 10, 10};
        for (int p = 0; p < 6; ++p)
            for (int level = 1; level <= TOrvPlayerItem::kLevels; ++level)
                h.SetParameter(p, level, values[p]);
    }
    // The roster from the database heroes, the party of the given heroes, an empty teleport list.
    void StartGame(const std::vector<int32_t>& party) {
        HeroRoster = new TOrvgPlayer;
        GamePartyInfo = new TOrvgPartyInfo;
        for (int32_t id : party)
            GamePartyInfo->AddMember(id);
        GameTeleports = new TOrvgTeleport;
    }
    TOrvgPlayerItem& Hero(int32_t id) { return HeroRoster->GetById(id); }

    void Step() {
        input.Sample();
        input.Update();
        menu.Update();
    }
    // Held for a frame, then let go for a frame while the menu is still the scene.
    void Press(int key) {
        Hold(key);
        Step();
        Hold(key, false);
        if (GameSystem->sceneNumber == 1) Step();
    }
    // A key for a window of its own, held one frame and let go for one.
    void PressOn(TOrvWindow& w, int key) {
        Tap(w, key);
        Frame(w);
    }
    static std::string Fmt(const char* format, int32_t a, int32_t b = 0) {
        char text[64];
        std::snprintf(text, sizeof text, format, a, b);
        return text;
    }
    // No text in the line of w pixels at (x, y) of a contents sheet.
    static bool Blank(const TSorvikSheet& sheet, int32_t x, int32_t y, int32_t w) {
        for (int32_t j = y + 2; j < y + 15 && j < sheet.Height(); ++j)
            for (int32_t i = x; i < x + w && i < sheet.Width(); ++i)
                if (sheet.GetScanLine(j)[i] != 0) return false;
        return true;
    }
    static std::string Format4(int32_t v) { return Fmt("%4d", v); }
    std::vector<std::string> Sounds() const { return windowtest::PlayedSounds(); }
    void ClearSounds() { windowtest::PlayedSounds().clear(); }
    int Buzzers() const { return CountSounds("buzzer"); }
};

} // namespace menutest
