/*
 * Exercises the SDL window, event and key code against SDL's dummy video driver, so no real
 * display is needed. Most tests follow one path: a 320x240 frame of 16-bit pixels goes to Present,
 * and what the window then holds is read back and compared with the same pixels widened to 32
 * bits. The parameterised tests repeat this for the surface and the texture path. Input tests push
 * SDL events into the queue, fetch them through the platform's event interface and look at the
 * mirrored key state. The driver has to be chosen before the platform object exists.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/SorvikDraw.h"
#include "platform/PresentPath.h"
#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlKeyMirror.h"
#include "platform/sdl/SdlPlatform.h"
#include "platform/sdl/SdlWindow.h"

namespace {

// Widens 5-6-5 to 8 bits per channel by repeating the top bits at the bottom, so full intensity
// stays full: 31 becomes 248 | 7 = 255. A mid value such as green 32 becomes 128 | 2 = 130.
uint32_t Expected(uint16_t c) {
    const uint32_t r = c >> 11, g = (c >> 5) & 63, b = c & 31;
    return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

// A frame in which neighbouring pixels differ in every channel.
std::vector<uint16_t> Pattern() {
    // The three channels follow different formulas, so a swapped channel or a shift by one row or
    // column changes the colours that are read back.
    std::vector<uint16_t> px(320 * 240);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            px[y * 320 + x] =
                static_cast<uint16_t>(((x * 7 + y) & 31) << 11 | ((x + y * 3) & 63) << 5 | ((x ^ y) & 31));
    return px;
}

// Each test gets a new platform, window and frame. The members are built in the order declared, so
// `platform` must stay above `window`, which is taken from it.
class SdlDisplay : public testing::Test {
  protected:
    // Runs once before the first fixture is constructed, which is when SDL would otherwise pick a
    // real driver.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }
    SdlPlatform platform;
    SdlWindow& window = *platform.GetSdlWindow();
    std::vector<uint16_t> frame = Pattern();

    // The row stride is 320 even in tests that show a narrower part of the frame.
    uint16_t Src(int x, int y) const { return frame[y * 320 + x]; }
    // Samples corners, neighbours and inner points instead of every pixel. With d at 0 and scale -
    // 1 it reads the first and last pixel of each enlarged block, so a wrong block size shows. A
    // fatal failure leaves just this helper; callers that must stop wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void ExpectBoardAt(int left, int top, int scale) {
        for (int y : {0, 1, 117, 239})
            for (int x : {0, 1, 158, 319})
                for (int d : {0, scale - 1})
                    ASSERT_EQ(window.ReadPixel(left + x * scale + d, top + y * scale + d),
                              Expected(Src(x, y)))
                        << "board " << x << "," << y << " scale " << scale;
    }
    // A window of the frame's size times the scale shows the frame filling it.
    void ExpectWindowAtScale(int scale) {
        ASSERT_TRUE(window.SetMode(false, 320 * scale, 240 * scale));
        // The arguments after the pixels are width, height and stride in pixels, then the target
        // rectangle as left, top, right, bottom.
        window.Present(frame.data(), 320, 240, 320, {0, 0, 320 * scale, 240 * scale});
        int32_t w = 0, h = 0;
        window.SurfaceSize(w, h);
        EXPECT_EQ(w, 320 * scale);
        EXPECT_EQ(h, 240 * scale);
        ExpectBoardAt(0, 0, scale);
    }
};

// The window surface unless the renderer is accelerated in hardware, which the dummy driver's is not; the
// environment forces either.
TEST(PresentPath, ChoiceByRendererAndEnvironment) {
    // `forced` is the value of the environment variable, null when it is unset.
    struct Case {
        const char* forced;
        bool hardware;
        TPresentPath path;
    };
    // Empty and unknown values such as "gpu" leave the choice to the hardware flag, while the two
    // known names win over it in either letter case.
    const Case cases[] = {
        {nullptr, false, TPresentPath::Surface},   {nullptr, true, TPresentPath::Texture},
        {"", true, TPresentPath::Texture},         {"gpu", false, TPresentPath::Surface},
        {"texture", false, TPresentPath::Texture}, {"Surface", true, TPresentPath::Surface},
        {"TEXTURE", false, TPresentPath::Texture},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChoosePresentPath(c.forced, c.hardware), c.path) << (c.forced ? c.forced : "unset");
        // For a null value the && stops before the first letter is read. In this table the first
        // letter is enough to tell the known names from the rest.
        EXPECT_EQ(PresentPathForced(c.forced), c.forced && (c.forced[0] == 't' || c.forced[0] == 'T' ||
                                                            c.forced[0] == 's' || c.forced[0] == 'S'));
    }
}

// Depth as the desktop stores a pixel: a 15-bit desktop shows the game like a 16-bit one.
TEST(SdlDesktop, DepthCountsTheBitsAPixelIsStoredIn) {
    // Storage size matters here, not colour bits: RGB555 and RGB444 use fewer bits yet occupy 16,
    // and RGB888 occupies 32. An unknown format gives 0.
    const struct {
        uint32_t format;
        int32_t depth;
    } cases[] = {
        {SDL_PIXELFORMAT_RGB555, 16}, {SDL_PIXELFORMAT_RGB565, 16}, {SDL_PIXELFORMAT_RGB444, 16},
        {SDL_PIXELFORMAT_RGB24, 24},  {SDL_PIXELFORMAT_RGB888, 32}, {SDL_PIXELFORMAT_ARGB8888, 32},
        {SDL_PIXELFORMAT_INDEX8, 8},  {SDL_PIXELFORMAT_RGB332, 8},  {SDL_PIXELFORMAT_UNKNOWN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SdlDesktopDepth(c.format), c.depth) << SDL_GetPixelFormatName(c.format);
}

class SdlPresentPaths : public SdlDisplay, public testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        // The platform and window are already constructed when SetUp runs, so these tests depend
        // on the variable being read after that. They look at the path once SetMode has succeeded.
        if (GetParam()) setenv(kPresentPathVariable, GetParam(), 1);
    }
    // Runs after failed tests too, so a forced path does not leak into the tests that expect the
    // free choice.
    void TearDown() override { unsetenv(kPresentPathVariable); }
    TPresentPath Path() const {
        // With nothing forced the expected answer is the surface, because the dummy driver offers
        // no hardware renderer.
        return GetParam() && std::string(GetParam()) == "texture" ? TPresentPath::Texture
                                                                  : TPresentPath::Surface;
    }
};

INSTANTIATE_TEST_SUITE_P(ChosenAndForced, SdlPresentPaths, testing::Values(nullptr, "surface", "texture"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // The null parameter needs a name of its own, as constructing a
                             // std::string from a null pointer is not allowed.
                             return std::string(info.param ? info.param : "chosen");
                         });

// The second call changes the size of a window that is already open, so the path also has to cope
// with a resize.
TEST_P(SdlPresentPaths, WindowShowsTheFrameAtOneAndTwoTimes) {
    ASSERT_NO_FATAL_FAILURE(ExpectWindowAtScale(1));
    EXPECT_EQ(window.Path(), Path());
    ASSERT_NO_FATAL_FAILURE(ExpectWindowAtScale(2));
}

TEST_P(SdlPresentPaths, FullScreenScalesTheVirtualScreenWithBlackAround) {
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    ASSERT_TRUE(window.SetMode(true, 320, 240));
    EXPECT_EQ(window.Path(), Path());
    window.Present(frame.data(), 320, 240, 320, {0, 0, 320, 240});
    int32_t w = 0, h = 0;
    window.SurfaceSize(w, h);
    ASSERT_EQ(w, desktop.w);
    ASSERT_EQ(h, desktop.h);
    // The largest whole factor that fits both ways, with the rest split evenly into borders. On a
    // 1024x768 desktop it is 3, the picture is 960x720 and starts at 32,24.
    const int k = std::min(w / 320, h / 240);
    const int ox = (w - 320 * k) / 2, oy = (h - 240 * k) / 2;
    ExpectBoardAt(ox, oy, k);
    // The two outermost corners lie in the border whenever the desktop is larger than the scaled
    // picture.
    EXPECT_EQ(window.ReadPixel(0, 0), 0u);
    EXPECT_EQ(window.ReadPixel(w - 1, h - 1), 0u);

    // 640x480 centred, not doubled: black inside the virtual screen around the board too.
    ASSERT_TRUE(window.SetMode(true, 640, 480));
    window.Present(frame.data(), 320, 240, 320, {160, 120, 480, 360});
    // On a 1024x768 desktop the factor is now 1 and the virtual screen starts at 192,144. The
    // board, at 160,120 inside it, therefore appears at 352,264.
    const int k2 = std::min(w / 640, h / 480);
    const int ox2 = (w - 640 * k2) / 2, oy2 = (h - 480 * k2) / 2;
    ExpectBoardAt(ox2 + 160 * k2, oy2 + 120 * k2, k2);
    // Column 159 is the last one left of the board, so this pixel is inside the virtual screen but
    // outside the picture.
    EXPECT_EQ(window.ReadPixel(ox2 + 159 * k2, oy2 + 200 * k2), 0u);
    EXPECT_EQ(window.ReadPixel(ox, oy), 0u); // what the 320x240 frame left there is gone

    // A mode wider than the desktop must be refused; the window has to remain usable for the call
    // that follows.
    EXPECT_FALSE(window.SetMode(true, desktop.w + 1, 240));

    // Back to a window of its own size.
    ASSERT_NO_FATAL_FAILURE(ExpectWindowAtScale(1));
}

// Every pixel of the window surface at each whole scale, also for a frame whose width is no multiple of
// the eight pixels converted at once.
TEST_F(SdlDisplay, EveryPixelAtEachWholeScale) {
    // 317 is 39 groups of eight plus 5 left over, so the pixels after the last full group are
    // checked as well.
    for (const int width : {320, 317})
        for (const int scale : {1, 2, 3, 4}) {
            ASSERT_TRUE(window.SetMode(false, width * scale, 240 * scale));
            // Width and stride differ for 317: each row still starts 320 pixels after the one
            // before.
            window.Present(frame.data(), width, 240, 320, {0, 0, width * scale, 240 * scale});
            SDL_Surface* s = SDL_GetWindowSurface(window.Handle());
            ASSERT_NE(s, nullptr);
            // The loop below reads 32-bit pixels straight from memory, which is valid for this
            // format alone.
            ASSERT_EQ(s->format->format, static_cast<uint32_t>(SDL_PIXELFORMAT_RGB888));
            ASSERT_EQ(s->w, width * scale);
            int wrong = 0;
            for (int y = 0; y < s->h; ++y) {
                // The pitch is counted in bytes and may exceed the width, so the row address is
                // computed on a byte pointer.
                const auto* row =
                    reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
                for (int x = 0; x < s->w; ++x)
                    wrong += (row[x] & 0xFFFFFF) != Expected(Src(x / scale, y / scale));
            }
            // Mismatches are counted and reported once, so a broken scale gives one message
            // instead of hundreds of thousands.
            EXPECT_EQ(wrong, 0) << "width " << width << ", scale " << scale;
        }
}

// Changes scattered over the rows, single pixels, runs and pairs a few pixels apart, reach the surface
// at each whole scale, also at a left edge that is not aligned and a width no multiple of four.
TEST_F(SdlDisplay, ChangedPixelsAnywhereInTheRowsAreShown) {
    // `left` is the number of window pixels to the left of the picture, which moves the start of
    // each row off an aligned address.
    struct Case {
        int width, scale, left;
    };
    for (const Case c : {Case{320, 1, 0}, Case{317, 2, 0}, Case{320, 3, 1}, Case{320, 4, 0}, Case{317, 4, 1},
                         Case{319, 4, 3}}) {
        // The rounds of the previous case modified the frame, so each case starts from the pattern
        // again.
        frame = Pattern();
        const int w = c.width * c.scale, h = 240 * c.scale;
        ASSERT_TRUE(window.SetMode(false, w + c.left, h));
        const TScreenRect dest{c.left, 0, c.left + w, h};
        // Shows the unmodified frame first; the rounds after it then test how changes are found,
        // not how a first picture is drawn.
        window.Present(frame.data(), c.width, 240, 320, dest);
        for (int round = 0; round < 3; ++round) {
            // Each round touches every third row, starting one lower than the last, and leaves the
            // two rows between unchanged. Pixels shown by earlier rounds have to survive.
            for (int y = round; y < 240; y += 3) {
                // The multiplier spreads the position over the row: in round 0 with width 320, row
                // 3 changes column 111 and row 9 column 333 - 320 = 13.
                const int x = (y * 37 + round * 11) % c.width;
                frame[y * 320 + x] ^= 0xFFFF;
                // 0x8410 is the top bit of red, green and blue, so this pixel changes in every
                // channel, five places after the first one.
                if (x + 5 < c.width) frame[y * 320 + x + 5] ^= 0x8410;
                // Every seventh row also changes a run at its right end, nine pixels long or
                // shorter when x lies near the edge. The last pixels of a width such as 317 are
                // reached this way.
                if (y % 7 == 0)
                    for (int k = 0; k < 9 && x + k < c.width; ++k)
                        frame[y * 320 + (c.width - 1 - k)] += static_cast<uint16_t>(round + 1);
            }
            window.Present(frame.data(), c.width, 240, 320, dest);
            SDL_Surface* s = SDL_GetWindowSurface(window.Handle());
            ASSERT_NE(s, nullptr);
            int wrong = 0;
            for (int y = 0; y < h; ++y) {
                const auto* row =
                    reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
                // Compares the whole picture, not just the changed pixels, so a spill into a
                // neighbour is noticed too.
                for (int x = 0; x < w; ++x)
                    wrong += (row[c.left + x] & 0xFFFFFF) != Expected(Src(x / c.scale, y / c.scale));
            }
            EXPECT_EQ(wrong, 0) << "width " << c.width << ", scale " << c.scale << ", left " << c.left
                                << ", round " << round;
        }
    }
}

// The surface path converts and hands on only the rows that changed, and everything once the window
// system lost what was shown.
TEST_F(SdlDisplay, OnlyChangedRowsArePresented) {
    ASSERT_TRUE(window.SetMode(false, 640, 480));
    // The row counts below belong to the surface path, so the test stops if the other one was
    // chosen.
    ASSERT_EQ(window.Path(), TPresentPath::Surface);
    window.Present(frame.data(), 320, 240, 320, {0, 0, 640, 480});
    // Counted in window rows: 240 frame rows at twice the size.
    EXPECT_EQ(window.LastUpdatedRows(), 480);
    window.Present(frame.data(), 320, 240, 320, {0, 0, 640, 480});
    EXPECT_EQ(window.LastUpdatedRows(), 0) << "an unchanged frame";

    // Three whole rows become pure green, red or blue, with two unchanged rows between the first
    // two.
    for (int x = 0; x < 320; ++x) {
        frame[100 * 320 + x] = 0xF800;
        frame[103 * 320 + x] = 0x07E0;
        frame[200 * 320 + x] = 0x001F;
    }
    window.Present(frame.data(), 320, 240, 320, {0, 0, 640, 480});
    // The unchanged rows 101 and 102 are carried along with their neighbours, giving 4 * 2 = 8
    // window rows, and row 200 adds 2.
    EXPECT_EQ(window.LastUpdatedRows(), 2 * 4 + 2) << "rows 100 to 103 in one run, row 200 in another";
    // The sampled rows 0, 1, 117 and 239 were not touched, so this shows that a partial update
    // keeps the rest of the picture.
    ASSERT_NO_FATAL_FAILURE(ExpectBoardAt(0, 0, 2));
    // Window row 201 is the lower half of frame row 100, and row 400 is the upper half of frame
    // row 200.
    EXPECT_EQ(window.ReadPixel(5, 201), 0xFF0000u);
    EXPECT_EQ(window.ReadPixel(5, 400), 0x0000FFu);

    // An exposed window is drawn whole with the next frame.
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = SDL_GetWindowID(window.Handle());
    SDL_PushEvent(&exposed);
    TPlatformEvent e;
    bool sawExpose = false;
    // Opening the window may have queued other events, and Poll can answer false in between, so
    // several tries are allowed.
    for (int i = 0; i < 20 && !sawExpose; ++i)
        sawExpose = platform.GetEvents()->Poll(e) && e.Kind == TEventKind::Expose;
    ASSERT_TRUE(sawExpose);
    window.Present(frame.data(), 320, 240, 320, {0, 0, 640, 480});
    // The frame is the same as before, yet all 480 rows are drawn because the expose event made
    // the earlier contents count as lost.
    EXPECT_EQ(window.LastUpdatedRows(), 480);
}

// Runs the game's display component on top of the SDL platform, from Initialize to Close, instead
// of calling the window directly.
TEST_F(SdlDisplay, DisplayComponentPresentsThroughTheWindowSurface) {
    TSorvikDraw draw(TDisplayPlatform{platform.GetClock(), platform.GetWindow(), platform.GetEvents(),
                                      platform.GetKeys()});
    draw.SetScreenMode(smWindow);
    // Zoom makes the window 640x480, which is why the board is expected at scale 2.
    draw.SetScreenZoom(true);
    draw.Initialize();
    // The screen saver is held off between Initialize and Close, and the end of the test checks
    // that it is allowed again.
    EXPECT_FALSE(window.ScreenSaverEnabled());
    std::copy(frame.begin(), frame.end(), draw.Board()->GetBits());
    draw.Present();
    ExpectBoardAt(0, 0, 2);
    // F5 is handled only inside the game; outside it the window keeps its size.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_F5;
    SDL_PushEvent(&key);
    draw.ProcessMessages();
    int32_t w = 0, h = 0;
    window.SurfaceSize(w, h);
    EXPECT_EQ(w, 640);
    draw.Close();
    EXPECT_TRUE(window.ScreenSaverEnabled());
    // Close destroys the window, so a handle obtained earlier must not be used afterwards.
    EXPECT_EQ(window.Handle(), nullptr);
}

// The next key, button or focus-lost event; SDL ends each poll cycle once, so a false answer is retried.
bool NextInput(Events& events, TPlatformEvent& out) {
    // Expose, focus-gained and mouse-move events are dropped, since the window may produce them by
    // itself. After 20 tries it gives up, and `out` may then hold one of the skipped events.
    for (int i = 0; i < 20; ++i)
        if (events.Poll(out) && out.Kind != TEventKind::Expose && out.Kind != TEventKind::FocusGained &&
            out.Kind != TEventKind::MouseMove)
            return true;
    return false;
}

// Follows one key and one mouse button through the queue and the mirror, then checks that losing
// the focus releases both although no release event arrives.
TEST_F(SdlDisplay, EventsAreTranslatedAndMirrored) {
    ASSERT_TRUE(window.SetMode(false, 320, 240));
    SdlKeyMirror& keys = *platform.GetSdlKeys();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    // The key symbol stays 0, so the scan code alone has to identify the key.
    e.key.keysym.scancode = SDL_SCANCODE_KP_0;
    e.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&e);
    TPlatformEvent out;
    ASSERT_TRUE(NextInput(*platform.GetEvents(), out));
    EXPECT_EQ(out.Kind, TEventKind::KeyDown);
    EXPECT_EQ(out.Key, vk::Numpad0);
    EXPECT_TRUE(out.Alt);
    EXPECT_TRUE(keys.KeyDown(vk::Numpad0));

    // Clears the key fields, since the members of SDL_Event share the same memory.
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    ASSERT_TRUE(NextInput(*platform.GetEvents(), out));
    EXPECT_EQ(out.Kind, TEventKind::MouseDown);
    // Has to be checked before the next poll, because handling the focus event clears the button.
    EXPECT_TRUE(keys.KeyDown(vk::RButton));
    ASSERT_TRUE(NextInput(*platform.GetEvents(), out));
    EXPECT_EQ(out.Kind, TEventKind::FocusLost);
    EXPECT_FALSE(keys.ApplicationActive());
    EXPECT_FALSE(keys.KeyDown(vk::Numpad0));
    EXPECT_FALSE(keys.KeyDown(vk::RButton));

    // Letters follow the symbol on the key and digits its position. A key with punctuation in a
    // letter's place gives 0: the French comma key must not also act as M. Keypad digits keep
    // codes of their own, so keypad 1 is 0x61 while the digit row gives '1'.
    const struct {
        int keycode, scancode, key;
    } table[] = {{SDLK_a, SDL_SCANCODE_A, 'A'},
                 {SDLK_z, SDL_SCANCODE_Z, 'Z'},
                 {SDLK_1, SDL_SCANCODE_1, '1'},
                 {SDLK_0, SDL_SCANCODE_0, '0'},
                 {SDLK_F1, SDL_SCANCODE_F1, vk::F1},
                 {SDLK_F12, SDL_SCANCODE_F12, vk::F12},
                 {SDLK_KP_1, SDL_SCANCODE_KP_1, 0x61},
                 {SDLK_KP_9, SDL_SCANCODE_KP_9, 0x69},
                 {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, vk::Return},
                 {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, vk::Add},
                 {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, vk::Decimal},
                 {SDLK_INSERT, SDL_SCANCODE_INSERT, vk::Insert},
                 {SDLK_LEFT, SDL_SCANCODE_LEFT, vk::Left},
                 {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, vk::RShift},
                 {SDLK_LALT, SDL_SCANCODE_LALT, vk::LMenu},
                 {SDLK_MUTE, SDL_SCANCODE_MUTE, 0},
                 // German: Z and Y change places.
                 {SDLK_z, SDL_SCANCODE_Y, 'Z'},
                 {SDLK_y, SDL_SCANCODE_Z, 'Y'},
                 // French: A and Q change places, M sits right of L, the digits need Shift.
                 {SDLK_a, SDL_SCANCODE_Q, 'A'},
                 {SDLK_m, SDL_SCANCODE_SEMICOLON, 'M'},
                 {SDLK_COMMA, SDL_SCANCODE_M, 0},
                 {SDLK_AMPERSAND, SDL_SCANCODE_1, '1'},
                 // Russian: no Latin letter on the key, its position decides.
                 {0x44F, SDL_SCANCODE_Z, 'Z'},
                 {0, SDL_SCANCODE_X, 'X'}};
    for (const auto& t : table)
        EXPECT_EQ(SdlEvents::VirtualKey(t.keycode, t.scancode), t.key) << t.keycode << " " << t.scancode;
}

// Both events of a tap are handled in one dispatch, before the sampler looks: the press is kept.
TEST_F(SdlDisplay, ATapHandledInOneDispatchIsLatchedUntilSampled) {
    ASSERT_TRUE(window.SetMode(false, 320, 240));
    SdlKeyMirror& keys = *platform.GetSdlKeys();
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_Y;
    e.key.keysym.sym = SDLK_z; // the key labelled Z on a German keyboard
    SDL_PushEvent(&e);
    // Reusing the event keeps the scan code and symbol, so press and release refer to the same
    // key.
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
    TPlatformEvent out;
    ASSERT_TRUE(NextInput(*platform.GetEvents(), out));
    EXPECT_EQ(out.Key, 'Z');
    ASSERT_TRUE(NextInput(*platform.GetEvents(), out));
    EXPECT_EQ(out.Kind, TEventKind::KeyUp);
    EXPECT_EQ(out.Key, 'Z');
    // The current state already says released; the press survives just in the latch that
    // SampleKeys reads.
    EXPECT_FALSE(keys.KeyDown('Z'));
    TKeySample sample;
    keys.SampleKeys(sample);
    EXPECT_TRUE(sample.Pressed['Z']);
    EXPECT_FALSE(sample.Down['Z']);
    // Y is the position of the key, not its label, so nothing may be recorded under it.
    EXPECT_FALSE(sample.Pressed['Y']);
    // The first sample used up the latch, so one tap counts as one press.
    TKeySample next;
    keys.SampleKeys(next);
    EXPECT_FALSE(next.Pressed['Z']);
}

TEST(SdlMessage, WithoutADisplayTheMessageGoesToStandardError) {
    const char* saved = std::getenv("DISPLAY");
    // Copied before the variable is removed, because the pointer from getenv may no longer be
    // valid after unsetenv.
    std::string keep = saved ? saved : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    testing::internal::CaptureStderr();
    SdlMessageBox("Velmora", "DirectDraw Error\r(DDERR_GENERIC)");
    const std::string err = testing::internal::GetCapturedStderr();
    // The carriage return inside the message becomes a line feed, the caption goes in front with a
    // colon, and a line feed ends the output.
    EXPECT_EQ(err, "Velmora: DirectDraw Error\n(DDERR_GENERIC)\n");
    if (saved) setenv("DISPLAY", keep.c_str(), 1);
    // Shift-JIS captions and messages become UTF-8.
    EXPECT_EQ(SdlShiftJisToUtf8("\x83\x65\x83\x58\x83\x67"), "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88");
    // Plain ASCII passes through unchanged, whereas each of the two-byte katakana above turns into
    // three bytes.
    EXPECT_EQ(SdlShiftJisToUtf8("plain"), "plain");
}

} // namespace
