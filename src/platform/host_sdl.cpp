/*
 * Shows the game in an SDL2 window and feeds that window's input back as game events. Open builds
 * the window, renderer and streaming texture; Present turns changed palette indices into 32-bit
 * pixels in rgb_, uploads them, and Redraw scales the texture into the window. Pause and
 * WaitForInput drain the SDL queue through Handle, which stamps input with game time and passes it
 * to DeliverEvent. PictureRect ties drawing to pointer mapping, so both agree on where the picture
 * lies. While playing_ is set, events come from the recording instead, and real input only quits
 * or toggles fullscreen.
 */
#include "platform/host_sdl.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "platform/crt.hpp"
#include "platform/delivery.hpp"
#include "platform/graph.hpp"
#include "platform/mouse_driver.hpp"
#include "platform/png.hpp"
#include "platform/quit.hpp"

namespace platform {

namespace {
using Clock = std::chrono::steady_clock;

// The picture is shown at 4:3 whatever the number of rows, as the monitors of the day did.
constexpr int DisplayW = 640;
constexpr int DisplayH = 480;

// One row of KeyTable. Extended picks the event kind, which keeps the Up key's code 72 apart from
// the character 72, "H".
struct KeyMapping {
    SDL_Keycode Sym;
    bool Extended;
    std::uint8_t Code;  // the character, or the scan code of an extended key
};

// Keys that do not arrive as text: control characters and the PC's extended keys.
constexpr KeyMapping KeyTable[] = {
    {SDLK_ESCAPE, false, 27},  {SDLK_RETURN, false, 13}, {SDLK_KP_ENTER, false, 13},
    {SDLK_BACKSPACE, false, 8}, {SDLK_TAB, false, 9},
    {SDLK_UP, true, 72},       {SDLK_DOWN, true, 80},     {SDLK_LEFT, true, 75},   {SDLK_RIGHT, true, 77},
    {SDLK_HOME, true, 71},     {SDLK_END, true, 79},      {SDLK_PAGEUP, true, 73}, {SDLK_PAGEDOWN, true, 81},
    {SDLK_INSERT, true, 82},   {SDLK_DELETE, true, 83},
    {SDLK_F1, true, 59},       {SDLK_F2, true, 60},       {SDLK_F3, true, 61},     {SDLK_F4, true, 62},
    {SDLK_F5, true, 63},       {SDLK_F6, true, 64},       {SDLK_F7, true, 65},     {SDLK_F8, true, 66},
    {SDLK_F9, true, 67},       {SDLK_F10, true, 68},
};

// Whole milliseconds, rounded down, on the steady clock, so a change of the system time cannot
// stretch or cut a wait.
std::uint64_t MsSince(Clock::time_point t0) {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
}

// Needs the video subsystem started, since SDL names no current driver before that. A driver the
// user names in SDL_VIDEODRIVER is accepted even if it shows nothing; only SDL's own fallback to
// such a driver counts as having no display.
bool DriverIsNoDisplay() {
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    if (chosen != nullptr && *chosen != '\0') return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return true;
    const std::string name = driver;
    return name == "offscreen" || name == "dummy" || name == "evdev";
}
}  // namespace

// playing_ is set nowhere else, so a host plays a recording for its whole life or not at all.
SdlHost::SdlHost(WindowSettings settings) : settings_(std::move(settings)) {
    if (settings_.Playback) {
        playback_ = ScriptFeed(*settings_.Playback);
        playing_ = true;
    }
}

SdlHost::~SdlHost() {
    Close();
}

// Once the subsystem is started, every failure goes through Close, which releases whatever had
// been built by then.
bool SdlHost::Open(Adapter adapter) {
    width_ = ScreenWidth(adapter);
    height_ = ScreenHeight(adapter);
    // Must precede the subsystem's start. SDL would otherwise catch SIGINT and SIGTERM itself;
    // this leaves them to the program, whose QuitSignal is polled in WaitForInput.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    videoStarted_ = true;
    if (DriverIsNoDisplay()) {
        Close();
        return false;
    }
    // A usable desktop of 1920x1040 gives min(1904 / 640, 976 / 480) = 2. The 16 and 64 keep room
    // around the picture, and the scale stays 1 when the desktop is smaller or its bounds are
    // unknown.
    int scale = settings_.Scale;
    if (scale <= 0) {
        SDL_Rect usable{};
        scale = 1;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
            scale = std::max(1, std::min((usable.w - 16) / DisplayW, (usable.h - 64) / DisplayH));
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings_.Fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow("Vrtulnik", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, DisplayW * scale,
                               DisplayH * scale, flags);
    if (window_ == nullptr) {
        Close();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, DisplayW / 2, DisplayH / 2);
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    // Software rendering is the fallback where SDL's own choice of renderer fails.
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
        Close();
        return false;
    }
    // SDL reads this hint when a texture is created, so it has to come before SDL_CreateTexture;
    // "nearest" keeps pixel edges sharp.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width_, height_);
    if (texture_ == nullptr) {
        Close();
        return false;
    }
    rgb_.assign(static_cast<std::size_t>(width_ * height_), 0xFF000000u);
    // The helicopter is the only mark of the pointer.
    SDL_ShowCursor(SDL_DISABLE);
    // Printable characters arrive as SDL_TEXTINPUT, with keyboard layout and Shift already
    // applied.
    SDL_StartTextInput();
    UpdateTitle();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    return true;
}

// The texture goes before its renderer and the renderer before its window. Clearing the pointers
// makes a second call harmless and turns Redraw and WarpPointer into no-ops.
void SdlHost::Close() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) {
        SDL_SetRelativeMouseMode(SDL_FALSE);
        SDL_ShowCursor(SDL_ENABLE);
        SDL_DestroyWindow(window_);
    }
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    // SDL counts subsystem starts, so each successful start is matched by exactly one quit.
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoStarted_ = false;
}

void SdlHost::UpdateTitle() {
    if (!window_) return;
    std::string title = "Vrtulnik";
    if (playing_) title += " - prehravani zaznamu (playing a recording)";
    SDL_SetWindowTitle(window_, title.c_str());
}

SdlHost::Rect SdlHost::PictureRect() const {
    int w = DisplayW;
    int h = DisplayH;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    // The largest 4:3 rectangle in the window, at an integer multiple where one fits.
    int pw = std::min(w, h * 4 / 3);
    int ph = pw * 3 / 4;
    // An integer multiple wins even over a larger fit: a 1000x700 window could hold 933x699 but
    // shows 640x480 at (180, 110). Below 640x480 the scale is 0 and the fractional fit stays, so
    // 500x400 gives 500x375.
    const int scale = std::min(w / DisplayW, h / DisplayH);
    if (scale >= 1) {
        pw = DisplayW * scale;
        ph = DisplayH * scale;
    }
    return {(w - pw) / 2, (h - ph) / 2, pw, ph};
}

// The texture keeps the last picture, so an exposed or resized window can be repainted without the
// framebuffer. The whole output is cleared each time, which also blackens the bars around the
// picture.
void SdlHost::Redraw() {
    if (!renderer_) return;
    int ow = 0;
    int oh = 0;
    int ww = 0;
    int wh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    SDL_GetWindowSize(window_, &ww, &wh);
    const Rect r = PictureRect();
    // Window coordinates to output pixels (HiDPI screens have more of the latter).
    const double sx = ww > 0 ? static_cast<double>(ow) / ww : 1.0;
    const double sy = wh > 0 ? static_cast<double>(oh) / wh : 1.0;
    const SDL_Rect dst{static_cast<int>(r.X * sx), static_cast<int>(r.Y * sy), static_cast<int>(r.W * sx),
                       static_cast<int>(r.H * sy)};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
}

void SdlHost::Present(Framebuffer& screen) {
    if (!renderer_ || screen.Width != width_ || screen.Height != height_) {
        screen.Dirty.Clear();
        return;
    }
    // Copied before clearing, because the conversion and upload below still need the bounds.
    const DirtyRect d = screen.Dirty;
    screen.Dirty.Clear();
    if (d.Empty()) return;
    const auto& palette = DefaultPalette();
    for (int y = d.y0; y <= d.y1; ++y) {
        const std::uint8_t* src = &screen.Pixels[static_cast<std::size_t>(y * width_)];
        std::uint32_t* dst = &rgb_[static_cast<std::size_t>(y * width_)];
        for (int x = d.x0; x <= d.x1; ++x) dst[x] = 0xFF000000u | palette[src[x] & 15];
    }
    // The bounds are inclusive, hence the + 1: columns 10 to 12 are 3 wide. The pitch stays a full
    // row because the source points into the full-width rgb_.
    const SDL_Rect area{d.x0, d.y0, d.x1 - d.x0 + 1, d.y1 - d.y0 + 1};
    SDL_UpdateTexture(texture_, &area, &rgb_[static_cast<std::size_t>(d.y0 * width_ + d.x0)],
                      width_ * static_cast<int>(sizeof(std::uint32_t)));
    Redraw();
}

// Maps window coordinates to framebuffer pixels; over the black bars the pointer sticks to the
// nearest edge. With 350 rows shown 960 high, 480 below the picture's top is row 480 * 350 / 960 =
// 175.
void SdlHost::DeliverPointer(int windowX, int windowY, std::uint64_t stamp) {
    const Rect r = PictureRect();
    // A tiny window can round the picture down to nothing, and the divisions below need a nonzero
    // size.
    if (r.W <= 0 || r.H <= 0) return;
    const int fx = std::clamp((windowX - r.X) * width_ / r.W, 0, width_ - 1);
    const int fy = std::clamp((windowY - r.Y) * height_ / r.H, 0, height_ - 1);
    const auto x = static_cast<std::uint16_t>(fx);
    const auto y = static_cast<std::uint16_t>(fy);
    // Motion inside one pixel, and the echo of our own warp, change nothing the driver reports.
    if (x == DriverX() && y == DriverY()) return;
    DeliverEvent({stamp, EventKind::Move, x, y});
}

// Does nothing during playback, so recorded play does not drag the user's real pointer about.
void SdlHost::WarpPointer(std::uint16_t x, std::uint16_t y) {
    if (!window_ || playing_) return;
    const Rect r = PictureRect();
    const int fx = std::min<int>(x, width_ - 1);
    const int fy = std::min<int>(y, height_ - 1);
    // The middle of the framebuffer pixel, so the echo maps back onto the same pixel.
    const int wx = r.X + (2 * fx + 1) * r.W / (2 * width_);
    const int wy = r.Y + (2 * fy + 1) * r.H / (2 * height_);
    SDL_WarpMouseInWindow(window_, wx, wy);
}

void SdlHost::ToggleFullscreen() {
    if (!window_) return;
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// The order matters: fullscreen keys come first so that they work during playback too, then
// playback drops the rest. Keys matching nothing return false here; printable ones follow as text
// input.
bool SdlHost::HandleKeyDown(const SDL_Event& event, std::uint64_t stamp) {
    const SDL_Keysym& key = event.key.keysym;
    const bool alt = (key.mod & KMOD_ALT) != 0;
    // The machine's own keys never reach the game.
    if ((alt && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER)) || key.sym == SDLK_F11) {
        // Key repeat is ignored, or holding the key would flip the window back and forth.
        if (event.key.repeat == 0) ToggleFullscreen();
        return false;
    }
    if (playing_) return false;
    for (const KeyMapping& m : KeyTable) {
        if (m.Sym != key.sym) continue;
        // Repeats are not filtered here, so a held arrow key keeps delivering events.
        DeliverEvent({stamp, m.Extended ? EventKind::Extended : EventKind::Key, m.Code, 0});
        return true;
    }
    // Ctrl with a letter gives its control character, as on the PC.
    if ((key.mod & KMOD_CTRL) != 0 && key.sym >= SDLK_a && key.sym <= SDLK_z) {
        // Ctrl+C gives 99 - 97 + 1 = 3.
        DeliverEvent({stamp, EventKind::Key, static_cast<std::uint16_t>(key.sym - SDLK_a + 1), 0});
        return true;
    }
    return false;
}

bool SdlHost::Handle(const SDL_Event& event, std::uint64_t stamp) {
    switch (event.type) {
    case SDL_QUIT:
        quit_ = true;
        return false;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED)
            Redraw();
        return false;
    case SDL_KEYDOWN:
        return HandleKeyDown(event, stamp);
    case SDL_TEXTINPUT: {
        if (playing_) return false;
        // Ctrl with a letter was already delivered by HandleKeyDown, so any text it produces must
        // not arrive as a second key.
        if ((SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) != 0) return false;
        bool delivered = false;
        for (const char* p = event.text.text; *p != '\0'; ++p) {
            const auto c = static_cast<unsigned char>(*p);
            // The text is UTF-8, where every byte of a non-ASCII character is above 126, so such
            // characters are dropped whole.
            if (c < 32 || c > 126) continue;
            DeliverEvent({stamp, EventKind::Key, c, 0});
            delivered = true;
        }
        return delivered;
    }
    case SDL_MOUSEMOTION:
        if (playing_) return false;
        DeliverPointer(event.motion.x, event.motion.y, stamp);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (playing_) return false;
        // The event's numbering is 0 left, 1 right, 2 middle, unlike SDL's, which puts middle
        // before right. Other buttons are ignored.
        std::uint16_t button = 0;
        if (event.button.button == SDL_BUTTON_LEFT) button = 0;
        else if (event.button.button == SDL_BUTTON_RIGHT) button = 1;
        else if (event.button.button == SDL_BUTTON_MIDDLE) button = 2;
        else return false;
        // The position goes first, so the press or release happens where the pointer is now.
        DeliverPointer(event.button.x, event.button.y, stamp);
        DeliverEvent({stamp, event.type == SDL_MOUSEBUTTONDOWN ? EventKind::Down : EventKind::Up, button, 0});
        return true;
    }
    default:
        return false;
    }
}

// Waits in real time against one fixed deadline, so time spent handling events does not lengthen
// the pause.
void SdlHost::Pause(std::uint64_t start, std::uint16_t ms) {
    const auto t0 = Clock::now();
    const auto deadline = t0 + std::chrono::milliseconds(ms);
    // An event is stamped with the game time at which it arrived, never past the pause's end.
    auto stamp = [&] { return start + std::min<std::uint64_t>(MsSince(t0), ms - 1u); };
    SDL_Event event;
    for (;;) {
        while (SDL_PollEvent(&event)) Handle(event, stamp());
        if (playing_) playback_.DeliverDue(start + std::min<std::uint64_t>(MsSince(t0), ms - 1u) + 1);
        const auto now = Clock::now();
        if (now >= deadline) break;
        // The waits get finer towards the deadline: with 5400 us left it waits 4 ms in the queue,
        // with 1000 us it sleeps 850, and under about 200 it only yields, since a sleep may
        // overrun.
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
        if (left > 2000) {
            // Sleep in the event queue for the whole milliseconds; wake early for input.
            if (SDL_WaitEventTimeout(&event, static_cast<int>(left / 1000) - 1)) Handle(event, stamp());
        } else if (left > 200) {
            std::this_thread::sleep_for(std::chrono::microseconds(left - 150));
        } else {
            std::this_thread::yield();
        }
    }
    // Delivers what the loop's last pass may have missed, so which recorded events fall into this
    // pause depends on game time, not on thread scheduling.
    if (playing_) playback_.DeliverDue(start + ms);
}

std::uint64_t SdlHost::WaitForInput(std::uint64_t now) {
    SDL_Event event;
    if (playing_) {
        // The end of the recording is a quit, as no further input could end the wait.
        if (playback_.Empty()) {
            quit_ = true;
            return now;
        }
        // An overdue event is taken at now, so game time never runs backwards. With now 1000 and
        // the next event at 1500, this waits about 500 ms and returns 1500.
        const std::uint64_t due = std::max(now, playback_.Next().Time);
        const auto t0 = Clock::now();
        while (MsSince(t0) < due - now && !quit_) {
            if (SDL_WaitEventTimeout(&event, 20)) Handle(event, now);
        }
        while (!playback_.Empty() && playback_.Next().Time <= due) playback_.DeliverNext();
        return due;
    }
    for (;;) {
        // Short waits, so a signal is noticed soon after it arrives.
        if (SDL_WaitEventTimeout(&event, 50)) {
            // Live waiting leaves game time where it was. Events that are not game input, such as
            // a repaint, do not end the wait.
            if (Handle(event, now)) return now;
        }
        if (quit_ || QuitSignal() != 0 || !window_) return now;
    }
}

// quit_ is never reset, so a closed window keeps answering true; a recording can also carry its
// own quit.
bool SdlHost::QuitRequested(std::uint64_t now) {
    return quit_ || (playing_ && playback_.QuitDue(now));
}

std::uint64_t SdlHost::TimeOfDayMs() const {
    using namespace std::chrono;
    // Uses the system clock because the steady clock's starting point is unspecified and tells no
    // time of day.
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace platform
