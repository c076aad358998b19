// The 40 pictures that events put over the field.
#pragma once

#include <cstdint>
#include <string>

#include "database/Catalog.h"
#include "engine/SorvikSheet.h"

class TOrvgPictureItem : public TCatalogItem {
  public:
    enum : int32_t { efNone = 0, efRotation = 1, efWave = 2 };

    explicit TOrvgPictureItem(int32_t id);
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;
    // Loads the picture again; a missing or bad file raises.
    void LoadFromStream(TStream& s) override;

    void Show(const std::string& name, double x, double y, bool scrollsWithMap, double zoom, double top,
              double bottom, bool useTransparentColor, double red, double green, double blue, double gray,
              int32_t effect, double power);
    void MoveTo(double x, double y, int32_t zoom, int32_t top, int32_t bottom, int32_t red, int32_t green,
                int32_t blue, int32_t gray, int32_t effect, int32_t power, int32_t frames);
    void ErasePicture();
    void LoadGraphic();
    void Update();
    // shake and flash come from the screen effects.
    void Draw(TSorvikBoard& board);

    TSorvikSheet& TopSheet() { return top_; }
    TSorvikSheet& BottomSheet() { return bottom_; }

    std::string PictureName;
    double BaseX, BaseY;
    double PicX, PicY;
    bool ScrollsWithMap;
    double Zoom;
    // Percent; the top one covers the whole picture without a transparent colour.
    double TopTransparency, BottomTransparency;
    bool UseTransparentColor;
    double PicRed, PicGreen, PicBlue, PicGray;
    int32_t Effect;
    // Turn speed in 1/256 turns a frame, or the wave's strength.
    double EffectPower;
    double TargetX, TargetY;
    int32_t TargetZoom;
    int32_t TargetTopTransparency, TargetBottomTransparency;
    int32_t TargetRed, TargetGreen, TargetBlue, TargetGray;
    int32_t TargetEffectPower;
    int32_t MoveFrames;
    // 1/256 turns.
    double Angle;
    int32_t WavePhase;

  private:
    // With a transparent colour the first holds the upper half and the second the lower half.
    TSorvikSheet top_;
    TSorvikSheet bottom_;
};

class TOrvgPicture : public TCatalogOf<TOrvgPictureItem> {
  public:
    static constexpr int32_t kPictures = 40;

    TOrvgPicture() { Reset(); }
    // Slots 1 to 40, empty.
    void Reset();
    // Keeps exactly the slots 1 to 40, whatever ids a save holds.
    void LoadFromStream(TStream& s) override;

    // Null for an id without a slot.
    TOrvgPictureItem* GetPicture(int32_t id) const { return Find(id); }
    void UpdateAll();
    void DrawAll(TSorvikBoard& board);
    void ClearAll();

    // Scroll followers of the map, n in 1/16 pixel.
    void ScrollDown(int32_t n);
    void ScrollUp(int32_t n);
    void ScrollLeft(int32_t n);
    void ScrollRight(int32_t n);

  private:
    void MoveScrolling(double dx, double dy);
};

extern TOrvgPicture* GamePictures;
