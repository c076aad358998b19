/*
 * Exercises a list of forty pictures that are shown, moved, updated once per frame, scrolled,
 * drawn and saved. Show sets a picture's current values, MoveTo sets targets and a frame count,
 * and each Update closes part of the gap and advances the effect. Draw then turns the current
 * values into the opacity and placement of an upper and a lower sheet. Most tests check the
 * numbers after Update; the drawing tests read pixels from a 320 x 240 board.
 */
#include <cmath>
#include <vector>

#include "state/OGD_Picture.h"
#include "state/OGD_Screen.h"
#include "tests/state/StateFixture.h"

namespace {

// Gives each test a fresh picture list and a small card image on disk, which Show finds by the
// name "card".
class Pictures : public StateTest {
  protected:
    void SetUp() override {
        StateTest::SetUp();
        pictures = std::make_unique<TOrvgPicture>();
        // 20 x 10, index 0 nowhere, so every drawn pixel is lit.
        WritePicture("Picture", "card.png", 20, 10, [](int32_t x, int32_t y) { return 1 + (x + y) % 5; });
    }
    void TearDown() override {
        // Frees the pictures while the base fixture's environment still exists.
        pictures.reset();
        StateTest::TearDown();
    }
    // Ids run from 1 to 40. Others give a null pointer, which must not be dereferenced here.
    TOrvgPictureItem& Pic(int32_t id) { return *pictures->GetPicture(id); }
    // Full size, opaque, neutral tone and no effect, so a test sees nothing but the values it
    // changes itself.
    void ShowPlain(TOrvgPictureItem& p, double x, double y, bool scrolls = false) {
        p.Show("card", x, y, scrolls, 100, 0, 0, false, 100, 100, 100, 100, 0, 0);
    }
    // Shown at the origin rotating at power 8, then updated the given number of frames.
    TOrvgPictureItem& Spinning(int32_t id, int frames) {
        TOrvgPictureItem& p = Pic(id);
        p.Show("card", 0, 0, false, 100, 0, 0, false, 100, 100, 100, 100, TOrvgPictureItem::efRotation, 8);
        for (int i = 0; i < frames; ++i)
            p.Update();
        return p;
    }
    std::unique_ptr<TOrvgPicture> pictures;
};

TEST_F(Pictures, FortySlotsAndEveryChunkSurvivesSaveAndLoad) {
    ASSERT_EQ(pictures->Count(), 40);
    EXPECT_EQ(pictures->GetPicture(0), nullptr);
    EXPECT_EQ(pictures->GetPicture(41), nullptr);

    TOrvgPictureItem& p = Pic(7);
    // The values differ from the defaults, so a field left out of the save would come back
    // changed.
    p.Show("card", 10.5, 20.25, true, 150, 10, 20, true, 90, 80, 70, 60, TOrvgPictureItem::efRotation, 3);
    p.MoveTo(30, 40, 50, 60, 70, 11, 12, 13, 14, TOrvgPictureItem::efRotation, 9, 25);
    // One update leaves values between start and target and 24 of the 25 frames, so the save is
    // taken in the middle of a move.
    p.Update();
    p.BaseX = 1.25;
    p.BaseY = 2.25;
    p.WavePhase = 24;
    std::vector<uint8_t> bytes = Saved(*pictures);

    TOrvgPicture copy;
    Load(copy, bytes);
    EXPECT_EQ(Saved(copy), bytes);
    TOrvgPictureItem& q = *copy.GetPicture(7);
    EXPECT_EQ(q.PictureName, "card");
    EXPECT_EQ(q.BaseX, 1.25);
    EXPECT_EQ(q.PicY, p.PicY);
    EXPECT_TRUE(q.ScrollsWithMap);
    EXPECT_EQ(q.Zoom, p.Zoom);
    EXPECT_EQ(q.TopTransparency, p.TopTransparency);
    EXPECT_EQ(q.BottomTransparency, p.BottomTransparency);
    EXPECT_TRUE(q.UseTransparentColor);
    EXPECT_EQ(q.PicGray, p.PicGray);
    EXPECT_EQ(q.Effect, TOrvgPictureItem::efRotation);
    EXPECT_EQ(q.EffectPower, p.EffectPower);
    EXPECT_EQ(q.TargetX, p.TargetX);
    EXPECT_EQ(q.TargetZoom, 50);
    EXPECT_EQ(q.TargetBottomTransparency, 70);
    EXPECT_EQ(q.TargetGray, 14);
    EXPECT_EQ(q.TargetEffectPower, 9);
    EXPECT_EQ(q.MoveFrames, 24);
    EXPECT_EQ(q.Angle, p.Angle);
    EXPECT_EQ(q.WavePhase, 24);
    // Loading reads the picture again.
    EXPECT_EQ(q.TopSheet().Width(), 20);

    // A lone terminator is a record without chunks: zoom and tones must come out as 100 rather
    // than 0, and no picture is loaded.
    TOrvgPictureItem blank(1);
    Load(blank, {0});
    EXPECT_EQ(blank.Zoom, 100);
    EXPECT_EQ(blank.TargetRed, 100);
    EXPECT_EQ(blank.PicBlue, 100);
    EXPECT_EQ(blank.TopSheet().Width(), 0);
}

// Worked bytes of the save list: only what differs from Clear is written, doubles as 8 little-endian
// bytes; the 40 items follow their count, the empty ones as a bare terminator.
TEST_F(Pictures, AShownPictureSavesOnlyWhatDiffersFromClear) {
    Pic(1).Show("card", 160, 120, false, 100, 0, 0, false, 100, 100, 100, 100, 0, 0);
    // The two high bytes come last: 160 is 0x4064000000000000 and 120 is 0x405E000000000000 as
    // doubles.
    const std::vector<uint8_t> x160 = {0, 0, 0, 0, 0, 0, 0x64, 0x40}, y120 = {0, 0, 0, 0, 0, 0, 0x5E, 0x40};
    std::vector<uint8_t> expected = {40, 1, 1, 4, 'c', 'a', 'r', 'd'};
    // BaseX, BaseY, PicX, PicY, TargetX, TargetY.
    for (const uint8_t chunk : {2, 3, 4, 5, 31, 32}) {
        expected.push_back(chunk);
        expected.push_back(8);
        const bool isX = chunk == 2 || chunk == 4 || chunk == 31;
        expected.insert(expected.end(), (isX ? x160 : y120).begin(), (isX ? x160 : y120).end());
    }
    expected.push_back(0);
    for (uint8_t id = 2; id <= 40; ++id) {
        expected.push_back(id);
        expected.push_back(0);
    }
    EXPECT_EQ(Saved(*pictures), expected);
}

TEST_F(Pictures, ASaveWithStrangeSlotsStillGivesSlotsOneToForty) {
    // Items 0, 3, 41 and 100000 only.
    TMemoryStream s;
    WritePackedInt(s, 4);
    // Ids 0, 41 and 100000 lie outside the slots and must be dropped, while the slots absent from
    // the data have to be created. PicX carries the id as a marker, so slot 3 proves that its data
    // was kept.
    for (int32_t id : {0, 3, 41, 100000}) {
        WritePackedInt(s, id);
        TOrvgPictureItem item(id);
        item.PicX = id;
        item.SaveToStream(s);
    }
    Load(*pictures, s.TakeBytes());
    ASSERT_EQ(pictures->Count(), 40);
    for (int32_t id = 1; id <= 40; ++id)
        EXPECT_EQ(pictures->Items(id - 1)->id, id);
    EXPECT_EQ(Pic(3).PicX, 3);
    EXPECT_EQ(Pic(4).PicX, 0);
}

TEST_F(Pictures, MovesCloseTheGapLinearlyAndLandOnTheTarget) {
    TOrvgPictureItem& p = Pic(1);
    ShowPlain(p, 0, 0);
    // With a single frame left, the whole gap is closed in one update.
    p.MoveTo(60, -30, 200, 50, 40, 0, 50, 150, 200, 0, 0, 1);
    p.Update();
    EXPECT_EQ(p.PicX, 60);
    EXPECT_EQ(p.PicY, -30);
    EXPECT_EQ(p.Zoom, 200);
    EXPECT_EQ(p.TopTransparency, 50);
    EXPECT_EQ(p.PicGray, 200);

    // From (60, -30) to (0, 30) in 30 frames is 2 pixels a frame on each axis, so 15 updates reach
    // (30, 0) and zoom 150. The halfway checks allow for rounding; the end must be exact.
    p.MoveTo(0, 30, 100, 0, 0, 100, 100, 100, 100, 0, 0, 30);
    for (int i = 1; i <= 15; ++i)
        p.Update();
    EXPECT_NEAR(p.PicX, 30, 1e-9);
    EXPECT_NEAR(p.PicY, 0, 1e-9);
    EXPECT_NEAR(p.Zoom, 150, 1e-9);
    for (int i = 16; i <= 30; ++i)
        p.Update();
    EXPECT_EQ(p.PicX, 0);
    EXPECT_EQ(p.PicY, 30);
    EXPECT_EQ(p.PicRed, 100);

    // A negative count from data moves straight to the target.
    p.TargetX = 5;
    p.MoveFrames = -9;
    p.Update();
    EXPECT_EQ(p.PicX, 5);
}

TEST_F(Pictures, RotationWindsDownUprightAndWavesFadeOut) {
    // Power 8 adds 8 units per update, so five updates give 40 of the 256 units in a circle.
    TOrvgPictureItem& p = Spinning(2, 5);
    EXPECT_EQ(p.Angle, 40);
    p.MoveTo(0, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0, 60);
    EXPECT_EQ(p.Effect, TOrvgPictureItem::efNone);
    bool turned = false;
    // From 40, the first full turn comes at update 27 with 33 frames left, more than the 32 a turn
    // takes, so it goes on. The next comes at update 59 and stops at 0. An angle above 200 on the
    // way shows that it was not simply reset.
    for (int i = 0; i < 60; ++i) {
        p.Update();
        turned = turned || p.Angle > 200;
    }
    EXPECT_TRUE(turned);
    EXPECT_EQ(p.Angle, 0);
    p.Update();
    EXPECT_EQ(p.Angle, 0);

    // A rotation slowed below one unit a frame stops at once where it stands.
    TOrvgPictureItem& slow = Pic(3);
    slow.Show("card", 0, 0, false, 100, 0, 0, false, 100, 100, 100, 100, TOrvgPictureItem::efRotation, 1);
    for (int i = 0; i < 7; ++i)
        slow.Update();
    // The power falls from 1 to 0.5 before it is added, so the angle goes from 7 to 7.5.
    slow.MoveTo(0, 0, 100, 0, 0, 100, 100, 100, 100, TOrvgPictureItem::efRotation, 0, 2);
    slow.Update();
    EXPECT_EQ(slow.EffectPower, 0.5);
    EXPECT_EQ(slow.Angle, 7.5);
    slow.MoveTo(0, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0, 60);
    for (int i = 0; i < 10; ++i)
        slow.Update();
    EXPECT_EQ(slow.Angle, 7.5);

    TOrvgPictureItem& wave = Pic(4);
    wave.Show("card", 0, 0, false, 100, 0, 0, false, 100, 100, 100, 100, TOrvgPictureItem::efWave, 6);
    // A wave keeps its effect while the power sinks from 6 to 0, unlike a rotation, whose effect
    // is cleared at once. The phase still gains 8 per update, 96 after twelve.
    wave.MoveTo(0, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0, 12);
    for (int i = 0; i < 6; ++i)
        wave.Update();
    EXPECT_NEAR(wave.EffectPower, 3, 1e-9);
    for (int i = 0; i < 6; ++i)
        wave.Update();
    EXPECT_EQ(wave.Effect, TOrvgPictureItem::efWave);
    EXPECT_EQ(wave.EffectPower, 0);
    EXPECT_EQ(wave.WavePhase, 96);

    // A new effect takes its power at once.
    wave.MoveTo(0, 0, 100, 0, 0, 100, 100, 100, 100, TOrvgPictureItem::efRotation, 5, 10);
    EXPECT_EQ(wave.Effect, TOrvgPictureItem::efRotation);
    EXPECT_EQ(wave.EffectPower, 5);
}

// Power 8 turns once in 32 frames. Moved with effect 0 over 60 frames from 80/256: the full turn at the
// 22nd update (38 frames left, more than a turn) goes on, the one at the 54th (6 left) stops upright.
TEST_F(Pictures, RotationSwitchedOffStopsAtTheFirstFullTurnWithinTheLastTurn) {
    TOrvgPictureItem& p = Spinning(6, 10);
    ASSERT_EQ(p.Angle, 80);
    p.MoveTo(0, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0, 60);
    // The starting angle takes index 0, so angles[i] is the angle after i updates.
    std::vector<double> angles(1, p.Angle);
    for (int i = 1; i <= 70; ++i) {
        p.Update();
        angles.push_back(p.Angle);
    }
    EXPECT_EQ(angles[21], 248);
    // 256 itself is kept for a frame; the wrap comes with the next step, which gives 8.
    EXPECT_EQ(angles[22], 256);
    EXPECT_EQ(angles[23], 8);
    EXPECT_EQ(angles[53], 248);
    for (int i = 54; i <= 70; ++i)
        EXPECT_EQ(angles[static_cast<size_t>(i)], 0) << i;
}

TEST_F(Pictures, ScrollingPicturesFollowTheMapAndKeepTheirRemainingPath) {
    TOrvgPictureItem& fixed = Pic(1);
    TOrvgPictureItem& moving = Pic(2);
    ShowPlain(fixed, 100, 100);
    ShowPlain(moving, 100, 100, true);
    // Scroll distances count 16 units to a pixel: 256 moves the picture up by 16 and 8 moves it
    // left by half a pixel. Base, current and target values shift together, or a running move
    // would bend.
    pictures->ScrollDown(256);
    pictures->ScrollRight(8);
    EXPECT_EQ(fixed.PicY, 100);
    EXPECT_EQ(moving.PicY, 84);
    EXPECT_EQ(moving.BaseY, 84);
    EXPECT_EQ(moving.TargetY, 84);
    EXPECT_EQ(moving.PicX, 99.5);
    pictures->ScrollUp(256);
    pictures->ScrollLeft(8);
    EXPECT_EQ(moving.PicY, 100);
    EXPECT_EQ(moving.PicX, 100);

    moving.MoveTo(200, 100, 100, 0, 0, 100, 100, 100, 100, 0, 0, 10);
    for (int i = 0; i < 5; ++i)
        moving.Update();
    EXPECT_NEAR(moving.PicX, 150, 1e-9);
    // The scrolling picture stands at 150, still 50 short of its old target, and the new target 0
    // becomes 50. The fixed picture below takes its 0 literally.
    moving.MoveTo(0, 100, 100, 0, 0, 100, 100, 100, 100, 0, 0, 10);
    EXPECT_NEAR(moving.TargetX, 50, 1e-9);
    EXPECT_NEAR(moving.BaseX, 150, 1e-9);
    fixed.MoveTo(200, 100, 100, 0, 0, 100, 100, 100, 100, 0, 0, 10);
    fixed.Update();
    fixed.MoveTo(0, 100, 100, 0, 0, 100, 100, 100, 100, 0, 0, 10);
    EXPECT_EQ(fixed.TargetX, 0);
}

TEST_F(Pictures, TransparentColourSplitsTheHalves) {
    TOrvgPictureItem& p = Pic(5);
    // The card is ten rows high, so rows 0 to 4 belong to the top sheet and 5 to 9 to the bottom
    // one. Each sheet keeps the full height and holds index 0 in the other half.
    p.Show("card", 160, 120, false, 100, 0, 100, true, 100, 100, 100, 100, 0, 0);
    TSorvikSheet& top = p.TopSheet();
    TSorvikSheet& bottom = p.BottomSheet();
    EXPECT_TRUE(top.Transparent);
    EXPECT_NE(top.GetScanLine(4)[0], 0);
    EXPECT_EQ(top.GetScanLine(5)[0], 0);
    EXPECT_EQ(bottom.GetScanLine(4)[0], 0);
    EXPECT_NE(bottom.GetScanLine(5)[0], 0);

    TSorvikBoard board;
    board.SetSize(320, 240);
    p.Draw(board);
    // Centred on (160, 120): rows 115-119 shown, rows 120-124 (the lower half, opacity 0) not.
    EXPECT_NE(board.Pixel(160, 117), 0);
    EXPECT_EQ(board.Pixel(160, 122), 0);

    board.Clear();
    // Changing the field is enough, because Draw works out the opacity from it each time.
    p.BottomTransparency = 0;
    p.Draw(board);
    EXPECT_NE(board.Pixel(160, 122), 0);

    p.ErasePicture();
    board.Clear();
    p.Draw(board);
    EXPECT_EQ(board.Pixel(160, 117), 0);
    EXPECT_EQ(p.PictureName, "");

    EXPECT_ANY_THROW(p.Show("missing", 0, 0, false, 100, 0, 0, false, 100, 100, 100, 100, 0, 0));
}

TEST_F(Pictures, DrawUsesTheScreensShakeAndFlash) {
    TOrvgScreen screen;
    // Points the global at a local object, so it must be null again before this function returns.
    GameScreen = &screen;
    TOrvgPictureItem& p = Pic(1);
    ShowPlain(p, 100, 100);
    // The card is 20 wide and centred on 100, so a shake of 50 moves it clear of column 100. The
    // flash at strength 32 replaces its colours with full red, 0xF800 in 5-6-5 bits.
    screen.ShakeX = 50;
    screen.StartFlash(31, 0, 0, 32, 10, 0);
    TSorvikBoard board;
    board.SetSize(320, 240);
    pictures->DrawAll(board);
    EXPECT_EQ(board.Pixel(100, 100), 0);
    EXPECT_EQ(board.Pixel(150, 100), 0xF800);
    EXPECT_EQ(p.TopSheet().SecondControl.FlashStrength(), 32);

    // Effects beyond the known ones draw nothing; a huge angle from data stays safe.
    board.Clear();
    p.Effect = 7;
    pictures->DrawAll(board);
    EXPECT_EQ(board.Pixel(150, 100), 0);
    p.Effect = TOrvgPictureItem::efRotation;
    // 1e30 fits no integer type, so the angle must be reduced before it is converted. No pixel is
    // checked; the call just has to return.
    p.Angle = 1e30;
    p.Zoom = 100;
    pictures->DrawAll(board);
    GameScreen = nullptr;

    // Clearing empties the slots but keeps the items, so the reference p stays valid.
    pictures->ClearAll();
    EXPECT_EQ(p.TopSheet().Width(), 0);
}

// Each half's opacity is 255 - transparency * 255 / 100 rounded to nearest, ties to even (the bottom
// half here at 100 less the top's transparency).
TEST_F(Pictures, HalfOpacitiesRoundTheirTransparency) {
    TOrvgPictureItem& p = Pic(1);
    ShowPlain(p, 100, 100);
    TSorvikBoard board;
    board.SetSize(320, 240);
    // Rounding comes after the subtraction: at 10 the halves are 229.5 and 25.5, giving 230 and
    // 26, which add up to 256. At 30 they are 178.5 and 76.5, giving 178 and 76, a sum of 254.
    const struct {
        double transparency;
        int32_t top, bottom;
    } cases[] = {{0, 255, 0}, {10, 230, 26}, {30, 178, 76}, {50, 128, 128}, {99.9, 0, 255}, {100, 0, 255}};
    for (const auto& c : cases) {
        p.TopTransparency = c.transparency;
        p.BottomTransparency = 100 - c.transparency;
        // The sheets receive their opacity during Draw, so it has to run before the checks.
        p.Draw(board);
        EXPECT_EQ(p.TopSheet().Opacity, c.top) << c.transparency;
        EXPECT_EQ(p.BottomSheet().Opacity, c.bottom) << c.transparency;
    }
}

} // namespace
