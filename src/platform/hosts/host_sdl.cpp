// SPDX-License-Identifier: MIT
#include "platform/hosts/host_sdl.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/crt.hpp"
#include "platform/delivery.hpp"
#include "platform/graph.hpp"
#include "platform/mouse_driver.hpp"
#include "platform/painter/palette.hpp"
#include "platform/present_watch.hpp"
#include "platform/program_exit.hpp"
#include "platform/quit.hpp"
#include "platform/hosts/host_sdl_display.hpp"
#include "platform/hosts/host_sdl_keys.hpp"
#include "platform/hosts/timing_log.hpp"
#include "system/standard_streams.hpp"
#include "texts/catalogue.hpp"

namespace platform {

namespace {
using Clock = std::chrono::steady_clock;

// SDL_InitSubSystem(SDL_INIT_VIDEO) with standard error quiet meanwhile; SDL's result. The libraries behind
// SDL (Wayland's client, say) print complaints of their own when they find no display, and the player gets
// one line of ours instead.
int QuietlyStartVideo() {
    const sys::Handle saved = sys::SilenceStandardError();
    const int result = SDL_InitSubSystem(SDL_INIT_VIDEO);
    sys::RestoreStandardError(saved);
    return result;
}

// The longest the host sleeps in one go: a signal or a closed window is noticed within this.
constexpr std::uint64_t MaxSleepNs = 20'000'000;
// While the clock is held the host sleeps in the event queue this long at a time. Input and a closed window
// wake it at once; a signal does not (SDL waits again after one), so it is noticed within this.
constexpr std::uint64_t HoldSleepNs = 250'000'000;
// How long the title names a screenshot just saved.
constexpr auto NoteTime = std::chrono::seconds(3);
// How long a new window waits for the window manager to frame it before its place is looked at anyway.
constexpr auto FrameWait = std::chrono::seconds(1);
// The end of a pause is waited for by spinning, from this many microseconds before it: a sleep may
// wake a few hundred microseconds late on a busy machine, and the pause would be late with it.
constexpr std::uint64_t SpinNs = 300'000;
// A wait longer than this sleeps in the event queue, for whole milliseconds, waking early for input.
constexpr std::uint64_t QueueWaitNs = 2'000'000;
constexpr std::uint64_t NanosPerMs = 1'000'000;
// A warp's own motion event arrives within this, or it is not coming.
constexpr std::uint32_t WarpEchoMs = 500;
// A seek's unseen run looks at the window's events this often.
constexpr std::uint64_t SeekLookEveryNs = 50'000'000;

constexpr std::string_view Title = "Vrtulnik";
// Between the name and the status (status_overlay: the pause, a playback, a screenshot saved).
constexpr std::string_view StatusSeparator = " - ";
// The pointer's state, in English as the catalogue's keys; shown through Tr.
constexpr std::string_view CapturedTitle = texts::Msg(" - mouse captured (Alt+Tab releases it)");
constexpr std::string_view ReleasedTitle = texts::Msg(" - click to capture the mouse");

// SDL's own log lines are not the player's: the program says what matters in its own words.
void NoLog(void*, int, SDL_LogPriority, const char*) {}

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

// The driver's button number for an SDL button, or -1 for one the driver does not have.
int DriverButtonIndex(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

// How the window's engine waits: in SDL's event queue, noticing a signal within MaxSleepNs; a seek back
// starts the run again from the key's handler, which runs inside the engine's own waits.
PlayRules WindowRules(int clockRate) {
    PlayRules rules;
    rules.PauseSlice = MaxSleepNs;
    rules.PlaybackSlice = MaxSleepNs;
    rules.HoldSlice = HoldSleepNs;
    rules.WaitSlice = MaxSleepNs;
    rules.SeekLookEvery = SeekLookEveryNs;
    rules.LookAtSeekStart = true;
    rules.MaxOwed = 0;
    rules.RestartAtOnce = true;
    rules.HoldPastPauseEnd = true;
    rules.HoldInWaits = true;
    rules.HeldClicksEndWait = false;
    rules.ClockRate = clockRate;
    return rules;
}
}  // namespace

SdlHost::SdlHost(WindowSettings settings)
    : settings_(std::move(settings)),
      engine_(*this, WindowRules(settings_.ClockRate), std::move(settings_.Playback)) {
    // Only what really changed is sent to the screen: the services find it at every present.
    WantScreenChanges();
    playing_ = engine_.Playing();
    if (settings_.ResumeAt) engine_.ResumeAt(*settings_.ResumeAt);
    motion_ = MotionScaler(settings_.Machine.MouseSpeed);
    scaleSetting_ = settings_.Machine.Scale;
    // Gamepad hook: A and B go where the mouse's buttons go, so that a quick press is held as a click is.
    gamepad_.SetButtonSink([this](std::uint64_t stamp, MouseButton button, bool down) {
        return engine_.Button({static_cast<std::uint16_t>(button), down}, settings_.Machine.HoldClicks, stamp);
    });
}

SdlHost::~SdlHost() {
    endHeld_ = true;
    Close();
    StopWantingScreenChanges();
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
    PrepareDisplay();
    if (QuietlyStartVideo() != 0) {
        noDisplay_ = true;
        return false;
    }
    videoStarted_ = true;
    WatchDisplay();
    if (DriverIsNoDisplay()) {
        CloseWindow();
        noDisplay_ = true;
        return false;
    }
    // On X11 the window's pixels are shared memory that the server copies from, rectangle by rectangle;
    // SDL would otherwise put an OpenGL texture behind them and draw all of it at every update.
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver != nullptr && std::string_view(driver) == "x11")
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    mode_ = (settings_.Machine.Capture || PointerCannotWarp()) ? PointerMode::Capture : PointerMode::Absolute;
    // SDL drops the click that gives a window the focus. In absolute mode that keeps a bomb from falling
    // when the player only meant to come back to the game; a released capture, though, is taken again by
    // exactly that click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, mode_ == PointerMode::Capture ? "1" : "0");
    SDL_Rect bounds{};
    const bool knowDesktop = SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0;
    const PixelRect usable{bounds.x, bounds.y, bounds.w, bounds.h};
    int scale = settings_.Machine.Scale;
    if (scale <= 0) {
        scale = knowDesktop ? FittingScale(usable.W, usable.H) : 1;
    } else if (knowDesktop && ScaleThatFits(scale, usable.W, usable.H) < scale) {
        const int fits = ScaleThatFits(scale, usable.W, usable.H);
        std::fprintf(stderr, "%s\n",
                     texts::Format(texts::Tr("vrtulnik: scale %s does not fit the desktop; using %s"),
                                   {std::to_string(scale), std::to_string(fits)})
                         .c_str());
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
    if (settings_.Machine.Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(Title.data(), at.X, at.Y, w, h, flags);
    if (window_ == nullptr) {
        CloseWindow();
        return false;
    }
    WatchWindow(window_);
    if (knowDesktop && !settings_.Machine.Fullscreen) {
        usable_ = usable;
        placeBy_ = Clock::now() + FrameWait;
    }
    focused_ = hadFocus_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    SDL_SetWindowMinimumSize(window_, DisplayWidth / 2, DisplayHeight / 2);
    // The picture goes into the window's own pixels and only what changed is sent to the screen: a
    // renderer would copy and scale the whole window at every present, some ten times the work.
    if (!TakeSurface()) {
        CloseWindow();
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
    // A playback's window outlives the game's own close: its last picture stays until the run's outputs are
    // whole and the viewer has seen it (RunEnded). A close, a lost display or a signal ends it at once.
    if (playing_ && !endHeld_ && window_ && !Closed()) return;
    CloseWindow();
}

void SdlHost::RunEnded(int) {
    if (playing_ && !endHeld_ && window_) {
        try {
            engine_.HoldLastPicture();
        } catch (const ProgramExit&) {
            // The display went while the last picture stood: the run had ended already, with its own code.
        }
    }
    endHeld_ = true;
    Close();
}

void SdlHost::CloseWindow() {
    if (noDisplay_) {
        // Said after the graphics' own error, which InitGraph's failure has printed by now.
        noDisplay_ = false;
        std::fprintf(stderr, "%s\n",
                     std::string(texts::Tr("vrtulnik: no display for the window: set DISPLAY, or run with --headless"))
                         .c_str());
    }
    // Gamepad hook: the controllers are closed before SDL goes, whether or not the display is still there.
    gamepad_.Stop();
    if (canvas_) SDL_FreeSurface(canvas_);
    canvas_ = nullptr;
    // A display that is gone takes the window, the grabs and the pointer with it; every call into it now
    // would only meet the dead connection again.
    if (!DisplayLost()) {
        SetDisplayClosing(true);
        try {
            GiveBack();
        } catch (const ProgramExit&) {
            // The display went while it was being given back: what is left of it goes with the process.
        }
        SetDisplayClosing(false);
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
        SettleDisplay();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        StopWatchingDisplay();
    }
}

void SdlHost::UpdateTitle() {
    if (!window_) return;
    UpdateOverlay();
    std::string title(Title);
    if (const std::string status = StatusText(Status()); !status.empty())
        title += std::string(StatusSeparator) + status;
    else if (mode_ == PointerMode::Capture)
        title += texts::Tr(captured_ ? CapturedTitle : ReleasedTitle);
    if (!standing_.empty()) title += std::string(StatusSeparator) + standing_;
    // The title is set only when it changes: the window manager redraws the frame for every change.
    if (title == shownTitle_) return;
    shownTitle_ = title;
    SDL_SetWindowTitle(window_, title.c_str());
}

void SdlHost::StandingSaid(const std::string& text) {
    standing_ = text;
    UpdateTitle();
}

WindowStatus SdlHost::Status() const {
    WindowStatus status;
    if (noteUntil_) status.Saved = note_;
    if (playing_) status.Playback = engine_.Control().Title(engine_.Position());
    status.Resuming = playing_ && settings_.ResumeAt && engine_.GoingLive();
    status.Paused = !playing_ && Held();
    return status;
}

bool SdlHost::OverlayWanted() const {
    // Where the title bar cannot be seen, or wherever the player asks for it.
    return window_ && (settings_.Machine.Osd || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0);
}

void SdlHost::PaintOverlayInto(SDL_Surface* target) {
    // The game's blue and white, as the report's box is drawn: the overlay reads as the machine's own.
    PaintOverlay(overlay_, palette_[15], palette_[1], static_cast<std::uint8_t*>(target->pixels), target->pitch,
                 target->w, target->h);
}

void SdlHost::UpdateOverlay() {
    if (!window_ || surface_ == nullptr || DisplayLost()) return;
    std::string text = OverlayWanted() ? StatusText(Status()) : std::string();
    if (text == overlayText_ && PlaceOverlay(scaler_.Picture(), text).Box == overlay_.Box) return;
    SDL_Surface* target = canvas_ ? canvas_ : surface_;
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    sent_.clear();
    // What lay under the old box comes back as the window showed it, then the new box goes over it.
    const PixelRect old = overlay_.Box;
    if (old.W > 0 && old.H > 0 && shown_.Width == width_ && shown_.Height == height_) {
        const PixelRect under = scaler_.ScreenRectOf(old);
        if (under.W > 0 && under.H > 0) {
            scaler_.Paint(shown_, under, palette_, static_cast<std::uint8_t*>(target->pixels), target->pitch);
            const PixelRect out = scaler_.OutputOf(under);
            sent_.push_back(SDL_Rect{out.X, out.Y, out.W, out.H});
        }
    }
    overlayText_ = std::move(text);
    overlay_ = PlaceOverlay(scaler_.Picture(), overlayText_);
    PaintOverlayInto(target);
    if (overlay_.Box.W > 0 && overlay_.Box.H > 0)
        sent_.push_back(SDL_Rect{overlay_.Box.X, overlay_.Box.Y, overlay_.Box.W, overlay_.Box.H});
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (sent_.empty()) return;
    if (canvas_) {
        for (SDL_Rect& r : sent_) SDL_BlitSurface(canvas_, &r, surface_, &r);
    }
    SDL_UpdateWindowSurfaceRects(window_, sent_.data(), static_cast<int>(sent_.size()));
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
    return playing_ ? engine_.PlaybackHeld() : LiveHeld();
}

bool SdlHost::LiveHeld() const {
    if (pauseKey_) return true;
    // A recording plays on without the player, and a window that never had the focus (a bare X server,
    // a test's desktop) has no player to wait for.
    const bool away = !focused_ || minimised_;
    return away && settings_.Machine.PauseWhenAway && !playing_ && hadFocus_;
}

void SdlHost::TogglePause() {
    // In a playback the Pause key is its pause.
    if (playing_) {
        engine_.TogglePlaybackPause();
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
    // The keys the player changes in the window are its scale and its fullscreen; the rest stay as given.
    MachineSettings now = settings_.Machine;
    now.Scale = scaleSetting_;
    now.Fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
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
    // A playback's last picture is what the window showed: the game's tear-down has erased its figures from
    // the framebuffer since.
    const bool held = engine_.HoldingLastPicture();
    const Framebuffer& screen = held ? shown_ : Screen();
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    if (screen.Width == width_ && screen.Height == height_) {
        scaler_.Paint(screen, {0, 0, width_, height_}, palette_, static_cast<std::uint8_t*>(target->pixels), target->pitch);
        if (!held) {
            shown_.Width = screen.Width;
            shown_.Height = screen.Height;
            shown_.Pixels = screen.Pixels;
            // The services' changes are against the screen as last presented, which is this picture unless
            // something was drawn since.
            behind_ = !screen.Dirty.Empty();
        }
    } else {
        behind_ = true;
    }
    // The overlay over it all, placed in the picture as it is now.
    overlayText_ = OverlayWanted() ? StatusText(Status()) : std::string();
    overlay_ = PlaceOverlay(scaler_.Picture(), overlayText_);
    PaintOverlayInto(target);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (canvas_) SDL_BlitSurface(canvas_, nullptr, surface_, nullptr);
    SDL_UpdateWindowSurface(window_);
}

void SdlHost::Present(const Framebuffer& screen, const ScreenChange& change) {
    const auto begin = TimingOn() ? TimingClock::now() : TimingClock::time_point{};
    // A present not shown leaves the window behind: the whole picture is drawn at the next one shown.
    const bool behind = std::exchange(behind_, true);
    if (!window_ || DisplayLost() || screen.Width != width_ || screen.Height != height_) return;
    // A seek's run is not shown: the whole picture is, once it lands.
    if (engine_.Seeking()) return;
    std::int64_t changed = 0;
    SDL_Surface* const before = surface_;
    const int beforeW = surfaceW_;
    const int beforeH = surfaceH_;
    if (!TakeSurface()) return;
    if (behind || surface_ != before || surfaceW_ != beforeW || surfaceH_ != beforeH) {
        // The window changed size under us, or does not show what the changes are against: all of it is
        // drawn again.
        Redraw();
        changed = static_cast<std::int64_t>(width_) * height_;
    } else {
        behind_ = false;
        const std::span<const PixelRect> rects = change.Tiles;
        if (!rects.empty()) {
            SDL_Surface* target = canvas_ ? canvas_ : surface_;
            if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
            sent_.clear();
            const PixelRect& box = overlay_.Box;
            bool underOverlay = false;
            for (const PixelRect& r : rects) {
                scaler_.Paint(screen, r, palette_, static_cast<std::uint8_t*>(target->pixels), target->pitch);
                const PixelRect out = scaler_.OutputOf(r);
                sent_.push_back(SDL_Rect{out.X, out.Y, out.W, out.H});
                changed += static_cast<std::int64_t>(r.W) * r.H;
                KeepShown(screen, r);
                underOverlay = underOverlay || (box.W > 0 && out.X < box.X + box.W && box.X < out.X + out.W &&
                                                out.Y < box.Y + box.H && box.Y < out.Y + out.H);
            }
            // The overlay stays over whatever the game drew under it.
            if (underOverlay) {
                PaintOverlayInto(target);
                sent_.push_back(SDL_Rect{box.X, box.Y, box.W, box.H});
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

void SdlHost::KeepShown(const Framebuffer& screen, const PixelRect& r) {
    if (shown_.Width != screen.Width || shown_.Height != screen.Height) return;
    const auto width = static_cast<std::size_t>(screen.Width);
    for (int y = r.Y; y < r.Y + r.H; ++y) {
        const std::size_t from = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(r.X);
        std::copy_n(&screen.Pixels[from], r.W, &shown_.Pixels[from]);
    }
}

bool SdlHost::DeliverPointer(int windowX, int windowY, std::uint64_t stamp) {
    const PixelPoint p = WindowToScreen(Shape(), windowX, windowY);
    // Motion within one framebuffer pixel changes nothing the driver reports.
    return DeliverMove(stamp, static_cast<std::uint16_t>(p.X), static_cast<std::uint16_t>(p.Y));
}

void SdlHost::WarpPointer(std::uint16_t x, std::uint16_t y) {
    if (!window_ || playing_ || DisplayLost()) return;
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
        WriteLine(texts::Format(texts::Tr("vrtulnik: screenshot saved as %s"), {*path}));
        // The title names the file for a moment, for a player who has no console in sight.
        note_ = path->substr(path->find_last_of('/') + 1);
        noteUntil_ = Clock::now() + NoteTime;
        UpdateTitle();
    } else {
        std::fprintf(stderr, "vrtulnik: %s\n", error.c_str());
    }
}

bool SdlHost::MachineKey(const SDL_KeyboardEvent& key) {
    if (const std::optional<WindowKey> what = SdlWindowKey(key.keysym.sym, key.keysym.mod)) {
        // A window key held down acts once.
        if (key.repeat != 0) return true;
        switch (*what) {
        case WindowKey::Fullscreen: ToggleFullscreen(); break;
        case WindowKey::Screenshot: TakeScreenshot(); break;
        case WindowKey::Pause: TogglePause(); break;
        }
        return true;
    }
    return playing_ && PlaybackKeyDown(key);
}

bool SdlHost::PlaybackKeyDown(const SDL_KeyboardEvent& key) {
    const std::optional<PlaybackKey> what = SdlPlaybackKey(key.keysym.sym);
    if (!what) return false;
    engine_.PlaybackKeyPressed(*what, key.repeat != 0);
    return true;
}

bool SdlHost::HandleKeyDown(const SDL_KeyboardEvent& key, std::uint64_t stamp) {
    if (engine_.HoldingLastPicture()) {
        // Fullscreen still goes on and off; any other key ends the hold, but not a modifier on its own, which
        // may begin one of the desktop's keys.
        if (key.repeat != 0 || SdlModifierKey(key.keysym.sym)) return false;
        if (SdlWindowKey(key.keysym.sym, key.keysym.mod) == WindowKey::Fullscreen)
            ToggleFullscreen();
        else
            engine_.Dismiss();
        return false;
    }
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
    // A click ends the hold of a playback's last picture.
    if (engine_.HoldingLastPicture() && button.type == SDL_MOUSEBUTTONDOWN) engine_.Dismiss();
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
    return engine_.Button({static_cast<std::uint16_t>(index), down}, settings_.Machine.HoldClicks, stamp);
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

void SdlHost::Pause(std::uint64_t start, std::uint16_t ms) {
    engine_.Pause(start, ms);
}

std::uint64_t SdlHost::WaitForInput(std::uint64_t now) {
    return engine_.WaitForInput(now);
}

bool SdlHost::QuitRequested(std::uint64_t now) {
    // A lost display ends the run as a lost connection does: through main's tear-down, with code 1.
    if (DisplayLost()) {
        TellDisplayLost();
        ExitProgram(1);
    }
    return quit_ || engine_.QuitRequested(now);
}

void SdlHost::FrameEnded(std::uint64_t frame) {
    engine_.FrameEnded(frame);
}

std::uint64_t SdlHost::Now() {
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    return static_cast<std::uint64_t>(std::max<long long>(0, since));
}

bool SdlHost::WaitUntil(std::uint64_t deadline) {
    const std::uint64_t now = Now();
    bool delivered = false;
    if (deadline > now) {
        const std::uint64_t left = deadline - now;
        if (left > QueueWaitNs && videoStarted_) {
            // Asleep in the event queue for whole milliseconds, waking early for input; woken a little
            // before the deadline, whose last stretch the engine's loop spins through.
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, static_cast<int>(left / NanosPerMs) - 1))
                delivered = Handle(event, engine_.Stamp());
        } else if (left > SpinNs) {
            std::this_thread::sleep_for(std::chrono::nanoseconds(left - SpinNs));
        }
        // The last stretch is spun through, polling: yielding would hand the processor to whatever else is
        // runnable, which on a busy machine can take it for milliseconds.
    }
    ExpireNote();
    return delivered;
}

void SdlHost::Pump() {
    SDL_Event event;
    if (videoStarted_ && !DisplayLost())
        while (SDL_PollEvent(&event)) Handle(event, engine_.Stamp());
    Place();
}

bool SdlHost::Quitting() {
    return Closed() || engine_.PlaybackEnded();
}

bool SdlHost::Closed() {
    return quit_ || DisplayLost() || QuitSignal() != 0;
}

void SdlHost::LastPictureHeld(bool) {
    UpdateTitle();
}

std::optional<std::uint64_t> SdlHost::HeldSince() {
    // The clock stands from the moment the host sees the player gone, as long as there is a window.
    if (!window_ || !LiveHeld()) return std::nullopt;
    return Now();
}

void SdlHost::HoldBegan() {
    UpdateTitle();
}

void SdlHost::HoldEnded(std::uint64_t, std::uint64_t) {
    UpdateTitle();
}

bool SdlHost::Tick(std::uint64_t stamp) {
    Place();
    // Gamepad hook: a held stick moves the pointer by the real time since the last delivery point.
    const bool moved = gamepad_.Poll(stamp, width_, height_);
    // A wait for input ends once the window is gone.
    return moved || !window_;
}

void SdlHost::ShowPlayback(bool) {
    UpdateTitle();
}

void SdlHost::Landed() {
    Redraw();
}

void SdlHost::WentLive() {
    // From here on the window is a live game's: the player's pointer, keys and controllers reach the game,
    // and its close ends the run at once.
    playing_ = false;
    if (window_) {
        gamepad_.Start();
        if (mode_ == PointerMode::Capture && focused_ && !pauseKey_) TakeCapture();
    }
    UpdateTitle();
}

void SdlHost::LookWhileSeeking() {
    SDL_Event event;
    if (videoStarted_ && !DisplayLost())
        while (SDL_PollEvent(&event)) Handle(event, engine_.Stamp());
}

void SdlHost::SeekBackRefused() {
    if (!toldNoRestart_)
        std::fprintf(stderr, "%s\n",
                     std::string(texts::Tr("vrtulnik: a playback that writes --record or --gif does not seek back"))
                         .c_str());
    toldNoRestart_ = true;
}

void SdlHost::PauseTimed(std::uint16_t ms, std::uint64_t begin, std::uint64_t end) {
    if (!TimingOn()) return;
    NotePause(ms, TimingClock::time_point(std::chrono::nanoseconds(begin)), TimingClock::time_point(std::chrono::nanoseconds(end)));
}

}  // namespace platform

// The module's entry point}  // namespace platform

// The module's entry point, found by name when the program opens the module.
extern "C" platform::Host* VrtulnikMakeWindowHost(platform::WindowSettings settings) {
    return new platform::SdlHost(std::move(settings));
}
