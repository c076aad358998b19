/*
 * Checks how the party boards, steers and leaves two ships and a flying vehicle, and how vehicles
 * animate and are saved. The party at (5, 5) faces right, so a vehicle placed at (6, 5) is in
 * front of it. Some tests press keys and run whole frames, others set the party's flags and call
 * one method directly. Party, vehicles, map and music are shared globals, so a test's steps build
 * on one another.
 */
#include "tests/state/MapCharsFixture.h"

class Vehicle : public MapCharsTest {
  protected:
    void SetUp() override {
        MapCharsTest::SetUp();
        P().X = 5;
        P().Y = 5;
        P().Direction = P().Facing = 1;
        // Map 9 is not the current map, so a vehicle takes no part in a test until Place moves it
        // to map 1.
        for (TOrvgShip* v : {Vehicle1, Vehicle2, FlyingVehicle})
            v->MapId = 9;
        DbSystem->vehicleMusic[0].fileName = "Boat";
        DbSystem->vehicleMusic[2].fileName = "Sky";
        GameSystem->PlayMusic(Music("Field"), true);
    }
    static TOrvMusic& Music(const std::string& name) {
        // One static object serves every call, so the next call changes the name behind an earlier
        // reference. Use the result before calling again.
        static TOrvMusic m;
        m.fileName = name;
        return m;
    }
    static void Place(TOrvgShip& v, int32_t x, int32_t y) {
        v.MapId = 1;
        v.X = x;
        v.Y = y;
    }
    void PressDecision() {
        // The key is released after one frame, so a single press is not read again in later
        // frames.
        Hold({vk::Return});
        Frame();
        Hold({});
    }
    void FinishStep() {
        while (P().StepLeft > 0)
            Frame();
    }
};

TEST_F(Vehicle, ShipNeedsItsTerrainFlagAndAStarUpperTile) {
    Place(*Vehicle1, 5, 5);
    struct Case {
        bool terrainAllows;
        uint8_t upper;
        bool passes;
    };
    // Both conditions are needed: the terrain's flag and the star on the upper tile. In the second
    // row the upper tile has 0x0F but no star, and the ship is stopped.
    const Case cases[] = {
        {true, kPassStar | 0x0F, true}, {true, 0x0F, false}, {false, kPassStar | 0x0F, false}};
    for (const Case& c : cases) {
        DbTerrains->ById(1).vehicle1Passes = c.terrainAllows;
        SetUpper(6, 5, 1, c.upper);
        EXPECT_EQ(Vehicle1->CanPass(5, 5, 6, 5), c.passes) << c.terrainAllows << " " << int{c.upper};
    }
    EXPECT_FALSE(Vehicle1->CanPass(5, 5, 25, 5)) << "off the map";
}

TEST_F(Vehicle, FlyingVehiclePassesOverCharactersAndNeverMeetsTheParty) {
    Place(*FlyingVehicle, 5, 5);
    Place(*Vehicle1, 6, 5);
    MakeEvent(5, 6, 0, 1);
    SetUpper(6, 5, 1, 0);
    EXPECT_TRUE(FlyingVehicle->CanPass(5, 5, 6, 5)) << "a blocking upper tile does not matter";
    EXPECT_TRUE(FlyingVehicle->CanPass(5, 5, 5, 6));
    // The terrain flag is the one thing here that stops the flying vehicle; characters and upper
    // tiles did not.
    DbTerrains->ById(1).flyingPasses = false;
    EXPECT_FALSE(FlyingVehicle->CanPass(5, 5, 5, 6));
    EXPECT_FALSE(FlyingVehicle->CollidesWith(P(), false));
    EXPECT_FALSE(P().CollidesWith(*FlyingVehicle, false));
    EXPECT_FALSE(Vehicle1->CollidesWith(P(), false));
}

TEST_F(Vehicle, BoardingAndLeavingAShip) {
    Place(*Vehicle1, 6, 5);
    // Terrain 2 is opened to the ship and lies under (6, 5) and (7, 5), so the ship can sail one
    // tile to the right and no further.
    DbTerrains->ById(2).vehicle1Passes = true;
    SetLower(6, 5, 1, 0x0F);
    SetLower(7, 5, 1, 0x0F);
    Tiles().terrain[19] = 2;
    P().Speed = 3;
    PressDecision();
    EXPECT_TRUE(P().Boarding);
    EXPECT_EQ(P().VehicleKind, 1);
    EXPECT_EQ(GameSystem->currentMusic.fileName, "Boat");
    EXPECT_EQ(GameSystem->aboardMusic.fileName, "Field");
    // Boarding lasts for the step from (5, 5) onto the ship's tile. When the step ends it gives
    // way to Aboard, and the party's own speed of 3 is kept to be restored on leaving.
    FinishStep();
    EXPECT_FALSE(P().Boarding);
    EXPECT_TRUE(P().Aboard);
    EXPECT_EQ(P().Speed, 4);
    EXPECT_EQ(P().SavedSpeed, 3);
    EXPECT_EQ(InterpreterLinks.vehicleKind(), 1);

    FrameHolding({vk::Right});
    FinishStep();
    EXPECT_EQ(P().X, 7) << "over the ship's terrain";
    EXPECT_EQ(Vehicle1->X, 7) << "the ship follows";
    FrameHolding({vk::Right});
    EXPECT_EQ(P().X, 7) << "the ship cannot leave its terrain";

    P().UpdatedThisFrame = false;
    FrameHolding({vk::Left});
    FinishStep();
    EXPECT_EQ(P().X, 6);
    // Turns the party to face (6, 4), which gets a passable tile to step onto. Leaving drops the
    // vehicle state and brings back speed and music while the step is still running; the ship
    // stays behind at (6, 5).
    P().Direction = P().Facing = 0;
    SetLower(6, 4, 2, 0x0F);
    PressDecision();
    EXPECT_TRUE(P().Leaving);
    EXPECT_FALSE(P().Aboard);
    EXPECT_EQ(P().VehicleKind, 0);
    EXPECT_EQ(P().Speed, 3);
    EXPECT_EQ(GameSystem->currentMusic.fileName, "Field");
    FinishStep();
    EXPECT_FALSE(P().Leaving);
    EXPECT_EQ(P().Y, 4);
    EXPECT_EQ(Vehicle1->Y, 5);
    EXPECT_EQ(Vehicle1->Facing, 3);
}

TEST_F(Vehicle, LeavingNeedsAFreePassableFrontTile) {
    Place(*Vehicle1, 5, 5);
    // The boarded state is set by hand, with party and ship on the same tile, so only the tile in
    // front decides the result.
    P().Aboard = true;
    P().VehicleKind = 1;
    SetLower(6, 5, 1, 0);
    EXPECT_FALSE(P().TryBoardOrLeave());
    SetLower(6, 5, 1, 0x0F);
    TOrvgEventItem& e = MakeEvent(6, 5, 0, 1);
    EXPECT_FALSE(P().TryBoardOrLeave()) << "an event on the party's level stands there";
    // An inactive event no longer occupies its tile, so the same call now succeeds.
    e.Active = false;
    EXPECT_TRUE(P().TryBoardOrLeave());
}

TEST_F(Vehicle, DiagonalMoveBoardsOnlyTheVehicleFaced) {
    Place(*Vehicle2, 5, 6);
    // Direction 5 is a diagonal, and the facing chooses the tile examined. Facing 1 looks at (6,
    // 5), finds nothing and sets the direction to 1; facing 2 looks at (5, 6) and boards.
    P().Direction = 5;
    P().Facing = 1;
    EXPECT_FALSE(P().TryBoardOrLeave());
    EXPECT_EQ(P().Direction, 1);
    P().Direction = 5;
    P().Facing = 2;
    EXPECT_TRUE(P().TryBoardOrLeave());
    EXPECT_EQ(P().VehicleKind, 2);
}

TEST_F(Vehicle, FlyingVehicleRisesFliesAndLands) {
    // The vehicle stands on the party's own tile, so boarding needs no step and the rise starts at
    // once.
    Place(*FlyingVehicle, 5, 5);
    PressDecision();
    EXPECT_TRUE(P().Aboard);
    EXPECT_TRUE(P().Airborne);
    EXPECT_TRUE(FlyingVehicle->Airborne);
    EXPECT_EQ(P().Speed, 5);
    EXPECT_EQ(GameSystem->currentMusic.fileName, "Sky");
    int frames = 0;
    while (FlyingVehicle->AscentLeft > 0) {
        EXPECT_TRUE(InterpreterLinks.vehicleInTransition());
        FrameHolding({vk::Right});
        ++frames;
    }
    // The height is 256 and changes by 8 a frame, which makes 32 frames up and 32 down.
    EXPECT_EQ(frames, 32);
    EXPECT_EQ(P().X, 5) << "no input while rising";
    EXPECT_FALSE(InterpreterLinks.vehicleInTransition());

    MakeEvent(6, 5, 1, 1);
    SetUpper(6, 5, 1, 0);
    FrameHolding({vk::Right});
    FinishStep();
    EXPECT_EQ(P().X, 6) << "over the event and the blocking tile";
    EXPECT_FALSE(GameMap->Events.Items(0)->Busy) << "nothing starts from the air";
    EXPECT_EQ(FlyingVehicle->X, 6);

    PressDecision();
    EXPECT_EQ(FlyingVehicle->DescentLeft, 256);
    // Whether landing is possible is settled when the descent ends. The event at (6, 5) prevents
    // it, so the vehicle climbs the full 256 again, and another 32 frames must pass before it can
    // move.
    for (int i = 0; i < 32; ++i)
        Frame();
    EXPECT_TRUE(P().Aboard) << "landing on an event is refused";
    EXPECT_EQ(FlyingVehicle->AscentLeft, 256);
    Frames(32);

    P().UpdatedThisFrame = false;
    // Back at (5, 5) the tile is free, and the same key press now completes the landing.
    FrameHolding({vk::Left});
    FinishStep();
    PressDecision();
    Frames(32);
    EXPECT_FALSE(P().Aboard);
    EXPECT_FALSE(P().Airborne);
    EXPECT_FALSE(FlyingVehicle->Airborne);
    EXPECT_EQ(P().VehicleKind, 0);
    EXPECT_EQ(P().Speed, 4);
    EXPECT_EQ(P().Facing, 2);
    EXPECT_EQ(FlyingVehicle->Facing, 3);
    EXPECT_EQ(GameSystem->currentMusic.fileName, "Field");
}

TEST_F(Vehicle, LandingNeedsTerrainAndFreeTile) {
    Place(*FlyingVehicle, 5, 5);
    P().Airborne = true;
    EXPECT_TRUE(P().CanFlyingVehicleLand());
    DbTerrains->ById(1).flyingLands = false;
    EXPECT_FALSE(P().CanFlyingVehicleLand());
    DbTerrains->ById(1).flyingLands = true;
    Place(*Vehicle2, 5, 5);
    EXPECT_FALSE(P().CanFlyingVehicleLand());
    // Takes the blocking vehicle away again, so the lower tile is the only obstacle left for the
    // last check.
    Vehicle2->MapId = 9;
    SetLower(5, 5, 1, 0);
    EXPECT_FALSE(P().CanFlyingVehicleLand()) << "a lower tile without a passable side";
}

TEST_F(Vehicle, LeaveVehicleOnATeleport) {
    Place(*FlyingVehicle, 5, 5);
    P().TryBoardOrLeave();
    // Called just after boarding, while the vehicle is still rising. It skips the descent
    // altogether and puts everything back at once.
    P().LeaveVehicle();
    EXPECT_FALSE(P().Aboard);
    EXPECT_FALSE(P().Airborne);
    EXPECT_FALSE(FlyingVehicle->Airborne);
    EXPECT_EQ(FlyingVehicle->DescentLeft, 0);
    EXPECT_EQ(P().Speed, 4);
    EXPECT_EQ(GameSystem->currentMusic.fileName, "Field");
}

TEST_F(Vehicle, VehicleOnAnotherMapIsNotAMapCharacter) {
    Place(*Vehicle1, 7, 7);
    // The two characters are the party and the placed ship. The vehicles on map 9 are not counted,
    // and a frame does not advance their animation.
    EXPECT_EQ(GameMap->CharacterCount(), 2);
    EXPECT_EQ(GameMap->GetCharacter(1), Vehicle1);
    EXPECT_FALSE(Vehicle2->IsOnScreen());
    EXPECT_TRUE(Vehicle1->IsOnScreen());
    Vehicle2->AnimCount = 0;
    Frame();
    EXPECT_EQ(Vehicle2->AnimCount, 0);
}

TEST_F(Vehicle, GraphicOverrideAndAnimation) {
    DbSystem->vehicleSheet[1] = "";
    DbSystem->vehicleIndex[1] = 2;
    // With an empty name the index 5 is ignored as well, and the database's index 2 is used.
    Vehicle2->SetGraphic("", 5);
    Vehicle2->RefreshGraphic();
    EXPECT_EQ(Vehicle2->GraphicIndex, 2) << "an empty name is no override";
    Vehicle2->SetGraphic("", 2);
    EXPECT_TRUE(Vehicle2->GraphicOverride.empty());

    FlyingVehicle->Frame = 3;
    FlyingVehicle->UpdateAnimation();
    EXPECT_EQ(FlyingVehicle->Frame, 1) << "on the ground it stands still";
    Vehicle1->StopCount = 1;
    Vehicle1->Frame = 1;
    for (int i = 0; i < 16; ++i)
        Vehicle1->UpdateAnimation();
    EXPECT_EQ(Vehicle1->Frame, 2);
}

TEST_F(Vehicle, AnimationWaitsTwelveFramesMovingAndSixteenStandingAtAnySpeed) {
    struct Case {
        TOrvgShip* vehicle;
        int32_t stopCount, speed, updates;
    };
    // On the ground this vehicle would stay on frame 1 and never advance.
    FlyingVehicle->Airborne = true;
    for (const Case c :
         {Case{Vehicle1, 0, 4, 12}, Case{Vehicle1, 1, 4, 16}, Case{Vehicle2, 0, 1, 12},
          Case{Vehicle2, 5, 6, 16}, Case{FlyingVehicle, 0, 5, 12}, Case{FlyingVehicle, 2, 2, 16}}) {
        TOrvgShip& v = *c.vehicle;
        v.StopCount = c.stopCount;
        v.Speed = c.speed;
        // Starting from frame 3 also checks that the animation wraps to 0. A StopCount of 0 means
        // moving and takes 12 updates; any higher value in the table takes 16.
        v.Frame = 3;
        v.AnimCount = 0;
        int32_t updates = 0;
        // The limit of 100 ends the loop if the frame never changes.
        while (v.Frame == 3 && updates < 100) {
            v.UpdateAnimation();
            ++updates;
        }
        EXPECT_EQ(updates, c.updates) << v.Kind << " " << c.stopCount;
        EXPECT_EQ(v.Frame, 0) << v.Kind;
        EXPECT_EQ(v.AnimCount, 0) << v.Kind;
    }
}

TEST_F(Vehicle, SaveRoundTripKeepsItsKindAndStartsAtTheTreesPosition) {
    // Entry 3 belongs to the flying vehicle and gives map 4, position (8, 9). Clear takes its
    // place from there.
    MapTree->startPositions.Set(3, 4, 8, 9);
    FlyingVehicle->Clear();
    EXPECT_EQ(FlyingVehicle->MapId, 4);
    EXPECT_EQ(FlyingVehicle->X, 8);
    EXPECT_EQ(FlyingVehicle->Speed, 5);
    EXPECT_EQ(FlyingVehicle->Facing, 3);

    WritePicture("CharSet", "Bird", 288, 256);
    FlyingVehicle->AscentLeft = 40;
    FlyingVehicle->GraphicOverride = "Bird";
    FlyingVehicle->GraphicIndexOverride = 6;
    FlyingVehicle->X = 11;
    TMemoryStream s;
    FlyingVehicle->SaveToStream(s);
    // The copy is made with another kind than the saved vehicle, which shows that loading leaves
    // the kind alone.
    TOrvgShip copy(1);
    // The stream was just written, so it must be rewound before it is read.
    s.SetPosition(0);
    copy.LoadFromStream(s);
    EXPECT_EQ(copy.Kind, 1) << "the vehicle keeps its own kind";
    EXPECT_EQ(copy.AscentLeft, 40);
    EXPECT_EQ(copy.GraphicName, "Bird");
    EXPECT_EQ(copy.GraphicIndex, 6);
    EXPECT_EQ(copy.X, 11);

    TMemoryStream empty;
    // A single 0 byte is a record without fields. Loading it must reset the vehicle, not keep the
    // X of 11 or the name set above.
    empty.WriteByte(0);
    empty.SetPosition(0);
    FlyingVehicle->LoadFromStream(empty);
    EXPECT_EQ(FlyingVehicle->X, 8) << "absent, the start position";
    EXPECT_EQ(FlyingVehicle->AscentLeft, 0);
    EXPECT_TRUE(FlyingVehicle->GraphicOverride.empty());
}
