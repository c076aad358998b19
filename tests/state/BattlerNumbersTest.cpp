// Battler numbers worked out by hand over several frames or several ratings.
#include <algorithm>
#include <vector>

#include "engine/SorvikSheet.h"
#include "tests/state/TroopFixture.h"

namespace {

class BattlerNumbers : public TroopTest {
  protected:
    void SetUp() override {
        TroopTest::SetUp();
        GameSystem->sceneNumber = 2;
        WritePicture("Slime", 16, 16);
        TOrvMonsterItem& m = AddMonster(1, "Slime");
        m.graphic = "Slime";
        m.maxHp = 10;
        m.defence = 0;
        ResetState();
        Party({1});
    }
    static void Troop(int32_t members) {
        TOrvMonGroupItem& group = AddGroup(1);
        group.members.Clear();
        for (int32_t i = 0; i < members; ++i)
            AddMember(group, 1, 40 * i, 100);
        EnemyTroop->SetupTroop(1, 0, 0, 0, false);
    }
};

// The shake's offset each frame: goal Trunc(Sin256(frames x (speed + 2) x 4 mod 256) x (2 power + 1)),
// reached by steps of at most power x speed div 4 + 1. Power 5, speed 5: steps of 7 never limit it;
// speed 1: steps of 2 make it ramp. After the last frame the offset is 0.
TEST_F(BattlerNumbers, ShakeOffsetsFrameByFrame) {
    Troop(1);
    TOrvgMonsterItem& e = Enemy(0);
    const struct {
        int32_t speed;
        std::vector<int32_t> offsets;
    } cases[] = {{5, {6, -1, -7, -10, -9, -3, 4, 9, 10, 6, 0}}, {1, {2, 4, 6, 8, 10, 10, 10, 8, 6, 4, 0}}};
    for (const auto& c : cases) {
        e.StartShake(5, c.speed, 10);
        std::vector<int32_t> offsets;
        for (int i = 0; i < 11; ++i) {
            e.UpdateFlashAndShake();
            offsets.push_back(e.ShakeOffset);
        }
        EXPECT_EQ(offsets, c.offsets) << c.speed;
    }
}

// The number popup in play: its timer falls by 4 a frame, so a hit that leaves the slime alive (223)
// shows 24 frames late, a heal (191) 16 frames late and a killing hit (127) at once; each then shows for
// the 32 timers 127, 123, ..., 3, rising by Trunc(Sin256(timer) x 8), at most 7 pixels (64 is never a
// timer).
TEST_F(BattlerNumbers, DamagePopupsInPlay) {
    Troop(1);
    TOrvgMonsterItem& e = Enemy(0);
    e.X = 100;
    e.Y = 50;
    TSorvikBoard board;
    board.SetSize(320, 240);
    const struct {
        int32_t hpBefore, damage, heal;
        int32_t late;
    } cases[] = {{10, 4, 0, 24}, {6, 0, 2, 16}, {10, 10, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.late);
        e.Hp = c.hpBefore;
        if (c.damage) e.DamageHp(c.damage, true);
        if (c.heal) e.RecoverHp(c.heal);
        e.PopupSheet->SetPaletteEntry(7, 255, 255, 255);
        e.PopupSheet->UpdatePalette();
        e.PopupSheet->FillRect(Rect(0, 0, 48, 16), 7);
        int32_t first = -1, shown = 0, highest = 0;
        for (int frame = 0; frame < 100; ++frame) {
            board.Clear();
            e.DrawDamagePopup(board, 0, 0);
            for (int32_t y = 30; y <= 50; ++y)
                if (board.Pixel(82, y) != 0) {
                    if (first < 0) first = frame;
                    ++shown;
                    highest = std::max(highest, 50 - y);
                    break;
                }
            e.UpdateBattle();
        }
        EXPECT_EQ(first, c.late);
        EXPECT_EQ(shown, 32);
        EXPECT_EQ(highest, 7);
    }
}

// A hero of attack 31 kills a slime of 10 HP (31 div 2 x 125 / 100 = 18): the attack rates
// (1.5 x 1.5 + 0.5) x 1.5 = 4.125 plus up to 0.99. A free skill that kills every slime rates 2.75 on the
// first and 1.5 on each other one, plus up to 0.99: alone it loses to the attack, against three slimes
// (5.75) it always wins.
TEST_F(BattlerNumbers, AnAllEnemiesKillOutratesTheAttackOnlyAgainstSeveral) {
    TOrvSkillItem& quake = AddSkill(5);
    quake.scope = TOrvSkillItem::scAllEnemies;
    quake.affectsHp = true;
    quake.baseEffect = 100;
    quake.variance = 0;
    TOrvgPlayerItem& hero = Hero(1);
    hero.LearnSkill(5);
    for (int32_t members : {1, 3}) {
        Troop(members);
        ASSERT_EQ(TOrvgUnitItem::CalcAttackDamage(hero, Enemy(0)), 18);
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            SeedRandom(seed);
            hero.ChooseAction();
            EXPECT_EQ(hero.Action->Kind, members == 1 ? TOrvgUnitActItem::akBasic : TOrvgUnitActItem::akSkill)
                << members << " seed " << seed;
        }
        EXPECT_EQ(hero.Action->TargetSide, members == 1 ? 3 : 4);
    }
}

// A slime with a fire spell (magical rate 3, rated 50) and an attack (45) is silenced by a magical seal
// of level L: the spell is sealed when 3 >= L. Sealed, the spell it had chosen is dropped at once and
// its next choices are all attacks (weights 0 and 10); unsealed it keeps casting now and then (10 and 5).
TEST_F(BattlerNumbers, AMagicalSealTurnsACasterToItsAttack) {
    TOrvSkillItem& fire = AddSkill(5);
    fire.spiritInfluence = 3;
    TOrvMonsterItem& m = DbMonsters->ById(1);
    AddPattern(m, TOrvMonsterActItem::akSkill, 50).skillId = 5;
    AddPattern(m, TOrvMonsterActItem::akBasic, 45).basic = TOrvMonsterActItem::baAttack;
    TOrvStatusItem& silence = AddCondition(2, 50);
    const struct {
        bool flag;
        int32_t level;
        bool sealed;
    } cases[] = {{true, 0, true}, {true, 3, true}, {true, 4, false}, {false, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flag << " " << c.level);
        silence.restrictsBySpirit = c.flag;
        silence.spiritInfluenceLimit = c.level;
        Troop(1);
        TOrvgMonsterItem& e = Enemy(0);
        e.Action->Kind = TOrvgUnitActItem::akSkill;
        e.Action->SkillId = 5;
        e.AddCondition(2);
        EXPECT_EQ(e.Action->Kind, c.sealed ? TOrvgUnitActItem::akNone : TOrvgUnitActItem::akSkill);
        int casts = 0;
        for (int i = 0; i < 60; ++i) {
            e.ChooseAction();
            casts += e.Action->Kind == TOrvgUnitActItem::akSkill;
        }
        if (c.sealed)
            EXPECT_EQ(casts, 0);
        else
            EXPECT_GT(casts, 20);
    }
}

} // namespace
