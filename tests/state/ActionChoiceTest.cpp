/*
 * Checks which battle action enemies and automatic heroes choose, and how heroes rate their
 * skills. A test arranges database records, the troop and the party, calls ChooseAction and reads
 * the outcome from the unit's Action. The records are shared and read at each choice, so a test
 * can change a pattern, skill or condition between two calls. Random choices are checked either by
 * their frequency over many rounds or by replaying the generator from a known seed.
 */
#include <map>

#include "tests/state/TroopFixture.h"

// Three Ogres, the last one absent, face heroes 1 to 3. Target indexes count from 0, so Hero(2) is
// target index 1.
class ActionChoiceTest : public TroopTest {
  protected:
    // The base set-up has to run first, since the lines after it already use the system state and
    // the database.
    void SetUp() override {
        TroopTest::SetUp();
        GameSystem->sceneNumber = 2;
        TOrvMonsterItem& m = AddMonster(1, "Ogre");
        m.maxHp = 50;
        m.maxSp = 20;
        // So high that a hero's plain attack does nothing. Tests in which the attack has to count
        // set it to 0.
        m.defence = 999;
        // Without patterns of its own, the monster can only choose what a test adds.
        m.actions.Clear();
        TOrvMonGroupItem& group = AddGroup(1);
        AddMember(group, 1, 0, 0);
        AddMember(group, 1, 0, 0);
        // The final true makes this member absent. It keeps position 2 in the troop but is not
        // counted among the living.
        AddMember(group, 1, 0, 0, true);
        Party({1, 2, 3});
    }
    // All three troop members are built on this one record, so a change here reaches each of them.
    static TOrvMonsterItem& Ogre() { return DbMonsters->ById(1); }
    static void MakeTroop() { EnemyTroop->SetupTroop(1, 0, 0, 0, false); }
    // How often each basic kind is chosen by enemy 0 over n choices; kind 4 counts as 100.
    static std::map<int, int> BasicChoices(int n) {
        // Kind none needs a key of its own because basic kind 0 is the attack. Reading a kind that
        // never came up with [] gives 0.
        std::map<int, int> counts;
        for (int i = 0; i < n; ++i) {
            TOrvgMonsterItem& e = Enemy(0);
            e.ChooseAction();
            ++counts[e.Action->Kind == TOrvgUnitActItem::akNone ? 100 : e.Action->BasicKind];
        }
        return counts;
    }
    // A skill of the given scope that affects nothing but lifts condition 2 (or revives with revive).
    static TOrvSkillItem& CureSkill(int32_t id, uint8_t scope, int32_t condition) {
        // Condition ids start at 1 and flags at 0, and the flag list is sized before it is
        // written: condition 2 makes two flags and sets slot 1. Condition 1 is death, so lifting
        // it is a revival.
        TOrvSkillItem& s = AddSkill(id);
        s.scope = scope;
        s.cost = 0;
        s.SetConditionFlagCount(condition);
        s.conditionFlags.Set<uint8_t>(static_cast<size_t>(condition - 1), 1);
        return s;
    }
    // Without variance and spirit influence the effect is exactly the power, which lets ratings be
    // compared as exact numbers. Tests turn it into a healing skill by changing the scope to
    // allies.
    static TOrvSkillItem& DamageSkill(int32_t id, int32_t power) {
        TOrvSkillItem& s = AddSkill(id);
        s.scope = TOrvSkillItem::scOneEnemy;
        s.cost = 0;
        s.baseEffect = power;
        s.variance = 0;
        s.spiritInfluence = 0;
        s.affectsHp = true;
        return s;
    }
};

// A pattern weighs its rating minus the best one plus 10, and nothing below that. Ratings 50, 45
// and 40 weigh 10, 5 and 0, so the first two share 15 parts.
TEST_F(ActionChoiceTest, PatternsWithinNineOfTheBestShareTheChoice) {
    AddPattern(Ogre(), TOrvMonsterActItem::akBasic, 50).basic = TOrvMonsterActItem::baAttack;
    AddPattern(Ogre(), TOrvMonsterActItem::akBasic, 45).basic = TOrvMonsterActItem::baDefend;
    AddPattern(Ogre(), TOrvMonsterActItem::akBasic, 40).basic = TOrvMonsterActItem::baObserve;
    MakeTroop();
    std::map<int, int> counts = BasicChoices(1500);
    EXPECT_EQ(counts[TOrvMonsterActItem::baObserve], 0) << "weight 0";
    // Over 1500 choices the share's standard deviation is about 0.012, so a margin of 0.05 is some
    // four deviations wide.
    EXPECT_NEAR(counts[TOrvMonsterActItem::baAttack] / 1500.0, 10 / 15.0, 0.05);
    EXPECT_NEAR(counts[TOrvMonsterActItem::baDefend] / 1500.0, 5 / 15.0, 0.05);

    // The weight is relative to the best rating, so even a rating of 1 gets the full 10 when it
    // stands alone. Rating 0 is the exception and is never chosen.
    Ogre().actions.Clear();
    AddPattern(Ogre(), TOrvMonsterActItem::akBasic, 1).basic = TOrvMonsterActItem::baDefend;
    EXPECT_EQ(BasicChoices(20)[TOrvMonsterActItem::baDefend], 20) << "a lone pattern of rating 1";
    Ogre().actions.Items(0)->rating = 0;
    EXPECT_EQ(BasicChoices(5)[100], 5) << "rating 0 chooses nothing";
}

// With a single pattern the outcome is plain: the basic action when its condition holds, no action
// when it does not.
TEST_F(ActionChoiceTest, PatternConditions) {
    TOrvMonsterActItem& p = AddPattern(Ogre(), TOrvMonsterActItem::akBasic, 50);
    p.basic = TOrvMonsterActItem::baDefend;
    MakeTroop();
    TOrvgMonsterItem& e = Enemy(0);
    struct Case {
        uint8_t condition;
        int32_t a, b;
        std::function<void()> arrange;
        bool holds;
    };
    // The cases run in order and keep what earlier ones arranged: the turn condition 0, 8 holds
    // because the turn is still 8. With 3, 1 turn 7 fits as 1 + 2 x 3, and turn 8 does not. Two
    // enemies count, as the third is absent. Of 50 HP, 25 is 50 percent and inside the range, 26
    // is 52 and outside. A maximum SP of 0 meets the range 0 to 0, and an unknown condition holds
    // whatever its range.
    const std::vector<Case> cases = {
        {TOrvMonsterActItem::acSwitch, 0, 0, [] { GameSystem->SetSwitch(4, false); }, false},
        {TOrvMonsterActItem::acSwitch, 0, 0, [] { GameSystem->SetSwitch(4, true); }, true},
        {TOrvMonsterActItem::acTurn, 3, 1, [] { GamePartyInfo->BattleTurn = 7; }, true},
        {TOrvMonsterActItem::acTurn, 3, 1, [] { GamePartyInfo->BattleTurn = 8; }, false},
        {TOrvMonsterActItem::acTurn, 0, 8, [] {}, true},
        {TOrvMonsterActItem::acEnemyCount, 2, 2, [] {}, true},
        {TOrvMonsterActItem::acEnemyCount, 2, 2, [] { Enemy(1).Hp = 0; }, false},
        {TOrvMonsterActItem::acHpPercent, 0, 50, [&] { e.Hp = 25; }, true},
        {TOrvMonsterActItem::acHpPercent, 0, 50, [&] { e.Hp = 26; }, false},
        {TOrvMonsterActItem::acSpPercent, 50, 100, [&] { e.Sp = 10; }, true},
        {TOrvMonsterActItem::acSpPercent, 0, 0, [&] { Ogre().maxSp = 0; }, true},
        {TOrvMonsterActItem::acPartyLevel, 1, 1, [] {}, true},
        {TOrvMonsterActItem::acPartyLevel, 2, 99, [] {}, false},
        {TOrvMonsterActItem::acPartyExhaustion, 101, 200, [] {}, false},
        {99, 1, 0, [] {}, true},
    };
    p.conditionSwitch = 4;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        p.condition = cases[i].condition;
        p.conditionA = cases[i].a;
        p.conditionB = cases[i].b;
        // Runs after the pattern's fields are set and right before the choice, so each case sees
        // its own arrangement.
        cases[i].arrange();
        e.ChooseAction();
        EXPECT_EQ(e.Action->Kind == TOrvgUnitActItem::akBasic, cases[i].holds);
    }
}

TEST_F(ActionChoiceTest, SkillPatternsAndTheirTargets) {
    AddCondition(2, 50);
    CureSkill(5, TOrvSkillItem::scOneAlly, 2);
    // Lifts condition 1, so its targets are the dead rather than the ill.
    TOrvSkillItem& revive = CureSkill(6, TOrvSkillItem::scOneAlly, 1);
    TOrvMonsterActItem& p = AddPattern(Ogre(), TOrvMonsterActItem::akSkill, 50);
    p.skillId = 5;
    // Only the switch-on flag is set, although both ids are filled in. The choice must therefore
    // hand on 7 and leave the other at 0.
    p.switchOnAfter = true;
    p.switchOnId = 7;
    p.switchOffId = 8;
    MakeTroop();
    TOrvgMonsterItem& e = Enemy(0);
    // A skill that would help no one drops its pattern, and with no other pattern left there is no
    // action.
    e.ChooseAction();
    EXPECT_EQ(e.Action->Kind, TOrvgUnitActItem::akNone) << "nobody in the troop to cure";

    Enemy(1).AddCondition(2);
    // Repeated because a target could be drawn at random: a choice among the whole troop would
    // soon miss index 1.
    for (int i = 0; i < 10; ++i) {
        e.ChooseAction();
        ASSERT_EQ(e.Action->Kind, TOrvgUnitActItem::akSkill);
        EXPECT_EQ(e.Action->SkillId, 5);
        // Sides are the same for heroes and enemies: 1 is one hero, 2 the whole party, 3 one troop
        // member and 4 the whole troop.
        EXPECT_EQ(e.Action->TargetSide, 3);
        EXPECT_EQ(e.Action->TargetIndex, 1) << "the one that needs it";
        EXPECT_EQ(e.Action->SwitchOn, 7);
        EXPECT_EQ(e.Action->SwitchOff, 0) << "its flag is off";
    }

    p.skillId = 6;
    // More than the 50 HP an Ogre has, so enemy 1 dies. Enemy 0 is alive, which leaves indexes 1
    // and 2 as targets.
    Enemy(1).DamageHp(999, true);
    e.ChooseAction();
    EXPECT_NE(e.Action->TargetIndex, 0) << "the dead or the absent one is revived";

    struct Case {
        uint8_t scope;
        uint8_t side;
        int32_t index;
    };
    // Scopes without a single chosen target give index 0. The user's scope gives the enemy's own
    // index, which is also 0 here.
    revive.affectsHp = true;
    for (const Case& c : {Case{TOrvSkillItem::scAllEnemies, 2, 0}, Case{TOrvSkillItem::scUser, 3, 0},
                          Case{TOrvSkillItem::scAllAllies, 4, 0}}) {
        revive.scope = c.scope;
        e.ChooseAction();
        EXPECT_EQ(e.Action->TargetSide, c.side);
        EXPECT_EQ(e.Action->TargetIndex, c.index);
    }

    // The same pattern is turned into another kind, and the skill id it still holds no longer
    // matters.
    p.kind = TOrvMonsterActItem::akTransform;
    p.transformId = 3;
    e.ChooseAction();
    EXPECT_EQ(e.Action->Kind, TOrvgUnitActItem::akTransform);
    EXPECT_EQ(e.Action->TransformId, 3);
    p.kind = 7;
    e.ChooseAction();
    EXPECT_EQ(e.Action->Kind, TOrvgUnitActItem::akNone) << "a kind the editor does not write";
}

TEST_F(ActionChoiceTest, EnemiesAttackLivingHeroesAndRandomAttackersAnyone) {
    // Equal ratings give equal weights, so both actions are all but certain to turn up within the
    // 40 rounds.
    AddPattern(Ogre(), TOrvMonsterActItem::akBasic, 50).basic = TOrvMonsterActItem::baAttack;
    AddPattern(Ogre(), TOrvMonsterActItem::akBasic, 50).basic = TOrvMonsterActItem::baSelfDestruct;
    MakeTroop();
    // Condition 1 kills heroes 1 and 3, so an attack can only go to hero 2, at index 1.
    Hero(1).AddCondition(1);
    Hero(3).AddCondition(1);
    TOrvgMonsterItem& e = Enemy(0);
    for (int i = 0; i < 40; ++i) {
        e.ChooseAction();
        if (e.Action->BasicKind == TOrvMonsterActItem::baAttack) {
            EXPECT_EQ(e.Action->TargetSide, 1);
            EXPECT_EQ(e.Action->TargetIndex, 1) << "the only living hero";
        } else {
            EXPECT_EQ(e.Action->TargetSide, 2);
        }
    }
    Hero(2).AddCondition(1);
    // Being charged overrides the patterns, so the self-destruction can no longer be drawn. With
    // the whole party dead the search for a target must still come to an end.
    e.Charged = true;
    e.ChooseAction();
    EXPECT_EQ(e.Action->BasicKind, 0) << "a charged enemy attacks";
    EXPECT_EQ(e.Action->TargetIndex, 0) << "and the draw ends without a living hero";

    TOrvStatusItem& confused = AddCondition(2, 50);
    // Restriction 3 turns the attack on the enemy's own troop. The target is drawn from all three
    // positions, the attacker's own included.
    confused.restriction = 3;
    e.Charged = false;
    e.AddCondition(2);
    std::map<int32_t, int> targets;
    for (int i = 0; i < 300; ++i) {
        e.ChooseAction();
        ASSERT_EQ(e.Action->TargetSide, 3);
        ++targets[e.Action->TargetIndex];
    }
    EXPECT_EQ(targets.size(), 3u) << "the absent member too";

    // The condition is already on the enemy. Changing its record is enough, and restriction 1
    // takes the action away.
    confused.restriction = 1;
    e.ChooseAction();
    EXPECT_EQ(e.Action->Kind, TOrvgUnitActItem::akNone);
}

// A kill rates 1.5, and the first living enemy has its rating multiplied by 1.5 and raised by 0.5:
// 1.5 x 1.5 + 0.5 = 2.75.
TEST_F(ActionChoiceTest, HeroRatings) {
    MakeTroop();
    TOrvgPlayerItem& hero = Hero(1);
    TOrvSkillItem& blast = DamageSkill(5, 1000);
    EXPECT_DOUBLE_EQ(hero.RateSkillOnTarget(blast, Enemy(0)), 2.75) << "a kill of the first living enemy";
    EXPECT_DOUBLE_EQ(hero.RateSkillOnTarget(blast, Enemy(1)), 1.5);
    EXPECT_DOUBLE_EQ(hero.RateSkillOnTarget(blast, Enemy(2)), 0) << "absent";
    // 10 of the Ogre's 50 HP is a share of 0.2.
    blast.baseEffect = 10;
    EXPECT_DOUBLE_EQ(hero.RateSkillOnTarget(blast, Enemy(1)), 0.2);
    // The cost takes off a quarter of the share of maximum SP it uses: 0.25 x 11 / 21 is about
    // 0.131, which leaves about 0.069.
    blast.cost = 11;
    EXPECT_DOUBLE_EQ(hero.RateSkillOnTarget(blast, Enemy(1)), 0.2 - 0.25 * 11 / 21) << "max SP 21";
    // With enemy 0 dead, enemy 1 becomes the first living one and gets the bonus: 0.069 x 1.5 +
    // 0.5 is about 0.604.
    Enemy(0).DamageHp(999, true);
    EXPECT_DOUBLE_EQ(hero.RateSkillOnTarget(blast, Enemy(1)), (0.2 - 0.25 * 11 / 21) * 1.5 + 0.5);

    TOrvSkillItem& heal = DamageSkill(6, 8);
    heal.scope = TOrvSkillItem::scOneAlly;
    heal.cost = 21;
    // Only 4 HP are missing, so the healing counts as 4 and not as its power of 8. On an ally the
    // cost weighs half as much, so using all 21 SP takes off 0.125.
    Hero(2).Hp = Hero(2).GetMaxHp() - 4;
    EXPECT_DOUBLE_EQ(hero.RateSkillOnTarget(heal, Hero(2)), 4.0 / Hero(2).GetMaxHp() - 0.125);
    // Healing that does not lift death is worth nothing on a dead hero.
    Hero(2).AddCondition(1);
    EXPECT_DOUBLE_EQ(hero.RateSkillOnTarget(heal, Hero(2)), 0);
    TOrvSkillItem& revive = CureSkill(7, TOrvSkillItem::scOneAlly, 1);
    revive.baseEffect = 500;
    EXPECT_DOUBLE_EQ(hero.RateSkillOnTarget(revive, Hero(2)), 1.5);

    // The skill's best target rating plus a random part. Each call draws its own, so the two
    // checks look at different values.
    EXPECT_GT(hero.RateSkill(7), 1.5);
    EXPECT_LT(hero.RateSkill(7), 2.5) << "with up to 0.99 at random";
    hero.Sp = 0;
    heal.cost = 1;
    EXPECT_DOUBLE_EQ(hero.RateSkill(6), 0) << "cannot pay";
    revive.kind = TOrvSkillItem::skSwitch;
    EXPECT_DOUBLE_EQ(hero.RateSkill(7), 0) << "not a normal skill";
}

TEST_F(ActionChoiceTest, AutomaticHeroes) {
    MakeTroop();
    TOrvgPlayerItem& hero = Hero(1);
    // Against defence 999 the attack itself rates 0, but the first living enemy still gets its
    // 0.5. The second stays at 0 and can never win, whatever is drawn.
    for (int i = 0; i < 20; ++i) {
        hero.ChooseAction();
        ASSERT_EQ(hero.Action->Kind, TOrvgUnitActItem::akBasic) << "no skills: the attack";
        EXPECT_EQ(hero.Action->TargetSide, 3);
        EXPECT_EQ(hero.Action->TargetIndex, 0) << "the first living enemy rates higher";
    }

    // The kill rates 2.75 before its random part. The useless attack reaches at most 0.5 + 0.99 =
    // 1.49, so one round is enough.
    DamageSkill(5, 1000);
    hero.LearnSkill(5);
    hero.ChooseAction();
    EXPECT_EQ(hero.Action->Kind, TOrvgUnitActItem::akSkill) << "a kill beats an attack that does nothing";
    EXPECT_EQ(hero.Action->SkillId, 5);
    EXPECT_EQ(hero.Action->TargetIndex, 0);
    Enemy(0).DamageHp(999, true);
    hero.ChooseAction();
    EXPECT_EQ(hero.Action->TargetIndex, 1);

    TOrvSkillItem& heal = DamageSkill(6, 1000);
    heal.scope = TOrvSkillItem::scOneAlly;
    hero.ForgetSkill(5);
    hero.LearnSkill(6);
    // Healing hero 3 rates below 1, so below 2 with its random part. Enemy 1 has 1 HP left and is
    // the first living one, so killing it rates at least 2.75.
    Hero(3).Hp = 1;
    Ogre().defence = 0;
    Enemy(1).Hp = 1;
    hero.ChooseAction();
    EXPECT_EQ(hero.Action->Kind, TOrvgUnitActItem::akBasic) << "a kill beats healing";
    // With no living enemy the attack is worth nothing, and the healing wins.
    Enemy(1).Hp = 0;
    hero.ChooseAction();
    EXPECT_EQ(hero.Action->Kind, TOrvgUnitActItem::akSkill);
    EXPECT_EQ(hero.Action->TargetSide, 1);
    EXPECT_EQ(hero.Action->TargetIndex, 2) << "the most hurt";
    heal.scope = TOrvSkillItem::scUser;
    hero.Hp = 1;
    hero.ChooseAction();
    EXPECT_EQ(hero.Action->TargetSide, 1);
    EXPECT_EQ(hero.Action->TargetIndex, 0);
    heal.scope = TOrvSkillItem::scAllAllies;
    hero.ChooseAction();
    EXPECT_EQ(hero.Action->TargetSide, 2);

    // Restrictions come before any rating. 2 forces an attack on the troop even though nobody
    // there is alive, 3 one on the party, and 1 leaves no action.
    TOrvStatusItem& berserk = AddCondition(2, 50);
    berserk.restriction = 2;
    hero.AddCondition(2);
    hero.ChooseAction();
    EXPECT_EQ(hero.Action->Kind, TOrvgUnitActItem::akBasic);
    EXPECT_EQ(hero.Action->TargetSide, 3);
    berserk.restriction = 3;
    hero.ChooseAction();
    EXPECT_EQ(hero.Action->TargetSide, 1);
    berserk.restriction = 1;
    hero.ChooseAction();
    EXPECT_EQ(hero.Action->Kind, TOrvgUnitActItem::akNone);
}

// The random draws of an automatic choice, in order. A hero rates each skill on every troop position,
// the skill's variance drawn for an absent enemy too, adds its random part, then rates the attack (a
// random part for each enemy rated above 0: the first living one always is), and finally rates the
// targets again for the one it takes. An enemy draws its pattern, then a living hero.
TEST_F(ActionChoiceTest, AutomaticChoicesDrawInOrder) {
    MakeTroop();
    TOrvgPlayerItem& hero = Hero(1);
    // 1000 +- 100 kills either enemy: 2.75 on the first, beyond any attack rating.
    TOrvSkillItem& spark = DamageSkill(5, 1000);
    spark.variance = 2;
    hero.LearnSkill(5);
    for (uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        // The expected draws are made by hand and the number after them is kept. The same seed
        // then runs the real choice, and one draw too many or too few would shift the number that
        // follows.
        SeedRandom(seed);
        // One draw for each troop position, then one for the skill's random part and one for the
        // attack on the first enemy. The second enemy gets none, as defence 999 leaves its rating
        // at 0.
        for (int i = 0; i < 3; ++i)
            ::Random(201);
        ::Random(100);
        ::Random(100);
        // The skill has won, so its targets are rated once more to pick one, and the variance is
        // drawn again for all three positions.
        for (int i = 0; i < 3; ++i)
            ::Random(201);
        const int32_t tail = ::Random(1 << 30);
        SeedRandom(seed);
        hero.ChooseAction();
        EXPECT_EQ(hero.Action->Kind, TOrvgUnitActItem::akSkill);
        EXPECT_EQ(hero.Action->TargetIndex, 0);
        EXPECT_EQ(::Random(1 << 30), tail);
    }

    hero.ForgetSkill(5);
    // Now the attack hurts both living enemies, so both draw a random part. That makes two draws
    // while rating the attack and two more while picking its target.
    Ogre().defence = 0;
    SeedRandom(4);
    for (int i = 0; i < 4; ++i)
        ::Random(100);
    int32_t tail = ::Random(1 << 30);
    SeedRandom(4);
    hero.ChooseAction();
    EXPECT_EQ(hero.Action->Kind, TOrvgUnitActItem::akBasic);
    EXPECT_EQ(::Random(1 << 30), tail) << "two living enemies, rated twice";

    AddPattern(Ogre(), TOrvMonsterActItem::akBasic, 50).basic = TOrvMonsterActItem::baAttack;
    AddPattern(Ogre(), TOrvMonsterActItem::akBasic, 45).basic = TOrvMonsterActItem::baDefend;
    for (uint32_t seed : {5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        SeedRandom(seed);
        // The weights are 10 and 5, so draws 0 to 9 mean the attack and 10 to 14 the defence. Only
        // the attack draws a hero, and with all three alive the first draw stands.
        const bool attack = ::Random(15) < 10;
        const int32_t target = attack ? ::Random(3) : 0;
        tail = ::Random(1 << 30);
        SeedRandom(seed);
        TOrvgMonsterItem& e = Enemy(0);
        e.ChooseAction();
        EXPECT_EQ(e.Action->BasicKind, attack ? TOrvMonsterActItem::baAttack : TOrvMonsterActItem::baDefend);
        EXPECT_EQ(e.Action->TargetIndex, target);
        EXPECT_EQ(::Random(1 << 30), tail);
    }
}
