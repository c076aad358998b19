// File-system tests, the user's folders, and the lookup of file names that come from game data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The game folder, with a trailing "/".
extern std::string ProgramFolder;

namespace Files {

// ASCII letters compared without case, every other byte as it is.
bool SameText(std::string_view a, std::string_view b);

// True for an existing regular file (or a link to one), false for folders.
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Opens a regular file (or a link to one) for reading; a FIFO or a device is refused without
// waiting on it. -1 with errno set on failure (EISDIR for anything that is not a regular file).
int OpenRegularFile(const std::string& path);
// The whole of a regular file; false when OpenRegularFile refuses it or a read fails.
bool ReadRegularFile(const std::string& path, std::string& out);
// Creates the folder and its missing parents; true when it exists afterwards.
bool ForceDirectories(const std::string& path);

// Folders without a trailing "/". Home: $HOME, else the password entry.
std::string HomeFolder();
// XDG_DOCUMENTS_DIR (environment, then user-dirs.dirs), else ~/Documents; empty when that
// folder does not exist.
std::string DocumentsFolder();
// XDG_DESKTOP_DIR likewise, else ~/Desktop, else the home folder.
std::string DesktopFolder();
// $TMPDIR, else /tmp.
std::string TempFolder();
// $XDG_CONFIG_HOME, else ~/.config.
std::string ConfigFolder();

// The first byte of a double-byte Shift-JIS character.
inline bool IsLeadByte(uint8_t c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Shift-JIS (code page 932) to UTF-8; empty when the bytes are not valid Shift-JIS.
std::string ShiftJisToUtf8(const std::string& text);

// True when a name from game data stays inside the folder it is looked up in: not absolute, no
// drive, no ".." component. Both "\" and "/" separate; a "\" that is the second byte of a
// Shift-JIS character does not.
bool IsContainedName(const std::string& name);

// Finds base + relative, where relative comes from game data: tried as UTF-8 converted from
// Shift-JIS and as the raw bytes, each component matched case-insensitively (ASCII letters);
// base is used as it is ("" is the current folder). Empty when nothing exists or the name is
// not contained.
std::string FindGameFile(const std::string& base, const std::string& relative);
// FindGameFile, else base + name as it is (so that opening it fails with that name).
std::string GameFilePath(const std::string& base, const std::string& name);

} // namespace Files
