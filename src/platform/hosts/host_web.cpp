// SPDX-License-Identifier: MIT
#include "platform/hosts/host_web.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/delivery.hpp"
#include "platform/hosts/host_web_keys.hpp"
#include "platform/painter/palette.hpp"

// The page's side of the host. The canvas has the id "canvas"; the page may set Module.onScreenOpen(w, h),
// Module.onScreenDraw(), Module.onScreenClose() and Module.onTraceRecord(text) to follow what happens.

// clang-format off
EM_JS(int, JsOpenCanvas, (int width, int height), {
    var canvas = document.getElementById('canvas');
    if (!canvas || !canvas.getContext) return 0;
    canvas.width = width;
    canvas.height = height;
    var context = canvas.getContext('2d', {alpha: false});
    if (!context) return 0;
    context.fillStyle = '#000';
    context.fillRect(0, 0, width, height);
    Module.vrtulnikContext = context;
    if (Module.onScreenOpen) Module.onScreenOpen(width, height);
    return 1;
});

EM_JS(void, JsDraw, (const unsigned char* rgba, int width, int height, int x, int y, int w, int h), {
    var context = Module.vrtulnikContext;
    if (!context) return;
    // A view, not a copy: putImageData takes just the changed rectangle out of the whole screen.
    var image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
    context.putImageData(image, 0, 0, x, y, w, h);
    if (Module.onScreenDraw) Module.onScreenDraw();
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
    Module.vrtulnikContext = null;
    if (Module.onScreenClose) Module.onScreenClose();
});

EM_JS(void, JsRequestPointerLock, (), {
    var canvas = document.getElementById('canvas');
    if (!canvas || !canvas.requestPointerLock) return;
    // A refusal (too soon after the player left the lock, say) only means the pointer stays free.
    var request = canvas.requestPointerLock();
    if (request && request.catch) request.catch(function() {});
});

EM_JS(void, JsPublishTrace, (const char* text, int length), {
    if (Module.onTraceRecord) Module.onTraceRecord(UTF8ToString(text, length));
});
// clang-format on

namespace platform {

namespace {

constexpr const char* CanvasTarget = "#canvas";
// How long the virtual clock may run before the page gets a turn to paint and to answer.
constexpr double YieldEveryMs = 25;
// How often an idle wait for input looks at the queue.
constexpr unsigned WaitSliceMs = 10;

// What the canvas shows, index for index; it outlives the host so that the last screen can still be saved.
Framebuffer canvasPicture;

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
    auto* host = static_cast<WebHost*>(data);
    std::uint16_t button = 0;
    if (!DriverButtonOf(event->button, button)) return EM_FALSE;
    const double at = emscripten_get_now();
    // As on the desktop, a press is reported where the pointer is.
    if (!host->Captured())
        host->QueuePointer(at, static_cast<double>(event->clientX), static_cast<double>(event->clientY));
    host->QueueButton(at, button, true);
    // A click is the player's consent to capture the pointer; only a handler of a click may ask for it.
    if (!host->Captured()) JsRequestPointerLock();
    // No text selection, no scrolling with the middle button.
    return EM_TRUE;
}

EM_BOOL OnMouseUp(int, const EmscriptenMouseEvent* event, void* data) {
    std::uint16_t button = 0;
    if (!DriverButtonOf(event->button, button)) return EM_FALSE;
    // Listened for on the whole window, so that a button let go beside the canvas is not held for ever.
    static_cast<WebHost*>(data)->QueueButton(emscripten_get_now(), button, false);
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

EM_BOOL OnPointerLockChange(int, const EmscriptenPointerlockChangeEvent* event, void* data) {
    static_cast<WebHost*>(data)->SetCaptured(event->isActive && std::strcmp(event->id, "canvas") == 0);
    return EM_FALSE;
}

}  // namespace

WebHost::WebHost(WebClock clock, EventList events, bool framesGiven)
    : clock_(clock), headless_(std::move(events), framesGiven) {}

WebHost::~WebHost() {
    Close();
}

bool WebHost::Open(Adapter adapter) {
    Close();
    width_ = ScreenWidth(adapter);
    height_ = ScreenHeight(adapter);
    if (!JsOpenCanvas(width_, height_)) return false;
    rgba_.assign(static_cast<std::size_t>(width_ * height_) * 4, 255);
    for (std::size_t i = 0; i < rgba_.size(); i += 4) rgba_[i] = rgba_[i + 1] = rgba_[i + 2] = 0;
    canvasPicture.Resize(width_, height_);
    pending_.Clear();
    queue_.clear();
    buttonsDown_ = 0;
    captured_ = false;
    lastYield_ = emscripten_get_now();
    open_ = true;
    // A scripted game takes no input from the page, as a playback on the desktop takes none from the mouse.
    if (clock_ == WebClock::Real) Listen(true);
    return true;
}

void WebHost::Close() {
    if (!open_) return;
    Flush();
    if (clock_ == WebClock::Real) Listen(false);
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
    // The picture is taken now: what is drawn after this present is not the player's to see yet.
    const auto width = static_cast<std::size_t>(width_);
    for (int y = d.y0; y <= d.y1; ++y) {
        const std::size_t from = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(d.x0);
        std::copy_n(&screen.Pixels[from], d.x1 - d.x0 + 1, &canvasPicture.Pixels[from]);
    }
    pending_.AddRect(d.x0, d.y0, d.x1, d.y1);
    // On the virtual clock many pauses pass between two paints of the page; the canvas is brought up to date
    // when the page gets its turn.
    if (clock_ == WebClock::Real) Flush();
}

void WebHost::Flush() {
    if (pending_.Empty()) return;
    const DirtyRect d = pending_;
    pending_.Clear();
    const auto& palette = platform::DefaultPalette;
    const auto width = static_cast<std::size_t>(width_);
    for (int y = d.y0; y <= d.y1; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * width;
        for (std::size_t x = static_cast<std::size_t>(d.x0); x <= static_cast<std::size_t>(d.x1); ++x) {
            // Only the low four bits are a colour, as on the desktop.
            const std::uint32_t rgb = palette[canvasPicture.Pixels[row + x] & 15u];
            std::uint8_t* out = &rgba_[(row + x) * 4];
            out[0] = static_cast<std::uint8_t>(rgb >> 16);
            out[1] = static_cast<std::uint8_t>(rgb >> 8);
            out[2] = static_cast<std::uint8_t>(rgb);
        }
    }
    JsDraw(rgba_.data(), width_, height_, d.x0, d.y0, d.x1 - d.x0 + 1, d.y1 - d.y0 + 1);
}

void WebHost::MaybeYield() {
    if (emscripten_get_now() - lastYield_ < YieldEveryMs) return;
    Flush();
    emscripten_sleep(0);
    lastYield_ = emscripten_get_now();
}

template <typename StampOf>
bool WebHost::DeliverQueued(StampOf stampOf) {
    bool delivered = false;
    while (!queue_.empty()) {
        Pending p = queue_.front();
        queue_.pop_front();
        p.Event.Time = stampOf(p.At);
        if (p.Event.Kind == EventKind::Move) {
            // Motion within one framebuffer pixel changes nothing the driver reports.
            if (DeliverMove(p.Event.Time, p.Event.A, p.Event.B)) delivered = true;
            continue;
        }
        DeliverEvent(p.Event);
        delivered = true;
    }
    return delivered;
}

void WebHost::Pause(std::uint64_t start, std::uint16_t ms) {
    if (clock_ == WebClock::Virtual) {
        headless_.Pause(start, ms);
        MaybeYield();
        return;
    }
    const double t0 = emscripten_get_now();
    const double end = t0 + ms;
    // An event is stamped with the game time at which it arrived, never past the pause's end.
    auto stampOf = [&](double at) {
        const double elapsed = std::max(0.0, at - t0);
        return start + std::min<std::uint64_t>(static_cast<std::uint64_t>(elapsed), ms - 1u);
    };
    for (;;) {
        DeliverQueued(stampOf);
        const double left = end - emscripten_get_now();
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
    for (;;) {
        if (DeliverQueued([now](double) { return now; })) return now;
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
    return clock_ == WebClock::Virtual && headless_.QuitRequested(now);
}

void WebHost::FrameEnded(std::uint64_t frame) {
    if (clock_ == WebClock::Virtual) headless_.FrameEnded(frame);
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

void WebHost::QueueButton(double at, std::uint16_t button, bool down) {
    const auto bit = static_cast<std::uint16_t>(1u << button);
    // A release seen on the window belongs to the game only when the press was the canvas's.
    if (!down && (buttonsDown_ & bit) == 0) return;
    buttonsDown_ = static_cast<std::uint16_t>(down ? (buttonsDown_ | bit) : (buttonsDown_ & ~bit));
    queue_.push_back({at, {0, down ? EventKind::Down : EventKind::Up, button, 0}});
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
