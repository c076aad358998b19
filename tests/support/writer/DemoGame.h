// The project's demo game: a village and a meadow with one event for each thing the player does.
#pragma once

#include <string>

namespace writer {

// Where the party starts on map 1.
constexpr int32_t kDemoStartX = 9, kDemoStartY = 11;

// Writes the whole game folder (which ends with "/"): database, map tree, maps, ini, pictures, music
// and sounds. Files of other names, saves among them, are left as they are.
void WriteDemoGame(const std::string& folder);

} // namespace writer
