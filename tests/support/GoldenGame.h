// The game folder that golden frames are taken from: its pictures are drawn in code so that every part
// of a screen can be told apart by eye (window skin, faces, title, game over), over the demo map.
#pragma once

#include <functional>

#include "database/OD_Map.h"
#include "tests/support/GameRunner.h"
#include "tests/support/writer/ImageWriter.h"

namespace golden {

// Party start on the demo map; the villager stands still below and right of it, the sign right of it.
constexpr int32_t kStartX = 9, kStartY = 8;

// 160x80: a blue background darkening downwards, a two-colour frame, cursors in white and grey with a
// light inside, yellow arrows, small icons by row (up arrow, equals sign, down arrow, "E");
// text colours 0 white, 1 yellow, 2 cyan, 3 grey, 4 orange, 5 red, then
// other distinct hues.
writer::TIndexedImage Skin();
// 192x192: sixteen 48x48 faces, each its own background colour, with eyes and a mouth.
writer::TIndexedImage Faces();

// The demo map with the villager standing still, the one-map tree starting there and the demo pictures
// (tiles, walking figures, a window skin); mapChange edits the map before it is written.
void WriteStartMap(TGameRunner& run, const std::function<void(TOrvMap&)>& mapChange = {});

// Database (heroes "Ayla" the knight with sword and shield and skill "Heal", and "Boris" the mage with
// "Heal", "Fire" and "Blaze", in the party with their faces and walking figures; items 1 "Potion",
// 2 "Ether", 3 "Sword", 4 "Shield", 5 "Helmet", 6 "Axe"; five menu commands, the title, menu and save
// words), the demo map and tree and all pictures. dbChange edits the
// database and mapChange the map before they are written.
void WriteGame(TGameRunner& run, const std::function<void()>& dbChange = {},
               const std::function<void(TOrvMap&)>& mapChange = {});

} // namespace golden
