// Pictures drawn in code for the demo game and for tests that load whole maps.
#pragma once

#include <string>

#include "tests/support/writer/ImageWriter.h"

namespace writer {

// Writes folder + sub + "/" + name + ".xyz", creating the sub-folder.
void WritePicture(const std::string& folder, const std::string& sub, const std::string& name,
                  const TIndexedImage& image);

// A 480x256 tile set sheet: water, grass, walls, paths, flowers, trees and a sign, by the demo tile ids.
TIndexedImage DemoTileSheet();
// A 288x256 character sheet of eight walking figures in four directions and three patterns.
TIndexedImage DemoCharacterSheet(uint32_t seed);
// Parts of a window skin's layout: the two scroll arrows in one colour; the 20 text colour cells from
// (0, 48), cell c in index first + c.
void SkinArrows(TIndexedImage& skin, uint8_t index);
void SkinTextColours(TIndexedImage& skin, uint8_t first);
// A 160x80 window skin: dark blue background, light frame, cursor cells and text colours.
TIndexedImage DemoWindowSkin();

// The pictures the demo game's data names: "ChipSet/Meadow", "CharSet/Villager", "System/Skin".
void WriteDemoPictures(const std::string& folder);

} // namespace writer
