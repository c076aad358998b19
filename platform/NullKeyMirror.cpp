/*
 * Merges two sources of key state: latches set through SetKey, and scripted time spans compared
 * with the clock. KeyDown and SampleKeys consult both, while the joystick is a separate state
 * under the same mutex. Changes end in Changed, which wakes a waiting sampler.
 */
#include "platform/NullKeyMirror.h"

namespace {
// Leaves left and right untouched when the key has no sided pair.
bool Either(int key, int& left, int& right) {
    switch (key) {
    case vk::Shift:
        left = vk::LShift, right = vk::RShift;
        return true;
    case vk::Control:
        left = vk::LControl, right = vk::RControl;
        return true;
    case vk::Menu:
        left = vk::LMenu, right = vk::RMenu;
        return true;
    default:
        return false;
    }
}
} // namespace

bool NullKeyMirror::KeyDown(int virtualKey) const {
    if (virtualKey < 0 || virtualKey >= vk::Count) return false;
    if (keys_.Down(virtualKey)) return true;
    int l = 0, r = 0;
    // Comes before the lock because the inner calls take mutex_ themselves. They go no deeper, as
    // a sided key has no pair of its own.
    if (Either(virtualKey, l, r) && (KeyDown(l) || KeyDown(r))) return true;
    std::lock_guard lock(mutex_);
    if (spans_.empty() || !clock_) return false;
    uint64_t now = clock_->Milliseconds();
    for (const Span& s : spans_)
        if (s.Key == virtualKey && now >= s.From && now < s.To) return true;
    return false;
}

void NullKeyMirror::SampleKeys(TKeySample& sample) {
    keys_.Take(sample);
    std::lock_guard lock(mutex_);
    if (spans_.empty() || !clock_) return;
    const uint64_t now = clock_->Milliseconds();
    // Spans set Down but not Pressed, so one that starts and ends between two samples goes unseen.
    // The end time is exclusive.
    for (const Span& s : spans_)
        if (now >= s.From && now < s.To && s.Key >= 0 && s.Key < vk::Count)
            sample.Down.set(static_cast<size_t>(s.Key));
}

void NullKeyMirror::SetKey(int virtualKey, bool down) {
    if (keys_.Set(virtualKey, down)) Changed();
}

void NullKeyMirror::ReleaseAll() {
    keys_.ReleaseAll();
    Changed();
}

bool NullKeyMirror::CountsChanges() const {
    std::lock_guard lock(mutex_);
    // A span starts and ends by the clock alone, with no call to Changed, so a sampler sleeping on
    // the counter would miss it.
    return spans_.empty();
}

void NullKeyMirror::Script(int virtualKey, uint64_t fromMs, uint64_t toMs) {
    {
        std::lock_guard lock(mutex_);
        spans_.push_back({virtualKey, fromMs, toMs});
    }
    Changed();
}

void NullKeyMirror::ScriptFrames(int virtualKey, int64_t firstFrame, int64_t frames) {
    // Rounds up like InjectLagAtFrame: first frame 1 for 2 frames spans 17 to 50 ms.
    auto at = [](int64_t f) { return static_cast<uint64_t>((f * 1000 + 59) / 60); };
    Script(virtualKey, at(firstFrame), at(firstFrame + frames));
}

void NullKeyMirror::AttachJoystick(const TJoystickCaps& caps) {
    std::unique_lock lock(mutex_);
    joyAttached_ = true;
    joyCaps_ = caps;
    joyChanges_.fetch_add(1);
    // Unlocked first, so that a woken sampler does not run into a mutex still held here.
    lock.unlock();
    Changed();
}

void NullKeyMirror::DetachJoystick() {
    std::unique_lock lock(mutex_);
    joyAttached_ = false;
    // A joystick attached later starts from the zero state, not from the old position.
    joyState_ = TJoystickState{};
    joyChanges_.fetch_add(1);
    lock.unlock();
    Changed();
}

void NullKeyMirror::SetJoystick(const TJoystickState& state) {
    {
        std::lock_guard lock(mutex_);
        joyState_ = state;
    }
    Changed();
}

bool NullKeyMirror::JoystickCaps(TJoystickCaps& caps) const {
    std::lock_guard lock(mutex_);
    if (!joyAttached_) return false;
    caps = joyCaps_;
    return true;
}

bool NullKeyMirror::JoystickPosition(TJoystickState& state) const {
    ++joyReads_;
    // Spent before the lock and the checks, so a failing read costs time too.
    if (uint32_t cost = joyCost_.load(); cost && clock_) clock_->Sleep(cost);
    std::lock_guard lock(mutex_);
    if (!joyAttached_ || joyFailing_.load()) return false;
    state = joyState_;
    return true;
}
