// The background picture behind the map (and the battle's background layers) with its scrolling.
#pragma once

#include <cstdint>
#include <string>

#include "database/Catalog.h"
#include "engine/SorvikSheet.h"

// Saved as an empty record: the map state sets everything again after a save is read.
class TOrvgPanorama : public TCatalogBaseItem {
  public:
    TOrvgPanorama();
    void GetVarData(int32_t chunk, TCatalogVarData& d, bool reading) override;
    void Clear() override;
    void LoadFromStream(TStream& s) override;

    void Setup(const std::string& file, bool enabled, bool hScroll, bool vScroll, bool hAuto, bool vAuto,
               bool mapLoopsH, bool mapLoopsV, bool transparent, bool proportional, int32_t hSpeed,
               int32_t vSpeed, int32_t mapWidth, int32_t mapHeight);
    // From "Panorama"; a missing or bad file raises.
    void LoadGraphic();
    // From "Frame", whatever Enabled says; an empty name gives a blank 16 x 16 picture.
    void LoadFrameGraphic(const std::string& file);

    void SetOffsetX(int64_t v);
    void SetOffsetY(int64_t v);
    // The map's scroll position, 1/16 pixel, that placing a panorama without scrolling follows.
    void SetMapScroll(int32_t scrollX, int32_t scrollY);
    // Scroll followers of the map, n in 1/16 pixel of map scroll taken as 1/32 pixel of offset.
    void ScrollDown(int32_t n);
    void ScrollUp(int32_t n);
    void ScrollLeft(int32_t n);
    void ScrollRight(int32_t n);
    void UpdateAutoScroll();
    void FitToMap();
    // DrawTile draws anything.
    bool Shown() const { return Enabled && PanoramaWidth >= 1 && PanoramaHeight >= 1; }
    // Fills the 16 x 16 cell at screen position (x, y).
    void DrawTile(TSorvikBoard& board, int32_t x, int32_t y, int32_t shakeY, int32_t shakeX);

    TSorvikSheet& PanoramaSheet() { return sheet_; }

    // 1/32 pixel.
    int32_t OffsetX = 0, OffsetY = 0;
    // 0 when disabled, 16 when enabled without a picture.
    int32_t PanoramaWidth = 0, PanoramaHeight = 0;
    std::string PanoramaFile;
    bool Enabled = false;
    bool HScroll = false, VScroll = false;
    bool HAuto = false, VAuto = false;
    int32_t HSpeed = 0, VSpeed = 0;
    bool MapLoopsH = false, MapLoopsV = false;
    bool Proportional = false;
    // Tiles.
    int32_t MapWidth = 0, MapHeight = 0;
    // 1/16 pixel.
    int32_t MapScrollX = 0, MapScrollY = 0;

  private:
    // The picture with its wrap border, or a blank one for an empty name.
    void LoadPicture(const std::string& folder, const std::string& file);
    // Copies the picture's left columns and top rows past its right and bottom edges.
    void AddWrapBorder();

    TSorvikSheet sheet_;
};

extern TOrvgPanorama* GamePanorama;
