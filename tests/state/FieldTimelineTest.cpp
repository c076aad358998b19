// Frame-by-frame timelines of routes, page movement, the view and the panorama on the field, worked
// out across the character, route, event, party and panorama rules together.
#include "tests/state/MapCharsFixture.h"

#include <vector>

#include "database/OD_MonGroup.h"
#include "state/OGD_Panorama.h"

namespace {

class FieldTimeline : public MapCharsTest {
  protected:
    void Walk(int vk) {
        FrameHolding({vk});
        Hold({});
        while (P().StepLeft > 0)
            Frame();
    }
};

// Frames from the start of a forced route of the party until it has ended.
TEST_F(FieldTimeline, ForcedRoutesEndOnTheFrameTheirLastCommandCompletes) {
    struct Case {
        std::vector<int32_t> codes;
        int32_t frequency, speed, frames, x;
    };
    const Case cases[] = {
        // Speed 4 steps take 8 frames; frequency 8 adds no pause between them, 7 adds 4.
        {{1, 1}, 8, 4, 16, 7},
        {{1, 1}, 7, 4, 20, 7},
        // A wait at frequency 3 stands 64 / 2 + 20 frames after the frame that ran it.
        {{23}, 3, 4, 53, 5},
        {{1, 23}, 8, 6, 23, 6},
        // Each turn at frequency 1 stands 128 frames.
        {{12, 13}, 1, 4, 257, 5},
        // Jumps: 24 a frame at speed 4 lands in the 11th frame, 32 at speed 5 in the 8th.
        {{24, 1, 1, 25}, 8, 4, 11, 7},
        {{24, 16, 25}, 8, 5, 8, 5},
    };
    for (const Case& c : cases) {
        P().X = 5;
        P().Y = 5;
        P().StepLeft = 0;
        P().Speed = c.speed;
        TOrvMoveRoute r;
        for (int32_t code : c.codes)
            r.Add(code);
        r.Encode();
        P().StartMoveRoute(r.block.Data(), r.block.Size(), c.frequency, false, false);
        int frames = 0;
        while (P().RouteForced && frames < 1000) {
            Frame();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.codes.size() << " commands, frequency " << c.frequency;
        EXPECT_EQ(P().X, c.x) << c.codes.size() << " commands, frequency " << c.frequency;
        EXPECT_EQ(P().StepLeft, 0);
    }
}

// A page route of right and left at frequency 7: half a stop limit before the first step, then four
// frames after each 8-frame step.
TEST_F(FieldTimeline, PageRouteStepsOnItsFrequency) {
    TOrvgEventItem& e = MakeEvent(5, 3, [](TOrvEventItem&, TOrvEventPageItem& page) {
        page.moveType = 6;
        page.moveFrequency = 7;
        page.moveSpeed = 4;
        page.layer = 1;
        page.route.Add(1);
        page.route.Add(3);
        page.route.repeat = true;
        page.route.Encode();
    });
    std::vector<int32_t> starts;
    int32_t x = e.X;
    for (int frame = 1; frame <= 60; ++frame) {
        Frame();
        if (e.X != x) starts.push_back(frame);
        x = e.X;
    }
    EXPECT_EQ(starts, (std::vector<int32_t>{3, 15, 27, 39, 51}));
    EXPECT_EQ(e.X, 6);
}

// Walking right from the view's centre on a 40- and an 80-tile map: the view follows 32 units a frame,
// a scrolling panorama moves by the same units of 1/32 pixel and a non-scrolling 640-pixel one in
// proportion to the map's range.
TEST_F(FieldTimeline, ViewAndPanoramaFollowTheWalk) {
    WritePicture("Panorama", "Wide", 640, 16);
    GamePanorama = new TOrvgPanorama;
    struct Case {
        int32_t mapWidth;
        bool hScroll;
        int32_t offsetAfterStep;
    };
    const Case cases[] = {{40, true, 256}, {40, false, 512}, {80, false, 320 * 256 * 2 / 960}};
    for (const Case& c : cases) {
        Resize(c.mapWidth, 15);
        P().X = 9;
        P().Y = 7;
        GameMap->SetScrollX(0);
        GamePanorama->Setup("Wide", true, c.hScroll, false, false, false, false, false, false, true, 0, 0,
                            c.mapWidth, 15);
        GamePanorama->LoadGraphic();
        GamePanorama->SetMapScroll(0, 0);
        std::vector<int32_t> scroll;
        FrameHolding({vk::Right});
        scroll.push_back(GameMap->ScrollX);
        Hold({});
        while (P().StepLeft > 0) {
            Frame();
            scroll.push_back(GameMap->ScrollX);
        }
        EXPECT_EQ(scroll, (std::vector<int32_t>{32, 64, 96, 128, 160, 192, 224, 256})) << c.mapWidth;
        EXPECT_EQ(P().GetScreenX(), 9 * 16 + 8) << "the party stays where it was on the screen";
        EXPECT_EQ(GamePanorama->OffsetX, c.offsetAfterStep) << c.mapWidth << " " << c.hScroll;
    }
    delete GamePanorama;
    GamePanorama = nullptr;
}

// The view follows a jump by the jump's progress; the frame that ends it is scrolled as a step in the
// move direction, so a jump whose progress divides 256 unevenly or lands on its last frame with the
// view still behind leaves the view that far behind the party.
TEST_F(FieldTimeline, ViewFollowsAJumpUntilItsLastFrame) {
    struct Case {
        int32_t speed, scrollAfter;
    };
    // Speed 5: 7 frames of 2 x 32, then one step frame of 32; speed 4: 10 of 2 x 24, then 24.
    const Case cases[] = {{5, 7 * 64 + 32}, {4, 10 * 48 + 24}, {6, 3 * 128 + 64}};
    for (const Case& c : cases) {
        Resize(60, 15);
        P().X = 9;
        P().Y = 7;
        P().Direction = P().Facing = 1;
        P().Speed = c.speed;
        GameMap->SetScrollX(0);
        P().Jump(11, 7);
        while (P().StepLeft > 0)
            Frame();
        EXPECT_EQ(GameMap->ScrollX, c.scrollAfter) << "speed " << c.speed;
    }
}

// Walking left from column 0 of a 30-column looping map: the view wraps with the party, which keeps its
// place on the screen, and the step enters column 29 through its right side.
TEST_F(FieldTimeline, WalkAcrossTheSeamOfALoopingMap) {
    Resize(30, 15);
    SetLooping(2);
    P().X = 0;
    P().Y = 7;
    GameMap->SetScrollX(-2304);
    EXPECT_EQ(GameMap->ScrollX, 30 * 256 - 2304);
    EXPECT_EQ(P().GetScreenX(), 152);
    SetLower(29, 7, 1, 0x0B); // no right side
    FrameHolding({vk::Left});
    EXPECT_EQ(P().X, 0) << "blocked on entering the far column";
    SetLower(29, 7, 1, 0x0F);
    Walk(vk::Left);
    EXPECT_EQ(P().X, 29);
    EXPECT_EQ(GameMap->ScrollX, 29 * 256 - 2304);
    EXPECT_EQ(P().GetScreenX(), 152);
    P().X = 9;
    GameMap->SetScrollX(0);
    Walk(vk::Left);
    EXPECT_EQ(P().X, 8);
    EXPECT_EQ(GameMap->ScrollX, 30 * 256 - 256) << "the view crosses the seam as well";
    EXPECT_EQ(P().GetScreenX(), 152);
}

// A sprite flash of strength 10 over 4 frames gives the sheet 8, 5, 2 and 0: the halves 7.5 and 2.5
// round to even.
TEST_F(FieldTimeline, SpriteFlashReachesTheSheetRoundedToEven) {
    WritePicture("CharSet", "Hero", 288, 256);
    TSorvikBoard board;
    board.SetSize(320, 240);
    P().GraphicName = "Hero";
    P().StartFlash(31, 16, 0, 10, 4);
    std::vector<int32_t> strengths;
    for (int i = 0; i < 4; ++i) {
        Frame();
        P().Draw(board);
        const TSorvikSheet* sheet = CharGraphic().GetSheet(CharGraphic().IndexOf("Hero"));
        ASSERT_NE(sheet, nullptr);
        strengths.push_back(sheet->FirstControl.FlashStrength());
    }
    EXPECT_EQ(strengths, (std::vector<int32_t>{8, 5, 2, 0}));
}

// A pan of 2 tiles right at speed 4 takes 16 frames; walking then keeps the panned place on the screen,
// and returning pans back as fast. At the map's left edge a pan to the left moves nothing and stays due.
TEST_F(FieldTimeline, PannedViewFollowsTheWalkAtItsPannedPlace) {
    Resize(60, 15);
    P().X = 20;
    P().Y = 7;
    GameMap->SetScrollX(20 * 256 - 2304);
    P().ScrollBy(1, 2, 4);
    EXPECT_EQ(P().GetScrollFramesLeft(), 16);
    int frames = 0;
    while (P().GetScrollFramesLeft() > 0 && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(P().GetScreenX(), 9 * 16 + 8 - 32);
    Walk(vk::Right);
    EXPECT_EQ(GameMap->ScrollX, 21 * 256 - 2304 + 512);
    EXPECT_EQ(P().GetScreenX(), 9 * 16 + 8 - 32);
    P().ResetScroll(4);
    Frames(16);
    EXPECT_EQ(P().GetScrollFramesLeft(), 0);
    EXPECT_EQ(P().GetScreenX(), 9 * 16 + 8);

    P().X = 2;
    GameMap->SetScrollX(0);
    P().ScrollBy(3, 2, 4);
    Frames(20);
    EXPECT_EQ(GameMap->ScrollX, 0);
    EXPECT_EQ(P().GetScrollFramesLeft(), 16);
}

// A battle rolled on a step starts on the first standing frame after it, unless the step lands on an event
// that its touch starts: that start drops the roll.
TEST_F(FieldTimeline, TouchAtTheStepsEndDropsTheEncounterRolledOnIt) {
    static std::vector<int32_t> battleFrames;
    static int frame = 0;
    battleFrames.clear();
    PartyLinks.startBattle = [](const TOrvgEncounterBattle&) { battleFrames.push_back(frame); };
    DbMonsterGroups->GetOrCreate(1);
    MapTree->Items(0).encounters.GetOrCreate(1)->monsterGroupId = 1;
    MapTree->Items(0).encounterSteps = 1;
    DbTerrains->ById(1).encounterRate = 200; // a chance of 1000 in 1000 on every step
    for (bool touch : {false, true}) {
        battleFrames.clear();
        P().X = 5;
        P().Y = 5;
        if (touch) MakeEvent(6, 5, 1, 0);
        frame = 1;
        FrameHolding({vk::Right});
        Hold({});
        while (++frame <= 12)
            Frame();
        if (touch) {
            EXPECT_TRUE(battleFrames.empty());
            EXPECT_TRUE(GameMap->Events.Items(0)->AsEventItem()->StartPending);
        } else {
            // The step ends in frame 8; frame 9 finds the troop.
            EXPECT_EQ(battleFrames, std::vector<int32_t>{9});
        }
        EXPECT_FALSE(P().EncounterPending);
    }
}

} // namespace
