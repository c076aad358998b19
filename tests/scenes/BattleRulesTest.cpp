#include <gtest/gtest.h>

#include "database/OD_Battle.h"
#include "database/OD_CommonEvent.h"
#include "database/OD_Ground.h"
#include "database/OD_Skill.h"
#include "database/OD_System.h"
#include "engine/GR_Animation.h"
#include "engine/MultiInput.h"
#include "interpreter/OGD_Scripter.h"
#include "interpreter/OGD_ScripterHooks.h"
#include "scenes/GameScenes.h"
#include "scenes/OS_Battle.h"
#include "state/OGD_Character.h"
#include "state/OGD_Panorama.h"
#include "tests/scenes/BattleTroopFixture.h"
#include "tests/support/NullDisplay.h"
#include "tests/support/writer/DemoPictures.h"

namespace {

// Two monsters of a troop and three heroes, without a display: rules that need no frame loop.
class BattleRules : public BattleTroopTest {
  protected:
    void SetUp() override {
        BattleTroopTest::SetUp();
        BattleScene = new TOrvBattleScene;
        WritePicture("Slime", 16, 16);
        AddMonster(1, "Slime").graphic = "Slime";
        AddMonster(2, "Bat").graphic = "Slime";
        TOrvMonGroupItem& group = AddGroup(1);
        AddMember(group, 1, 60, 100);
        AddMember(group, 2, 200, 100);
        ResetState();
        Party({1, 2});
    }
};

TEST_F(BattleRules, MissChanceFromHitRateAgilityEvasionAndRow) {
    DbMonsters->ById(1).agility = 50;
    DbMonsters->ById(2).agility = 100;
    Troop();
    TOrvgMonsterItem& slow = Enemy(0);
    TOrvgMonsterItem& fast = Enemy(1);
    // 100 - 90 = 10, times (100 / 50 - 1) x 0.5 + 1.
    EXPECT_DOUBLE_EQ(TOrvBattleScene::PhysicalMissChance(slow, fast, 0), 15.0);
    EXPECT_DOUBLE_EQ(TOrvBattleScene::PhysicalMissChance(fast, slow, 0), 10.0 * 0.75);

    TOrvgPlayerItem& hero = Hero(1);
    const double base = TOrvBattleScene::PhysicalMissChance(slow, hero, 4);
    struct Case {
        int32_t condition, row;
        double bonus;
    } cases[] = {{0, 0, 0}, {0, 1, 25}, {1, 1, 25}, {2, 0, 25}, {2, 1, 0}, {3, 0, 25}, {4, 1, 0}};
    for (const Case& c : cases) {
        hero.Row = c.row;
        EXPECT_DOUBLE_EQ(TOrvBattleScene::PhysicalMissChance(slow, hero, c.condition), base + c.bonus)
            << c.condition << " row " << c.row;
    }
}

TEST_F(BattleRules, ATargetThatCannotActIsNeverMissed) {
    TOrvStatusItem& sleep = AddCondition(2, 60);
    sleep.restriction = 1;
    Troop();
    Enemy(1).AddCondition(2);
    ASSERT_FALSE(Enemy(1).CanAct());
    EXPECT_DOUBLE_EQ(TOrvBattleScene::PhysicalMissChance(Enemy(0), Enemy(1), 0), 0.0);
}

TEST_F(BattleRules, DefendingHalvesDamageAndStrongDefenceHalvesAgain) {
    DbMonsters->ById(1).maxHp = 5000;
    Troop();
    TOrvgMonsterItem& e = Enemy(0);
    e.Action->Kind = TOrvgUnitActItem::akBasic;
    e.Action->BasicKind = 2;
    EXPECT_TRUE(BattleScene->DealDamage(e, 101, 100, 0));
    EXPECT_EQ(e.Hp, 5000 - 50);

    TOrvgPlayerItem& hero = Hero(1);
    hero.Hp = hero.GetMaxHp();
    hero.StrongDefense = true;
    hero.Action->Kind = TOrvgUnitActItem::akBasic;
    hero.Action->BasicKind = 2;
    const int32_t hp = hero.Hp;
    BattleScene->DealDamage(hero, 4 * (hp - 1) + 3, 100, 0);
    EXPECT_EQ(hero.Hp, 1);
    // The cap of 9999 comes after the halving.
    hero.StrongDefense = false;
    hero.Action->BasicKind = 0;
    e.Hp = 5000;
    e.Action->BasicKind = 0;
    BattleScene->DealDamage(e, 20000, 100, 0);
    EXPECT_EQ(e.Hp, 0);
    EXPECT_GT(e.DeathTimer, 0);
    // 20000 on a strongly defending hero: 20000 div 4 = 5000, below the cap.
    hero.MaxHpBonus = 9999;
    hero.Hp = hero.GetMaxHp();
    hero.StrongDefense = true;
    hero.Action->BasicKind = 2;
    const int32_t full = hero.Hp;
    ASSERT_GT(full, 5000);
    BattleScene->DealDamage(hero, 20000, 100, 0);
    EXPECT_EQ(hero.Hp, full - 5000);
}

TEST_F(BattleRules, RatesAndNegativeDamage) {
    DbMonsters->ById(1).maxHp = 100;
    Troop();
    TOrvgMonsterItem& e = Enemy(0);
    EXPECT_FALSE(BattleScene->DealDamage(e, 10, 0, 0));
    EXPECT_EQ(e.Hp, 100);
    e.Hp = 50;
    EXPECT_TRUE(BattleScene->DealDamage(e, -20, 100, 0));
    EXPECT_EQ(e.Hp, 70);
    // Healing the dead does nothing.
    e.Hp = 0;
    EXPECT_FALSE(BattleScene->HealHp(e, 20, 100));
    EXPECT_EQ(e.Hp, 0);
}

TEST_F(BattleRules, ConditionsInflictedOnceAndCured) {
    AddCondition(2, 60);
    Troop();
    TOrvgMonsterItem& e = Enemy(0);
    EXPECT_TRUE(BattleScene->InflictCondition(e, 2, 100));
    EXPECT_TRUE(e.HasCondition(2));
    // Already present: an effect without change.
    EXPECT_TRUE(BattleScene->InflictCondition(e, 2, 0));
    EXPECT_FALSE(BattleScene->CureCondition(e, 2, 0));
    EXPECT_TRUE(BattleScene->CureCondition(e, 2, 100));
    EXPECT_FALSE(e.HasCondition(2));
    // A condition id without a record.
    EXPECT_FALSE(BattleScene->InflictCondition(e, 40, 100));
}

TEST_F(BattleRules, RetargetingPicksTheFirstLivingEnemy) {
    Troop();
    TOrvgPlayerItem& hero = Hero(1);
    hero.Action->TargetSide = 3;
    hero.Action->TargetIndex = 0;
    Enemy(0).Hp = 0;
    EXPECT_TRUE(BattleScene->RetargetIfDead(hero));
    EXPECT_EQ(hero.Action->TargetIndex, 1);
    Enemy(1).Hp = 0;
    EXPECT_FALSE(BattleScene->RetargetIfDead(hero));
    // An index from data far outside the troop.
    hero.Action->TargetIndex = 1000;
    Enemy(1).Hp = 3;
    EXPECT_TRUE(BattleScene->RetargetIfDead(hero));
    EXPECT_EQ(hero.Action->TargetIndex, 1);
}

TEST_F(BattleRules, RewardsOfPresentEnemiesWithDropsAtMostTheRate) {
    for (int32_t id : {1, 2}) {
        TOrvMonsterItem& m = DbMonsters->ById(id);
        m.experience = 7 * id;
        m.money = 100 * id;
        m.dropItem = 3;
        m.dropChance = 99;
    }
    AddItem(3, 0);
    AddMember(DbMonsterGroups->ById(1), 1, 100, 100);
    Troop();
    ASSERT_EQ(EnemyTroop->Count(), 3);
    int64_t exp = 0, money = 0;
    std::vector<int32_t> drops;
    // A rate of 99 always drops; two enemies with the same item both drop it.
    BattleScene->CollectRewards(exp, money, drops);
    EXPECT_EQ(exp, 7 + 14 + 7);
    EXPECT_EQ(money, 100 + 200 + 100);
    EXPECT_EQ(drops, (std::vector<int32_t>{3, 3, 3}));
    // A fled enemy gives nothing.
    Enemy(1).Present = false;
    BattleScene->CollectRewards(exp, money, drops);
    EXPECT_EQ(exp, 14);
    EXPECT_EQ(money, 200);
    EXPECT_EQ(drops.size(), 2u);
    // A rate of 0 still drops about once in 100.
    DbMonsters->ById(1).dropChance = 0;
    int dropped = 0;
    for (int i = 0; i < 2000; ++i) {
        BattleScene->CollectRewards(exp, money, drops);
        dropped += static_cast<int>(drops.size());
    }
    EXPECT_GT(dropped, 0);
    EXPECT_LT(dropped, 100);
}

TEST_F(BattleRules, GaugesGrowByAgilityShareAndStopInWaitModeWhileChoosing) {
    DbMonsters->ById(1).agility = 30;
    DbMonsters->ById(2).agility = 30;
    Troop();
    TOrvBattleScene& scene = *BattleScene;
    scene.statusWindow.Setup();
    ASSERT_TRUE(scene.statusWindow.IsReady());
    TOrvgPlayerItem& a = Hero(1);
    TOrvgPlayerItem& b = Hero(2);
    const int64_t sum = a.GetAgility() + b.GetAgility() + 60;
    for (TOrvgUnitItem* u : {static_cast<TOrvgUnitItem*>(&a), static_cast<TOrvgUnitItem*>(&b),
                             static_cast<TOrvgUnitItem*>(&Enemy(0)), static_cast<TOrvgUnitItem*>(&Enemy(1))})
        u->Gauge = 0;

    scene.inputState = 0;
    scene.statusWindow.Update();
    EXPECT_EQ(a.Gauge, 0);
    // The party command holds every gauge in wait mode too.
    GameSystem->battleWaitMode = true;
    scene.statusWindow.Update();
    EXPECT_EQ(a.Gauge, 0);
    EXPECT_EQ(Enemy(0).Gauge, 0);
    GameSystem->battleWaitMode = false;
    scene.inputState = 1;
    scene.statusWindow.Update();
    EXPECT_EQ(a.Gauge, GaugeIncrement(sum, a.GetAgility()));
    EXPECT_EQ(b.Gauge, GaugeIncrement(sum, b.GetAgility()));
    EXPECT_EQ(Enemy(0).Gauge, GaugeIncrement(sum, 30));

    const int32_t before = a.Gauge, enemyBefore = Enemy(0).Gauge;
    GameSystem->battleWaitMode = true;
    scene.inputState = 2;
    scene.statusWindow.Update();
    EXPECT_EQ(a.Gauge, before);
    EXPECT_EQ(Enemy(0).Gauge, enemyBefore);
    GameSystem->battleWaitMode = false;
    scene.statusWindow.Update();
    EXPECT_GT(a.Gauge, before);

    // A full gauge enters the ready queue once.
    scene.inputState = 2;
    a.Gauge = AtbGaugeMax;
    scene.statusWindow.Update();
    scene.statusWindow.Update();
    EXPECT_EQ(scene.readyQueue[0], 0);
    EXPECT_EQ(scene.readyQueue[1], -1);
    EXPECT_EQ(a.Gauge, AtbGaugeMax);
}

// One frame of gauges worked by hand: heroes of agility 61 and 61, a living slime of 20, a fallen bat of
// 10 (still counted) and a hidden member of 999 (not present, not counted): S = 152. A hero gains
// 300000 div (15200 div 62) = 1224, the slime 300000 div (15200 div 21) = 414; the fallen bat gains
// nothing.
TEST_F(BattleRules, AGaugeFrameWorkedByHand) {
    DbMonsters->ById(1).agility = 20;
    DbMonsters->ById(2).agility = 10;
    AddMonster(3, "Ghost").agility = 999;
    AddMember(*DbMonsterGroups->Find(1), 3, 100, 100, true);
    Troop();
    TOrvBattleScene& scene = *BattleScene;
    scene.statusWindow.Setup();
    ASSERT_EQ(Hero(1).GetAgility(), 61);
    ASSERT_EQ(Hero(2).GetAgility(), 61);
    Enemy(1).DamageHp(9999, true);
    ASSERT_TRUE(Enemy(1).Present);
    for (TOrvgUnitItem* u : {static_cast<TOrvgUnitItem*>(&Hero(1)), static_cast<TOrvgUnitItem*>(&Hero(2)),
                             static_cast<TOrvgUnitItem*>(&Enemy(0)), static_cast<TOrvgUnitItem*>(&Enemy(1)),
                             static_cast<TOrvgUnitItem*>(&Enemy(2))})
        u->Gauge = 0;
    scene.inputState = 1;
    scene.statusWindow.Update();
    EXPECT_EQ(Hero(1).Gauge, 1224);
    EXPECT_EQ(Hero(2).Gauge, 1224);
    EXPECT_EQ(Enemy(0).Gauge, 414);
    EXPECT_EQ(Enemy(1).Gauge, 0);
    EXPECT_EQ(Enemy(2).Gauge, 0);
}

// A hero enters the ready queue only once the gauge has passed the full mark.
TEST_F(BattleRules, AGaugeMustExceedTheFullMarkToEnterTheReadyQueue) {
    Troop();
    TOrvBattleScene& scene = *BattleScene;
    scene.statusWindow.Setup();
    scene.inputState = 0;
    TOrvgPlayerItem& a = Hero(1);
    a.Gauge = AtbGaugeMax;
    scene.statusWindow.Update();
    EXPECT_EQ(scene.readyQueue[0], -1);
    a.Gauge = AtbGaugeMax + 1;
    scene.statusWindow.Update();
    EXPECT_EQ(scene.readyQueue[0], 0);
    EXPECT_EQ(a.Gauge, AtbGaugeMax);
}

// In layouts 1 and 2 an automatic hero waiting in the ready queue is taken only once the status window
// is active: the first frame activates it and shows the commands, the next takes the hero.
TEST_F(BattleRules, TheStatusListTakesAWaitingHeroOnlyOnceActive) {
    for (int32_t layout : {1, 2}) {
        SCOPED_TRACE(layout);
        DbBattleSettings->layout = layout;
        Troop();
        TOrvBattleScene& scene = *BattleScene;
        scene.Reset();
        scene.statusWindow.Setup();
        Hero(1).AutoBattleNow = true;
        scene.readyQueue[0] = 0;
        scene.inputState = 1;
        scene.statusWindow.Update();
        EXPECT_TRUE(scene.statusWindow.active);
        EXPECT_EQ(scene.inputState, 1);
        EXPECT_EQ(scene.actingPartyIndex, -1);
        scene.statusWindow.Update();
        EXPECT_EQ(scene.inputState, 2);
        EXPECT_EQ(scene.actingPartyIndex, 0);
    }
}

// In layouts 1 and 2 decision on a member takes it only with a full gauge, even while another hero
// waits in the ready queue before it.
TEST_F(BattleRules, DecisionTakesTheMemberUnderTheCursorOnlyWithAFullGauge) {
    NullPlatform platform;
    TMultiInput input{&platform.keys, &platform.clock, TMultiInput::smManual};
    GameInput = &input;
    for (int32_t layout : {1, 2}) {
        SCOPED_TRACE(layout);
        DbBattleSettings->layout = layout;
        Troop();
        TOrvBattleScene& scene = *BattleScene;
        scene.Reset();
        scene.statusWindow.Setup();
        scene.statusWindow.SetActive(true);
        scene.statusWindow.SetCursor(1);
        scene.inputState = 1;
        Hero(1).Gauge = AtbGaugeMax;
        scene.readyQueue[0] = 0;
        for (bool full : {false, true}) {
            Hero(2).Gauge = full ? AtbGaugeMax : 0;
            platform.keys.SetKey(vk::Return, true);
            input.Sample();
            input.Update();
            scene.statusWindow.Update();
            platform.keys.SetKey(vk::Return, false);
            input.Sample();
            input.Update();
            EXPECT_EQ(scene.actingPartyIndex, full ? 1 : -1) << full;
            EXPECT_EQ(scene.inputState, full ? 2 : 1) << full;
        }
    }
    GameInput = nullptr;
}

// The bottom windows by layout; small windows start 12 pixels lower and are 12 shorter, except the
// enemy list, which starts 16 lower, and the off-screen list of layouts 1 and 2.
TEST_F(BattleRules, BottomWindowsArePlacedByLayoutAndWindowSize) {
    using Box = std::vector<int32_t>;
    const struct {
        int32_t layout, small;
        Box status, list, command;
    } cases[] = {
        {0, 0, {104, 160, 216, 80}, {0, 160, 104, 80}, {28, 160, 76, 80}},
        {0, 1, {104, 172, 216, 68}, {0, 176, 104, 64}, {28, 172, 76, 68}},
        {1, 0, {76, 160, 244, 80}, {0, 256, 32, 80}, {244, 160, 76, 80}},
        {1, 1, {76, 172, 244, 68}, {0, 256, 32, 80}, {244, 172, 76, 68}},
        {2, 0, {76, 160, 244, 80}, {0, 256, 32, 80}, {0, 80, 76, 80}},
        {2, 1, {76, 172, 244, 68}, {0, 256, 32, 80}, {0, 92, 76, 68}},
    };
    auto place = [](const TOrvWindow& w) { return Box{w.x, w.y, w.width, w.height}; };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " small " << c.small);
        DbBattleSettings->layout = c.layout;
        DbBattleSettings->smallWindows = c.small;
        Troop();
        TOrvBattleScene& scene = *BattleScene;
        scene.Reset();
        scene.statusWindow.Setup();
        scene.monsterWindow.Setup();
        scene.BeginHeroInput(0);
        EXPECT_EQ(place(scene.statusWindow), c.status);
        EXPECT_EQ(scene.statusWindow.topMargin, c.small ? 2 : 8);
        EXPECT_EQ(scene.statusWindow.rowHeight, c.small ? 15 : 16);
        EXPECT_EQ(place(scene.monsterWindow), c.list);
        EXPECT_EQ(place(scene.monsterWindow.conditionLine), (Box{0, 0, 320, 32}));
        EXPECT_EQ(place(scene.commandWindow), c.command);
        EXPECT_TRUE(scene.statusWindow.IsReady() && scene.monsterWindow.IsReady() &&
                    scene.commandWindow.IsReady());
    }
}

// The condition line above the enemy list is drawn only when the chosen enemy has a condition.
TEST_F(BattleRules, TheConditionLineShowsOnlyForAnEnemyWithConditions) {
    TNullDisplay display;
    display.draw.Initialize();
    GameDisplay = &display.draw;
    writer::WritePicture(folder, "System", "Skin", writer::DemoWindowSkin());
    GameSystem->SetWindowSkin("Skin", 0, 0);
    AddCondition(2, 60).name = "Weak";
    Troop();
    TSorvikBoard& board = *GameDisplay->Board();
    auto linePixels = [&board] {
        int32_t n = 0;
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = 0; x < 320; ++x)
                n += board.GetBits()[y * board.Stride() + x] != 0;
        return n;
    };
    for (bool weak : {false, true}) {
        if (weak) Enemy(0).AddCondition(2);
        BattleScene->monsterWindow.Setup();
        board.Clear();
        BattleScene->monsterWindow.DrawConditions();
        if (weak)
            EXPECT_GT(linePixels(), 0);
        else
            EXPECT_EQ(linePixels(), 0);
    }
    GameDisplay = nullptr;
}

// Battlers of the same draw-order key: the larger index is drawn first, beneath the smaller one.
TEST_F(BattleRules, EqualDrawOrderKeysPutTheLargerIndexBeneath) {
    TNullDisplay display;
    display.draw.Initialize();
    GameDisplay = &display.draw;
    writer::TIndexedImage green;
    green.width = green.height = 16;
    green.palette = {{0, 0, 0}, {0, 255, 0}};
    green.pixels.assign(256, 1);
    writer::WriteBytes(folder + "Monster/Green.bmp", writer::BmpBytes(green));
    AddMonster(3, "Frog").graphic = "Green";
    TOrvMonGroupItem& group = AddGroup(2);
    AddMember(group, 1, 100, 100);
    AddMember(group, 3, 100, 100);
    EnemyTroop->SetupTroop(2, 0, 0, 0, false);
    ASSERT_EQ(Enemy(0).GetDrawOrderKey(), Enemy(1).GetDrawOrderKey());
    BattleScene->Draw();
    const TSorvikBoard& board = *GameDisplay->Board();
    int32_t red = 0, frog = 0;
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 320; ++x) {
            const uint16_t v = board.GetBits()[y * board.Stride() + x];
            red += v == 0xF800;
            frog += v == 0x07E0;
        }
    EXPECT_GT(red, 0);
    EXPECT_EQ(frog, 0);
    GameDisplay = nullptr;
}

// After a party change by an event the status window is set up anew for the new party; layout 0 goes
// back to the running gauges with the command window closed, layouts 1 and 2 put the window at x 0
// unless the party command is open beside it.
TEST_F(BattleRules, APartyChangeSetsTheStatusWindowUpAgainByLayout) {
    for (int32_t layout : {0, 1, 2}) {
        for (int32_t state : {0, 2}) {
            SCOPED_TRACE(testing::Message() << layout << " in input state " << state);
            DbBattleSettings->layout = layout;
            Party({1, 2});
            Troop();
            TOrvBattleScene& scene = *BattleScene;
            scene.Reset();
            if (layout != 2) scene.statusWindow.Setup();
            scene.statusWindow.SetCursorVisible(true);
            scene.SetupCommandWindow(2, 28, 160);
            scene.inputState = state;
            GamePartyInfo->RemoveMember(2);
            ScripterLinks.battlePartyChanged();
            EXPECT_TRUE(scene.statusWindow.IsVisible());
            EXPECT_EQ(scene.statusWindow.itemCount, 1);
            EXPECT_EQ(scene.inputState, layout == 0 ? 1 : state);
            EXPECT_EQ(scene.commandWindow.IsVisible(), layout != 0);
            EXPECT_FALSE(scene.statusWindow.cursorVisible);
            EXPECT_EQ(scene.statusWindow.x, layout == 0 ? 104 : state == 0 ? 76 : 0);
        }
    }
}

// The weapon condition follows the weapon of the slot that struck: the second weapon here cures what
// the first would lay on.
TEST_F(BattleRules, WeaponConditionsComeFromTheWeaponInUse) {
    TOrvStatusItem& sleep = AddCondition(2, 60);
    // A target that cannot act is never missed.
    sleep.restriction = 1;
    for (int32_t id : {10, 11}) {
        TOrvItemItem& w = AddItem(id, TOrvItemItem::itWeapon);
        w.conditionMode = id == 10 ? 0 : 1;
        w.conditionChance = 100;
        w.SetConditionFlagCount(2);
        w.conditionFlags.Set<uint8_t>(1, 1);
    }
    DbMonsters->ById(1).maxHp = 9999;
    Troop();
    TOrvgPlayerItem& hero = Hero(1);
    hero.Equipment[0] = 10;
    hero.Equipment[1] = 11;
    for (int32_t slot : {0, 1}) {
        TOrvgMonsterItem& e = Enemy(0);
        e.Hp = 9999;
        e.AddCondition(2);
        ASSERT_TRUE(e.HasCondition(2));
        hero.WeaponSlotInUse = slot;
        BattleScene->PhysicalHit(hero, e);
        EXPECT_EQ(e.HasCondition(2), slot == 0) << slot;
    }
}

// A weapon that kills stops laying on its later conditions: the dead target keeps only death.
TEST_F(BattleRules, WeaponConditionsStopOnceTheTargetIsDead) {
    DbConditions->ById(1).priority = 100;
    TOrvStatusItem& stun = AddCondition(2, 100);
    TOrvStatusItem& sleep = AddCondition(3, 100);
    sleep.restriction = 1;
    for (TOrvStatusItem* c : {&DbConditions->ById(1), &stun, &sleep})
        std::fill(std::begin(c->holdChances), std::end(c->holdChances), 100);
    TOrvItemItem& w = AddItem(10, TOrvItemItem::itWeapon);
    w.conditionChance = 100;
    w.SetConditionFlagCount(2);
    w.conditionFlags.Set<uint8_t>(0, 1);
    w.conditionFlags.Set<uint8_t>(1, 1);
    DbMonsters->ById(1).maxHp = 9999;
    Troop();
    TOrvgPlayerItem& hero = Hero(1);
    hero.Equipment[0] = 10;
    TOrvgMonsterItem& e = Enemy(0);
    e.AddCondition(3);
    BattleScene->PhysicalHit(hero, e);
    EXPECT_EQ(e.Hp, 0);
    EXPECT_TRUE(e.HasCondition(1));
    EXPECT_FALSE(e.HasCondition(2));
}

// An enemy's normal attack plays animation 1 on the party with the enemy's mirror flag for the troop
// side, the reverse of its facing.
TEST_F(BattleRules, AnEnemyAttackMirrorsItsAnimationForTheTroopSide) {
    DbSystem->mirrorBattleGraphics = true;
    DbAnimations->GetOrCreate(1)->frames.SetCount(2);
    Troop();
    TOrvgMonsterItem& e = Enemy(0);
    for (int32_t facing : {0, 1}) {
        e.Facing = facing;
        e.Action->Kind = TOrvgUnitActItem::akBasic;
        e.Action->BasicKind = 0;
        e.Action->TargetSide = 1;
        e.Action->TargetIndex = 0;
        Hero(1).Hp = Hero(1).GetMaxHp();
        BattleScene->PerformAttack(e);
        ASSERT_TRUE(HeroRoster->Playing);
        EXPECT_EQ(HeroRoster->AnimTarget, 0);
        EXPECT_EQ(HeroRoster->AnimGraphic->Mirror(), 1 - facing) << facing;
    }
}

// A reflected skill strikes its caster with the caster's own mirror flag, and the reflected pass is not
// reflected again.
TEST_F(BattleRules, AReflectedSkillStrikesTheCasterOnce) {
    DbSystem->mirrorBattleGraphics = true;
    DbAnimations->GetOrCreate(1)->frames.SetCount(2);
    TOrvStatusItem& mirror = AddCondition(2, 60);
    mirror.reflectsSkills = true;
    std::fill(std::begin(mirror.holdChances), std::end(mirror.holdChances), 100);
    TOrvSkillItem& bolt = AddSkill(5);
    bolt.scope = TOrvSkillItem::scOneEnemy;
    bolt.affectsHp = true;
    bolt.baseEffect = 30;
    bolt.spiritInfluence = 0;
    bolt.variance = 0;
    DbMonsters->ById(1).maxHp = 500;
    Troop();
    TOrvgPlayerItem& hero = Hero(1);
    hero.MaxHpBonus = 500;
    hero.Hp = hero.GetMaxHp();
    hero.Facing = 1;
    hero.AddCondition(2);
    TOrvgMonsterItem& e = Enemy(0);
    e.AddCondition(2);
    hero.Action->Kind = TOrvgUnitActItem::akSkill;
    hero.Action->SkillId = 5;
    hero.Action->TargetSide = 3;
    hero.Action->TargetIndex = 0;
    const int32_t hp = hero.Hp;
    BattleScene->ApplySkill(hero);
    EXPECT_EQ(e.Hp, 500);
    EXPECT_EQ(hero.Hp, hp - 30);
    EXPECT_EQ(BattleScene->reflectionDirection, 1);
    ASSERT_TRUE(HeroRoster->Playing);
    EXPECT_EQ(HeroRoster->AnimTarget, 0);
    EXPECT_EQ(HeroRoster->AnimGraphic->Mirror(), 1);
    EXPECT_EQ(EnemyTroop->AnimGraphic->Mirror(), 1);
}

// One physical hit draws, in order: the miss roll, the critical roll, the variance, the damage rate and
// the on-hit recovery roll with one roll per condition held. A critical hit triples the damage even
// when the attacker is charged, a charge alone doubles it, and every hit uses up the charge; a damage
// of 0 still varies by 0 or 1.
TEST_F(BattleRules, APhysicalHitDrawsInOrderAndChargeYieldsToACritical) {
    TOrvStatusItem& sleep = AddCondition(2, 60);
    sleep.restriction = 1;
    struct Case {
        bool critical, charged;
        int32_t attack;
    } cases[] = {{true, true, 200}, {false, true, 200}, {true, false, 200}, {false, false, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.critical << c.charged << " " << c.attack);
        TOrvMonsterItem& m = DbMonsters->ById(1);
        m.attack = c.attack;
        m.criticalHits = c.critical;
        m.criticalRate = 1;
        Troop();
        TOrvgMonsterItem& e = Enemy(0);
        TOrvgPlayerItem& hero = Hero(1);
        hero.MaxHpBonus = 5000;
        hero.Hp = hero.GetMaxHp();
        hero.AddCondition(2);
        e.Charged = c.charged;
        const int64_t base = TOrvgUnitItem::CalcAttackDamage(e, hero);
        ASSERT_EQ(base, c.attack == 200 ? 90 : 0);

        SeedRandom(77);
        ::Random(10000);
        const bool critical = (c.critical ? 100.0 : 0.0) * 100 > ::Random(10000);
        int64_t d = base * (critical ? 3 : c.charged ? 2 : 1);
        const int64_t v = std::max<int64_t>(1, 4 * d / 10);
        d += ::Random(static_cast<int32_t>(v + 1)) - v / 2;
        ::Random(100);
        ::Random(10);
        ::Random(100);
        const int32_t tail = ::Random(1 << 30);

        const int32_t hp = hero.Hp;
        SeedRandom(77);
        BattleScene->PhysicalHit(e, hero);
        EXPECT_EQ(hp - hero.Hp, d);
        EXPECT_EQ(::Random(1 << 30), tail) << "another number of draws";
        EXPECT_FALSE(e.Charged);
        if (c.critical) {
            EXPECT_GE(hp - hero.Hp, 3 * base - v / 2);
        }
        if (c.attack == 10) {
            EXPECT_LE(hp - hero.Hp, 1);
        }
        hero.RemoveCondition(2);
    }
}

// Negative damage heals through a second roll of the same rate.
TEST_F(BattleRules, NegativeDamageRollsItsRateTwice) {
    DbMonsters->ById(1).maxHp = 100;
    Troop();
    TOrvgMonsterItem& e = Enemy(0);
    e.Hp = 50;
    SeedRandom(5);
    ::Random(100);
    ::Random(100);
    ::Random(10);
    const int32_t tail = ::Random(1 << 30);
    SeedRandom(5);
    EXPECT_TRUE(BattleScene->DealDamage(e, -20, 100, 0));
    EXPECT_EQ(e.Hp, 70);
    EXPECT_EQ(::Random(1 << 30), tail);
}

// Enemy-scope skills: an absorbing HP and SP skill on a target without SP drains HP only; a condition
// the target already has counts as an effect.
TEST_F(BattleRules, SkillEffectsOnAnEnemy) {
    TOrvSkillItem& drain = AddSkill(5);
    drain.affectsHp = drain.affectsSp = drain.drains = true;
    drain.baseEffect = 40;
    drain.spiritInfluence = 0;
    drain.variance = 0;
    TOrvSkillItem& hex = AddSkill(6);
    hex.hitKind = 3;
    hex.spiritInfluence = 0;
    hex.SetConditionFlagCount(2);
    hex.conditionFlags.Set<uint8_t>(1, 1);
    AddCondition(2, 60);
    DbMonsters->ById(1).maxHp = 500;
    Troop();
    TOrvgPlayerItem& hero = Hero(1);
    hero.MaxHpBonus = 500;
    hero.Hp = 100;
    const int32_t sp = hero.Sp;
    TOrvgMonsterItem& e = Enemy(0);
    e.Sp = 0;
    hero.Action->Kind = TOrvgUnitActItem::akSkill;
    hero.Action->SkillId = 5;
    EXPECT_TRUE(BattleScene->ApplySkillToTarget(hero, e));
    EXPECT_EQ(e.Hp, 460);
    EXPECT_EQ(hero.Hp, 140);
    EXPECT_EQ(hero.Sp, sp);
    EXPECT_EQ(e.Sp, 0);

    hero.Action->SkillId = 6;
    EXPECT_FALSE(BattleScene->ApplySkillToTarget(hero, Enemy(1)));
    e.AddCondition(2);
    EXPECT_TRUE(BattleScene->ApplySkillToTarget(hero, e));
}

// A medicine that revives: curing death leaves 1 HP, then the amount less 1 follows. In battle the
// item-use-by-job setting on lets any member receive it; off, hero and job lists must both allow it.
TEST_F(BattleRules, MedicineRevivesAndFollowsTheItemUseSetting) {
    TOrvItemItem& elixir = AddItem(4, TOrvItemItem::itMedicine);
    elixir.hpPercent = 50;
    elixir.SetConditionFlagCount(1);
    elixir.conditionFlags.Set<uint8_t>(0, 1);
    Troop();
    TOrvgPlayerItem& user = Hero(2);
    user.Action->Kind = TOrvgUnitActItem::akItem;
    user.Action->ItemId = 4;
    TOrvgPlayerItem& hero = Hero(1);
    hero.MaxHpBonus = 300 - hero.GetMaxHp();
    ASSERT_EQ(hero.GetMaxHp(), 300);
    hero.AddCondition(1);
    ASSERT_EQ(hero.Hp, 0);
    BattleScene->ApplyItemToTarget(user, hero);
    EXPECT_EQ(hero.Hp, 150);

    elixir.onlyKnockedOut = false;
    elixir.conditionFlags.Set<uint8_t>(0, 0);
    struct Case {
        int32_t setting;
        uint8_t heroFlag, jobFlag;
        bool heals;
    } cases[] = {{0, 1, 1, true}, {0, 0, 1, false}, {0, 1, 0, false}, {1, 0, 0, true}};
    for (const Case& c : cases) {
        DbSystem->equipByJob = c.setting;
        elixir.heroFlagCount = 1;
        elixir.heroFlags.Resize(1);
        elixir.heroFlags.Set<uint8_t>(0, c.heroFlag);
        elixir.jobFlagCount = hero.GetJobId() + 1;
        elixir.jobFlags.Resize(static_cast<size_t>(elixir.jobFlagCount));
        elixir.jobFlags.Set<uint8_t>(static_cast<size_t>(hero.GetJobId()), c.jobFlag);
        hero.Hp = 100;
        BattleScene->ApplyItemToTarget(user, hero);
        EXPECT_EQ(hero.Hp, c.heals ? 250 : 100) << c.setting << " " << int(c.heroFlag) << int(c.jobFlag);
    }
}

// Each battle turn a condition changes HP by its fixed amount plus its percent of max HP, never killing,
// and ends by chance only once it has lasted more than its minimum turns.
TEST_F(BattleRules, AConditionTurnDrainsHpAndEndsAfterItsMinimumTurns) {
    TOrvStatusItem& poison = AddCondition(2, 60);
    poison.hpTurnPercent = 10;
    poison.hpTurnAmount = 5;
    poison.hpEffect = 0;
    poison.spTurnAmount = 3;
    poison.spEffect = 1;
    poison.recoveryTurns = 2;
    poison.recoveryChance = 100;
    Troop();
    TOrvgPlayerItem& hero = Hero(1);
    hero.MaxHpBonus = 200 - hero.GetMaxHp();
    hero.Hp = 200;
    hero.Sp = 0;
    hero.AddCondition(2);
    BattleScene->ProcessConditionTurn(hero);
    EXPECT_EQ(hero.Hp, 175);
    EXPECT_EQ(hero.Sp, 3);
    EXPECT_EQ(hero.GetConditionTurns(2), 2);
    hero.Hp = 10;
    BattleScene->ProcessConditionTurn(hero);
    EXPECT_EQ(hero.Hp, 1);
    EXPECT_EQ(hero.GetConditionTurns(2), 3);
    BattleScene->ProcessConditionTurn(hero);
    EXPECT_FALSE(hero.HasCondition(2));
    EXPECT_EQ(hero.Hp, 1);
}

// An action that can no longer be carried out is dropped before anything happens: the battler leaves
// the queue with its phase back at 0 and the battle events are checked.
TEST_F(BattleRules, AnActionNoLongerPossibleIsDropped) {
    AddItem(4, TOrvItemItem::itMedicine);
    AddSkill(5).cost = 50;
    Troop();
    struct Case {
        bool hero;
        uint8_t kind;
        uint8_t side;
        int32_t index;
    } cases[] = {{true, TOrvgUnitActItem::akItem, 1, 0},
                 {true, TOrvgUnitActItem::akSkill, 3, 0},
                 {true, TOrvgUnitActItem::akBasic, 1, 2},
                 {false, TOrvgUnitActItem::akSkill, 1, 0},
                 {false, TOrvgUnitActItem::akBasic, 1, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hero << " " << int(c.kind) << " " << c.index);
        TOrvgUnitItem& b = c.hero ? static_cast<TOrvgUnitItem&>(Hero(1)) : Enemy(0);
        b.Sp = 0;
        b.ActionProgress = 1;
        b.Action->Kind = c.kind;
        b.Action->ItemId = 4;
        b.Action->SkillId = 5;
        b.Action->TargetSide = c.side;
        b.Action->TargetIndex = c.index;
        const int32_t hp = Hero(1).Hp;
        BattleScene->checkBattleEvents = false;
        EXPECT_TRUE(BattleScene->PerformAction(b));
        EXPECT_EQ(b.ActionProgress, 0);
        EXPECT_TRUE(BattleScene->checkBattleEvents);
        EXPECT_EQ(Hero(1).Hp, hp);
        EXPECT_EQ(b.FlashFrames, 0) << "dropped before the enemy's flash";
    }
}

// An enemy's escape: in a battle where the party surrounds the troop it only poses; otherwise it
// vanishes, and two fleeing enemies both leave.
TEST_F(BattleRules, AnEnemyFleesUnlessSurrounded) {
    Troop();
    for (int32_t condition : {3, 0}) {
        BattleScene->battleCondition = condition;
        for (int32_t i : {0, 1}) {
            TOrvgMonsterItem& e = Enemy(i);
            e.Action->Kind = TOrvgUnitActItem::akBasic;
            e.Action->BasicKind = 6;
            BattleScene->PerformBasicAction(e);
            EXPECT_EQ(e.Present, condition == 3) << condition;
            EXPECT_EQ(e.Action->BasicKind, condition == 3 ? 7 : 6) << condition;
        }
    }
    EXPECT_EQ(EnemyTroop->CountAlive(), 0);
}

// A skill on all enemies works out its amount, variance draw included, for every enemy of the troop
// before it looks whether the enemy is still present.
TEST_F(BattleRules, ASkillDrawsItsVarianceForAnAbsentEnemyToo) {
    TOrvSkillItem& quake = AddSkill(7);
    quake.scope = TOrvSkillItem::scAllEnemies;
    quake.affectsHp = true;
    quake.baseEffect = 50;
    quake.spiritInfluence = 0;
    DbMonsters->ById(2).maxHp = 500;
    Troop();
    TOrvgPlayerItem& hero = Hero(1);
    hero.Action->Kind = TOrvgUnitActItem::akSkill;
    hero.Action->SkillId = 7;
    hero.Action->TargetSide = 4;
    Enemy(0).Present = false;
    SeedRandom(9);
    ::Random(21);
    const int32_t damage = 50 + ::Random(21) - 10;
    ::Random(100);
    ::Random(10);
    const int32_t tail = ::Random(1 << 30);
    SeedRandom(9);
    BattleScene->ApplySkill(hero);
    EXPECT_EQ(Enemy(1).Hp, 500 - damage);
    EXPECT_EQ(::Random(1 << 30), tail);
}

// Enemies whose gauges passed the full mark in the same frame are queued one a frame in troop order, a
// gauge tested before it grows; the first queued action closes the party's escape command.
TEST_F(BattleRules, EnemiesPastTheMarkAreQueuedOneAFrame) {
    Troop();
    TOrvBattleScene& scene = *BattleScene;
    scene.escapeAllowed = true;
    scene.firstStrike = true;
    scene.statusWindow.Setup();
    scene.inputState = 1;
    Enemy(0).Gauge = Enemy(1).Gauge = AtbGaugeMax + 1;
    EXPECT_TRUE(scene.IsEscapeCommandEnabled());
    scene.statusWindow.Update();
    EXPECT_EQ(Enemy(0).ActionProgress, 1);
    EXPECT_EQ(Enemy(0).Gauge, 0);
    EXPECT_EQ(Enemy(1).ActionProgress, 0);
    EXPECT_EQ(Enemy(1).Gauge, AtbGaugeMax + 1);
    EXPECT_FALSE(scene.IsEscapeCommandEnabled());
    scene.statusWindow.Update();
    EXPECT_EQ(Enemy(1).ActionProgress, 1);
    EXPECT_EQ(Enemy(0).Gauge, 0) << "a queued enemy's gauge stands";
    ASSERT_EQ(scene.actionQueue.size(), 2u);
    EXPECT_EQ(scene.actionQueue[0], &Enemy(0));
    // At the mark itself an enemy grows once more before it acts.
    Enemy(0).ActionProgress = 0;
    Enemy(0).Gauge = AtbGaugeMax;
    scene.statusWindow.Update();
    EXPECT_GT(Enemy(0).Gauge, AtbGaugeMax);
    EXPECT_EQ(Enemy(0).ActionProgress, 0);
}

// The attack motion: toward one enemy the hero keeps its facing while the enemy stands on its side (or
// level with it) and aims at the enemy's near edge, else turns and aims at the other edge; a step
// (movement 1, 2) goes 24 pixels forward instead; a walk (3) only toward one enemy, to its height.
TEST_F(BattleRules, TheAttackMotionFacesAndAimsAtTheEnemy) {
    TOrvItemItem& sword = AddItem(10, TOrvItemItem::itWeapon);
    Troop();
    TOrvgMonsterItem& e = Enemy(0);
    ASSERT_EQ(e.Picture->Width(), 16);
    e.Y = 77;
    TOrvgPlayerItem& hero = Hero(1);
    hero.HomeX = 200;
    hero.HomeY = 120;
    hero.Equipment[0] = 10;
    hero.Action->Kind = TOrvgUnitActItem::akBasic;
    hero.Action->TargetIndex = 0;
    struct Case {
        int32_t movement, side, facing, enemyX;
        int32_t wantMovement, wantFacing, wantX, wantY;
    } cases[] = {
        {0, 3, 1, 250, 0, 1, 242, 0},   {0, 3, 1, 100, 0, 0, 108, 0},   {0, 3, 0, 100, 0, 0, 108, 0},
        {0, 3, 0, 250, 0, 1, 242, 0},   {0, 3, 1, 200, 0, 1, 192, 0},   {0, 3, 0, 200, 0, 0, 208, 0},
        {1, 3, 1, 100, 1, 0, 176, 120}, {2, 4, 1, 100, 2, 1, 224, 120}, {3, 3, 0, 250, 3, 1, 242, 77},
        {3, 4, 0, 250, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.movement << " side " << c.side << " facing " << c.facing << " x " << c.enemyX);
        sword.motions.Find(1)->movement = c.movement;
        hero.Action->TargetSide = static_cast<uint8_t>(c.side);
        hero.Facing = c.facing;
        hero.TargetX = hero.TargetY = 0;
        e.X = c.enemyX;
        BattleScene->SetAttackMotion(hero);
        EXPECT_EQ(hero.BattleState, 12);
        EXPECT_EQ(hero.Movement, c.wantMovement);
        EXPECT_EQ(hero.Facing, c.wantFacing);
        EXPECT_EQ(hero.TargetX, c.wantX);
        EXPECT_EQ(hero.TargetY, c.wantY);
        EXPECT_EQ(hero.Trail[2].x, 200);
    }
}

// Self-destruct: the enemy leaves at once and every living member takes its attack less half the
// member's defence, varied, each in party order with its own rate and recovery rolls.
TEST_F(BattleRules, SelfDestructStrikesEveryLivingMember) {
    DbMonsters->ById(1).attack = 300;
    Troop();
    TOrvgMonsterItem& e = Enemy(0);
    Hero(1).MaxHpBonus = Hero(2).MaxHpBonus = 1000;
    Hero(1).Hp = Hero(1).GetMaxHp();
    Hero(2).Hp = Hero(2).GetMaxHp();
    std::vector<int32_t> expected;
    SeedRandom(3);
    for (int32_t id : {1, 2}) {
        const int32_t d = 300 - Hero(id).GetDefense() / 2;
        const int32_t v = 4 * d / 10;
        expected.push_back(Hero(id).Hp - (d + ::Random(v + 1) - v / 2));
        ::Random(100);
        ::Random(10);
    }
    const int32_t tail = ::Random(1 << 30);
    SeedRandom(3);
    BattleScene->SelfDestruct(e);
    EXPECT_FALSE(e.Present);
    EXPECT_GT(e.EscapeTimer, 0);
    EXPECT_EQ(Hero(1).Hp, expected[0]);
    EXPECT_EQ(Hero(2).Hp, expected[1]);
    EXPECT_EQ(::Random(1 << 30), tail);
}

// Back on the field the map's pages are chosen again; a game over leaves them.
TEST_F(BattleRules, TheEndOfABattleRefreshesTheMapPagesOnlyWhenTheFieldFollows) {
    TNullDisplay display;
    display.draw.Initialize();
    GameDisplay = &display.draw;
    static int refreshes;
    CharacterLinks.refreshEventPages = [] { ++refreshes; };
    const struct {
        int32_t result;
        bool eventBattle;
        int32_t refreshes, scene;
        bool defeatHandled = false;
    } cases[] = {{0, false, 1, 0}, {1, true, 1, 0}, {3, true, 1, 0}, {2, true, 0, 7}, {2, true, 1, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        refreshes = 0;
        Troop();
        TOrvBattleScene& scene = *BattleScene;
        scene.eventBattle = c.eventBattle;
        scene.defeatHandled = c.defeatHandled;
        uint8_t resultByte = 255;
        scene.resultByte = &resultByte;
        const int32_t battles = GamePartyInfo->Battles;
        EXPECT_THROW(scene.EndBattle(c.result), EOrvBattleEnd);
        EXPECT_EQ(resultByte, c.result);
        EXPECT_EQ(refreshes, c.refreshes);
        EXPECT_EQ(GameSystem->sceneNumber, c.scene);
        EXPECT_EQ(GamePartyInfo->Battles, battles + c.refreshes);
    }
    CharacterLinks.refreshEventPages = nullptr;
    GameDisplay = nullptr;
}

// The end of a lost battle by its starter and the battle settings: a random battle survived by the
// settings counts a battle and a defeat, moves the party when the transfer is set, pushes the defeat
// common event and plays the music from before the battle without its fade-in; an event battle that
// handles its defeat only counts; the others end the game uncounted.
TEST_F(BattleRules, ALostBattleEndsByItsStarterAndTheDefeatSettings) {
    TNullDisplay display;
    display.draw.Initialize();
    GameDisplay = &display.draw;
    DbCommonEvents->GetOrCreate(4)->name = "Revive";
    DbBattleSettings->defeatCommonEvent = 4;
    DbBattleSettings->defeatMapId = 3;
    DbBattleSettings->defeatX = 7;
    DbBattleSettings->defeatY = 8;
    DbBattleSettings->defeatFacing = 2;
    static std::vector<int32_t> transfer;
    static int performed;
    ScripterHooks.requestTransfer = [](int32_t map, int32_t x, int32_t y, int32_t d) {
        transfer = {map, x, y, d};
    };
    ScripterHooks.performTransfer = [] { ++performed; };
    const struct {
        bool eventBattle, handled;
        int32_t survive;
        bool moves;
        int32_t scene, counted, pushed;
        bool moved;
    } cases[] = {
        {false, false, 1, true, 0, 1, 1, true},  {false, false, 1, false, 0, 1, 1, false},
        {false, false, 0, true, 7, 0, 0, false}, {true, false, 1, true, 7, 0, 0, false},
        {true, true, 0, true, 0, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.eventBattle << c.handled << c.survive << c.moves);
        TOrvgScripter interpreter;
        GameInterpreter = &interpreter;
        DbBattleSettings->surviveDefeat = c.survive;
        DbBattleSettings->defeatTransfer = c.moves;
        transfer.clear();
        performed = 0;
        GameSystem->beforeBattleMusic.fileName = "Field";
        GameSystem->beforeBattleMusic.fadeIn = 3000;
        GameSystem->PlayMusic(TOrvMusic{}, true);
        Troop();
        TOrvBattleScene& scene = *BattleScene;
        scene.eventBattle = c.eventBattle;
        scene.defeatHandled = c.handled;
        const int32_t battles = GamePartyInfo->Battles, defeats = GamePartyInfo->Defeats;
        EXPECT_THROW(scene.EndBattle(2), EOrvBattleEnd);
        EXPECT_EQ(GameSystem->sceneNumber, c.scene);
        EXPECT_EQ(GamePartyInfo->Battles - battles, c.counted);
        EXPECT_EQ(GamePartyInfo->Defeats - defeats, c.counted);
        EXPECT_EQ(interpreter.stack.Count(), c.pushed);
        const std::vector<int32_t> place{3, 7, 8, 2};
        EXPECT_EQ(transfer, c.moved ? place : std::vector<int32_t>());
        EXPECT_EQ(performed, c.moved ? 1 : 0);
        EXPECT_EQ(GameSystem->currentMusic.fileName, c.scene == 0 ? "Field" : "(OFF)");
        EXPECT_EQ(GameSystem->currentMusic.fadeIn, 0);
        GameInterpreter = nullptr;
    }
    ScripterHooks = TOrvgScripterHooks();
    GameDisplay = nullptr;
}

// A hero's weapon that attacks twice strikes twice in all, each strike with its own animation and its
// own rolls; the second weapon of a hero who wields two strikes as often as the first. An enemy's
// double attack hits twice. Each hit here deals 4 or 5 (attack 31 / 2 - defence 44 / 4, varied by 0 or
// 1) and never misses, so the HP lost counts the hits.
TEST_F(BattleRules, AttacksTwiceGivesTwoHits) {
    DbAnimations->GetOrCreate(1)->frames.SetCount(2);
    DbAnimations->GetOrCreate(5)->frames.SetCount(2);
    DbHeroes->ById(1).criticalHits = false;
    for (int32_t id : {10, 11}) {
        TOrvItemItem& w = AddItem(id, TOrvItemItem::itWeapon);
        w.hitRate = 100;
        w.animationId = 5;
        w.motions.GetOrCreate(1)->weaponGraphic = -1;
    }
    TOrvMonsterItem& m = DbMonsters->ById(1);
    m.maxHp = 9999;
    m.defence = 44;
    m.attack = 8;
    m.criticalHits = false;
    struct Case {
        bool twice, twoWeapons;
        int32_t hits;
    } cases[] = {{false, false, 1}, {true, false, 2}, {false, true, 2}, {true, true, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.twice << " " << c.twoWeapons);
        DbItems->ById(10).attacksTwice = c.twice;
        ResetState();
        Party({1, 2});
        Troop();
        TOrvgPlayerItem& hero = Hero(1);
        hero.TwoWeapons = c.twoWeapons;
        hero.Equipment[0] = 10;
        hero.Equipment[1] = c.twoWeapons ? 11 : 0;
        hero.Row = 1;
        hero.SpritePrepared = false;
        hero.PrepareBattleSprite();
        hero.Action->Kind = TOrvgUnitActItem::akBasic;
        hero.Action->BasicKind = 0;
        hero.Action->TargetSide = 3;
        hero.Action->TargetIndex = 0;
        TOrvgMonsterItem& e = Enemy(0);
        ASSERT_EQ(TOrvgUnitItem::CalcAttackDamage(hero, e), 4);
        BattleScene->PerformAttack(hero);
        for (int frame = 0; frame < 1000 && hero.BattleState != 0; ++frame) {
            hero.UpdateBattleSprite();
            EnemyTroop->UpdateBattle();
        }
        ASSERT_EQ(hero.BattleState, 0);
        const int32_t lost = 9999 - e.Hp;
        EXPECT_GE(lost, 4 * c.hits);
        EXPECT_LE(lost, 5 * c.hits);
    }

    // The hero cannot act, so it is never missed; with its defence at 1 each hit deals 16 to 24.
    AddCondition(2, 60).restriction = 1;
    m.attack = 40;
    for (uint8_t basic : {0, 1}) {
        SCOPED_TRACE(int(basic));
        Troop();
        TOrvgMonsterItem& e = Enemy(0);
        e.Action->Kind = TOrvgUnitActItem::akBasic;
        e.Action->BasicKind = basic;
        e.Action->TargetSide = 1;
        e.Action->TargetIndex = 0;
        TOrvgPlayerItem& hero = Hero(1);
        hero.MaxHpBonus = 5000;
        hero.Hp = hero.GetMaxHp();
        hero.Row = 0;
        hero.DefenseBoost = 1 - hero.GetBaseDefense();
        hero.AddCondition(2);
        ASSERT_EQ(TOrvgUnitItem::CalcAttackDamage(e, hero), 20);
        const int32_t hp = hero.Hp;
        BattleScene->AttackTarget(e, hero);
        const int32_t hits = basic == 1 ? 2 : 1;
        EXPECT_GE(hp - hero.Hp, 16 * hits);
        EXPECT_LE(hp - hero.Hp, 24 * hits);
    }
}

// A hero in the ready queue who can no longer act leaves it with its gauge full and gets no commands;
// the next hero does. Once it can act again it comes back at the end of the queue.
TEST_F(BattleRules, AHeroWhoCannotActLeavesTheReadyQueueWithItsGaugeFull) {
    TOrvStatusItem& sleep = AddCondition(2, 60);
    sleep.restriction = 1;
    sleep.recoveryChance = 50;
    Troop();
    TOrvBattleScene& scene = *BattleScene;
    scene.statusWindow.Setup();
    TOrvgPlayerItem& a = Hero(1);
    a.Gauge = Hero(2).Gauge = AtbGaugeMax;
    a.AddCondition(2);
    scene.readyQueue[0] = 0;
    scene.readyQueue[1] = 1;
    scene.inputState = 1;
    scene.statusWindow.Update();
    EXPECT_EQ(scene.readyQueue[0], 1);
    EXPECT_EQ(scene.readyQueue[1], -1);
    EXPECT_EQ(a.Gauge, AtbGaugeMax);
    EXPECT_EQ(scene.actingHero, &Hero(2));
    EXPECT_EQ(scene.inputState, 2);

    a.RemoveCondition(2);
    scene.statusWindow.Update();
    EXPECT_EQ(scene.readyQueue[0], 1);
    EXPECT_EQ(scene.readyQueue[1], 0);
    EXPECT_EQ(a.Gauge, AtbGaugeMax);
}

// The row change is refused while the acting hero is the only one in the front line (its row equal to
// its facing); with a second member there it is taken and queued.
TEST_F(BattleRules, TheRowChangeKeepsSomebodyInTheFrontLine) {
    NullPlatform platform;
    TMultiInput input{&platform.keys, &platform.clock, TMultiInput::smManual};
    GameInput = &input;
    Troop();
    TOrvBattleScene& scene = *BattleScene;
    scene.statusWindow.Setup();
    TOrvgPlayerItem& a = Hero(1);
    TOrvgPlayerItem& b = Hero(2);
    a.Facing = b.Facing = 1;
    a.Row = 1;
    for (int32_t otherRow : {0, 1}) {
        SCOPED_TRACE(otherRow);
        b.Row = otherRow;
        a.Action->Clear();
        scene.readyQueue[0] = 0;
        scene.actingPartyIndex = 0;
        scene.actingHero = &a;
        scene.inputState = 1;
        scene.BeginHeroInput(0);
        ASSERT_EQ(scene.commandWindow.itemCount, 1) << "the row change alone";
        platform.keys.SetKey(vk::Return, true);
        input.Sample();
        input.Update();
        scene.commandWindow.Update();
        platform.keys.SetKey(vk::Return, false);
        input.Sample();
        input.Update();
        const bool taken = otherRow == 1;
        EXPECT_EQ(a.Action->Kind, taken ? TOrvgUnitActItem::akBasic : TOrvgUnitActItem::akNone);
        EXPECT_EQ(a.Action->BasicKind, taken ? 8 : 0);
        EXPECT_EQ(scene.actionQueue.size(), taken ? 1u : 0u);
        EXPECT_EQ(scene.inputState, taken ? 1 : 2);
        EXPECT_EQ(scene.readyQueue[0], taken ? -1 : 0);
    }
    GameInput = nullptr;
}

// A battle frame moves a hero's flash and shake on by one frame, as it does an enemy's.
TEST_F(BattleRules, ABattleFrameAdvancesAHerosFlashAndShakeOnce) {
    TOrvBattleScene& scene = *BattleScene;
    scene.Reset();
    Troop();
    for (TOrvgUnitItem* u : {static_cast<TOrvgUnitItem*>(&Hero(1)), static_cast<TOrvgUnitItem*>(&Enemy(0))}) {
        u->StartFlash(31, 31, 31, 24, 16);
        u->StartShake(3, 4, 30);
    }
    scene.Tick();
    for (TOrvgUnitItem* u : {static_cast<TOrvgUnitItem*>(&Hero(1)), static_cast<TOrvgUnitItem*>(&Enemy(0))}) {
        EXPECT_EQ(u->FlashFrames, 15);
        EXPECT_DOUBLE_EQ(u->FlashStrength, 22.5);
        EXPECT_EQ(u->ShakeFrames, 29);
    }
}

} // namespace

TEST_F(BattleRules, OnlyBackgroundKindOneShowsTheTerrainsLayers) {
    std::filesystem::create_directories(folder + "Backdrop");
    std::filesystem::create_directories(folder + "Frame");
    writer::WriteBytes(folder + "Backdrop/Field.bmp",
                       writer::BmpBytes(writer::PatternImage(320, 160, 16, 1)));
    writer::WriteBytes(folder + "Frame/Sky.bmp", writer::BmpBytes(writer::PatternImage(64, 48, 16, 2)));
    TOrvGroundItem& terrain = DbTerrains->ById(1);
    terrain.backdropFile = "Field";
    terrain.frame1File = "Sky";
    for (int32_t kind : {0, 1, 2, -1}) {
        terrain.backgroundKind = kind;
        TOrvBattleScene scene;
        scene.terrainId = 1;
        scene.backdropName = terrain.backdropFile;
        scene.LoadBackdrop();
        EXPECT_EQ(scene.backdrop.Width(), kind == 1 ? 0 : 320) << kind;
        EXPECT_EQ(scene.panorama1->PanoramaSheet().Width() > 0, kind == 1) << kind;
    }
}
