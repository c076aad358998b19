#pragma once

#include <string>
#include <vector>

// The queue of message lines that battles and level-ups fill; an empty entry ends a page.
class TOrvMessagePool {
  public:
    void Add(const std::string& line) { lines_.push_back(line); }
    void Clear() { lines_.clear(); }
    int Count() const { return static_cast<int>(lines_.size()); }
    // The first line, removed; called only while the pool holds lines.
    std::string Pop();

  private:
    std::vector<std::string> lines_;
};
