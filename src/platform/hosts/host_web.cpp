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
// may give Module.onScreenClose(), Module.onTraceRecord(text), Module.pageState(what) (JsPage below) and
// Module.onPlayback(position, length, paused, title) (JsPlayback below).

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

// Where a playback stands, in milliseconds of game time, and its title ("prehravani 1:23 / 4:56, 2x").
EM_JS(void, JsPlayback, (double position, double length, int paused, const char* title), {
    if (Module.onPlayback) Module.onPlayback(position, length, paused !== 0, UTF8ToString(title));
});
// clang-format on

namespace platform {

namespace {

constexpr const char* CanvasTarget = "#canvas";
// How long the virtual clock may run before the page gets a turn to paint and to answer.
constexpr double YieldEveryMs = 25;
// How often an idle wait for input looks at the queue.
constexpr unsigned WaitSliceMs = 10;
// How often a held clock looks whether the page is back, and a paused playback whether it goes on.
constexpr unsigned HoldSliceMs = 50;
// The longest sleep of a playback, so that its keys and slider act soon at the slowest speed too.
constexpr unsigned PlaybackSliceMs = 50;
// How often a playback tells the page where it stands.
constexpr double ShowEveryMs = 250;
constexpr std::uint64_t MicrosPerMs = 1000;
// The most game time a late wake carries into the next pause: a page that stalled does not rush on.
constexpr std::uint64_t MaxOwedMicros = 100 * MicrosPerMs;
// Later than any event's arrival on the page clock.
constexpr double Forever = std::numeric_limits<double>::infinity();

// What the canvas shows, index for index; it outlives the host so that the last screen can still be saved.
Framebuffer canvasPicture;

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

EM_BOOL OnPointerLockChange(int, const EmscriptenPointerlockChangeEvent* event, void* data) {
    static_cast<WebHost*>(data)->SetCaptured(event->isActive && std::strcmp(event->id, "canvas") == 0);
    return EM_FALSE;
}

}  // namespace

WebHost::WebHost(WebClock clock, EventList events, bool framesGiven)
    : clock_(clock),
      recording_(clock == WebClock::Playback ? std::move(events) : EventList{}),
      headless_(clock == WebClock::Virtual ? std::move(events) : EventList{}, framesGiven),
      playback_(recording_),
      control_(PlaybackControl::LengthOf(recording_)) {}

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
    clicks_ = ClickHolder{};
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

void WebHost::Present(const Framebuffer& screen, const DirtyRect& dirty) {
    const DirtyRect& d = dirty;
    if (screen.Width != width_ || screen.Height != height_) return;
    // A seek's run is not shown: the whole picture is, once it lands.
    if (seekTo_) return;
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

void WebHost::DeliverHeldClicks(std::uint64_t stamp) {
    while (const auto change = clicks_.Next(framesEnded_))
        DeliverEvent({stamp, change->Down ? EventKind::Down : EventKind::Up, change->Button, 0});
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
            clicks_.Arrive({p.Event.A, p.Event.Kind == EventKind::Down});
            DeliverHeldClicks(p.Event.Time);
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

double WebHost::HoldWhileAway(double from, double deadline) {
    const double away = JsPage(0);
    // Gone only after the pause had ended (its wake came late, as in a hidden page): the pause is over, and
    // the next one stands still from its start.
    if (away < 0 || away >= deadline) return 0;
    const double start = std::max(from, away);
    JsPage(2);
    // Asleep, with nothing drawn and no frame run, until the page is back.
    while (JsPage(0) >= 0) emscripten_sleep(HoldSliceMs);
    const double back = emscripten_get_now();
    // Input from the moment the page went away, which may be before this pause began.
    DropInputSince(away, back);
    JsPage(3);
    return back - start;
}

void WebHost::Pause(std::uint64_t start, std::uint16_t ms) {
    if (clock_ == WebClock::Virtual) {
        headless_.Pause(start, ms);
        MaybeYield();
        return;
    }
    if (clock_ == WebClock::Playback) {
        PlaybackPause(start, ms);
        return;
    }
    const double t0 = emscripten_get_now();
    // The real time the clock stood still in this pause is no part of it: the pause goes on after it for what
    // it had left.
    double held = 0;
    // An event is stamped with the game time at which it arrived, never past the pause's end.
    auto stampOf = [&](double at) {
        const double elapsed = std::max(0.0, at - t0 - held);
        return start + std::min<std::uint64_t>(static_cast<std::uint64_t>(elapsed), ms - 1u);
    };
    for (;;) {
        // Clicks held back since the last frame ended go first: they came before anything queued now.
        DeliverHeldClicks(stampOf(emscripten_get_now()));
        // What came before the page went away is the game's; what came after waits for the hold to judge it.
        const double away = JsPage(0);
        DeliverQueued(stampOf, away >= 0 ? away : Forever);
        const double resumed = t0 + held;
        held += HoldWhileAway(resumed, resumed + ms);
        const double left = t0 + held + ms - emscripten_get_now();
        if (left <= 0) break;
        // The page's events are queued while the program sleeps; they are delivered when it wakes.
        emscripten_sleep(static_cast<unsigned>(std::ceil(left)));
    }
}

std::uint64_t WebHost::WaitForInput(std::uint64_t now) {
    if (clock_ == WebClock::Virtual) {
        const std::uint64_t after = headless_.WaitForInput(now);
        MaybeYield();
        return after;
    }
    if (clock_ == WebClock::Playback) return PlaybackWait(now);
    for (;;) {
        // No frame runs in this wait, so clicks held for one go now.
        bool delivered = false;
        while (const auto change = clicks_.NextAnyway(framesEnded_)) {
            DeliverEvent({now, change->Down ? EventKind::Down : EventKind::Up, change->Button, 0});
            delivered = true;
        }
        if (DeliverQueued([now](double) { return now; }, Forever) || delivered) return now;
        emscripten_sleep(WaitSliceMs);
    }
}

void WebHost::WarpPointer(std::uint16_t x, std::uint16_t y) {
    // A page cannot move the OS pointer; a captured pointer is our own and goes where the driver puts it.
    pointerX_ = x;
    pointerY_ = y;
}

bool WebHost::QuitRequested(std::uint64_t now) {
    // A player in the page ends the game with Esc or by leaving the page; nothing else asks for a quit.
    // A playback ends as the recording does, or once every event is played.
    if (clock_ == WebClock::Playback) return quit_ || playback_.QuitDue(now);
    return clock_ == WebClock::Virtual && headless_.QuitRequested(now);
}

void WebHost::FrameEnded(std::uint64_t frame) {
    framesEnded_ = frame;
    if (clock_ == WebClock::Virtual) headless_.FrameEnded(frame);
    if (clock_ != WebClock::Playback) return;
    // Frame 0 is a game run again from its start: a seek to the start lands there, before anything is drawn.
    position_ = GameTime();
    if (seekTo_ && position_ >= *seekTo_) {
        Land();
        // A seek made while paused stays paused on the very frame it landed on: the picture --shot writes
        // for that frame, before the next frame draws anything.
        if (frame > 0 && control_.Paused()) HoldPlayback();
    }
    if (!seekTo_) ShowPlayback(false);
}

void WebHost::PlaybackPause(std::uint64_t start, std::uint16_t ms) {
    const std::uint64_t total = ms * MicrosPerMs;
    // The game time this pause has let pass, in microseconds; it grows by the real time at the speed of the
    // moment, and not while the playback is paused. The page's timers wake late by a few milliseconds, more
    // than a whole pause at 16x: what the last pause overran is this one's already, so that the speed holds.
    std::uint64_t done = std::min(total, owed_);
    owed_ -= done;
    double last = emscripten_get_now();
    // Events are delivered by game time, so the speed changes when they arrive, never what the game sees.
    auto reached = [&] { return start + std::min<std::uint64_t>(done / MicrosPerMs, ms - 1u); };
    for (;;) {
        RestartIfAsked();
        if (seekTo_) {
            // Unseen and unwaited, as on the virtual clock, up to the seek's target.
            playback_.DeliverDue(start + ms);
            position_ = start + ms;
            YieldWhileSeeking();
            return;
        }
        if (control_.Paused()) {
            HoldPlayback();
            last = emscripten_get_now();
            continue;
        }
        const double now = emscripten_get_now();
        const std::uint64_t passed = done + control_.GameSpan(static_cast<std::uint64_t>((now - last) * MicrosPerMs));
        if (passed > total) owed_ = std::min(passed - total, MaxOwedMicros);
        done = std::min(total, passed);
        last = now;
        playback_.DeliverDue(reached() + 1);
        position_ = reached();
        ShowPlayback(false);
        if (done >= total) break;
        const std::uint64_t left = (control_.RealSpan(total - done) + MicrosPerMs - 1) / MicrosPerMs;
        emscripten_sleep(static_cast<unsigned>(std::min<std::uint64_t>(left, PlaybackSliceMs)));
    }
    playback_.DeliverDue(start + ms);
    position_ = start + ms;
}

std::uint64_t WebHost::PlaybackWait(std::uint64_t now) {
    if (playback_.Empty()) {
        quit_ = true;
        return now;
    }
    const std::uint64_t due = std::max(now, playback_.Next().Time);
    const std::uint64_t total = (due - now) * MicrosPerMs;
    std::uint64_t done = 0;
    double last = emscripten_get_now();
    while (!seekTo_ && done < total) {
        if (control_.Paused()) {
            HoldPlayback();
            last = emscripten_get_now();
            continue;
        }
        const std::uint64_t left = (control_.RealSpan(total - done) + MicrosPerMs - 1) / MicrosPerMs;
        emscripten_sleep(static_cast<unsigned>(std::clamp<std::uint64_t>(left, 1, PlaybackSliceMs)));
        const double at = emscripten_get_now();
        done = std::min(total, done + control_.GameSpan(static_cast<std::uint64_t>((at - last) * MicrosPerMs)));
        last = at;
        position_ = now + done / MicrosPerMs;
        ShowPlayback(false);
    }
    RestartIfAsked();
    if (seekTo_) YieldWhileSeeking();
    while (!playback_.Empty() && playback_.Next().Time <= due) playback_.DeliverNext();
    position_ = due;
    // A seek to the report's time lands on the report.
    if (seekTo_ && due >= *seekTo_) Land();
    return due;
}

void WebHost::HoldPlayback() {
    owed_ = 0;
    ShowPlayback(true);
    // A seek runs unseen to its target even from a pause, and is paused again once it lands there.
    while (control_.Paused() && !seekTo_) emscripten_sleep(HoldSliceMs);
    ShowPlayback(true);
}

void WebHost::YieldWhileSeeking() {
    if (emscripten_get_now() - lastYield_ < YieldEveryMs) return;
    emscripten_sleep(0);
    lastYield_ = emscripten_get_now();
    RestartIfAsked();
}

void WebHost::PlaybackKeyPressed(PlaybackKey key, bool repeat) {
    if (repeat && !PlaybackControl::RepeatsWhileHeld(key)) return;
    // Seeks during a seek go on from where it goes.
    const PlaybackAction action = control_.Press(key, seekTo_.value_or(position_));
    if (action.What == PlaybackAction::Kind::Seek)
        Seek(action.Target);
    else
        ShowPlayback(true);
}

void WebHost::SeekTo(std::uint64_t target) {
    target = std::min(target, control_.Length());
    if (target != seekTo_.value_or(position_)) Seek(target);
}

void WebHost::Seek(std::uint64_t target) {
    const bool back = target < position_;
    if (back && !RestartAllowed()) return;
    if (!seekTo_) {
        seek_ = SeekNote{false, framesEnded_, position_, 0, 0};
        NoteSeek(seek_);
    }
    seekTo_ = target;
    if (back) restartAsked_ = true;
    lastYield_ = emscripten_get_now();
}

void WebHost::RestartIfAsked() {
    if (!restartAsked_) return;
    restartAsked_ = false;
    // The game cannot run backwards: it runs again from its start, unseen, as a fresh process would run it,
    // and the recording is played again from its first event.
    playback_ = ScriptFeed(recording_);
    framesEnded_ = 0;
    position_ = 0;
    RequestRestart();
}

void WebHost::Land() {
    seekTo_.reset();
    owed_ = 0;
    position_ = GameTime();
    seek_.Landed = true;
    seek_.ToFrame = framesEnded_;
    seek_.ToTime = position_;
    // The whole screen as the frame left it, which is what --shot writes for that frame: the unseen run
    // presented nothing.
    const Framebuffer& screen = Screen();
    if (screen.Width == width_ && screen.Height == height_) canvasPicture.Pixels = screen.Pixels;
    pending_.AddRect(0, 0, width_ - 1, height_ - 1);
    Flush();
    NoteSeek(seek_);
    ShowPlayback(true);
}

void WebHost::ShowPlayback(bool now) {
    const double at = emscripten_get_now();
    if (!now && at - lastShown_ < ShowEveryMs) return;
    lastShown_ = at;
    const std::uint64_t position = std::min(position_, control_.Length());
    JsPlayback(static_cast<double>(position), static_cast<double>(control_.Length()), control_.Paused() ? 1 : 0,
               control_.Title(position_).c_str());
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
