// Map, movement, screen and picture commands.
#include "database/OD_Animation.h"
#include "state/OGD_Party.h"
#include "tests/interpreter/CommandFixture.h"
#include "tests/support/writer/ImageWriter.h"

#include <filesystem>

using namespace scriptertest;

namespace {

class MapCommandTest : public CommandTest {
  protected:
    // The wait counter after the first command of the lines.
    int32_t WaitAfter(const Command& c) {
        // Executes the one command directly and reads the counter at once, before a field frame
        // can count it down.
        Start({c});
        interp.ExecuteCommand();
        return interp.waitCounter;
    }
};

} // namespace

// A duration in tenths of a second becomes six frames each, so 4 gives 24. With the wait flag set,
// a duration of 0 still waits one frame. The flag is read from the low byte, so 0x100 means no
// wait, and a flash or shake in continuous mode does not wait at all.
TEST_F(MapCommandTest, WaitsOfScreenAndCharacterCommands) {
    // The character flash names its target by id, so an event has to exist.
    TTestCharacter& ev = AddMapEvent({});
    struct Case {
        Command command;
        int32_t wait;
    };
    const Case cases[] = {
        {Cmd(11030, {50, 50, 50, 100, 0, 1}), 1},
        {Cmd(11030, {50, 50, 50, 100, 4, 1}), 24},
        {Cmd(11030, {50, 50, 50, 100, 4, 0x100}), 0},
        {Cmd(11040, {31, 0, 0, 31, 5, 1}), 30},
        {Cmd(11040, {31, 0, 0, 31, 5, 1, 1}), 0},
        {Cmd(11050, {3, 3, 2, 1}), 12},
        {Cmd(11050, {3, 3, 2, 1, 1}), 0},
        {Cmd(11120, {1, 0, 10, 10, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0, 3, 1}), 18},
        {Cmd(11320, {ev.id, 31, 31, 31, 31, 0, 1}), 1},
        {Cmd(11410, {0}), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WaitAfter(c.command), c.wait) << c.command.code << testing::PrintToString(c.command.args);
}

TEST_F(MapCommandTest, FlashAndShakeModes) {
    // The last argument is the mode. In mode 1 the flash has its 5 tenths, 30 frames, and goes on
    // repeating; mode 2 ends it whatever the other arguments say.
    Run({Cmd(11040, {31, 10, 0, 20, 5, 0, 1})});
    EXPECT_EQ(GameScreen->FlashMode, 1);
    EXPECT_EQ(GameScreen->FlashFrames, 30);
    Run({Cmd(11040, {0, 0, 0, 0, 0, 0, 2})});
    EXPECT_EQ(GameScreen->FlashFrames, 0);
    // A continuous shake ignores the duration of 1 tenth, which would be 6 frames, and sets the
    // counter to 65535.
    Run({Cmd(11050, {4, 5, 1, 0, 1})});
    EXPECT_EQ(GameScreen->ShakeFrames, 65535);
    EXPECT_EQ(GameScreen->ShakeMode, 1);
    Run({Cmd(11050, {4, 5, 1, 0, 2})});
    EXPECT_EQ(GameScreen->ShakeFrames, 0);
}

TEST_F(MapCommandTest, ShowPictureBottomTransparencyNeedsSixteenParameters) {
    std::filesystem::create_directories(folder + "Picture");
    writer::WriteBytes(folder + "Picture/pic.png", writer::PngBytes(writer::PatternImage(8, 8, 16, 1)));
    // The last value, 80, is the bottom transparency, but with 15 arguments it is not read and the
    // bottom takes the top's 30. One more argument, whatever its value, makes it count.
    std::vector<int32_t> args = {3, 0, 40, 50, 1, 100, 30, 0, 100, 100, 100, 100, 0, 0, 80};
    ASSERT_EQ(args.size(), 15u);
    Run({Cmd(11110, args, 0, "pic")});
    // The reference is kept over the second command, which relies on showing picture 3 again
    // filling the same item.
    const TOrvgPictureItem& pic = *GamePictures->GetPicture(3);
    EXPECT_EQ(pic.BottomTransparency, 30);
    args.push_back(0);
    Run({Cmd(11110, args, 0, "pic")});
    EXPECT_EQ(pic.BottomTransparency, 80);
    EXPECT_EQ(pic.PicX, 40);
    EXPECT_TRUE(pic.ScrollsWithMap);

    // Coordinates from variables; pictures outside 1 to 40 are passed over.
    GameSystem->SetVariable(1, 7);
    GameSystem->SetVariable(2, 9);
    // The 1 after the picture number says that the coordinates are variable numbers, so the
    // picture stands at 7, 9. The numbers 41, 0 and -3 must pass without an exception.
    Run({Cmd(11110, {4, 1, 1, 2, 0, 100}, 0, "pic"), Cmd(11110, {41, 0, 1, 2}, 0, "pic"),
         Cmd(11120, {0, 0, 1, 2}), Cmd(11130, {-3})});
    EXPECT_EQ(GamePictures->GetPicture(4)->PicX, 7);
    EXPECT_EQ(GamePictures->GetPicture(4)->PicY, 9);
    // Erasing clears the name, but the item can still be fetched.
    Run({Cmd(11130, {4})});
    EXPECT_TRUE(GamePictures->GetPicture(4)->PictureName.empty());
}

// A move over 2 tenths (12 frames) to top 30 is half way after 6 updates; the bottom half follows p16
// only when the command has 17 parameters, else the top's value.
TEST_F(MapCommandTest, MovePictureBottomTransparencyNeedsSeventeenParameters) {
    std::filesystem::create_directories(folder + "Picture");
    writer::WriteBytes(folder + "Picture/pic.png", writer::PngBytes(writer::PatternImage(8, 8, 16, 1)));
    for (const bool seventeen : {false, true}) {
        std::vector<int32_t> move = {5, 0, 100, 40, 0, 100, 30, 0, 100, 100, 100, 100, 0, 0, 2, 0};
        if (seventeen) move.push_back(80);
        // The picture starts at X 40 with both transparencies 0, so the halfway values are easy to
        // work out: 40 + 60 / 2 = 70 for X, 15 for the top, and 40 or 15 for the bottom.
        Run({Cmd(11110, {5, 0, 40, 40, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0, 0, 0}, 0, "pic"),
             Cmd(11120, move)});
        const TOrvgPictureItem& pic = *GamePictures->GetPicture(5);
        // The target is fixed when the command runs, before the first update.
        EXPECT_EQ(pic.TargetBottomTransparency, seventeen ? 80 : 30);
        for (int i = 0; i < 6; ++i)
            GamePictures->UpdateAll();
        EXPECT_NEAR(pic.PicX, 70, 1e-9);
        EXPECT_NEAR(pic.TopTransparency, 15, 1e-9);
        EXPECT_NEAR(pic.BottomTransparency, seventeen ? 40 : 15, 1e-9) << seventeen;
    }
}

TEST_F(MapCommandTest, PlacingEventsAndVehicles) {
    TTestCharacter& a = AddMapEvent({});
    TTestCharacter& b = AddMapEvent({});
    a.MoveTo(0, 2, 3);
    b.MoveTo(0, 5, 6);
    // The two events swap places: a goes to 5, 6 and b to 2, 3.
    Run({Cmd(10870, {a.id, b.id})});
    EXPECT_EQ(a.X, 5);
    EXPECT_EQ(b.Y, 3);

    // Constants with a direction set Direction only; variables keep it.
    a.Facing = 2;
    // Directions in the command count from 1, so 4 becomes Direction 3.
    Run({Cmd(10860, {a.id, 0, 8, 9, 4})});
    EXPECT_EQ(a.X, 8);
    EXPECT_EQ(a.Direction, 3);
    EXPECT_EQ(a.Facing, 2);
    GameSystem->SetVariable(1, 1);
    GameSystem->SetVariable(2, 2);
    // The direction argument 1 is ignored because the coordinates come from variables.
    Run({Cmd(10860, {a.id, 1, 1, 2, 1})});
    EXPECT_EQ(a.X, 1);
    EXPECT_EQ(a.Y, 2);
    EXPECT_EQ(a.Direction, 3);

    TTestCharacter ship(0);
    GameMap->Vehicles[0] = &ship;
    // Here the map comes before the coordinates, and direction 2 becomes Direction 1. The facing
    // is brought up to date once as well.
    Run({Cmd(10850, {0, 0, 4, 10, 11, 2})});
    EXPECT_EQ(ship.MapId, 4);
    EXPECT_EQ(ship.X, 10);
    EXPECT_EQ(ship.Direction, 1);
    EXPECT_EQ(ship.facingUpdates, 1);
    GameSystem->SetVariable(3, 12);
    // Map, X and Y are all taken from variable 3, so each is 12; the direction argument 4 has no
    // effect.
    Run({Cmd(10850, {0, 1, 3, 3, 3, 4})});
    EXPECT_EQ(ship.MapId, 12);
    EXPECT_EQ(ship.Direction, 1);
    // While the party rides it, the party is placed instead.
    InterpreterLinks.vehicleKind = [] { return 1; };
    // The kind counts from 1, so 1 stands for vehicle 0. The party moves to X 3 and the ship keeps
    // its 12.
    Run({Cmd(10850, {0, 0, 1, 3, 4, 0})});
    EXPECT_EQ(party->X, 3);
    EXPECT_EQ(ship.X, 12);
    // The map must not keep a pointer to the local ship.
    GameMap->Vehicles[0] = nullptr;
}

TEST_F(MapCommandTest, MoveRouteGoesToThePartyWhenItRidesThatVehicle) {
    TTestCharacter ship(0);
    GameMap->Vehicles[0] = &ship;
    // Step down, change graphic to "ab" index 2, step up.
    const std::vector<int32_t> route = {2, 34, 2, 'a', 'b', 2, 0};
    // 10002 addresses vehicle 0. The next values are the frequency, then repeat and skip, and the
    // route follows them.
    std::vector<int32_t> args = {10002, 3, 0, 1};
    args.insert(args.end(), route.begin(), route.end());
    Run({Cmd(11330, args)});
    ASSERT_TRUE(ship.RouteForced);
    // Seven numbers make three commands, because the graphic change takes the name's length, its
    // characters and the index along with its code.
    ASSERT_EQ(ship.Route.Count(), 3);
    EXPECT_EQ(ship.Route.Items(1).graphicFile, "ab");
    EXPECT_EQ(ship.Route.Items(1).graphicIndex, 2);
    EXPECT_TRUE(ship.Route.skip);
    EXPECT_FALSE(ship.Route.repeat);

    InterpreterLinks.vehicleKind = [] { return 1; };
    // The target is still 10002, but now the party rides that vehicle and gets the route.
    Run({Cmd(11330, {10002, 3, 1, 0, 1, 1})});
    EXPECT_TRUE(party->RouteForced);
    EXPECT_EQ(party->Route.Count(), 2);

    // Takes the forced route away from the party before it has been walked.
    Run({Cmd(11350)});
    EXPECT_FALSE(party->RouteForced);

    GameMap->Vehicles[0] = nullptr;
}

TEST_F(MapCommandTest, MoveRouteArgumentsAreTheBytesOfThePackedRouteBlock) {
    // Switch 200 on, then the sound "S" at volume 100, tempo 150, balance 50, then a step left.
    const std::vector<uint8_t> block = {32, 0x81, 0x48, 35, 1, 'S', 100, 0x81, 0x16, 50, 3};
    std::vector<int32_t> args = {10001, 3, 0, 0};
    args.insert(args.end(), block.begin(), block.end());
    Run({Cmd(11330, args)});
    ASSERT_TRUE(party->RouteForced);
    ASSERT_EQ(party->Route.Count(), 3);
    EXPECT_EQ(party->Route.Items(0).code, 32);
    EXPECT_EQ(party->Route.Items(0).switchId, 200);
    EXPECT_EQ(party->Route.Items(1).soundFile, "S");
    EXPECT_EQ(party->Route.Items(1).volume, 100);
    EXPECT_EQ(party->Route.Items(1).tempo, 150);
    EXPECT_EQ(party->Route.Items(1).balance, 50);
    EXPECT_EQ(party->Route.Items(2).code, 3);
    // Saved, the route is the same block.
    TMemoryStream saved;
    party->Route.SaveToStream(saved);
    TOrvMoveRoute back;
    // Saving leaves the position at the end of the stream, so it has to go back before the load.
    saved.SetPosition(0);
    back.LoadFromStream(saved);
    EXPECT_EQ(std::vector<uint8_t>(back.block.Data(), back.block.Data() + back.block.Size()), block);

    // Only the low byte of an argument belongs to the block.
    Run({Cmd(11330, {10001, 3, 0, 0, 0x100 + 12, -256 + 13})});
    ASSERT_EQ(party->Route.Count(), 2);
    EXPECT_EQ(party->Route.Items(0).code, 12);
    EXPECT_EQ(party->Route.Items(1).code, 13);
    // A block that ends inside a command is the stream's read error.
    EXPECT_THROW(Run({Cmd(11330, {10001, 3, 0, 0, 32, 0x81})}), EReadError);
}

TEST_F(MapCommandTest, EraseScreenOnABlackScreenOnlyClosesTheMessageWindow) {
    std::vector<int32_t> erased, shown;
    ScripterHooks.eraseScreen = [&](int32_t k) { erased.push_back(k); };
    ScripterHooks.showScreen = [&](int32_t k) { shown.push_back(k); };
    // An argument of -1 takes the transition from the settings, slot 1 for erasing and slot 2 for
    // showing. Any other value here, such as 7, is passed on as it is.
    GameSystem->SetTransition(1, 4);
    GameSystem->SetTransition(2, 5);
    Run({Cmd(11010, {-1}), Cmd(11020, {7})});
    EXPECT_EQ(erased, std::vector<int32_t>({4}));
    EXPECT_EQ(shown, std::vector<int32_t>({7}));
    display.Board()->SetBrightness(0);
    box.Open();
    box.Close();
    // At brightness 0 the erase hook is not called again, though the window is gone afterwards.
    // Showing is not held back and uses the 5 from slot 2.
    Run({Cmd(11010, {2}), Cmd(11020, {-1})});
    EXPECT_EQ(erased.size(), 1u);
    EXPECT_EQ(shown, std::vector<int32_t>({7, 5}));
    EXPECT_FALSE(box.IsVisible());
}

TEST_F(MapCommandTest, PanLockAndItsWait) {
    TOrvgParty pc;
    PartyCharacter = &pc;
    // 0 stops the view from following the party and 1 lets it follow again.
    Run({Cmd(11060, {0})});
    EXPECT_FALSE(pc.ViewFollows);
    Run({Cmd(11060, {1})});
    EXPECT_TRUE(pc.ViewFollows);
    // The pan's own frame count, not raised to 1.
    EXPECT_EQ(WaitAfter(Cmd(11060, {3, 0, 0, 4, 1})), 0);
    // The wait is the number of frames the scroll still has to run, so it depends on distance and
    // speed and not on a duration in tenths. With the last argument 0, the same pan does not wait.
    const int32_t wait = WaitAfter(Cmd(11060, {2, 1, 3, 4, 1}));
    EXPECT_GT(wait, 1);
    EXPECT_EQ(wait, pc.GetScrollFramesLeft());
    EXPECT_EQ(WaitAfter(Cmd(11060, {2, 1, 3, 4, 0})), 0);
    // The global points to the local party and is cleared before that goes.
    PartyCharacter = nullptr;
}

TEST_F(MapCommandTest, QueriesOfTheMapAndMissingTargets) {
    TTestCharacter& ev = AddMapEvent({});
    ev.MoveTo(0, 4, 5);
    // The last argument is the variable for the result. A tile without an event stores 0.
    Run({Cmd(10920, {0, 4, 5, 3}), Cmd(10920, {0, 0, 0, 4})});
    EXPECT_EQ(Var(3), ev.id);
    EXPECT_EQ(Var(4), 0);
    // Event 99 does not exist, and all three commands raise instead of passing it over.
    EXPECT_THROW(Run({Cmd(10860, {99, 0, 1, 1})}), Exception);
    EXPECT_THROW(Run({Cmd(11210, {99, 10001, 0, 0})}), Exception);
    EXPECT_THROW(Run({Cmd(11710, {99})}), Exception);

    // The animation on the own event names the event; the wait is two frames an animation frame.
    TOrvAnimationItem& anim = *DbAnimations->GetOrCreate(2);
    Start({Cmd(11210, {2, 10005, 1, 0})}, ev.id);
    interp.ExecuteCommand();
    EXPECT_EQ(GameScreen->AnimationTargetId, ev.id);
    EXPECT_EQ(interp.waitCounter, 2 * anim.FrameCount());
}

TEST_F(MapCommandTest, HeroTransparencyAndEncounterSteps) {
    // The argument works the opposite way to the field: 0 hides the party and 1 shows it.
    Run({Cmd(11310, {0}), Cmd(11740, {42})});
    EXPECT_TRUE(party->Hidden);
    EXPECT_EQ(GameMap->GetEncounterSteps(), 42);
    Run({Cmd(11310, {1})});
    EXPECT_FALSE(party->Hidden);
}
