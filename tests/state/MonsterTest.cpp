/*
 * Exercises single enemies and the whole enemy troop against small database records built in the
 * tests, covering setup, placement, gauges, fades, flashes and battle animations. A test writes
 * its pictures and records first, then calls Setup or SetupTroop, and finally reads fields or
 * draws onto an off-screen board and inspects the result. Objects such as EnemyTroop, DbMonsters,
 * DbBattleSettings and GameScreen are shared globals, so a value changed in one pass of a loop
 * carries into the next unless it is set again. Timed effects advance through UpdateBattle, and
 * the picture's opacity and flash are read after a draw.
 */
#include <algorithm>

#include "engine/GR_Animation.h"
#include "engine/SorvikSheet.h"
#include "state/SaveData.h"
#include "tests/state/StateFixture.h"
#include "tests/state/TroopFixture.h"
#include "tests/support/PictureTestUtil.h"
#include "tests/support/writer/DemoPictures.h"

// Provides two monsters that share one 20x30 picture but differ in every stat the tests compare,
// so half the height is 15 throughout. Slime has the higher maxHp and Bat the higher maxSp and
// agility, which lets a transformation lower one maximum while raising the other.
class MonsterTest : public TroopTest {
  protected:
    void SetUp() override {
        TroopTest::SetUp();
        WritePicture("slime", 20, 30);
        TOrvMonsterItem& slime = AddMonster(1, "Slime");
        slime.graphic = "slime";
        slime.maxHp = 50;
        slime.maxSp = 8;
        slime.agility = 12;
        TOrvMonsterItem& bat = AddMonster(2, "Bat");
        bat.graphic = "slime";
        bat.maxHp = 20;
        bat.maxSp = 30;
        bat.agility = 30;
        Party({1, 2});
    }
    // Colour index counts of the board after drawing enemy 0 alone.
    static int32_t DrawnPixels(TOrvgMonsterItem& enemy) {
        // A fresh board for every call keeps earlier draws out of the count, which relies on index
        // 0 being the empty background. Drawing also refreshes the opacity and flash stored in the
        // enemy's pictures, so tests call this before reading those values.
        TSorvikBoard board;
        board.SetSize(320, 240);
        enemy.DrawBattler(board);
        int32_t n = 0;
        for (int32_t y = 0; y < 240; ++y)
            for (int32_t x = 0; x < 320; ++x)
                if (board.Pixel(x, y) != 0) ++n;
        return n;
    }
};

TEST_F(MonsterTest, EnemyTakesItsMonsterAndPicture) {
    TOrvgMonsterItem enemy(1);
    enemy.Setup(1);
    EXPECT_EQ(enemy.GetName(), "Slime");
    EXPECT_EQ(enemy.Hp, 50);
    EXPECT_EQ(enemy.Sp, 8);
    EXPECT_EQ(enemy.GetAgility(), 12);
    EXPECT_EQ(enemy.GetConditionRank(5), 1) << "outside the list";
    EXPECT_EQ(enemy.GetBaseAttributeRank(5), 2);
    EXPECT_EQ(enemy.GetHitRate(), 90);
    EXPECT_TRUE(enemy.IsEnemy());
    TOrvgMonsterItem other(2);
    EXPECT_TRUE(enemy.IsSameSide(other));
    EXPECT_FALSE(enemy.IsSameSide(Hero(1)));

    ASSERT_EQ(enemy.Picture->Width(), 20);
    ASSERT_EQ(enemy.Picture->Height(), 30);
    EXPECT_TRUE(enemy.Picture->Transparent);
    EXPECT_EQ(enemy.Picture->GetScanLine(0)[0], 1);
    // The picture's first row starts with 1 and its mirrored copy with 2, so the two images can be
    // told apart by a single pixel.
    EXPECT_EQ(enemy.MirroredPicture->GetScanLine(0)[0], 2) << "mirrored left to right";
    EXPECT_EQ(&enemy.PictureFacing(), enemy.Picture.get());
    enemy.Facing = 1;
    EXPECT_EQ(&enemy.PictureFacing(), enemy.MirroredPicture.get());

    // Changing the record does not touch the enemy until Setup runs again. A graphic that cannot
    // be found is tolerated and draws nothing, while an unknown monster id such as 9 throws.
    DbMonsters->ById(2).graphic = "missing";
    EXPECT_NO_THROW(enemy.Setup(2));
    EXPECT_EQ(enemy.Picture->Width(), 0) << "a missing graphic leaves the picture empty";
    EXPECT_EQ(DrawnPixels(enemy), 0);
    EXPECT_THROW(enemy.Setup(9), Exception);
}

TEST_F(MonsterTest, TransformKeepsPointsWithinTheNewMaxima) {
    TOrvgMonsterItem enemy(1);
    enemy.Setup(1);
    // Hp 40 lies above Bat's maximum of 20 and Sp 5 below its maximum of 30, so one value must be
    // cut and the other must stay rather than be refilled.
    enemy.Hp = 40;
    enemy.Sp = 5;
    enemy.TransformTo(2);
    EXPECT_EQ(enemy.MonsterId, 2);
    EXPECT_EQ(enemy.Hp, 20) << "lowered to the new maximum";
    EXPECT_EQ(enemy.Sp, 5) << "kept";
    EXPECT_EQ(enemy.FlashRed, 31);
    EXPECT_EQ(enemy.FlashStrength, 31);
    EXPECT_EQ(enemy.FlashFrames, 20);
}

TEST_F(MonsterTest, StoredPositionsAndGaugesByCondition) {
    TOrvMonGroupItem& group = AddGroup(1);
    // Of the three heights only 100 fits as stored: 5 is raised to 15 and 229 lowered to 215,
    // which keeps a 30-pixel picture between rows 0 and 230. The last member is hidden.
    AddMember(group, 1, 60, 100);
    AddMember(group, 2, 200, 5);
    AddMember(group, 1, 150, 229, true);
    struct Case {
        int32_t condition;
        bool firstStrike;
        int32_t x0;
        int32_t gauge;
        int32_t facing;
    };
    // Condition 0 starts gauges at half, or at zero when the party has the first strike; condition
    // 1 starts them at zero and condition 2 full. Condition 2 also mirrors the stored x, so 60
    // becomes 320 - 60 = 260.
    for (const Case& c : {Case{0, false, 60, AtbGaugeMax / 2, 0}, Case{0, true, 60, 0, 0},
                          Case{1, false, 60, 0, 1}, Case{2, false, 260, AtbGaugeMax, 1}}) {
        SCOPED_TRACE(c.condition);
        EXPECT_EQ(EnemyTroop->SetupTroop(1, c.condition, 0, 0, c.firstStrike), c.condition);
        // The count stays at 3 on every pass because SetupTroop replaces the previous enemies
        // instead of adding to them.
        ASSERT_EQ(EnemyTroop->Count(), 3);
        EXPECT_EQ(EnemyTroop->TroopId, 1);
        EXPECT_EQ(Enemy(2).id, 3);
        EXPECT_EQ(Enemy(0).X, c.x0);
        EXPECT_EQ(Enemy(0).Y, 100);
        EXPECT_EQ(Enemy(1).Y, 15) << "half the picture's height below the top";
        EXPECT_EQ(Enemy(2).Y, 215) << "230 less half the height";
        EXPECT_EQ(Enemy(0).Gauge, c.gauge);
        EXPECT_EQ(Enemy(1).Gauge, c.gauge);
        EXPECT_FALSE(Enemy(2).Present);
        EXPECT_EQ(Enemy(2).Gauge, 0) << "a hidden member waits";
        EXPECT_EQ(Enemy(0).Facing, c.facing);
    }
    EXPECT_EQ(EnemyTroop->CountAlive(), 2);
    EXPECT_THROW(EnemyTroop->SetupTroop(7, 0, 0, 0, false), Exception);
}

TEST_F(MonsterTest, SurroundingConditionsNeedTwoOnEachSide) {
    struct Case {
        int32_t condition;
        int32_t placement;
        int32_t partySize;
        int32_t members;
        int32_t expected;
    };
    // A surrounding condition that cannot be met falls back to a plain one: 3 becomes 1 and 4
    // becomes 2. That happens when placement is 0, when condition 3 meets a party of one, or when
    // condition 4 has one visible enemy.
    for (const Case& c : {Case{3, 1, 2, 2, 3}, Case{3, 1, 1, 2, 1}, Case{3, 0, 2, 2, 1}, Case{4, 1, 2, 2, 4},
                          Case{4, 1, 2, 1, 2}, Case{4, 0, 2, 2, 2}}) {
        SCOPED_TRACE(testing::Message()
                     << c.condition << " " << c.placement << " " << c.partySize << " " << c.members);
        DbBattleSettings->placement = c.placement;
        if (c.partySize == 1)
            Party({1});
        else
            Party({1, 2});
        TOrvMonGroupItem& group = AddGroup(2);
        // Without this, members from an earlier pass could remain in the group and raise the
        // number of visible enemies above c.members.
        group.members.Clear();
        for (int32_t i = 0; i < c.members; ++i)
            AddMember(group, 1, 0, 0);
        // The extra hidden member must not count. With c.members at 1 the group holds two entries
        // but only one is visible, so condition 4 still falls back to 2.
        AddMember(group, 1, 0, 0, true);
        EXPECT_EQ(EnemyTroop->SetupTroop(2, c.condition, 0, 0, false), c.expected);
    }
}

TEST_F(MonsterTest, LayoutPlacesPresentAndAbsentMembers) {
    TOrvMonGroupItem& group = AddGroup(1);
    group.autoPlacement = 1;
    AddMember(group, 1, 0, 0);
    AddMember(group, 1, 0, 0, true);
    AddMember(group, 1, 0, 0);
    EnemyTroop->SetupTroop(1, 0, 0, 0, false);
    // Mirrors the expected rule for height: the layout's y for place k of n, less half the
    // picture's height, then limited to 15..215.
    auto y = [](int32_t n, int32_t k) {
        return std::clamp(DbBattleSettings->GetBattlerScreenY(0, 0, 0, n, k) - 15, 15, 215);
    };
    // Present members are numbered among themselves, so members 0 and 2 take places 0 and 1 of 2.
    // The hidden one keeps its own index, place 1 of 3.
    EXPECT_EQ(Enemy(0).X, DbBattleSettings->GetBattlerScreenX(0, 0, 0, 2, 0, 10));
    EXPECT_EQ(Enemy(0).Y, y(2, 0));
    EXPECT_EQ(Enemy(1).X, DbBattleSettings->GetBattlerScreenX(0, 0, 0, 3, 1, 10))
        << "an absent member counts the whole group";
    EXPECT_EQ(Enemy(1).Y, y(3, 1));
    EXPECT_EQ(Enemy(2).X, DbBattleSettings->GetBattlerScreenX(0, 0, 0, 2, 1, 10));

    DbBattleSettings->placement = 1;
    EXPECT_EQ(EnemyTroop->SetupTroop(1, 4, 0, 0, false), 4);
    EXPECT_EQ(Enemy(0).Facing, 1) << "(k + 1) mod 2 when surrounding the party";
    EXPECT_EQ(Enemy(2).Facing, 0);
    EXPECT_EQ(Enemy(0).Gauge, AtbGaugeMax);
    // Facing 2 turns the last enemy to 1 first, so the following call with 3 has to bring it back
    // to 0 and cannot pass on a leftover value.
    EnemyTroop->UpdateFacing(2);
    EXPECT_EQ(Enemy(2).Facing, 1);
    EnemyTroop->UpdateFacing(3);
    EXPECT_EQ(Enemy(0).Facing, 1);
    EXPECT_EQ(Enemy(2).Facing, 0);
}

// Three 20x30 slimes placed by the layout without a terrain: spreads 0, 0.5 and 1 give x offsets 16, 8
// and 0 (the middle one 48 further), y 112, 134 and 157 (sin 0.392 x 120 x t truncated), less half the
// height. A back attack mirrors x; the party surrounding the troop puts it at 144 and 176 by side; the
// troop surrounding the party splits it 16 pixels from either edge.
TEST_F(MonsterTest, LayoutPositionsWorkedByHand) {
    DbBattleSettings->placement = 1;
    TOrvMonGroupItem& group = AddGroup(1);
    group.autoPlacement = 1;
    for (int i = 0; i < 3; ++i)
        AddMember(group, 1, 0, 0);
    // Half the picture's width, 10, is added to each offset: 16 + 10 = 26, 8 + 48 + 10 = 66 and 0
    // + 10 = 10. Condition 2 gives 320 minus these. Condition 4 leaves out the 48 and alternates
    // sides: 320 - 16 - 26 = 278, 16 + 18 = 34 and 320 - 16 - 10 = 294.
    const struct {
        int32_t condition;
        int32_t x[3];
    } cases[] = {{0, {26, 66, 10}}, {2, {294, 254, 310}}, {3, {144, 176, 144}}, {4, {278, 34, 294}}};
    // The heights do not depend on the condition: 112, 134 and 157 each lose 15.
    const int32_t ys[3] = {97, 119, 142};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition);
        ASSERT_EQ(EnemyTroop->SetupTroop(1, c.condition, 0, 0, false), c.condition);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(Enemy(i).X, c.x[i]) << i;
            EXPECT_EQ(Enemy(i).Y, ys[i]) << i;
        }
    }
}

TEST_F(MonsterTest, RandomAppearanceKeepsTheFirstPresentMember) {
    TOrvMonGroupItem& group = AddGroup(1);
    group.randomPresence = true;
    // The hidden member comes first on purpose: it must stay hidden, and the guarantee of
    // appearing must pass to the next member rather than to index 0.
    AddMember(group, 1, 0, 0, true);
    AddMember(group, 1, 0, 0);
    AddMember(group, 1, 0, 0);
    int32_t thirdShown = 0;
    constexpr int kRuns = 600;
    for (int run = 0; run < kRuns; ++run) {
        EnemyTroop->SetupTroop(1, 0, 0, 0, false);
        ASSERT_FALSE(Enemy(0).Present);
        ASSERT_TRUE(Enemy(1).Present) << "the first present member always shows";
        thirdShown += Enemy(2).Present;
    }
    // The third member should show in 60% of runs. Over 600 runs the standard deviation is about
    // 0.02, so the tolerance of 0.07 is some 3.5 deviations and rarely fails by chance.
    EXPECT_NEAR(thirdShown / double(kRuns), 9 / 15.0, 0.07);
}

TEST_F(MonsterTest, FadesBlinkingAndDrawing) {
    TOrvMonGroupItem& group = AddGroup(1);
    AddMember(group, 1, 100, 100);
    EnemyTroop->SetupTroop(1, 0, 0, 0, false);
    TOrvgMonsterItem& enemy = Enemy(0);
    EXPECT_EQ(DrawnPixels(enemy), 20 * 30);
    // The key is the picture's lower edge, 100 + 15. An escaping enemy gets 1000 more, which puts
    // its key above that of any enemy standing on the 240-row screen.
    EXPECT_EQ(enemy.GetDrawOrderKey(), 115);

    enemy.SetBlinkTimer(15);
    EXPECT_EQ(DrawnPixels(enemy), 0) << "15 mod 10 is in the hidden half";
    EnemyTroop->UpdateBattle();
    EXPECT_EQ(DrawnPixels(enemy), 600) << "and 14 in the shown half";

    enemy.StartEscapeFade();
    EXPECT_EQ(enemy.GetDrawOrderKey(), 1115);
    for (int i = 0; i < 4; ++i)
        EnemyTroop->UpdateBattle();
    EXPECT_EQ(enemy.EscapeTimer, 16);
    // 24x36 is the 20x30 picture enlarged by a fifth after four updates, and the opacity of 192 is
    // 12 for each of the 16 frames left.
    EXPECT_EQ(DrawnPixels(enemy), 24 * 36) << "growing as it fades";
    EXPECT_EQ(enemy.Picture->Opacity, 192);

    // Ends the escape fade by hand so that the checks below see death alone.
    enemy.EscapeTimer = 0;
    enemy.DamageHp(999, true);
    EXPECT_EQ(DrawnPixels(enemy), 0) << "dead without a fade";
    EXPECT_FALSE(enemy.IsVisible());
    enemy.StartDeathFade();
    EXPECT_TRUE(enemy.IsVisible());
    EXPECT_EQ(DrawnPixels(enemy), 600);
    EXPECT_EQ(enemy.Picture->Opacity, 252);
    DbMonsters->ById(1).translucent = true;
    // Called for its side effect: the translucent flag is read from the record while drawing, so
    // the opacity changes without another Setup. 252 * 160 / 255 truncates to 158.
    DrawnPixels(enemy);
    EXPECT_EQ(enemy.Picture->Opacity, 252 * 160 / 255);
    for (int i = 0; i < 36; ++i)
        EnemyTroop->UpdateBattle();
    EXPECT_FALSE(enemy.IsVisible());
    EXPECT_EQ(DrawnPixels(enemy), 0);
}

TEST_F(MonsterTest, FlashStrengthRoundsHalvesToEven) {
    TOrvgMonsterItem enemy(1);
    enemy.Setup(1);
    enemy.StartFlash(31, 31, 31, 24, 16);
    // Strength 24 over 16 frames drops by 1.5 per update: 22.5, 21, 19.5, 18, 16.5. Rounding
    // halves up would give 23 and 17 at the ends, and truncating would give 19 in the middle, so
    // these values tell all three methods apart.
    const int32_t drawn[] = {22, 21, 20, 18, 16};
    for (int32_t expected : drawn) {
        enemy.UpdateBattle();
        DrawnPixels(enemy);
        EXPECT_EQ(enemy.Picture->FirstControl.FlashStrength(), expected) << enemy.FlashStrength;
        EXPECT_EQ(enemy.MirroredPicture->FirstControl.FlashStrength(), expected);
    }
}

TEST_F(MonsterTest, FloatingEnemiesBobOutOfStep) {
    DbMonsters->ById(1).floats = true;
    TOrvMonGroupItem& group = AddGroup(1);
    for (int i = 0; i < 8; ++i)
        AddMember(group, 1, 100, 100);
    EnemyTroop->SetupTroop(1, 0, 0, 0, false);
    // Starting counters are spread over the enemies, and two may coincide. The test therefore asks
    // only that one of the other seven differs from the first.
    bool differ = false;
    for (int i = 1; i < 8; ++i)
        differ |= Enemy(i).AnimCounter != Enemy(0).AnimCounter;
    EXPECT_TRUE(differ);

    TOrvgMonsterItem& enemy = Enemy(0);
    enemy.AnimCounter = 64;
    TSorvikBoard board;
    board.SetSize(320, 240);
    enemy.DrawBattler(board);
    // The picture's top row normally lies at 100 - 15 = 85. Lowered by 4 it starts at 89, so row
    // 88 must be empty and row 89 drawn.
    EXPECT_EQ(board.Pixel(100, 100 - 15 + 4 - 1), 0);
    EXPECT_NE(board.Pixel(100, 100 - 15 + 4), 0) << "a quarter turn lowers it by 4";
}

TEST_F(MonsterTest, TroopQueriesAndReset) {
    EXPECT_EQ(EnemyTroop->GetAverageAgility(), 1) << "an empty troop";
    try {
        EnemyTroop->GetByIndex(0);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Event script referenced a monster that does not exist.");
    }
    TOrvMonGroupItem& group = AddGroup(1);
    AddMember(group, 1, 0, 0);
    AddMember(group, 2, 0, 0);
    EnemyTroop->SetupTroop(1, 0, 0, 0, false);
    EXPECT_EQ(EnemyTroop->GetAverageAgility(), 21);
    {
        TOrvStatusItem& slow = AddCondition(2, 50);
        slow.changesAgility = true;
        slow.paramChange = 0;
        // Agility follows the record and the conditions at the time of the call, so editing the
        // records after SetupTroop takes effect at once. Both enemies drop to 0 here to reach the
        // lower limit of the average.
        DbMonsters->ById(1).agility = DbMonsters->ById(2).agility = 1;
        Enemy(0).AddCondition(2);
        Enemy(1).AddCondition(2);
        ASSERT_EQ(Enemy(0).GetAgility(), 0);
        EXPECT_EQ(EnemyTroop->GetAverageAgility(), 1) << "an average of 0 counts as 1";
        DbMonsters->ById(1).agility = 12;
        DbMonsters->ById(2).agility = 30;
        Enemy(0).RemoveCondition(2);
        Enemy(1).RemoveCondition(2);
    }
    Enemy(1).TurnCount = 4;
    EnemyTroop->ResetTurnCounts();
    EXPECT_EQ(Enemy(1).TurnCount, 0);

    EnemyTroop->StartAnimation(0, 0, 1);
    int updates = 0;
    // The limit of 100 turns an animation that never finishes into a failed count instead of an
    // endless loop.
    while (EnemyTroop->Playing && updates < 100) {
        EnemyTroop->UpdateBattle();
        ++updates;
    }
    EXPECT_EQ(updates, 20) << "no animation waits 20 frames";

    TOrvAnimationItem& a = *DbAnimations->GetOrCreate(3);
    // Each frame lasts two updates, so 4 frames take the 8 updates expected below. The last
    // argument of StartAnimation selects enemy 1 as the target, and only that enemy may shake.
    a.frames.SetCount(4);
    TOrvAnimationTimingItem& t = *a.timings.Add();
    t.frame = 1;
    t.shake = TOrvAnimationTimingItem::ftTargets;
    EnemyTroop->StartAnimation(3, 0, 1);
    updates = 0;
    while (EnemyTroop->Playing && updates < 100) {
        EnemyTroop->UpdateBattle();
        ++updates;
    }
    EXPECT_EQ(updates, 8);
    EXPECT_EQ(Enemy(0).ShakeFrames, 0);
    EXPECT_GT(Enemy(1).ShakeFrames, 0) << "the target shook";

    EnemyTroop->Playing = true;
    EnemyTroop->Reset();
    EXPECT_EQ(EnemyTroop->Count(), 0);
    EXPECT_EQ(EnemyTroop->TroopId, 0);
    EXPECT_FALSE(EnemyTroop->Playing);
}

// An animation on the whole screen plays its frames and sounds without flashing or shaking, on either
// side, and ends after twice its timing span or twice its frame count, whichever comes first.
TEST_F(MonsterTest, WholeScreenAnimationsOfBothSidesFlashAndShakeNothing) {
    auto animation = [](int32_t id, int32_t frames, int32_t timingFrame) {
        TOrvAnimationItem& a = *DbAnimations->GetOrCreate(id);
        a.frames.SetCount(frames);
        TOrvAnimationTimingItem& t = *a.timings.Add();
        t.frame = timingFrame;
        t.flash = TOrvAnimationTimingItem::ftScreen;
        t.flashStrength = 20;
        t.shake = TOrvAnimationTimingItem::ftScreen;
    };
    // Animation 3 has more frames than its timing span needs and animation 4 fewer. On the whole
    // screen, target -2, the first ends after 2 * 3 = 6 updates and the second after 2 * 2 = 4.
    // With other targets animation 3 plays all 10 frames in 20 updates.
    animation(3, 10, 3);
    animation(4, 2, 5);
    struct Case {
        bool heroes;
        int32_t id, target, updates;
        bool touchesScreen;
    } cases[] = {
        {false, 3, -2, 6, false}, {true, 3, -2, 6, false},  {false, 4, -2, 4, false},
        {true, 4, -2, 4, false},  {false, 3, -1, 20, true}, {true, 3, 0, 20, true},
    };
    for (const Case& c : cases) {
        // The screen is shared by all cases, so an effect left running by one would be counted in
        // the next.
        GameScreen->StopShake();
        GameScreen->StopFlash();
        bool flashed = false, shook = false;
        int32_t updates = 0;
        if (c.heroes)
            HeroRoster->StartAnimation(c.id, 0, c.target);
        else
            EnemyTroop->StartAnimation(c.id, 0, c.target);
        while ((c.heroes ? HeroRoster->Playing : EnemyTroop->Playing) && updates < 100) {
            if (c.heroes)
                HeroRoster->UpdateBattle();
            else
                EnemyTroop->UpdateBattle();
            ++updates;
            // Sampled after every update because a flash or shake may be over before the animation
            // ends.
            flashed = flashed || GameScreen->GetFlashStrength() > 0;
            shook = shook || GameScreen->ShakeFrames > 0;
        }
        SCOPED_TRACE(testing::Message()
                     << (c.heroes ? "heroes" : "enemies") << " " << c.id << " " << c.target);
        EXPECT_EQ(updates, c.updates);
        EXPECT_EQ(flashed, c.touchesScreen);
        EXPECT_EQ(shook, c.touchesScreen);
    }
}

// Uses the plain state fixture because the test creates and destroys the save data itself.
class TroopLifetime : public StateTest {};

TEST_F(TroopLifetime, TheSaveDataOwnsTheTroopAndResetsItForANewGame) {
    {
        TOrvgSaveData data;
        ASSERT_NE(EnemyTroop, nullptr);
        EnemyTroop->TroopId = 4;
        EnemyTroop->GetOrCreate(1);
        // The troop id and the enemy set above give the reset something to clear.
        data.NewGameState();
        EXPECT_EQ(EnemyTroop->Count(), 0);
        EXPECT_EQ(EnemyTroop->TroopId, 0);
    }
    // Leaving the inner block destroys the save data, which must also clear the global pointer so
    // that it does not dangle.
    EXPECT_EQ(EnemyTroop, nullptr);
}

// An animation over an enemy stands at Y - h div 2, Y or Y + h div 2 by its position setting, h the
// picture's height (31 here): a 96-pixel cell over an enemy at (160, 120).
TEST_F(MonsterTest, AnimationOnAnEnemyStandsAtItsPositionSetting) {
    // The odd height matters: 31 div 2 is 15, so rounding 15.5 up would move the top and bottom
    // positions by a pixel.
    WritePicture("tall", 20, 31);
    DbMonsters->ById(1).graphic = "tall";
    WriteBurstSheet();
    TOrvAnimationItem anim(1);
    anim.fileName = "Burst";
    anim.frames.Items(0)->cells.Add();
    TOrvAnimationGraphic graphic;
    graphic.SetAnimation(&anim, 0, false);
    TOrvgMonsterItem enemy(1);
    enemy.Setup(1);
    ASSERT_EQ(enemy.Picture->Height(), 31);
    enemy.X = 160;
    enemy.Y = 120;
    TSorvikBoard board;
    board.SetSize(320, 240);
    // The cell is centred on its point, so its top lies 48 above it: 105 - 48 = 57, 120 - 48 = 72
    // and 135 - 48 = 87. Horizontally it runs from 160 - 48 = 112 to 207.
    const struct {
        uint8_t anchor;
        int32_t top;
    } cases[] = {
        {TOrvAnimationItem::anTop, 57}, {TOrvAnimationItem::anMiddle, 72}, {TOrvAnimationItem::anBottom, 87}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        anim.anchor = c.anchor;
        // The board is reused, and pixels from the previous position would widen the measured box.
        board.Clear();
        enemy.DrawAnimationOnEnemy(board, graphic, anim, 0);
        const pictest::TDrawnBox box = pictest::DrawnBox(board, 0);
        EXPECT_EQ(box.count, 96u * 96u);
        EXPECT_EQ(box.left, 112);
        EXPECT_EQ(box.right, 207);
        EXPECT_EQ(box.top, c.top);
        EXPECT_EQ(box.bottom, c.top + 95);
    }
}
