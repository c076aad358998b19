// The demo game's pictures beyond the tile set and the walking figures: window skin, battle cursors and
// gauges, title and game-over screens, faces, objects, monsters, a battle backdrop, a battle animation
// and a picture.
#pragma once

#include <string>

#include "tests/support/writer/ImageWriter.h"

namespace writer {

// A 160x80 window skin with every part of the layout: background, frame, arrows, cursor, icons,
// background and shadow colours, timer digits and colon, the flying vehicle's shadow, 20 text colours.
TIndexedImage DemoFullSkin();
// 80x96 battle cursors (a white and a yellow arrow in three phases), the HP, SP and time gauges in red,
// blue and green, digits as bars of their value.
TIndexedImage DemoBattleSystem2();
// 320x240 screens with the game's name and with "GAME OVER" written large.
TIndexedImage DemoTitleScreen();
TIndexedImage DemoGameOverScreen();
// 192x192: sixteen 48x48 faces, four to a row.
TIndexedImage DemoFaces();
// A 288x256 character sheet: closed chest, open chest, save crystal, portal, airship, two more people
// and a bell.
TIndexedImage DemoObjects();
// A monster picture of kind 0 (slime) or 1 (bat).
TIndexedImage DemoMonster(int kind);
// 320x160: sky, hills and grass.
TIndexedImage DemoBackdrop();
// 480x96: five 96x96 cells of a slash and a burst.
TIndexedImage DemoBattleAnimation();
// 160x80: a rainbow on a transparent ground.
TIndexedImage DemoRainbow();

// The demo tile sheet with flowers on the flower tile of the village and the meadow.
TIndexedImage DemoVillageTiles();
constexpr TRgb kDemoFlowerRed = {220, 60, 60}, kDemoFlowerYellow = {240, 220, 80};

// Writes all of them under the names the demo game's data uses.
void WriteDemoArt(const std::string& folder);

} // namespace writer
