#include "engine/RuntimeData.h"

#include <cstring>
#include <fstream>

#include "engine/HelperUtils.h"
#include "platform/Config.h"
#include "platform/Files.h"

const TExtensionList ImageExtensions = {"bmp", "png", "xyz"};
const TExtensionList MusicExtensions = {"mid", "wav"};
const TExtensionList SoundExtensions = {"wav"};
const TExtensionList MovieExtensions = {"avi", "mpg"};

std::string FindAssetFile(const std::string& name, const std::string& folder,
                          const TExtensionList& extensions) {
    if (name.empty()) return {};
    if (!Files::IsContainedName(name)) {
        std::string bare = name;
        for (char& c : bare)
            if (c == '/') c = '\\';
        return bare;
    }
    for (const std::string& ext : extensions) {
        std::string found = Files::FindGameFile(ProgramFolder, folder + "\\" + name + "." + ext);
        if (!found.empty()) return found;
    }
    if (extensions.empty()) return name;
    const std::string package = GetPackageFolder();
    for (const std::string& ext : extensions) {
        std::string found = Files::FindGameFile(package, folder + "\\" + name + "." + ext);
        if (!found.empty()) return found;
    }
    return name;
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
    std::ifstream in(path, std::ios::binary);
    char magic[4];
    if (!in.read(magic, 4)) return false;
    return std::memcmp(magic, "RIFF", 4) == 0;
}
