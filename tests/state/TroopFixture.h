// The battler database with monsters, monster groups and a troop, for the enemy and action-choice tests.
#pragma once

#include <filesystem>
#include <string>

#include "state/OGD_Monster.h"
#include "tests/state/BattlerFixture.h"
#include "tests/support/writer/ImageWriter.h"

class TroopTest : public BattlerTest {
  protected:
    void SetUp() override {
        BattlerTest::SetUp();
        std::filesystem::create_directories(folder + "Monster");
        EnemyTroop = new TOrvgMonster;
    }
    void TearDown() override {
        // The troop goes before the base tears down, the reverse of SetUp, and the null keeps the
        // global from dangling between tests.
        delete EnemyTroop;
        EnemyTroop = nullptr;
        BattlerTest::TearDown();
    }

    // A picture in "Monster" whose left half is colour 1 and right half colour 2.
    void WritePicture(const std::string& name, int32_t width, int32_t height) {
        // Pixels are stored row by row as palette indices. The split is at width / 2 rounded down,
        // so a width of 5 gives two columns of colour 1 and three of colour 2. No pixel uses index
        // 0.
        writer::TIndexedImage image;
        image.width = width;
        image.height = height;
        image.palette = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}};
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                image.pixels.push_back(x < width / 2 ? 1 : 2);
        writer::WriteBytes(folder + "Monster/" + name + ".bmp", writer::BmpBytes(image));
    }
    static TOrvMonsterItem& AddMonster(int32_t id, const std::string& name) {
        // The reference is to the table's own entry, so a test can go on setting fields after the
        // call.
        TOrvMonsterItem& m = *DbMonsters->GetOrCreate(id);
        m.name = name;
        return m;
    }
    static TOrvMonGroupItem& AddGroup(int32_t id) { return *DbMonsterGroups->GetOrCreate(id); }
    static TOrvMonGroupMonsterItem& AddMember(TOrvMonGroupItem& group, int32_t monsterId, int32_t x,
                                              int32_t y, bool hidden = false) {
        TOrvMonGroupMonsterItem& m = *group.members.Add();
        m.monsterId = monsterId;
        m.x = x;
        m.y = y;
        m.hidden = hidden;
        return m;
    }
    static TOrvMonsterActItem& AddPattern(TOrvMonsterItem& monster, uint8_t kind, int32_t rating) {
        TOrvMonsterActItem& p = *monster.actions.Add();
        p.kind = kind;
        p.rating = rating;
        return p;
    }
    static void Party(std::initializer_list<int32_t> ids) {
        // Removing position 0 until nobody is left needs no index that shifts as the party
        // shrinks. The new ids then join in the order given.
        while (GamePartyInfo->GetMemberCount() > 0)
            GamePartyInfo->RemoveMember(GamePartyInfo->GetMemberId(0));
        for (int32_t id : ids)
            GamePartyInfo->AddMember(id);
    }
    // Looks up by place in the troop, not by monster id. The position must exist, because the
    // pointer is dereferenced here.
    static TOrvgMonsterItem& Enemy(int32_t position) { return EnemyTroop->GetByIndex(position); }
};
