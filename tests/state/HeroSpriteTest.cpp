/*
 * Drives a hero's battle sprite update by update, without a battle scene, and compares its states,
 * strikes, positions and pixels with worked-out values. SetUp points the battle links at
 * recorders, so a strike or an applied skill becomes an entry in hits and does nothing else. A
 * test equips the hero, takes a sprite from Prepared, sets off an action with Start, which
 * measures from the home position Prepared fixed, and then calls Step or RunToRest. The sprite's
 * counters gain 2 per update, which is why 60 ticks mean 30 frames in the expected numbers.
 */
#include <vector>

#include "state/OGD_HeroSprite.h"
#include "tests/state/TroopFixture.h"

class HeroSpriteTest : public TroopTest {
  protected:
    // One recorded strike, or one applied skill, which shows as a null target with slot -1.
    struct Hit {
        TOrvgUnitItem* target;
        int32_t slot;
        int32_t frame;
    };

    void SetUp() override {
        TroopTest::SetUp();
        GameSystem->sceneNumber = 2;
        std::filesystem::create_directories(folder + "BattleCharSet");
        WriteHeroSheet();
        TOrvAnimation2Item& set = *DbBattleCharacters->GetOrCreate(1);
        set.poses.SetCount(TOrvAnimation2Item::kPoses);
        for (int i = 0; i < TOrvAnimation2Item::kPoses; ++i) {
            set.poses.Items(i).fileName = "hero";
            set.poses.Items(i).row = i % 4;
        }
        set.weapons.SetCount(2);

        AddMonster(1, "Target").maxHp = 100;
        TOrvMonGroupItem& group = AddGroup(1);
        AddMember(group, 1, 60, 60);
        AddMember(group, 1, 60, 120);
        AddMember(group, 1, 60, 180);
        EnemyTroop->SetupTroop(1, 0, 0, 0, false);
        Party({1});
        // Deals no damage, so a target keeps its HP through repeated strikes. The slot is read
        // during the call because it changes between the two weapons of one attack.
        BattleLinks.attackTarget = [this](TOrvgUnitItem& user, TOrvgUnitItem& target) {
            hits.push_back({&target, static_cast<TOrvgPlayerItem&>(user).WeaponSlotInUse, frame});
        };
        BattleLinks.applySkill = [this](TOrvgUnitItem&) { hits.push_back({nullptr, -1, frame}); };
        BattleLinks.runBattleEvents = [this](TOrvgUnitItem&, int32_t timing) { events += timing == 2; };
        DbBattleSettings->commands.GetOrCreate(1)->kind = TOrvBattleCMDItem::ckAttack;
    }
    void TearDown() override {
        // The links are global and their lambdas hold this fixture's address, so they have to go
        // before the fixture does. This also drops the victory link that one test sets.
        BattleLinks = TOrvgBattleLinks{};
        TroopTest::TearDown();
    }

    // Four rows of three frames; each frame's first column is colour 3, the rest the row number + 1.
    void WriteHeroSheet() {
        writer::TIndexedImage image;
        // Three frames of 48 across and four rows down, so the fill y / 48 + 1 runs from 1 to 4.
        // Colour 0 is never written, which lets a test count a drawn frame by its non-zero pixels.
        // In row 2 the fill is 3 too and hides the marker column; row 1 shows it.
        image.width = 144;
        image.height = 4 * 48;
        image.palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
        for (int32_t y = 0; y < image.height; ++y)
            for (int32_t x = 0; x < image.width; ++x)
                image.pixels.push_back(x % 48 == 0 ? 3 : static_cast<uint8_t>(y / 48 + 1));
        writer::WriteBytes(folder + "BattleCharSet/hero.bmp", writer::BmpBytes(image));
    }
    static TOrvItemItem& AddWeapon(int32_t id, int32_t animation) {
        TOrvItemItem& w = AddItem(id, TOrvItemItem::itWeapon);
        w.animationId = animation;
        w.motions.Clear();
        w.motions.GetOrCreate(1)->weaponGraphic = -1;
        return w;
    }
    // The result of Find is dereferenced unchecked, so the item must have gone through AddWeapon
    // first.
    static TOrvCBADataItem& Motion(int32_t itemId) { return *DbItems->ById(itemId).motions.Find(1); }

    TOrvgPlayerItem& Prepared() {
        TOrvgPlayerItem& hero = Hero(1);
        hero.SpritePrepared = false;
        hero.PrepareBattleSprite();
        // Set after the preparation, so that position and home agree at (200, 100), where the
        // expected paths begin.
        hero.HomeX = hero.X = 200;
        hero.HomeY = hero.Y = 100;
        return hero;
    }
    // Starts an attack (or a skill) on troop position 0 the way the battle scene does.
    void Start(TOrvgPlayerItem& hero, int32_t movement, uint8_t actingKind = 0) {
        hero.ActingKind = actingKind;
        hero.Action->Kind = actingKind == 1 ? TOrvgUnitActItem::akSkill : TOrvgUnitActItem::akBasic;
        hero.Action->TargetSide = 3;
        hero.Action->TargetIndex = 0;
        hero.Movement = movement;
        hero.RepeatSetting = 1;
        // Movement 3 goes up to the enemy: 84 is 24 pixels to the right of its x 60. The other
        // movements get a point 24 pixels ahead of home, 200 - 24 = 176, which movement 0 never
        // walks to.
        hero.TargetX = movement == 3 ? 84 : hero.HomeX - 24;
        hero.TargetY = movement == 3 ? Enemy(0).Y : hero.HomeY;
        hero.AnimCounter = 0;
        for (auto& point : hero.Trail)
            point = {hero.HomeX, hero.HomeY};
        hero.BattleState = 12;
        // The events count is not cleared here, so a test that runs several attacks resets it
        // itself.
        hits.clear();
        states.clear();
        frame = 0;
    }
    // One battle frame of the hero and of the enemy side's animations.
    static void Step(TOrvgPlayerItem& hero) {
        hero.UpdateBattleSprite();
        EnemyTroop->UpdateBattle();
    }
    // Updates until the sprite stands again; the states passed through, each once.
    void RunToRest(TOrvgPlayerItem& hero, int32_t limit = 2000) {
        // Reaching the limit is no failure in itself, but states then lacks the closing 0, which a
        // comparison of the list shows.
        while (frame < limit) {
            ++frame;
            Step(hero);
            // Read after the update, so the 12 set by Start is listed only if the first update did
            // not already leave it. Just neighbouring repeats are dropped; a state entered again
            // later is listed again.
            if (states.empty() || states.back() != hero.BattleState) states.push_back(hero.BattleState);
            if (hero.BattleState == 0) return;
        }
    }

    std::vector<Hit> hits;
    std::vector<int> states;
    int32_t frame = 0;
    int events = 0;
};

// The factors multiply: repeats + 1, then 2 for a weapon that attacks twice, then RepeatCount. The
// last case gives (0 + 1) * 2 * 3 = 6 strikes.
TEST_F(HeroSpriteTest, MeleeStrikesByRepeatsAndTheRepeatCommand) {
    AddWeapon(10, 0);
    Hero(1).SetEquipmentDirect(0, 10);
    struct Case {
        int32_t repeats;
        bool twice;
        int32_t repeatCount;
        size_t strikes;
    };
    for (const Case& c : {Case{0, false, 1, 1}, Case{0, true, 1, 2}, Case{2, false, 1, 3},
                          Case{0, false, 3, 3}, Case{0, true, 3, 6}}) {
        SCOPED_TRACE(testing::Message() << c.repeats << " " << c.twice << " " << c.repeatCount);
        Motion(10).repeats = c.repeats;
        DbItems->ById(10).attacksTwice = c.twice;
        TOrvgPlayerItem& hero = Prepared();
        hero.CurrentCommand = hero.RepeatCommand = 1;
        hero.RepeatCount = c.repeatCount;
        Start(hero, 0);
        RunToRest(hero);
        EXPECT_EQ(hits.size(), c.strikes);
        EXPECT_EQ(hits[0].frame, 1) << "the first strike lands as the sequence starts";
        if (hits.size() > 1) {
            // 60 ticks at 2 per update take 30 updates, and 1 + 30 = 31.
            EXPECT_EQ(hits[1].frame, 31) << "the next after a pose of 60 counter ticks";
        }
        EXPECT_EQ(states, (std::vector<int>{1, 15, 0})) << "in place";
        EXPECT_EQ(hero.X, 200);
        EXPECT_EQ(events, static_cast<int>(c.strikes));
        events = 0;
    }
}

// State 1 is the strike of slot 0 and state 2 that of slot 1, both between one walk out (12) and
// one walk back (13).
TEST_F(HeroSpriteTest, TwoWeaponsStrikeInTurnThenWalkBack) {
    AddWeapon(10, 0);
    AddWeapon(11, 5);
    DbAnimations->GetOrCreate(5)->frames.SetCount(3);
    TOrvgPlayerItem& hero = Prepared();
    hero.TwoWeapons = true;
    hero.SetEquipmentDirect(0, 10);
    hero.SetEquipmentDirect(1, 11);
    Start(hero, 1);
    RunToRest(hero);
    EXPECT_EQ(states, (std::vector<int>{12, 1, 2, 13, 15, 0}));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].slot, 0);
    EXPECT_EQ(hits[1].slot, 1);
    EXPECT_EQ(hits[0].frame, 13) << "after the 24-pixel step of 12 frames";
    EXPECT_EQ(hero.X, 200);

    // Slot 0 is empty now, so the strike is bare-handed. If the shield counted as a weapon, state
    // 2 would turn up in the list.
    hero.SetEquipmentDirect(0, 0);
    AddItem(12, TOrvItemItem::itShield);
    hero.SetEquipmentDirect(1, 12);
    hero.TwoWeapons = false;
    Start(hero, 0);
    RunToRest(hero);
    EXPECT_EQ(states, (std::vector<int>{1, 15, 0})) << "a shield leaves the right hand striking";
}

TEST_F(HeroSpriteTest, WalkAndJumpPaths) {
    TOrvgPlayerItem& hero = Prepared();
    Start(hero, 2);
    int32_t highest = hero.Y;
    std::vector<int32_t> xs;
    while (hero.BattleState == 12) {
        Step(hero);
        highest = std::min(highest, hero.Y);
        xs.push_back(hero.X);
    }
    EXPECT_LT(highest, 100);
    EXPECT_GE(highest, 84) << "up to 16 pixels";
    EXPECT_EQ(xs.front(), 199);
    EXPECT_EQ(hero.X, 176);
    EXPECT_EQ(hero.Y, 100);
    int32_t highestBack = 100;
    while (hero.BattleState != 15 && hero.BattleState != 0) {
        Step(hero);
        highestBack = std::min(highestBack, hero.Y);
    }
    EXPECT_LT(highestBack, 100) << "and again on the way back";
    EXPECT_EQ(hero.X, 200);

    Start(hero, 1);
    // Start has set frame to 0, so the loop gives up after 500 updates instead of hanging.
    while (hero.BattleState != 0 && frame++ < 500) {
        Step(hero);
        ASSERT_EQ(hero.Y, 100) << "a step without a jump stays level";
    }
}

// The jump's 24-pixel step frame by frame: x truncated toward the home side, the lift Sin256(t * 128
// div 25) * 16 truncated; back home the counter runs odd from 27 and the sine below zero lifts again.
TEST_F(HeroSpriteTest, TheJumpPathFrameByFrame) {
    TOrvgPlayerItem& hero = Prepared();
    Start(hero, 2);
    // On the first update t = 2: x = 200 - 24 * 2 div 25 = 199, the angle is 2 * 128 div 25 = 10,
    // and Sin256(10) * 16 is about 3.9, so y = 100 - 3 = 97. On the 13th, t = 26 is past 25 and
    // the hero stands on the target point.
    const std::vector<std::pair<int32_t, int32_t>> out{{199, 97}, {197, 93}, {195, 90}, {193, 87}, {191, 85},
                                                       {189, 85}, {187, 85}, {185, 86}, {183, 88}, {181, 91},
                                                       {179, 94}, {177, 98}, {176, 100}};
    // At t = 27 two of the 25 ticks back are done, which leaves 24 * 23 div 25 = 22 pixels to
    // home, so x = 178. The angle 27 * 128 div 25 = 138 is past the half circle of 128; the sine
    // is about -0.24 there and its size gives the lift of 3.
    const std::vector<std::pair<int32_t, int32_t>> back{{178, 97}, {180, 93}, {182, 90}, {184, 87}, {186, 85},
                                                        {188, 85}, {190, 85}, {192, 86}, {194, 88}, {196, 91},
                                                        {198, 94}, {200, 98}, {200, 100}};
    std::vector<std::pair<int32_t, int32_t>> path;
    for (size_t i = 0; i < out.size(); ++i) {
        Step(hero);
        path.emplace_back(hero.X, hero.Y);
    }
    EXPECT_EQ(path, out);
    // The update that enters state 13 does not move the hero yet, so the recording starts with the
    // next one, at x 178.
    while (hero.BattleState != 13)
        Step(hero);
    path.clear();
    while (hero.BattleState == 13) {
        Step(hero);
        path.emplace_back(hero.X, hero.Y);
    }
    EXPECT_EQ(path, back);
}

TEST_F(HeroSpriteTest, RangedEachEnemyInTurnSkipsTheDead) {
    TOrvItemItem& bow = AddWeapon(10, 0);
    bow.missileMode = 3;
    Motion(10).ranged = true;
    TOrvgPlayerItem& hero = Prepared();
    hero.SetEquipmentDirect(0, 10);
    Enemy(1).Hp = 0;
    Start(hero, 0);
    RunToRest(hero);
    ASSERT_EQ(hits.size(), 2u) << "one round over the three positions";
    EXPECT_EQ(hits[0].target, &Enemy(0));
    EXPECT_EQ(hits[1].target, &Enemy(2));
    EXPECT_EQ(hero.MissileTicks, 40);
    // 40 ticks are 20 updates, so the strikes come at 1 + 20 = 21 and 21 + 20 = 41. A flight to
    // the dead enemy would push the second to 61.
    EXPECT_EQ(hits[0].frame, 21) << "a straight flight of 40 ticks";
    EXPECT_EQ(hits[1].frame, 41) << "the dead one is passed over without a flight";
}

// An arcing missile strikes halfway, at tick 20 of 40, and flies back before the next one starts.
// The first strike therefore comes at 1 + 10 = 11, and the one repeat a whole flight of 20 updates
// later, at 31.
TEST_F(HeroSpriteTest, ArcingMissileStrikesAtTheFarEndAndReturns) {
    TOrvItemItem& bow = AddWeapon(10, 0);
    bow.missileArc = 1;
    Motion(10).ranged = true;
    Motion(10).repeats = 1;
    TOrvgPlayerItem& hero = Prepared();
    hero.SetEquipmentDirect(0, 10);
    // HomeY has to change before Start, which takes the target height from it.
    hero.Y = hero.HomeY = Enemy(0).Y;
    Start(hero, 0);
    std::vector<int32_t> missileAtStrike;
    size_t seen = 0;
    while (hero.BattleState != 0 && frame < 500) {
        ++frame;
        Step(hero);
        if (hits.size() > seen) {
            seen = hits.size();
            missileAtStrike.push_back(hero.MissileX[0]);
            EXPECT_EQ(hero.AnimCounter, 20);
        }
    }
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].frame, 11);
    EXPECT_EQ(hits[1].frame, 31) << "the first flight came back at tick 40 first";
    // At tick 20 the angle is 20 * 255 div 40 = 127, just short of the half circle at 128, and the
    // offset is truncated as well, so the missile stops slightly before the enemy.
    EXPECT_NEAR(missileAtStrike[0], Enemy(0).X, 2) << "the far end is the target at the same height";
}

// The first arcing flight of 40 ticks from x 200 to an enemy at x 60 on the hero's height, tick by
// tick: the angle t * 255 div 40, half the distance (70) across from the midpoint 130 and a quarter of it
// (35) up, each truncated; over the top to the enemy at tick 20, under it back.
TEST_F(HeroSpriteTest, TheArcingMissilesPathTickByTick) {
    TOrvItemItem& bow = AddWeapon(10, 0);
    bow.missileArc = 1;
    Motion(10).ranged = true;
    TOrvgPlayerItem& hero = Prepared();
    hero.SetEquipmentDirect(0, 10);
    hero.Y = hero.HomeY = Enemy(0).Y;
    ASSERT_EQ(Enemy(0).X, 60);
    Start(hero, 0);
    // The first update starts the flight at tick 0 and is not recorded.
    Step(hero);
    std::vector<std::pair<int32_t, int32_t>> path;
    // Nineteen updates cover ticks 2 to 38. At tick 2 the angle is 2 * 255 div 40 = 12; 70 times
    // its cosine is about 66.98 and 35 times its sine about 10.2, which gives x = 130 + 66 = 196
    // and 10 pixels up.
    for (int i = 0; i < 19; ++i) {
        Step(hero);
        path.emplace_back(hero.MissileX[0], hero.MissileY[0] - hero.Y);
    }
    const std::vector<std::pair<int32_t, int32_t>> expected{
        {196, -10}, {187, -20}, {171, -28}, {151, -33}, {131, -34}, {110, -33}, {90, -28},
        {74, -20},  {65, -11},  {61, 0},    {64, 10},   {73, 20},   {87, 27},   {107, 32},
        {129, 34},  {150, 33},  {168, 29},  {185, 21},  {195, 11}};
    EXPECT_EQ(path, expected);
}

TEST_F(HeroSpriteTest, SkillStrikesAfterItsPoseAndPays) {
    TOrvSkillItem& skill = AddSkill(3);
    skill.cost = 4;
    TOrvgPlayerItem& hero = Prepared();
    hero.Action->SkillId = 3;
    int32_t sp = hero.Sp;
    Start(hero, 1, 1);
    RunToRest(hero);
    EXPECT_EQ(states, (std::vector<int>{12, 5, 4, 15, 0}));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].target, nullptr) << "the skill applied";
    EXPECT_EQ(hero.Sp, sp - 4);
    EXPECT_EQ(hero.CurrentPose(), 0);
}

// A skill performed by an item costs the hero no SP, as in the menu and for enemies.
TEST_F(HeroSpriteTest, ASkillPerformedByAnItemCostsNoSp) {
    AddSkill(3).cost = 4;
    TOrvgPlayerItem& hero = Prepared();
    hero.Action->SkillId = 3;
    const int32_t sp = hero.Sp;
    // With less SP than the cost, a charge made by mistake could go unnoticed.
    ASSERT_GE(sp, 4);
    Start(hero, 1, 1);
    // Start has just set Kind to akSkill, so the item kind goes in afterwards. ActingKind stays 1,
    // and the skill is still what gets applied.
    hero.Action->Kind = TOrvgUnitActItem::akItem;
    RunToRest(hero);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].target, nullptr) << "the skill applied";
    EXPECT_EQ(hero.Sp, sp);
}

// Each pose frame lasts 20 ticks, or ten updates. State 0 swings through 0, 1, 2, 1 and starts
// over, state 10 stays on frame 2, and state 8 plays through once and ends.
TEST_F(HeroSpriteTest, PoseFramesByState) {
    TOrvgPlayerItem& hero = Prepared();
    struct Case {
        uint8_t state;
        std::vector<int32_t> frames;
    };
    for (const Case& c : {Case{0, {0, 1, 2, 1, 0, 1}}, Case{10, {0, 1, 2, 2, 2, 2}}, Case{8, {0, 1, 2}}}) {
        SCOPED_TRACE(c.state);
        hero.BattleState = c.state;
        // The counter gains 2 before the frame is chosen, so -2 makes the first update tick 0.
        hero.AnimCounter = -2;
        std::vector<int32_t> frames;
        for (size_t i = 0; i < c.frames.size() * 10; ++i) {
            Step(hero);
            if (i % 10 == 0) frames.push_back(hero.PoseFrame);
        }
        EXPECT_EQ(frames, c.frames);
    }
    EXPECT_EQ(hero.BattleState, 8) << "hit until its counter reaches 60";
    // The 30 updates of the last case brought the counter from -2 to 58; this one makes it 60.
    Step(hero);
    EXPECT_EQ(hero.BattleState, 15);
    // From state 15 the sprite picks its next standing state: defending leads to 10, a condition
    // with a battle pose to 9.
    hero.Action->BasicKind = 2;
    Step(hero);
    EXPECT_EQ(hero.BattleState, 10) << "defending";
    hero.BattleState = 15;
    AddCondition(2, 10).battlePose = 6;
    hero.AddCondition(2);
    hero.BattleState = 15;
    Step(hero);
    EXPECT_EQ(hero.BattleState, 9);
    EXPECT_EQ(hero.CurrentPose(), 6);

    BattleLinks.victory = [] { return true; };
    Step(hero);
    EXPECT_EQ(hero.BattleState, 14);
    hero.AddCondition(1);
    hero.BattleState = 7;
    Step(hero);
    EXPECT_EQ(hero.BattleState, 7) << "the dead do not cheer";
}

// A row change moves position and home together by 24 pixels in one update, so later walks start
// from and return to the new place. Facing sets the direction and battle condition 2 reverses it:
// facing 1 goes -24 normally but +24 there.
TEST_F(HeroSpriteTest, RowChangesAndRunningAway) {
    TOrvgPlayerItem& hero = Prepared();
    struct Case {
        int32_t facing;
        int32_t condition;
        int32_t dx;
    };
    for (const Case& c : {Case{0, 0, 24}, Case{1, 0, -24}, Case{1, 2, 24}}) {
        battleCondition = c.condition;
        hero.Facing = c.facing;
        hero.Row = 0;
        hero.RequestedRow = 1;
        hero.X = hero.HomeX = 200;
        hero.BattleState = 11;
        Step(hero);
        EXPECT_EQ(hero.X, 200 + c.dx);
        EXPECT_EQ(hero.HomeX, hero.X);
        EXPECT_EQ(hero.Row, 1);
        EXPECT_EQ(hero.BattleState, 15);
    }
    // The last case left the hero at 224. State 16 holds it there until escape is allowed, then
    // moves it 6 pixels per update.
    hero.BattleState = 16;
    hero.Facing = 0;
    Step(hero);
    EXPECT_EQ(hero.X, 224) << "no escape allowed";
    escapeAllowed = true;
    Step(hero);
    EXPECT_EQ(hero.X, 230);
}

TEST_F(HeroSpriteTest, GraphicsAndAfterImages) {
    TOrvgPlayerItem& hero = Prepared();
    ASSERT_TRUE(hero.PoseSheets[0] && hero.PoseSheets[63]);
    EXPECT_EQ(hero.PoseSheets[1]->Width(), 144);
    EXPECT_EQ(hero.PoseSheets[1]->GetScanLine(0)[48], 3) << "frame 1 of row 1";
    EXPECT_EQ(hero.PoseSheets[1]->GetScanLine(0)[49], 2);
    EXPECT_EQ(hero.PoseSheets[33]->GetScanLine(0)[48 + 47], 3) << "each frame mirrored in place";

    // Each call draws on a fresh board, so nothing adds up between calls. A sprite without
    // after-images gives exactly 48 * 48 = 2304 pixels, and a shifted copy beside it raises the
    // count.
    auto drawn = [&] {
        TSorvikBoard board;
        board.SetSize(320, 240);
        hero.DrawBattleSprite(board);
        int32_t n = 0;
        for (int32_t y = 0; y < 240; ++y)
            for (int32_t x = 0; x < 320; ++x)
                n += board.Pixel(x, y) != 0;
        return n;
    };
    hero.AfterImages = 1;
    Start(hero, 1);
    for (int i = 0; i < 6; ++i) {
        Step(hero);
        EXPECT_EQ(drawn(), 48 * 48) << "a level walk leaves no after-images";
    }
    Start(hero, 3);
    Step(hero);
    drawn();
    Step(hero);
    drawn();
    Step(hero);
    EXPECT_GT(drawn(), 48 * 48) << "a diagonal walk does";

    hero.Hp = 0;
    hero.BattleState = 7;
    EXPECT_EQ(hero.CurrentPose(), 4);
    EXPECT_EQ(hero.GetBattleBaseY(), hero.Y + 24);
}

TEST_F(HeroSpriteTest, APoseOfAnimationKindShowsItsBattleAnimation) {
    DbAnimations->GetOrCreate(7);
    TOrvBattleMyCharacterItem& idle = DbBattleCharacters->ById(1).poses.Items(0);
    idle.kind = 1;
    idle.animationId = 7;
    TOrvgPlayerItem& hero = Prepared();
    hero.BattleState = 0;
    ASSERT_EQ(hero.CurrentPose(), 0);
    auto drawn = [&] {
        TSorvikBoard board;
        board.SetSize(320, 240);
        hero.DrawBattleSprite(board);
        int32_t n = 0;
        for (int32_t y = 0; y < 240; ++y)
            for (int32_t x = 0; x < 320; ++x)
                n += board.Pixel(x, y) != 0;
        return n;
    };
    EXPECT_EQ(drawn(), 0) << "no sheet frame";
    EXPECT_EQ(hero.PoseAnimationId, 7);
    // idle refers to the database record itself, so the change counts at the next draw without
    // preparing the sprite again.
    idle.kind = 0;
    EXPECT_EQ(drawn(), 48 * 48);
}

// Rounding halves up would give 23 for 22.5 and 1 for 0.5. 19.5 becomes 20 under both rules, and
// 22.6 is no half at all.
TEST_F(HeroSpriteTest, FlashStrengthRoundsHalvesToEven) {
    TOrvgPlayerItem& hero = Prepared();
    hero.BattleState = 0;
    // A flash of 24 over 16 frames passes 22.5, 19.5, ... on its way down.
    const struct {
        double strength;
        int32_t drawn;
    } cases[] = {{22.5, 22}, {19.5, 20}, {0.5, 0}, {22.6, 23}};
    for (const auto& c : cases) {
        hero.FlashStrength = c.strength;
        TSorvikBoard board;
        board.SetSize(320, 240);
        hero.DrawBattleSprite(board);
        EXPECT_EQ(hero.PoseSheets[0]->FirstControl.FlashStrength(), c.drawn) << c.strength;
    }
}

TEST_F(HeroSpriteTest, WeaponSelectionAndPlacementPrepares) {
    TOrvItemItem& bow = AddWeapon(10, 7);
    bow.missileMode = 2;
    Motion(10).ranged = true;
    Motion(10).missileSpeed = 2;
    Motion(10).repeats = 4;
    TOrvgPlayerItem& hero = Prepared();
    hero.SetEquipmentDirect(0, 10);
    EXPECT_TRUE(hero.SelectAttackWeapon(0));
    EXPECT_EQ(hero.MissileTicks, 120);
    EXPECT_EQ(hero.RepeatSetting, 4);
    // Mode 2 falls back to 0 without attacksAll, while mode 3 in the ranged test works without
    // that flag.
    EXPECT_EQ(hero.MissileMode, 0) << "every enemy at once only for a weapon that attacks all";
    bow.attacksAll = true;
    hero.SelectAttackWeapon(0);
    EXPECT_EQ(hero.MissileMode, 2);
    EXPECT_EQ(hero.GetWeaponAnimationId(), 7);
    EXPECT_EQ(hero.GetSecondWeaponAnimationId(), 0);
    // Having no weapon is not a failure: the selection still returns true, and the animation comes
    // from the hero's database record.
    hero.SetEquipmentDirect(0, 0);
    EXPECT_TRUE(hero.SelectAttackWeapon(0)) << "bare hands strike with slot 0";
    EXPECT_EQ(hero.GetWeaponAnimationId(), DbHeroes->ById(1).unarmedAnimation);

    // The flag claims a prepared sprite while a sheet is gone, so placing the hero has to prepare
    // again in spite of the flag.
    hero.SpritePrepared = true;
    hero.PoseSheets[0].reset();
    HeroRoster->PlaceForBattle(0, 0, 0, false);
    EXPECT_TRUE(hero.SpritePrepared);
    EXPECT_TRUE(hero.PoseSheets[0]) << "prepared anew for the battle";
}
