// SPDX-License-Identifier: MIT
#include "platform/hosts/host_web.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/crt.hpp"
#include "platform/delivery.hpp"
#include "platform/graph.hpp"
#include "platform/hosts/host_web_keys.hpp"
#include "platform/painter/palette.hpp"

// The page's side of the host. The canvas has the id "canvas". The page gives Module.openScreen(width,
// height, palette) (false: no screen) and Module.drawScreen(heap, indices, x, y, w, h), which paint it, and
// may give Module.onScreenClose(), Module.onTraceRecord(text), Module.pageState(what) (JsPage below),
// Module.onPlayback(position, length, paused, title) (JsPlayback below) and Module.onLive() (JsWentLive).

// clang-format off
// The page paints: it keeps the picture's indices and lays the canvas out in device pixels, so that it can
// repaint the picture whenever its layout changes, the program asleep or ended.
EM_JS(int, JsOpenCanvas, (int width, int height, const unsigned* palette), {
    if (!Module.openScreen) return 0;
    return Module.openScreen(width, height, HEAPU32.slice(palette >> 2, (palette >> 2) + 16)) ? 1 : 0;
});

// Hands framebuffer rows [y, y + h), columns [x, x + w), of the indices in the program's memory to the page.
EM_JS(void, JsDraw, (const unsigned char* indices, int x, int y, int w, int h), {
    Module.drawScreen(HEAPU8, indices, x, y, w, h);
});

// The canvas's box on the page in CSS pixels, exactly: left, top, width, height.
EM_JS(int, JsCanvasBox, (double* box), {
    var canvas = document.getElementById('canvas');
    if (!canvas) return 0;
    var r = canvas.getBoundingClientRect();
    HEAPF64[box >> 3] = r.left;
    HEAPF64[(box >> 3) + 1] = r.top;
    HEAPF64[(box >> 3) + 2] = r.width;
    HEAPF64[(box >> 3) + 3] = r.height;
    return r.width > 0 && r.height > 0 ? 1 : 0;
});

EM_JS(void, JsCloseCanvas, (), {
    // The last picture stays on the canvas, and is repainted there when the page's layout changes.
    if (Module.onScreenClose) Module.onScreenClose();
});

// 1 when the lock was asked for: the click is then the machine's. A refusal (too soon after the player left
// the lock, say) only means the pointer stays free.
EM_JS(int, JsRequestPointerLock, (), {
    var canvas = document.getElementById('canvas');
    if (!canvas || !canvas.requestPointerLock) return 0;
    var request = canvas.requestPointerLock();
    if (request && request.catch) request.catch(function() {});
    return 1;
});

// The page's state the host asks for: 0 the page clock since the page is away and the game is to wait, or
// -1; 1 whether the player has the mouse's clicks held; 2 and 3 the hold shown and ended.
EM_JS(double, JsPage, (int what), {
    return Module.pageState ? Module.pageState(what) : -1;
});

EM_JS(void, JsPublishTrace, (const char* text, int length), {
    if (Module.onTraceRecord) Module.onTraceRecord(UTF8ToString(text, length));
});

// The run is over with code and every output is whole: the page shows it to tools before a playback's hold.
EM_JS(void, JsRunEnded, (int code), {
    if (Module.onRunEnded) Module.onRunEnded(code);
});

// Where a playback stands, in milliseconds of game time, and its title ("prehravani 1:23 / 4:56, 2x").
// Tells the page that its playback has become a live game (a take-over, a resume).
EM_JS(void, JsWentLive, (), {
    if (Module.onLive) Module.onLive();
});

EM_JS(void, JsPlayback, (double position, double length, int paused, const char* title), {
    if (Module.onPlayback) Module.onPlayback(position, length, paused !== 0, UTF8ToString(title));
});
// clang-format on

namespace platform {

namespace {

constexpr const char* CanvasTarget = "#canvas";
// How long the virtual clock may run before the page gets a turn to paint and to answer.
constexpr double YieldEveryMs = 25;
constexpr std::uint64_t NanosPerMs = 1'000'000;
// How often a playback tells the page where it stands.
constexpr double ShowEveryMs = 250;
// Later than any event's arrival on the page clock.
constexpr double Forever = std::numeric_limits<double>::infinity();

// What the canvas shows, index for index; it outlives the host so that the last screen can still be saved.
Framebuffer canvasPicture;

// The page's clock in the engine's nanoseconds, and back.
std::uint64_t Nanos(double pageMs) {
    return pageMs > 0 ? static_cast<std::uint64_t>(pageMs * static_cast<double>(NanosPerMs)) : 0;
}
double PageMs(std::uint64_t nanos) {
    return static_cast<double>(nanos) / static_cast<double>(NanosPerMs);
}

// How the page's engine waits. A live pause sleeps to its end in one go (the page's handlers queue its input
// meanwhile, stamped by when it came); a playback's sleeps are short, so that its keys and slider act soon at
// the slowest speed too; a held clock looks every 50 ms whether the page is back, an idle wait every 10 ms at
// the queue. The page's timers wake late by a few milliseconds, more than a whole pause at 16x: what a pause
// overran (up to 100 ms, so that a page that stalled does not rush on) is the next one's already. A seek back
// asked for by the page's keys or slider (whose handlers cannot unwind the game) runs the game again at the
// next point where it may be. The clock stands only for an absence that began before the pause's end, and
// never in a wait for input, whose end held clicks make too. clockRate is the tests' own speed-up.
PlayRules PageRules(int clockRate) {
    PlayRules rules;
    rules.PauseSlice = UINT64_MAX;
    rules.PlaybackSlice = 50 * NanosPerMs;
    rules.HoldSlice = 50 * NanosPerMs;
    rules.WaitSlice = 10 * NanosPerMs;
    rules.SeekLookEvery = static_cast<std::uint64_t>(YieldEveryMs) * NanosPerMs;
    rules.LookAtSeekStart = false;
    rules.MaxOwed = 100 * NanosPerMs;
    rules.RestartAtOnce = false;
    rules.HoldPastPauseEnd = false;
    rules.HoldInWaits = false;
    rules.HeldClicksEndWait = true;
    rules.ClockRate = clockRate;
    return rules;
}

// The host whose screen is open on the real clock: the one the touch controls talk to.
WebHost* listening = nullptr;
// The host whose screen is open in a playback: the one the slider talks to.
WebHost* playing = nullptr;

// The page's mouse buttons (0 left, 1 middle, 2 right) as the driver numbers them.
bool DriverButtonOf(unsigned short pageButton, std::uint16_t& button) {
    switch (pageButton) {
    case 0: button = 0; return true;
    case 1: button = 2; return true;
    case 2: button = 1; return true;
    default: return false;
    }
}

// The canvas as laid out on the page, in CSS pixels.
struct CanvasBox {
    double Left = 0, Top = 0, Width = 0, Height = 0;
};

bool GetCanvasBox(CanvasBox& box) {
    double values[4] = {};
    if (!JsCanvasBox(values)) return false;
    box = {values[0], values[1], values[2], values[3]};
    return true;
}

EM_BOOL OnMouseMove(int, const EmscriptenMouseEvent* event, void* data) {
    auto* host = static_cast<WebHost*>(data);
    const double at = emscripten_get_now();
    if (host->Captured())
        host->QueueMotion(at, static_cast<double>(event->movementX), static_cast<double>(event->movementY));
    else
        host->QueuePointer(at, static_cast<double>(event->clientX), static_cast<double>(event->clientY));
    return EM_TRUE;
}

EM_BOOL OnMouseDown(int, const EmscriptenMouseEvent* event, void* data) {
    std::uint16_t button = 0;
    if (!DriverButtonOf(event->button, button)) return EM_FALSE;
    static_cast<WebHost*>(data)->MousePressed(emscripten_get_now(), static_cast<double>(event->clientX),
                                              static_cast<double>(event->clientY), button);
    // No text selection, no scrolling with the middle button.
    return EM_TRUE;
}

EM_BOOL OnMouseUp(int, const EmscriptenMouseEvent* event, void* data) {
    std::uint16_t button = 0;
    if (!DriverButtonOf(event->button, button)) return EM_FALSE;
    auto* host = static_cast<WebHost*>(data);
    // Listened for on the whole window, so that a button let go beside the canvas is not held for ever.
    host->QueueButton(emscripten_get_now(), button, false, host->HoldsMouseClicks());
    return EM_FALSE;
}

EM_BOOL OnKeyDown(int, const EmscriptenKeyboardEvent* event, void* data) {
    auto* host = static_cast<WebHost*>(data);
    const std::string_view key = event->key;
    const double at = emscripten_get_now();
    if (key == "Escape" && host->Captured()) {
        // The browser keeps Esc for itself while the pointer is locked; should this one reach the page
        // anyway, it only frees the pointer, and the next Esc is the game's.
        emscripten_exit_pointerlock();
        return EM_TRUE;
    }
    const PageKey translated = TranslatePageKey(key, {event->ctrlKey != 0, event->altKey != 0, event->metaKey != 0});
    if (translated.Key) host->QueueKey(at, translated.Key->Kind, translated.Key->Code);
    return translated.StopsDefault ? EM_TRUE : EM_FALSE;
}

// In a playback the game sees none of the page's keys; the playback's own keys do not scroll the page.
EM_BOOL OnPlaybackKeyDown(int, const EmscriptenKeyboardEvent* event, void* data) {
    if (event->ctrlKey || event->altKey || event->metaKey) return EM_FALSE;
    const std::optional<PlaybackKey> key = PagePlaybackKey(event->key);
    if (!key) return EM_FALSE;
    static_cast<WebHost*>(data)->PlaybackKeyPressed(*key, event->repeat != 0);
    return EM_TRUE;
}

// While a playback's last picture is held: a key ends it, but not a modifier alone, nor the browser's own
// shortcuts.
EM_BOOL OnHeldKeyDown(int, const EmscriptenKeyboardEvent* event, void* data) {
    if (event->ctrlKey || event->altKey || event->metaKey || event->repeat) return EM_FALSE;
    const std::string_view key = event->key;
    for (const std::string_view modifier : {"Shift", "Control", "Alt", "AltGraph", "Meta", "OS", "Fn", "CapsLock",
                                            "NumLock", "ScrollLock"})
        if (key == modifier) return EM_FALSE;
    static_cast<WebHost*>(data)->Dismiss();
    return EM_TRUE;
}

EM_BOOL OnHeldClick(int, const EmscriptenMouseEvent*, void* data) {
    static_cast<WebHost*>(data)->Dismiss();
    return EM_TRUE;
}

EM_BOOL OnHeldTouch(int, const EmscriptenTouchEvent*, void* data) {
    static_cast<WebHost*>(data)->Dismiss();
    return EM_FALSE;
}

EM_BOOL OnPointerLockChange(int, const EmscriptenPointerlockChangeEvent* event, void* data) {
    static_cast<WebHost*>(data)->SetCaptured(event->isActive && std::strcmp(event->id, "canvas") == 0);
    return EM_FALSE;
}

}  // namespace

WebHost::WebHost(WebClock clock, EventList events, bool framesGiven, int clockRate)
    : clock_(clock),
      headless_(clock == WebClock::Virtual ? std::move(events) : EventList{}, framesGiven),
      engine_(driver_, PageRules(clockRate),
              clock == WebClock::Playback ? std::optional<EventList>(std::move(events)) : std::nullopt) {}

WebHost::~WebHost() {
    Close();
}

WebHost* WebHost::Listening() {
    return listening;
}

WebHost* WebHost::Playing() {
    return playing;
}

bool WebHost::Open(Adapter adapter) {
    // A playback that seeks back runs the game again from its start, on the canvas it already has.
    if (clock_ == WebClock::Playback && open_) return ScreenWidth(adapter) == width_ && ScreenHeight(adapter) == height_;
    Close();
    width_ = ScreenWidth(adapter);
    height_ = ScreenHeight(adapter);
    canvasPicture.Resize(width_, height_);
    if (!JsOpenCanvas(width_, height_, DefaultPalette.data())) return false;
    pending_.Clear();
    queue_.clear();
    engine_.ForgetClicks();
    buttonsDown_ = 0;
    heldButtons_ = 0;
    swallowedButtons_ = 0;
    captured_ = false;
    lastYield_ = emscripten_get_now();
    open_ = true;
    // A scripted game takes no input from the page, as a playback on the desktop takes none from the mouse,
    // and reads none of the player's settings.
    if (clock_ == WebClock::Real) {
        Listen(true);
        listening = this;
    }
    if (clock_ == WebClock::Playback) {
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnPlaybackKeyDown);
        playing = this;
        ShowPlayback(true);
    }
    return true;
}

void WebHost::Close() {
    if (!open_) return;
    Flush();
    if (clock_ == WebClock::Real) Listen(false);
    if (clock_ == WebClock::Playback) emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, nullptr);
    if (listening == this) listening = nullptr;
    if (playing == this) playing = nullptr;
    if (captured_) emscripten_exit_pointerlock();
    captured_ = false;
    queue_.clear();
    JsCloseCanvas();
    open_ = false;
}

void WebHost::Listen(bool on) {
    // A null callback removes the listener.
    auto* data = static_cast<void*>(this);
    emscripten_set_mousemove_callback(CanvasTarget, data, EM_FALSE, on ? OnMouseMove : nullptr);
    emscripten_set_mousedown_callback(CanvasTarget, data, EM_FALSE, on ? OnMouseDown : nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, data, EM_FALSE, on ? OnMouseUp : nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, data, EM_FALSE, on ? OnKeyDown : nullptr);
    emscripten_set_pointerlockchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, data, EM_FALSE,
                                              on ? OnPointerLockChange : nullptr);
}

void WebHost::Present(const Framebuffer& screen, const ScreenChange& change) {
    const DirtyRect& d = change.Drawn;
    if (screen.Width != width_ || screen.Height != height_) return;
    // A seek's run is not shown: the whole picture is, once it lands.
    if (engine_.Seeking()) return;
    // The picture is taken now: what is drawn after this present is not the player's to see yet.
    const auto width = static_cast<std::size_t>(width_);
    for (int y = d.y0; y <= d.y1; ++y) {
        const std::size_t from = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(d.x0);
        std::copy_n(&screen.Pixels[from], d.x1 - d.x0 + 1, &canvasPicture.Pixels[from]);
    }
    pending_.AddRect(d.x0, d.y0, d.x1, d.y1);
    // On the virtual clock many pauses pass between two paints of the page; the canvas is brought up to date
    // when the page gets its turn.
    if (clock_ == WebClock::Real || clock_ == WebClock::Playback) Flush();
}

void WebHost::Flush() {
    if (pending_.Empty()) return;
    const DirtyRect d = pending_;
    pending_.Clear();
    JsDraw(canvasPicture.Pixels.data(), d.x0, d.y0, d.x1 - d.x0 + 1, d.y1 - d.y0 + 1);
}

void WebHost::MaybeYield() {
    if (emscripten_get_now() - lastYield_ < YieldEveryMs) return;
    Flush();
    emscripten_sleep(0);
    lastYield_ = emscripten_get_now();
}

template <typename StampOf>
bool WebHost::DeliverQueued(StampOf stampOf, double before) {
    bool delivered = false;
    while (!queue_.empty() && queue_.front().At < before) {
        Pending p = queue_.front();
        queue_.pop_front();
        p.Event.Time = stampOf(p.At);
        if (p.Event.Kind == EventKind::Move) {
            // Motion within one framebuffer pixel changes nothing the driver reports.
            if (DeliverMove(p.Event.Time, p.Event.A, p.Event.B)) delivered = true;
            continue;
        }
        if (p.Held) {
            // Behind a held release the change waits its turn; what the holder lets go now goes at once.
            engine_.Button({p.Event.A, p.Event.Kind == EventKind::Down}, true, p.Event.Time);
            delivered = true;
            continue;
        }
        DeliverEvent(p.Event);
        delivered = true;
    }
    return delivered;
}

void WebHost::DropInputSince(double from, double back) {
    // A game that waits fires nothing and takes no keys, or they would all be acted on when it goes on; a
    // press dropped here takes its release with it, so the driver never sees a button go up it had not
    // seen go down.
    std::uint16_t dropped = 0;
    // In queue order, so that a release finds its press dropped before it.
    const auto gone = std::remove_if(queue_.begin(), queue_.end(), [&](const Pending& p) {
        const auto bit = static_cast<std::uint16_t>(1u << (p.Event.A & 15u));
        const bool during = p.At >= from;
        if (during && (p.Event.Kind == EventKind::Key || p.Event.Kind == EventKind::Extended)) return true;
        if (during && p.Event.Kind == EventKind::Down) {
            dropped = static_cast<std::uint16_t>(dropped | bit);
            buttonsDown_ = static_cast<std::uint16_t>(buttonsDown_ & ~bit);
            return true;
        }
        if (p.Event.Kind == EventKind::Up && (dropped & bit) != 0) {
            dropped = static_cast<std::uint16_t>(dropped & ~bit);
            return true;
        }
        return false;
    });
    queue_.erase(gone, queue_.end());
    // What is kept of the time away (motion, releases) is the game's as the clock goes on again: stamped
    // then, after everything delivered before the clock stood still.
    for (Pending& p : queue_) p.At = std::max(p.At, back);
}

void WebHost::Pause(std::uint64_t start, std::uint16_t ms) {
    if (clock_ == WebClock::Virtual) {
        headless_.Pause(start, ms);
        MaybeYield();
        return;
    }
    engine_.Pause(start, ms);
}

std::uint64_t WebHost::WaitForInput(std::uint64_t now) {
    if (clock_ == WebClock::Virtual) {
        const std::uint64_t after = headless_.WaitForInput(now);
        MaybeYield();
        return after;
    }
    return engine_.WaitForInput(now);
}

void WebHost::WarpPointer(std::uint16_t x, std::uint16_t y) {
    // A page cannot move the OS pointer; a captured pointer is our own and goes where the driver puts it.
    pointerX_ = x;
    pointerY_ = y;
}

bool WebHost::QuitRequested(std::uint64_t now) {
    // A player in the page ends the game with Esc or by leaving the page; nothing else asks for a quit.
    // A playback ends as the recording does, or once every event is played.
    if (clock_ == WebClock::Playback) return engine_.QuitRequested(now);
    return clock_ == WebClock::Virtual && headless_.QuitRequested(now);
}

void WebHost::FrameEnded(std::uint64_t frame) {
    if (clock_ == WebClock::Virtual) headless_.FrameEnded(frame);
    engine_.FrameEnded(frame);
}

void WebHost::RunEnded(int code) {
    if (clock_ != WebClock::Playback) return;
    // Every output is whole by now: the page says the run is done before the picture's hold.
    JsRunEnded(code);
    auto* data = static_cast<void*>(this);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, data, EM_FALSE, OnHeldKeyDown);
    emscripten_set_mousedown_callback(CanvasTarget, data, EM_FALSE, OnHeldClick);
    emscripten_set_touchstart_callback(CanvasTarget, data, EM_FALSE, OnHeldTouch);
    engine_.HoldLastPicture();
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, data, EM_FALSE, nullptr);
    emscripten_set_mousedown_callback(CanvasTarget, data, EM_FALSE, nullptr);
    emscripten_set_touchstart_callback(CanvasTarget, data, EM_FALSE, nullptr);
}

void WebHost::PlaybackKeyPressed(PlaybackKey key, bool repeat) {
    engine_.PlaybackKeyPressed(key, repeat);
}

void WebHost::SeekTo(std::uint64_t target) {
    engine_.SeekTo(target);
}

std::uint64_t WebHost::Now() {
    return Nanos(emscripten_get_now());
}

bool WebHost::Driver::WaitUntil(std::uint64_t deadline) {
    // The page's events are queued while the program sleeps; they are delivered when it wakes.
    const std::uint64_t now = Nanos(emscripten_get_now());
    const std::uint64_t left = deadline > now ? deadline - now : 0;
    emscripten_sleep(static_cast<unsigned>(std::max<std::uint64_t>(1, (left + NanosPerMs - 1) / NanosPerMs)));
    return false;
}

void WebHost::Pump() {
    // What came before the page went away is the game's; what came after waits for the hold to judge it.
    const double away = JsPage(0);
    DeliverQueued([this](double at) { return engine_.StampAt(Nanos(at)); }, away >= 0 ? away : Forever);
}

std::optional<std::uint64_t> WebHost::HeldSince() {
    // The page's clock since the page is away and the game is to wait, or nothing.
    const double away = JsPage(0);
    if (away < 0) return std::nullopt;
    return Nanos(away);
}

void WebHost::HoldBegan() {
    JsPage(2);
}

void WebHost::HoldEnded(std::uint64_t since, std::uint64_t back) {
    // Input from the moment the page went away, which may be before this pause began.
    DropInputSince(PageMs(since), PageMs(back));
    JsPage(3);
}

bool WebHost::Tick(std::uint64_t stamp) {
    // A pause delivers the queue by arrival (Pump); a wait for input takes everything queued at once.
    if (engine_.InPause()) return false;
    return DeliverQueued([stamp](double) { return stamp; }, Forever);
}

void WebHost::Driver::LookWhileSeeking() {
    emscripten_sleep(0);
}

void WebHost::WentLive() {
    // From here on the page's game is a live one: the player's pointer and keys reach it, and the playback's
    // keys are gone with the playback.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, nullptr);
    if (playing == this) playing = nullptr;
    clock_ = WebClock::Real;
    Listen(true);
    listening = this;
    JsWentLive();
}

void WebHost::Landed() {
    // The whole screen as the frame left it, which is what --shot writes for that frame: the unseen run
    // presented nothing.
    const Framebuffer& screen = Screen();
    if (screen.Width == width_ && screen.Height == height_) canvasPicture.Pixels = screen.Pixels;
    pending_.AddRect(0, 0, width_ - 1, height_ - 1);
    Flush();
}

void WebHost::ShowPlayback(bool now) {
    const double at = emscripten_get_now();
    if (!now && at - lastShown_ < ShowEveryMs) return;
    lastShown_ = at;
    const PlaybackControl& control = engine_.Control();
    const std::uint64_t position = std::min(engine_.Position(), control.Length());
    JsPlayback(static_cast<double>(position), static_cast<double>(control.Length()), control.Paused() ? 1 : 0,
               control.Title(engine_.Position()).c_str());
}

void WebHost::QueuePointer(double at, double clientX, double clientY) {
    CanvasBox box;
    if (!GetCanvasBox(box)) return;
    // The canvas seldom starts on a whole CSS pixel, while the pointer's position is given in whole ones.
    const int fx = std::clamp(static_cast<int>(std::floor((clientX - box.Left) * width_ / box.Width)), 0, width_ - 1);
    const int fy = std::clamp(static_cast<int>(std::floor((clientY - box.Top) * height_ / box.Height)), 0, height_ - 1);
    pointerX_ = fx;
    pointerY_ = fy;
    queue_.push_back({at, {0, EventKind::Move, static_cast<std::uint16_t>(fx), static_cast<std::uint16_t>(fy)}});
}

void WebHost::QueueMotion(double at, double dx, double dy) {
    CanvasBox box;
    if (!GetCanvasBox(box)) return;
    // Motion at the speed the free pointer has over the canvas, kept to the screen; fractions add up.
    pointerX_ = std::clamp(pointerX_ + dx * width_ / box.Width, 0.0, static_cast<double>(width_ - 1));
    pointerY_ = std::clamp(pointerY_ + dy * height_ / box.Height, 0.0, static_cast<double>(height_ - 1));
    const auto x = static_cast<std::uint16_t>(pointerX_);
    const auto y = static_cast<std::uint16_t>(pointerY_);
    queue_.push_back({at, {0, EventKind::Move, x, y}});
}

void WebHost::MousePressed(double at, double clientX, double clientY, std::uint16_t button) {
    const auto bit = static_cast<std::uint16_t>(1u << button);
    if (!captured_) {
        // As on the desktop, a press is reported where the pointer is.
        QueuePointer(at, clientX, clientY);
        // A click is the player's consent to capture the pointer, and only a handler of a click may ask for
        // it. That click is the machine's, as the desktop's --capture takes it: no bomb, no shot.
        if (JsRequestPointerLock()) {
            swallowedButtons_ = static_cast<std::uint16_t>(swallowedButtons_ | bit);
            return;
        }
    }
    // The player's setting is read at every press, so that a change counts from the next click on.
    holdMouseClicks_ = JsPage(1) > 0;
    QueueButton(at, button, true, holdMouseClicks_);
}

void WebHost::QueueButton(double at, std::uint16_t button, bool down, bool held) {
    const auto bit = static_cast<std::uint16_t>(1u << button);
    if (!down && (swallowedButtons_ & bit) != 0) {
        swallowedButtons_ = static_cast<std::uint16_t>(swallowedButtons_ & ~bit);
        return;
    }
    // A release seen on the window belongs to the game only when the press was the canvas's; a second press
    // of a button already down (a mouse button and a touch button at once) is no change.
    if (down == ((buttonsDown_ & bit) != 0)) return;
    buttonsDown_ = static_cast<std::uint16_t>(down ? (buttonsDown_ | bit) : (buttonsDown_ & ~bit));
    // A release takes the way its press took: behind the holder, it cannot overtake the press.
    if (down) heldButtons_ = static_cast<std::uint16_t>(held ? (heldButtons_ | bit) : (heldButtons_ & ~bit));
    Pending p{at, {0, down ? EventKind::Down : EventKind::Up, button, 0}};
    p.Held = (heldButtons_ & bit) != 0;
    queue_.push_back(p);
}

void WebHost::QueueKey(double at, EventKind kind, std::uint8_t code) {
    queue_.push_back({at, {0, kind, code, 0}});
}

void WebHost::SetCaptured(bool captured) {
    // Relative motion starts from wherever the driver's pointer was last put.
    captured_ = captured;
}

void PublishToPage(std::string_view record) {
    JsPublishTrace(record.data(), static_cast<int>(record.size()));
}

const Framebuffer& CanvasPicture() {
    return canvasPicture;
}

}  // namespace platform
