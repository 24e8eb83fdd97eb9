// SPDX-License-Identifier: MIT
#pragma once
// The browser page (Emscripten): the framebuffer on the page's canvas, the page's mouse and keys as the PC's.

#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/host.hpp"
#include "platform/hosts/host_headless.hpp"

namespace platform {

// The clock a game in the page runs on.
enum class WebClock {
    Real,     // a player: real pauses, input from the page's mouse and keyboard
    Virtual,  // a scripted game, exactly as headless, drawn to the canvas as it goes
};

class WebHost : public Host {
public:
    // events and framesGiven are the headless machine's, used only on the virtual clock.
    WebHost(WebClock clock, EventList events, bool framesGiven);
    ~WebHost() override;

    bool Open(Adapter adapter) override;
    void Close() override;
    void Present(const Framebuffer& screen, const DirtyRect& changed) override;
    void Pause(std::uint64_t start, std::uint16_t ms) override;
    std::uint64_t WaitForInput(std::uint64_t now) override;
    void WarpPointer(std::uint16_t x, std::uint16_t y) override;
    bool QuitRequested(std::uint64_t now) override;
    void FrameEnded(std::uint64_t frame) override;

    // Input from the page's event handlers, queued until the game's next delivery point.
    // at is the page's clock (emscripten_get_now) when the event arrived.
    void QueuePointer(double at, double clientX, double clientY);
    void QueueMotion(double at, double dx, double dy);
    void QueueButton(double at, std::uint16_t button, bool down);
    void QueueKey(double at, EventKind kind, std::uint8_t code);
    // The pointer lock came or went: relative motion (capture) or the pointer's own position.
    void SetCaptured(bool captured);
    bool Captured() const { return captured_; }

private:
    struct Pending {
        double At;  // page clock
        InputEvent Event;
    };
    // Delivers the queued events, each stamped by stampOf(arrival); true when any reached the game.
    template <typename StampOf>
    bool DeliverQueued(StampOf stampOf);
    // Paints what was presented since the last flush onto the canvas.
    void Flush();
    // On the virtual clock: lets the page breathe (paint, timers) now and then.
    void MaybeYield();
    void Listen(bool on);

    WebClock clock_;
    HeadlessHost headless_;
    bool open_ = false;
    int width_ = 640;
    int height_ = 480;
    DirtyRect pending_;
    std::vector<std::uint8_t> rgba_;
    std::deque<Pending> queue_;
    bool captured_ = false;
    // The driver's pointer as relative motion moves it, in framebuffer pixels.
    double pointerX_ = 0;
    double pointerY_ = 0;
    std::uint16_t buttonsDown_ = 0;
    double lastYield_ = 0;
};

// Hands one trace record (a JSON object, no newline) to the page, which shows the trace as it grows.
void PublishToPage(std::string_view record);
// The picture the canvas shows now: what was last presented.
const Framebuffer& CanvasPicture();

}  // namespace platform
