/*
 * Takes the oldest line out and shifts the rest forward; an empty pool yields an empty string.
 */
#include "state/MessagePool.h"

std::string TOrvMessagePool::Pop() {
    if (lines_.empty()) return std::string();
    std::string line = std::move(lines_.front());
    lines_.erase(lines_.begin());
    return line;
}
