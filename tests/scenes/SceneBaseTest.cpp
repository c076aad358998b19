/*
 * Runs the scene base class's fades, screen transitions and flash on a simulated platform and
 * checks them frame by frame. The old and the new picture are painted with tagged pixels, so a
 * captured frame tells which picture a pixel came from and from what position. Show and Erase
 * paint the pictures, empty the frame list and run one transition; tests then inspect chosen
 * frames, the number of frame waits and the brightness left behind. The clock moves under the
 * tests' control, which lets them create lag or a key press at a chosen moment.
 */
#include "scenes/OS_Base.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/MultiInput.h"
#include "engine/SorvikDraw.h"
#include "platform/NullPlatform.h"

namespace {

// Pixels tell where they came from: bit 15 the board (1 new), bits 7-14 the row, bits 0-6 the column mod 128.
uint16_t Tag(bool isNew, int x, int y) {
    // Row 239 shifted by 7 is 30592, which still fits below bit 15. Example: new, column 130, row
    // 2 gives 0x8000 + 256 + 2 = 0x8102. Old pixels of row 0 at columns 0, 128 and 256 have tag 0,
    // the same as black, so they cannot tell an old pixel from an erased one.
    return static_cast<uint16_t>((isNew ? 0x8000 : 0) | (y << 7) | (x & 127));
}

void Paint(TSorvikBoard& b, bool isNew) {
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            b.GetScanLine(y)[x] = Tag(isNew, x, y);
}

class TestScene : public TOrvScene {
  public:
    TSorvikBoard picture;
    int draws = 0;
    TestScene() { picture.SetSize(320, 240); }
    // Copies the picture to the display board, which is how a transition gets the scene's image;
    // the counter shows how often it asked.
    void Draw() override {
        ++draws;
        GameDisplay->Board()->CopyFrom(0, 0, Rect(0, 0, 320, 240), picture);
    }
};

class SceneBase : public testing::Test {
  protected:
    // Declared ahead of display and input, which keep pointers into it and so must be built later
    // and destroyed earlier.
    NullPlatform p;
    TSorvikDraw display{TDisplayPlatform{&p.clock, &p.window, &p.events, &p.keys}};
    TMultiInput input{&p.keys, &p.clock, TMultiInput::smManual};
    TestScene scene;

    void SetUp() override {
        display.SetFrameRate(60);
        display.SetMaxLag(20);
        display.SetScreenMode(smWindow);
        display.Initialize();
        display.ResetTiming();
        GameDisplay = &display;
        GameInput = &input;
        p.window.KeepFrames = true;
        // A constant generator makes the random block order repeatable; the block test relies on
        // the value 0.
        TOrvScene::RandomHook = [](int32_t) { return 0; };
        TOrvScene::ZoomFocusHook = nullptr;
    }
    void TearDown() override {
        // The hooks are static and would otherwise carry over into the next test.
        TOrvScene::RandomHook = nullptr;
        TOrvScene::ZoomFocusHook = nullptr;
    }
    TSorvikBoard& Board() { return *display.Board(); }
    // The old picture on the display, the new one in the scene; then the transition's frames.
    const std::vector<NullWindow::Frame>& Show(uint8_t type) {
        Paint(Board(), false);
        // An earlier erase leaves the brightness at 0, and ShowScreen picks its course by it for
        // type 0.
        Board().SetBrightness(100);
        Paint(scene.picture, true);
        // The returned reference is the window's own list, so frames from an earlier Show or Erase
        // must be checked before the next call empties them.
        p.window.Frames.clear();
        scene.ShowScreen(type);
        return p.window.Frames;
    }
    const std::vector<NullWindow::Frame>& Erase(uint8_t type) {
        // The old tags go into the scene's picture here, since erasing starts from what the scene
        // draws.
        Paint(scene.picture, false);
        Board().SetBrightness(100);
        p.window.Frames.clear();
        scene.EraseScreen(type);
        return p.window.Frames;
    }
    uint64_t Waits() const { return display.FrameWaits(); }
};

bool IsNew(uint16_t v) {
    return v & 0x8000;
}
// Where a tagged pixel came from.
bool From(uint16_t v, bool isNew, int x, int y) {
    return v == Tag(isNew, x, y);
}

// Black has no new bit, so erased pixels count as not new.
int CountNew(const NullWindow::Frame& f) {
    int n = 0;
    for (uint16_t v : f.Pixels)
        n += IsNew(v);
    return n;
}

bool AllFrom(const NullWindow::Frame& f, bool isNew) {
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            if (!From(f.At(x, y), isNew, x, y)) return false;
    return true;
}

// The wait count is 100 / step rounded up: 33 steps of 3 reach 99 and the 34th is capped at 100.
// One closing draw and present follow without a wait, hence the + 1. A fade with nowhere to go, or
// with step 0, waits for no frame, and fading in from 200 leaves 200 as it is.
TEST_F(SceneBase, FadeInAndOutTakeTheirFrameCounts) {
    const struct {
        bool in;
        double step;
        int32_t from;
        uint64_t frames;
    } cases[] = {{true, 3, 0, 34},    {true, 20, 0, 5},    {true, 3, 100, 0}, {true, 3, 200, 0},
                 {false, 3, 100, 34}, {false, 20, 100, 5}, {false, 3, 0, 0},  {true, 0, 0, 0}};
    for (const auto& c : cases) {
        Board().SetBrightness(c.from);
        const uint64_t waits = Waits();
        const int64_t presents = p.window.PresentCount;
        scene.draws = 0;
        c.in ? scene.FadeIn(c.step) : scene.FadeOut(c.step);
        EXPECT_EQ(Waits() - waits, c.frames) << c.in << " " << c.step << " from " << c.from;
        EXPECT_EQ(p.window.PresentCount - presents, static_cast<int64_t>(c.frames + 1));
        EXPECT_EQ(scene.draws, static_cast<int>(c.frames + 1));
        EXPECT_EQ(Board().Brightness(), c.in ? std::max(100, c.from) : 0);
    }
}

TEST_F(SceneBase, FadeBrightnessSteps) {
    Board().SetBrightness(0);
    std::vector<int32_t> seen;
    scene.picture.Clear();
    struct Probe : TestScene {
        std::vector<int32_t>* seen;
        // Notes the brightness at each draw instead of painting, so the list shows the steps in
        // order.
        void Draw() override { seen->push_back(GameDisplay->Board()->Brightness()); }
    } probe;
    probe.seen = &seen;
    probe.FadeIn(20);
    EXPECT_EQ(seen, (std::vector<int32_t>{20, 40, 60, 80, 100, 100}));
    seen.clear();
    GameDisplay->Board()->SetBrightness(50);
    probe.FadeOut(15);
    // 50 falls to 35, 20 and 5; the next step would be -10 and is held at 0. The second 0 is the
    // closing draw.
    EXPECT_EQ(seen, (std::vector<int32_t>{35, 20, 5, 0, 0}));
}

TEST_F(SceneBase, ShowScreenZeroCrossFadesWhenVisibleAndFadesInAfterAnErase) {
    // Old white, new black: halfway each channel is weighed 128 : 129.
    Board().SetBrightness(100);
    std::fill(Board().GetBits(), Board().GetBits() + 320 * 240, 0xFFFF);
    scene.picture.Clear();
    p.window.Frames.clear();
    const uint64_t waits = Waits();
    scene.ShowScreen(0);
    EXPECT_EQ(Waits() - waits, 41u);
    ASSERT_EQ(p.window.Frames.size(), 41u);
    EXPECT_EQ(p.window.Frames[0].At(5, 5), 0xFFFF);
    // Half of 31 cut down is 15 for red and blue, and half of 63 is 31 for the six-bit green.
    EXPECT_EQ(p.window.Frames[20].At(5, 5), (15 << 11) | (31 << 5) | 15);
    EXPECT_EQ(p.window.Frames[40].At(5, 5), 0);
    // Black to white reaches white exactly (the weights sum to 257).
    scene.OldScreen().Clear();
    std::fill(scene.NewScreen().GetBits(), scene.NewScreen().GetBits() + 320 * 240, 0xFFFF);
    // Called directly, the cross-fade blends the two snapshots just filled by hand.
    scene.CrossFade();
    EXPECT_EQ(Board().Pixel(0, 0), 0xFFFF);

    scene.EraseScreen(0);
    EXPECT_EQ(Board().Brightness(), 0);
    const uint64_t before = Waits();
    scene.ShowScreen(0);
    // With the brightness at 0 there is no old picture to blend, so type 0 takes the 34 waits of a
    // fade in steps of 3.
    EXPECT_EQ(Waits() - before, 34u);
    EXPECT_EQ(Board().Brightness(), 100);
}

TEST_F(SceneBase, TypeNineteenIsImmediate) {
    const uint64_t waits = Waits();
    const auto& frames = Show(19);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(AllFrom(frames[0], true));
    const auto& erased = Erase(19);
    ASSERT_EQ(erased.size(), 1u);
    EXPECT_EQ(CountNew(erased[0]), 0);
    EXPECT_EQ(erased[0].At(100, 100), 0);
    EXPECT_EQ(Waits(), waits);
    // The erase leaves the brightness at 0 as well as a black board.
    EXPECT_EQ(Board().Brightness(), 0);
}

TEST_F(SceneBase, TypesBeyondNineteenWaitWithoutDrawing) {
    const uint64_t waits = Waits();
    const auto& frames = Show(20);
    EXPECT_TRUE(frames.empty());
    // The time of a normal transition passes, yet nothing is presented and the board keeps the old
    // picture.
    EXPECT_EQ(Waits() - waits, 41u);
    EXPECT_TRUE(From(Board().Pixel(10, 10), false, 10, 10));
}

// The screen has 80 x 60 = 4800 blocks of 4 x 4 pixels, so 120 a frame take 40 frames and the 41st
// shows the finished picture. Frame 10, for example, has 11 x 120 x 16 = 21120 new pixels.
TEST_F(SceneBase, BlockTransitionsUncoverOneHundredTwentyBlocksAFrame) {
    for (uint8_t type : {1, 2, 3}) {
        const auto& frames = Show(type);
        ASSERT_EQ(frames.size(), 41u) << int(type);
        for (int i = 0; i < 41; ++i)
            ASSERT_EQ(CountNew(frames[i]), std::min(i + 1, 40) * 120 * 16)
                << "type " << int(type) << " step " << i;
        EXPECT_TRUE(AllFrom(frames[40], true));
        // Every uncovered block is whole and in place.
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x) {
                const uint16_t v = frames[10].At(x, y);
                ASSERT_TRUE(From(v, IsNew(v), x, y));
                // Clearing the low two bits gives the block's top left pixel, which must come from
                // the same board as the rest.
                ASSERT_EQ(IsNew(v), IsNew(frames[10].At(x & ~3, y & ~3)));
            }
        if (type > 1) {
            // With the generator at 0 the first blocks come from rows 10 and 11 of blocks, or 49 and 48.
            std::set<int> rows;
            for (int y = 0; y < 240; y += 4)
                for (int x = 0; x < 320; x += 4)
                    if (IsNew(frames[0].At(x, y))) rows.insert(y / 4);
            // A row holds 80 blocks, so the first 120 fill one row and half of another.
            EXPECT_EQ(rows, type == 2 ? (std::set<int>{10, 11}) : (std::set<int>{48, 49})) << int(type);
        }
    }
}

// Which board each row or column shows at a step of the stripe transitions.
TEST_F(SceneBase, StripesBlindsBorderAndBox) {
    const auto& blinds = Show(4);
    ASSERT_EQ(blinds.size(), 41u);
    for (int b = 0; b < 30; ++b) {
        // Each 8-row blind opens from its bottom row upward: one row at step 0 and three at step
        // 12. Erasing starts at the top row instead.
        EXPECT_TRUE(IsNew(blinds[0].At(3, 8 * b + 7)));
        EXPECT_FALSE(IsNew(blinds[0].At(3, 8 * b + 6)));
        EXPECT_TRUE(IsNew(blinds[12].At(3, 8 * b + 5)));
        EXPECT_FALSE(IsNew(blinds[12].At(3, 8 * b + 4)));
    }
    EXPECT_TRUE(AllFrom(blinds[40], true));
    const auto& erasing = Erase(4);
    EXPECT_EQ(erasing[0].At(3, 0), 0);
    EXPECT_TRUE(From(erasing[0].At(3, 1), false, 3, 1));
    EXPECT_EQ(erasing[40].At(3, 7), 0);

    // Two sweeps lay stripes of three rows, six rows apart, one from the top and one from the
    // bottom. At step 19 the upper sweep ends at 6 x 19 + 2 = 116; row 117 belongs to the lower
    // one, which gets there a step later.
    const auto& rows = Show(5);
    EXPECT_TRUE(IsNew(rows[0].At(0, 2)) && IsNew(rows[0].At(0, 237)));
    EXPECT_FALSE(IsNew(rows[0].At(0, 3)) || IsNew(rows[0].At(0, 236)));
    EXPECT_TRUE(IsNew(rows[19].At(0, 116)) && !IsNew(rows[19].At(0, 117)));
    EXPECT_TRUE(AllFrom(rows[39], true));

    // The same with stripes of four columns, eight apart. Column 316 - 8 x 39 = 4 is reached by
    // the sweep from the right at step 39, the last one.
    const auto& columns = Show(6);
    EXPECT_TRUE(IsNew(columns[0].At(3, 0)) && IsNew(columns[0].At(316, 0)));
    EXPECT_FALSE(IsNew(columns[0].At(4, 0)) || IsNew(columns[0].At(315, 0)));
    // The two sweeps interleave: each covers half of every 8 columns.
    EXPECT_FALSE(IsNew(columns[38].At(316 - 8 * 39, 0)));
    EXPECT_TRUE(AllFrom(columns[39], true));

    // The sides take turns: step 0 covers three rows at the top and four columns at the left, step
    // 1 the same at the bottom and right.
    const auto& border = Show(7);
    EXPECT_TRUE(IsNew(border[0].At(100, 2)) && IsNew(border[0].At(3, 100)));
    EXPECT_FALSE(IsNew(border[0].At(100, 3)) || IsNew(border[0].At(4, 100)));
    EXPECT_TRUE(IsNew(border[1].At(100, 237)) && IsNew(border[1].At(316, 100)));
    EXPECT_FALSE(IsNew(border[1].At(100, 236)) || IsNew(border[1].At(315, 100)));

    // The box grows by 8 columns and 6 rows a step around the centre. At step 20 it is 160 x 120
    // and spans columns 80 to 239 and rows 60 to 179.
    const auto& box = Show(8);
    EXPECT_EQ(CountNew(box[0]), 0);
    EXPECT_TRUE(IsNew(box[20].At(80, 60)) && IsNew(box[20].At(239, 179)));
    EXPECT_FALSE(IsNew(box[20].At(79, 60)) || IsNew(box[20].At(240, 179)) || IsNew(box[20].At(80, 180)));
    EXPECT_TRUE(AllFrom(box[40], true));
}

// Full scrolls move 8 columns or 6 rows a step, so 80 or 60 at step 10; divided pictures move half
// as far, 40 or 30. For type 9, row 0 then shows old row 60, and new row 0 has come up to row 180.
// For type 13, new row 119 has come down to row 29 and new row 120 up to row 210.
TEST_F(SceneBase, ScrollsAndDivides) {
    const struct {
        uint8_t type;
        bool show;
        int step;
        int x, y;   // display pixel
        bool isNew; // board it shows
        int sx, sy; // and from where
    } cases[] = {
        {9, true, 10, 5, 0, false, 5, 60},         {9, true, 10, 5, 180, true, 5, 0},
        {10, true, 10, 5, 59, true, 5, 239},       {10, true, 10, 5, 60, false, 5, 0},
        {11, true, 10, 0, 7, false, 80, 7},        {11, true, 10, 240, 7, true, 0, 7},
        {12, true, 10, 79, 7, true, 319, 7},       {12, true, 10, 80, 7, false, 0, 7},
        {13, true, 10, 3, 29, true, 3, 119},       {13, true, 10, 3, 30, false, 3, 30},
        {13, true, 10, 3, 209, false, 3, 209},     {13, true, 10, 3, 210, true, 3, 120},
        {13, false, 10, 3, 0, false, 3, 30},       {13, false, 10, 3, 90, true, 3, 90},
        {13, false, 10, 3, 150, false, 3, 120},    {14, true, 10, 39, 3, true, 159, 3},
        {14, true, 10, 40, 3, false, 40, 3},       {14, true, 10, 280, 3, true, 160, 3},
        {14, false, 10, 0, 3, false, 40, 3},       {14, false, 10, 120, 3, true, 120, 3},
        {14, false, 10, 200, 3, false, 160, 3},    {15, true, 10, 0, 0, true, 120, 90},
        {15, true, 10, 40, 30, false, 40, 30},     {15, true, 10, 280, 210, true, 160, 120},
        {15, false, 10, 0, 0, false, 40, 30},      {15, false, 10, 200, 150, false, 160, 120},
        {15, false, 10, 150, 100, true, 150, 100},
    };
    for (const auto& c : cases) {
        const auto& frames = c.show ? Show(c.type) : Erase(c.type);
        ASSERT_EQ(frames.size(), 41u);
        const uint16_t v = frames[c.step].At(c.x, c.y);
        // Erasing has no new picture, so isNew marks a spot that has already turned black, and the
        // source position is not used.
        if (!c.show && c.isNew)
            EXPECT_EQ(v, 0) << int(c.type) << " at " << c.x << "," << c.y;
        else
            EXPECT_TRUE(From(v, c.isNew, c.sx, c.sy))
                << int(c.type) << (c.show ? " showing" : " erasing") << " at " << c.x << "," << c.y;
        EXPECT_TRUE(c.show ? AllFrom(frames[40], true) : CountNew(frames[40]) == 0);
    }
}

TEST_F(SceneBase, ZoomGrowsFromTheFocusAndClampsAtTheEdge) {
    const auto& frames = Show(16);
    ASSERT_EQ(frames.size(), 41u);
    EXPECT_TRUE(AllFrom(frames[0], false)); // an empty source draws nothing
    // At step 20 a 160 x 120 part of the new picture, starting at (80, 54), is stretched to twice
    // its size. Pixel (319, 239) reads column 80 + 159 and row 54 + 119.
    EXPECT_TRUE(From(frames[20].At(0, 0), true, 80, 54));
    EXPECT_TRUE(From(frames[20].At(319, 239), true, 239, 173));
    EXPECT_TRUE(From(frames[20].At(2, 2), true, 81, 55));
    EXPECT_TRUE(AllFrom(frames[40], true));

    TOrvScene::ZoomFocusHook = [](int32_t& x, int32_t& y) {
        x = 0, y = 120;
        return true;
    };
    const auto& edge = Show(16);
    // With the focus on the left edge the source would begin left of the picture, so its column is
    // held at 0.
    EXPECT_TRUE(From(edge[20].At(0, 0), true, 0, 54));
    const auto& erase = Erase(16);
    EXPECT_TRUE(AllFrom(erase[0], false));
    // i = 20: zx = 3200 / 60 = 53, the source 160x120 at (clamp(53 - 80, 0, 160), clamp(114 - 60, 0, 120)).
    EXPECT_TRUE(From(erase[20].At(0, 0), false, 0, 54));
    EXPECT_TRUE(From(erase[20].At(318, 238), false, 159, 173));
}

TEST_F(SceneBase, MosaicAndWave) {
    const auto& mosaic = Show(17);
    ASSERT_EQ(mosaic.size(), 41u);
    // 41-pixel squares with the phase 0 + 41 div 2.
    EXPECT_TRUE(From(mosaic[0].At(0, 0), true, 0, 0));
    // A pixel takes the top left of its square, found as (v + 20) div 41 x 41 - 20 and held at 0.
    // So 20 gives 0, 21 gives 21, and 319 gives 8 x 41 - 20 = 308.
    EXPECT_TRUE(From(mosaic[0].At(20, 20), true, 0, 0));
    EXPECT_TRUE(From(mosaic[0].At(21, 61), true, 21, 21));
    EXPECT_TRUE(From(mosaic[0].At(62, 5), true, 62, 0));
    EXPECT_TRUE(From(mosaic[0].At(319, 239), true, 308, 226));
    EXPECT_TRUE(AllFrom(mosaic[40], true));
    const auto& erase = Erase(17);
    // Erasing runs the squares from small to large, so its first frame is still the whole picture.
    EXPECT_TRUE(AllFrom(erase[0], false));

    const auto& wave = Show(18);
    for (int step : {0, 25, 40})
        for (int y : {0, 17, 239}) {
            // The wave's strength falls from 41 to 1. Each row is shifted by its own s, at most 2
            // x a pixels, and columns that would be read from outside the picture are black.
            const int a = 41 - step;
            const int s = static_cast<int>(2.0 * a * Sin256(16 * a + 8 * y));
            for (int x : {0, 100, 319}) {
                const uint16_t v = wave[step].At(x, y);
                if (x + s < 0 || x + s > 319)
                    EXPECT_EQ(v, 0);
                else
                    EXPECT_TRUE(From(v, true, x + s, y)) << step << " " << x << "," << y;
            }
        }
}

TEST_F(SceneBase, LaggingSkipsPresentingButPiecesStayComplete) {
    Show(5);
    // 14 frames behind: within the lag limit, so the waits catch up one frame at a time and the five
    // steps at a lag of 10 or more are not presented.
    p.clock.Advance(250);
    const auto& frames = Show(5);
    // Lags of 14, 13, 12, 11 and 10 pass unpresented, so the first captured frame is step 5.
    EXPECT_EQ(frames.size(), 41u - 5);
    EXPECT_TRUE(AllFrom(frames.back(), true));
    // The first presented step already shows the stripes of the skipped ones.
    EXPECT_TRUE(IsNew(frames[0].At(0, 6 * 5)));

    p.clock.Advance(250);
    const auto& scroll = Show(9);
    EXPECT_EQ(scroll.size(), 41u - 5);
    // Step 5 has scrolled 5 x 6 = 30 rows, so the skipped frames still count towards the movement.
    EXPECT_TRUE(From(scroll[0].At(0, 0), false, 0, 30));
    EXPECT_TRUE(AllFrom(scroll.back(), true));
}

TEST_F(SceneBase, DrawFrameSkipsDrawingWhileLagging) {
    scene.draws = 0;
    // 170 ms is a little over ten frames at 60 a second, just enough lag for a frame to be
    // skipped.
    p.clock.Advance(170); // lag 10
    const int64_t presents = p.window.PresentCount;
    scene.DrawFrame();
    EXPECT_EQ(scene.draws, 0);
    EXPECT_EQ(p.window.PresentCount, presents);
    display.ResetTiming();
    scene.DrawFrame();
    EXPECT_EQ(scene.draws, 1);
}

// Each flash draws ten levels from 200 down to 110, and a single closing draw at 100 follows the
// second, 21 draws in all.
TEST_F(SceneBase, FlashTwiceCountsDownFromWhiteTwice) {
    std::vector<int32_t> seen;
    struct Probe : TestScene {
        std::vector<int32_t>* seen;
        void Draw() override { seen->push_back(GameDisplay->Board()->Brightness()); }
    } probe;
    probe.seen = &seen;
    probe.FlashTwice();
    std::vector<int32_t> expected;
    for (int s = 0; s < 2; ++s)
        for (int b = 200; b > 100; b -= 10)
            expected.push_back(b);
    expected.push_back(100);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(Board().Brightness(), 100);
}

TEST_F(SceneBase, PressesDuringATransitionAreDropped) {
    // The plus turns each lambda into a plain function pointer, which gives the list one common
    // type.
    for (auto run : {+[](TOrvScene& s) { s.ShowScreen(5); }, +[](TOrvScene& s) { s.EraseScreen(19); },
                     +[](TOrvScene& s) { s.FadeIn(50); }, +[](TOrvScene& s) { s.FlashTwice(); }}) {
        p.keys.SetKey(vk::Space, true);
        input.Sample();
        run(scene);
        // The press made before the transition is gone afterwards, while the key still reads as
        // held.
        EXPECT_EQ(input.Pressed(), 0u);
        EXPECT_TRUE(input.IsHeld(mbDecision));
        p.keys.SetKey(vk::Space, false);
        // Samples the release, so that the next round's key down is a new press.
        input.Sample();
    }
}

TEST_F(SceneBase, F12InTheMiddleOfATransitionReturnsToTheGame) {
    int mains = 0;
    size_t framesBeforeReset = 0;
    display.OnMain = [&] {
        // The first call runs the transition and F12 must break out of it, which brings the second
        // call; that one closes the display so that Run can return.
        if (++mains == 2) {
            framesBeforeReset = p.window.Frames.size();
            display.Close();
            return;
        }
        Show(5);
        ADD_FAILURE() << "the transition ran to its end";
    };
    // 300 ms is about 18 frames, well inside the 41 of the transition, hence the loose bounds
    // below.
    p.events.PushKeyPress(vk::F12, p.clock.Milliseconds() + 300);
    display.Run();
    EXPECT_EQ(mains, 2);
    EXPECT_GT(framesBeforeReset, 10u);
    EXPECT_LT(framesBeforeReset, 41u);
    EXPECT_TRUE(p.window.Messages.empty());
}

TEST_F(SceneBase, ResetBlacksTheSnapshots) {
    Show(19);
    scene.Reset();
    // At the three corners other than (0, 0) an old pixel has a nonzero tag, so black there cannot
    // be a leftover of either painted picture.
    for (int y : {0, 239})
        for (int x : {0, 319}) {
            EXPECT_EQ(scene.OldScreen().Pixel(x, y), 0);
            EXPECT_EQ(scene.NewScreen().Pixel(x, y), 0);
        }
}

} // namespace
