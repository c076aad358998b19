/*
 * Small path, number and character helpers; the folder getters send what the platform reports
 * through AddTrailingBackslash, so a caller can append a file name directly.
 */
#include "engine/HelperUtils.h"

#include "platform/Files.h"

std::string AddTrailingBackslash(const std::string& path) {
    if (!path.empty() && path.back() == '/') return path;
    return path + "/";
}

std::string GetTempFolder() {
    return AddTrailingBackslash(Files::TempFolder());
}

std::string GetDocumentsFolder() {
    const std::string documents = Files::DocumentsFolder();
    // With no documents folder to name, the desktop takes its place before the slash is added.
    return AddTrailingBackslash(documents.empty() ? Files::DesktopFolder() : documents);
}

std::string GetDesktopFolder() {
    return AddTrailingBackslash(Files::DesktopFolder());
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

bool IsAlphaLetter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
