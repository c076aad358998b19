// Effects over the whole picture of the field and of battles: tone, flash, shake, weather and the
// state of one battle animation shown on the map.
#pragma once

#include <cstdint>
#include <functional>

#include "database/Catalog.h"
#include "engine/GR_Animation.h"
#include "engine/SorvikSheet.h"

// Nearest integer, ties to even; NaN gives 0 and values beyond the 32-bit range are held at its ends.
int32_t RoundToInt(double v);
// Toward zero, with the same guards.
int32_t TruncToInt(double v);
// A tone percentage rounded as above and held to 0..200.
int32_t ToneArgument(double percent);
// One frame of a gradual change: closes 1 / (framesLeft + 1) of the gap, landing exactly on the target
// when no frames are left (a negative count from a save counts as none).
void ApproachTarget(double& value, double target, int32_t framesLeft);
// Plays the sounds of one frame of an animation through the music library.
void PlayAnimationFrameSound(const TOrvAnimationGraphic& graphic, int32_t frame);
// Game frames that the party's or the troop's animation runs: two a frame, and on the whole screen
// no longer than two a frame of its timing span.
int64_t BattleAnimationLength(const TOrvAnimationGraphic& graphic, bool wholeScreen);

// Calls from the screen effects into the map characters, by the map animation's target id (the party
// character, a vehicle or a map event); installed by the unit that provides them and left out while unset.
struct TOrvgScreenLinks {
    // Raises the map's message for an id that has no character.
    std::function<void(int32_t targetId)> findTarget;
    // The character's own flash, started with 0 frames.
    std::function<void(int32_t targetId, const TAnimationFlash& flash)> flashTarget;
    // The character's screen position; false when it has none.
    std::function<bool(int32_t targetId, int32_t& x, int32_t& y)> targetPosition;
};

extern TOrvgScreenLinks ScreenLinks;

class TOrvgScreen : public TCatalogBaseItem {
  public:
    static constexpr int kParticles = 255;
    enum : int32_t { wkNone = 0, wkRain = 1, wkSnow = 2, wkFog = 3, wkSandstorm = 4 };
    enum : int32_t { fmOnce = 0, fmRepeat = 1, fmStopped = 2 };
    // Target ids of the map animation besides map events.
    enum : int32_t { atParty = 10001, atVehicle1 = 10002, atVehicle2 = 10003, atFlyingVehicle = 10004 };

    struct TParticle {
        int32_t life = 0;
        int32_t x = 0, y = 0;
        int32_t opacity = 0;
        double accX = 0, accY = 0;
        double velX = 0, velY = 0;
    };

    TOrvgScreen();
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;
    // Also sets the fog sheet up again for a saved fog or sandstorm.
    void LoadFromStream(TStream& s) override;

    // Held to 0..200, the range the sheets' tone works in, whatever a save holds.
    int32_t GetToneRed() const { return ToneArgument(ToneRed); }
    int32_t GetToneGreen() const { return ToneArgument(ToneGreen); }
    int32_t GetToneBlue() const { return ToneArgument(ToneBlue); }
    int32_t GetToneGray() const { return ToneArgument(ToneGray); }
    int32_t GetFlashStrength() const { return RoundToInt(FlashStrength); }
    // Puts the screen's tone and flash on one colour layer of a sheet.
    void ApplyToneTo(TSorvikColorControl& control) const {
        control.SetTone(GetToneRed(), GetToneGreen(), GetToneBlue(), GetToneGray(), FlashRed, FlashGreen,
                        FlashBlue, GetFlashStrength(), true);
    }

    void StartTone(int32_t red, int32_t green, int32_t blue, int32_t gray, int32_t frames);
    void StartFlash(int32_t red, int32_t green, int32_t blue, double strength, int32_t frames, int32_t mode);
    // The screen flash of one animation frame, gone after the next update.
    void FlashOnce(const TAnimationFlash& flash) {
        StartFlash(flash.red, flash.green, flash.blue, flash.strength, 0, fmOnce);
    }
    // The flash is gone after the next update.
    void StopFlash();
    void StartShake(int32_t strength, int32_t speed, int32_t frames, int32_t mode);
    void StopShake() { ShakeFrames = 0; }
    void SetWeather(int32_t kind, int32_t strength);

    // Raises for an animation the database lacks and for a target without a character.
    void ShowAnimation(int32_t animationId, bool mirror, int32_t targetId, bool wholeScreen);
    // After a save was read: the running animation takes its graphic and its target again.
    void RestoreAnimationTarget();

    // Scroll followers of the map, n in 1/16 pixel; each returns the whole turns of the weather field.
    int32_t ScrollWeatherDown(int32_t n);
    int32_t ScrollWeatherUp(int32_t n);
    int32_t ScrollWeatherLeft(int32_t n);
    int32_t ScrollWeatherRight(int32_t n);

    void Update();
    void UpdateWeather();
    void DrawWeather(TSorvikBoard& board);
    void DrawAnimation(TSorvikBoard& board);

    const TParticle& Particle(int i) const { return particles_[i < 0 || i > kParticles ? 0 : i]; }
    TOrvAnimationGraphic& AnimationGraphic() { return animation_; }
    TSorvikSheet& RainSheet() { return rain_; }
    TSorvikSheet& FogSheet() { return fog_; }
    int32_t FogOpacity1() const { return fogOpacity1_; }
    int32_t FogOpacity2() const { return fogOpacity2_; }

    int32_t ToneTargetRed, ToneTargetGreen, ToneTargetBlue, ToneTargetGray;
    double ToneRed, ToneGreen, ToneBlue, ToneGray;
    int32_t ToneFrames;
    int32_t FlashMode;
    int32_t FlashRed, FlashGreen, FlashBlue;
    double FlashStrength;
    int32_t FlashFrames;
    // What a repeating flash starts again with; not saved.
    double FlashRepeatStrength = 0;
    int32_t FlashRepeatFrames = 0;
    int32_t ShakeMode;
    int32_t ShakeStrength, ShakeSpeed;
    int32_t ShakeX, ShakeY;
    int32_t ShakeFrames;
    // 1/16 pixel, 0..5119 and 0..2559.
    int32_t WeatherX, WeatherY;
    int32_t AnimationId;
    // atParty and the vehicles, else a map event id.
    int32_t AnimationTargetId;
    int32_t AnimationCount;
    bool AnimationRunning;
    bool AnimationWholeScreen;
    int32_t WeatherKind;
    // 0 to 2.
    int32_t WeatherStrength;

  private:
    // The strength as a table index.
    int32_t StrengthIndex() const;

    TOrvAnimationGraphic animation_;
    TSorvikSheet rain_;
    TSorvikSheet fog_;
    int32_t fogOpacity1_ = 0, fogOpacity2_ = 0;
    uint32_t fogCount1_ = 0, fogCount2_ = 0;
    TParticle particles_[kParticles + 1];
};

extern TOrvgScreen* GameScreen;
