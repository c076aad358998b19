/*
 * Acts as a window by writing what it is told into public fields. The setters, MessageBox and
 * Close also leave a text line in Calls, while Present leaves a count and a packed copy of the
 * frame. Mouse reads return what SetMousePos or a direct write to the fields left there.
 */
#include "platform/NullWindow.h"

#include <algorithm>
#include <cstddef>

bool NullWindow::SetMode(bool fullScreen, int32_t width, int32_t height) {
    Calls.push_back("SetMode " + std::to_string(fullScreen) + " " + std::to_string(width) + " " +
                    std::to_string(height));
    // Only full-screen requests can be refused. A refusal is still recorded in Calls, but the
    // former mode and Open stay as they were.
    if (fullScreen && std::find(RefusedFullScreenSizes.begin(), RefusedFullScreenSizes.end(),
                                std::make_pair(width, height)) != RefusedFullScreenSizes.end())
        return false;
    FullScreen = fullScreen;
    ModeWidth = width;
    ModeHeight = height;
    Open = true;
    return true;
}

void NullWindow::Present(const uint16_t* pixels, int32_t width, int32_t height, int32_t stride,
                         const TScreenRect& dest) {
    ++PresentCount;
    Last.Dest = dest;
    Last.Width = width;
    Last.Height = height;
    Last.Pixels.resize(static_cast<size_t>(width) * height);
    // Rows are copied one by one because stride may exceed width; the copy has no gaps, so At can
    // index with y * Width.
    for (int32_t y = 0; y < height; ++y)
        std::copy_n(pixels + static_cast<ptrdiff_t>(y) * stride, width,
                    Last.Pixels.begin() + static_cast<ptrdiff_t>(y) * width);
    if (KeepFrames) Frames.push_back(Last);
}

void NullWindow::SetCaption(const std::string& caption) {
    Calls.push_back("SetCaption " + caption);
    Caption = caption;
}

void NullWindow::ShowCursor(bool visible) {
    Calls.push_back("ShowCursor " + std::to_string(visible));
    CursorVisible = visible;
}

void NullWindow::SetScreenSaverEnabled(bool enabled) {
    Calls.push_back("SetScreenSaverEnabled " + std::to_string(enabled));
    screenSaver_ = enabled;
}

void NullWindow::MessageBox(const std::string& title, const std::string& text) {
    Calls.push_back("MessageBox " + title);
    Messages.emplace_back(title, text);
}

void NullWindow::GetMousePos(int32_t& x, int32_t& y) {
    x = MouseX;
    y = MouseY;
}

void NullWindow::SetMousePos(int32_t x, int32_t y) {
    Calls.push_back("SetMousePos " + std::to_string(x) + " " + std::to_string(y));
    MouseX = x;
    MouseY = y;
}

void NullWindow::Close() {
    Calls.push_back("Close");
    Open = false;
}
