/*
 * Checks the roster as a whole: which heroes exist after a reset or a load, where the party stands
 * when a battle starts, how full its gauges are, and how animations run over it. The tests choose
 * a party, set rows, conditions or equipment, call the roster and then read the results from the
 * heroes. Roster, party and database are separate shared objects, so a hero can be in the roster
 * without being in the party or in the database. The last test draws onto a board without a screen
 * and measures the pixels.
 */
#include "engine/GR_Animation.h"
#include "engine/SorvikDraw.h"
#include "tests/state/BattlerFixture.h"
#include "tests/support/NullDisplay.h"
#include "tests/support/PictureTestUtil.h"
#include "tests/support/writer/DemoPictures.h"

class RosterTest : public BattlerTest {
  protected:
    static std::vector<uint8_t> SavedRoster() {
        TMemoryStream s;
        HeroRoster->SaveToStream(s);
        return s.TakeBytes();
    }
    static void LoadRoster(const std::vector<uint8_t>& bytes) {
        TMemoryStream s(bytes);
        HeroRoster->LoadFromStream(s);
    }
    // Replaces the party. Removing the first member moves the next one up, so the loop keeps
    // taking index 0 until none is left; the order of ids then sets the places used by battle
    // layout and animation targets.
    static void Party(std::initializer_list<int32_t> ids) {
        while (GamePartyInfo->GetMemberCount() > 0)
            GamePartyInfo->RemoveMember(GamePartyInfo->GetMemberId(0));
        for (int32_t id : ids)
            GamePartyInfo->AddMember(id);
    }
};

TEST_F(RosterTest, OneHeroPerDatabaseHero) {
    ASSERT_EQ(HeroRoster->Count(), 3);
    EXPECT_EQ(HeroRoster->GetByIndex(2).id, 3);
    EXPECT_EQ(HeroRoster->GetById(2).GetName(), "Brom");
    // Caught by hand because the message text matters here, which EXPECT_THROW does not look at.
    try {
        HeroRoster->GetById(4);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Event script referenced a hero that does not exist.");
    }
    EXPECT_THROW(HeroRoster->GetByIndex(-1), Exception);
    EXPECT_THROW(HeroRoster->GetByIndex(3), Exception);

    Hero(1).Level = 40;
    HeroRoster->Reset();
    EXPECT_EQ(Hero(1).Level, 1);
}

TEST_F(RosterTest, LoadingAddsHeroesThatTheDatabaseGained) {
    Hero(2).RaiseLevel(6, false);
    Hero(2).SetName("Saved");
    std::vector<uint8_t> bytes = SavedRoster();

    // Heroes added after the save are absent from its bytes. Loading has to create them from their
    // records, so hero 4 starts at level 3 with the matching HP, while hero 2 keeps its saved
    // level 1 + 6 = 7.
    AddHero(4, "Dara").initialLevel = 3;
    AddHero(5, "Eno");
    LoadRoster(bytes);
    ASSERT_EQ(HeroRoster->Count(), 5);
    EXPECT_EQ(Hero(2).Level, 7);
    EXPECT_EQ(Hero(2).GetName(), "Saved");
    EXPECT_EQ(Hero(4).Level, 3);
    EXPECT_EQ(Hero(4).Hp, 13);
    EXPECT_EQ(Hero(5).GetName(), "Eno");
}

TEST_F(RosterTest, SavedHeroesTheDatabaseLostStay) {
    std::vector<uint8_t> bytes = SavedRoster();
    DbHeroes->Delete(3);
    LoadRoster(bytes);
    EXPECT_EQ(HeroRoster->Count(), 3);
    EXPECT_EQ(Hero(3).Level, 1);
    // Level is stored in the hero itself and still reads. The name was never overridden, so it is
    // looked up in the deleted record and throws.
    EXPECT_THROW(Hero(3).GetName(), Exception) << "its database record is gone";
}

TEST_F(RosterTest, ANewGameDropsHeroesASaveBroughtThatTheDatabaseLacks) {
    AddHero(4, "Dara");
    HeroRoster->Clear();
    // The odd order goes into the save, so the later check for 1, 2, 3 shows that Reset rebuilds
    // the list from the database and does not just remove hero 4.
    for (int32_t id : {4, 2, 1, 3})
        HeroRoster->GetOrCreate(id);
    std::vector<uint8_t> bytes = SavedRoster();
    DbHeroes->Delete(4);
    LoadRoster(bytes);
    ASSERT_EQ(HeroRoster->Count(), 4);

    HeroRoster->Reset();
    ASSERT_EQ(HeroRoster->Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(HeroRoster->Items(i)->id, i + 1);
    // Hero 4 is named as a starting member but has neither record nor roster entry after the
    // reset, so the party is built without it.
    DbSystem->SetStartParty({1, 4});
    GamePartyInfo->Clear();
    ASSERT_EQ(GamePartyInfo->GetMemberCount(), 1) << "the same party as without the save";
    EXPECT_EQ(GamePartyInfo->GetMemberId(0), 1);
}

TEST_F(RosterTest, DeadFrontRowBringsEveryoneForward) {
    Party({1, 2, 3});
    Hero(1).Hp = 5;
    // Condition 1 puts the only front-row hero out of action. With nobody able to fight in row 0,
    // placement moves the others from row 1 to row 0.
    Hero(1).AddCondition(1);
    Hero(2).Row = Hero(3).Row = 1;
    HeroRoster->PlaceForBattle(0, 0, 0, false);
    for (int id : {1, 2, 3})
        EXPECT_EQ(Hero(id).Row, 0) << id;

    Hero(2).Row = 1;
    Hero(1).RemoveCondition(1);
    HeroRoster->PlaceForBattle(0, 0, 0, false);
    EXPECT_EQ(Hero(2).Row, 1);
}

TEST_F(RosterTest, StoredPositionsByRowAndCondition) {
    Party({1, 2, 3});
    Hero(2).Row = 1;
    DbHeroes->Find(3)->battleX = 30;
    DbHeroes->Find(3)->battleY = 77;
    // The front row stands 24 to the left of the back row. In condition 0 hero 2 stands at 220 and
    // hero 1 at 196; condition 2 mirrors the 220 across the 320-pixel width to 100, and the front
    // row again takes off 24, giving 76.
    HeroRoster->PlaceForBattle(2, 0, 0, false);
    EXPECT_EQ(Hero(1).HomeX, 76);
    EXPECT_EQ(Hero(2).HomeX, 100);
    EXPECT_EQ(Hero(1).Facing, 0);
    HeroRoster->PlaceForBattle(0, 0, 0, false);
    EXPECT_EQ(Hero(1).HomeX, 196);
    EXPECT_EQ(Hero(1).X, 196);
    EXPECT_EQ(Hero(1).Y, 120);
    EXPECT_EQ(Hero(2).HomeX, 220);
    // Stored at 30 in the front row, hero 3 would come to 30 - 24 = 6; placement raises that to
    // the lower limit of 24.
    EXPECT_EQ(Hero(3).HomeX, 24) << "not 6";
    EXPECT_EQ(Hero(3).HomeY, 77);

    HeroRoster->RelayoutForBattle(2, 0, 0);
    EXPECT_EQ(Hero(1).HomeX, 76);
    EXPECT_EQ(Hero(1).Facing, 1);
    HeroRoster->RelayoutForBattle(0, 0, 0);
    EXPECT_EQ(Hero(3).HomeX, 6) << "a relayout has no lower limit";

    // In condition 3 facing alternates along the party, so neighbours look opposite ways.
    HeroRoster->UpdateFacing(3);
    EXPECT_EQ(Hero(1).Facing, 0);
    EXPECT_EQ(Hero(2).Facing, 1);
}

TEST_F(RosterTest, AutomaticPlacementUsesTheBattleLayout) {
    Party({1, 2});
    DbBattleSettings->placement = 1;
    Hero(2).Row = 1;
    HeroRoster->PlaceForBattle(3, 1, 0, false);
    // The last argument is the row shift, 24 for the front row and 0 for the back, and the one
    // before it is the place in the party of two. The lower limit of 24 holds for computed
    // positions as well.
    EXPECT_EQ(Hero(1).HomeX, std::max(24, DbBattleSettings->GetBattlerX(3, 1, 0, 2, 0, 24)));
    EXPECT_EQ(Hero(2).HomeX, std::max(24, DbBattleSettings->GetBattlerX(3, 1, 0, 2, 1, 0)));
    EXPECT_EQ(Hero(2).HomeY, DbBattleSettings->GetBattlerY(3, 1, 0, 2, 1) - 24);
    EXPECT_EQ(Hero(2).Facing, 1);
}

TEST_F(RosterTest, StartingGauges) {
    Party({1, 2, 3});
    TOrvItemItem& quick = AddItem(2, TOrvItemItem::itWeapon);
    quick.firstStrike = true;
    Hero(2).SetEquipmentDirect(0, 2);
    Hero(3).AddCondition(1);
    // The gauges are those of hero 1 without and hero 2 with a first-strike weapon. That weapon,
    // or the first-strike argument, turns the half gauge of condition 0 into a full one;
    // conditions 2 and 4 give an empty gauge in spite of it.
    struct Case {
        int32_t condition;
        bool firstStrike;
        int32_t gauges[2];
    } cases[] = {
        {0, false, {AtbGaugeMax / 2, AtbGaugeMax}}, {0, true, {AtbGaugeMax, AtbGaugeMax}},
        {1, false, {AtbGaugeMax, AtbGaugeMax}},     {2, true, {0, 0}},
        {3, false, {AtbGaugeMax, AtbGaugeMax}},     {4, false, {0, 0}},
    };
    for (const Case& c : cases) {
        Hero(3).Gauge = 1234;
        HeroRoster->PlaceForBattle(c.condition, 0, 0, c.firstStrike);
        EXPECT_EQ(Hero(1).Gauge, c.gauges[0]) << c.condition;
        EXPECT_EQ(Hero(2).Gauge, c.gauges[1]) << c.condition;
        EXPECT_EQ(Hero(3).Gauge, 1234) << "the incapacitated keep theirs";
    }
}

TEST_F(RosterTest, BattleResets) {
    Party({1, 3});
    // Hero 2 is outside the party, so its count must be left alone.
    Hero(1).TurnCount = Hero(2).TurnCount = Hero(3).TurnCount = 5;
    HeroRoster->ResetTurnCounts();
    EXPECT_EQ(Hero(1).TurnCount, 0);
    EXPECT_EQ(Hero(2).TurnCount, 5);
    EXPECT_EQ(Hero(3).TurnCount, 0);
    HeroRoster->Playing = true;
    HeroRoster->AnimTarget = -2;
    HeroRoster->ResetBattle();
    EXPECT_FALSE(HeroRoster->Playing);
    EXPECT_EQ(HeroRoster->AnimTarget, 0);
}

TEST_F(RosterTest, HeroSideAnimations) {
    Party({1, 2});
    TOrvAnimationItem& a = *DbAnimations->GetOrCreate(2);
    a.frames.SetCount(10);
    TOrvAnimationTimingItem& t = *a.timings.Add();
    t.frame = 3;
    t.flash = TOrvAnimationTimingItem::ftTargets;
    t.flashStrength = 20;
    t.shake = TOrvAnimationTimingItem::ftTargets;

    // Target 1 is a place in the party, counted from 0, and so means hero 2. The loops stop at 100
    // updates so that an animation which does not end fails the test instead of hanging it.
    HeroRoster->StartAnimation(2, 0, 1);
    int32_t updates = 0;
    while (HeroRoster->Playing && updates < 100) {
        HeroRoster->UpdateBattle();
        ++updates;
    }
    EXPECT_EQ(updates, 20) << "two game frames per animation frame";
    EXPECT_EQ(Hero(1).ShakeFrames, 0);
    EXPECT_EQ(Hero(2).ShakeFrames, 25) << "the target shook; its sprite counts the shake down";

    // Nothing in these updates counts the shake down, so it is cleared to make a new one visible.
    // Target -2 is the whole screen, whose length comes from the timing at frame 3: 2 * 3 = 6
    // updates.
    Hero(2).ShakeFrames = 0;
    HeroRoster->StartAnimation(2, 0, -2);
    updates = 0;
    while (HeroRoster->Playing && updates < 100) {
        HeroRoster->UpdateBattle();
        ++updates;
    }
    EXPECT_EQ(updates, 6) << "the whole screen ends after twice the timing span";
    EXPECT_EQ(Hero(2).ShakeFrames, 0) << "and flashes and shakes nothing";

    HeroRoster->StartAnimation(0, 0, 0);
    EXPECT_TRUE(HeroRoster->Playing);
    HeroRoster->UpdateBattle();
    EXPECT_FALSE(HeroRoster->Playing) << "no animation ends at once";
    EXPECT_THROW(HeroRoster->StartAnimation(99, 0, 0), Exception);
}

// A hero-side animation cell is centred on the hero's X and on Y - 24, Y or Y + 24 by the animation's
// position setting: a 96-pixel cell over a hero at (160, 120) covers x 112..207 and 96 rows from there.
TEST_F(RosterTest, AnimationOnAHeroStandsAtItsPositionSetting) {
    TNullDisplay display;
    display.draw.Initialize();
    // The global points at a local display and is set back to null before that display goes out of
    // scope.
    GameDisplay = &display.draw;
    WriteBurstSheet();
    TOrvAnimationItem anim(1);
    anim.fileName = "Burst";
    anim.frames.Items(0)->cells.Add();
    TOrvAnimationGraphic graphic;
    graphic.SetAnimation(&anim, 0, false);
    TOrvgPlayerItem& hero = Hero(1);
    hero.X = 160;
    hero.Y = 120;
    TSorvikBoard& board = *GameDisplay->Board();
    const struct {
        uint8_t anchor;
        // The cell's centre less half its height of 48: 96 - 48, 120 - 48 and 144 - 48.
        int32_t top;
    } cases[] = {
        {TOrvAnimationItem::anTop, 48}, {TOrvAnimationItem::anMiddle, 72}, {TOrvAnimationItem::anBottom, 96}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        anim.anchor = c.anchor;
        // Leftover pixels of the previous case would widen the box and spoil the count.
        board.Clear();
        TOrvgPlayer::DrawAnimationOnHero(hero, graphic, anim, 0);
        const pictest::TDrawnBox box = pictest::DrawnBox(board, 0);
        EXPECT_EQ(box.count, 96u * 96u);
        // The cell is a solid 0x07E0, so the pixels of other colours must be exactly the board
        // without the cell's area.
        EXPECT_EQ(pictest::PixelsOtherThan(board, 0x07E0), 320u * 240u - 96u * 96u);
        EXPECT_EQ(box.left, 112);
        EXPECT_EQ(box.right, 207);
        EXPECT_EQ(box.top, c.top);
        EXPECT_EQ(box.bottom, c.top + 95);
    }
    GameDisplay = nullptr;
}
