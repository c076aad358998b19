// Asset lookup and the program's folders.
#pragma once

#include <string>

// The game folder, with a trailing "/".
extern std::string ProgramFolder;
