// Program-wide flags and singletons, set once at start-up.
#pragma once

#include <functional>
#include <string>

class TSorvikDraw;
class TOrvMapTree;
class TOrvMap;
class TOrvMessagePool;

extern bool BattleTestMode;
extern bool TestPlayMode;
// The start-up logo is still to be shown; the title scene clears it.
extern bool ShowLogo;
extern bool ShowTitle;
// Saves go to the documents folder instead of the game folder.
extern bool ReadOnlyGame;
extern std::string GameFolderName;
extern TOrvMapTree* MapTree;
extern TOrvMap* CurrentMap;
extern TOrvMessagePool* GameMessagePool;

// Calls from the game state into the message window; installed with the window and left out while unset.
struct TOrvgMessageLinks {
    std::function<bool()> windowVisible;
};

extern TOrvgMessageLinks MessageLinks;
