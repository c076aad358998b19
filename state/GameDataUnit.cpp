/*
 * Gives the shared flags and pointers their starting values: logo and title on, other flags off,
 * pointers null.
 */
#include "state/GameDataUnit.h"

bool BattleTestMode = false;
bool TestPlayMode = false;
bool ShowLogo = true;
bool ShowTitle = true;
bool ReadOnlyGame = false;
std::string GameFolderName;
TOrvMapTree* MapTree = nullptr;
TOrvMap* CurrentMap = nullptr;
TOrvMessagePool* GameMessagePool = nullptr;
TOrvgMessageLinks MessageLinks;
