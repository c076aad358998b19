// Asset lookup in the game folder and the shared run-time package, and the package settings.
#pragma once

#include <string>
#include <vector>

using TExtensionList = std::vector<std::string>;

// Extensions without the dot, in the order they are tried.
extern const TExtensionList ImageExtensions; // "bmp", "png", "xyz"
extern const TExtensionList MusicExtensions; // "mid", "wav"
extern const TExtensionList SoundExtensions; // "wav"
extern const TExtensionList MovieExtensions; // "avi", "mpg"

// The path of name in folder under the game folder, else under the package folder, trying each
// extension in order; empty for an empty name. When nothing exists, and for a name that would leave
// its folder (not looked up), the bare name in the game folder with any "/" turned into "\": one
// file name that the loader fails on, never opened from the current folder or outside the game.
std::string FindAssetFile(const std::string& name, const std::string& folder,
                          const TExtensionList& extensions);

// Opens the per-user store standing for the registry key, creating it empty when missing.
void OpenRegistryKey();
// "RuntimePackagePath" of that store with a trailing "/"; empty when missing or empty.
std::string GetPackageFolder();
// "FullPackageFlag" of section "Zandor_RT" in the game folder's "Zandor_RT.ini".
bool IsFullPackage();
// The file opens and starts with "RIFF".
bool IsRiffFile(const std::string& path);
