// Program-wide flags and singletons, set once at start-up.
#pragma once

#include <string>

class TSorvikDraw;
class TMultiInput;
class TOrvMapTree;
class TOrvMap;
class TOrvMessagePool;
class TOrvMessageWindow;

extern bool BattleTestMode;
extern bool TestPlayMode;
// The start-up logo is still to be shown; the title scene clears it.
extern bool ShowLogo;
extern bool ShowTitle;
// Saves go to the documents folder instead of the game folder.
extern bool ReadOnlyGame;
extern std::string GameFolderName;
extern TMultiInput* GameInput;
extern TOrvMapTree* MapTree;
extern TOrvMap* CurrentMap;
extern TOrvMessagePool* GameMessagePool;
extern TOrvMessageWindow* GameMessageWindow;
