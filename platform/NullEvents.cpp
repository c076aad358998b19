/*
 * Holds a time-sorted queue whose front is released once the clock reaches it. The constructor
 * hooks NextTime into the clock, so that a wait moves the time straight to the next event, and
 * Poll then hands that event out. Poll also brings the key mirror up to date before the caller
 * sees the event.
 */
#include "platform/NullEvents.h"

#include <algorithm>

namespace {

TPlatformEvent KeyEvent(TEventKind kind, int virtualKey, bool alt) {
    TPlatformEvent e;
    e.Kind = kind;
    e.Key = virtualKey;
    e.Alt = alt;
    return e;
}

} // namespace

NullEvents::NullEvents(NullClock* clock, NullKeyMirror* keys) : clock_(clock), keys_(keys) {
    if (clock_) clock_->NextEventTime = [this] { return NextTime(); };
}

NullEvents::~NullEvents() {
    // The hook captures this, so it must go before the object does; the clock therefore has to
    // outlive it.
    if (clock_) clock_->NextEventTime = nullptr;
}

bool NullEvents::Poll(TPlatformEvent& event) {
    {
        std::lock_guard lock(mutex_);
        // Without a clock every queued event is due at once.
        if (queue_.empty() || (clock_ && queue_.front().At > clock_->Milliseconds())) return false;
        event = queue_.front().Event;
        queue_.pop_front();
    }
    if (keys_) {
        switch (event.Kind) {
        case TEventKind::KeyDown:
        case TEventKind::MouseDown:
            keys_->SetKey(event.Key, true);
            break;
        case TEventKind::KeyUp:
        case TEventKind::MouseUp:
            keys_->SetKey(event.Key, false);
            break;
        case TEventKind::FocusGained:
            keys_->SetActive(true);
            break;
        case TEventKind::FocusLost:
            keys_->SetActive(false);
            // Clears held keys and also presses that no sample has taken yet.
            keys_->ReleaseAll();
            break;
        default:
            break;
        }
    }
    return true;
}

void NullEvents::Push(const TPlatformEvent& event, uint64_t atMs) {
    std::lock_guard lock(mutex_);
    // Finds the first later item: pushing 10 into 5, 10, 20 inserts before 20, behind the equal
    // time.
    auto pos = std::upper_bound(queue_.begin(), queue_.end(), atMs,
                                [](uint64_t t, const Item& item) { return t < item.At; });
    queue_.insert(pos, Item{atMs, event});
}

void NullEvents::PushKey(int virtualKey, uint64_t atMs, bool alt) {
    Push(KeyEvent(TEventKind::KeyDown, virtualKey, alt), atMs);
}

void NullEvents::PushKeyPress(int virtualKey, uint64_t atMs, bool alt) {
    // The key down must be pushed first, since equal times keep their push order.
    PushKey(virtualKey, atMs, alt);
    Push(KeyEvent(TEventKind::KeyUp, virtualKey, alt), atMs);
}

void NullEvents::PushClose(uint64_t atMs) {
    TPlatformEvent e;
    e.Kind = TEventKind::Close;
    Push(e, atMs);
}

uint64_t NullEvents::NextTime() const {
    std::lock_guard lock(mutex_);
    return queue_.empty() ? UINT64_MAX : queue_.front().At;
}

size_t NullEvents::Pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}
