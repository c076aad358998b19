// The display component: the one 320x240 board, its presentation in a window or full screen, the frame
// schedule, the message pump and the application's idle step.
//
// Usage (the main form):
//   TSorvikDraw display(TDisplayPlatform{&clock, &window, &events, &keys});
//   GameDisplay = &display;
//   display.OnMain = [] { /* main loop; returns when the form is to close */ };
//   display.OnCloseQuery = [] { /* black the screen, release the music */ return true; };
//   display.SetFrameRate(60); display.SetMaxLag(20); display.SetScreenZoom(true); display.SetUseMovie(true);
//   display.SetScreenMode(windowed ? smWindow : smFullScreen);
//   display.Initialize();
//   display.SetTitle(gameTitle);
//   display.Run();            // message loop and idle step; returns once the application ends
// Inside the game: draw on *display.Board(), then Present(), WaitFrame(); skip drawing while
// GetLag() >= MaxLag() / 2; ResetTiming() after slow work; Reset() returns to the title.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "database/StreamUtils.h"
#include "engine/SorvikSheet.h"
#include "platform/Clock.h"
#include "platform/Events.h"
#include "platform/KeyMirror.h"
#include "platform/Window.h"

// The class library's silent abort: never shown to the user.
class EAbort : public Exception {
  public:
    EAbort() : Exception("") {}
};

// Return to the title.
class ESorvikDrawReset : public Exception {
  public:
    ESorvikDrawReset() : Exception("") {}
};

// The application is ending; unwinds every game loop.
class ESorvikDrawAbort : public EAbort {};

// The run-time out-of-memory error.
class EOutOfMemory : public Exception {
  public:
    EOutOfMemory() : Exception("Insufficient memory.") {}
};

class EDirectDrawError : public Exception {
  public:
    explicit EDirectDrawError(int32_t code);
    int32_t Code;
};

class EDirectShowError : public Exception {
  public:
    explicit EDirectShowError(int32_t code);
    // A failure that has no result code, e.g. "Unable to use DirectShow".
    explicit EDirectShowError(const std::string& message) : Exception(message), Code(0) {}
    int32_t Code;
};

namespace dd {
constexpr int32_t Code(uint32_t value) {
    return static_cast<int32_t>(value);
}
constexpr int32_t E_OUTOFMEMORY_ = Code(0x8007000E);
constexpr int32_t E_FAIL_ = Code(0x80004005);
constexpr int32_t DDERR_SURFACELOST = Code(0x887601C2);
constexpr int32_t DDERR_UNSUPPORTEDMODE = Code(0x8876024E);
} // namespace dd

// "DDERR_" or "VFW_E_" and the code's symbolic name; for an unknown code the system's text for E_FAIL.
std::string DDErrorName(int32_t code);
std::string DShowErrorName(int32_t code);
// Number of codes each table names.
int DDErrorNameCount();
int DShowErrorNameCount();
// Nothing for 0; EOutOfMemory for E_OUTOFMEMORY; otherwise EDirectDrawError.
void CheckDirectDraw(int32_t code);
// Nothing for codes of 0 or more; EOutOfMemory for E_OUTOFMEMORY; otherwise EDirectShowError.
void CheckDirectShow(int32_t code);

class TSorvikMoviePlayer;

enum TScreenMode { smWindow = 0, smFullScreen = 1 };

// The services the display works through; not owned.
struct TDisplayPlatform {
    Clock* clock = nullptr;
    Window* window = nullptr;
    Events* events = nullptr;
    KeyMirror* keys = nullptr;
};

class TSorvikDraw {
  public:
    explicit TSorvikDraw(const TDisplayPlatform& platform);
    ~TSorvikDraw();
    TSorvikDraw(const TSorvikDraw&) = delete;
    TSorvikDraw& operator=(const TSorvikDraw&) = delete;

    // The per-frame game handler, run from the idle step.
    std::function<void()> OnMain;
    // Raised after every entry into window or full-screen mode.
    std::function<void()> OnModeChange;
    // The form's own close query; false refuses the close.
    std::function<bool()> OnCloseQuery;

    void Initialize();
    // Message loop with the idle step; returns when the application ends.
    void Run();
    // The form's close: asks OnCloseQuery, then restores the system and ends the application.
    void Close();
    // Ends the application without a close query.
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }

    // Null once the form has closed.
    TSorvikBoard* Board() { return board_.get(); }
    void Present();
    void WaitFrame();
    int32_t GetLag();
    void ResetTiming();
    void ProcessMessages();
    [[noreturn]] void Reset();
    void ToggleScreenMode();
    uint32_t GetTime();
    int32_t GetColorDepth();

    TScreenMode ScreenMode() const { return screenMode_; }
    void SetScreenMode(TScreenMode mode);
    bool ScreenZoom() const { return screenZoom_; }
    void SetScreenZoom(bool zoom);
    bool LowResolution() const { return lowResolution_; }
    void SetLowResolution(bool low);
    bool UseMovie() const { return useMovie_; }
    // A change makes the movie player's backend ready (on) or releases it (off).
    void SetUseMovie(bool use);
    int32_t FrameRate() const { return frameRate_; }
    void SetFrameRate(int32_t rate);
    int32_t MaxLag() const { return maxLag_; }
    void SetMaxLag(int32_t lag);

    // The application title: caption of the window and of message boxes (Shift-JIS).
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title);

    // Plays a movie over the game area (board coordinates) and returns when it ends; nothing without a
    // movie player.
    void PlayMovie(const std::string& file, int32_t x, int32_t y, int32_t width, int32_t height);
    // Set by the main form; not owned.
    TSorvikMoviePlayer* MoviePlayer = nullptr;

    // The physical state of a key (F9, F10, F12 in test play).
    bool IsKeyDown(int virtualKey) const { return platform_.keys->KeyDown(virtualKey); }
    bool ApplicationActive() const { return platform_.keys->ApplicationActive(); }

    // Where the board is shown, in client (window) or virtual-screen (full screen) coordinates.
    TScreenRect DestRect() const { return dest_; }
    // The mouse in game-area terms.
    void GetMousePos(int32_t& x, int32_t& y);
    void SetMousePos(int32_t x, int32_t y);

    // The idle step: runs OnMain and a frame wait unless already inside them; done is left false.
    void ApplicationIdle(bool& done);
    // The application-wide handler of exceptions that leave the game.
    void ApplicationException(const std::exception& e);
    // An error ended the application through that handler.
    bool Failed() const { return failed_; }
    bool InMain() const { return inMain_; }

    // Schedule state, for inspection.
    uint32_t SecondBase() const { return secondBase_; }
    int32_t FrameCount() const { return frameCount_; }
    double FrameInterval() const { return interval_; }
    // Calls of WaitFrame so far.
    uint64_t FrameWaits() const { return frameWaits_; }

  private:
    void HandleEvent(const TPlatformEvent& e);
    void KeyDown(int key, bool alt);
    void Paint();
    void UpdateCursor();
    void ApplyScreenMode();
    void PlaceWindow();
    void FullScreenRect();
    void CloseQuery(bool& canClose);
    bool FullScreenActive() const { return initialized_ && board_ && screenMode_ == smFullScreen; }

    TDisplayPlatform platform_;
    std::unique_ptr<TSorvikBoard> board_;
    TScreenMode screenMode_ = smFullScreen;
    bool screenZoom_ = false;
    bool lowResolution_ = true;
    bool useMovie_ = true;
    int32_t frameRate_ = 20;
    int32_t maxLag_ = 4;
    TScreenRect dest_;
    std::string title_;

    bool initialized_ = false;
    bool inMain_ = false;
    bool terminated_ = false;
    bool failed_ = false;
    bool screenSaverSaved_ = false;
    bool savedScreenSaver_ = true;

    uint32_t timeBase_ = 0;
    uint32_t secondBase_ = 0;
    int32_t frameCount_ = 0;
    double interval_ = 50.0;
    uint64_t frameWaits_ = 0;
};

// The display component of the running game, set by the main form.
extern TSorvikDraw* GameDisplay;
