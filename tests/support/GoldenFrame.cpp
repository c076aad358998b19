/*
 * Compares RGB565 frames with stored PNGs and plays a list of steps against a running game.
 * TScript::Run installs Probe as the event hook, so each message poll can advance the script: once
 * a step's condition has held long enough, a key goes down, an action runs or the frame is copied
 * into shots. ExpectGoldens then hands those copies to Matches, which compares them or, in update
 * mode, writes them as the new goldens. So the steps are added first, then comes Run, then
 * ExpectGoldens.
 */
#include "tests/support/GoldenFrame.h"

#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/Glyphs.h"

namespace golden {

namespace {

bool Updating() {
    const char* v = std::getenv("ZANDOR_UPDATE_GOLDEN");
    // Just the exact text "1" switches to writing; unset, "0" or "true" still compares.
    return v && std::string(v) == "1";
}

std::string GoldenPath(const std::string& name) {
    return std::string(ZANDOR_GOLDEN_DIR) + "/" + name + ".png";
}

std::string OutputPath(const std::string& name, const char* suffix) {
    return std::string(ZANDOR_GOLDEN_OUT) + "/" + name + suffix + ".png";
}

} // namespace

uint16_t ToRgb565(uint8_t r, uint8_t g, uint8_t b) {
    // The low bits are dropped, not rounded: (255, 128, 8) gives 31, 32 and 1, packed as 0xFC01.
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

std::vector<uint8_t> ToRgb(const uint16_t* pixels, int32_t width, int32_t height, int32_t stride) {
    std::vector<uint8_t> rgb;
    rgb.reserve(static_cast<size_t>(width) * height * 3);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            // stride counts pixels, not bytes, and whatever lies beyond width in a row is skipped.
            const uint16_t c = pixels[static_cast<size_t>(y) * stride + x];
            const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
            // Top bits repeated into the low ones: white stays white, and ToRgb565 gives c back.
            rgb.push_back(static_cast<uint8_t>((r << 3) | (r >> 2)));
            // Green has six bits, hence the other shifts: 32 becomes 128 | 2 = 130, and 130 >> 2
            // is 32 again.
            rgb.push_back(static_cast<uint8_t>((g << 2) | (g >> 4)));
            rgb.push_back(static_cast<uint8_t>((b << 3) | (b >> 2)));
        }
    }
    return rgb;
}

bool WritePng(const std::string& path, const uint16_t* pixels, int32_t width, int32_t height,
              int32_t stride) {
    // libpng does not create folders, so a first write would fail without this.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::vector<uint8_t> rgb = ToRgb(pixels, width, height, stride);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * 3, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

bool ReadPng(const std::string& path, int32_t& width, int32_t& height, std::vector<uint16_t>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Set before the size is computed, because PNG_IMAGE_SIZE depends on the format; libpng
    // converts other PNG kinds to it.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    // The outputs are touched only after a complete read, so a failed one leaves the caller's
    // values as they were.
    width = static_cast<int32_t>(image.width);
    height = static_cast<int32_t>(image.height);
    pixels.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = ToRgb565(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    return true;
}

testing::AssertionResult Matches(const std::string& name, const uint16_t* pixels, int32_t width,
                                 int32_t height, int32_t stride) {
    // Checked ahead of update mode, so that a missing frame cannot overwrite a golden.
    if (width <= 0 || height <= 0 || !pixels)
        return testing::AssertionFailure() << "golden " << name << ": no frame to compare";
    const std::string goldenPath = GoldenPath(name);
    if (Updating()) {
        if (!WritePng(goldenPath, pixels, width, height, stride))
            return testing::AssertionFailure() << "golden " << name << ": cannot write " << goldenPath;
        return testing::AssertionSuccess();
    }
    const std::string actualPath = OutputPath(name, "-actual");
    const std::string diffPath = OutputPath(name, "-diff");
    // Pictures of an earlier failure go away first; those found afterwards belong to this
    // comparison.
    std::filesystem::remove(actualPath);
    std::filesystem::remove(diffPath);
    int32_t gw = 0, gh = 0;
    std::vector<uint16_t> expected;
    std::ostringstream why;
    size_t differing = 0;
    int32_t firstX = -1, firstY = -1;
    std::vector<uint16_t> diff;
    if (!ReadPng(goldenPath, gw, gh, expected)) {
        why << "cannot read " << goldenPath << " (ZANDOR_UPDATE_GOLDEN=1 writes it)";
    } else if (gw != width || gh != height) {
        why << "size " << width << "x" << height << ", golden " << gw << "x" << gh;
    } else {
        diff.resize(static_cast<size_t>(width) * height);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const uint16_t a = pixels[static_cast<size_t>(y) * stride + x];
                const uint16_t e = expected[static_cast<size_t>(y) * width + x];
                uint16_t& d = diff[static_cast<size_t>(y) * width + x];
                // The mask clears bits that the shift carries from one channel into the next:
                // white 0xFFFF becomes 0x39E7, which is red 7, green 15, blue 7.
                if (a == e) {
                    // A quarter of the frame's brightness.
                    d = static_cast<uint16_t>((a >> 2) & 0x39E7);
                    continue;
                }
                d = 0xF81F;
                // The scan runs row by row, so this is the topmost differing pixel, and the
                // leftmost within its row.
                if (differing++ == 0) firstX = x, firstY = y;
            }
        }
        if (differing == 0) return testing::AssertionSuccess();
        why << differing << " pixels differ, the first at (" << firstX << ", " << firstY << ")";
    }
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "golden " << name << ": " << why.str() << "; actual frame " << actualPath;
    WritePng(actualPath, pixels, width, height, stride);
    // diff stays empty when the golden was unreadable or of another size, as there is nothing to
    // set side by side.
    if (!diff.empty()) {
        WritePng(diffPath, diff.data(), width, height, width);
        failure << ", difference " << diffPath;
    }
    return failure;
}

testing::AssertionResult Matches(const std::string& name, const NullWindow::Frame& frame) {
    return Matches(name, frame.Pixels.data(), frame.Width, frame.Height, frame.Width);
}

testing::AssertionResult Matches(const std::string& name, const TSorvikBoard& board) {
    return Matches(name, board.GetBits(), board.Width(), board.Height(), board.Width());
}

TScript::TScript(TGameRunner& run, Glyphs* glyphs) : run_(run), glyphs_(glyphs ? glyphs : &readable_) {}

TScript::~TScript() {
    // The readable glyphs die with this object, so the program must not keep them; glyphs set by
    // others in the meantime stay.
    if (ProgramGlyphs() == glyphs_) SetProgramGlyphs(nullptr);
}

TScript& TScript::Key(std::function<bool()> when, int key, int frames) {
    // The fields left empty tell Probe the kind of step: without shot, action, until and pick it
    // is a single key press.
    steps_.push_back({std::move(when), key, frames, "", {}, {}, {}});
    return *this;
}

TScript& TScript::Key(int key, int frames) {
    // Even this constant condition goes through the 5-frame settle before the key goes down.
    return Key([] { return true; }, key, frames);
}

TScript& TScript::Shot(const std::string& name, std::function<bool()> when, int settle) {
    steps_.push_back({std::move(when), 0, settle, name, {}, {}, {}});
    return *this;
}

TScript& TScript::Do(std::function<bool()> when, std::function<void()> action) {
    steps_.push_back({std::move(when), 0, 0, "", std::move(action), {}, {}});
    return *this;
}

TScript& TScript::KeyUntil(std::function<bool()> done, std::function<bool()> when,
                           std::function<int()> pick) {
    // The key 0 is a placeholder that pick replaces before each press.
    steps_.push_back({std::move(when), 0, 2, "", {}, std::move(done), std::move(pick)});
    return *this;
}

int TScript::Run(const std::vector<std::string>& args, uint64_t closeAtMs, std::function<void()> extra) {
    SetProgramGlyphs(glyphs_);
    // extra goes first, so the conditions see its changes in the same poll.
    run_.events.probe = [this, extra] {
        if (extra) extra();
        Probe();
    };
    const int code = run_.Run(args, closeAtMs);
    // The hook captures this script and must not outlive the run.
    run_.events.probe = nullptr;
    SetProgramGlyphs(nullptr);
    return code;
}

void TScript::Probe() {
    const uint64_t now = run_.platform.clock.Milliseconds();
    // While a key is down nothing else is checked, not even until; done_ stays put so that the
    // release finds the same key.
    if (holding_) {
        if (now < until_) return;
        run_.platform.keys.SetKey(steps_[done_].key, false);
        holding_ = false;
        // A KeyUntil step remains current after a release and moves on only through its until
        // condition.
        if (!steps_[done_].until) ++done_;
        // Two frames up, so that the next hold is a new press.
        until_ = now + 34;
        return;
    }
    // Tested before when, so a KeyUntil step whose goal is already met presses nothing.
    if (done_ < steps_.size() && steps_[done_].until && steps_[done_].until()) {
        ++done_;
        waiting_ = false;
    }
    if (done_ >= steps_.size() && !closing_) {
        // Nothing left to wait for: the program ends.
        run_.platform.events.PushClose(now);
        closing_ = true;
    }
    if (now < until_ || done_ >= steps_.size()) return;
    Step& step = steps_[done_];
    if (!step.when()) {
        // A condition that breaks off loses the time gathered so far and has to hold for the full
        // settle again.
        waiting_ = false;
        return;
    }
    if (!waiting_) {
        waiting_ = true;
        since_ = now;
    }
    // An action needs no settle, a key needs 5 frames, and a shot uses its frames field for this.
    // With 5 frames the step waits until 83 ms after since_.
    const int settle = step.shot.empty() ? step.action ? 0 : 5 : step.frames;
    if (now < since_ + FramesToMs(settle)) return;
    waiting_ = false;
    if (step.action) {
        step.action();
        ++done_;
        return;
    }
    if (!step.shot.empty()) {
        // A copy, since the window goes on to later frames; a second shot of the same name
        // replaces the first.
        shots[step.shot] = run_.platform.window.Last;
        ++done_;
        return;
    }
    // Stored in the step because the release reads the key from there.
    if (step.pick) step.key = step.pick();
    run_.platform.keys.SetKey(step.key, true);
    holding_ = true;
    // FramesToMs rounds down, so 2 frames give 33 ms; the extra one makes it 34, past the true
    // 33.3.
    until_ = now + FramesToMs(step.frames) + 1;
}

void TScript::ExpectGoldens() const {
    // This does not end the check: shots taken before the stop are still compared, and the others
    // are reported one by one.
    EXPECT_EQ(done_, steps_.size()) << "the run stopped before step " << done_;
    for (const Step& step : steps_) {
        if (step.shot.empty()) continue;
        auto it = shots.find(step.shot);
        if (it == shots.end()) {
            ADD_FAILURE() << "golden " << step.shot << ": never reached";
            continue;
        }
        EXPECT_GOLDEN(step.shot, it->second);
    }
}

} // namespace golden
