/*
 * Runs the game's window: messages, frame timing, screen modes, presenting the board and shutting
 * down, along with naming DirectDraw and DirectShow result codes. Run drains the events and then
 * calls ApplicationIdle, which runs OnMain and waits for a frame. WaitFrame polls messages too, so
 * a key or a close can be handled in the middle of the game's own code; exceptions then carry
 * control out, ESorvikDrawReset to start OnMain again and ESorvikDrawAbort once the run is
 * terminated. Before Initialize the mode setters just record their values, and the release of
 * board_ marks the window as closed.
 */
#include "engine/SorvikDraw.h"

#include "engine/SorvikMovie.h"

#include <cmath>
#include <new>
#include <utility>

TSorvikDraw* GameDisplay = nullptr;

namespace {

// A result code as unsigned bits with its name less the common prefix, which LookUp puts back.
struct TCodeName {
    uint32_t Code;
    const char* Name;
};

// DirectDraw's own codes carry 0x8876 in the high half and a decimal number in the low half:
// DD(450) is 0x887601C2.
constexpr uint32_t DD(uint32_t n) {
    return 0x88760000u + n;
}

// The first five entries are general system codes, which is why they are written out instead of
// going through DD.
const TCodeName kDirectDrawNames[] = {
    {0x80004001u, "UNSUPPORTED"},
    {0x80004005u, "GENERIC"},
    {0x800401F0u, "NOTINITIALIZED"},
    {0x8007000Eu, "OUTOFMEMORY"},
    {0x80070057u, "INVALIDPARAMS"},
    {DD(5), "ALREADYINITIALIZED"},
    {DD(10), "CANNOTATTACHSURFACE"},
    {DD(20), "CANNOTDETACHSURFACE"},
    {DD(40), "CURRENTLYNOTAVAIL"},
    {DD(55), "EXCEPTION"},
    {DD(90), "HEIGHTALIGN"},
    {DD(95), "INCOMPATIBLEPRIMARY"},
    {DD(100), "INVALIDCAPS"},
    {DD(110), "INVALIDCLIPLIST"},
    {DD(120), "INVALIDMODE"},
    {DD(130), "INVALIDOBJECT"},
    {DD(145), "INVALIDPIXELFORMAT"},
    {DD(150), "INVALIDRECT"},
    {DD(160), "LOCKEDSURFACES"},
    {DD(170), "NO3D"},
    {DD(180), "NOALPHAHW"},
    {DD(205), "NOCLIPLIST"},
    {DD(210), "NOCOLORCONVHW"},
    {DD(212), "NOCOOPERATIVELEVELSET"},
    {DD(215), "NOCOLORKEY"},
    {DD(220), "NOCOLORKEYHW"},
    {DD(222), "NODIRECTDRAWSUPPORT"},
    {DD(225), "NOEXCLUSIVEMODE"},
    {DD(230), "NOFLIPHW"},
    {DD(240), "NOGDI"},
    {DD(250), "NOMIRRORHW"},
    {DD(255), "NOTFOUND"},
    {DD(260), "NOOVERLAYHW"},
    {DD(280), "NORASTEROPHW"},
    {DD(290), "NOROTATIONHW"},
    {DD(310), "NOSTRETCHHW"},
    {DD(316), "NOT4BITCOLOR"},
    {DD(317), "NOT4BITCOLORINDEX"},
    {DD(320), "NOT8BITCOLOR"},
    {DD(330), "NOTEXTUREHW"},
    {DD(335), "NOVSYNCHW"},
    {DD(340), "NOZBUFFERHW"},
    {DD(350), "NOZOVERLAYHW"},
    {DD(360), "OUTOFCAPS"},
    {DD(380), "OUTOFVIDEOMEMORY"},
    {DD(382), "OVERLAYCANTCLIP"},
    {DD(384), "OVERLAYCOLORKEYONLYONEACTIVE"},
    {DD(387), "PALETTEBUSY"},
    {DD(400), "COLORKEYNOTSET"},
    {DD(410), "SURFACEALREADYATTACHED"},
    {DD(420), "SURFACEALREADYDEPENDENT"},
    {DD(430), "SURFACEBUSY"},
    {DD(435), "CANTLOCKSURFACE"},
    {DD(440), "SURFACEISOBSCURED"},
    {DD(450), "SURFACELOST"},
    {DD(460), "SURFACENOTATTACHED"},
    {DD(470), "TOOBIGHEIGHT"},
    {DD(480), "TOOBIGSIZE"},
    {DD(490), "TOOBIGWIDTH"},
    {DD(510), "UNSUPPORTEDFORMAT"},
    {DD(520), "UNSUPPORTEDMASK"},
    {DD(537), "VERTICALBLANKINPROGRESS"},
    {DD(540), "WASSTILLDRAWING"},
    {DD(560), "XALIGN"},
    {DD(561), "INVALIDDIRECTDRAWGUID"},
    {DD(562), "DIRECTDRAWALREADYCREATED"},
    {DD(563), "NODIRECTDRAWHW"},
    {DD(564), "PRIMARYSURFACEALREADYEXISTS"},
    {DD(565), "NOEMULATION"},
    {DD(566), "REGIONTOOSMALL"},
    {DD(567), "CLIPPERISUSINGHWND"},
    {DD(568), "NOCLIPPERATTACHED"},
    {DD(569), "NOHWND"},
    {DD(570), "HWNDSUBCLASSED"},
    {DD(571), "HWNDALREADYSET"},
    {DD(572), "NOPALETTEATTACHED"},
    {DD(573), "NOPALETTEHW"},
    {DD(574), "BLTFASTCANTCLIP"},
    {DD(575), "NOBLTHW"},
    {DD(576), "NODDROPSHW"},
    {DD(577), "OVERLAYNOTVISIBLE"},
    {DD(578), "NOOVERLAYDEST"},
    {DD(579), "INVALIDPOSITION"},
    {DD(580), "NOTAOVERLAYSURFACE"},
    {DD(581), "EXCLUSIVEMODEALREADYSET"},
    {DD(582), "NOTFLIPPABLE"},
    {DD(583), "CANTDUPLICATE"},
    {DD(584), "NOTLOCKED"},
    {DD(585), "CANTCREATEDC"},
    {DD(586), "NODC"},
    {DD(587), "WRONGMODE"},
    {DD(588), "IMPLICITLYCREATED"},
    {DD(589), "NOTPALETTIZED"},
    {DD(590), "UNSUPPORTEDMODE"},
    {DD(591), "NOMIPMAPHW"},
    {DD(592), "INVALIDSURFACETYPE"},
    {DD(620), "DCALREADYCREATED"},
    {DD(640), "CANTPAGELOCK"},
    {DD(660), "CANTPAGEUNLOCK"},
    {DD(680), "NOTPAGELOCKED"},
};

// DirectShow's codes are numbered in hexadecimal from 0x80040000: VF(0x22E) is 0x8004022E.
constexpr uint32_t VF(uint32_t n) {
    return 0x80040000u + n;
}

// The numbering has gaps; a code without an entry, such as VF(0x237), gets the general failure
// text from LookUp.
const TCodeName kDirectShowNames[] = {
    {VF(0x200), "INVALIDMEDIATYPE"},
    {VF(0x201), "INVALIDSUBTYPE"},
    {VF(0x202), "NEED_OWNER"},
    {VF(0x203), "ENUM_OUT_OF_SYNC"},
    {VF(0x204), "ALREADY_CONNECTED"},
    {VF(0x205), "FILTER_ACTIVE"},
    {VF(0x206), "NO_TYPES"},
    {VF(0x207), "NO_ACCEPTABLE_TYPES"},
    {VF(0x208), "INVALID_DIRECTION"},
    {VF(0x209), "NOT_CONNECTED"},
    {VF(0x20A), "NO_ALLOCATOR"},
    {VF(0x20B), "RUNTIME_ERROR"},
    {VF(0x20C), "BUFFER_NOTSET"},
    {VF(0x20D), "BUFFER_OVERFLOW"},
    {VF(0x20E), "BADALIGN"},
    {VF(0x20F), "ALREADY_COMMITTED"},
    {VF(0x210), "BUFFERS_OUTSTANDING"},
    {VF(0x211), "NOT_COMMITTED"},
    {VF(0x212), "SIZENOTSET"},
    {VF(0x213), "NO_CLOCK"},
    {VF(0x214), "NO_SINK"},
    {VF(0x215), "NO_INTERFACE"},
    {VF(0x216), "NOT_FOUND"},
    {VF(0x217), "CANNOT_CONNECT"},
    {VF(0x218), "CANNOT_RENDER"},
    {VF(0x219), "CHANGING_FORMAT"},
    {VF(0x21A), "NO_COLOR_KEY_SET"},
    {VF(0x21B), "NOT_OVERLAY_CONNECTION"},
    {VF(0x21C), "NOT_SAMPLE_CONNECTION"},
    {VF(0x21D), "PALETTE_SET"},
    {VF(0x21E), "COLOR_KEY_SET"},
    {VF(0x21F), "NO_COLOR_KEY_FOUND"},
    {VF(0x220), "NO_PALETTE_AVAILABLE"},
    {VF(0x221), "NO_DISPLAY_PALETTE"},
    {VF(0x222), "TOO_MANY_COLORS"},
    {VF(0x223), "STATE_CHANGED"},
    {VF(0x224), "NOT_STOPPED"},
    {VF(0x225), "NOT_PAUSED"},
    {VF(0x226), "NOT_RUNNING"},
    {VF(0x227), "WRONG_STATE"},
    {VF(0x228), "START_TIME_AFTER_END"},
    {VF(0x229), "INVALID_RECT"},
    {VF(0x22A), "TYPE_NOT_ACCEPTED"},
    {VF(0x22B), "SAMPLE_REJECTED"},
    {VF(0x22C), "SAMPLE_REJECTED_EOS"},
    {VF(0x22D), "DUPLICATE_NAME"},
    {VF(0x22E), "TIMEOUT"},
    {VF(0x22F), "INVALID_FILE_FORMAT"},
    {VF(0x230), "ENUM_OUT_OF_RANGE"},
    {VF(0x231), "CIRCULAR_GRAPH"},
    {VF(0x232), "NOT_ALLOWED_TO_SAVE"},
    {VF(0x233), "TIME_ALREADY_PASSED"},
    {VF(0x234), "ALREADY_CANCELLED"},
    {VF(0x235), "CORRUPT_GRAPH_FILE"},
    {VF(0x236), "ADVISE_ALREADY_SET"},
    {VF(0x238), "NO_MODEX_AVAILABLE"},
    {VF(0x239), "NO_ADVISE_SET"},
    {VF(0x23A), "NO_FULLSCREEN"},
    {VF(0x23B), "IN_FULLSCREEN_MODE"},
    {VF(0x240), "UNKNOWN_FILE_TYPE"},
    {VF(0x241), "CANNOT_LOAD_SOURCE_FILTER"},
    {VF(0x243), "FILE_TOO_SHORT"},
    {VF(0x244), "INVALID_FILE_VERSION"},
    {VF(0x247), "INVALID_CLSID"},
    {VF(0x248), "INVALID_MEDIA_TYPE"},
    {VF(0x249), "SAMPLE_TIME_NOT_SET"},
    {VF(0x251), "MEDIA_TIME_NOT_SET"},
    {VF(0x252), "NO_TIME_FORMAT_SET"},
    {VF(0x253), "MONO_AUDIO_HW"},
    {VF(0x255), "NO_DECOMPRESSOR"},
    {VF(0x256), "NO_AUDIO_HARDWARE"},
    {VF(0x259), "RPZA"},
    {VF(0x25B), "PROCESSOR_NOT_SUITABLE"},
    {VF(0x25C), "UNSUPPORTED_AUDIO"},
    {VF(0x25D), "UNSUPPORTED_VIDEO"},
    {VF(0x25E), "MPEG_NOT_CONSTRAINED"},
    {VF(0x25F), "NOT_IN_GRAPH"},
    {VF(0x261), "NO_TIME_FORMAT"},
    {VF(0x262), "READ_ONLY"},
    {VF(0x264), "BUFFER_UNDERFLOW"},
    {VF(0x265), "UNSUPPORTED_STREAM"},
    {VF(0x3F2), "BAD_KEY"},
};

// What the system says for E_FAIL, trailing punctuation trimmed as the class library does.
constexpr const char* kFailText = "Unspecified error";

// The table's length comes from its type, so no end marker is needed. Codes arrive signed and
// mostly negative, hence the comparison as unsigned bits.
template <size_t N> std::string LookUp(const TCodeName (&table)[N], int32_t code, const char* prefix) {
    for (const TCodeName& entry : table)
        if (entry.Code == static_cast<uint32_t>(code)) return std::string(prefix) + entry.Name;
    // The fallback text carries no prefix, as it is not a constant's name.
    return kFailText;
}

bool IsAbort(const std::exception& e) {
    return dynamic_cast<const EAbort*>(&e) != nullptr;
}

} // namespace

// The carriage return splits the message in two: 0x887601C2 reads "DirectDraw Error", then
// "(DDERR_SURFACELOST)".
EDirectDrawError::EDirectDrawError(int32_t code)
    : Exception("DirectDraw Error\r(" + DDErrorName(code) + ")"), Code(code) {}

EDirectShowError::EDirectShowError(int32_t code)
    : Exception("DirectShow Error\r(" + DShowErrorName(code) + ")"), Code(code) {}

std::string DDErrorName(int32_t code) {
    return LookUp(kDirectDrawNames, code, "DDERR_");
}
std::string DShowErrorName(int32_t code) {
    return LookUp(kDirectShowNames, code, "VFW_E_");
}
int DDErrorNameCount() {
    return static_cast<int>(std::size(kDirectDrawNames));
}
int DShowErrorNameCount() {
    return static_cast<int>(std::size(kDirectShowNames));
}

// Here 0 is the one success value; anything else raises, even a positive code. CheckDirectShow is
// more lenient.
void CheckDirectDraw(int32_t code) {
    if (code == 0) return;
    // Running out of memory gets its own exception type instead of a named DirectDraw error.
    if (code == dd::E_OUTOFMEMORY_) throw EOutOfMemory();
    throw EDirectDrawError(code);
}

// Codes of 0 and above count as success, because DirectShow uses positive values for successes
// that carry extra information.
void CheckDirectShow(int32_t code) {
    if (code >= 0) return;
    if (code == dd::E_OUTOFMEMORY_) throw EOutOfMemory();
    throw EDirectShowError(code);
}

// ---------------------------------------------------------------------------------------------------

TSorvikDraw::TSorvikDraw(const TDisplayPlatform& platform) : platform_(platform) {
    // GetTime counts from this moment, so the schedule works with small numbers.
    timeBase_ = static_cast<uint32_t>(platform_.clock->Milliseconds());
    board_ = std::make_unique<TSorvikBoard>();
    board_->SetSize(320, 240);
}

TSorvikDraw::~TSorvikDraw() {
    // A run ended by the exception handler never saw the close query; the screen saver still comes back.
    if (screenSaverSaved_) platform_.window->SetScreenSaverEnabled(savedScreenSaver_);
    // After an accepted close query board_ is empty and the window already closed, so this does
    // not close it twice.
    if (initialized_ && board_) platform_.window->Close();
    if (GameDisplay == this) GameDisplay = nullptr;
}

uint32_t TSorvikDraw::GetTime() {
    // Unsigned subtraction survives the 32-bit wrap: a base of 4294967290 and a clock cut to 4
    // give 10.
    return static_cast<uint32_t>(platform_.clock->Milliseconds()) - timeBase_;
}

int32_t TSorvikDraw::GetColorDepth() {
    return platform_.window->ColorDepth();
}

void TSorvikDraw::SetFrameRate(int32_t rate) {
    // Ignoring zero and negative rates keeps the old rate and protects the division below.
    if (rate <= 0) return;
    frameRate_ = rate;
    // Kept as a fraction: 60 frames a second give 16.67 ms, which a whole number would round away.
    interval_ = 1000.0 / rate;
}

void TSorvikDraw::SetMaxLag(int32_t lag) {
    maxLag_ = lag <= 1 ? 1 : lag;
}

void TSorvikDraw::SetTitle(const std::string& title) {
    title_ = title;
    platform_.window->SetCaption(title);
}

// ---- frame schedule -------------------------------------------------------------------------------

void TSorvikDraw::ResetTiming() {
    // No vertical-blank wait exists for a window surface; the schedule restarts from now.
    secondBase_ = GetTime();
    // A frame is due at secondBase_ + frameCount_ * interval_, so clearing the count together with
    // the new base makes the next one due at once.
    frameCount_ = 0;
}

int32_t TSorvikDraw::GetLag() {
    // Signed, because secondBase_ can lie ahead of the clock after WaitFrame has moved it on by a
    // second. At 60 frames a second, 100 ms elapsed with 3 frames counted is a lag of 3.
    int32_t elapsed = static_cast<int32_t>(GetTime() - secondBase_);
    // Rounds half to even in the default rounding mode.
    return static_cast<int32_t>(std::nearbyint((elapsed - frameCount_ * interval_) / interval_));
}

// Returns when the current frame's due time has passed and the game may go on. Messages are
// handled meanwhile, so this can also leave by ESorvikDrawReset or ESorvikDrawAbort.
void TSorvikDraw::WaitFrame() {
    ++frameWaits_;
    for (;;) {
        // A frame due after the 1 ms sleep would end is waited for below anyway, in one wake-up where
        // the sleep would make two; its lag after the sleep could not be above the limit.
        uint32_t start = GetTime() + 1;
        // A frame that is already due still gives up 1 ms, and a lag above the limit drops the
        // backlog instead of catching up.
        if (secondBase_ + frameCount_ * interval_ < start) {
            platform_.clock->Sleep(1);
            if (GetLag() > maxLag_) ResetTiming();
            start = GetTime();
        }
        for (;;) {
            ProcessMessages();
            // The clock and the due time are taken after the messages, since a handler may have
            // used up time or restarted the schedule.
            const double now = GetTime();
            const double due = secondBase_ + frameCount_ * interval_;
            // The due time must be passed, not just met. With 16.7 ms left the wait is 17 ms, and
            // with exactly 0 left it is 1 ms, so the loop does not spin.
            if (due < now) break;
            // Wait on the event queue instead of spinning: wake on a message or just past the due time.
            platform_.clock->WaitForEvents(static_cast<int32_t>(std::floor(due - now)) + 1);
        }
        // After a full second's worth of frames the base moves by exactly 1000 ms, so rounding in
        // interval_ does not build up.
        if (++frameCount_ >= frameRate_) {
            secondBase_ += 1000;
            frameCount_ = 0;
        }
        // More than two intervals past the start, about 33 ms at 60 frames a second, restarts the
        // schedule instead of rushing the frames that follow.
        if (GetTime() > start + 2 * interval_) ResetTiming();
        // While the application is inactive or the colour depth is under 16 bits, control stays in
        // this loop and the game is paused.
        if (GetColorDepth() >= 16 && ApplicationActive()) return;
        platform_.clock->WaitForEvents(-1);
        // The pause must not count as lag, or the game would hurry to catch up on returning.
        ResetTiming();
    }
}

// ---- messages -------------------------------------------------------------------------------------

void TSorvikDraw::ProcessMessages() {
    TPlatformEvent e;
    while (!terminated_ && platform_.events->Poll(e)) {
        // Each message is handled as the class library does: its exception goes to the application.
        try {
            // A reset passes on to the caller, an abort is dropped with its message, and any other
            // error goes to ApplicationException, which ends the run.
            HandleEvent(e);
        } catch (const ESorvikDrawReset&) {
            throw;
        } catch (const EAbort&) {
        } catch (const std::exception& ex) {
            ApplicationException(ex);
        }
    }
    // Raised after the queue loop so that the game's code, which may be deep inside OnMain, is
    // unwound instead of continuing after a close.
    if (terminated_) throw ESorvikDrawAbort();
}

void TSorvikDraw::HandleEvent(const TPlatformEvent& e) {
    switch (e.Kind) {
    case TEventKind::KeyDown:
        KeyDown(e.Key, e.Alt);
        break;
    case TEventKind::FocusGained:
    case TEventKind::FocusLost:
    case TEventKind::MouseMove:
        // Activity may have changed, and the cursor's visibility depends on it.
        UpdateCursor();
        break;
    case TEventKind::Expose:
        Paint();
        break;
    case TEventKind::Close:
        Close();
        break;
    default:
        break;
    }
}

void TSorvikDraw::KeyDown(int key, bool alt) {
    // Keys act while ApplicationIdle is running its step, so an F12 reset raised here unwinds
    // through ProcessMessages and WaitFrame to the handler there.
    if (!inMain_) return;
    // F4 works without Alt, which leaves Alt+F4 alone; Return works with it, which leaves plain
    // Return to the game.
    if (key == vk::F4 && !alt) ToggleScreenMode();
    if (key == vk::Return && alt) ToggleScreenMode();
    if (key == vk::F5) SetScreenZoom(!screenZoom_);
    if (key == vk::F12) Reset();
}

// Never returns: callers are unwound to the nearest handler for a reset.
void TSorvikDraw::Reset() {
    throw ESorvikDrawReset();
}

void TSorvikDraw::Paint() {
    // Below 16 bits Present draws nothing; the window then stays black. A playing movie shows itself.
    if (MoviePlayer && MoviePlayer->Playing()) return;
    // An expose redraws in window mode; in full screen the picture waits for the next Present.
    if (initialized_ && screenMode_ == smWindow) Present();
}

void TSorvikDraw::PlayMovie(const std::string& file, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (MoviePlayer) MoviePlayer->PlayMovie(file, x, y, width, height);
}

void TSorvikDraw::UpdateCursor() {
    if (!initialized_) return;
    // The pointer is hidden while the game is active and comes back when it is not.
    platform_.window->ShowCursor(!ApplicationActive());
}

// ---- presenting and modes -------------------------------------------------------------------------

void TSorvikDraw::Present() {
    // Does nothing before Initialize or after the close, so callers need not test for either.
    if (!board_ || !initialized_) return;
    if (screenMode_ == smWindow && GetColorDepth() < 16) return;
    platform_.window->Present(board_->GetBits(), board_->Width(), board_->Height(), board_->Width(), dest_);
}

// Picks where the 320 by 240 board goes on the screen: all of a 320 by 240 mode, doubled over 640
// by 480, or at its own size in the middle, with margins of (640 - 320) / 2 = 160 and (480 - 240)
// / 2 = 120.
void TSorvikDraw::FullScreenRect() {
    if (lowResolution_)
        dest_ = {0, 0, 320, 240};
    else if (screenZoom_)
        dest_ = {0, 0, 640, 480};
    else
        dest_ = {160, 120, 480, 360};
}

void TSorvikDraw::PlaceWindow() {
    dest_ = screenZoom_ ? TScreenRect{0, 0, 640, 480} : TScreenRect{0, 0, 320, 240};
    // The platform centres the window on the desktop.
    platform_.window->SetMode(false, dest_.Right, dest_.Bottom);
}

void TSorvikDraw::ApplyScreenMode() {
    platform_.window->ShowCursor(false);
    // Restores the cursor on leaving the function, also when a refused mode or OnModeChange
    // throws.
    struct CursorBack {
        TSorvikDraw* self;
        ~CursorBack() { self->UpdateCursor(); }
    } cursorBack{this};
    if (screenMode_ == smFullScreen) {
        // A refused low resolution clears the flag, so the next test falls through to 640 by 480
        // and the later mouse and rectangle mapping matches the mode in use.
        if (lowResolution_ && !platform_.window->SetMode(true, 320, 240)) lowResolution_ = false;
        if (!lowResolution_ && !platform_.window->SetMode(true, 640, 480))
            CheckDirectDraw(dd::DDERR_UNSUPPORTEDMODE);
        FullScreenRect();
    } else {
        PlaceWindow();
    }
    // Called last, when dest_ already fits the new mode.
    if (OnModeChange) OnModeChange();
}

void TSorvikDraw::SetScreenMode(TScreenMode mode) {
    if (mode == screenMode_) return;
    // Before Initialize the choice is just recorded; Initialize applies it through
    // ApplyScreenMode.
    if (!initialized_ || !board_) {
        screenMode_ = mode;
        return;
    }
    if (FullScreenActive())
        for (int i = 0; i < 3; ++i)
            Present();
    int32_t x = 0, y = 0;
    // The position is read under the old mode's mapping and written under the new one's, so
    // screenMode_ has to change between the two calls.
    GetMousePos(x, y);
    screenMode_ = mode;
    ApplyScreenMode();
    SetMousePos(x, y);
    // A mode switch can take long; restarting keeps that time from counting as lag.
    ResetTiming();
}

void TSorvikDraw::ToggleScreenMode() {
    SetScreenMode(screenMode_ == smWindow ? smFullScreen : smWindow);
}

void TSorvikDraw::SetScreenZoom(bool zoom) {
    if (zoom == screenZoom_) return;
    screenZoom_ = zoom;
    if (!initialized_ || !board_) return;
    // Zoom leaves the full-screen mode as it is and moves just the target rectangle, while a
    // window has to be resized.
    if (screenMode_ == smFullScreen)
        FullScreenRect();
    else
        PlaceWindow();
    ResetTiming();
}

void TSorvikDraw::SetLowResolution(bool low) {
    if (low == lowResolution_) return;
    lowResolution_ = low;
    // In a window the flag has no effect yet; the next switch to full screen picks it up.
    if (initialized_ && board_ && screenMode_ == smFullScreen) ApplyScreenMode();
}

void TSorvikDraw::SetUseMovie(bool use) {
    if (use == useMovie_) return;
    useMovie_ = use;
    // Without a player the wish is kept in useMovie_, and Initialize creates the graph if a player
    // exists by then.
    if (!MoviePlayer) return;
    if (use)
        MoviePlayer->CreateFilterGraph();
    else
        MoviePlayer->ReleaseFilterGraph();
}

// Turns screen coordinates into board coordinates in the 640 by 480 mode: zoomed, (639, 479)
// becomes (319, 239); unzoomed, (160, 120) becomes (0, 0), and points in the border fall outside
// the board. Window and low-resolution positions pass through unchanged.
void TSorvikDraw::GetMousePos(int32_t& x, int32_t& y) {
    platform_.window->GetMousePos(x, y);
    if (screenMode_ == smWindow || lowResolution_) return;
    if (screenZoom_) {
        x /= 2;
        y /= 2;
    } else {
        x -= 160;
        y -= 120;
    }
}

// The inverse of GetMousePos; halving there loses the odd pixel, so a zoomed round trip may shift
// by one.
void TSorvikDraw::SetMousePos(int32_t x, int32_t y) {
    if (screenMode_ == smWindow) {
        if (!initialized_) return;
    } else if (!lowResolution_) {
        if (screenZoom_) {
            x *= 2;
            y *= 2;
        } else {
            x += 160;
            y += 120;
        }
    }
    platform_.window->SetMousePos(x, y);
}

// ---- life cycle -----------------------------------------------------------------------------------

void TSorvikDraw::Initialize() {
    // A second call would save the screen saver as already disabled and lose the user's setting.
    if (initialized_) return;
    savedScreenSaver_ = platform_.window->ScreenSaverEnabled();
    screenSaverSaved_ = true;
    platform_.window->SetScreenSaverEnabled(false);
    // Set before ApplyScreenMode, because UpdateCursor and Present return early without it.
    initialized_ = true;
    if (useMovie_ && MoviePlayer) MoviePlayer->CreateFilterGraph();
    ApplyScreenMode();
    int32_t x = 0, y = 0;
    platform_.window->GetMousePos(x, y);
    platform_.window->SetMousePos(x, y);
    UpdateCursor();
}

void TSorvikDraw::ApplicationIdle(bool& done) {
    // A nested call must not start OnMain inside itself; it returns with done untouched.
    if (inMain_) return;
    inMain_ = true;
    struct Leave {
        TSorvikDraw* self;
        bool& done;
        // Runs on exceptions too: a false done keeps Run from sleeping before the next step, and
        // clearing inMain_ lets that step begin.
        ~Leave() {
            done = false;
            self->inMain_ = false;
        }
    } leave{this, done};
    try {
        if (OnMain) OnMain();
        // Paces an OnMain that returns at once, which would otherwise be called again without
        // pause. A reset from either call ends this step, and Run starts OnMain afresh.
        WaitFrame();
    } catch (const ESorvikDrawReset&) {
    }
}

void TSorvikDraw::ApplicationException(const std::exception& e) {
    // A reset is no error; it is raised again for the caller to handle, with no message and no
    // termination.
    if (dynamic_cast<const ESorvikDrawReset*>(&e)) throw ESorvikDrawReset();
    // Leaves full screen first so that the message box appears over a window.
    if (FullScreenActive()) {
        try {
            SetScreenMode(smWindow);
        } catch (const std::exception&) {
            // The message matters more than the mode it is shown in.
        }
    }
    if (dynamic_cast<const std::bad_alloc*>(&e))
        platform_.window->MessageBox(title_, "Insufficient memory.");
    else if (!IsAbort(e))
        platform_.window->MessageBox(title_, e.what());
    // An abort ends the run silently and does not mark it as failed.
    if (!IsAbort(e)) failed_ = true;
    Terminate();
}

void TSorvikDraw::Run() {
    bool done = true;
    while (!terminated_) {
        TPlatformEvent e;
        // All waiting messages are handled before the next step, and termination is tested between
        // them so that nothing runs after a close.
        while (!terminated_ && platform_.events->Poll(e)) {
            try {
                HandleEvent(e);
            } catch (const ESorvikDrawReset&) {
            } catch (const EAbort&) {
            } catch (const std::exception& ex) {
                ApplicationException(ex);
            }
        }
        if (terminated_) break;
        // Set anew for each pass; ApplicationIdle turns it false after a step, so the wait at the
        // bottom is skipped while the game runs.
        done = true;
        try {
            ApplicationIdle(done);
        } catch (const EAbort&) {
        } catch (const std::exception& ex) {
            try {
                ApplicationException(ex);
            } catch (const ESorvikDrawReset&) {
            }
        }
        if (done && !terminated_) platform_.clock->WaitForEvents(-1);
    }
}

void TSorvikDraw::Close() {
    // Starts as true; CloseQuery changes it just to refuse.
    bool canClose = true;
    CloseQuery(canClose);
    if (canClose) Terminate();
}

void TSorvikDraw::CloseQuery(bool& canClose) {
    // Once the board is gone the close was already accepted, so a further request passes without
    // asking again.
    if (!board_) return;
    // A refusal returns before anything is released, and the game goes on unchanged.
    if (OnCloseQuery && !OnCloseQuery()) {
        canClose = false;
        return;
    }
    if (screenSaverSaved_) {
        platform_.window->SetScreenSaverEnabled(savedScreenSaver_);
        // Cleared so that the destructor does not restore the setting a second time.
        screenSaverSaved_ = false;
    }
    // From here on Present and the mode setters see no board and leave the window alone.
    board_.reset();
    if (initialized_) platform_.window->Close();
}
