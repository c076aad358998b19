/*
 * Checks the battle formulas with one hero acting on another, their values set to handy numbers
 * through the bonus fields, then which skills may be used and what equipment adds. The formulas
 * cut to integers after each step, so the expected numbers depend on the order of the operations.
 * AddSkill, AddItem and AddCondition return references to live records: a change made later in a
 * test alters the next answer. SetUp selects scene 2, battle, on which CanUseSkill depends.
 */
#include <algorithm>
#include <set>

#include "tests/state/BattlerFixture.h"

// Level-1 heroes of the fixture: attack 31, defence 41, spirit 51, agility 61, max SP 21.
class FormulaTest : public BattlerTest {
  protected:
    void SetUp() override {
        BattlerTest::SetUp();
        GameSystem->sceneNumber = 2;
        a = &Hero(1);
        t = &Hero(2);
    }
    TOrvgPlayerItem* a = nullptr;
    TOrvgPlayerItem* t = nullptr;
};

TEST_F(FormulaTest, AttackDamageByRowAndBattleCondition) {
    // Damage is attack / 2 less defence / 4: 5 - 10 is negative and held at 0. Attack 100 against
    // defence 1 gives 50 - 0 = 50, the base for the table.
    a->AttackBonus = -21; // attack 10
    t->DefenseBonus = -1; // defence 40
    EXPECT_EQ(TOrvgUnitItem::CalcAttackDamage(*a, *t), 0);

    a->AttackBonus = 69;   // attack 100
    t->DefenseBonus = -40; // defence 1
    // An attacker in row 0 gains a quarter, 50 * 125 / 100 = 62, and a target in row 1 takes a
    // quarter off: 62 becomes 46, 50 becomes 37. Condition 2 counts both rows as exchanged. For
    // the rows tested, condition 3 gives 46 and condition 4 gives 50 throughout.
    struct Case {
        int32_t condition, attackerRow, targetRow, damage;
    } cases[] = {
        {0, 1, 0, 50}, {0, 0, 0, 62}, {1, 0, 0, 62}, {0, 1, 1, 37}, {0, 0, 1, 46}, {2, 1, 0, 46},
        {2, 0, 1, 50}, {3, 0, 0, 46}, {3, 1, 1, 46}, {4, 0, 1, 50}, {4, 1, 0, 50},
    };
    for (const Case& c : cases) {
        battleCondition = c.condition;
        a->Row = c.attackerRow;
        t->Row = c.targetRow;
        EXPECT_EQ(TOrvgUnitItem::CalcAttackDamage(*a, *t), c.damage)
            << c.condition << " " << c.attackerRow << " " << c.targetRow;
    }
}

TEST_F(FormulaTest, AttributeRatesOfPhysicalAndMagicalAttributes) {
    // The second argument is 0 for a physical and 1 for a magical attribute, and the five rates
    // belong to ranks 0 to 4.
    AddAttribute(1, 0, {300, 200, 100, 50, 0});
    AddAttribute(2, 1, {300, 200, 50, 50, 0});
    AddAttribute(3, 0, {300, 200, -50, 50, 0});
    auto rate = [&](std::vector<int32_t> list, int32_t value = 100) {
        return TOrvgUnitItem::ApplyAttributeRate(
            value, *t, [&](int32_t n) { return std::find(list.begin(), list.end(), n) != list.end(); });
    };
    // Rank 2 everywhere: rates 100, 50, -50.
    EXPECT_EQ(rate({}), 100);
    EXPECT_EQ(rate({1}), 100);
    EXPECT_EQ(rate({2}), 50);
    EXPECT_EQ(rate({1, 2}, 7), 3) << "7 * 100 / 100 * 50 / 100";
    EXPECT_EQ(rate({3, 2}), -50) << "a negative rate applies once, the lower";
    // The shift moves attribute 1 from rank 2 to rank 1, rate 200. Doubling INT32_MAX would not
    // fit 32 bits, so the result is capped.
    t->SetAttributeShift(1, -1);
    EXPECT_EQ(rate({1}), 200);
    EXPECT_EQ(rate({1, 3}), 200) << "the highest physical rate";
    EXPECT_EQ(rate({1}, INT32_MAX), INT32_MAX) << "no overflow";

    TOrvPlayerItem& db = *DbHeroes->Find(2);
    db.SetAttributeRankCount(1);
    // Index 0 holds the rank of attribute 1. Rank 4 plus a shift of 1 gives 5, one past the last
    // of the five rates.
    db.attributeRanks.Set<uint8_t>(0, 4);
    t->SetAttributeShift(1, 1);
    EXPECT_EQ(t->GetAttributeRank(1), 5);
    EXPECT_EQ(rate({1}), 0) << "a rank beyond E has rate 0";
}

TEST_F(FormulaTest, WeaponAttributesWeighTheAttack) {
    AddAttribute(1, 0, {300, 200, 200, 50, 0});
    TOrvItemItem& sword = AddItem(2, TOrvItemItem::itWeapon);
    SetFlag(sword.attributeFlags, sword.attributeFlagCount, 1);
    a->AttackBonus = 69;
    t->DefenseBonus = -40;
    // Row 1 keeps the attacker's base at 50, and the sword's attribute at rate 200 doubles it.
    a->Row = 1;
    a->SetEquipmentDirect(0, 2);
    EXPECT_EQ(TOrvgUnitItem::CalcAttackDamage(*a, *t), 100);
}

TEST_F(FormulaTest, SkillEffectWithVariance) {
    TOrvSkillItem& s = AddSkill(2);
    s.baseEffect = 100;
    s.attackInfluence = 4;
    s.spiritInfluence = 8;
    s.variance = 3;
    s.scope = TOrvSkillItem::scOneAlly;
    // 100 + 31 * 4 / 20 + 51 * 8 / 40 = 100 + 6 + 10 = 116; l = 116 * 3 / 10 = 34.
    SeedRandom(99);
    // Drawing from the same seed predicts the number the formula will take. The draw runs from 0
    // to 34, and taking off 17 centres the result, 99 to 133 around 116.
    int32_t r = Random(35);
    SeedRandom(99);
    EXPECT_EQ(TOrvgUnitItem::CalcSkillEffect(s, *a, *t), 116 + r - 17);

    s.variance = 0;
    s.scope = TOrvSkillItem::scOneEnemy;
    // Less 41 * 4 / 40 + 51 * 8 / 80 = 4 + 5.
    EXPECT_EQ(TOrvgUnitItem::CalcSkillEffect(s, *a, *t), 107);
    s.ignoresDefence = true;
    EXPECT_EQ(TOrvgUnitItem::CalcSkillEffect(s, *a, *t), 116);

    // A base of 0 gives a spread of 0 * 4 / 10 = 0, yet 1 turns up too: the spread is at least 1,
    // so the draw is 0 or 1, less 1 / 2 = 0.
    TOrvSkillItem& weak = AddSkill(3);
    weak.baseEffect = 0;
    weak.attackInfluence = weak.spiritInfluence = 0;
    weak.variance = 4;
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(TOrvgUnitItem::CalcSkillEffect(weak, *a, *t));
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1}));
}

TEST_F(FormulaTest, SpCostsHalvedByArmour) {
    TOrvSkillItem& fixed = AddSkill(2);
    fixed.cost = 5;
    TOrvSkillItem& percent = AddSkill(3);
    percent.costKind = 1;
    percent.costPercent = 25;
    // 25 percent of 10 is cut from 2.5 to 2, but halving rounds up: 5 becomes 3 and 2 becomes 1.
    a->MaxSpBonus = -11; // max SP 10
    EXPECT_EQ(TOrvgUnitItem::GetSkillSpCost(*a, fixed), 5);
    EXPECT_EQ(TOrvgUnitItem::GetSkillSpCost(*a, percent), 2);
    AddItem(2, TOrvItemItem::itAccessory).halvesSpCost = true;
    a->SetEquipmentDirect(4, 2);
    EXPECT_EQ(TOrvgUnitItem::GetSkillSpCost(*a, fixed), 3);
    EXPECT_EQ(TOrvgUnitItem::GetSkillSpCost(*a, percent), 1);
}

TEST_F(FormulaTest, SealsRefuseSkillsAtOrAboveTheirLevel) {
    TOrvSkillItem& s = AddSkill(2);
    s.attackInfluence = 10;
    s.spiritInfluence = 0;
    a->Sp = 10;
    EXPECT_TRUE(a->CanUseSkill(2));
    TOrvStatusItem& seal = AddCondition(2, 50);
    a->AddCondition(2);
    EXPECT_TRUE(a->CanUseSkill(2)) << "no seal flag";
    // The hero already has the condition; its record is read at each call, so the edits count at
    // once. Influence 10 passes a limit of 11 and is refused at 10.
    seal.restrictsByAttack = true;
    seal.attackInfluenceLimit = 11;
    EXPECT_TRUE(a->CanUseSkill(2));
    seal.attackInfluenceLimit = 10;
    EXPECT_FALSE(a->CanUseSkill(2));

    a->RemoveCondition(2);
    s.cost = 11;
    EXPECT_FALSE(a->CanUseSkill(2)) << "too few spell points";
    EXPECT_FALSE(a->CanUseSkill(0));
}

TEST_F(FormulaTest, SkillsNeedTheirPhysicalAttributesOnAWeapon) {
    AddAttribute(1, 0, {});
    TOrvSkillItem& s = AddSkill(2);
    SetFlag(s.attributeFlags, s.attributeFlagCount, 1);
    EXPECT_FALSE(a->CanUseSkill(2));
    TOrvItemItem& sword = AddItem(2, TOrvItemItem::itWeapon);
    SetFlag(sword.attributeFlags, sword.attributeFlagCount, 1);
    a->SetEquipmentDirect(0, 2);
    EXPECT_TRUE(a->CanUseSkill(2));
}

TEST_F(FormulaTest, SkillsByScene) {
    TOrvSkillItem& heal = AddSkill(2);
    heal.scope = TOrvSkillItem::scOneAlly;
    AddSkill(3);
    TOrvSkillItem& lever = AddSkill(4);
    lever.kind = TOrvSkillItem::skSwitch;
    lever.switchInMenu = false;
    lever.switchInBattle = true;
    TOrvSkillItem& warp = AddSkill(5);
    warp.kind = TOrvSkillItem::skTeleport;

    // In battle the healing skill passes although it affects nothing yet; the menu, scene 1, asks
    // for an effect first.
    EXPECT_TRUE(a->CanUseSkill(2));
    EXPECT_TRUE(a->CanUseSkill(3));
    EXPECT_TRUE(a->CanUseSkill(4));
    EXPECT_FALSE(a->CanUseSkill(5));

    GameSystem->sceneNumber = 1;
    EXPECT_FALSE(a->CanUseSkill(2)) << "affects nothing";
    heal.affectsHp = true;
    EXPECT_TRUE(a->CanUseSkill(2));
    EXPECT_FALSE(a->CanUseSkill(3));
    EXPECT_FALSE(a->CanUseSkill(4));
    lever.switchInMenu = true;
    EXPECT_TRUE(a->CanUseSkill(4));
    EXPECT_FALSE(a->CanUseSkill(5)) << "no destination";
    GameTeleports->SetDestination(3, 1, 1, false, 0);
    EXPECT_TRUE(a->CanUseSkill(5));
    GameSystem->teleportAllowed = false;
    EXPECT_FALSE(a->CanUseSkill(5));

    TOrvSkillItem& cure = AddSkill(6);
    cure.scope = TOrvSkillItem::scAllAllies;
    // In the menu, curing a condition counts as an effect only once that condition is marked
    // lasting.
    TOrvStatusItem& poison = AddCondition(2, 50);
    SetFlag(cure.conditionFlags, cure.conditionFlagCount, 2);
    EXPECT_FALSE(a->CanUseSkill(6));
    poison.lasting = 1;
    EXPECT_TRUE(a->CanUseSkill(6));

    GameSystem->sceneNumber = 6;
    EXPECT_FALSE(a->CanUseSkill(2));
}

TEST_F(FormulaTest, UsefulSkills) {
    TOrvSkillItem& raise = AddSkill(2);
    raise.scope = TOrvSkillItem::scOneAlly;
    SetFlag(raise.conditionFlags, raise.conditionFlagCount, 1);
    AddSkill(3);
    TOrvSkillItem& guard = AddSkill(4);
    guard.scope = TOrvSkillItem::scUser;
    guard.affectsDefence = true;

    EXPECT_FALSE(TOrvgUnitItem::IsSkillUsefulOn(*t, 2)) << "nothing to cure";
    EXPECT_TRUE(TOrvgUnitItem::IsSkillUsefulOn(*t, 3));
    EXPECT_TRUE(TOrvgUnitItem::IsSkillUsefulOn(*t, 4));
    // Condition 1 shuts out skills that do not lift it, even the two that were useful a moment
    // ago.
    t->AddCondition(1);
    EXPECT_TRUE(TOrvgUnitItem::IsSkillUsefulOn(*t, 2));
    EXPECT_FALSE(TOrvgUnitItem::IsSkillUsefulOn(*t, 3));
    EXPECT_FALSE(TOrvgUnitItem::IsSkillUsefulOn(*t, 4));
}

TEST_F(FormulaTest, HeroBattleValuesFromEquipment) {
    EXPECT_EQ(a->GetHitRate(), 90);
    EXPECT_NEAR(a->GetCriticalRate(), 100.0 / 30, 1e-9);

    TOrvItemItem& axe = AddItem(2, TOrvItemItem::itWeapon);
    axe.hitRate = 70;
    axe.criticalBonus = 5;
    axe.attackSpCost = 2;
    axe.firstStrike = true;
    SetFlag(axe.conditionFlags, axe.conditionFlagCount, 1);
    axe.conditionChance = 30;
    TOrvItemItem& knife = AddItem(3, TOrvItemItem::itWeapon);
    knife.hitRate = 95;
    knife.attackSpCost = 1;
    TOrvItemItem& ring = AddItem(4, TOrvItemItem::itAccessory);
    ring.preventsCriticals = true;
    SetFlag(ring.conditionFlags, ring.conditionFlagCount, 1);
    ring.conditionChance = 60;

    // With TwoWeapons the knife in slot 1 counts as a weapon. The better hit rate applies, 95 over
    // 70, while the attack costs add up, 2 + 1 = 3.
    a->TwoWeapons = true;
    a->SetEquipmentDirect(0, 2);
    a->SetEquipmentDirect(1, 3);
    a->SetEquipmentDirect(4, 4);
    EXPECT_EQ(a->GetHitRate(), 95);
    EXPECT_NEAR(a->GetCriticalRate(), 100.0 / 30 + 5, 1e-9);
    EXPECT_EQ(a->GetAttackSpCost(), 3);
    EXPECT_TRUE(a->HasFirstStrikeWeapon());
    EXPECT_FALSE(a->AttacksTwice());
    EXPECT_TRUE(a->PreventsCriticalHits());
    EXPECT_FALSE(a->RaisesEvasion());
    EXPECT_EQ(a->GetWeaponConditionChance(1), 30);
    EXPECT_EQ(a->GetArmorConditionProtection(1), 60);
    // In mode 1 the ring's 60 percent no longer counts as protection, though its condition flag
    // stays set.
    ring.conditionMode = 1;
    EXPECT_EQ(a->GetArmorConditionProtection(1), 0);

    DbHeroes->Find(1)->criticalRate = 0;
    EXPECT_NEAR(a->GetCriticalRate(), 5, 1e-9) << "a rate of 0 lands no criticals of its own";
}
