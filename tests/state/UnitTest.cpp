/*
 * Checks the rules shared by battlers, using hero 1 at level 1 with known maximums and base
 * values. Each test sets fields or database entries first, calls the battler, then compares return
 * values with the state left behind. Conditions and attributes come from the shared database, so a
 * test must add an entry before the hero can use it. Condition 1 is death and is already there.
 * The last tests draw the damage popup on a board and look at single pixels.
 */
#include "tests/state/BattlerFixture.h"

// The battler base is abstract; a hero stands in for it.
class UnitTest : public BattlerTest {
  protected:
    void SetUp() override {
        BattlerTest::SetUp();
        hero = &Hero(1);
        hero->Hp = 20;
    }
    TOrvgPlayerItem* hero = nullptr;
};

// The return values are the HP really gained or lost, not the amount asked for. The hero starts at
// 20, above the maximum, so healing by 50 settles on 11 and reports 11 - 20 = -9.
TEST_F(UnitTest, HealingAndDamageKeepTheirLimits) {
    // Level 1: max HP 11.
    EXPECT_EQ(hero->RecoverHp(50), -9);
    EXPECT_EQ(hero->Hp, 11);
    EXPECT_EQ(hero->PopupTimer, 191);

    EXPECT_EQ(hero->DamageHp(4, true), 4);
    EXPECT_EQ(hero->PopupTimer, 223);
    // With false the blow may not kill: 7 HP can lose 6 and stops at 1. The same call with true
    // takes the last point and adds condition 1.
    EXPECT_EQ(hero->DamageHp(100, false), 6);
    EXPECT_EQ(hero->Hp, 1);
    EXPECT_FALSE(hero->HasCondition(1));
    EXPECT_EQ(hero->PopupTimer, 127);

    EXPECT_EQ(hero->DamageHp(100, true), 1);
    EXPECT_EQ(hero->Hp, 0);
    EXPECT_TRUE(hero->HasCondition(1));

    // At 0 HP neither healing nor damage has an effect, and the popup timer is left alone.
    hero->PopupTimer = 0;
    EXPECT_EQ(hero->RecoverHp(5), 0);
    EXPECT_EQ(hero->DamageHp(5, true), 0);
    EXPECT_EQ(hero->Hp, 0);
    EXPECT_EQ(hero->PopupTimer, 0);

    hero->Sp = 3;
    EXPECT_EQ(hero->DamageSp(10), 3);
    // The huge amount must be limited before it is added to the current SP, or the sum would
    // overflow. From 0 it gives the full maximum of 21.
    EXPECT_EQ(hero->RecoverSp(INT32_MAX), 21);
    EXPECT_EQ(hero->Hp, 0) << "spell points do not revive";
}

TEST_F(UnitTest, QuietAndNonLethalDamage) {
    hero->Hp = 5;
    // From 5 HP this takes 4 and stops at 1. The second call finds 1 HP, has nothing to take and
    // so starts no popup.
    hero->DamageHpNonLethal(50);
    EXPECT_EQ(hero->Hp, 1);
    EXPECT_EQ(hero->PopupTimer, 127);
    hero->PopupTimer = 0;
    hero->DamageHpNonLethal(50);
    EXPECT_EQ(hero->PopupTimer, 0) << "nothing lost, no popup";

    // The quiet variant with true may kill, and still adds condition 1 when HP reaches 0.
    hero->DamageHpQuiet(INT32_MAX, true);
    EXPECT_EQ(hero->Hp, 0);
    EXPECT_TRUE(hero->HasCondition(1));
}

TEST_F(UnitTest, TextColoursFollowTheQuarters) {
    // Colour 4 starts at a quarter of the maximum or less: 2 of 11 HP and 5 of 21 SP qualify, 6 of
    // 21 does not. Colour 5 is for 0 HP.
    hero->Hp = 11;
    EXPECT_EQ(hero->GetHpTextColor(), 0);
    hero->Hp = 2;
    EXPECT_EQ(hero->GetHpTextColor(), 4);
    hero->Hp = 0;
    EXPECT_EQ(hero->GetHpTextColor(), 5);
    hero->Sp = 5; // max SP 21
    EXPECT_EQ(hero->GetSpTextColor(), 4);
    hero->Sp = 6;
    EXPECT_EQ(hero->GetSpTextColor(), 0);
}

TEST_F(UnitTest, HigherPriorityConditionsPushOutLowerOnes) {
    // The second argument is the priority. Adding priority 100 drops the condition at 90 but keeps
    // the one at 95, so a small gap is tolerated.
    AddCondition(2, 90);
    AddCondition(3, 95);
    AddCondition(4, 100);
    AddCondition(5, 80);
    hero->AddCondition(2);
    hero->AddCondition(3);
    hero->AddCondition(4);
    EXPECT_FALSE(hero->HasCondition(2));
    EXPECT_TRUE(hero->HasCondition(3));
    EXPECT_TRUE(hero->HasCondition(4));
    EXPECT_EQ(hero->GetTopConditionId(), 4);
    EXPECT_EQ(hero->GetTopConditionName(), "Cond4");

    hero->AddCondition(5);
    EXPECT_FALSE(hero->HasCondition(5)) << "removed again at once";

    // The display list is ordered by priority, highest first, and its unused slots are filled with
    // 0.
    hero->SortConditionsForDisplay();
    EXPECT_EQ(std::vector<int32_t>(hero->DisplayConditions, hero->DisplayConditions + 5),
              (std::vector<int32_t>{4, 3, 0, 0, 0}));
}

TEST_F(UnitTest, EqualPrioritiesPreferTheHigherId) {
    AddCondition(2, 50).color = 7;
    AddCondition(3, 50).color = 8;
    // The higher id is added first, so the result cannot come from the order of adding. Once both
    // are gone, name and colour fall back to the vocabulary's normal condition and 0.
    hero->AddCondition(3);
    hero->AddCondition(2);
    EXPECT_EQ(hero->GetTopConditionId(), 3);
    EXPECT_EQ(hero->GetTopConditionColor(), 8);
    hero->RemoveCondition(3);
    hero->RemoveCondition(2);
    DbVocabulary->normalCondition = "Normal";
    EXPECT_EQ(hero->GetTopConditionName(), "Normal");
    EXPECT_EQ(hero->GetTopConditionColor(), 0);
}

TEST_F(UnitTest, ConditionIdsOutsideTheTableAreIgnored) {
    // Besides 0, negatives and the integer extremes, the list has 2, which is a plausible id but
    // has no entry in this test. Reads give 0 and writes do nothing.
    for (int32_t n : {0, -3, 2, 1000, INT32_MIN, INT32_MAX}) {
        hero->SetConditionTurns(n, 5);
        hero->AddCondition(n);
        hero->RemoveCondition(n);
        EXPECT_EQ(hero->GetConditionTurns(n), 0) << n;
        EXPECT_EQ(hero->GetAttributeShift(n), 0) << n;
        EXPECT_FALSE(hero->ShiftAttributeUp(n)) << n;
    }
    EXPECT_EQ(hero->Hp, 20);
}

TEST_F(UnitTest, EffectiveParametersAndConditionChanges) {
    // paramChange 0 halves and 1 doubles, and only for the parameters whose changes flag is set.
    // Condition 2 leaves agility alone, so condition 3 still doubles it while condition 2 decides
    // attack: 31 / 2 rounds down to 15.
    TOrvStatusItem& halve = AddCondition(2, 50);
    halve.changesAttack = true;
    halve.paramChange = 0;
    TOrvStatusItem& twice = AddCondition(3, 50);
    twice.changesAttack = twice.changesAgility = true;
    twice.paramChange = 1;

    // Base attack 31, agility 61 at level 1.
    EXPECT_EQ(hero->GetAttack(), 31);
    hero->AddCondition(3);
    EXPECT_EQ(hero->GetAttack(), 62);
    EXPECT_EQ(hero->GetAgility(), 122);
    hero->AddCondition(2);
    EXPECT_EQ(hero->GetAttack(), 15) << "the lower id decides alone";
    EXPECT_EQ(hero->GetAgility(), 122);

    hero->RemoveCondition(2);
    hero->AgilityBoost = 20000;
    EXPECT_EQ(hero->GetAgility(), 19998) << "clamped to 9999 before doubling";
    // The lower limit works the same way: the sum is raised to 1 first and then doubled to 2.
    hero->AgilityBoost = -20000;
    EXPECT_EQ(hero->GetAgility(), 2);
}

TEST_F(UnitTest, BattleBoostsStayWithinHalfAndWholeBase) {
    // The boost may go down by half the base and up by the whole base. With base 9 that is -4 to
    // 9, so the rise from -4 to 9 returns 13.
    hero->AttackBonus = -22; // base attack 9
    EXPECT_EQ(hero->ChangeBattleParam(2, -100), -4);
    EXPECT_EQ(hero->AttackBoost, -4);
    EXPECT_EQ(hero->ChangeBattleParam(2, 100), 13);
    EXPECT_EQ(hero->AttackBoost, 9);
    // A negative amount to lower by counts as nothing, so it cannot turn into a raise. The result
    // of LowerBattleParam is the loss as a positive number.
    EXPECT_EQ(hero->LowerBattleParam(2, INT32_MIN), 0);
    EXPECT_EQ(hero->LowerBattleParam(2, 3), 3);
    // Parameters 0 and 6 lie outside the known numbers and change nothing. Parameter 5 is agility,
    // whose base of 61 is its largest raise.
    EXPECT_EQ(hero->ChangeBattleParam(0, 5), 0);
    EXPECT_EQ(hero->ChangeBattleParam(6, 5), 0);
    EXPECT_EQ(hero->ChangeBattleParam(5, INT32_MAX), 61);
}

TEST_F(UnitTest, AttributeShiftsNeverPassTheRankEnds) {
    TOrvPlayerItem& db = *DbHeroes->Find(1);
    AddAttribute(2, 0, {});
    db.SetAttributeRankCount(2);
    // The rank array counts from 0, so index 0 belongs to attribute 1. That one starts at the top
    // rank 4 and can only go down, the other at 0 and can only go up. One step from the database
    // rank is the limit, hence 3 and 1.
    db.attributeRanks.Set<uint8_t>(0, 4);
    db.attributeRanks.Set<uint8_t>(1, 0);

    EXPECT_FALSE(hero->ShiftAttributeUp(1));
    EXPECT_TRUE(hero->ShiftAttributeDown(1));
    EXPECT_FALSE(hero->ShiftAttributeDown(1));
    EXPECT_EQ(hero->GetAttributeRank(1), 3);

    EXPECT_FALSE(hero->ShiftAttributeDown(2));
    EXPECT_TRUE(hero->ShiftAttributeUp(2));
    EXPECT_FALSE(hero->ShiftAttributeUp(2));
    EXPECT_EQ(hero->GetAttributeRank(2), 1);
}

TEST_F(UnitTest, RestrictionsAndFlags) {
    // Restriction 1 stops the hero from acting, but he counts as incapacitated only when the
    // condition has no chance of recovery, so changing recoveryChance alone flips the answer.
    TOrvStatusItem& sleep = AddCondition(2, 50);
    sleep.restriction = 1;
    sleep.recoveryChance = 20;
    TOrvStatusItem& confused = AddCondition(3, 50);
    // Restriction 3 lets him act, though not freely: he attacks allies at random.
    confused.restriction = 3;
    confused.hitRateLimit = 40;
    confused.evadesAttacks = true;

    hero->AddCondition(2);
    EXPECT_FALSE(hero->CanAct());
    EXPECT_FALSE(hero->IsIncapacitated());
    sleep.recoveryChance = 0;
    EXPECT_TRUE(hero->IsIncapacitated());
    hero->RemoveCondition(2);

    hero->AddCondition(3);
    EXPECT_TRUE(hero->CanAct());
    EXPECT_FALSE(hero->ActsFreely());
    EXPECT_TRUE(hero->IsRandomAttackerOfAllies());
    EXPECT_FALSE(hero->IsRandomAttackerOfEnemies());
    EXPECT_EQ(hero->GetHitRateLimit(), 40);
    EXPECT_TRUE(hero->EvadesAllAttacks());
    EXPECT_FALSE(hero->ReflectsSkills());
    EXPECT_FALSE(hero->LocksEquipment());

    hero->AddCondition(1);
    EXPECT_TRUE(hero->IsIncapacitated()) << "death: restriction 1, no recovery";
}

TEST_F(UnitTest, ConditionsInBattleCancelActions) {
    // The scene number must be set before the conditions are added, since the battle effects
    // checked below depend on it.
    GameSystem->sceneNumber = 2;
    TOrvStatusItem& stun = AddCondition(2, 50);
    stun.restriction = 1;
    hero->Action->Kind = TOrvgUnitActItem::akSkill;
    hero->Charged = true;
    hero->AddCondition(2);
    EXPECT_EQ(hero->Action->Kind, TOrvgUnitActItem::akNone);
    EXPECT_FALSE(hero->Charged);
    EXPECT_EQ(hero->BattleState, 9);

    hero->RemoveCondition(2);
    EXPECT_EQ(hero->BattleState, 15);

    // Death goes further than a stun: it also clears the boosts and the gauge.
    hero->AttackBoost = 5;
    hero->Gauge = 1000;
    hero->AddCondition(1);
    EXPECT_EQ(hero->BattleState, 7);
    EXPECT_EQ(hero->AttackBoost, 0);
    EXPECT_EQ(hero->Gauge, 0);
}

TEST_F(UnitTest, EndBattleKeepsOnlyLastingConditionsWithoutRecovery) {
    // Three conditions cover the cases: 2 is not lasting, 3 is lasting without recovery, and 4 is
    // lasting but can recover. Only 3 outlives the battle, together with death, which is made
    // lasting here.
    AddCondition(2, 50).lasting = 0;
    TOrvStatusItem& poison = AddCondition(3, 50);
    poison.lasting = 1;
    TOrvStatusItem& curse = AddCondition(4, 50);
    curse.lasting = 1;
    curse.recoveryChance = 10;
    DbConditions->Find(1)->lasting = 1;
    for (int n : {2, 3, 4})
        hero->AddCondition(n);
    hero->Hp = 0;
    // Setting a turn count directly is enough for the hero to have the condition.
    hero->SetConditionTurns(1, 1);
    hero->DefenseBoost = 4;
    hero->SetAttributeShift(1, 1);
    hero->Charged = true;
    hero->ActionProgress = 2;
    hero->Action->Kind = TOrvgUnitActItem::akItem;

    hero->EndBattle();
    EXPECT_TRUE(hero->HasCondition(1));
    EXPECT_FALSE(hero->HasCondition(2));
    EXPECT_TRUE(hero->HasCondition(3));
    EXPECT_FALSE(hero->HasCondition(4));
    EXPECT_EQ(hero->DefenseBoost, 0);
    EXPECT_EQ(hero->GetAttributeShift(1), 0);
    EXPECT_FALSE(hero->Charged);
    EXPECT_EQ(hero->ActionProgress, 0);
    EXPECT_EQ(hero->Action->Kind, TOrvgUnitActItem::akNone);
}

TEST_F(UnitTest, TurnConditions) {
    // Interval 0 matches the exact turn alone. With interval 2 from turn 3, turn 5 matches because
    // 5 - 3 divides by 2; turn 1 fails although its distance divides too, because it comes before
    // the start.
    struct Case {
        int32_t interval, turn, count;
        bool match;
    } cases[] = {{0, 3, 3, true},  {0, 3, 4, false}, {2, 3, 3, true},  {2, 3, 5, true},
                 {2, 3, 4, false}, {2, 3, 1, false}, {-1, 3, 7, true}, {-1, INT32_MIN, INT32_MIN, true}};
    for (const Case& c : cases) {
        hero->TurnCount = c.count;
        EXPECT_EQ(hero->TurnCountMatchesTurn(c.interval, c.turn), c.match)
            << c.interval << " " << c.turn << " " << c.count;
    }
}

TEST_F(UnitTest, FlashFadesLinearlyAndShakeSettles) {
    // Strength 20 over 4 frames loses 5 a frame, and a further update leaves it at 0.
    hero->StartFlash(31, 0, 0, 20, 4);
    std::vector<double> strengths;
    for (int i = 0; i < 5; ++i) {
        hero->UpdateFlashAndShake();
        strengths.push_back(hero->FlashStrength);
    }
    EXPECT_EQ(strengths, (std::vector<double>{15, 10, 5, 0, 0}));

    hero->StartShake(3, 4, 30);
    bool moved = false;
    for (int i = 0; i < 30; ++i) {
        int32_t before = hero->ShakeOffset;
        hero->UpdateFlashAndShake();
        // The offset may move by at most strength times speed over 4, plus 1, in a frame: 3 * 4 /
        // 4 + 1 = 4.
        EXPECT_LE(std::abs(hero->ShakeOffset - before), 3 * 4 / 4 + 1);
        moved = moved || hero->ShakeOffset != 0;
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(hero->ShakeFrames, 0);
    // The frame count is already 0 here; one more update brings the offset back to rest.
    hero->UpdateFlashAndShake();
    EXPECT_EQ(hero->ShakeOffset, 0);
}

TEST_F(UnitTest, MirrorFlagFollowsTheDatabaseSwitch) {
    // Both the database switch and the argument must be true before the flag becomes 1.
    hero->Facing = 1;
    EXPECT_EQ(hero->GetMirrorFlag(true), 0);
    DbSystem->mirrorBattleGraphics = true;
    EXPECT_EQ(hero->GetMirrorFlag(true), 1);
    EXPECT_EQ(hero->GetMirrorFlag(false), 0);
}

TEST_F(UnitTest, FullRecoveryClearsConditionsAndRefills) {
    AddCondition(2, 50);
    hero->AddCondition(2);
    // Death is among the conditions cleared. It has to go for the refill to work, since healing
    // does nothing at 0 HP.
    hero->AddCondition(1);
    hero->FullRecovery();
    EXPECT_EQ(hero->GetTopConditionId(), 0);
    EXPECT_EQ(hero->Hp, 11);
    EXPECT_EQ(hero->Sp, 21);
}

namespace {

// Every character a 4x4 block.
class BlockGlyphs : public Glyphs {
  public:
    // Ignores the character and the face, so the drawn shape does not depend on a font.
    TGlyph Render(uint16_t, TGlyphFace) override {
        TGlyph g;
        for (int32_t y = 2; y < 6; ++y)
            for (int32_t x = 0; x < 4; ++x)
                g.Set(x, y);
        return g;
    }
};

} // namespace

// The number takes its font colour from the system graphic, however often it is drawn.
TEST_F(UnitTest, DamageNumberIsDrawnInItsFontColour) {
    BlockGlyphs glyphs;
    // The glyphs must be in place while the new system object is built. They are taken back right
    // after, because they live on this test's stack.
    SetProgramGlyphs(&glyphs);
    delete GameSystem;
    GameSystem = new TOrvgSystem;
    SetProgramGlyphs(nullptr);
    TSorvikSheet& system = GameSystem->SystemGraphic().SystemSheet();
    system.SetSize(160, 80);
    // Colour 9's cell holds index 5, a pure red.
    system.FillRect(Bounds(16 * 9, 48, 16, 16), 5);
    system.SetPaletteEntry(5, 255, 0, 0);
    // The new palette entry takes effect for drawing through this call, so it follows
    // SetPaletteEntry.
    system.UpdatePalette();
    TSorvikBoard board;
    board.SetSize(320, 240);
    hero->X = 100;
    hero->Y = 50;
    for (int round = 0; round < 2; ++round) {
        hero->RecoverHp(8);
        // Healing sets the timer to a waiting value at which nothing is drawn, so it is
        // overwritten with one that shows the popup.
        hero->PopupTimer = 64;
        board.Clear();
        hero->DrawDamagePopup(board, 0, 0);
        int32_t red = 0;
        // The area searched is the popup's 42 by 16 pixels for a hero at (100, 50). 0xF800 is full
        // red in 16-bit 5-6-5 colour.
        for (int32_t y = 42; y < 58; ++y)
            for (int32_t x = 82; x < 124; ++x)
                if (board.Pixel(x, y) == 0xF800) ++red;
        EXPECT_GT(red, 0) << "round " << round;
    }
}

TEST_F(UnitTest, DamagePopupBouncesWhileItsTimerIsLow) {
    TSorvikBoard board;
    board.SetSize(320, 240);
    // The popup sheet is filled directly, so every visible pixel of it counts as lit and its edges
    // can be measured.
    hero->PopupSheet->SetPaletteEntry(7, 255, 255, 255);
    hero->PopupSheet->UpdatePalette();
    hero->PopupSheet->FillRect(Rect(0, 0, 48, 16), 7);
    hero->X = 100;
    hero->Y = 50;
    auto lit = [&](int32_t x, int32_t y) { return board.Pixel(x, y) != 0; };

    hero->PopupTimer = 191;
    hero->DrawDamagePopup(board, 0, 0);
    EXPECT_FALSE(lit(100, 50)) << "still waiting";

    hero->PopupTimer = 64; // the top of the bounce
    // The shift of 10 moves the left edge to 100 + 10 - 18 = 92, and 42 columns end at 133. The
    // top is 50 - 8 = 42, and 16 rows end at 57.
    hero->DrawDamagePopup(board, 10, 0);
    EXPECT_TRUE(lit(92, 42));
    EXPECT_TRUE(lit(133, 57));
    EXPECT_FALSE(lit(134, 50)) << "only the left 42 columns";
    EXPECT_FALSE(lit(100, 58));
    EXPECT_FALSE(lit(91, 42));

    board.Clear();
    hero->PopupTimer = 0;
    hero->DrawDamagePopup(board, 0, 0);
    EXPECT_FALSE(lit(82, 50));
}
