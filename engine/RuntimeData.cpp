#include "engine/RuntimeData.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/HelperUtils.h"
#include "platform/Config.h"
#include "platform/Files.h"

const TExtensionList ImageExtensions = {"bmp", "png", "xyz"};
const TExtensionList MusicExtensions = {"mid", "wav"};
const TExtensionList SoundExtensions = {"wav"};
const TExtensionList MovieExtensions = {"avi", "mpg"};

namespace {

// What a missing or refused name comes back as, for the loader to fail on: the bare name in the game
// folder, as one file name ("\" separates nothing here), so that it is never opened from the
// current folder or outside the game.
std::string MissingAssetPath(const std::string& name) {
    std::string bare = name;
    for (char& c : bare)
        if (c == '/') c = '\\';
    // The only file names that would still lead elsewhere.
    if (bare == "..") bare = "\\..";
    return ProgramFolder + bare;
}

} // namespace

std::string FindAssetFile(const std::string& name, const std::string& folder,
                          const TExtensionList& extensions) {
    if (name.empty()) return {};
    if (!Files::IsContainedName(name)) return MissingAssetPath(name);
    for (const std::string& ext : extensions) {
        std::string found = Files::FindGameFile(ProgramFolder, folder + "\\" + name + "." + ext);
        if (!found.empty()) return found;
    }
    // Without a package its candidates would be tried in the current folder.
    const std::string package = GetPackageFolder();
    for (const std::string& ext : package.empty() ? TExtensionList{} : extensions) {
        std::string found = Files::FindGameFile(package, folder + "\\" + name + "." + ext);
        if (!found.empty()) return found;
    }
    return MissingAssetPath(name);
}

void OpenRegistryKey() {
    const std::string path = RegistryIniPath();
    if (Files::FileExists(path)) return;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) Files::ForceDirectories(path.substr(0, slash));
    std::ofstream create(path, std::ios::app);
}

std::string GetPackageFolder() {
    const TIniFile ini(RegistryIniPath());
    const std::string value = ini.ReadString(RegistryIniSection, "RuntimePackagePath", "");
    return value.empty() ? value : AddTrailingBackslash(value);
}

bool IsFullPackage() {
    std::string path = Files::FindGameFile(ProgramFolder, "Zandor_RT.ini");
    if (path.empty()) path = ProgramFolder + "Zandor_RT.ini";
    return TIniFile(path).ReadBool("Zandor_RT", "FullPackageFlag", false);
}

bool IsRiffFile(const std::string& path) {
    const int fd = Files::OpenRegularFile(path);
    if (fd < 0) return false;
    char magic[4];
    ssize_t n;
    do
        n = ::read(fd, magic, sizeof magic);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    return n == sizeof magic && std::memcmp(magic, "RIFF", 4) == 0;
}
