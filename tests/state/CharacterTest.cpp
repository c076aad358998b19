/*
 * Drives the party and a few events through steps, jumps, collisions, turns, animation, drawing
 * and saving, and checks their fields after the calls or after whole frames. StepLeft ties much of
 * it together: a step or jump changes the tile at once and sets StepLeft to 256, frames count it
 * down to 0, and the screen position and jump height are worked out from it. Tests therefore wait
 * for it to run out or set it by hand. Directions are 0 up, 1 right, 2 down, 3 left, and 4 to 7
 * the diagonals clockwise from up-right. Character is just another name for the MapTest fixture.
 */
#include "state/OGD_ScriptData.h"
#include "tests/state/MapFixture.h"

namespace {

using Character = MapTest;

// Runs whole frames until the step or jump has run out and returns how many it took. The limit of
// 1000 is far above the slowest expected move of 64 frames, so a character that never stops gives
// a failed comparison and not an endless loop.
int FramesUntilStanding(TOrvgCharacter& c) {
    int n = 0;
    while (c.StepLeft > 0 && n < 1000) {
        MapTest::Frame();
        ++n;
    }
    return n;
}

TEST_F(Character, StepsAndJumpsCountDownBySpeed) {
    // A step loses 4 of its 256 a frame at speed 1 and twice as much at each higher speed: 256 / 4
    // = 64 frames, 256 / 8 = 32, down to 256 / 128 = 2. Jumps have rates of their own; 22 and 11
    // frames do not divide 256, so those jumps end on a frame with less left than the others used.
    const int stepFrames[6] = {64, 32, 16, 8, 4, 2};
    const int jumpFrames[6] = {32, 22, 16, 11, 8, 4};
    for (int s = 1; s <= 6; ++s) {
        party->X = 5;
        party->Y = 5;
        party->Speed = s;
        party->StepInDirection(1);
        EXPECT_EQ(party->X, 6) << "the tile changes when the step starts";
        EXPECT_EQ(party->StepLeft, 256);
        EXPECT_EQ(FramesUntilStanding(*party), stepFrames[s - 1]) << "speed " << s;
        party->Jump(8, 5);
        EXPECT_TRUE(party->Jumping);
        EXPECT_EQ(FramesUntilStanding(*party), jumpFrames[s - 1]) << "speed " << s;
        EXPECT_FALSE(party->Jumping);
        EXPECT_EQ(party->X, 8);
    }
    // Values from data outside the table use its ends.
    EXPECT_EQ(StepProgressOf(0), 4);
    EXPECT_EQ(StepProgressOf(99), 128);
    // The stop limits run the other way from the step rates: the low end gives the longest wait,
    // the high end none.
    EXPECT_EQ(StopLimitOf(-3), 256);
    EXPECT_EQ(StopLimitOf(9), 0);
}

// Three cases hold the count or let it run: free, it gains 1 a frame; with the map interpreter
// running or the character busy, it goes from 0 to 1 and stays; a forced route overrides busy.
TEST_F(Character, StopCountGrowsOnlyWhenTheCharacterMayMove) {
    party->StopCount = 0;
    Frames(3);
    EXPECT_EQ(party->StopCount, 3);

    InterpreterLinks.mapInterpreterRunning = [] { return true; };
    party->StopCount = 0;
    Frames(3);
    EXPECT_EQ(party->StopCount, 1) << "held at 1 while the map interpreter runs";
    // Removed so that the next case is held by Busy alone.
    InterpreterLinks.mapInterpreterRunning = nullptr;

    party->Busy = true;
    party->StopCount = 0;
    Frames(3);
    EXPECT_EQ(party->StopCount, 1) << "a started event waits";

    Give(*party, RouteBytes({23}), 1, true);
    party->Busy = true;
    // Starting from 5 separates counting from being held: only a count that still grows gives 6.
    party->StopCount = 5;
    Frame();
    EXPECT_EQ(party->StopCount, 6) << "a forced route counts even while busy";
}

TEST_F(Character, ScreenPositionFollowsTheStep) {
    party->X = 5;
    party->Y = 5;
    EXPECT_EQ(party->GetScreenX(), 5 * 16 + 8);
    EXPECT_EQ(party->GetScreenY(), 5 * 16 + 16);
    party->Direction = 1;
    // The tile has already changed, so the picture trails behind it by StepLeft / 16 pixels, here
    // 15.625. The whole position is rounded down: moving right, 80 - 15.625 + 8 gives 72, which is
    // 16 back; moving left, 80 + 15.625 + 8 gives 103, which is 15 back.
    party->StepLeft = 250;
    EXPECT_EQ(party->GetScreenX(), 88 - 16);
    party->Direction = 3;
    EXPECT_EQ(party->GetScreenX(), 88 + 15);
    party->Direction = 0;
    EXPECT_EQ(party->GetScreenY(), 96 + 15);
    party->Direction = 2;
    EXPECT_EQ(party->GetScreenY(), 96 - 16);
    party->StepLeft = 0;
    // Scroll values are sixteenths of a pixel: 256 moves the picture 16 pixels and 512 moves it
    // 32.
    GameMap->ScrollX = 256;
    GameMap->ScrollY = 512;
    EXPECT_EQ(party->GetScreenX(), 88 - 16);
    EXPECT_EQ(party->GetScreenY(), 96 - 32);
}

// The position runs evenly from the origin to the target, so half way from tile 2 to tile 4 it is
// on tile 3. The expected heights fit a parabola with its top at 16: 64 x t x (1 - t) with t =
// StepLeft / 256 gives 0 at 256, 16 at 128 and 12 at 64.
TEST_F(Character, JumpArcAndPosition) {
    party->X = 2;
    party->Y = 2;
    party->Jump(4, 2);
    EXPECT_EQ(party->GetJumpHeight(), 0);
    EXPECT_EQ(party->GetScreenX(), 2 * 16 + 8) << "starts at the origin";
    party->StepLeft = 128;
    EXPECT_EQ(party->GetJumpHeight(), 16);
    EXPECT_EQ(party->GetScreenX(), 3 * 16 + 8);
    party->StepLeft = 64;
    EXPECT_EQ(party->GetJumpHeight(), 12);
    EXPECT_EQ(party->Facing, 1);
}

TEST_F(Character, StepsLeaveAndEnterThroughTheSideBits) {
    struct Case {
        int direction;
        uint8_t ownPass, targetPass;
        bool moves;
    };
    // A step needs the side it leaves by on its own tile and the opposite side on the target:
    // direction 1 needs kPassRight here and kPassLeft there. 15 opens all four sides, so each
    // blocked case fails at one end only.
    const Case cases[] = {
        {1, kPassRight, kPassLeft, true}, {1, kPassLeft, 15, false},        {1, 15, kPassRight, false},
        {3, kPassLeft, kPassRight, true}, {0, kPassTop, kPassBottom, true}, {0, 15, kPassTop, false},
        {2, kPassBottom, kPassTop, true}, {2, kPassTop, 15, false},
    };
    for (const Case& c : cases) {
        SetLower(5, 5, 0, c.ownPass);
        const int32_t tx = 5 + DirectionDX(c.direction), ty = 5 + DirectionDY(c.direction);
        SetLower(tx, ty, 1 + c.direction, c.targetPass);
        party->X = party->Y = 5;
        party->StepLeft = 0;
        party->StepInDirection(c.direction);
        EXPECT_EQ(party->X == tx && party->Y == ty, c.moves) << "direction " << c.direction;
        EXPECT_EQ(party->Direction, c.direction) << "the direction changes even when blocked";
        CurrentMap->lowerLayer.Fill();
    }
}

// Direction 4 goes from (5, 5) to (6, 4), by way of (5, 4) or of (6, 5). One open way is enough,
// and with both closed neither the tile nor StepLeft changes.
TEST_F(Character, DiagonalStepTakesEitherPath) {
    party->X = party->Y = 5;
    // Up first is closed at (5, 4); right first through (6, 5) is open.
    SetLower(5, 4, 0, 0);
    party->StepInDirection(4);
    EXPECT_EQ(party->X, 6);
    EXPECT_EQ(party->Y, 4);
    EXPECT_EQ(party->Facing, 0) << "a facing that does not fit up-right turns";

    party->X = party->Y = 5;
    party->StepLeft = 0;
    // The tile at (5, 4) is still closed from the first half, so this closes the last way.
    SetLower(6, 5, 1, 0);
    party->StepInDirection(4);
    EXPECT_EQ(party->X, 5) << "both paths closed";
    EXPECT_EQ(party->StepLeft, 0);
}

// The event stands on the tile the party wants. Before the collision is decided the event gets its
// own update, in which its route takes it to (7, 5), so the party finds the tile empty.
TEST_F(Character, CharactersUpdatedFirstStopBlockingWhenTheyMoveAway) {
    party->X = party->Y = 5;
    TTestCharacter& e = AddEvent(1, 6, 5);
    const auto away = RouteBytes({1});
    Give(e, away, 8);
    party->StepInDirection(1);
    EXPECT_EQ(party->X, 6) << "the event stepped right before the test";
    EXPECT_EQ(e.X, 7);
    EXPECT_TRUE(e.UpdatedThisFrame);

    party->StepLeft = 0;
    party->X = 5;
    e.X = 6;
    e.StepLeft = 0;
    // With the mark cleared the event may be updated again, and with its route ended that update
    // leaves it in place. It blocks because it stands there, not because its update was skipped.
    e.UpdatedThisFrame = false;
    e.EndMoveRoute();
    party->StepInDirection(1);
    EXPECT_EQ(party->X, 5) << "a standing event on the party's level blocks";
    e.Layer = 0;
    party->StepInDirection(1);
    EXPECT_EQ(party->X, 6) << "one below the party does not";
}

// Characters on the same layer collide, and those on different layers normally do not.
// ForbidOverlap lifts the layer rule between two events, and the second argument lifts it for
// layer 0 against layer 1.
TEST_F(Character, CollisionRules) {
    TTestCharacter& a = AddEvent(1, 0, 0);
    TTestCharacter& b = AddEvent(2, 0, 0);
    a.Layer = 0;
    b.Layer = 2;
    EXPECT_FALSE(a.CollidesWith(b, false));
    b.ForbidOverlap = true;
    EXPECT_TRUE(a.CollidesWith(b, false)) << "overlap forbidden between events on any layers";
    EXPECT_FALSE(party->CollidesWith(b, false)) << "the party has id 0";
    b.ForbidOverlap = false;
    b.Layer = 1;
    EXPECT_TRUE(a.CollidesWith(b, true)) << "a low tile event against one on the level";
    EXPECT_FALSE(a.CollidesWith(b, false));
    b.Layer = 0;
    EXPECT_TRUE(a.CollidesWith(b, false));
    // Both events are on layer 0 and have just collided, so each flag, set alone and then cleared,
    // must be what stops the collision.
    for (bool* flag : {&b.Through, &b.Airborne}) {
        *flag = true;
        EXPECT_FALSE(a.CollidesWith(b, false));
        *flag = false;
    }
    b.Active = false;
    EXPECT_FALSE(a.CollidesWith(b, false));
}

// A tile drawn below the party collides with characters on the party's level when its own tile's
// passability lacks the side of the step.
TEST_F(Character, LowTileEventMeetsTheLevelThroughItsOwnTilesSides) {
    struct Case {
        int direction;
        uint8_t sideBit;
    };
    const Case cases[] = {{1, kPassRight}, {3, kPassLeft}, {0, kPassTop}, {2, kPassBottom}};
    TTestCharacter& tile = AddEvent(1, 5, 5);
    tile.Layer = 0;
    // Picks the upper tile whose passability is changed below.
    tile.GraphicIndex = 3;
    TTestCharacter& walker = AddEvent(2, 0, 0);
    for (const Case& c : cases) {
        for (const bool open : {true, false}) {
            // Open leaves only the side of the step passable, closed leaves only the other three.
            // For direction 1 the tile moves onto the walker with kPassRight alone and is stopped
            // by it with the rest.
            Tiles().upperPass[3] = open ? c.sideBit : static_cast<uint8_t>(15 & ~c.sideBit);
            // An open case has moved the tile, so both position and StepLeft go back to the start.
            tile.X = tile.Y = 5;
            tile.StepLeft = 0;
            walker.X = 5 + DirectionDX(c.direction);
            walker.Y = 5 + DirectionDY(c.direction);
            tile.StepInDirection(c.direction);
            EXPECT_EQ(tile.StepLeft > 0, open) << "direction " << c.direction << (open ? " open" : " closed");
        }
    }
}

// The longer distance decides. From (5, 5), (9, 6) is 4 across and 1 down, so right; (8, 8) is 3
// each way, so down. The character's own tile counts as a tie and gives down.
TEST_F(Character, FaceTowardPrefersUpAndDownOnTies) {
    struct Case {
        int32_t x, y;
        uint8_t direction;
    };
    const Case cases[] = {{8, 5, 1}, {2, 5, 3}, {5, 2, 0}, {5, 9, 2},
                          {8, 8, 2}, {2, 2, 0}, {5, 5, 2}, {9, 6, 1}};
    party->X = party->Y = 5;
    for (const Case& c : cases) {
        party->FaceToward(c.x, c.y);
        EXPECT_EQ(party->Direction, c.direction) << c.x << "," << c.y;
    }
    // The map is 20 tiles wide: from 1 to 19 is 18 tiles to the right, but only 2 to the left once
    // the sides join.
    SetLooping(2);
    party->X = 1;
    party->FaceToward(19, 5);
    EXPECT_EQ(party->Direction, 3) << "across the seam of a looping map";
}

// Turns go round the four straight directions, so left of 0 is 3. From a diagonal each of the
// three turns gives 2, down.
TEST_F(Character, TurnsAndFacing) {
    const uint8_t left[8] = {3, 0, 1, 2, 2, 2, 2, 2};
    const uint8_t right[8] = {1, 2, 3, 0, 2, 2, 2, 2};
    const uint8_t around[8] = {2, 3, 0, 1, 2, 2, 2, 2};
    for (uint8_t d = 0; d < 8; ++d) {
        party->Direction = d;
        party->TurnLeft();
        EXPECT_EQ(party->Direction, left[d]);
        party->Direction = d;
        party->TurnRight();
        EXPECT_EQ(party->Direction, right[d]);
        party->Direction = d;
        party->TurnAround();
        EXPECT_EQ(party->Direction, around[d]);
    }
    // Facing after a diagonal, by the facing before it (up, right, down, left).
    const uint8_t facing[4][4] = {{0, 1, 0, 1}, {2, 1, 2, 1}, {2, 3, 2, 3}, {0, 3, 0, 3}};
    // A facing that is one half of the diagonal stays, and one that is not becomes its opposite:
    // for direction 4, up-right, 0 and 1 stay while 2 becomes 0 and 3 becomes 1.
    for (uint8_t d = 4; d < 8; ++d)
        for (uint8_t f = 0; f < 4; ++f) {
            party->Direction = d;
            party->Facing = f;
            party->UpdateFacing();
            EXPECT_EQ(party->Facing, facing[d - 4][f]) << int(d) << " " << int(f);
        }
    // Without the fixed facing, direction 3 would turn the character left.
    party->FixedFacing = true;
    party->Direction = 3;
    party->Facing = 0;
    party->UpdateFacing();
    EXPECT_EQ(party->Facing, 0);
}

TEST_F(Character, WalkingAnimation) {
    party->Speed = 3;
    party->X = 2;
    party->Y = 5;
    party->Frame = 1;
    std::vector<int32_t> frames;
    // Speed 3 moves 16 a frame: a step lasts 16 frames and the walking frame changes every 8.
    party->StepInDirection(1);
    for (int i = 0; i < 16; ++i) {
        Frame();
        frames.push_back(party->Frame);
    }
    // The list starts at 0, so entry 7 is the eighth frame, the first with the new walking frame,
    // and entry 15 is the second change.
    EXPECT_EQ(frames[6], 1);
    EXPECT_EQ(frames[7], 2);
    EXPECT_EQ(frames[15], 3);
    // Standing on an odd frame it stays there.
    Frames(100);
    EXPECT_EQ(party->Frame % 2, 1);

    party->AnimationType = 1;
    party->Frame = 0;
    // The hundred standing frames leave a count behind; from 0 the wait of 10 ends exactly on the
    // tenth frame.
    party->AnimCount = 0;
    Frames(10);
    EXPECT_EQ(party->Frame, 1) << "always stepping uses the standing wait of 10";

    party->AnimationType = 4;
    party->Frame = 2;
    Frames(50);
    EXPECT_EQ(party->Frame, 2);

    party->AnimationType = 5;
    party->Facing = 0;
    party->AnimCount = 0;
    // Three waits of 12 frames turn the facing from 0 through 1 and 2 to 3.
    Frames(12 * 3);
    EXPECT_EQ(party->Facing, 3) << "spinning turns a quarter every 12 frames at speed 3";

    party->AnimationType = 1;
    party->AnimationPaused = true;
    // Thirty frames are three standing waits of 10, enough for the frame to move on if the pause
    // did not stop it.
    Frames(30);
    EXPECT_EQ(party->Frame, 1);
}

// The strength falls by an equal part each frame, 30 / 3 = 10, so it is exactly 0 after the third.
TEST_F(Character, FlashFadesOutOnItsLastFrame) {
    party->StartFlash(31, 0, 0, 30, 3);
    Frame();
    EXPECT_DOUBLE_EQ(party->FlashStrength, 20);
    Frame();
    EXPECT_DOUBLE_EQ(party->FlashStrength, 10);
    Frame();
    EXPECT_DOUBLE_EQ(party->FlashStrength, 0);
    party->StartFlash(31, 0, 0, 30, -5);
    Frame();
    EXPECT_DOUBLE_EQ(party->FlashStrength, 0) << "negative frames from data end the flash";
}

// The sides have their own numbering, unlike Direction: 0 for a step down, 1 left, 2 right, 3 up,
// and 4 when the tiles are the same or differ in both x and y. Without looping, 0 to 19 is simply
// to the right; with it, the tiles are neighbours across the seam and the answer becomes left.
TEST_F(Character, PassageSides) {
    struct Case {
        int32_t x1, y1, x2, y2, side;
    };
    const Case flat[] = {{5, 5, 5, 6, 0}, {5, 5, 5, 4, 3}, {5, 5, 6, 5, 2}, {5, 5, 4, 5, 1},
                         {5, 5, 6, 6, 4}, {5, 5, 5, 5, 4}, {0, 5, 19, 5, 2}};
    for (const Case& c : flat)
        EXPECT_EQ(TOrvgCharacter::PassageDirection(c.x1, c.y1, c.x2, c.y2), c.side);
    SetLooping(3);
    EXPECT_EQ(TOrvgCharacter::PassageDirection(0, 5, 19, 5), 1) << "a step left across the seam";
    EXPECT_EQ(TOrvgCharacter::PassageDirection(19, 5, 0, 5), 2);
    EXPECT_EQ(TOrvgCharacter::PassageDirection(3, 14, 3, 0), 0);
}

TEST_F(Character, DrawsItsSheetFrameOrItsTile) {
    WritePicture("CharSet", "Hero", 288, 256);
    WritePicture("ChipSet", "Tiles", 480, 256, 2);
    TSorvikBoard board;
    board.SetSize(320, 240);
    board.Clear();
    party->X = party->Y = 5;
    party->GraphicName = "Hero";
    party->Draw(board);
    // The frame's foot point is the bottom centre of the tile: 24 x 32 from (76, 64).
    EXPECT_NE(board.Pixel(76, 64), 0);
    EXPECT_NE(board.Pixel(99, 95), 0);
    EXPECT_EQ(board.Pixel(75, 64), 0);
    EXPECT_EQ(board.Pixel(100, 95), 0);
    EXPECT_EQ(board.Pixel(76, 96), 0);
    EXPECT_GE(CharGraphic().IndexOf("Hero"), 0) << "loaded into the cache when missing";

    // A small looping map shows the sprite again across both seams.
    Resize(10, 8);
    SetLooping(3);
    board.Clear();
    party->Draw(board);
    EXPECT_NE(board.Pixel(76 + 160, 64), 0);
    EXPECT_NE(board.Pixel(76, 64 + 128), 0);
    EXPECT_NE(board.Pixel(76 + 160, 64 + 128), 0);

    Resize(20, 15);
    board.Clear();
    DbTileSets->ById(1).graphicFile = "Tiles";
    ChipGraphic().SetChipSet(&DbTileSets->ById(1));
    // With no picture name the character is drawn as the tile of GraphicIndex. Its foot point is
    // (88, 96), so the 16 x 16 tile starts at (80, 80).
    party->GraphicName.clear();
    party->GraphicIndex = 1;
    party->Draw(board);
    EXPECT_NE(board.Pixel(80, 80), 0) << "a tile sprite fills its own tile";
    EXPECT_NE(board.Pixel(95, 95), 0);
    EXPECT_EQ(board.Pixel(79, 80), 0);
    EXPECT_EQ(board.Pixel(80, 96), 0);

    party->Active = false;
    board.Clear();
    party->Draw(board);
    EXPECT_EQ(board.Pixel(80, 80), 0);
}

// Loads a hand-written record of extreme values, then runs frames, drawing, steps and a jump on
// it. The calls mainly have to return; which values they settle on is left open.
TEST_F(Character, ValuesFromASaveOutsideTheirRangesStaySafe) {
    WritePicture("CharSet", "Hero", 288, 256);
    TMemoryStream s;
    auto chunk = [&s](int32_t id, std::initializer_list<uint8_t> bytes) {
        WritePackedInt(s, id, false);
        WritePackedInt(s, static_cast<int32_t>(bytes.size()), false);
        for (uint8_t b : bytes)
            s.WriteByte(b);
    };
    // The length comes before the value and a packed integer varies in size, so the value is first
    // written to a stream of its own.
    auto integer = [&s](int32_t id, int32_t v) {
        TMemoryStream value;
        WritePackedInt(value, v, false);
        WritePackedInt(s, id, false);
        WritePackedInt(s, static_cast<int32_t>(value.Size()), false);
        s.Write(value.Data(), value.Size());
    };
    chunk(21, {200});
    chunk(22, {9});
    chunk(35, {5});
    chunk(61, {1});
    chunk(73, {'H', 'e', 'r', 'o'});
    // Odd ids get the largest value and even ids the smallest, so 12 and 13 lie at opposite ends.
    for (int32_t id : {12, 13, 23, 24, 31, 32, 37, 52, 53, 54, 62, 74, 85})
        integer(id, id % 2 ? INT32_MAX : INT32_MIN);
    // A zero in place of a chunk id ends the record.
    s.WriteByte(0);
    s.SetPosition(0);
    party->LoadFromStream(s);
    TSorvikBoard board;
    board.SetSize(320, 240);
    for (int i = 0; i < 5; ++i) {
        Frame();
        party->Draw(board);
        EXPECT_GE(party->GetJumpHeight(), INT32_MIN);
    }
    party->AnimationType = 0;
    party->Jumping = false;
    Frames(5);
    party->StepLeft = 0;
    for (int d = 0; d < 8; ++d)
        party->StepInDirection(d);
    SetLooping(3);
    for (int d = 0; d < 8; ++d) {
        // A step that succeeded leaves StepLeft at 256, so each direction starts from standing.
        party->StepLeft = 0;
        party->StepInDirection(d);
    }
    // Tiles this far out pass the 32-bit range as soon as they are multiplied into pixels, which
    // the two screen calls then have to do.
    party->Jump(INT32_MAX, INT32_MIN);
    party->GetScreenX();
    party->GetScreenY();
}

// Saves a character with nearly all fields changed, loads it into a second one and saves that
// again. Equal bytes alone would not reveal a value lost in both saves, so some fields are also
// checked directly.
TEST_F(Character, SaveAndLoadEveryChunk) {
    TTestCharacter a(7);
    a.Active = false;
    a.MapId = 3;
    a.X = 4;
    a.Y = 5;
    a.Direction = 6;
    a.Facing = 3;
    a.Frame = 2;
    a.Transparency = 3;
    a.StepLeft = 100;
    a.Frequency = 5;
    a.Layer = 2;
    a.ForbidOverlap = true;
    a.AnimationType = 5;
    a.FixedFacing = true;
    a.Speed = 6;
    a.Route.Add(11);
    a.Route.Add(23);
    a.Route.repeat = false;
    a.Route.skip = true;
    a.RouteForced = true;
    a.RouteIndex = 1;
    a.RouteDone = true;
    a.Hidden = a.RouteThrough = a.AnimationPaused = a.Through = true;
    a.StopCount = 9;
    a.AnimCount = 8;
    a.StopLimit = 7;
    a.Jumping = true;
    a.JumpOriginX = -2;
    a.JumpOriginY = 30;
    a.Busy = a.Airborne = a.UpdatedThisFrame = true;
    a.GraphicName = "Hero";
    a.GraphicIndex = 5;
    a.FlashRed = 1;
    a.FlashGreen = 2;
    a.FlashBlue = 3;
    a.FlashStrength = 12.5;
    a.FlashFrames = 4;
    TMemoryStream s;
    a.SaveToStream(s);
    TTestCharacter b(7);
    s.SetPosition(0);
    b.LoadFromStream(s);
    TMemoryStream again;
    b.SaveToStream(again);
    EXPECT_EQ(s.TakeBytes(), again.TakeBytes());
    EXPECT_FALSE(b.Active);
    EXPECT_EQ(b.Direction, 6);
    EXPECT_EQ(b.JumpOriginX, -2);
    EXPECT_EQ(b.Route.Count(), 2);
    EXPECT_EQ(b.Route.Items(1).code, 23);
    EXPECT_TRUE(b.Route.skip);
    EXPECT_EQ(b.GraphicName, "Hero");
    EXPECT_DOUBLE_EQ(b.FlashStrength, 12.5);

    // An empty record gives the cleared values; the always-written integers are there even at 0.
    TTestCharacter cleared(0);
    TMemoryStream c;
    cleared.SaveToStream(c);
    const std::vector<uint8_t> bytes = c.TakeBytes();
    // Each chunk is an id, a length and its bytes: 37, 1, 3 is chunk 37 with the value 3. Chunk 41
    // holds three bytes, 12, 0, 0, and the final 0 ends the record.
    const std::vector<uint8_t> expected = {11, 1, 0, 12, 1, 0, 13, 1, 0, 21, 1, 2,  22, 1, 2,
                                           33, 1, 1, 35, 1, 0, 37, 1, 3, 41, 3, 12, 0,  0, 0};
    EXPECT_EQ(bytes, expected);
    TTestCharacter d(0);
    d.X = 9;
    d.Frequency = 7;
    // One zero byte is a record with no chunks. X and Frequency were changed beforehand to show
    // that loading puts absent values back to their defaults and does not keep the old ones.
    TMemoryStream empty(std::vector<uint8_t>{0});
    d.LoadFromStream(empty);
    EXPECT_EQ(d.X, 0);
    EXPECT_EQ(d.Frequency, 2);
    EXPECT_EQ(d.Speed, 3);
    EXPECT_EQ(d.FlashRed, 100);
    EXPECT_TRUE(d.Active);
    EXPECT_EQ(d.Layer, 1);
}

} // namespace
