// A new folder under the system's temporary folder, removed with all it holds when the object goes.
#pragma once

#include <cstdint>
#include <functional>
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

// Makes a FIFO at path; nothing writes or reads it.
void MakeFifo(const std::string& path);

// Runs f on a thread and answers whether it returned within a few seconds. When it did not (it waits
// on the FIFO at fifo), the FIFO is opened from both ends so that f ends before the test goes on.
bool ReturnsWithoutWaiting(const std::string& fifo, const std::function<void()>& f);
