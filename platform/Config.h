// An ini store with the semantics of Windows profile files: sections and keys match without regard
// to ASCII case, spaces around keys and values are dropped, a value in matching quotes loses them,
// and booleans are read as integers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TIniFile {
  public:
    // Reads the file when it exists; a missing or unreadable file is an empty store.
    explicit TIniFile(std::string path);

    const std::string& FileName() const { return path_; }

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    // Decimal, or hexadecimal written "$1F" or "0x1F"; anything else gives def.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def) const;
    // ReadInteger(section, key, def ? 1 : 0) != 0.
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;

    // Each write goes to the file at once (atomically); false when it cannot be written.
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    bool WriteInteger(const std::string& section, const std::string& key, int32_t value);
    bool WriteBool(const std::string& section, const std::string& key, bool value);
    bool DeleteKey(const std::string& section, const std::string& key);
    bool EraseSection(const std::string& section);

    // Writes the store, creating the file's folder when missing.
    bool UpdateFile() const;

  private:
    struct TEntry {
        std::string key, value;
    };
    struct TSection {
        std::string name;
        std::vector<TEntry> entries;
    };

    const TSection* FindSection(const std::string& name) const;
    TSection* FindSection(const std::string& name);
    void Parse(const std::string& text);

    std::string path_;
    std::vector<TSection> sections_;
};

// The per-user store that stands for the registry key "Software\Kestrova\Tirnel":
// $XDG_CONFIG_HOME/Kestrova/Tirnel.ini (else ~/.config/Kestrova/Tirnel.ini).
std::string RegistryIniPath();
// Its section holding the key's values.
constexpr const char* RegistryIniSection = "Tirnel";

// The system's own profile (win.ini on Windows), whose movie-display value the movie player guards.
// Linux has no such profile: nothing is stored, every read gives its default.
namespace SystemProfile {
inline int32_t ReadInteger(const std::string& /*section*/, const std::string& /*key*/, int32_t def) {
    return def;
}
inline void WriteString(const std::string& /*section*/, const std::string& /*key*/,
                        const std::string& /*value*/) {}
} // namespace SystemProfile
