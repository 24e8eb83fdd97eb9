#include "platform/hosts/host_sdl.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <string_view>
#include <thread>

#include "platform/crt.hpp"
#include "platform/delivery.hpp"
#include "platform/graph.hpp"
#include "platform/mouse_driver.hpp"
#include "platform/painter/palette.hpp"
#include "platform/quit.hpp"
#include "platform/hosts/host_sdl_keys.hpp"
#include "platform/hosts/timing_log.hpp"

namespace platform {

namespace {
using Clock = std::chrono::steady_clock;

// The longest the host sleeps in one go: a signal or a closed window is noticed within this.
constexpr int MaxSleepMs = 20;
// The end of a pause is waited for by spinning, from this many microseconds before it: a sleep may
// wake a few hundred microseconds late on a busy machine, and the pause would be late with it.
constexpr long long SpinUs = 300;
// A warp's own motion event arrives within this, or it is not coming.
constexpr std::uint32_t WarpEchoMs = 500;

constexpr std::string_view Title = "Vrtulnik";
constexpr std::string_view PlaybackTitle = " - prehravani zaznamu (playing a recording)";
constexpr std::string_view CapturedTitle = " - mys zachycena, uvolni ji Alt+Tab (pointer captured: Alt+Tab releases it)";
constexpr std::string_view ReleasedTitle = " - kliknutim zachytis mys (click to capture the pointer)";

std::uint64_t MsSince(Clock::time_point t0) {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
}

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
}  // namespace

SdlHost::SdlHost(WindowSettings settings) : settings_(std::move(settings)) {
    if (settings_.Playback) {
        playback_ = ScriptFeed(*settings_.Playback);
        playing_ = true;
    }
}

SdlHost::~SdlHost() {
    Close();
}

bool SdlHost::Open(Adapter adapter) {
    width_ = ScreenWidth(adapter);
    height_ = ScreenHeight(adapter);
    // The program has its own signal handling; SDL's would turn SIGINT into a window close (exit 0).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    videoStarted_ = true;
    if (DriverIsNoDisplay()) {
        Close();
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
    int scale = settings_.Scale;
    if (scale <= 0) {
        SDL_Rect usable{};
        scale = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? FittingScale(usable.w, usable.h) : 1;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings_.Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(Title.data(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, DisplayWidth * scale,
                               DisplayHeight * scale, flags);
    if (window_ == nullptr) {
        Close();
        return false;
    }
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
    UpdateTitle();
    Redraw();
    return true;
}

void SdlHost::Close() {
    if (window_) {
        // Whatever happens next, the player gets the pointer back, free and visible.
        SDL_SetRelativeMouseMode(SDL_FALSE);
        SDL_SetWindowGrab(window_, SDL_FALSE);
        SDL_ShowCursor(SDL_ENABLE);
        captured_ = false;
    }
    if (canvas_) SDL_FreeSurface(canvas_);
    if (window_) SDL_DestroyWindow(window_);
    canvas_ = nullptr;
    surface_ = nullptr;
    window_ = nullptr;
    surfaceW_ = 0;
    surfaceH_ = 0;
    if (videoStarted_) {
        SDL_StopTextInput();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
    }
    videoStarted_ = false;
}

void SdlHost::UpdateTitle() {
    if (!window_) return;
    std::string title(Title);
    if (playing_)
        title += PlaybackTitle;
    else if (mode_ == PointerMode::Capture)
        title += captured_ ? CapturedTitle : ReleasedTitle;
    SDL_SetWindowTitle(window_, title.c_str());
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
    if (!window_ || screen.Width != width_ || screen.Height != height_ || d.Empty()) return;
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
    if (!window_ || playing_) return;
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
}

void SdlHost::TakeScreenshot() {
    if (!GraphicsActive()) return;
    std::string error;
    if (!settings_.SaveScreenshot) return;
    if (const auto path = settings_.SaveScreenshot(Screen(), error))
        WriteLine("vrtulnik: screenshot saved as " + *path);
    else
        std::fprintf(stderr, "vrtulnik: %s\n", error.c_str());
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
    return false;
}

bool SdlHost::HandleKeyDown(const SDL_KeyboardEvent& key, std::uint64_t stamp) {
    // The machine's own keys never reach the game.
    if (MachineKey(key)) return false;
    if (playing_) return false;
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
    if (down && mode_ == PointerMode::Capture && !captured_) {
        // The click that takes the pointer back is the machine's, not a bomb or a shot.
        TakeCapture();
        swallowedButtons_ = static_cast<std::uint8_t>(swallowedButtons_ | bit);
        return false;
    }
    if (!down && (swallowedButtons_ & bit) != 0) {
        swallowedButtons_ = static_cast<std::uint8_t>(swallowedButtons_ & ~bit);
        return false;
    }
    // In absolute mode the driver reports the click where it happened.
    if (mode_ == PointerMode::Absolute) DeliverPointer(button.x, button.y, stamp);
    DeliverEvent({stamp, down ? EventKind::Down : EventKind::Up, static_cast<std::uint16_t>(index), 0});
    return true;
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
            if (mode_ == PointerMode::Capture && captureOnFocus_ && !playing_) TakeCapture();
            captureOnFocus_ = false;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            captureOnFocus_ = false;
            ReleaseCapture();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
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
        if (playing_) return false;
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
    default:
        return false;
    }
}

bool SdlHost::Quitting() const {
    return quit_ || QuitSignal() != 0;
}

void SdlHost::Pause(std::uint64_t start, std::uint16_t ms) {
    const auto t0 = Clock::now();
    const auto deadline = t0 + std::chrono::milliseconds(ms);
    // An event is stamped with the game time at which it arrived, never past the pause's end.
    auto stamp = [&] { return start + std::min<std::uint64_t>(MsSince(t0), ms - 1u); };
    SDL_Event event;
    for (;;) {
        if (videoStarted_)
            while (SDL_PollEvent(&event)) Handle(event, stamp());
        if (playing_) playback_.DeliverDue(stamp() + 1);
        // Once a quit is asked the rest of the pause is not waited for: the frame loop ends at its next
        // test, and a long pace (FrameDelay can reach 65535 ms) must not hold the program up.
        if (Quitting()) return;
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
    if (TimingOn()) NotePause(ms, t0, Clock::now());
}

std::uint64_t SdlHost::WaitForInput(std::uint64_t now) {
    SDL_Event event;
    if (playing_) {
        if (playback_.Empty()) {
            quit_ = true;
            return now;
        }
        const std::uint64_t due = std::max(now, playback_.Next().Time);
        const auto t0 = Clock::now();
        while (MsSince(t0) < due - now) {
            if (Quitting()) return now;
            if (SDL_WaitEventTimeout(&event, MaxSleepMs)) Handle(event, now);
        }
        while (!playback_.Empty() && playback_.Next().Time <= due) playback_.DeliverNext();
        return due;
    }
    for (;;) {
        if (Quitting() || !window_) return now;
        // Short waits, so that a signal is noticed soon after it arrives.
        if (SDL_WaitEventTimeout(&event, MaxSleepMs) && Handle(event, now)) return now;
    }
}

bool SdlHost::QuitRequested(std::uint64_t now) {
    return quit_ || (playing_ && playback_.QuitDue(now));
}

}  // namespace platform

// The module's entry point, found by name when the program opens the module.
extern "C" platform::Host* VrtulnikMakeWindowHost(platform::WindowSettings settings) {
    return new platform::SdlHost(std::move(settings));
}
