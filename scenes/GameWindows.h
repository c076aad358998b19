// The windows of the game and the message queue.
#pragma once

#include <string>
#include <vector>

// The queue of message lines that the battle and level-up code fill; an empty entry ends a page.
class TOrvMessagePool {
public:
    void Add(const std::string& line) { lines_.push_back(line); }
    void Clear() { lines_.clear(); }
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& Line(int i) const { return lines_[static_cast<size_t>(i)]; }

private:
    std::vector<std::string> lines_;
};

// The one message window.
class TOrvMessageWindow {
public:
    // Closes at once, without the closing animation.
    void Close() { visible_ = false; }
    bool Visible() const { return visible_; }

private:
    bool visible_ = false;
};
