// A small database with heroes, items, skills, conditions and attributes, and the game-state objects
// that battlers consult, for the battler, hero, roster and party tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/DataBaseObj.h"
#include "database/GameRandom.h"
#include "engine/HelperUtils.h"
#include "state/GameDataUnit.h"
#include "state/MessagePool.h"
#include "state/OGD_HeroSprite.h"
#include "state/OGD_PartyInfo.h"
#include "state/OGD_Player.h"
#include "state/OGD_Screen.h"
#include "state/OGD_System.h"
#include "state/OGD_Teleport.h"
#include "tests/support/writer/DemoPictures.h"
#include "tests/support/writer/GameWriter.h"
#include "tests/support/writer/ImageWriter.h"

// Gives each test its own temporary folder, database and set of global game-state objects, and
// removes them in TearDown. The heroes and condition 1 exist before the roster and party are
// built, so a test that adds entries later calls ResetState before it fetches a hero. The static
// helpers work through the global Db lists, so they are usable only between SetUp and TearDown.
class BattlerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = writer::MakeTempFolder("battler");
        ProgramFolder = folder;
        db = std::make_unique<TOrvDataBase>();
        DbConditions->GetOrCreate(1)->name = "Dead";
        AddHero(1, "Ayla");
        AddHero(2, "Brom");
        AddHero(3, "Cato");
        GameSystem = new TOrvgSystem;
        BattleLinks = TOrvgBattleLinks{};
        // Both callbacks read the fixture's fields when called, so a test can change escapeAllowed
        // or battleCondition after SetUp.
        BattleLinks.escapeAllowed = [this] { return escapeAllowed; };
        BattleLinks.battleCondition = [this] { return battleCondition; };
        GameMessagePool = new TOrvMessagePool;
        GameTeleports = new TOrvgTeleport;
        GameScreen = new TOrvgScreen;
        HeroRoster = new TOrvgPlayer;
        GamePartyInfo = new TOrvgPartyInfo;
        // A fixed seed starts each test on the same random sequence, whichever tests ran before
        // it.
        SeedRandom(12345);
    }
    void TearDown() override {
        delete GamePartyInfo;
        GamePartyInfo = nullptr;
        delete HeroRoster;
        HeroRoster = nullptr;
        delete GameScreen;
        GameScreen = nullptr;
        delete GameTeleports;
        GameTeleports = nullptr;
        delete GameMessagePool;
        GameMessagePool = nullptr;
        // The callbacks hold this fixture's address, so they must not outlive it.
        BattleLinks = TOrvgBattleLinks{};
        delete GameSystem;
        GameSystem = nullptr;
        // The database goes after the state objects that were built on it, the reverse of SetUp.
        db.reset();
        ProgramFolder.clear();
        writer::RemoveFolder(folder);
    }

    // A hero whose parameter p at level L is (p + 1) * 10 + L; initial level 1.
    static TOrvPlayerItem& AddHero(int32_t id, const std::string& name) {
        TOrvPlayerItem& h = *DbHeroes->GetOrCreate(id);
        h.name = name;
        // Parameter 2, for example, is 30 + 1 = 31 at level 1 and 30 + 99 = 129 at level 99.
        for (int p = 0; p < 6; ++p)
            for (int level = 1; level <= 99; ++level)
                h.SetParameter(p, level, (p + 1) * 10 + level);
        return h;
    }
    static TOrvStatusItem& AddCondition(int32_t id, int32_t priority) {
        TOrvStatusItem& c = *DbConditions->GetOrCreate(id);
        c.name = "Cond" + std::to_string(id);
        c.priority = priority;
        return c;
    }
    static TOrvItemItem& AddItem(int32_t id, uint8_t type) {
        TOrvItemItem& item = *DbItems->GetOrCreate(id);
        item.name = "Item" + std::to_string(id);
        item.type = type;
        return item;
    }
    static TOrvSkillItem& AddSkill(int32_t id) {
        TOrvSkillItem& skill = *DbSkills->GetOrCreate(id);
        skill.name = "Skill" + std::to_string(id);
        return skill;
    }
    static TOrvAttribItem& AddAttribute(int32_t id, uint8_t kind, std::vector<int32_t> rates) {
        TOrvAttribItem& a = *DbAttributes->GetOrCreate(id);
        a.kind = kind;
        // Stops at five rates or at the end of the list: {300, 200} sets entries 0 and 1 and
        // leaves the other three as they were.
        for (size_t i = 0; i < 5 && i < rates.size(); ++i)
            a.rates[i] = rates[i];
        return a;
    }
    // Sets flag n, counted from 1, and grows the block first when it is too short. With count 2
    // and n 5 the block is resized to 5, count becomes 5 and byte 4 is set; a following n of 3
    // only sets byte 2. n must be at least 1, since n - 1 is the index.
    static void SetFlag(TCatalogBlock& block, int32_t& count, int32_t n) {
        if (count < n) {
            block.Resize(static_cast<size_t>(n));
            count = n;
        }
        block.Set<uint8_t>(static_cast<size_t>(n - 1), 1);
    }
    // Rebuilds the roster and the party after the database changed.
    static void ResetState() {
        HeroRoster->Reset();
        GamePartyInfo->Clear();
    }
    static TOrvgPlayerItem& Hero(int32_t id) { return HeroRoster->GetById(id); }
    // Battle picture "Burst": one row of five 96-pixel cells, every pixel green.
    void WriteBurstSheet() const {
        writer::TIndexedImage sheet;
        sheet.width = 480;
        sheet.height = 96;
        sheet.palette = {{0, 0, 0}, {0, 255, 0}};
        sheet.pixels.assign(static_cast<size_t>(sheet.width * sheet.height), 1);
        writer::WritePicture(folder, "Battle", "Burst", sheet);
    }

    std::string folder;
    std::unique_ptr<TOrvDataBase> db;
    // The battle's parameters as the battle scene answers them.
    bool escapeAllowed = false;
    int32_t battleCondition = 0;
};
