// SPDX-License-Identifier: MIT
#include "platform/hosts/host_sdl.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <thread>

#include "platform/crt.hpp"
#include "platform/delivery.hpp"
#include "platform/graph.hpp"
#include "platform/mouse_driver.hpp"
#include "platform/painter/palette.hpp"
#include "platform/program_exit.hpp"
#include "platform/quit.hpp"
#include "platform/hosts/host_sdl_keys.hpp"
#include "platform/hosts/timing_log.hpp"

namespace platform {

namespace {
using Clock = std::chrono::steady_clock;

// The longest the host sleeps in one go: a signal or a closed window is noticed within this.
constexpr int MaxSleepMs = 20;
// While the clock is held the host sleeps in the event queue this long at a time. Input and a closed window
// wake it at once; a signal does not (SDL waits again after one), so it is noticed within this.
constexpr int HoldSleepMs = 250;
// How long the title names a screenshot just saved.
constexpr auto NoteTime = std::chrono::seconds(3);
// How long a new window waits for the window manager to frame it before its place is looked at anyway.
constexpr auto FrameWait = std::chrono::seconds(1);
// The end of a pause is waited for by spinning, from this many microseconds before it: a sleep may
// wake a few hundred microseconds late on a busy machine, and the pause would be late with it.
constexpr long long SpinUs = 300;
// A warp's own motion event arrives within this, or it is not coming.
constexpr std::uint32_t WarpEchoMs = 500;
// A seek's unseen run looks at the window's events this often.
constexpr auto SeekLookEvery = std::chrono::milliseconds(50);

constexpr std::string_view Title = "Vrtulnik";
constexpr std::string_view PausedTitle = " - Pauza";
constexpr std::string_view SavedTitle = " - ulozeno: ";
constexpr std::string_view PlaybackTitle = " - ";
constexpr std::string_view CapturedTitle = " - mys zachycena (Alt+Tab ji uvolni)";
constexpr std::string_view ReleasedTitle = " - kliknutim zachytis mys";

// SDL's own log lines are not the player's: the program says what matters in its own words.
void NoLog(void*, int, SDL_LogPriority, const char*) {}

// Starts SDL's video with the process's standard error on /dev/null: the libraries behind SDL (Wayland's
// client, say) print complaints of their own when they find no display, and the player gets one line of
// ours instead.
int QuietlyStartVideo() {
    std::fflush(stderr);
    const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const bool quiet = saved >= 0 && null >= 0 && dup2(null, STDERR_FILENO) >= 0;
    if (null >= 0) close(null);
    const int result = SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (quiet) dup2(saved, STDERR_FILENO);
    if (saved >= 0) close(saved);
    return result;
}
std::uint64_t MsSince(Clock::time_point t0) {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
}
std::uint64_t Nanos(Clock::duration d) {
    const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    return static_cast<std::uint64_t>(std::max(0LL, ns));
}
constexpr std::uint64_t NanosPerMs = 1'000'000;

bool DriverIsNoDisplay() {
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    if (chosen != nullptr && *chosen != '\0') return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return true;
    const std::string_view name = driver;
    return name == "offscreen" || name == "dummy" || name == "evdev";
}

// Where the windowing system does not let a program move the pointer, only a captured pointer can follow
// SetMousePos.
bool PointerCannotWarp() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::string_view(driver) == "wayland";
}

// What is known of the X display behind the window. Xlib's handlers belong to the process, not to a
// connection, so this does too; the handlers look at nothing else.
struct DisplayWatch {
    XErrorHandler (*SetErrorHandler)(XErrorHandler) = nullptr;
    XIOErrorHandler (*SetIOErrorHandler)(XIOErrorHandler) = nullptr;
    XErrorHandler PreviousError = nullptr;
    XIOErrorHandler PreviousIOError = nullptr;
    Window Ours = 0;       // the window's X id: an error about it means another client destroyed it
    bool Lost = false;     // nothing more may be asked of the display, not even to close
    bool Closing = false;  // the host is giving the display back: losing it now costs the run nothing
    bool Told = false;     // the player has been told
};
DisplayWatch watch;

void TellDisplayLost() {
    if (watch.Told) return;
    watch.Told = true;
    std::fputs("vrtulnik: the display was lost\n", stderr);
}

// Called by Xlib when the connection is gone (the server ended, or killed our client); Xlib would end the
// process as soon as it returns, before the trace or the recording is committed. So it never returns: it
// unwinds through Xlib and SDL to main, whose tear-down commits them.
int OnDisplayGone(Display*) {
    watch.Lost = true;
    if (!watch.Closing) TellDisplayLost();
    ExitProgram(1);
}

// Our window found missing means another client destroyed it: the display is lost to the game, which ends at
// its next quit test. Any other error goes where it went before (SDL's handler, then Xlib's, which ends the
// process).
int OnDisplayError(Display* display, XErrorEvent* error) {
    const bool missing = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (missing && watch.Ours != 0 && error->resourceid == watch.Ours) {
        watch.Lost = true;
        return 0;
    }
    return watch.PreviousError != nullptr ? watch.PreviousError(display, error) : 0;
}

// Installs both handlers on an X11 display. The module does not link Xlib itself: SDL has loaded it, and
// loading it again by name only finds that copy.
void WatchDisplay() {
    watch = DisplayWatch{};
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::string_view(driver) != "x11") return;
    void* xlib = SDL_LoadObject("libX11.so.6");
    if (xlib == nullptr) return;
    watch.SetErrorHandler = reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(SDL_LoadFunction(xlib, "XSetErrorHandler"));
    watch.SetIOErrorHandler =
        reinterpret_cast<XIOErrorHandler (*)(XIOErrorHandler)>(SDL_LoadFunction(xlib, "XSetIOErrorHandler"));
    if (watch.SetErrorHandler == nullptr || watch.SetIOErrorHandler == nullptr) {
        watch = DisplayWatch{};
        return;
    }
    watch.PreviousIOError = watch.SetIOErrorHandler(OnDisplayGone);
    watch.PreviousError = watch.SetErrorHandler(OnDisplayError);
}

// The window's X id, for the error handler; 0 off X11.
Window XWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

// The driver's button number for an SDL button, or -1 for one the driver does not have.
int DriverButtonIndex(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}
}  // namespace

SdlHost::SdlHost(WindowSettings settings) : settings_(std::move(settings)) {
    motion_ = MotionScaler(settings_.MouseSpeed);
    scaleSetting_ = settings_.Scale;
    if (settings_.Playback) {
        playback_ = ScriptFeed(*settings_.Playback);
        playing_ = true;
        control_ = PlaybackControl(PlaybackControl::LengthOf(*settings_.Playback));
    }
    // Gamepad hook: A and B go where the mouse's buttons go, so that a quick press is held as a click is.
    gamepad_.SetButtonSink([this](std::uint64_t stamp, MouseButton button, bool down) {
        const auto index = static_cast<std::uint16_t>(button);
        if (!settings_.HoldClicks) {
            DeliverEvent({stamp, down ? EventKind::Down : EventKind::Up, index, 0});
            return true;
        }
        clicks_.Arrive({index, down});
        return DeliverHeldClicks(stamp);
    });
}

SdlHost::~SdlHost() {
    Close();
}

bool SdlHost::Open(Adapter adapter) {
    // A playback that seeks back runs the game again from its start, in the window it already has.
    if (window_) return ScreenWidth(adapter) == width_ && ScreenHeight(adapter) == height_;
    width_ = ScreenWidth(adapter);
    height_ = ScreenHeight(adapter);
    // The program has its own signal handling; SDL's would turn SIGINT into a window close (exit 0).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_LogSetOutputFunction(NoLog, nullptr);
    if (QuietlyStartVideo() != 0) {
        noDisplay_ = true;
        return false;
    }
    videoStarted_ = true;
    WatchDisplay();
    if (DriverIsNoDisplay()) {
        Close();
        noDisplay_ = true;
        return false;
    }
    // On X11 the window's pixels are shared memory that the server copies from, rectangle by rectangle;
    // SDL would otherwise put an OpenGL texture behind them and draw all of it at every update.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver != nullptr && std::string_view(driver) == "x11")
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    mode_ = (settings_.Capture || PointerCannotWarp()) ? PointerMode::Capture : PointerMode::Absolute;
    // SDL drops the click that gives a window the focus. In absolute mode that keeps a bomb from falling
    // when the player only meant to come back to the game; a released capture, though, is taken again by
    // exactly that click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, mode_ == PointerMode::Capture ? "1" : "0");
    SDL_Rect bounds{};
    const bool knowDesktop = SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0;
    const PixelRect usable{bounds.x, bounds.y, bounds.w, bounds.h};
    int scale = settings_.Scale;
    if (scale <= 0) {
        scale = knowDesktop ? FittingScale(usable.W, usable.H) : 1;
    } else if (knowDesktop && ScaleThatFits(scale, usable.W, usable.H) < scale) {
        const int fits = ScaleThatFits(scale, usable.W, usable.H);
        std::fprintf(stderr, "vrtulnik: scale %d does not fit the desktop; using %d\n", scale, fits);
        scale = fits;
    }
    wholeScale_ = scale;
    const int w = DisplayWidth * scale;
    const int h = DisplayHeight * scale;
    // Placed in the desktop's usable area (not over its panels). The frame's size is known only once the
    // window manager has framed the window, so the place is looked at again then (Place).
    PixelPoint at{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED)};
    if (knowDesktop) at = WindowPosition(usable, w, h, 0);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings_.Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(Title.data(), at.X, at.Y, w, h, flags);
    if (window_ == nullptr) {
        Close();
        return false;
    }
    watch.Ours = XWindowOf(window_);
    if (knowDesktop && !settings_.Fullscreen) {
        usable_ = usable;
        placeBy_ = Clock::now() + FrameWait;
    }
    focused_ = hadFocus_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    SDL_SetWindowMinimumSize(window_, DisplayWidth / 2, DisplayHeight / 2);
    // The picture goes into the window's own pixels and only what changed is sent to the screen: a
    // renderer would copy and scale the whole window at every present, some ten times the work.
    changes_.Reset(width_, height_);
    if (!TakeSurface()) {
        Close();
        return false;
    }
    // In absolute mode the helicopter is the only mark of the pointer; a pointer that is not captured stays
    // visible, so that the player can see where a click will go.
    SDL_ShowCursor(mode_ == PointerMode::Absolute ? SDL_DISABLE : SDL_ENABLE);
    SDL_StartTextInput();
    if (mode_ == PointerMode::Capture && !playing_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0) {
        captureOnFocus_ = false;
        TakeCapture();
    }
    // Gamepad hook: controllers join the mouse and the keys, but not while a recording plays, whose input
    // is the recording's alone.
    if (!playing_) gamepad_.Start();
    UpdateTitle();
    Redraw();
    return true;
}

void SdlHost::Close() {
    if (noDisplay_) {
        // Said after the graphics' own error, which InitGraph's failure has printed by now.
        noDisplay_ = false;
        std::fputs("vrtulnik: no display for the window: set DISPLAY, or run with --headless\n", stderr);
    }
    // Gamepad hook: the controllers are closed before SDL goes, whether or not the display is still there.
    gamepad_.Stop();
    if (canvas_) SDL_FreeSurface(canvas_);
    canvas_ = nullptr;
    // A display that is gone takes the window, the grabs and the pointer with it; every call into it now
    // would only meet the dead connection again.
    if (!watch.Lost) {
        watch.Closing = true;
        try {
            GiveBack();
        } catch (const ProgramExit&) {
            // The display went while it was being given back: what is left of it goes with the process.
        }
        watch.Closing = false;
    }
    surface_ = nullptr;
    window_ = nullptr;
    shownTitle_.clear();
    surfaceW_ = 0;
    surfaceH_ = 0;
    videoStarted_ = false;
}

void SdlHost::GiveBack() {
    if (window_) {
        // Whatever happens next, the player gets the pointer back, free and visible.
        SDL_SetRelativeMouseMode(SDL_FALSE);
        SDL_SetWindowGrab(window_, SDL_FALSE);
        SDL_ShowCursor(SDL_ENABLE);
        captured_ = false;
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (videoStarted_) {
        SDL_StopTextInput();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        // SDL has put back the error handler it found; the connection is closed, so ours can go too.
        if (watch.SetIOErrorHandler != nullptr) watch.SetIOErrorHandler(watch.PreviousIOError);
        watch = DisplayWatch{};
    }
}

void SdlHost::UpdateTitle() {
    if (!window_) return;
    std::string title(Title);
    if (noteUntil_)
        title += std::string(SavedTitle) + note_;
    else if (playing_)
        title += std::string(PlaybackTitle) + control_.Title(position_);
    else if (Held())
        title += PausedTitle;
    else if (mode_ == PointerMode::Capture)
        title += captured_ ? CapturedTitle : ReleasedTitle;
    // The title is set only when it changes: the window manager redraws the frame for every change.
    if (title == shownTitle_) return;
    shownTitle_ = title;
    SDL_SetWindowTitle(window_, title.c_str());
}

void SdlHost::Place() {
    if (!placeBy_ || !window_) return;
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    const bool framed = SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
                        (top != 0 || left != 0 || bottom != 0 || right != 0);
    if (!framed && Clock::now() < *placeBy_) return;
    placeBy_.reset();
    if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) != 0) return;
    // The window manager puts the frame where the window was asked to be, so the window itself lands the
    // frame's width lower and further right: it is moved only when that takes part of it, or its title bar,
    // off the desktop.
    PixelRect window;
    SDL_GetWindowPosition(window_, &window.X, &window.Y);
    SDL_GetWindowSize(window_, &window.W, &window.H);
    if (WhollyIn(usable_, window, top)) return;
    const PixelPoint at = WindowPosition(usable_, window.W, window.H, top);
    SDL_SetWindowPosition(window_, at.X, at.Y);
}

void SdlHost::ExpireNote() {
    if (!noteUntil_ || Clock::now() < *noteUntil_) return;
    noteUntil_.reset();
    UpdateTitle();
}

bool SdlHost::Held() const {
    // A seek runs unseen to its target even from a pause, and is paused again once it lands there.
    if (playing_) return control_.Paused() && !seekTo_;
    if (pauseKey_) return true;
    // A recording plays on without the player, and a window that never had the focus (a bare X server,
    // a test's desktop) has no player to wait for.
    const bool away = !focused_ || minimised_;
    return away && settings_.PauseWhenAway && !playing_ && hadFocus_;
}

SdlHost::Clock::duration SdlHost::Hold(std::uint64_t stamp) {
    const auto begin = Clock::now();
    UpdateTitle();
    SDL_Event event;
    // Asleep in the event queue: no frame runs and nothing is presented until the player is back. The
    // machine's keys, a close and a resize are handled as ever.
    while (Held() && !Quitting()) {
        if (SDL_WaitEventTimeout(&event, HoldSleepMs)) Handle(event, stamp);
        ExpireNote();
    }
    UpdateTitle();
    return Clock::now() - begin;
}

void SdlHost::TogglePause() {
    // In a playback the Pause key is its pause.
    if (playing_) {
        control_.TogglePause();
        UpdateTitle();
        return;
    }
    pauseKey_ = !pauseKey_;
    // The pointer is the player's while the game waits; back in the game a captured one is taken again.
    if (pauseKey_)
        ReleaseCapture();
    else if (mode_ == PointerMode::Capture && focused_ && !playing_)
        TakeCapture();
    UpdateTitle();
}

void SdlHost::TellSettings() {
    if (!settings_.SettingsChanged || !window_) return;
    MachineSettings now;
    now.Scale = scaleSetting_;
    now.Fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    now.Capture = settings_.Capture;
    now.PauseWhenAway = settings_.PauseWhenAway;
    settings_.SettingsChanged(now);
}

void SdlHost::NoteScale() {
    if (!window_) return;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0) return;
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const int scale = w / DisplayWidth;
    // Only a size the player chose counts: leaving fullscreen comes back to the last whole size, which
    // is no change.
    if (scale < 1 || w != scale * DisplayWidth || h != scale * DisplayHeight || scale == wholeScale_) return;
    wholeScale_ = scale;
    scaleSetting_ = scale;
    TellSettings();
}

WindowShape SdlHost::Shape() const {
    WindowShape shape;
    shape.ScreenW = width_;
    shape.ScreenH = height_;
    if (window_) SDL_GetWindowSize(window_, &shape.WindowW, &shape.WindowH);
    // A HiDPI screen has more output pixels than the window has points; the picture is placed in pixels.
    if (surface_ != nullptr) {
        shape.OutputW = surfaceW_;
        shape.OutputH = surfaceH_;
    } else {
        shape.OutputW = shape.WindowW;
        shape.OutputH = shape.WindowH;
    }
    return shape;
}

bool SdlHost::TakeSurface() {
    if (!window_) return false;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return false;
    if (surface == surface_ && surface->w == surfaceW_ && surface->h == surfaceH_) return true;
    surface_ = surface;
    surfaceW_ = surface->w;
    surfaceH_ = surface->h;
    const PixelRect picture = PictureRect(surfaceW_, surfaceH_);
    scaler_.Set(width_, height_, picture);
    if (canvas_) SDL_FreeSurface(canvas_);
    canvas_ = nullptr;
    // Most windows have 32-bit pixels and are drawn in directly; any other kind gets a 32-bit canvas
    // that SDL converts from, rectangle by rectangle.
    if (surface->format->BytesPerPixel != 4) {
        canvas_ = SDL_CreateRGBSurfaceWithFormat(0, surfaceW_, surfaceH_, 32, SDL_PIXELFORMAT_XRGB8888);
        if (canvas_ == nullptr) return false;
    }
    const SDL_PixelFormat* format = canvas_ ? canvas_->format : surface->format;
    const auto& rgb = platform::DefaultPalette;
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        const std::uint32_t c = rgb[i];
        palette_[i] = SDL_MapRGB(format, static_cast<Uint8>(c >> 16), static_cast<Uint8>(c >> 8), static_cast<Uint8>(c));
    }
    // A new surface holds nothing yet: the next present paints all of it.
    return true;
}

void SdlHost::Redraw() {
    if (!TakeSurface()) return;
    SDL_Surface* target = canvas_ ? canvas_ : surface_;
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    const Framebuffer& screen = Screen();
    if (screen.Width == width_ && screen.Height == height_) {
        if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
        scaler_.Paint(screen, {0, 0, width_, height_}, palette_, static_cast<std::uint8_t*>(target->pixels), target->pitch);
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        changes_.TakeAll(screen);
    } else {
        changes_.Reset(width_, height_);
    }
    if (canvas_) SDL_BlitSurface(canvas_, nullptr, surface_, nullptr);
    SDL_UpdateWindowSurface(window_);
}

void SdlHost::Present(const Framebuffer& screen, const DirtyRect& dirty) {
    const auto begin = TimingOn() ? TimingClock::now() : TimingClock::time_point{};
    const DirtyRect& d = dirty;
    if (!window_ || watch.Lost || screen.Width != width_ || screen.Height != height_ || d.Empty()) return;
    // A seek's run is not shown: the whole picture is, once it lands.
    if (seekTo_) return;
    std::int64_t changed = 0;
    SDL_Surface* const before = surface_;
    const int beforeW = surfaceW_;
    const int beforeH = surfaceH_;
    if (!TakeSurface()) return;
    if (surface_ != before || surfaceW_ != beforeW || surfaceH_ != beforeH) {
        // The window changed size under us: all of it is drawn again.
        Redraw();
        changed = static_cast<std::int64_t>(width_) * height_;
    } else {
        const std::vector<PixelRect>& rects = changes_.Find(screen, d);
        if (!rects.empty()) {
            SDL_Surface* target = canvas_ ? canvas_ : surface_;
            if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
            sent_.clear();
            for (const PixelRect& r : rects) {
                scaler_.Paint(screen, r, palette_, static_cast<std::uint8_t*>(target->pixels), target->pitch);
                const PixelRect out = scaler_.OutputOf(r);
                sent_.push_back(SDL_Rect{out.X, out.Y, out.W, out.H});
                changed += static_cast<std::int64_t>(r.W) * r.H;
            }
            if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
            if (canvas_) {
                for (SDL_Rect& r : sent_) SDL_BlitSurface(canvas_, &r, surface_, &r);
            }
            SDL_UpdateWindowSurfaceRects(window_, sent_.data(), static_cast<int>(sent_.size()));
        }
    }
    if (TimingOn()) NotePresent(begin, TimingClock::now(), changed);
}

bool SdlHost::DeliverPointer(int windowX, int windowY, std::uint64_t stamp) {
    const PixelPoint p = WindowToScreen(Shape(), windowX, windowY);
    // Motion within one framebuffer pixel changes nothing the driver reports.
    return DeliverMove(stamp, static_cast<std::uint16_t>(p.X), static_cast<std::uint16_t>(p.Y));
}

void SdlHost::WarpPointer(std::uint16_t x, std::uint16_t y) {
    if (!window_ || playing_ || watch.Lost) return;
    // A captured pointer is the driver's own position, which SetMousePos has already set; motion goes on
    // from there.
    if (mode_ == PointerMode::Capture) {
        motion_.Reset();
        return;
    }
    // The pointer is moved only while it is over the focused window: a pointer that has just left, or a
    // window in the background, must not pull it back.
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) == 0) return;
    int globalX = 0;
    int globalY = 0;
    int windowX = 0;
    int windowY = 0;
    SDL_GetGlobalMouseState(&globalX, &globalY);
    SDL_GetWindowPosition(window_, &windowX, &windowY);
    const WindowShape shape = Shape();
    const int inX = globalX - windowX;
    const int inY = globalY - windowY;
    if (inX < 0 || inY < 0 || inX >= shape.WindowW || inY >= shape.WindowH) return;
    const PixelPoint target = ScreenToWindow(shape, x, y);
    SDL_WarpMouseInWindow(window_, target.X, target.Y);
    warpEcho_ = target;
    warpTicks_ = SDL_GetTicks();
}

void SdlHost::TakeCapture() {
    if (!window_ || captured_) return;
    if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0) return;
    captured_ = true;
    motion_.Reset();
    UpdateTitle();
}

void SdlHost::ReleaseCapture() {
    if (!captured_) return;
    SDL_SetRelativeMouseMode(SDL_FALSE);
    captured_ = false;
    UpdateTitle();
}

void SdlHost::ToggleFullscreen() {
    if (!window_) return;
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // Back in a window, the player wants the desktop's pointer again.
    if (full) ReleaseCapture();
    motion_.Reset();
    Redraw();
    TellSettings();
}

void SdlHost::TakeScreenshot() {
    if (!GraphicsActive()) return;
    std::string error;
    if (!settings_.SaveScreenshot) return;
    if (const auto path = settings_.SaveScreenshot(Screen(), error)) {
        WriteLine("vrtulnik: screenshot saved as " + *path);
        // The title names the file for a moment, for a player who has no console in sight.
        note_ = path->substr(path->find_last_of('/') + 1);
        noteUntil_ = Clock::now() + NoteTime;
        UpdateTitle();
    } else {
        std::fprintf(stderr, "vrtulnik: %s\n", error.c_str());
    }
}

bool SdlHost::MachineKey(const SDL_KeyboardEvent& key) {
    const SDL_Keycode sym = key.keysym.sym;
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    if ((alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)) || sym == SDLK_F11) {
        if (key.repeat == 0) ToggleFullscreen();
        return true;
    }
    if (sym == SDLK_F12 || sym == SDLK_PRINTSCREEN) {
        if (key.repeat == 0) TakeScreenshot();
        return true;
    }
    if (sym == SDLK_PAUSE) {
        if (key.repeat == 0) TogglePause();
        return true;
    }
    return playing_ && PlaybackKeyDown(key);
}

bool SdlHost::PlaybackKeyDown(const SDL_KeyboardEvent& key) {
    const std::optional<PlaybackKey> what = SdlPlaybackKey(key.keysym.sym);
    if (!what) return false;
    // An arrow held down seeks on and on; Space and the speed keys act once a press.
    if ((key.repeat != 0 && !PlaybackControl::RepeatsWhileHeld(*what)) || Quitting()) return true;
    // Seeks during a seek go on from where it goes.
    const PlaybackAction action = control_.Press(*what, seekTo_.value_or(position_));
    if (action.What == PlaybackAction::Kind::Seek)
        Seek(action.Target);
    else
        UpdateTitle();
    return true;
}

void SdlHost::Seek(std::uint64_t target) {
    const bool back = target < position_;
    if (back && !RestartAllowed()) {
        if (!toldNoRestart_)
            std::fputs("vrtulnik: a playback that writes --record or --gif does not seek back\n", stderr);
        toldNoRestart_ = true;
        return;
    }
    if (!seekTo_) {
        seek_ = SeekNote{false, frames_, position_, 0, 0};
        NoteSeek(seek_);
    }
    seekTo_ = target;
    if (!back) return;
    // The game cannot run backwards: it runs again from its start, unseen, as a fresh process would run it,
    // and the recording is played again from its first event.
    playback_ = ScriptFeed(*settings_.Playback);
    frames_ = 0;
    position_ = 0;
    RequestRestart();
}

void SdlHost::Land() {
    seekTo_.reset();
    nextLook_.reset();
    position_ = GameTime();
    seek_.Landed = true;
    seek_.ToFrame = frames_;
    seek_.ToTime = position_;
    Redraw();
    NoteSeek(seek_);
    UpdateTitle();
}

void SdlHost::LookAtWindowWhileSeeking() {
    const auto now = Clock::now();
    if (nextLook_ && now < *nextLook_) return;
    nextLook_ = now + SeekLookEvery;
    SDL_Event event;
    if (videoStarted_ && !watch.Lost)
        while (SDL_PollEvent(&event)) Handle(event, position_);
}

bool SdlHost::HandleKeyDown(const SDL_KeyboardEvent& key, std::uint64_t stamp) {
    // The machine's own keys never reach the game.
    if (MachineKey(key)) return false;
    // A game that waits takes no keys: they would be acted on all at once when it goes on.
    if (playing_ || Held()) return false;
    const auto keystroke = SdlKeystroke(key.keysym.sym, key.keysym.mod);
    if (!keystroke) return false;
    DeliverEvent({stamp, keystroke->Kind, keystroke->Code, 0});
    return true;
}

bool SdlHost::HandleMotion(const SDL_Event& event, std::uint64_t stamp) {
    if (playing_) return false;
    if (mode_ == PointerMode::Capture) {
        if (!captured_) return false;
        const PixelPoint d = motion_.Add(Shape(), event.motion.xrel, event.motion.yrel);
        // The driver keeps its pointer inside its range, as the old driver did.
        const int x = std::clamp(static_cast<int>(DriverX()) + d.X, 0, width_ - 1);
        const int y = std::clamp(static_cast<int>(DriverY()) + d.Y, 0, height_ - 1);
        return DeliverMove(stamp, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
    }
    if (warpEcho_) {
        const bool fresh = SDL_GetTicks() - warpTicks_ < WarpEchoMs;
        const bool echo = fresh && event.motion.x == warpEcho_->X && event.motion.y == warpEcho_->Y;
        if (echo || !fresh) warpEcho_.reset();
        // SetMousePos raises no event, and neither does the warp that carries it out.
        if (echo) return false;
    }
    return DeliverPointer(event.motion.x, event.motion.y, stamp);
}

bool SdlHost::HandleButton(const SDL_MouseButtonEvent& button, std::uint64_t stamp) {
    if (playing_) return false;
    const int index = DriverButtonIndex(button.button);
    if (index < 0) return false;
    const auto bit = static_cast<std::uint8_t>(1u << index);
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    if (down && mode_ == PointerMode::Capture && !captured_ && !pauseKey_) {
        // The click that takes the pointer back is the machine's, not a bomb or a shot.
        TakeCapture();
        swallowedButtons_ = static_cast<std::uint8_t>(swallowedButtons_ | bit);
        return false;
    }
    if (!down && (swallowedButtons_ & bit) != 0) {
        swallowedButtons_ = static_cast<std::uint8_t>(swallowedButtons_ & ~bit);
        return false;
    }
    // A game that waits fires nothing; a button it has seen go down still goes up, or it would stay held.
    if (down && Held()) return false;
    if (!down && (gameButtons_ & bit) == 0) return false;
    gameButtons_ = static_cast<std::uint8_t>(down ? gameButtons_ | bit : gameButtons_ & ~bit);
    // In absolute mode the driver reports the click where it happened.
    if (mode_ == PointerMode::Absolute) DeliverPointer(button.x, button.y, stamp);
    if (settings_.HoldClicks) {
        clicks_.Arrive({static_cast<std::uint16_t>(index), down});
        return DeliverHeldClicks(stamp);
    }
    DeliverEvent({stamp, down ? EventKind::Down : EventKind::Up, static_cast<std::uint16_t>(index), 0});
    return true;
}

bool SdlHost::DeliverHeldClicks(std::uint64_t stamp) {
    bool delivered = false;
    while (const auto change = clicks_.Next(frames_)) {
        DeliverEvent({stamp, change->Down ? EventKind::Down : EventKind::Up, change->Button, 0});
        delivered = true;
    }
    return delivered;
}

bool SdlHost::Handle(const SDL_Event& event, std::uint64_t stamp) {
    switch (event.type) {
    case SDL_QUIT:
        quit_ = true;
        return false;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = hadFocus_ = true;
            if (mode_ == PointerMode::Capture && captureOnFocus_ && !playing_ && !pauseKey_) TakeCapture();
            captureOnFocus_ = false;
            UpdateTitle();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            captureOnFocus_ = false;
            ReleaseCapture();
            UpdateTitle();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            minimised_ = true;
            UpdateTitle();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            minimised_ = false;
            UpdateTitle();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            NoteScale();
            motion_.Reset();
            Redraw();
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            motion_.Reset();
            Redraw();
            break;
        default:
            break;
        }
        return false;
    case SDL_KEYDOWN:
        return HandleKeyDown(event.key, stamp);
    case SDL_TEXTINPUT: {
        if (playing_ || Held()) return false;
        const auto modifiers = static_cast<std::uint16_t>(SDL_GetModState());
        bool delivered = false;
        for (const char* p = event.text.text; *p != '\0'; ++p) {
            if (const auto c = SdlTextCharacter(*p, modifiers)) {
                DeliverEvent({stamp, EventKind::Key, *c, 0});
                delivered = true;
            }
        }
        return delivered;
    }
    case SDL_MOUSEMOTION:
        return HandleMotion(event, stamp);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return HandleButton(event.button, stamp);
    // Gamepad hook: a controller plugged in or out, its buttons and its sticks.
    case SDL_CONTROLLERBUTTONDOWN:
        // A game that waits takes no presses, as from the keys and the mouse; releases still go up.
        if (Held()) return false;
        return gamepad_.Handle(event, stamp);
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        return gamepad_.Handle(event, stamp);
    default:
        return false;
    }
}

bool SdlHost::Quitting() const {
    return quit_ || watch.Lost || QuitSignal() != 0;
}

void SdlHost::Pause(std::uint64_t start, std::uint16_t ms) {
    if (playing_) {
        PlaybackPause(start, ms);
        return;
    }
    const auto t0 = Clock::now();
    // The real time the clock was held in this pause is no part of it: the pause goes on after it for what
    // it had left.
    Clock::duration held{};
    // An event is stamped with the game time at which it arrived, never past the pause's end.
    auto stamp = [&] { return start + std::min<std::uint64_t>(MsSince(t0 + held), ms - 1u); };
    SDL_Event event;
    for (;;) {
        // Clicks held back since the last frame ended go first: they came before anything polled now.
        DeliverHeldClicks(stamp());
        if (videoStarted_ && !watch.Lost)
            while (SDL_PollEvent(&event)) Handle(event, stamp());
        Place();
        if (Held() && !Quitting()) held += Hold(stamp());
        // Gamepad hook: a held stick moves the pointer by the real time since the last delivery point.
        gamepad_.Poll(stamp(), width_, height_);
        if (playing_) playback_.DeliverDue(stamp() + 1);
        // Once a quit is asked the rest of the pause is not waited for: the frame loop ends at its next
        // test, and a long pace (FrameDelay can reach 65535 ms) must not hold the program up.
        if (Quitting()) return;
        ExpireNote();
        const auto deadline = t0 + held + std::chrono::milliseconds(ms);
        const auto now = Clock::now();
        if (now >= deadline) break;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
        if (left > 2000 && videoStarted_) {
            // Sleep in the event queue for whole milliseconds, waking early for input.
            const int wait = std::min(static_cast<int>(left / 1000) - 1, MaxSleepMs);
            if (SDL_WaitEventTimeout(&event, wait)) Handle(event, stamp());
        } else if (left > SpinUs) {
            std::this_thread::sleep_for(std::chrono::microseconds(std::min<long long>(left - SpinUs, MaxSleepMs * 1000)));
        }
        // The last stretch is spun through, polling: yielding would hand the processor to whatever
        // else is runnable, which on a busy machine can take it for milliseconds.
    }
    if (playing_) playback_.DeliverDue(start + ms);
    if (TimingOn()) NotePause(ms, t0 + held, Clock::now());
}

void SdlHost::PlaybackPause(std::uint64_t start, std::uint16_t ms) {
    const std::uint64_t total = ms * NanosPerMs;
    // The game time this pause has let pass, in nanoseconds; it grows by the real time at the speed of the
    // moment, and not while the clock is held.
    std::uint64_t done = 0;
    auto last = Clock::now();
    const auto t0 = last;
    bool timed = control_.SpeedStep() == 0;
    // Events are delivered by game time, so the speed changes when they arrive, never what the game sees.
    auto reached = [&] { return start + std::min<std::uint64_t>(done / NanosPerMs, ms - 1u); };
    SDL_Event event;
    for (;;) {
        if (!seekTo_ && videoStarted_ && !watch.Lost)
            while (SDL_PollEvent(&event)) Handle(event, reached());
        if (seekTo_) {
            // Unseen and unwaited, as on the virtual clock, up to the seek's target.
            playback_.DeliverDue(start + ms);
            position_ = start + ms;
            LookAtWindowWhileSeeking();
            return;
        }
        Place();
        if (Held() && !Quitting()) {
            Hold(reached());
            timed = false;
            last = Clock::now();
            continue;
        }
        const auto now = Clock::now();
        done = std::min(total, done + control_.GameSpan(Nanos(now - last)));
        last = now;
        if (control_.SpeedStep() != 0) timed = false;
        playback_.DeliverDue(reached() + 1);
        position_ = reached();
        UpdateTitle();
        if (Quitting()) return;
        ExpireNote();
        if (done >= total) break;
        const auto left = static_cast<long long>(control_.RealSpan(total - done) / 1000);
        if (left > 2000 && videoStarted_) {
            const int wait = std::min(static_cast<int>(left / 1000) - 1, MaxSleepMs);
            if (SDL_WaitEventTimeout(&event, wait)) Handle(event, reached());
        } else if (left > SpinUs) {
            std::this_thread::sleep_for(std::chrono::microseconds(std::min<long long>(left - SpinUs, MaxSleepMs * 1000)));
        }
    }
    playback_.DeliverDue(start + ms);
    position_ = start + ms;
    // The timing log measures the pauses that should last their own length.
    if (timed && TimingOn()) NotePause(ms, t0, Clock::now());
}

std::uint64_t SdlHost::PlaybackWait(std::uint64_t now) {
    if (playback_.Empty()) {
        quit_ = true;
        return now;
    }
    const std::uint64_t due = std::max(now, playback_.Next().Time);
    const std::uint64_t total = (due - now) * NanosPerMs;
    std::uint64_t done = 0;
    auto last = Clock::now();
    SDL_Event event;
    while (!seekTo_ && done < total) {
        if (Quitting()) return now;
        if (Held()) {
            Hold(now);
            last = Clock::now();
            continue;
        }
        ExpireNote();
        const auto left = control_.RealSpan(total - done) / NanosPerMs;
        const int wait = static_cast<int>(std::clamp<std::uint64_t>(left, 1, MaxSleepMs));
        if (SDL_WaitEventTimeout(&event, wait)) Handle(event, now + done / NanosPerMs);
        const auto at = Clock::now();
        done = std::min(total, done + control_.GameSpan(Nanos(at - last)));
        last = at;
        position_ = now + done / NanosPerMs;
        UpdateTitle();
    }
    if (seekTo_) LookAtWindowWhileSeeking();
    while (!playback_.Empty() && playback_.Next().Time <= due) playback_.DeliverNext();
    position_ = due;
    // A seek to the report's time lands on the report.
    if (seekTo_ && due >= *seekTo_) Land();
    return due;
}

std::uint64_t SdlHost::WaitForInput(std::uint64_t now) {
    if (playing_) return PlaybackWait(now);
    SDL_Event event;
    for (;;) {
        // No frame runs in this wait, so clicks held for one go now.
        while (const auto change = clicks_.NextAnyway(frames_))
            DeliverEvent({now, change->Down ? EventKind::Down : EventKind::Up, change->Button, 0});
        if (Quitting() || !window_) return now;
        if (Held()) {
            Hold(now);
            continue;
        }
        Place();
        ExpireNote();
        // Short waits, so that a signal is noticed soon after it arrives.
        if (SDL_WaitEventTimeout(&event, MaxSleepMs) && Handle(event, now)) return now;
        // Gamepad hook: a held stick moves the pointer here too, as the mouse does.
        if (gamepad_.Poll(now, width_, height_)) return now;
    }
}

bool SdlHost::QuitRequested(std::uint64_t now) {
    // A lost display ends the run as a lost connection does: through main's tear-down, with code 1.
    if (watch.Lost) {
        TellDisplayLost();
        ExitProgram(1);
    }
    return quit_ || (playing_ && playback_.QuitDue(now));
}

void SdlHost::FrameEnded(std::uint64_t frame) {
    frames_ = frame;
    if (!playing_) return;
    // Frame 0 is a game run again from its start: a seek to the start lands there, before anything is drawn.
    position_ = GameTime();
    if (seekTo_ && position_ >= *seekTo_) {
        Land();
        // A seek made while paused stays paused on the very frame it landed on: the picture --shot writes
        // for that frame, before the next frame draws anything.
        if (frame > 0 && Held()) Hold(position_);
    }
    // An unseen run would retitle the window at every second of game time it passes.
    if (!seekTo_) UpdateTitle();
}

}  // namespace platform

// The module's entry point, found by name when the program opens the module.
extern "C" platform::Host* VrtulnikMakeWindowHost(platform::WindowSettings settings) {
    return new platform::SdlHost(std::move(settings));
}
