/*
 * Draws database animations on a 320 by 240 board and compares the result with pixels computed in
 * the test. SetAnimation takes the animation, a mirror setting and a switch that drops the
 * timings; the flash, shake and sound queries and DrawFrame then work on that animation. Sheets
 * are written to a temporary game folder with hashed pixel indices, so a wrong cell, offset or
 * flip shows up as a mismatch in CellIs. Expected colours come from Colors, which runs the test
 * palette through the same two colour controls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "database/OD_Animation.h"
#include "database/StreamUtils.h"
#include "engine/GR_Animation.h"
#include "engine/HelperUtils.h"
#include "tests/support/PictureTestUtil.h"
#include "tests/support/writer/ImageWriter.h"

namespace {

using namespace pictest;

// TouchedPixels counts what differs from this colour, so a pixel drawn in exactly this value would
// count as untouched.
constexpr uint16_t kBackground = 0x1234;
// The centre of the board, which leaves room for a cell enlarged to 192 pixels.
constexpr int32_t kAnchorX = 160, kAnchorY = 120;
using TPalette = std::array<uint16_t, 256>;

// Five by five cells; pixel (10, 10) of every cell is index 0.
writer::TIndexedImage CellSheet(int32_t cell) {
    // A cell of 96 gives a 480 pixel sheet and one of 128 a 640 pixel sheet; the tests tell by the
    // width which file was loaded.
    writer::TIndexedImage img = HashImage(5 * cell, 5 * cell);
    for (int32_t y = 0; y < img.height; ++y)
        for (int32_t x = 0; x < img.width; ++x)
            if (x % cell == 10 && y % cell == 10) img.pixels[static_cast<size_t>(y * img.width + x)] = 0;
    return img;
}

// The defaults match a cell whose tone fields were left alone.
struct TTone {
    int32_t red = 100, green = 100, blue = 100, saturation = 100;
};

// The colours of the test palette under a cell tone, a flash on the first control and one on the second.
TPalette Colors(TTone tone = {}, TAnimationFlash first = {}, TAnimationFlash second = {}) {
    // The expected palette is made with the real sheet class, so these tests check which tone and
    // flash values reach which control, not the colour arithmetic itself.
    TSorvikSheet ref;
    for (int i = 0; i < 256; ++i) {
        const writer::TRgb c = PaletteColor(i);
        ref.SetPaletteEntry(i, c.r, c.g, c.b);
    }
    // The cell's tone and the frame's screen flash share the first control; the extra tint goes to
    // the second, so both can be active at once.
    ref.FirstControl.SetTone(tone.red, tone.green, tone.blue, tone.saturation, first.red, first.green,
                             first.blue, first.strength, false);
    ref.SecondControl.SetFlash(second.red, second.green, second.blue, second.strength, false);
    // The controls take effect in the 16-bit palette through this call, so it has to come before
    // the copy.
    ref.UpdatePalette();
    TPalette p;
    std::copy(ref.Rgb565Palette(), ref.Rgb565Palette() + 256, p.begin());
    return p;
}

// A new animation already has 20 frames, so tests can fill frames 0 to 19 without adding any. The
// returned reference lets a test change further fields later.
TOrvAnimationCellItem& AddCell(TOrvAnimationItem& anim, int frame, int32_t index, int32_t x, int32_t y) {
    TOrvAnimationCellItem& cell = *anim.frames.Items(frame)->cells.Add();
    cell.cellIndex = index;
    cell.x = x;
    cell.y = y;
    return cell;
}

// The three flash channels differ, so swapped channels would show. Timing frames count from one
// while the drawing and query calls count from zero: frame 3 here is frame 2 there.
TOrvAnimationTimingItem& AddTiming(TOrvAnimationItem& anim, int32_t frame, uint8_t flash, int32_t strength,
                                   uint16_t shake = 0) {
    TOrvAnimationTimingItem& t = *anim.timings.Add();
    t.frame = frame;
    t.flash = flash;
    t.flashRed = 5;
    t.flashGreen = 6;
    t.flashBlue = 7;
    t.flashStrength = strength;
    t.shake = shake;
    return t;
}

class AnimationRenderer : public TGameFolderTest {
  protected:
    AnimationRenderer() : TGameFolderTest("animation-renderer") {}
    void SetUp() override {
        // The base class has to set up the game folder before sheets can be written into it.
        TGameFolderTest::SetUp();
        WriteSheet("Battle", "burst", 96);
        // Cells of 128 pixels have a folder of their own, which is used when largeCells is set.
        WriteSheet("Battle2", "big", 128);
        anim.fileName = "burst";
        board.SetSize(320, 240);
        ResetBoard();
    }
    void WriteSheet(const std::string& sub, const std::string& name, int32_t cell) {
        WriteBmp(sub, name, CellSheet(cell));
    }
    void ResetBoard() { FillBoard(board, kBackground); }
    size_t TouchedPixels() const { return PixelsOtherThan(board, kBackground); }

    // The board's size x size area at (left, top) shows cell `index` of an s-pixel sheet, scaled to the
    // area, mirrored or not, in these colours at this opacity; index 0 leaves the board. Only the first
    // `columns` columns are checked when given.
    ::testing::AssertionResult CellIs(int32_t left, int32_t top, int32_t size, int32_t index, int32_t s,
                                      bool mirrored, const TPalette& colors, int32_t opacity = 255,
                                      int32_t columns = 0) const {
        for (int32_t j = 0; j < size; ++j) {
            for (int32_t i = 0; i < (columns ? columns : size); ++i) {
                // Maps a board pixel back to the unscaled cell, rounding down. At size 192, column
                // 5 reads 5 * 96 / 192 = 2; at size 48 it reads 5 * 96 / 48 = 10.
                const int32_t u = i * s / size, v = j * s / size;
                // Cell 7 of a 96 pixel sheet is column 2, row 1, so it starts at (192, 96).
                // Mirrored, its first board column reads sheet column 192 + 95 = 287.
                const int32_t sx = (index % 5) * s + (mirrored ? s - 1 - u : u), sy = (index / 5) * s + v;
                // Repeats the rule of CellSheet for the hole at (10, 10); the two have to change
                // together.
                const uint8_t k = sx % s == 10 && sy % s == 10 ? 0 : HashIndex(sx, sy);
                const uint16_t want = k == 0 ? kBackground : Blend(colors[k], kBackground, opacity);
                if (board.Pixel(left + i, top + j) != want)
                    return ::testing::AssertionFailure() << "board (" << left + i << "," << top + j << ")";
            }
        }
        return ::testing::AssertionSuccess();
    }
    std::vector<int32_t> Strengths(bool target) const {
        std::vector<int32_t> out;
        // Reads ten entries past the last frame, because a flash may go on after the animation's
        // final cells. With the 20 frames of a new animation this gives 30 entries, the default
        // size in Entries.
        for (int32_t f = 0; f < anim.FrameCount() + 10; ++f)
            out.push_back((target ? graphic.GetTargetFlash(f) : graphic.GetScreenFlash(f)).strength);
        return out;
    }

    TOrvAnimationItem anim{1};
    TOrvAnimationGraphic graphic;
    TSorvikBoard board;
};

// Builds the expected list from its non-zero entries; the rest stay 0.
std::vector<int32_t> Entries(std::initializer_list<std::pair<int, int32_t>> set, size_t size = 30) {
    std::vector<int32_t> v(size, 0);
    for (const auto& [i, value] : set)
        v[static_cast<size_t>(i)] = value;
    return v;
}

// A timing at frame t fills entries t - 1 to t + 4 with 7/6, 6/6, 5/6, 4/6, 3/6 and 2/6 of its
// strength, rounded down and limited to 31. Strength 12 gives 14, 12, 10, 8, 6, 4; strength 31
// gives 31, 31, 25, 20, 15, 10.
TEST_F(AnimationRenderer, FlashesFadeOverSixFramesFromTheTimingsFrame) {
    // Its first entry would be -1 and is dropped, so the flash begins at 12 instead of 14. The
    // screen timing at frame 3 takes over from entry 2.
    AddTiming(anim, 0, TOrvAnimationTimingItem::ftScreen, 12);
    AddTiming(anim, 3, TOrvAnimationTimingItem::ftTargets, 31, 1);
    AddTiming(anim, 3, TOrvAnimationTimingItem::ftScreen, 12);
    // Entries 27 to 29 are kept and the rest of the fade falls past the 30 entries; the timing at
    // frame 40 falls outside altogether.
    AddTiming(anim, 28, TOrvAnimationTimingItem::ftTargets, 12, 2);
    AddTiming(anim, 40, TOrvAnimationTimingItem::ftTargets, 31, 2);
    graphic.SetAnimation(&anim, 0, false);

    EXPECT_EQ(Strengths(true),
              Entries({{2, 31}, {3, 31}, {4, 25}, {5, 20}, {6, 15}, {7, 10}, {27, 14}, {28, 12}, {29, 10}}));
    EXPECT_EQ(Strengths(false),
              Entries({{0, 12}, {1, 10}, {2, 14}, {3, 12}, {4, 10}, {5, 8}, {6, 6}, {7, 4}}));
    // Only the strength fades; the colour stays as the timing gave it.
    EXPECT_EQ(graphic.GetTargetFlash(4), (TAnimationFlash{5, 6, 7, 25}));
    // The second timing at frame 3 flashes the screen only, but its shake of 0 wins at the same entries.
    for (int32_t f : {2, 7, 26})
        EXPECT_EQ(graphic.GetShake(f), 0) << f;
    for (int32_t f : {27, 29})
        EXPECT_EQ(graphic.GetShake(f), 2) << f;
    for (int32_t f : {-1, 30, INT32_MAX}) {
        EXPECT_EQ(graphic.GetTargetFlash(f), TAnimationFlash{}) << f;
        EXPECT_EQ(graphic.GetScreenFlash(f), TAnimationFlash{}) << f;
        EXPECT_EQ(graphic.GetShake(f), 0) << f;
    }
}

TEST_F(AnimationRenderer, LaterTimingsOverwriteAndExtremeValuesStayInRange) {
    // This timing covers entries 2 to 7 and the next one entries 4 to 9. From entry 4 on the later
    // one replaces both flash and shake, even where its flash is weaker: 14 instead of 25.
    AddTiming(anim, 3, TOrvAnimationTimingItem::ftTargets, 31, 1);
    AddTiming(anim, 5, TOrvAnimationTimingItem::ftTargets, 12, 2);
    // Stepping one entry back or a few forward from these frames would overflow 32 bits; they have
    // to be ignored without touching any entry.
    AddTiming(anim, INT32_MAX, TOrvAnimationTimingItem::ftTargets, 31);
    AddTiming(anim, INT32_MIN, TOrvAnimationTimingItem::ftTargets, 31);
    TOrvAnimationTimingItem& strong = AddTiming(anim, 12, TOrvAnimationTimingItem::ftScreen, INT32_MAX);
    strong.flashRed = 1000;
    strong.flashGreen = -4;
    graphic.SetAnimation(&anim, 0, false);

    EXPECT_EQ(Strengths(true),
              Entries({{2, 31}, {3, 31}, {4, 14}, {5, 12}, {6, 10}, {7, 8}, {8, 6}, {9, 4}}));
    EXPECT_EQ(graphic.GetShake(3), 1);
    EXPECT_EQ(graphic.GetShake(4), 2);
    // Frame 12 starts at entry 11. Red 1000 and the huge strength are cut to 31, green -4 is
    // raised to 0, and blue 7 passes unchanged.
    EXPECT_EQ(graphic.GetScreenFlash(11), (TAnimationFlash{31, 0, 7, 31}));
}

TEST_F(AnimationRenderer, NoTimingsAndSwitchingAnimationsLeaveNoFlashOrShake) {
    // Ten frames on top of the initial 20 make 30, hence the 40 entries compared below.
    for (int i = 0; i < 10; ++i)
        anim.frames.Add();
    AddTiming(anim, 5, TOrvAnimationTimingItem::ftTargets, 31, 2);
    AddTiming(anim, 25, TOrvAnimationTimingItem::ftScreen, 31, 1);
    // With the last argument true the animation's timings have no effect on flash or shake.
    graphic.SetAnimation(&anim, 0, true);
    EXPECT_EQ(Strengths(true), std::vector<int32_t>(40, 0));
    EXPECT_EQ(Strengths(false), std::vector<int32_t>(40, 0));
    for (int32_t f = 0; f < 40; ++f)
        EXPECT_EQ(graphic.GetShake(f), 0) << f;

    graphic.SetAnimation(&anim, 0, false);
    // Makes sure there is a shake to lose, since the zeros after the switch would otherwise prove
    // nothing.
    ASSERT_EQ(graphic.GetShake(5), 2);
    TOrvAnimationItem shortOne{2};
    shortOne.fileName = "burst";
    // Fewer frames than before, so the queries up to 39 would also find leftovers from the longer
    // animation.
    shortOne.frames.SetCount(10);
    graphic.SetAnimation(&shortOne, 0, false);
    for (int32_t f = 0; f < 40; ++f) {
        EXPECT_EQ(graphic.GetShake(f), 0) << f;
        EXPECT_EQ(graphic.GetTargetFlash(f), TAnimationFlash{}) << f;
    }

    graphic.SetAnimation(&anim, 0, false);
    graphic.SetAnimation(nullptr, 0, false);
    EXPECT_EQ(graphic.GetShake(5), 0);
    EXPECT_EQ(graphic.GetTimingSpan(), 0);
}

TEST_F(AnimationRenderer, TimingSpanIsTheLastTimingsFrameUpToTwenty) {
    const struct {
        std::vector<int32_t> frames;
        // The last timing in the list counts, not the largest frame: {12, 4} gives 4. Frames 21
        // and 35 are cut to 20, and an empty list gives 0.
        int32_t span;
    } cases[] = {{{}, 0}, {{35}, 20}, {{4, 12}, 12}, {{12, 4}, 4}, {{20}, 20}, {{21}, 20}};
    for (const auto& c : cases) {
        TOrvAnimationItem a{3};
        for (int32_t f : c.frames)
            AddTiming(a, f, TOrvAnimationTimingItem::ftNone, 0);
        graphic.SetAnimation(&a, 0, false);
        EXPECT_EQ(graphic.GetTimingSpan(), c.span) << c.frames.size();
    }
}

TEST_F(AnimationRenderer, FrameSoundsInListOrder) {
    // The file only has to exist for its name to be resolved; the test records the sound call and
    // plays nothing.
    WriteGameFile("Sound", "hit.wav", {'R', 'I', 'F', 'F'});
    auto sound = [&](int32_t frame, const std::string& name, int32_t volume) {
        TOrvAnimationTimingItem& t = AddTiming(anim, frame, TOrvAnimationTimingItem::ftNone, 0);
        t.sound.fileName = name;
        t.sound.volume = volume;
        t.sound.tempo = 120;
        t.sound.balance = 30;
    };
    // Frame 2 is played by PlayFrameSound(1). "hit" becomes the path of the existing file, "(OFF)"
    // is passed over, and "missing" is still reported, as the folder plus the bare name.
    sound(2, "hit", 80);
    sound(2, "(OFF)", 70);
    sound(3, "boom", 60);
    sound(2, "missing", 50);
    graphic.SetAnimation(&anim, 0, false);

    std::vector<std::tuple<std::string, int32_t, int32_t, int32_t>> played;
    const TAnimationSoundProc play = [&](const std::string& path, int32_t volume, int32_t tempo,
                                         int32_t balance) {
        played.emplace_back(path, volume, tempo, balance);
    };
    graphic.PlayFrameSound(1, play);
    using T = std::tuple<std::string, int32_t, int32_t, int32_t>;
    EXPECT_EQ(played,
              (std::vector<T>{{folder_ + "Sound/hit.wav", 80, 120, 30}, {folder_ + "missing", 50, 120, 30}}));
    played.clear();
    graphic.PlayFrameSound(0, play);
    // Turning this index into a timing frame by adding one would overflow; nothing may be played.
    graphic.PlayFrameSound(INT32_MAX, play);
    EXPECT_TRUE(played.empty());
    graphic.PlayFrameSound(2, play);
    EXPECT_EQ(played, (std::vector<T>{{folder_ + "boom", 60, 120, 30}}));
}

TEST_F(AnimationRenderer, CellsAtTheirOffsetsInListOrder) {
    // The offset places the cell's centre, so this cell starts at (160 + 10 - 48, 120 - 5 - 48) =
    // (122, 67).
    AddCell(anim, 0, 7, 10, -5);
    AddCell(anim, 0, 3, -100, 0).visible = false;
    // The sheet holds cells 0 to 24, so 25 is the first index past its end. Such cells are passed
    // over and the visible one is still drawn.
    AddCell(anim, 0, 25, 0, 0);
    AddCell(anim, 0, INT32_MAX, 0, 0);
    AddCell(anim, 0, -1, 0, 0);
    graphic.SetAnimation(&anim, 0, false);
    ASSERT_EQ(graphic.Sheet().Width(), 480);

    graphic.DrawFrame(board, kAnchorX, kAnchorY, false, 0);
    EXPECT_TRUE(CellIs(kAnchorX + 10 - 48, kAnchorY - 5 - 48, 96, 7, 96, false, Colors()));
    // The one missing pixel is the hole at (10, 10), where the board shows through.
    EXPECT_EQ(TouchedPixels(), 96u * 96u - 1u);

    ResetBoard();
    // Frame 1 exists but has no cells yet, and 20 is the first frame past the end.
    for (int32_t frame : {-1, 1, 20, INT32_MAX})
        graphic.DrawFrame(board, kAnchorX, kAnchorY, false, frame);
    EXPECT_EQ(TouchedPixels(), 0u);

    // A later cell covers an earlier one.
    AddCell(anim, 1, 7, 0, 0);
    // Added after SetAnimation and still drawn, so cells are read from the animation at draw time.
    // The upper cell spans x from 152 and y from 52, the lower one from (112, 72), which leaves
    // the lower cell's first 40 columns bare. The upper cell's hole at (162, 62) lies above the
    // lower cell, so background is right there.
    AddCell(anim, 1, 12, 40, -20);
    graphic.DrawFrame(board, kAnchorX, kAnchorY, false, 1);
    EXPECT_TRUE(CellIs(kAnchorX + 40 - 48, kAnchorY - 20 - 48, 96, 12, 96, false, Colors()));
    EXPECT_TRUE(CellIs(kAnchorX - 48, kAnchorY - 48, 96, 7, 96, false, Colors(), 255, 40));
}

TEST_F(AnimationRenderer, MirroredCellsFlipInPlaceAndMoveToTheOtherSide) {
    // Mirroring negates the horizontal offset, 20 to -20, and leaves the vertical one; the second
    // cell covers a negative x with a non-zero y.
    AddCell(anim, 0, 7, 20, 0);
    AddCell(anim, 1, 24, -30, 10);
    graphic.SetAnimation(&anim, 1, false);
    graphic.DrawFrame(board, kAnchorX, kAnchorY, false, 0);
    EXPECT_TRUE(CellIs(kAnchorX - 20 - 48, kAnchorY - 48, 96, 7, 96, true, Colors()));

    ResetBoard();
    graphic.DrawFrame(board, kAnchorX, kAnchorY, false, 1);
    EXPECT_TRUE(CellIs(kAnchorX + 30 - 48, kAnchorY + 10 - 48, 96, 24, 96, true, Colors()));

    // Clear drops the mirror setting and the animation, so later draws leave the board alone.
    graphic.Clear();
    EXPECT_EQ(graphic.Mirror(), 0);
    EXPECT_EQ(graphic.FileName(), "");
    ResetBoard();
    graphic.DrawFrame(board, kAnchorX, kAnchorY, false, 1);
    EXPECT_EQ(TouchedPixels(), 0u);
}

TEST_F(AnimationRenderer, ZoomOpacityAndToneOfCells) {
    TOrvAnimationCellItem& cell = AddCell(anim, 0, 3, 10, -5);
    graphic.SetAnimation(&anim, 0, false);
    // Opacity is 255 * (100 - transparency) / 100, rounded down: 50 gives 127 and 30 gives 178.
    // Transparency is held between 0 and 100, so -20 draws opaque and 150 draws nothing.
    const struct {
        int32_t zoom, transparency, red, saturation;
        int32_t size, opacity;
    } cases[] = {{200, 0, 100, 100, 192, 255},  {50, 0, 100, 100, 48, 255},  {100, 50, 100, 100, 96, 127},
                 {100, -20, 100, 100, 96, 255}, {100, 150, 100, 100, 96, 0}, {100, 0, 0, 100, 96, 255},
                 {100, 0, 100, 0, 96, 255},     {100, 30, 150, 40, 96, 178}};
    for (const auto& c : cases) {
        // The cell is changed in place between draws, without another SetAnimation.
        cell.zoom = c.zoom;
        cell.transparency = c.transparency;
        cell.red = c.red;
        cell.saturation = c.saturation;
        ResetBoard();
        graphic.DrawFrame(board, kAnchorX, kAnchorY, false, 0);
        TTone tone;
        tone.red = c.red;
        tone.saturation = c.saturation;
        // Scaling keeps the centre at (170, 115). At 192 pixels the cell starts at (74, 19) and
        // still fits on the board.
        const int32_t left = kAnchorX + 10 - c.size / 2, top = kAnchorY - 5 - c.size / 2;
        EXPECT_TRUE(CellIs(left, top, c.size, 3, 96, false, Colors(tone), c.opacity))
            << "zoom " << c.zoom << " transparency " << c.transparency << " red " << c.red;
    }
    cell.zoom = 0;
    ResetBoard();
    graphic.DrawFrame(board, kAnchorX, kAnchorY, false, 0);
    EXPECT_EQ(TouchedPixels(), 0u);
}

TEST_F(AnimationRenderer, CellsTakeTheScreenFlashAndTheExtraTint) {
    for (int f = 0; f < 10; ++f)
        AddCell(anim, f, 0, 0, 0);
    AddTiming(anim, 1, TOrvAnimationTimingItem::ftScreen, 12);
    // A targets flash on the same frame must not colour the cells; every expectation below leaves
    // it out.
    AddTiming(anim, 1, TOrvAnimationTimingItem::ftTargets, 31);
    graphic.SetAnimation(&anim, 0, false);
    const int32_t left = kAnchorX - 48, top = kAnchorY - 48;

    // The timing at frame 1 gives strengths 14, 12, 10, 8, 6, 4 for frames 0 to 5, so frame 6 is
    // plain again. The board needs no reset between draws, because the opaque cell covers its area
    // again and the hole stays background.
    graphic.DrawFrame(board, kAnchorX, kAnchorY, false, 0);
    EXPECT_TRUE(CellIs(left, top, 96, 0, 96, false, Colors({}, {5, 6, 7, 14})));
    graphic.DrawFrame(board, kAnchorX, kAnchorY, false, 1);
    EXPECT_TRUE(CellIs(left, top, 96, 0, 96, false, Colors({}, {5, 6, 7, 12})));
    graphic.DrawFrame(board, kAnchorX, kAnchorY, false, 6);
    EXPECT_TRUE(CellIs(left, top, 96, 0, 96, false, Colors()));

    // 16.5 rounds to the even 16; the frame's own flash stays beneath the tint.
    graphic.DrawFrameTinted(board, kAnchorX, kAnchorY, false, 31, 0, 0, 16.5, 6);
    EXPECT_TRUE(CellIs(left, top, 96, 0, 96, false, Colors({}, {}, {31, 0, 0, 16})));
    // 20.5 rounds to the even 20. Frame 0 still has its own flash of 14, so both controls are
    // active in this draw.
    graphic.DrawFrameTinted(board, kAnchorX, kAnchorY, false, 0, 31, 0, 20.5, 0);
    EXPECT_TRUE(CellIs(left, top, 96, 0, 96, false, Colors({}, {5, 6, 7, 14}, {0, 31, 0, 20})));
    // The tint must not carry over into the next plain draw.
    graphic.DrawFrame(board, kAnchorX, kAnchorY, false, 6);
    EXPECT_TRUE(CellIs(left, top, 96, 0, 96, false, Colors()));
}

TEST_F(AnimationRenderer, LargeCellsComeFromTheSecondFolder) {
    anim.fileName = "big";
    anim.largeCells = true;
    // Offset 0 keeps the mirrored cell in place, so just the flip and the 128 pixel cell size are
    // tested.
    AddCell(anim, 0, 6, 0, 0);
    graphic.SetAnimation(&anim, 1, false);
    ASSERT_EQ(graphic.Sheet().Width(), 640);
    graphic.DrawFrame(board, kAnchorX, kAnchorY, true, 0);
    EXPECT_TRUE(CellIs(kAnchorX - 64, kAnchorY - 64, 128, 6, 128, true, Colors()));
}

TEST_F(AnimationRenderer, TheGraphicIsLoadedOnlyWhenItsNameChanges) {
    AddCell(anim, 0, 7, 0, 0);
    graphic.SetAnimation(&anim, 0, false);
    // A second read would find the large sheet.
    WriteSheet("Battle", "burst", 128);
    // The unchanged name keeps the sheet in memory, 480 wide, although the file on disk now holds
    // a 640 pixel one.
    graphic.SetAnimation(&anim, 0, false);
    EXPECT_EQ(graphic.Sheet().Width(), 480);
    graphic.DrawFrame(board, kAnchorX, kAnchorY, false, 0);
    EXPECT_TRUE(CellIs(kAnchorX - 48, kAnchorY - 48, 96, 7, 96, false, Colors()));

    TOrvAnimationItem missing{2};
    missing.fileName = "nothing";
    EXPECT_THROW(graphic.SetAnimation(&missing, 0, false), Exception);

    // After the failed load, passing null still brings the graphic back to an empty state.
    graphic.SetAnimation(nullptr, 0, false);
    EXPECT_EQ(graphic.FileName(), "");
    ResetBoard();
    graphic.DrawFrame(board, kAnchorX, kAnchorY, false, 0);
    EXPECT_EQ(TouchedPixels(), 0u);
}

} // namespace
