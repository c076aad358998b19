/*
 * Keeps and draws the effects laid over the picture: tone, flash, shake, weather and one map
 * animation. Start and Set calls store goals and frame counts, Update moves the present values one
 * game frame towards them, and the Draw methods turn the result into sheet drawings. Both Draw
 * methods add the shake offset to their positions, and the weather offset, kept in 1/16 pixel,
 * shifts rain, snow and whole-screen animations. The particle slots are shared by rain, snow and
 * sandstorm. After a save is read, LoadFromStream rebuilds the fog sheet's colours, while
 * RestoreAnimationTarget must be called separately for a running animation.
 */
#include "state/OGD_Screen.h"

#include <algorithm>
#include <cmath>

#include "database/DataBaseObj.h"
#include "database/GameRandom.h"
#include "engine/Cantrel.h"

TOrvgScreen* GameScreen = nullptr;
TOrvgScreenLinks ScreenLinks;

namespace {

constexpr int32_t kFieldWidth = 320, kFieldHeight = 160;
// In 1/16 pixel, so WeatherX runs over 5120 values and WeatherY over 2560.
constexpr int32_t kWeatherWidth = kFieldWidth * 16, kWeatherHeight = kFieldHeight * 16;
// Equals the highest slot DrawWeather shows for rain and snow, 20 + 40 * 2; raising the drawn
// count needs this raised too.
constexpr int kRainCandidates = 100;
constexpr int kFirstGrain = 3;
// Beyond a screen width a shake shows nothing more; every drawing adds the offsets to its positions.
constexpr int32_t kMaxShake = 320;

constexpr int32_t kLayer1Opacity[3] = {32, 64, 96};
constexpr int32_t kLayer2Opacity[3] = {64, 80, 160};

struct TRgb {
    uint8_t r, g, b;
};
constexpr TRgb kFogColors[3] = {{255, 255, 255}, {240, 240, 240}, {230, 230, 230}};
constexpr TRgb kSandColors[7] = {{240, 240, 180}, {230, 230, 170}, {220, 220, 160}, {255, 255, 240},
                                 {255, 255, 32},  {255, 180, 32},  {255, 32, 32}};

// NaN must be caught first, because it passes through clamp unchanged and converting it to an
// integer is undefined. Both limits are exact as doubles.
double Held(double v) {
    if (std::isnan(v)) return 0;
    return std::clamp(v, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX));
}

int32_t Hold(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The remainder of a division that rounds toward minus infinity, so offsets stay in 0..size - 1.
int32_t Wrap(int64_t v, int32_t size) {
    // The remainder takes the sign of v: -5 with size 5120 gives -5 here and 5115 after the
    // correction.
    int64_t r = v % size;
    return static_cast<int32_t>(r < 0 ? r + size : r);
}

} // namespace

int32_t RoundToInt(double v) {
    return static_cast<int32_t>(std::nearbyint(Held(v)));
}

int32_t TruncToInt(double v) {
    return static_cast<int32_t>(std::trunc(Held(v)));
}

int32_t ToneArgument(double percent) {
    return std::clamp(RoundToInt(percent), 0, 200);
}

void PlayAnimationFrameSound(const TOrvAnimationGraphic& graphic, int32_t frame) {
    graphic.PlayFrameSound(frame,
                           [](const std::string& path, int32_t volume, int32_t tempo, int32_t balance) {
                               CantrelPlaySoundEx(path.c_str(), volume, tempo, balance);
                           });
}

// An unset animation counts as 0 frames. With 20 frames and a timing span of 15 the result is 40,
// or 30 on the whole screen.
int64_t BattleAnimationLength(const TOrvAnimationGraphic& graphic, bool wholeScreen) {
    const TOrvAnimationItem* animation = graphic.Animation();
    const int64_t frames = 2 * static_cast<int64_t>(animation ? animation->FrameCount() : 0);
    return wholeScreen ? std::min<int64_t>(frames, 2 * static_cast<int64_t>(graphic.GetTimingSpan()))
                       : frames;
}

// Callers lower the counter before the call, which makes the steps equal: from 100 to 0 in 4
// frames the counter reads 3, 2, 1, 0 and the value 75, 50, 25, 0.
void ApproachTarget(double& value, double target, int32_t framesLeft) {
    if (framesLeft <= 0)
        value = target;
    else
        value += (target - value) / (framesLeft + 1.0);
}

TOrvgScreen::TOrvgScreen() {
    rain_.SetSize(6, 26);
    rain_.Transparent = true;
    rain_.SetPaletteEntry(1, 255, 255, 255);
    // The rain streak: one pixel a row, moving a column left every 4 rows, from column 5 at the
    // top to column 0 in row 23. UpdateWeather moves drops by the same slope.
    for (int32_t row = 0; row < 24; ++row)
        rain_.GetScanLine(row)[5 - row / 4] = 1;
    // The snowflake lies below the streak on the same sheet; DrawWeather picks either by its
    // source rectangle.
    rain_.FillRect(Bounds(0, 24, 2, 2), 1);
    rain_.UpdatePalette();

    fog_.SetSize(16, 18);
    // The fog pattern uses palette entries 1 to 3 at random. Their colours come later, from
    // SetWeather.
    for (int32_t row = 0; row < 16; ++row)
        for (int32_t col = 0; col < 16; ++col)
            fog_.GetScanLine(row)[col] = static_cast<uint8_t>(Random(3) + 1);
    // Four sand grains, each one pixel wide and two high, in palette entries 4 to 7; DrawWeather
    // chooses one by slot number.
    for (int32_t row = 16; row < 18; ++row)
        for (int32_t col = 0; col < 4; ++col)
            fog_.GetScanLine(row)[col] = static_cast<uint8_t>(4 + col);
    fog_.UpdatePalette();
    // Gives the public fields without initialisers their first values, and must come before
    // anything reads them.
    TOrvgScreen::Clear();
}

// The chunk numbers identify the fields in saved data, so a number must keep its field. The
// defaults equal the values Clear sets, and an unknown chunk leaves d untouched. Particles, fog
// opacities and the flash repeat values have no chunk.
void TOrvgScreen::GetVarData(int32_t chunk, TCatalogVarData& d, bool) {
    switch (chunk) {
    case 1:
        d.SetInt(&ToneTargetRed, 100);
        return;
    case 2:
        d.SetInt(&ToneTargetGreen, 100);
        return;
    case 3:
        d.SetInt(&ToneTargetBlue, 100);
        return;
    case 4:
        d.SetInt(&ToneTargetGray, 100);
        return;
    case 11:
        d.SetDouble(&ToneRed, 100);
        return;
    case 12:
        d.SetDouble(&ToneGreen, 100);
        return;
    case 13:
        d.SetDouble(&ToneBlue, 100);
        return;
    case 14:
        d.SetDouble(&ToneGray, 100);
        return;
    case 15:
        d.SetInt(&ToneFrames, 0);
        return;
    case 20:
        d.SetInt(&FlashMode, 0);
        return;
    case 21:
        d.SetInt(&FlashRed, 0);
        return;
    case 22:
        d.SetInt(&FlashGreen, 0);
        return;
    case 23:
        d.SetInt(&FlashBlue, 0);
        return;
    case 24:
        d.SetDouble(&FlashStrength, 0);
        return;
    case 25:
        d.SetInt(&FlashFrames, 0);
        return;
    case 30:
        d.SetInt(&ShakeMode, 0);
        return;
    case 31:
        d.SetInt(&ShakeStrength, 0);
        return;
    case 32:
        d.SetInt(&ShakeSpeed, 0);
        return;
    case 33:
        d.SetInt(&ShakeX, 0);
        return;
    case 34:
        d.SetInt(&ShakeY, 0);
        return;
    case 35:
        d.SetInt(&ShakeFrames, 0);
        return;
    case 41:
        d.SetInt(&WeatherX, 0);
        return;
    case 42:
        d.SetInt(&WeatherY, 0);
        return;
    case 43:
        d.SetInt(&AnimationId, 0);
        return;
    case 44:
        d.SetInt(&AnimationTargetId, 0);
        return;
    case 45:
        d.SetInt(&AnimationCount, 0);
        return;
    case 46:
        d.SetBool(&AnimationRunning, false);
        return;
    case 47:
        d.SetBool(&AnimationWholeScreen, false);
        return;
    case 48:
        d.SetInt(&WeatherKind, 0);
        return;
    case 49:
        d.SetInt(&WeatherStrength, 0);
        return;
    }
}

void TOrvgScreen::Clear() {
    ToneTargetRed = ToneTargetGreen = ToneTargetBlue = ToneTargetGray = 100;
    ToneRed = ToneGreen = ToneBlue = ToneGray = 100.0;
    ToneFrames = 0;
    FlashMode = fmOnce;
    FlashRed = FlashGreen = FlashBlue = 0;
    FlashStrength = 0;
    FlashFrames = 0;
    ShakeMode = 0;
    ShakeStrength = ShakeSpeed = ShakeX = ShakeY = ShakeFrames = 0;
    WeatherX = WeatherY = 0;
    AnimationId = AnimationTargetId = AnimationCount = 0;
    AnimationRunning = AnimationWholeScreen = false;
    WeatherKind = wkNone;
    WeatherStrength = 0;
    fogOpacity1_ = fogOpacity2_ = 0;
    // Particles are numbered from 1; slot 0 takes no draws.
    particles_[0] = TParticle();
    for (int i = 1; i <= kParticles; ++i) {
        TParticle& p = particles_[i];
        p = TParticle();
        // Staggered lives keep the slots from expiring together. Lives above the limit of rain or
        // snow count down unseen, since DrawWeather skips them.
        p.life = Random(40);
        p.x = Random(kFieldWidth);
        p.y = Random(kFieldHeight);
    }
}

void TOrvgScreen::LoadFromStream(TStream& s) {
    TCatalogBaseItem::LoadFromStream(s);
    // Offsets from a save are kept in their ranges, since every drawing adds them to positions.
    ShakeX = std::clamp(ShakeX, -kMaxShake, kMaxShake);
    ShakeY = std::clamp(ShakeY, -kMaxShake, kMaxShake);
    WeatherX = Wrap(WeatherX, kWeatherWidth);
    WeatherY = Wrap(WeatherY, kWeatherHeight);
    // The fog palette and opacities are not saved, so they are derived again from the loaded kind
    // and strength; this has to follow the base call.
    SetWeather(WeatherKind, WeatherStrength);
}

// WeatherStrength keeps the value it was given. Holding the index to 0..2 keeps table reads and
// the particle loops in bounds: a strength of 7 acts as 2.
int32_t TOrvgScreen::StrengthIndex() const {
    return std::clamp(WeatherStrength, 0, 2);
}

void TOrvgScreen::StartTone(int32_t red, int32_t green, int32_t blue, int32_t gray, int32_t frames) {
    ToneTargetRed = red;
    ToneTargetGreen = green;
    ToneTargetBlue = blue;
    ToneTargetGray = gray;
    ToneFrames = frames;
    // Without this the old tone would still be drawn until the next Update.
    if (frames == 0) {
        ToneRed = red;
        ToneGreen = green;
        ToneBlue = blue;
        ToneGray = gray;
    }
}

void TOrvgScreen::StartFlash(int32_t red, int32_t green, int32_t blue, double strength, int32_t frames,
                             int32_t mode) {
    FlashRed = red;
    FlashGreen = green;
    FlashBlue = blue;
    FlashStrength = strength;
    FlashFrames = frames;
    FlashMode = mode;
    // FlashStrength and FlashFrames run down in Update, so a repeating flash needs its starting
    // values kept apart.
    FlashRepeatStrength = strength;
    FlashRepeatFrames = frames;
}

void TOrvgScreen::StopFlash() {
    // Leaving fmRepeat keeps Update from refilling the flash; with no frames left the strength
    // then drops to 0 in one step.
    FlashMode = fmStopped;
    FlashFrames = 0;
}

// ShakeX is not reset, so a new shake goes on from the present offset without a jump.
void TOrvgScreen::StartShake(int32_t strength, int32_t speed, int32_t frames, int32_t mode) {
    ShakeStrength = strength;
    ShakeSpeed = speed;
    ShakeFrames = frames;
    ShakeMode = mode;
}

void TOrvgScreen::SetWeather(int32_t kind, int32_t strength) {
    WeatherKind = kind;
    WeatherStrength = strength;
    // Rain and snow use their own sheet with fixed colours, so nothing needs preparing for them.
    if (kind != wkFog && kind != wkSandstorm) return;
    // Fog needs only the three pattern entries, while a sandstorm also colours the four grain
    // entries. Both overwrite 1 to 3, so changing between them leaves no old pattern colours.
    if (kind == wkFog)
        for (int i = 0; i < 3; ++i)
            fog_.SetPaletteEntry(i + 1, kFogColors[i].r, kFogColors[i].g, kFogColors[i].b);
    else
        for (int i = 0; i < 7; ++i)
            fog_.SetPaletteEntry(i + 1, kSandColors[i].r, kSandColors[i].g, kSandColors[i].b);
    fogOpacity1_ = kLayer1Opacity[StrengthIndex()];
    fogOpacity2_ = kLayer2Opacity[StrengthIndex()];
    fog_.UpdatePalette();
}

void TOrvgScreen::ShowAnimation(int32_t animationId, bool mirror, int32_t targetId, bool wholeScreen) {
    // The lookup comes before any field changes, so a missing id raises with the previous state
    // intact.
    const TOrvAnimationItem& animation = DbAnimations->ById(animationId);
    AnimationId = animationId;
    AnimationTargetId = targetId;
    AnimationCount = 0;
    animation_.SetAnimation(&animation, mirror ? 1 : 0, false);
    if (ScreenLinks.findTarget) ScreenLinks.findTarget(targetId);
    // Set after findTarget, so a raise for a missing character never reaches the start.
    AnimationRunning = true;
    AnimationWholeScreen = wholeScreen;
}

// AnimationCount is left alone, so the animation goes on at the saved frame. The mirror choice is
// not saved and becomes 0.
void TOrvgScreen::RestoreAnimationTarget() {
    if (!AnimationRunning || AnimationId <= 0) return;
    animation_.SetAnimation(&DbAnimations->ById(AnimationId), 0, false);
    if (ScreenLinks.findTarget) ScreenLinks.findTarget(AnimationTargetId);
}

// The added height makes the quotient 1 when the offset stays in range. From 100, n = 50 gives 50
// and returns 1, while n = 256 gives 2404 and returns 0, as the top edge was crossed.
int32_t TOrvgScreen::ScrollWeatherDown(int32_t n) {
    int64_t v = int64_t{WeatherY} - n + kWeatherHeight;
    WeatherY = Wrap(v, kWeatherHeight);
    return Hold(v / kWeatherHeight);
}

// From 2500, n = 100 makes v 5160: the offset becomes 40 and the result 2, one more than without a
// crossing.
int32_t TOrvgScreen::ScrollWeatherUp(int32_t n) {
    int64_t v = int64_t{WeatherY} + n + kWeatherHeight;
    WeatherY = Wrap(v, kWeatherHeight);
    return Hold(v / kWeatherHeight);
}

// Adds n, because the weather offset is added to drawing positions and the picture moves right
// when the view goes left.
int32_t TOrvgScreen::ScrollWeatherLeft(int32_t n) {
    int64_t v = int64_t{WeatherX} + n + kWeatherWidth;
    WeatherX = Wrap(v, kWeatherWidth);
    return Hold(v / kWeatherWidth);
}

int32_t TOrvgScreen::ScrollWeatherRight(int32_t n) {
    int64_t v = int64_t{WeatherX} - n + kWeatherWidth;
    WeatherX = Wrap(v, kWeatherWidth);
    return Hold(v / kWeatherWidth);
}

void TOrvgScreen::Update() {
    // The counters drop before the values move; ApproachTarget relies on this to arrive in exactly
    // the requested number of frames.
    if (ToneFrames > 0) --ToneFrames;
    if (FlashFrames > 0) --FlashFrames;
    if (ShakeFrames > 0) --ShakeFrames;

    ApproachTarget(ToneRed, ToneTargetRed, ToneFrames);
    ApproachTarget(ToneGreen, ToneTargetGreen, ToneFrames);
    ApproachTarget(ToneBlue, ToneTargetBlue, ToneFrames);
    ApproachTarget(ToneGray, ToneTargetGray, ToneFrames);

    ApproachTarget(FlashStrength, 0, FlashFrames);
    // The refill happens in the same update that reaches 0, so the zero is never drawn: strength
    // 20 over 4 frames shows 15, 10, 5 and then 20 again.
    if (FlashFrames < 1 && FlashMode == fmRepeat) {
        FlashStrength = FlashRepeatStrength;
        FlashFrames = FlashRepeatFrames;
    }

    if (ShakeFrames > 0) {
        // The phase follows the frames left, and the mask brings it into 0..255.
        const int64_t angle = (int64_t{ShakeSpeed} + 2) * ShakeFrames * 4;
        const int32_t target =
            TruncToInt(Sin256(static_cast<int32_t>(angle & 255)) * (2.0 * ShakeStrength + 1));
        // The most the offset may move in one update. Strength 3 and speed 4 give a swing of up to
        // 7 pixels either way, approached by at most 4 a frame.
        const int64_t d = int64_t{ShakeStrength} * ShakeSpeed / 4 + 1;
        const int64_t x = std::max(int64_t{ShakeX} - d, std::min(int64_t{ShakeX} + d, int64_t{target}));
        ShakeX = static_cast<int32_t>(std::clamp<int64_t>(x, -kMaxShake, kMaxShake));
        ShakeY = 0;
    } else {
        ShakeX = ShakeY = 0;
    }

    if (AnimationRunning) {
        // The count is raised first, so the first update gives 1, still frame 0. Three frames run
        // through counts 1 to 5 and stop at 6; an unset animation stops at once.
        AnimationCount = Hold(int64_t{AnimationCount} + 1);
        const TOrvAnimationItem* a = animation_.Animation();
        const int64_t frames = a ? a->FrameCount() : 0;
        if (AnimationCount < 2 * frames) {
            // Each animation frame lasts two game frames.
            const int32_t f = AnimationCount / 2;
            // Must follow the fade above, which would otherwise clear this flash before it is
            // drawn. It replaces any other screen flash while the animation runs.
            FlashOnce(animation_.GetScreenFlash(f));
            if (ScreenLinks.flashTarget)
                ScreenLinks.flashTarget(AnimationTargetId, animation_.GetTargetFlash(f));
            // Both counts of a frame pass here, so testing for the odd one plays its sounds once.
            if (AnimationCount % 2 == 1) PlayAnimationFrameSound(animation_, f);
        } else {
            AnimationRunning = false;
        }
    }

    UpdateWeather();
}

void TOrvgScreen::UpdateWeather() {
    switch (WeatherKind) {
    case wkRain:
        // All candidates move whatever the strength; strength only decides how many are drawn. A
        // drop lives 12 updates, falling 48 pixels, and an expired slot restarts with a chance of
        // one in ten.
        for (int i = 1; i <= kRainCandidates; ++i) {
            TParticle& p = particles_[i];
            if (p.life > 0) {
                --p.life;
                p.x -= 1;
                p.y += 4;
            } else if (Random(10) == 0) {
                p.life = 12;
                p.x = Random(kFieldWidth);
                p.y = Random(kFieldHeight);
            }
        }
        break;
    case wkSnow:
        // Flakes fall 2 or 3 pixels and drift 0 or 1 to the left, for 30 updates.
        for (int i = 1; i <= kRainCandidates; ++i) {
            TParticle& p = particles_[i];
            if (p.life > 0) {
                --p.life;
                p.x -= Random(2);
                p.y += Random(2) + 2;
            } else if (Random(20) == 0) {
                p.life = 30;
                p.x = Random(kFieldWidth);
                p.y = Random(kFieldHeight);
            }
        }
        break;
    case wkSandstorm:
        for (int i = kFirstGrain; i <= kParticles; ++i) {
            TParticle& p = particles_[i];
            if (p.life > 0) {
                --p.life;
                // Here accX and accY hold the speed, and velX and velY the constant gain added to
                // it, so grains get faster as they fly.
                p.accX += p.velX;
                p.accY += p.velY;
                p.x = Hold(int64_t{p.x} + TruncToInt(p.accX));
                p.y = Hold(int64_t{p.y} + TruncToInt(p.accY));
                p.opacity += 2;
            } else if (Random(10) == 0) {
                // Two separate draws, so the two directions are independent. The horizontal start
                // offset and gain share the sign of c, which drives grains away from the middle.
                // With c and s at 0.5 and e at 40, a grain starts at 200, 20 and reaches 206, 26
                // after three updates.
                const double c = Cos256(Random(127) + 1);
                const double s = Sin256(Random(127) + 1);
                const int32_t e = Random(80) + 16;
                p.life = 80;
                p.x = TruncToInt(e * c * 2) + 160;
                p.y = TruncToInt(e * s);
                p.opacity = 180;
                // The slot still holds the speed of its last grain, which must not carry over.
                p.accX = p.accY = 0;
                p.velX = 2 * c;
                p.velY = 2 * s;
            }
        }
        break;
    default:
        break;
    }
}

void TOrvgScreen::DrawWeather(TSorvikBoard& board) {
    const int32_t sx = ShakeX, sy = ShakeY;
    const int32_t wx = WeatherX / 16, wy = WeatherY / 16;
    const int32_t strength = StrengthIndex();

    if (WeatherKind == wkRain || WeatherKind == wkSnow) {
        const bool rain = WeatherKind == wkRain;
        const int32_t maxLife = rain ? 12 : 30;
        const TRect source = rain ? Bounds(0, 0, 6, 24) : Bounds(0, 24, 2, 2);
        // Applied at every drawing, since tone and flash can change with each Update.
        ApplyToneTo(rain_.SecondControl);
        const int last = 20 + 40 * strength;
        for (int i = 1; i <= last; ++i) {
            const TParticle& p = particles_[i];
            // Slots may still hold longer lives from Clear or another weather; those would be
            // drawn far too strongly, so they wait until they have run down.
            if (p.life < 1 || p.life > maxLife) continue;
            // Particles fade with age: a raindrop at strength 2 goes from 12 * 7 = 84 down to 7.
            rain_.Opacity = p.life * (strength + (rain ? 5 : 7));
            // Copies one field size apart keep the picture covered at any offset, and make the
            // jump from 5119 to 0 invisible.
            for (int32_t k = -1; k <= 1; ++k)
                for (int32_t j = -1; j <= 2; ++j)
                    board.Draw(wx + k * kFieldWidth + p.x + sx, wy + j * kFieldHeight + p.y + sy, rain_,
                               source);
        }
        return;
    }
    if (WeatherKind != wkFog && WeatherKind != wkSandstorm) return;

    ApplyToneTo(fog_.SecondControl);
    // These advance per drawing, not per Update. Their periods of 64, 128 and 8192 divide the
    // 32-bit range, so unsigned overflow causes no jump.
    ++fogCount1_;
    ++fogCount2_;
    const int32_t o1 = static_cast<int32_t>(fogCount1_ / 4 % 16);
    const int32_t o2 = static_cast<int32_t>(fogCount2_ / 8 % 16);
    const int32_t bob = TruncToInt(Sin256(static_cast<int32_t>(fogCount1_ / 32 % 256)) * 8) - 4;
    const TRect pattern = Bounds(0, 0, 16, 16);
    fog_.Opacity = fogOpacity1_;
    // The first layer drifts right by o1, the second left by o2 while bobbing up and down. Each
    // shift stays below one tile of 16 pixels, so its restart does not show.
    for (int32_t i = 0; i <= 14; ++i)
        for (int32_t j = -16; j <= 19; ++j)
            board.Draw(j * 16 + sx + o1, i * 16 + sy, fog_, pattern);
    fog_.Opacity = fogOpacity2_;
    for (int32_t i = -16; i <= 15; ++i)
        for (int32_t j = 0; j <= 20; ++j)
            board.Draw(j * 16 + sx - o2, i * 16 + sy + bob, fog_, pattern);

    if (WeatherKind == wkSandstorm) {
        // Strength gives 127, 191 or 255 as the last slot, the final one being kParticles.
        const int last = 127 + 64 * strength;
        for (int i = kFirstGrain; i <= last; ++i) {
            const TParticle& p = particles_[i];
            // A grain starts at 180 and gains 2 in each of 80 updates, reaching 340, so it is held
            // to full opacity.
            fog_.Opacity = std::min(255, p.opacity);
            board.Draw(p.x + sx, p.y + sy, fog_, Bounds(i % 4, 16, 1, 2));
        }
    }
    fog_.Opacity = 255;
}

void TOrvgScreen::DrawAnimation(TSorvikBoard& board) {
    if (!AnimationRunning) return;
    const TOrvAnimationItem* a = animation_.Animation();
    const int32_t f = AnimationCount / 2;
    // The count can come from a save, so the frame is checked before it is used.
    if (!a || f < 0 || f >= a->FrameCount()) return;
    const int32_t sx = ShakeX, sy = ShakeY;
    // Repeated at field distance like rain, so the animation moves with the scrolling map instead
    // of sticking to the screen.
    if (AnimationWholeScreen) {
        const int32_t wx = WeatherX / 16, wy = WeatherY / 16;
        for (int32_t k = -1; k <= 1; ++k)
            for (int32_t j = -1; j <= 2; ++j)
                animation_.DrawFrame(board, wx + k * kFieldWidth + sx, wy + j * kFieldHeight + sy,
                                     a->largeCells, f);
        return;
    }
    if (a->scope == 1) {
        animation_.DrawFrame(board, 160 + sx, 120 + sy, a->largeCells, f);
        return;
    }
    int32_t x = 0, y = 0;
    // Without the link or a character on the screen nothing is drawn; x and y are only used after
    // a successful answer.
    if (!ScreenLinks.targetPosition || !ScreenLinks.targetPosition(AnimationTargetId, x, y)) return;
    // Pixels to raise the animation above the character's position: at y = 100, anTop draws at 76
    // and anMiddle at 88.
    const int32_t lift = a->anchor == TOrvAnimationItem::anTop      ? 24
                         : a->anchor == TOrvAnimationItem::anMiddle ? 12
                                                                    : 0;
    animation_.DrawFrame(board, x + sx, y + sy - lift, a->largeCells, f);
}
