/*
 * Keeps one atomic byte per key and a counter that a sampler can sleep on. Set records presses,
 * Take moves them into a sample, and KeyInSet looks keys up in such a set. The latches wake nobody
 * themselves: whoever calls Set must also call Changed.
 */
#include "platform/KeyMirror.h"

bool KeyInSet(const TKeySet& keys, int virtualKey) {
    if (virtualKey < 0 || virtualKey >= vk::Count) return false;
    switch (virtualKey) {
    case vk::Shift:
        return keys[vk::Shift] || keys[vk::LShift] || keys[vk::RShift];
    case vk::Control:
        return keys[vk::Control] || keys[vk::LControl] || keys[vk::RControl];
    case vk::Menu:
        return keys[vk::Menu] || keys[vk::LMenu] || keys[vk::RMenu];
    default:
        return keys[static_cast<size_t>(virtualKey)];
    }
}

bool TKeyLatches::Set(int virtualKey, bool down) {
    if (virtualKey <= 0 || virtualKey >= vk::Count) return false;
    std::atomic<uint8_t>& key = keys_[static_cast<size_t>(virtualKey)];
    // A pending kPressed bit survives the release, so a short tap still reaches the next Take.
    if (!down) return key.fetch_and(static_cast<uint8_t>(~kDown)) & kDown;
    // Auto-repeat of a held key is no new press.
    if (key.fetch_or(kDown) & kDown) return false;
    key.fetch_or(kPressed);
    return true;
}

bool TKeyLatches::Down(int virtualKey) const {
    if (virtualKey <= 0 || virtualKey >= vk::Count) return false;
    return keys_[static_cast<size_t>(virtualKey)].load() & kDown;
}

void TKeyLatches::Take(TKeySample& sample) {
    for (size_t k = 0; k < keys_.size(); ++k) {
        // Reading and clearing are one atomic step, so a press arriving in between cannot be lost.
        const uint8_t state = keys_[k].fetch_and(static_cast<uint8_t>(~kPressed));
        if (state & kDown) sample.Down.set(k);
        if (state & kPressed) sample.Pressed.set(k);
    }
}

void TKeyLatches::ReleaseAll() {
    for (auto& key : keys_)
        key.store(0);
}

uint32_t KeyMirror::Changes() const {
    std::lock_guard lock(changeMutex_);
    return changes_;
}

void KeyMirror::WaitForChange(uint32_t seen) const {
    std::unique_lock lock(changeMutex_);
    // A change counted before the wait began returns at once, because the predicate is tested
    // first.
    changeSignal_.wait(lock, [&] { return changes_ != seen; });
}

void KeyMirror::Changed() {
    {
        std::lock_guard lock(changeMutex_);
        ++changes_;
    }
    changeSignal_.notify_all();
}
