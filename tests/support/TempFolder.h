// A new folder under the system's temporary folder, removed with all it holds when the object goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TTempFolder {
  public:
    explicit TTempFolder(const std::string& prefix);
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    // Without a trailing slash.
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // Writes the file and answers its path.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const;

  private:
    std::string path_;
};
