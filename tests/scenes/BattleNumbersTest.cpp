// Battle numbers worked out by hand from whole situations: conditions, boosts, rows, attribute ranks,
// equipment and the rolls of one action together.
#include <gtest/gtest.h>

#include "database/OD_Item.h"
#include "database/OD_Skill.h"
#include "scenes/GameScenes.h"
#include "scenes/OS_Battle.h"
#include "tests/scenes/BattleTroopFixture.h"

namespace {

// Level-1 heroes: max HP 11, attack 31, defence 41, spirit 51, agility 61. One monster, "Slime".
class BattleNumbers : public BattleTroopTest {
  protected:
    void SetUp() override {
        BattleTroopTest::SetUp();
        GameSystem->sceneNumber = 2;
        BattleScene = new TOrvBattleScene;
        WritePicture("Slime", 16, 16);
        TOrvMonsterItem& m = AddMonster(1, "Slime");
        m.graphic = "Slime";
        m.maxHp = 500;
        m.attack = m.defence = m.spirit = 0;
        m.agility = 61;
        AddMember(AddGroup(1), 1, 60, 100);
        ResetState();
        Party({1, 2});
    }
    // A one-enemy skill of a flat amount.
    static TOrvSkillItem& FlatSkill(int32_t id, int32_t power) {
        TOrvSkillItem& s = AddSkill(id);
        s.baseEffect = power;
        s.spiritInfluence = 0;
        s.variance = 0;
        return s;
    }
    static void Cast(TOrvgUnitItem& user, int32_t skillId) {
        user.Action->Kind = TOrvgUnitActItem::akSkill;
        user.Action->SkillId = skillId;
    }
    // A seed whose first draw of Random(n) is the value.
    static uint32_t SeedDrawing(int32_t n, int32_t value) {
        for (uint32_t seed = 1;; ++seed) {
            SeedRandom(seed);
            if (::Random(n) == value) return seed;
        }
    }
};

// A skill that lowers the fire rank turns the slime's rank C (100 %) into B (200 %): a flat 40 of fire
// deals 40, then 80; a second lowering finds the rank already shifted and misses; the end of the battle
// restores rank C. On a hero whose armour carries fire (rank C + 1 = D, 50 %) the same 40 deals 20, and
// a raise to E (0 %) leaves it unhurt.
TEST_F(BattleNumbers, AttributeRanksShiftedBySkillsWeighLaterSkills) {
    AddAttribute(1, 1, {300, 200, 100, 50, 0});
    TOrvSkillItem& flame = FlatSkill(5, 40);
    flame.affectsHp = true;
    SetFlag(flame.attributeFlags, flame.attributeFlagCount, 1);
    TOrvSkillItem& scorch = FlatSkill(6, 0);
    scorch.hitKind = 3;
    scorch.shiftsAttributes = true;
    SetFlag(scorch.attributeFlags, scorch.attributeFlagCount, 1);
    TOrvSkillItem& ward = FlatSkill(7, 0);
    ward.scope = TOrvSkillItem::scUser;
    ward.shiftsAttributes = true;
    SetFlag(ward.attributeFlags, ward.attributeFlagCount, 1);
    TOrvItemItem& cloak = AddItem(3, TOrvItemItem::itArmor);
    SetFlag(cloak.attributeFlags, cloak.attributeFlagCount, 1);
    Troop();
    TOrvgPlayerItem& hero = Hero(1);
    TOrvgMonsterItem& e = Enemy(0);

    const struct {
        int32_t skill, hpAfter;
        bool effect;
    } steps[] = {{5, 460, true}, {6, 460, true}, {5, 380, true}, {6, 380, false}, {5, 300, true}};
    for (const auto& s : steps) {
        Cast(hero, s.skill);
        EXPECT_EQ(BattleScene->ApplySkillToTarget(hero, e), s.effect) << s.skill;
        EXPECT_EQ(e.Hp, s.hpAfter) << s.skill;
    }
    e.EndBattle();
    Cast(hero, 5);
    BattleScene->ApplySkillToTarget(hero, e);
    EXPECT_EQ(e.Hp, 260);

    hero.MaxHpBonus = 100;
    hero.Hp = 100;
    hero.Equipment[2] = 3;
    Cast(e, 5);
    BattleScene->ApplySkillToTarget(e, hero);
    EXPECT_EQ(hero.Hp, 80);
    Cast(hero, 7);
    EXPECT_TRUE(BattleScene->ApplySkillToTarget(hero, hero));
    EXPECT_EQ(hero.GetAttributeRank(1), 4);
    EXPECT_FALSE(BattleScene->ApplySkillToTarget(hero, hero)) << "one step at most";
    BattleScene->ApplySkillToTarget(e, hero);
    EXPECT_EQ(hero.Hp, 80);
}

// The miss chance of a hero with a weapon of hit rate 80 against a slime twice as fast (122 to 61):
// 100 - 80 x limit div 100, times (122 / agility - 1) x 0.5 + 1. A blinding limit of 50 gives 60 x 1.5;
// a limit of 33 gives 100 - 2640 div 100 = 74 (not 73.6), x 1.5; a blindness that also halves agility
// to 30 gives 60 x (122 / 30 - 1) x 0.5 + 1 = 152, a certain miss.
TEST_F(BattleNumbers, HitRateLimitAndEffectiveAgilityWeighTheMissChance) {
    DbMonsters->ById(1).agility = 122;
    TOrvItemItem& bow = AddItem(3, TOrvItemItem::itWeapon);
    bow.hitRate = 80;
    TOrvStatusItem& blind = AddCondition(2, 50);
    Troop();
    TOrvgPlayerItem& hero = Hero(1);
    hero.Equipment[0] = 3;
    EXPECT_DOUBLE_EQ(TOrvBattleScene::PhysicalMissChance(hero, Enemy(0), 0), 30.0);
    hero.AddCondition(2);
    const struct {
        int32_t limit;
        bool halvesAgility;
        double chance;
    } cases[] = {{50, false, 90.0}, {33, false, 111.0}, {50, true, 152.0}};
    for (const auto& c : cases) {
        blind.hitRateLimit = c.limit;
        blind.changesAgility = c.halvesAgility;
        EXPECT_NEAR(TOrvBattleScene::PhysicalMissChance(hero, Enemy(0), 0), c.chance, 1e-9) << c.limit;
    }
    SeedRandom(1);
    BattleScene->PhysicalHit(hero, Enemy(0));
    EXPECT_EQ(Enemy(0).Hp, 500);
}

// A slime attacks a hero (defence 41, agility 61 as its own: a miss chance of 10 %, 35 % in the back
// row). Its attack 120
// gives 60 - 41 div 4 = 50; doubled by rage 110; against a brittle hero (defence halved to 20) in the back
// row (120 - 5) x 75 / 100 = 86; with a boost of -30 the rage doubles 90: (90 - 5) x 75 / 100 = 63. The
// hit then varies by v = 4d div 10: d + Random(v + 1) - v div 2.
TEST_F(BattleNumbers, AnEnemysHitFromConditionsBoostsAndRow) {
    DbMonsters->ById(1).attack = 120;
    TOrvStatusItem& rage = AddCondition(2, 50);
    rage.changesAttack = true;
    rage.paramChange = 1;
    TOrvStatusItem& brittle = AddCondition(3, 50);
    brittle.changesDefence = true;
    const struct {
        bool rage, brittle;
        int32_t row, boost, damage;
    } cases[] = {
        {false, false, 0, 0, 50}, {true, false, 0, 0, 110}, {true, true, 1, 0, 86}, {true, true, 1, -30, 63}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        Troop();
        TOrvgMonsterItem& e = Enemy(0);
        TOrvgPlayerItem& hero = Hero(1);
        hero.MaxHpBonus = 500;
        hero.Hp = hero.GetMaxHp();
        hero.Row = c.row;
        if (c.rage) e.AddCondition(2);
        if (c.brittle) hero.AddCondition(3);
        e.AttackBoost = c.boost;

        // Draws: miss, critical, variance, damage rate, on-hit recovery and one per condition held.
        uint32_t seed = 1;
        int32_t variance = 0;
        for (;; ++seed) {
            SeedRandom(seed);
            if (::Random(10000) < (10 + 25 * c.row) * 100) continue;
            ::Random(10000);
            variance = ::Random(4 * c.damage / 10 + 1);
            break;
        }
        SeedRandom(seed);
        BattleScene->PhysicalHit(e, hero);
        EXPECT_EQ(hero.GetMaxHp() - hero.Hp, c.damage + variance - 4 * c.damage / 10 / 2);
        hero.RemoveCondition(3);
    }
}

// A kind-3 skill's success rate of r against a slime 1.5 times as fast as the hero (60 to 40) becomes
// 100 - Round((100 - r) x 1.25), ties to even: 90 gives 100 - 12 = 88 and 94 gives 100 - 8 = 92. A skill
// of another kind keeps its rate. The first draw of the condition roll decides.
TEST_F(BattleNumbers, AnEvadableSkillsSuccessRoundsItsMissChanceToEven) {
    DbMonsters->ById(1).agility = 60;
    TOrvStatusItem& hex = AddCondition(2, 50);
    std::fill(std::begin(hex.holdChances), std::end(hex.holdChances), 100);
    TOrvSkillItem& curse = FlatSkill(5, 0);
    SetFlag(curse.conditionFlags, curse.conditionFlagCount, 2);
    TOrvgPlayerItem& hero = Hero(1);
    hero.AgilityBonus = -21;
    ASSERT_EQ(hero.GetAgility(), 40);
    const struct {
        int32_t kind, rate, draw;
        bool inflicted;
    } cases[] = {{3, 90, 87, true},  {3, 90, 88, false}, {3, 94, 91, true},
                 {3, 94, 92, false}, {0, 90, 89, true},  {0, 90, 90, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.rate << " " << c.draw);
        curse.hitKind = c.kind;
        curse.hitRate = c.rate;
        Troop();
        Cast(hero, 5);
        SeedRandom(SeedDrawing(100, c.draw));
        BattleScene->ApplySkillToTarget(hero, Enemy(0));
        EXPECT_EQ(Enemy(0).HasCondition(2), c.inflicted);
    }
}

// A condition roll of rate 100 passes the target's rank and its armour: a monster without ranks stands
// at B (80 %); a hero at C (60 %), and its ring that guards 50 % against the condition halves that to
// 30.
TEST_F(BattleNumbers, ConditionChancesFromRankAndArmour) {
    AddCondition(2, 50);
    TOrvSkillItem& curse = FlatSkill(5, 0);
    SetFlag(curse.conditionFlags, curse.conditionFlagCount, 2);
    TOrvItemItem& ring = AddItem(3, TOrvItemItem::itAccessory);
    SetFlag(ring.conditionFlags, ring.conditionFlagCount, 2);
    ring.conditionChance = 50;
    const struct {
        bool onHero, ring;
        int32_t draw;
        bool inflicted;
    } cases[] = {{false, false, 79, true}, {false, false, 80, false}, {true, false, 59, true},
                 {true, false, 60, false}, {true, true, 29, true},    {true, true, 30, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.onHero << c.ring << " " << c.draw);
        Troop();
        TOrvgPlayerItem& hero = Hero(1);
        hero.Hp = 11;
        hero.RemoveCondition(2);
        hero.Equipment[4] = c.ring ? 3 : 0;
        TOrvgUnitItem& user = c.onHero ? static_cast<TOrvgUnitItem&>(Enemy(0)) : hero;
        TOrvgUnitItem& target = c.onHero ? static_cast<TOrvgUnitItem&>(hero) : Enemy(0);
        Cast(user, 5);
        SeedRandom(SeedDrawing(100, c.draw));
        BattleScene->ApplySkillToTarget(user, target);
        EXPECT_EQ(target.HasCondition(2), c.inflicted);
    }
}

// A revival skill on a hero of max HP 300: curing death leaves 1 HP, then an HP skill adds its amount
// less 1 and any other its percent of max HP less 1, never less than 0; a medicine that only cures death
// adds max(0, 0 - 1). The heal's number shows each time, also when it is 0.
TEST_F(BattleNumbers, RevivalsRestoreTheirAmountOrPercent) {
    TOrvSkillItem& raise = FlatSkill(5, 0);
    raise.scope = TOrvSkillItem::scOneAlly;
    SetFlag(raise.conditionFlags, raise.conditionFlagCount, 1);
    TOrvItemItem& feather = AddItem(3, TOrvItemItem::itMedicine);
    SetFlag(feather.conditionFlags, feather.conditionFlagCount, 1);
    Troop();
    TOrvgPlayerItem& hero = Hero(1);
    TOrvgPlayerItem& fallen = Hero(2);
    fallen.MaxHpBonus = 300 - fallen.GetMaxHp();
    const struct {
        bool item, affectsHp;
        int32_t power, hp;
    } cases[] = {{false, true, 100, 100}, {false, true, 1, 1},  {false, true, 1000, 300},
                 {false, false, 50, 150}, {false, false, 1, 3}, {false, false, 0, 1},
                 {true, false, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.item << c.affectsHp << " " << c.power);
        raise.affectsHp = c.affectsHp;
        raise.baseEffect = c.power;
        fallen.AddCondition(1);
        fallen.PopupTimer = 0;
        if (c.item) {
            hero.Action->Kind = TOrvgUnitActItem::akItem;
            hero.Action->ItemId = 3;
            BattleScene->ApplyItemToTarget(hero, fallen);
        } else {
            Cast(hero, 5);
            EXPECT_TRUE(BattleScene->ApplySkillToTarget(hero, fallen));
        }
        EXPECT_FALSE(fallen.HasCondition(1));
        EXPECT_EQ(fallen.Hp, c.hp);
        EXPECT_EQ(fallen.PopupTimer, 191);
    }
}

// A slime drains 100 HP from a defending hero: 50, or 25 with strong defence; from a hero left with 10
// HP it takes those 10 and the hero falls. The slime gains what the hero lost.
TEST_F(BattleNumbers, DrainingADefendingHero) {
    TOrvSkillItem& leech = FlatSkill(5, 100);
    leech.affectsHp = leech.drains = true;
    const struct {
        bool defends, strong;
        int32_t hp, lost;
    } cases[] = {
        {true, false, 300, 50}, {true, true, 300, 25}, {false, false, 10, 10}, {true, false, 10, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.defends << c.strong << " " << c.hp);
        Troop();
        TOrvgMonsterItem& e = Enemy(0);
        e.Hp = 100;
        TOrvgPlayerItem& hero = Hero(1);
        hero.MaxHpBonus = 300;
        hero.RemoveCondition(1);
        hero.Hp = c.hp;
        hero.StrongDefense = c.strong;
        hero.Action->Kind = TOrvgUnitActItem::akBasic;
        hero.Action->BasicKind = c.defends ? 2 : 0;
        Cast(e, 5);
        EXPECT_TRUE(BattleScene->ApplySkillToTarget(e, hero));
        EXPECT_EQ(hero.Hp, c.hp - c.lost);
        EXPECT_EQ(e.Hp, 100 + c.lost);
        EXPECT_EQ(hero.HasCondition(1), hero.Hp == 0);
    }
}

// An enemy's turn: first the other battlers' conditions and then its own tick (a poisoned hero loses 5
// of 11, the regenerating slime gains 10), then it acts and its switches follow (5 on, 6 off); the white
// flash is 10 frames of strength 10. Asleep it still ticks but does nothing else and its flash stops.
// While the party strikes first the enemy's turn is skipped before anything happens. The next action
// waits for the attack's animation.
TEST_F(BattleNumbers, AnEnemysTurnTicksConditionsBeforeItActs) {
    DbAnimations->GetOrCreate(1)->frames.SetCount(2);
    TOrvStatusItem& poison = AddCondition(2, 50);
    poison.hpTurnAmount = 5;
    TOrvStatusItem& regen = AddCondition(3, 50);
    regen.hpTurnAmount = 10;
    regen.hpEffect = 1;
    regen.spEffect = 2;
    AddCondition(4, 50).restriction = 1;
    const struct {
        bool firstStrike, asleep;
        int32_t heroHp, enemyHp;
        bool acts;
    } cases[] = {{false, false, 6, 410, true}, {false, true, 6, 410, false}, {true, false, 11, 400, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstStrike << c.asleep);
        Troop();
        HeroRoster->Playing = false;
        BattleScene->firstStrike = c.firstStrike;
        GameSystem->SetSwitch(5, false);
        GameSystem->SetSwitch(6, true);
        TOrvgPlayerItem& poisoned = Hero(2);
        poisoned.RemoveCondition(2);
        poisoned.Hp = 11;
        poisoned.AddCondition(2);
        TOrvgMonsterItem& e = Enemy(0);
        e.Hp = 400;
        e.AddCondition(3);
        e.ActionProgress = 1;
        e.Action->Kind = TOrvgUnitActItem::akBasic;
        e.Action->BasicKind = 0;
        e.Action->TargetSide = 1;
        e.Action->TargetIndex = 0;
        e.Action->SwitchOn = 5;
        e.Action->SwitchOff = 6;
        if (c.asleep) e.AddCondition(4);

        EXPECT_TRUE(BattleScene->PerformAction(e));
        EXPECT_EQ(poisoned.Hp, c.heroHp);
        EXPECT_EQ(e.Hp, c.enemyHp);
        EXPECT_EQ(e.GetConditionTurns(3), c.enemyHp == 410 ? 2 : 1);
        EXPECT_EQ(GameSystem->GetSwitch(5), c.acts);
        EXPECT_EQ(GameSystem->GetSwitch(6), !c.acts);
        EXPECT_EQ(e.FlashFrames, c.acts ? 10 : 0);
        EXPECT_DOUBLE_EQ(e.FlashStrength, c.acts ? 10.0 : 0.0);
        EXPECT_EQ(HeroRoster->Playing, c.acts);
        EXPECT_EQ(BattleScene->firstStrike, c.firstStrike);
        if (c.acts) {
            EXPECT_FALSE(BattleScene->PerformAction(e)) << "waits for the attack's animation";
        }
    }
}

// An all-enemies skill of a flat 30 from a hero: a reflecting slime takes nothing and the party (the
// caster's side) takes the skill once, however many slimes reflect; the others are hit as usual.
TEST_F(BattleNumbers, AReflectedAllEnemiesSkillStrikesTheCastersSideOnce) {
    AddMember(DbMonsterGroups->ById(1), 1, 120, 100);
    TOrvStatusItem& mirror = AddCondition(2, 50);
    mirror.reflectsSkills = true;
    std::fill(std::begin(mirror.holdChances), std::end(mirror.holdChances), 100);
    TOrvSkillItem& quake = FlatSkill(5, 30);
    quake.scope = TOrvSkillItem::scAllEnemies;
    quake.affectsHp = true;
    const struct {
        bool reflect0, reflect1;
        int32_t lost0, lost1, partyLost;
    } cases[] = {{true, false, 0, 30, 30}, {true, true, 0, 0, 30}, {false, false, 30, 30, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reflect0 << c.reflect1);
        Troop();
        if (c.reflect0) Enemy(0).AddCondition(2);
        if (c.reflect1) Enemy(1).AddCondition(2);
        for (int32_t id : {1, 2}) {
            Hero(id).MaxHpBonus = 100;
            Hero(id).Hp = 100;
        }
        TOrvgPlayerItem& hero = Hero(1);
        Cast(hero, 5);
        hero.Action->TargetSide = 4;
        BattleScene->ApplySkill(hero);
        EXPECT_EQ(500 - Enemy(0).Hp, c.lost0);
        EXPECT_EQ(500 - Enemy(1).Hp, c.lost1);
        EXPECT_EQ(100 - Hero(1).Hp, c.partyLost);
        EXPECT_EQ(100 - Hero(2).Hp, c.partyLost);
    }
}

// The attribute rate comes before the variance. A slime that absorbs fire (rank C at -50 %) is healed
// by a flat 40 of fire: 40 x -50 / 100 = -20, so 400 HP become 420. At 200 % the same skill with
// variance 5 deals 80 + Random(41) - 20: its spread is taken from the weighed 80.
TEST_F(BattleNumbers, AttributeRatesWeighASkillBeforeItsVariance) {
    AddAttribute(1, 1, {300, 200, -50, 50, 0});
    TOrvSkillItem& flame = FlatSkill(5, 40);
    flame.affectsHp = true;
    SetFlag(flame.attributeFlags, flame.attributeFlagCount, 1);
    Troop();
    TOrvgPlayerItem& hero = Hero(1);
    TOrvgMonsterItem& e = Enemy(0);
    e.Hp = 400;
    Cast(hero, 5);
    EXPECT_TRUE(BattleScene->ApplySkillToTarget(hero, e));
    EXPECT_EQ(e.Hp, 420);

    e.SetAttributeShift(1, -1);
    flame.variance = 5;
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SeedRandom(seed);
        const int32_t spread = ::Random(41);
        e.Hp = 400;
        SeedRandom(seed);
        BattleScene->ApplySkillToTarget(hero, e);
        EXPECT_EQ(400 - e.Hp, 80 + spread - 20) << seed;
    }
}

// Rows weigh only physical hits: a back-row hero takes a slime's flat 40 in full, and an evadable spell
// of success rate 100 from a slime as fast as the hero never misses it (no row bonus to the miss).
TEST_F(BattleNumbers, SkillsIgnoreTheRows) {
    TOrvSkillItem& flame = FlatSkill(5, 40);
    flame.affectsHp = true;
    flame.hitKind = 3;
    Troop();
    TOrvgMonsterItem& e = Enemy(0);
    TOrvgPlayerItem& hero = Hero(1);
    hero.MaxHpBonus = 100;
    hero.Row = 1;
    ASSERT_EQ(TOrvBattleScene::PhysicalMissChance(e, hero, 0), 35.0);
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        hero.Hp = 100;
        SeedRandom(seed);
        Cast(e, 5);
        EXPECT_TRUE(BattleScene->ApplySkillToTarget(e, hero)) << seed;
        EXPECT_EQ(hero.Hp, 60) << seed;
    }
}

} // namespace
