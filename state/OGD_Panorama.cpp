/*
 * Keeps one background picture and paints it onto the screen in 16 x 16 cells, with an offset
 * counted in 1/32 pixel. Setup only stores the settings; LoadGraphic or LoadFrameGraphic then
 * fills the sheet and the picture size, on which the wrapping of both offsets depends. An axis
 * that scrolls moves its offset by steps, while one that doesn't gets it from the map's scroll
 * position through FitToMap, so SetMapScroll has to come before the scroll calls. DrawTile
 * combines offset, cell position and shake.
 */
#include "state/OGD_Panorama.h"

#include <algorithm>

#include "engine/RuntimeData.h"

TOrvgPanorama* GamePanorama = nullptr;

namespace {

constexpr int32_t kCell = 16;

// Remainder that stays in 0..size - 1 for any sign.
int64_t Wrap(int64_t v, int64_t size) {
    // The size must be above 0. C++ gives -5 % 320 as -5, which the next line turns into 315.
    int64_t r = v % size;
    return r < 0 ? r + size : r;
}

// Drops the sign, which UpdateAutoScroll turns into the direction: speed -3 gives 9, or 9/32 pixel
// a call.
int32_t SquaredSpeed(int32_t s) {
    return static_cast<int32_t>(std::min<int64_t>(int64_t{s} * s, INT32_MAX));
}

} // namespace

TOrvgPanorama::TOrvgPanorama() {
    TOrvgPanorama::Clear();
}

void TOrvgPanorama::GetVarData(int32_t, TCatalogVarData&, bool) {}

void TOrvgPanorama::Clear() {
    OffsetX = OffsetY = 0;
    PanoramaWidth = PanoramaHeight = 0;
}

void TOrvgPanorama::LoadFromStream(TStream& s) {
    // The record holds no fields, so the picture is loaded from the file name and Enabled flag
    // already in memory.
    TCatalogBaseItem::LoadFromStream(s);
    LoadGraphic();
}

void TOrvgPanorama::Setup(const std::string& file, bool enabled, bool hScroll, bool vScroll, bool hAuto,
                          bool vAuto, bool mapLoopsH, bool mapLoopsV, bool transparent, bool proportional,
                          int32_t hSpeed, int32_t vSpeed, int32_t mapWidth, int32_t mapHeight) {
    PanoramaFile = file;
    Enabled = enabled;
    HScroll = hScroll;
    VScroll = vScroll;
    HAuto = hAuto;
    VAuto = vAuto;
    MapLoopsH = mapLoopsH;
    MapLoopsV = mapLoopsV;
    sheet_.Transparent = transparent;
    Proportional = proportional;
    HSpeed = hSpeed;
    VSpeed = vSpeed;
    MapWidth = mapWidth;
    MapHeight = mapHeight;
}

void TOrvgPanorama::AddWrapBorder() {
    // The sheet must already be 16 pixels larger each way. With a 10 pixel wide picture, column 25
    // takes column 5; the source is always inside the picture, so copied border pixels aren't read
    // again.
    const int32_t w = PanoramaWidth, h = PanoramaHeight;
    // Pixel by pixel, so that a picture narrower than a cell wraps as well.
    for (int32_t y = 0; y < h + kCell; ++y) {
        uint8_t* row = sheet_.GetScanLine(y);
        const uint8_t* from = sheet_.GetScanLine(y % h);
        for (int32_t x = 0; x < w + kCell; ++x)
            if (x >= w || y >= h) row[x] = from[x % w];
    }
}

void TOrvgPanorama::LoadPicture(const std::string& folder, const std::string& file) {
    if (file.empty()) {
        PanoramaWidth = PanoramaHeight = kCell;
        // One blank cell plus its border, as with a real picture, so a cell cut at any offset
        // stays inside.
        sheet_.SetSize(2 * kCell, 2 * kCell);
        sheet_.Clear();
        return;
    }
    TSorvikSheet picture;
    picture.AutoSize = true;
    picture.LoadFromFile(FindAssetFile(file, folder, ImageExtensions), true);
    PanoramaWidth = picture.Width();
    PanoramaHeight = picture.Height();
    sheet_.SetSize(PanoramaWidth + kCell, PanoramaHeight + kCell);
    sheet_.Clear();
    sheet_.CopyFrom(0, 0, picture.GetBounds(), picture);
    for (int i = 0; i < 256; ++i) {
        const TPaletteEntry& c = picture.Palette()[i];
        sheet_.SetPaletteEntry(i, c.peRed, c.peGreen, c.peBlue);
    }
    sheet_.UpdatePalette();
    // An empty picture would make the border's remainders divide by zero.
    if (PanoramaWidth > 0 && PanoramaHeight > 0) AddWrapBorder();
}

void TOrvgPanorama::LoadGraphic() {
    // Cleared first, so that a disabled panorama, or a load that raises, leaves Shown() false.
    PanoramaWidth = PanoramaHeight = 0;
    sheet_.SetSize(0, 0);
    if (Enabled) LoadPicture("Panorama", PanoramaFile);
    FitToMap();
}

void TOrvgPanorama::LoadFrameGraphic(const std::string& file) {
    PanoramaWidth = PanoramaHeight = 0;
    sheet_.SetSize(0, 0);
    LoadPicture("Frame", file);
    FitToMap();
}

void TOrvgPanorama::SetOffsetX(int64_t v) {
    // A 320 pixel picture wraps at 10240. Without a picture the offset stays 0.
    const int64_t size = int64_t{PanoramaWidth} * 32;
    OffsetX = size > 0 ? static_cast<int32_t>(Wrap(v, size)) : 0;
}

void TOrvgPanorama::SetOffsetY(int64_t v) {
    const int64_t size = int64_t{PanoramaHeight} * 32;
    OffsetY = size > 0 ? static_cast<int32_t>(Wrap(v, size)) : 0;
}

void TOrvgPanorama::SetMapScroll(int32_t scrollX, int32_t scrollY) {
    MapScrollX = scrollX;
    MapScrollY = scrollY;
}

void TOrvgPanorama::ScrollDown(int32_t n) {
    if (VScroll)
        SetOffsetY(int64_t{OffsetY} + n);
    else
        FitToMap();
}

void TOrvgPanorama::ScrollUp(int32_t n) {
    if (VScroll)
        SetOffsetY(int64_t{OffsetY} - n);
    else
        FitToMap();
}

void TOrvgPanorama::ScrollLeft(int32_t n) {
    if (HScroll)
        SetOffsetX(int64_t{OffsetX} - n);
    else
        FitToMap();
}

void TOrvgPanorama::ScrollRight(int32_t n) {
    if (HScroll)
        SetOffsetX(int64_t{OffsetX} + n);
    else
        FitToMap();
}

void TOrvgPanorama::UpdateAutoScroll() {
    if (HScroll && HAuto) {
        if (HSpeed < 0)
            ScrollRight(SquaredSpeed(HSpeed));
        else if (HSpeed > 0)
            ScrollLeft(SquaredSpeed(HSpeed));
    }
    if (VScroll && VAuto) {
        if (VSpeed < 0)
            ScrollDown(SquaredSpeed(VSpeed));
        else if (VSpeed > 0)
            ScrollUp(SquaredSpeed(VSpeed));
    }
}

void TOrvgPanorama::FitToMap() {
    // The picture's extra size is spread over the map's scroll range, never faster than the map.
    if (!HScroll && !MapLoopsH) {
        // Pixels the map can scroll past a 20 tile, 320 pixel screen. For 40 tiles that is 320; a
        // 480 pixel picture has 160 extra, so at the far end, MapScrollX 5120, the offset is 160 *
        // 5120 * 2 / 320 = 5120, or 160 pixels. The 2 turns 1/16 into 1/32 pixel.
        const int64_t range = (int64_t{MapWidth} - 20) * 16;
        const int64_t extra = std::min<int64_t>(range, std::max(0, PanoramaWidth - 320));
        SetOffsetX(range != 0 && Proportional ? extra * MapScrollX * 2 / range : 0);
    }
    if (!VScroll && !MapLoopsV) {
        const int64_t range = (int64_t{MapHeight} - 15) * 16;
        const int64_t extra = std::min<int64_t>(range, std::max(0, PanoramaHeight - 240));
        SetOffsetY(range != 0 && Proportional ? extra * MapScrollY * 2 / range : 0);
    }
}

void TOrvgPanorama::DrawTile(TSorvikBoard& board, int32_t x, int32_t y, int32_t shakeY, int32_t shakeX) {
    if (!Shown()) return;
    const int32_t w = PanoramaWidth, h = PanoramaHeight;
    // Left is at most w - 1, so the cell ends no later than w + 15, the border's last column.
    const auto left = static_cast<int32_t>(Wrap(int64_t{OffsetX} / 32 + w + x - shakeX, w));
    const auto top = static_cast<int32_t>(Wrap(int64_t{OffsetY} / 32 + h + y - shakeY, h));
    board.Draw(x, y, sheet_, Bounds(left, top, kCell, kCell));
}
