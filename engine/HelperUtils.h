// Asset lookup and the program's folders.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Files.h"

// The path with a trailing "/" (an empty path becomes "/").
std::string AddTrailingBackslash(const std::string& path);
// The temporary folder, with a trailing "/".
std::string GetTempFolder();
// The user's documents folder, else the desktop; with a trailing "/".
std::string GetDocumentsFolder();
std::string GetDesktopFolder();

// low when value < low, else high when value > high, else value.
int32_t Clamp(int32_t value, int32_t low, int32_t high);
// "A" to "Z" and "a" to "z" only.
bool IsAlphaLetter(uint8_t c);
