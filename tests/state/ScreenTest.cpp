/*
 * Drives the screen state object through tone, flash, shake, weather and map animation, checking
 * its fields, its saved bytes and the pixels it draws. A test usually starts an effect, calls
 * Update or UpdateWeather a known number of times, then reads the fields or draws onto the 320 x
 * 240 board. Effects share one random generator, so the fixture seeds it before the screen is
 * built, and one test replays the draws in the same order. Saved and Load from the base fixture
 * carry the state through its byte form. The animation tests add a database animation and replace
 * the hooks in ScreenLinks, which must be put back afterwards because they capture the fixture.
 */
#include <cmath>
#include <vector>

#include "database/GameRandom.h"
#include "platform/Files.h"
#include "state/OGD_Screen.h"
#include "tests/state/StateFixture.h"

namespace {

class Screen : public StateTest {
  protected:
    void SetUp() override {
        StateTest::SetUp();
        // The seed must come before the screen is built: the constructor already draws the fog
        // pixels and the starting particles, so a later seed would leave those different from run
        // to run.
        SeedRandom(7);
        screen = std::make_unique<TOrvgScreen>();
        board.SetSize(320, 240);
    }
    void TearDown() override {
        // The screen goes before the base class drops the database, because a running animation is
        // bound to a database record by address.
        screen.reset();
        StateTest::TearDown();
    }
    // Counts pixels whose value is not 0, so overlapping particles count once and a particle drawn
    // in colour 0 would not count at all.
    int LitPixels() const {
        int n = 0;
        for (int32_t y = 0; y < board.Height(); ++y)
            for (int32_t x = 0; x < board.Width(); ++x)
                n += board.Pixel(x, y) != 0;
        return n;
    }
    std::unique_ptr<TOrvgScreen> screen;
    TSorvikBoard board;
};

TEST_F(Screen, EveryChunkSurvivesSaveAndLoad) {
    TOrvgScreen& s = *screen;
    s.StartTone(10, 20, 30, 40, 5);
    s.ToneRed = 1.5;
    s.ToneGreen = 2.5;
    s.ToneBlue = 3.5;
    s.ToneGray = 4.5;
    // 17.25 has an exact binary form, so the strength can be compared with plain equality after
    // its trip through the saved double.
    s.StartFlash(1, 2, 3, 17.25, 9, TOrvgScreen::fmRepeat);
    s.StartShake(3, 4, 30, 1);
    s.ShakeX = -2;
    s.ShakeY = 1;
    s.WeatherX = 100;
    s.WeatherY = 200;
    s.AnimationId = 3;
    s.AnimationTargetId = 10002;
    s.AnimationCount = 11;
    s.AnimationRunning = true;
    s.AnimationWholeScreen = true;
    s.SetWeather(TOrvgScreen::wkSnow, 2);
    std::vector<uint8_t> bytes = Saved(s);

    SeedRandom(7);
    TOrvgScreen copy;
    Load(copy, bytes);
    // Equal bytes alone would miss a field that both saving and loading leave out, which is why
    // single fields are checked by value as well.
    EXPECT_EQ(Saved(copy), bytes);
    EXPECT_EQ(copy.ToneTargetGray, 40);
    EXPECT_EQ(copy.ToneBlue, 3.5);
    EXPECT_EQ(copy.ToneFrames, 5);
    EXPECT_EQ(copy.FlashMode, TOrvgScreen::fmRepeat);
    EXPECT_EQ(copy.FlashBlue, 3);
    EXPECT_EQ(copy.FlashStrength, 17.25);
    EXPECT_EQ(copy.FlashFrames, 9);
    EXPECT_EQ(copy.ShakeMode, 1);
    EXPECT_EQ(copy.ShakeSpeed, 4);
    EXPECT_EQ(copy.ShakeX, -2);
    EXPECT_EQ(copy.ShakeFrames, 30);
    EXPECT_EQ(copy.WeatherY, 200);
    EXPECT_EQ(copy.AnimationTargetId, 10002);
    EXPECT_TRUE(copy.AnimationWholeScreen);
    EXPECT_EQ(copy.WeatherKind, TOrvgScreen::wkSnow);
    EXPECT_EQ(copy.WeatherStrength, 2);

    // An empty record is the cleared state.
    Load(copy, {0});
    // 100 is the neutral tone for both the current value and the target, so loading a bare
    // terminator has to reset fields that the previous load had filled.
    EXPECT_EQ(copy.ToneRed, 100.0);
    EXPECT_EQ(copy.ToneTargetRed, 100);
    EXPECT_EQ(copy.FlashMode, 0);
    EXPECT_FALSE(copy.AnimationRunning);
    EXPECT_EQ(copy.WeatherKind, 0);
}

// Worked bytes: a cleared screen saves only its terminator; a tone of red 50 at once and rain of
// strength 2 add the red target (chunk 1), the current red as a double (chunk 11) and the weather's
// kind and strength (chunks 48, 49).
TEST_F(Screen, SavedBytesHoldOnlyWhatDiffersFromClear) {
    EXPECT_EQ(Saved(*screen), std::vector<uint8_t>{0});
    screen->StartTone(50, 100, 100, 100, 0);
    screen->SetWeather(1, 2);
    // Each chunk is id, size, payload. 50.0 is 0x4049000000000000, stored low byte first, hence
    // six zeros, 0x49 and 0x40. The three targets of 100 and the duration of 0 equal their
    // defaults and take no bytes.
    EXPECT_EQ(Saved(*screen),
              (std::vector<uint8_t>{1, 1, 50, 11, 8, 0, 0, 0, 0, 0, 0, 0x49, 0x40, 48, 1, 1, 49, 1, 2, 0}));
}

// Red falls from 100 to 0 in ten steps of 10, green from 100 to 37 in steps of 6.3. The steps run
// in doubles and may leave rounding residue, so the way there is compared with a tolerance.
TEST_F(Screen, ToneChangeReachesItsTargetExactlyOnTheLastFrame) {
    screen->StartTone(0, 37, 200, 3, 10);
    for (int i = 1; i <= 9; ++i) {
        screen->Update();
        EXPECT_NE(screen->ToneGreen, 37.0) << i;
        EXPECT_NEAR(screen->ToneRed, 100 - 10 * i, 1e-9);
    }
    screen->Update();
    // Plain equality is deliberate here: the tenth frame has to land on the target itself, not on
    // a value a rounding error away from it.
    EXPECT_EQ(screen->ToneRed, 0.0);
    EXPECT_EQ(screen->ToneGreen, 37.0);
    EXPECT_EQ(screen->ToneBlue, 200.0);
    EXPECT_EQ(screen->ToneGray, 3.0);

    // A duration of 0 applies the tone inside StartTone, so the getter sees 50 without any Update
    // in between.
    screen->StartTone(50, 50, 50, 50, 0);
    EXPECT_EQ(screen->GetToneRed(), 50);
    // Ties round to even.
    screen->ToneRed = 2.5;
    screen->ToneGreen = 3.5;
    EXPECT_EQ(screen->GetToneRed(), 2);
    EXPECT_EQ(screen->GetToneGreen(), 4);
}

TEST_F(Screen, FlashOnceRepeatingAndStopped) {
    screen->StartFlash(31, 0, 0, 30, 3, TOrvgScreen::fmOnce);
    screen->Update();
    // A flash of 30 over 3 frames loses a third of its starting strength each time: 20, 10, 0.
    EXPECT_DOUBLE_EQ(screen->FlashStrength, 20);
    screen->Update();
    screen->Update();
    EXPECT_EQ(screen->FlashStrength, 0);

    // Over 4 frames the strength runs 18, 12, 6, and the fourth Update puts it back to 24 with a
    // full frame count, so a repeating flash never shows 0 at the end of a cycle.
    screen->StartFlash(31, 31, 31, 24, 4, TOrvgScreen::fmRepeat);
    for (int cycle = 0; cycle < 3; ++cycle) {
        for (int i = 0; i < 3; ++i)
            screen->Update();
        EXPECT_GT(screen->FlashStrength, 0);
        EXPECT_LT(screen->FlashStrength, 24);
        screen->Update();
        EXPECT_EQ(screen->FlashStrength, 24) << cycle;
        EXPECT_EQ(screen->FlashFrames, 4);
    }
    // The second Update after the stop matters: a repeat mode left in place would bring the flash
    // back to 24 there.
    screen->StopFlash();
    screen->Update();
    EXPECT_EQ(screen->GetFlashStrength(), 0);
    screen->Update();
    EXPECT_EQ(screen->GetFlashStrength(), 0);
}

TEST_F(Screen, ShakeMovesWithinItsAmplitudeAndSettles) {
    struct Case {
        int32_t strength, speed, bound;
    };
    // The bound is 2 * strength + 1, giving 1, 11 and 19. Strength 0 therefore still moves the
    // picture one pixel to either side.
    for (const Case c : {Case{0, 9, 1}, Case{5, 5, 11}, Case{9, 9, 19}}) {
        screen->StartShake(c.strength, c.speed, 60, 0);
        int32_t lo = 0, hi = 0;
        // The largest move per frame, in whole-number division: 0 * 9 / 4 + 1 = 1, 5 * 5 / 4 + 1 =
        // 7 and 9 * 9 / 4 + 1 = 21.
        const int32_t step = c.strength * c.speed / 4 + 1;
        int32_t last = 0;
        // Only 59 of the 60 frames run here. The last one is left for the check after the loop,
        // since it brings the offset back to 0 at once, whatever the step limit.
        for (int i = 0; i < 59; ++i) {
            screen->Update();
            lo = std::min(lo, screen->ShakeX);
            hi = std::max(hi, screen->ShakeX);
            EXPECT_LE(std::abs(screen->ShakeX - last), step);
            last = screen->ShakeX;
            EXPECT_EQ(screen->ShakeY, 0);
        }
        EXPECT_GE(lo, -c.bound);
        EXPECT_LE(hi, c.bound);
        EXPECT_LT(lo, 0);
        EXPECT_GT(hi, 0);
        screen->Update();
        EXPECT_EQ(screen->ShakeX, 0);
    }
    // With so many frames left the shake cannot run out by itself, so the 0 after the next Update
    // can only come from StopShake.
    screen->StartShake(3, 4, 65535, 1);
    screen->Update();
    screen->StopShake();
    screen->Update();
    EXPECT_EQ(screen->ShakeX, 0);
}

// Worked by hand, frame by frame: the shake's sine target and its step limit, and a flash whose
// strength closes 1/(frames left + 1) of the gap in doubles (15.4999..., not 15.5, on the third frame).
TEST_F(Screen, ShakeOffsetsAndFlashStrengthFrameByFrame) {
    const struct {
        int32_t strength, speed;
        // In the first row the move from 1 to -6 is 7 pixels, exactly the step limit for strength
        // 5 and speed 5. The second row's largest move, from -13 to 5, is 18 and stays under its
        // limit of 21.
        std::vector<int32_t> offsets;
    } shakes[] = {
        {5, 5, {3, 9, 10, 7, 1, -6}},
        {9, 9, {14, -3, -18, -13, 5, 18}},
    };
    for (const auto& c : shakes) {
        screen->StartShake(c.strength, c.speed, 60, 0);
        std::vector<int32_t> seen;
        for (size_t i = 0; i < c.offsets.size(); ++i) {
            screen->Update();
            seen.push_back(screen->ShakeX);
        }
        EXPECT_EQ(seen, c.offsets) << c.strength;
        // Stopping and updating once returns the offset to 0, the resting position from which the
        // next row's numbers were worked out.
        screen->StopShake();
        screen->Update();
    }

    screen->StartFlash(31, 0, 0, 31, 6, TOrvgScreen::fmOnce);
    std::vector<int32_t> strengths;
    for (int i = 0; i < 6; ++i) {
        screen->Update();
        strengths.push_back(screen->GetFlashStrength());
    }
    // The steps are 31 / 6 each: 25.83, 20.67, 15.4999, 10.33, 5.17, 0. The third entry depends on
    // the order of the double arithmetic: an exact 15.5 would round to the even 16 instead of 15.
    EXPECT_EQ(strengths, (std::vector<int32_t>{26, 21, 15, 10, 5, 0}));
}

TEST_F(Screen, WeatherFieldFollowsTheScrollAndWraps) {
    // One tile to the right moves the field 16 pixels left, wrapping at 320.
    screen->ScrollWeatherRight(256);
    // Offsets count sixteenths of a pixel, so the 320 pixel wide field spans 320 * 16 = 5120 units
    // and its 160 pixel height spans 2560. Going 256 below 0 wraps to 4864.
    EXPECT_EQ(screen->WeatherX, 5120 - 256);
    EXPECT_EQ(screen->WeatherX / 16, 304);
    screen->ScrollWeatherLeft(256);
    EXPECT_EQ(screen->WeatherX, 0);
    screen->ScrollWeatherDown(16);
    EXPECT_EQ(screen->WeatherY, 2544);
    EXPECT_EQ(screen->ScrollWeatherUp(16), 2);
    EXPECT_EQ(screen->WeatherY, 0);
    // Offsets and steps from data far out of range still land in the field.
    screen->WeatherX = INT32_MAX;
    // Subtracting INT32_MIN from INT32_MAX gives 2^32 - 1, which does not fit in 32 bits. The test
    // pins only the range of the result, not which place in the field it lands on.
    screen->ScrollWeatherRight(INT32_MIN);
    EXPECT_GE(screen->WeatherX, 0);
    EXPECT_LT(screen->WeatherX, 5120);
}

TEST_F(Screen, SheetsHoldTheStreakFlakeFogAndGrains) {
    TSorvikSheet& rain = screen->RainSheet();
    ASSERT_EQ(rain.Width(), 6);
    ASSERT_EQ(rain.Height(), 26);
    // The streak is one pixel wide and leans to the left as it falls: rows 0 to 3 light column 5,
    // rows 4 to 7 column 4, down to rows 20 to 23 in column 0.
    for (int32_t row = 0; row < 24; ++row)
        for (int32_t col = 0; col < 6; ++col)
            EXPECT_EQ(rain.GetScanLine(row)[col], col == 5 - row / 4 ? 1 : 0);
    // The flake sits below the streak in the same sheet, and these two pixels fix its right edge
    // at column 1.
    EXPECT_EQ(rain.GetScanLine(25)[1], 1);
    EXPECT_EQ(rain.GetScanLine(25)[2], 0);
    TSorvikSheet& fog = screen->FogSheet();
    for (int32_t row = 0; row < 16; ++row)
        for (int32_t col = 0; col < 16; ++col) {
            EXPECT_GE(fog.GetScanLine(row)[col], 1);
            EXPECT_LE(fog.GetScanLine(row)[col], 3);
        }
    // Row 17 lies outside the 16 x 16 fog tile. Colour 7 is out of the fog's range of 1 to 3, so
    // the palette can give the grains a colour of their own.
    EXPECT_EQ(fog.GetScanLine(17)[3], 7);

    struct Case {
        int32_t kind, strength, opacity1, opacity2;
        uint8_t red1;
    };
    // Strengths are held to 0 to 2: 7 gives the same opacities as strength 2 (96 and 160), and -3
    // the same as strength 0 (32 and 64). The first fog colour depends on the kind alone, with red
    // 255 for kind 3 and 240 for kind 4.
    for (const Case c : {Case{3, 0, 32, 64, 255}, Case{3, 2, 96, 160, 255}, Case{4, 1, 64, 80, 240},
                         Case{4, 7, 96, 160, 240}, Case{4, -3, 32, 64, 240}}) {
        screen->SetWeather(c.kind, c.strength);
        EXPECT_EQ(screen->FogOpacity1(), c.opacity1);
        EXPECT_EQ(screen->FogOpacity2(), c.opacity2);
        EXPECT_EQ(fog.Palette()[1].peRed, c.red1);
    }
    EXPECT_EQ(fog.Palette()[7].peGreen, 32);
}

// The random draws in their order and number, replayed from the same seed.
TEST_F(Screen, RandomDrawsOfTheSheetsParticlesAndWeatherInTurn) {
    SeedRandom(21);
    TOrvgScreen s;
    // The next number after construction serves as a marker. If the replay below uses up exactly
    // as many draws, its own next number is the same one.
    const int32_t afterCreate = Random(1 << 30);
    SeedRandom(21);
    for (int32_t row = 0; row < 16; ++row)
        for (int32_t col = 0; col < 16; ++col)
            ASSERT_EQ(s.FogSheet().GetScanLine(row)[col], Random(3) + 1) << row << "," << col;
    for (int i = 1; i <= TOrvgScreen::kParticles; ++i) {
        const TOrvgScreen::TParticle& p = s.Particle(i);
        // Declarators in one declaration are evaluated from left to right, which fixes the order
        // life, x, y. The same calls written as function arguments would have no fixed order.
        const int32_t life = Random(40), x = Random(320), y = Random(160);
        ASSERT_EQ(std::vector<int32_t>({p.life, p.x, p.y}), std::vector<int32_t>({life, x, y})) << i;
    }
    EXPECT_EQ(Random(1 << 30), afterCreate);

    struct Case {
        int32_t kind, first, last;
    };
    for (const Case c : {Case{TOrvgScreen::wkRain, 1, 100}, Case{TOrvgScreen::wkSnow, 1, 100},
                         Case{TOrvgScreen::wkSandstorm, 3, 255}}) {
        s.Clear();
        s.SetWeather(c.kind, 0);
        // The whole list, slot 0 included, is copied before the update, so particles that the
        // weather kind must leave alone are compared too.
        std::vector<TOrvgScreen::TParticle> expected;
        for (int i = 0; i <= TOrvgScreen::kParticles; ++i)
            expected.push_back(s.Particle(i));
        SeedRandom(5);
        s.UpdateWeather();
        const int32_t afterUpdate = Random(1 << 30);
        SeedRandom(5);
        for (int i = c.first; i <= c.last; ++i) {
            TOrvgScreen::TParticle& e = expected[static_cast<size_t>(i)];
            // A particle is either moved or given a chance of rebirth in one update, never both,
            // so one that dies now waits at least until the next update.
            if (e.life > 0) {
                --e.life;
                if (c.kind == TOrvgScreen::wkRain) {
                    e.x -= 1;
                    e.y += 4;
                } else if (c.kind == TOrvgScreen::wkSnow) {
                    // Snow draws the sideways step before the fall. It drifts left by 0 or 1 and
                    // falls by 2 or 3 pixels, whereas rain moves by fixed amounts and draws
                    // nothing.
                    e.x -= Random(2);
                    e.y += Random(2) + 2;
                } else {
                    e.opacity += 2;
                }
            } else if (c.kind == TOrvgScreen::wkSandstorm) {
                // Nine dead grains in ten stay dead and use up this single draw. The ones that are
                // born take three more.
                if (Random(10) != 0) continue;
                // Cosine and sine come from two separate draws, so they do not belong to one
                // angle. The range 1 to 127 is less than half of a 256-step turn, which keeps the
                // sine from going negative.
                const double cx = Cos256(Random(127) + 1), sy = Sin256(Random(127) + 1);
                const int32_t d = Random(80) + 16;
                // Grains start around column 160 at a distance d of 16 to 95. With d = 20 and cx =
                // 0.5, x is 20 * 0.5 * 2 + 160 = 180 and the sideways speed is 1. The cast cuts
                // towards zero.
                e = {80,
                     static_cast<int32_t>(d * cx * 2) + 160,
                     static_cast<int32_t>(d * sy),
                     180,
                     0,
                     0,
                     2 * cx,
                     2 * sy};
            } else if (Random(c.kind == TOrvgScreen::wkRain ? 10 : 20) == 0) {
                // Birth has a chance of 1 in 10 for rain and 1 in 20 for snow, and sets the life
                // before drawing x and then y. A newborn particle is not moved in the same update.
                e.life = c.kind == TOrvgScreen::wkRain ? 12 : 30;
                e.x = Random(320);
                e.y = Random(160);
            }
        }
        EXPECT_EQ(Random(1 << 30), afterUpdate) << c.kind;
        for (int i = 0; i <= TOrvgScreen::kParticles; ++i) {
            const TOrvgScreen::TParticle& p = s.Particle(i);
            const TOrvgScreen::TParticle& e = expected[static_cast<size_t>(i)];
            EXPECT_EQ(std::vector<double>(
                          {double(p.life), double(p.x), double(p.y), double(p.opacity), p.velX, p.velY}),
                      std::vector<double>(
                          {double(e.life), double(e.x), double(e.y), double(e.opacity), e.velX, e.velY}))
                << c.kind << " " << i;
        }
    }
}

// Fog opacities and palette are derived from the kind and strength, so a load has to set them up
// again. Without that the copy would keep the opacity 0 of a new screen.
TEST_F(Screen, FogIsSetUpAgainWhenASaveIsRead) {
    screen->SetWeather(TOrvgScreen::wkFog, 1);
    std::vector<uint8_t> bytes = Saved(*screen);
    TOrvgScreen copy;
    EXPECT_EQ(copy.FogOpacity1(), 0);
    Load(copy, bytes);
    EXPECT_EQ(copy.FogOpacity1(), 64);
    EXPECT_EQ(copy.FogSheet().Palette()[2].peRed, 240);
}

TEST_F(Screen, RainAndSnowDrawTheirLivingParticles) {
    struct Case {
        int32_t kind, maxLife;
    };
    for (const Case c : {Case{TOrvgScreen::wkRain, 12}, Case{TOrvgScreen::wkSnow, 30}}) {
        screen->Clear();
        screen->SetWeather(c.kind, 2);
        // Starting lives are at most 39, so after 200 updates each living particle was born from
        // this weather and its life is bounded by 12 or 30.
        for (int i = 0; i < 200; ++i)
            screen->UpdateWeather();
        int living = 0;
        for (int i = 1; i <= 100; ++i) {
            EXPECT_LE(screen->Particle(i).life, c.maxLife);
            living += screen->Particle(i).life > 0;
        }
        // Rain lives 12 updates and then waits about 10, snow lives 30 and waits about 20. More
        // than half of the hundred are therefore alive on average, far above the limit tested.
        EXPECT_GT(living, 10);
        // Particles beyond the first 100 are never moved by rain or snow.
        EXPECT_LE(screen->Particle(101).life, 39);
        board.Clear();
        screen->DrawWeather(board);
        EXPECT_GT(LitPixels(), 0);
    }
    // A strength from data beyond the table draws no more than strength 2.
    screen->WeatherStrength = 1000;
    board.Clear();
    screen->DrawWeather(board);
    EXPECT_GT(LitPixels(), 0);
}

TEST_F(Screen, SandGrainsFlyOutwardAndSpeedUp) {
    screen->SetWeather(TOrvgScreen::wkSandstorm, 2);
    for (int i = 0; i < 300; ++i)
        screen->UpdateWeather();
    int born = 0;
    for (int i = 3; i <= 255; ++i) {
        const TOrvgScreen::TParticle& p = screen->Particle(i);
        // Dead grains, and grains born in the very last update with their life still at 80, are
        // left out.
        if (p.life <= 0 || p.life >= 80) continue;
        ++born;
        // Opacity starts at 180 and grows by 2 for each unit of life spent: a grain with 70 left
        // has 180 + 2 * 10 = 200.
        EXPECT_EQ(p.opacity, 180 + 2 * (80 - p.life));
        EXPECT_GE(p.velY, 0);
    }
    EXPECT_GT(born, 100);
    // Grains 1 and 2 are never used.
    EXPECT_EQ(screen->Particle(1).opacity, 0);
    board.Clear();
    screen->DrawWeather(board);
    // Grains alone could light at most 253 * 2 = 506 pixels, so passing 1000 shows that the fog
    // layers are drawn as well.
    EXPECT_GT(LitPixels(), 1000);
}

TEST_F(Screen, WeatherDrawsItsCandidatesByStrength) {
    // Particle returns a const reference, but the screen itself is not const, so casting the const
    // away to plant test particles is well defined.
    auto particle = [&](int i) -> TOrvgScreen::TParticle& {
        return const_cast<TOrvgScreen::TParticle&>(screen->Particle(i));
    };
    auto prepare = [&](int32_t kind, int32_t strength) {
        // Clear keeps the sand colours but leaves both fog layers at opacity 0: only grains draw.
        screen->SetWeather(kind, strength);
        screen->Clear();
        // The fields are written directly because calling SetWeather again would raise the fog
        // opacities, and fog pixels would drown the count of single grains.
        screen->WeatherKind = kind;
        screen->WeatherStrength = strength;
        for (int i = 0; i <= TOrvgScreen::kParticles; ++i)
            particle(i) = TOrvgScreen::TParticle();
    };
    // Plants one living particle in slot i, draws, counts the lit pixels and blanks the slot
    // again, so calls do not influence each other. An index outside the list plants nothing and
    // simply draws what is there.
    auto lit = [&](int i) {
        if (i >= 0 && i <= TOrvgScreen::kParticles) particle(i) = {5, 100, 50, 255, 0, 0, 0, 0};
        board.Clear();
        screen->DrawWeather(board);
        if (i >= 0 && i <= TOrvgScreen::kParticles) particle(i) = TOrvgScreen::TParticle();
        return LitPixels();
    };
    struct Case {
        int32_t kind, strength, first, last;
    };
    // Strength decides how many slots are drawn: rain uses 20, 60 or 100 of them, sand ends at
    // slot 127, 191 or 255. Each row is probed at both ends and one slot beyond them.
    for (const Case c : {Case{TOrvgScreen::wkRain, 0, 1, 20}, Case{TOrvgScreen::wkRain, 1, 1, 60},
                         Case{TOrvgScreen::wkRain, 2, 1, 100}, Case{TOrvgScreen::wkSnow, 2, 1, 100},
                         Case{TOrvgScreen::wkSandstorm, 0, 3, 127}, Case{TOrvgScreen::wkSandstorm, 1, 3, 191},
                         Case{TOrvgScreen::wkSandstorm, 2, 3, 255}}) {
        prepare(c.kind, c.strength);
        EXPECT_EQ(lit(c.first - 1), 0) << c.kind << " " << c.strength;
        EXPECT_GT(lit(c.first), 0) << c.kind << " " << c.strength;
        EXPECT_GT(lit(c.last), 0) << c.kind << " " << c.strength;
        EXPECT_EQ(lit(c.last + 1), 0) << c.kind << " " << c.strength;
    }

    // Strength 2: 253 grains of 1 x 2 pixels, each at its own place.
    prepare(TOrvgScreen::wkSandstorm, 2);
    // The places form a grid with 8 pixels between neighbours, from (16, 8) for slot 1 to (256,
    // 64) for slot 255, so no grains overlap. Slots 1 and 2 are filled too but must not be drawn.
    for (int i = 1; i <= TOrvgScreen::kParticles; ++i)
        particle(i) = {5, 8 + (i % 32) * 8, 8 + (i / 32) * 8, 255, 0, 0, 0, 0};
    EXPECT_EQ(lit(-1), 253 * 2);
}

TEST_F(Screen, MapAnimationRunsTwoGameFramesPerAnimationFrame) {
    DbAnimations->GetOrCreate(2);
    // An unknown animation id has to throw before anything is started, which the next check
    // confirms.
    EXPECT_ANY_THROW(screen->ShowAnimation(99, false, 10001, false));
    EXPECT_FALSE(screen->AnimationRunning);
    screen->ShowAnimation(2, true, 10001, true);
    EXPECT_TRUE(screen->AnimationRunning);
    EXPECT_EQ(screen->AnimationTargetId, 10001);
    EXPECT_EQ(screen->AnimationGraphic().Mirror(), 1);
    // These 39 updates stop one short of the end. The fortieth finishes the animation, which at
    // two updates a frame means 20 frames in the new database record.
    for (int i = 1; i < 40; ++i)
        screen->Update();
    EXPECT_TRUE(screen->AnimationRunning);
    screen->Update();
    EXPECT_FALSE(screen->AnimationRunning);
    EXPECT_EQ(screen->AnimationCount, 40);
}

// Adds a three-frame animation with two timings and hooks that record which targets were looked up
// and flashed, so no real map events are needed.
class ScreenAnimation : public Screen {
  protected:
    void SetUp() override {
        Screen::SetUp();
        // One 96 x 96 cell of colour 3.
        WritePicture("Battle", "burst.png", 480, 96, [](int32_t x, int32_t) { return x < 96 ? 3 : 0; });
        TOrvAnimationItem* a = DbAnimations->GetOrCreate(5);
        a->fileName = "burst";
        a->frames.Clear();
        // A zoom of 10 shrinks the 96 pixel cell to under 10 pixels, small enough for the drawing
        // test to tell one position from another.
        for (int f = 0; f < 3; ++f)
            a->frames.Add()->cells.Add()->zoom = 10;
        TOrvAnimationTimingItem* t1 = a->timings.Add();
        t1->frame = 1;
        t1->flash = TOrvAnimationTimingItem::ftScreen;
        t1->flashGreen = 0;
        t1->sound.fileName = "boom";
        t1->sound.volume = 70;
        TOrvAnimationTimingItem* t2 = a->timings.Add();
        t2->frame = 2;
        t2->flash = TOrvAnimationTimingItem::ftTargets;
        t2->flashStrength = 12;
        // Stands in for the event lookup. It throws before recording, so a refused id leaves no
        // trace in found.
        ScreenLinks.findTarget = [this](int32_t id) {
            if (id != 10001 && id != 7) throw Exception("Event script referenced an event does not exist.");
            found.push_back(id);
        };
        ScreenLinks.flashTarget = [this](int32_t, const TAnimationFlash& f) {
            targetFlashes.push_back(f.strength);
        };
        ScreenLinks.targetPosition = [](int32_t, int32_t& x, int32_t& y) {
            x = 50;
            y = 60;
            return true;
        };
    }
    void TearDown() override {
        // The hooks capture this fixture, so leaving them in the global would let a later test
        // call into a destroyed object.
        ScreenLinks = TOrvgScreenLinks();
        Screen::TearDown();
    }
    std::vector<int32_t> found;
    std::vector<int32_t> targetFlashes;
};

TEST_F(ScreenAnimation, FramesFlashTheScreenAndTargetAndPlayTheirSounds) {
    EXPECT_ANY_THROW(screen->ShowAnimation(5, false, 8, false));
    screen->ShowAnimation(5, false, 10001, false);
    EXPECT_EQ(found, std::vector<int32_t>{10001});
    ClearCalls();
    screen->Update();
    // Timing frames count from 1, so the timing with frame 1 fires on the first Update.
    EXPECT_EQ(screen->FlashGreen, 0);
    EXPECT_EQ(screen->GetFlashStrength(), 31);
    EXPECT_EQ(screen->FlashFrames, 0);
    EXPECT_EQ(Calls(), (std::vector<cantrel::TCantrelCall>{
                           {"CantrelPlaySoundEx", {ProgramFolder + "boom", "70", "100", "50"}}}));
    screen->Update();
    EXPECT_EQ(Calls().size(), 1u);
    for (int i = 0; i < 4; ++i)
        screen->Update();
    EXPECT_FALSE(screen->AnimationRunning);
    // Counts 1 to 5 show frames 0, 1, 1, 2, 2; the target flash starts at the second frame at 7/6.
    EXPECT_EQ(targetFlashes, (std::vector<int32_t>{0, 14, 14, 12, 12}));
}

TEST_F(ScreenAnimation, DrawnOverTheTargetTheScreenCentreOrTheWholeScreen) {
    struct Case {
        bool wholeScreen;
        uint8_t scope, anchor;
        int32_t x, y;
    };
    // The target stands at (50, 60). The top anchor draws 24 pixels above it, the middle anchor 12
    // above, the bottom anchor right on it. Scope 1 ignores the target and uses the middle of the
    // 320 x 240 board.
    for (const Case c : {Case{false, 0, TOrvAnimationItem::anTop, 50, 36},
                         Case{false, 0, TOrvAnimationItem::anMiddle, 50, 48},
                         Case{false, 0, TOrvAnimationItem::anBottom, 50, 60},
                         Case{false, 1, TOrvAnimationItem::anTop, 160, 120},
                         Case{true, 0, TOrvAnimationItem::anTop, 0, 0}}) {
        TOrvAnimationItem& a = DbAnimations->ById(5);
        a.scope = c.scope;
        a.anchor = c.anchor;
        screen->ShowAnimation(5, false, 7, c.wholeScreen);
        board.Clear();
        screen->DrawAnimation(board);
        EXPECT_NE(board.Pixel(c.x, c.y), 0) << c.x << " " << c.y;
        // A tenth of a cell: nothing 20 pixels away.
        EXPECT_EQ(board.Pixel(c.x + 20, c.y + 20), 0) << c.x << " " << c.y;
    }
    // The whole-screen form tiles the 320 x 160 field.
    EXPECT_NE(board.Pixel(0, 160), 0);
    EXPECT_NE(board.Pixel(319, 0), 0);

    // A save read back binds the running animation again, without its mirror.
    screen->ShowAnimation(5, true, 7, false);
    std::vector<uint8_t> bytes = Saved(*screen);
    TOrvgScreen copy;
    Load(copy, bytes);
    // Emptied after the load, so that only the lookup made by RestoreAnimationTarget is counted.
    found.clear();
    copy.RestoreAnimationTarget();
    EXPECT_EQ(found, std::vector<int32_t>{7});
    EXPECT_EQ(copy.AnimationGraphic().Animation(), &DbAnimations->ById(5));
    EXPECT_EQ(copy.AnimationGraphic().Mirror(), 0);
    board.Clear();
    copy.DrawAnimation(board);
    // The loop left scope 0 and the top anchor in the database record, hence the row 60 - 24 = 36.
    EXPECT_NE(board.Pixel(50, 36), 0);
}

TEST_F(Screen, BadCountsFromASaveStayFinite) {
    // A negative frame count must neither divide by zero nor run on forever: a single Update
    // already brings red to its target of 0.
    Load(*screen, IntChunks({{15, -1}, {1, 0}, {25, -1}, {35, -5}, {31, INT32_MAX}, {32, INT32_MAX}}));
    screen->Update();
    EXPECT_EQ(screen->ToneRed, 0.0);
    EXPECT_TRUE(std::isfinite(screen->FlashStrength));
    // Tones from data far outside the sheets' range reach them held.
    screen->ToneGray = 1e12;
    screen->ToneRed = -7;
    // The getters hold the tone to 0 to 200 while the fields keep the raw value, so the limit
    // applies at reading time.
    EXPECT_EQ(screen->GetToneGray(), 200);
    EXPECT_EQ(screen->GetToneRed(), 0);
    screen->SetWeather(TOrvgScreen::wkFog, 0);
    screen->DrawWeather(board);
    // The product of strength and speed is about 4.6 * 10^18 here, far beyond 32 bits, yet the
    // offset has to stay within 320 pixels.
    screen->StartShake(INT32_MAX, INT32_MAX, 10, 0);
    screen->Update();
    EXPECT_NE(screen->ShakeX, 0);
    EXPECT_LE(std::abs(screen->ShakeX), 320);
    // Offsets from a save are brought into their ranges.
    Load(*screen, IntChunks({{33, INT32_MAX}, {34, INT32_MIN}, {41, -16}, {42, 2560 * 3 + 5}}));
    EXPECT_EQ(screen->ShakeX, 320);
    EXPECT_EQ(screen->ShakeY, -320);
    EXPECT_EQ(screen->WeatherX, 5120 - 16);
    EXPECT_EQ(screen->WeatherY, 5);
}

// Casting NaN or a double outside the int range straight to an integer is undefined in C++, so
// these helpers define the outcome: NaN gives 0 and large values stop at the limits. Halves go to
// the even neighbour, and truncation drops the fraction towards zero.
TEST(ScreenRounding, RoundAndTruncHoldTheirRange) {
    EXPECT_EQ(RoundToInt(0.5), 0);
    EXPECT_EQ(RoundToInt(1.5), 2);
    EXPECT_EQ(RoundToInt(-2.5), -2);
    EXPECT_EQ(RoundToInt(1e300), INT32_MAX);
    EXPECT_EQ(RoundToInt(-1e300), INT32_MIN);
    EXPECT_EQ(RoundToInt(std::nan("")), 0);
    EXPECT_EQ(TruncToInt(-2.9), -2);
}

} // namespace
