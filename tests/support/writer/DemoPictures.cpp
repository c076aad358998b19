#include "tests/support/writer/DemoPictures.h"

#include <filesystem>

#include "tests/support/writer/GameWriter.h"

namespace writer {

namespace {

// A 16x16 cell with a speckle of the second colour.
void Speckled(TIndexedImage& image, int32_t x, int32_t y, uint8_t base, uint8_t speck, uint32_t seed) {
    Fill(image, x, y, 16, 16, base);
    uint32_t r = seed * 2654435761u + 1;
    for (int k = 0; k < 12; ++k) {
        r = r * 1103515245u + 12345u;
        Fill(image, x + static_cast<int32_t>((r >> 8) % 16), y + static_cast<int32_t>((r >> 16) % 16), 1, 1,
             speck);
    }
}

enum : uint8_t {
    kClear = 0,
    kWater,
    kWaterLight,
    kGrass,
    kGrassDark,
    kWall,
    kWallDark,
    kPath,
    kPathDark,
    kFlowerRed,
    kFlowerYellow,
    kTrunk,
    kLeaves,
    kLeavesDark,
    kWood,
    kWoodDark,
};

} // namespace

void WritePicture(const std::string& folder, const std::string& sub, const std::string& name,
                  const TIndexedImage& image) {
    std::filesystem::create_directories(folder + sub);
    WriteBytes(folder + sub + "/" + name + ".xyz", XyzBytes(image));
}

TIndexedImage DemoTileSheet() {
    TIndexedImage image = Blank(480, 256,
                                {{0, 0, 0},
                                 {40, 80, 200},
                                 {90, 140, 230},
                                 {70, 160, 60},
                                 {50, 120, 40},
                                 {120, 120, 130},
                                 {80, 80, 90},
                                 {190, 160, 110},
                                 {150, 120, 80},
                                 {220, 60, 60},
                                 {240, 220, 80},
                                 {110, 70, 30},
                                 {40, 130, 50},
                                 {30, 90, 35},
                                 {170, 120, 60},
                                 {110, 75, 40}});
    // Water and its animation frames (left block), plain water elsewhere in the water area.
    for (int32_t y = 0; y < 128; y += 16)
        for (int32_t x = 0; x < 96; x += 16)
            Speckled(image, x, y, kWater, kWaterLight, static_cast<uint32_t>(x + y));
    // Lower tiles: every 16x16 cell of the lower half gets a ground, so any lower tile id shows something.
    for (int32_t y = 128; y < 256; y += 16)
        for (int32_t x = 0; x < 192; x += 16) {
            int kind = (x / 16 + y / 16) % 4;
            if (kind == 0) Speckled(image, x, y, kGrass, kGrassDark, static_cast<uint32_t>(x * 7 + y));
            if (kind == 1) Speckled(image, x, y, kWall, kWallDark, static_cast<uint32_t>(x * 5 + y));
            if (kind == 2) Speckled(image, x, y, kPath, kPathDark, static_cast<uint32_t>(x * 3 + y));
            if (kind == 3) {
                Speckled(image, x, y, kGrass, kGrassDark, static_cast<uint32_t>(x + y * 3));
                Fill(image, x + 4, y + 4, 2, 2, kFlowerRed);
                Fill(image, x + 10, y + 9, 2, 2, kFlowerYellow);
            }
        }
    // Plain lower tiles of the right half.
    for (int32_t y = 0; y < 256; y += 16)
        for (int32_t x = 192; x < 288; x += 16) {
            int kind = (x / 16 + y / 16) % 3;
            uint8_t base = kind == 0 ? kGrass : kind == 1 ? kWall : kPath;
            uint8_t speck = kind == 0 ? kGrassDark : kind == 1 ? kWallDark : kPathDark;
            Speckled(image, x, y, base, speck, static_cast<uint32_t>(x * 11 + y));
        }
    // Upper tiles: trees and signs on a transparent ground, so that tile 1 is a tree and tile 2 a sign; the
    // first upper tile (at 288, 128), which fills the upper layer of every new map, stays empty.
    for (int32_t y = 0; y < 256; y += 16)
        for (int32_t x = 288; x < 480; x += 16) {
            if (x == 288 && y == 128) continue;
            if ((x / 16 + y / 16) % 2 == 1) {
                Fill(image, x + 2, y + 1, 12, 10, kLeaves);
                Fill(image, x + 4, y + 3, 4, 3, kLeavesDark);
                Fill(image, x + 7, y + 11, 2, 5, kTrunk);
            } else {
                Fill(image, x + 2, y + 3, 12, 7, kWood);
                Fill(image, x + 3, y + 5, 10, 1, kWoodDark);
                Fill(image, x + 7, y + 10, 2, 6, kWoodDark);
            }
        }
    return image;
}

TIndexedImage DemoCharacterSheet(uint32_t seed) {
    const TRgb shirt = {static_cast<uint8_t>(60 + seed * 70 % 180),
                        static_cast<uint8_t>(80 + seed * 40 % 150),
                        static_cast<uint8_t>(160 - seed * 30 % 120)};
    TIndexedImage image =
        Blank(288, 256, {{0, 0, 0}, {250, 210, 170}, shirt, {60, 50, 40}, {30, 30, 30}, {90, 60, 30}});
    // Eight figures of 3x4 frames of 24x32; the direction shows by where the eyes and hair are.
    for (int figure = 0; figure < 8; ++figure)
        for (int dir = 0; dir < 4; ++dir)
            for (int pat = 0; pat < 3; ++pat) {
                int32_t x = (figure % 4) * 72 + pat * 24, y = (figure / 4) * 128 + dir * 32;
                Fill(image, x + 7, y + 4, 10, 10, 1);  // head
                Fill(image, x + 7, y + 3, 10, 3, 5);   // hair
                Fill(image, x + 6, y + 14, 12, 10, 2); // body
                int step = pat == 1 ? 0 : (pat == 0 ? -2 : 2);
                Fill(image, x + 8 + step, y + 24, 3, 6, 3); // legs
                Fill(image, x + 13 - step, y + 24, 3, 6, 3);
                if (dir == 2) { // facing down: both eyes
                    Fill(image, x + 9, y + 8, 2, 2, 4);
                    Fill(image, x + 13, y + 8, 2, 2, 4);
                } else if (dir == 1) {
                    Fill(image, x + 14, y + 8, 2, 2, 4);
                } else if (dir == 3) {
                    Fill(image, x + 8, y + 8, 2, 2, 4);
                } else {
                    Fill(image, x + 7, y + 4, 10, 6, 5); // facing up: the back of the head
                }
            }
    return image;
}

void SkinArrows(TIndexedImage& skin, uint8_t index) {
    Fill(skin, 44, 10, 8, 2, index);
    Fill(skin, 46, 8, 4, 2, index);
    Fill(skin, 44, 20, 8, 2, index);
    Fill(skin, 46, 22, 4, 2, index);
}

void SkinTextColours(TIndexedImage& skin, uint8_t first) {
    for (int c = 0; c < 20; ++c)
        Fill(skin, (c % 10) * 16, 48 + (c / 10) * 16, 16, 16, static_cast<uint8_t>(first + c));
}

TIndexedImage DemoWindowSkin() {
    std::vector<TRgb> palette = {{0, 0, 0},       {20, 30, 90},    {40, 60, 140}, {230, 230, 240},
                                 {150, 160, 200}, {255, 255, 255}, {30, 30, 30}};
    // Text colours 0-19 take palette entries 16 and up: white first, then warmer shades.
    palette.resize(16, {0, 0, 0});
    for (int c = 0; c < 20; ++c)
        palette.push_back(c == 0 ? TRgb{255, 255, 255}
                                 : TRgb{static_cast<uint8_t>(255 - c * 8), static_cast<uint8_t>(200 - c * 5),
                                        static_cast<uint8_t>(120 + c * 6)});
    TIndexedImage image = Blank(160, 80, palette);
    // Background with a gentle gradient.
    for (int32_t y = 0; y < 32; ++y)
        Fill(image, 0, y, 32, 1, y < 16 ? 1 : 2);
    // Frame: a light border on a clear inside.
    Fill(image, 32, 0, 32, 32, 0);
    Fill(image, 32, 0, 32, 2, 3);
    Fill(image, 32, 30, 32, 2, 3);
    Fill(image, 32, 0, 2, 32, 3);
    Fill(image, 62, 0, 2, 32, 3);
    SkinArrows(image, 5);
    // Cursor phases: a bright and a dimmer outline.
    for (int phase = 0; phase < 2; ++phase)
        Outline(image, 64 + phase * 32, 0, 32, 32, phase == 0 ? 5 : 4);
    // Background colour at (0, 32) and shadow colour at (16, 32).
    Fill(image, 0, 32, 16, 16, 1);
    Fill(image, 16, 32, 16, 16, 6);
    SkinTextColours(image, 16);
    return image;
}

void WriteDemoPictures(const std::string& folder) {
    WritePicture(folder, "ChipSet", "Meadow", DemoTileSheet());
    WritePicture(folder, "CharSet", "Villager", DemoCharacterSheet(1));
    WritePicture(folder, "CharSet", "Hero", DemoCharacterSheet(2));
    WritePicture(folder, "System", "Skin", DemoWindowSkin());
}

} // namespace writer
