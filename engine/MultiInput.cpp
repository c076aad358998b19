/*
 * Turns keys, mouse buttons and a joystick into bit sets that stay fixed for a frame. Sample reads
 * the devices, on the sampler thread or from Update, leaving the current level in state_ and
 * gathering presses in presses_. Update moves both into held_ and pressed_, then derives the
 * repeats and the direction from them. Because presses are gathered separately from the level, a
 * tap that begins and ends between two updates is still reported.
 */
#include "engine/MultiInput.h"

#include <bit>
#include <chrono>
#include <system_error>

TMultiInput* GameInput = nullptr;

TMultiInput::TMultiInput(KeyMirror* keys, Clock* clock, TSampling sampling)
    : keys_(keys), clock_(clock), sampling_(sampling) {
    // The key map and joystick ranges must be ready before the thread starts, since its first step
    // is a Sample that reads both.
    SetDefaultKeys();
    CalibrateJoystick();
    if (sampling_ != smThread) return;
    try {
        sampler_ = std::thread([this] { SamplerLoop(); });
    } catch (const std::system_error&) {
        throw EOutOfResources("Timer could not be found.");
    }
}

TMultiInput::~TMultiInput() {
    if (sampler_.joinable()) {
        {
            // The sampler holds this mutex from testing stopping_ until it waits, so the
            // notification cannot fall into that gap and be missed.
            std::lock_guard lock(stopMutex_);
            stopping_.store(true);
        }
        stopSignal_.notify_all();
        // A sampler inside WaitForChange sleeps on the key mirror, not on stopSignal_, so it needs
        // this change to wake and see stopping_.
        keys_->Changed();
        sampler_.join();
    }
    if (GameInput == this) GameInput = nullptr;
}

void TMultiInput::SamplerLoop() {
    // Steps on the steady clock so that a late sample does not shift the ones after it.
    auto next = std::chrono::steady_clock::now();
    while (!stopping_.load()) {
        // Read before sampling, so that a change arriving during Sample differs from seen and is
        // not slept through.
        const uint32_t seen = keys_->Changes();
        Sample();
        if (keys_->CountsChanges()) {
            // Nothing the sample reads moves without a change: sleep until the next one.
            keys_->WaitForChange(seen);
            next = std::chrono::steady_clock::now();
            continue;
        }
        std::unique_lock lock(stopMutex_);
        next += std::chrono::milliseconds(SamplePeriodMs);
        auto now = std::chrono::steady_clock::now();
        // When more than 50 ms behind, the missed samples are given up instead of being taken in a
        // burst.
        if (next < now - std::chrono::milliseconds(5 * SamplePeriodMs)) next = now;
        stopSignal_.wait_until(lock, next, [this] { return stopping_.load(); });
    }
}

void TMultiInput::ClearKeys() {
    for (auto& slots : KeyMap)
        for (uint32_t& key : slots)
            key = 0;
}

void TMultiInput::SetDefaultKeys() {
    ClearKeys();
    // Fills the slots from the first; a 0 in the list leaves its slot empty, so for mbDecision 'Z'
    // lands in slot 3.
    auto set = [this](int button, std::initializer_list<uint32_t> keys) {
        int slot = 0;
        for (uint32_t key : keys)
            KeyMap[button][slot++] = key;
    };
    set(mbDown, {vk::Down, vk::Numpad0 + 2, 'J'});
    set(mbLeft, {vk::Left, vk::Numpad0 + 4, 'H'});
    set(mbRight, {vk::Right, vk::Numpad0 + 6, 'L'});
    set(mbUp, {vk::Up, vk::Numpad0 + 8, 'K'});
    set(mbDecision, {vk::Space, vk::Return, 0, 'Z'});
    set(mbCancel, {vk::Escape, vk::Numpad0, vk::Insert, 'X', 'C', 'V', 'B', 'N'});
    for (int d = 0; d < 10; ++d)
        set(mbDigit0 + d, {static_cast<uint32_t>(vk::Numpad0 + d), static_cast<uint32_t>(vk::Digit0 + d)});
    set(mbPlus, {vk::Add});
    set(mbMinus, {vk::Subtract});
    set(mbMultiply, {vk::Multiply});
    set(mbDivide, {vk::Divide});
    set(mbDecimal, {vk::Decimal});
}

void TMultiInput::CalibrateJoystick() {
    joyChanges_ = keys_->JoystickChanges();
    TJoystickCaps caps;
    if (!keys_->JoystickCaps(caps)) caps = TJoystickCaps{};
    auto band = [](uint32_t min, uint32_t max, uint32_t& low, uint32_t& high) {
        // The resting band is a quarter of the half range either side of the centre: a range of 0
        // to 65535 gives centre 32767, margin 8191 and a band of 24576 to 40958.
        uint32_t centre = (max + min) >> 1;
        uint32_t margin = static_cast<uint32_t>(static_cast<uint64_t>((max - min) >> 1) * 25 / 100);
        low = centre - margin;
        high = centre + margin;
    };
    band(caps.XMin, caps.XMax, xLow_, xHigh_);
    band(caps.YMin, caps.YMax, yLow_, yHigh_);
    // A driver this slow would stall the 10 ms sampler.
    slowJoystick_ = false;
    uint64_t start = clock_->Milliseconds();
    TJoystickState state;
    for (int i = 0; i < 60; ++i)
        keys_->JoystickPosition(state);
    // More than 500 ms for 60 reads is over 8 ms a read; Sample then leaves the joystick out until
    // a later calibration clears the flag.
    if (clock_->Milliseconds() - start > 500) slowJoystick_ = true;
}

void TMultiInput::Sample() {
    ++samples_;
    TKeySample keys;
    // Presses made while inactive are dropped with the rest.
    keys_->SampleKeys(keys);
    // A pad plugged in or out has other ranges, or none.
    if (keys_->JoystickChanges() != joyChanges_) CalibrateJoystick();
    if (!keys_->ApplicationActive()) {
        // The per-frame sets are cleared here as well, so readers see the buttons released without
        // waiting for the next Update.
        state_.store(0);
        presses_.store(0);
        held_.store(0);
        pressed_.store(0);
        repeat_.store(0);
        return;
    }
    uint32_t joyNow = 0;
    TJoystickState joy;
    if (!slowJoystick_ && keys_->JoystickPosition(joy)) {
        if (joy.X < xLow_) joyNow |= ButtonBit(mbLeft);
        if (joy.X > xHigh_) joyNow |= ButtonBit(mbRight);
        if (joy.Y < yLow_) joyNow |= ButtonBit(mbUp);
        if (joy.Y > yHigh_) joyNow |= ButtonBit(mbDown);
        if (joy.Buttons & 0x5) joyNow |= ButtonBit(mbDecision);
        if (joy.Buttons & 0x2) joyNow |= ButtonBit(mbCancel);
    }
    const bool alt = KeyInSet(keys.Down, vk::Menu);
    const uint32_t now = joyNow | KeyButtons(keys.Down, alt);
    // Buttons that some key or the joystick kept down since the previous sample never went up.
    const uint32_t kept = KeyButtons(keys.Down & ~keys.Pressed, alt) | (joyNow & lastJoystick_);
    lastJoystick_ = joyNow;
    // A key released and pressed again between two samples is down in both old and now, so the
    // level shows no edge; its Pressed bit supplies the press, unless kept shows that another key
    // held the same button down throughout.
    uint32_t old = state_.exchange(now);
    // A key that went down and up again since the previous sample is a press but was never held.
    presses_.fetch_or((now & ~old) | (KeyButtons(keys.Pressed, alt) & ~kept));
}

uint32_t TMultiInput::KeyButtons(const TKeySet& keys, bool alt) const {
    uint32_t buttons = 0;
    // Alt combinations are not game input: Alt+Return, for example, does not count as mbDecision.
    if (!alt) {
        for (int button = 0; button < ButtonCount; ++button)
            for (uint32_t key : KeyMap[button])
                if (key != 0 && KeyInSet(keys, static_cast<int>(key))) {
                    buttons |= ButtonBit(button);
                    break;
                }
    }
    if (KeyInSet(keys, vk::LButton)) buttons |= ButtonBit(mbMouseLeft);
    if (KeyInSet(keys, vk::RButton)) buttons |= ButtonBit(mbMouseRight);
    if (KeyInSet(keys, vk::Shift)) buttons |= ButtonBit(mbShift);
    if (KeyInSet(keys, vk::Control)) buttons |= ButtonBit(mbCtrl);
    return buttons;
}

void TMultiInput::Update() {
    if (sampling_ == smEachUpdate) Sample();
    uint32_t held = state_.load();
    // Taking and clearing in one step means a press added by the sampler meanwhile lands in this
    // frame or the next, never in neither.
    uint32_t pressed = presses_.exchange(0);
    held_.store(held);
    pressed_.store(pressed);
    UpdateRepeat(pressed, held);
    UpdateDirection(held);
}

void TMultiInput::Flush() {
    Update();
    Update();
}

void TMultiInput::UpdateRepeat(uint32_t pressed, uint32_t held) {
    if (pressed != 0) {
        repeatCounter_ = 1;
        // The highest button number wins: Down (0) and Decision (4) pressed together give 0x11,
        // and Decision repeats.
        repeatButton_ = 31 - std::countl_zero(pressed);
    }
    uint32_t repeat = 0;
    if (repeatCounter_ > 0 && (held & ButtonBit(repeatButton_))) {
        const int32_t interval = RepeatInterval > 0 ? RepeatInterval : 1;
        // With an interval of 4, a button held from its press repeats on frame 1, then on frames
        // 24, 28, 32 and so on.
        if (repeatCounter_ == 1 || (repeatCounter_ >= 6 * interval && repeatCounter_ % interval == 0))
            repeat = ButtonBit(repeatButton_);
        ++repeatCounter_;
        // A button held for years keeps its rhythm instead of overflowing the count.
        if (repeatCounter_ > (1 << 30))
            repeatCounter_ = 6 * interval + (repeatCounter_ - 6 * interval) % interval;
    }
    repeat_.store(repeat);
}

void TMultiInput::UpdateDirection(uint32_t held) {
    // Opposite directions cancel out to 0.
    int dx = ((held & ButtonBit(mbRight)) ? 1 : 0) - ((held & ButtonBit(mbLeft)) ? 1 : 0);
    int dy = ((held & ButtonBit(mbDown)) ? 1 : 0) - ((held & ButtonBit(mbUp)) ? 1 : 0);
    if (dx != 0 && dy != 0) {
        // On a diagonal the axis that was last held alone gives way, so the newer key wins:
        // holding Right and adding Down turns the direction from 6 to 2.
        if (lastAxis_ == 0)
            dy = 0;
        else
            dx = 0;
    } else if (dx != 0) {
        lastAxis_ = 1;
    } else if (dy != 0) {
        lastAxis_ = 0;
    }
    direction_ = 0;
    if (dy > 0) direction_ = 2;
    if (dx < 0) direction_ = 4;
    if (dx > 0) direction_ = 6;
    if (dy < 0) direction_ = 8;
}
