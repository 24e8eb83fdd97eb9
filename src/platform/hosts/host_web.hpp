// SPDX-License-Identifier: MIT
#pragma once
// The browser page (Emscripten): the framebuffer on the page's canvas, the page's mouse and keys as the PC's.

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "platform/host.hpp"
#include "platform/hosts/host_headless.hpp"
#include "platform/hosts/play_engine.hpp"

namespace platform {

// The clock a game in the page runs on.
enum class WebClock {
    Real,     // a player: real pauses, input from the page's mouse and keyboard
    Virtual,  // a scripted game, exactly as headless, drawn to the canvas as it goes
    Playback,  // a recording played back in real time, paused, sped up and sought by the viewer
};

// The page's host. On the real clock and in a playback its game time is the play engine's, on the page's
// clock; on the virtual clock it is the headless machine's.
class WebHost : public Host {
public:
    // events and framesGiven are the headless machine's on the virtual clock; in a playback events are the
    // recording's. clockRate (test-only, 1 to 64) runs the real clock's game time that many times faster.
    WebHost(WebClock clock, EventList events, bool framesGiven, int clockRate = 1);
    ~WebHost() override;

    bool Open(Adapter adapter) override;
    void Close() override;
    void Present(const Framebuffer& screen, const ScreenChange& change) override;
    void Pause(std::uint64_t start, std::uint16_t ms) override;
    std::uint64_t WaitForInput(std::uint64_t now) override;
    void WarpPointer(std::uint16_t x, std::uint16_t y) override;
    bool QuitRequested(std::uint64_t now) override;
    void FrameEnded(std::uint64_t frame) override;
    // A playback tells the page its end (done, the exit code, the whole trace), then keeps its last picture
    // until a key or a click on the picture.
    void RunEnded(int code) override;
    // The viewer's key or click while a playback's last picture is held.
    void Dismiss() { engine_.Dismiss(); }
    // A game left unfinished: the playback runs unseen to game time target, and the game goes on live.
    void ResumeAt(std::uint64_t target) { engine_.ResumeAt(target); }

    // Input from the page's event handlers, queued until the game's next delivery point.
    // at is the page's clock (emscripten_get_now) when the event arrived.
    void QueuePointer(double at, double clientX, double clientY);
    void QueueMotion(double at, double dx, double dy);
    // held: the release waits until a frame has seen the press (always for the page's touch buttons, for the
    // mouse when the player asks for it).
    void QueueButton(double at, std::uint16_t button, bool down, bool held);
    void QueueKey(double at, EventKind kind, std::uint8_t code);
    // A mouse button pressed on the canvas: asks for the pointer lock with a click that is the machine's, or
    // gives the game the press.
    void MousePressed(double at, double clientX, double clientY, std::uint16_t button);
    // The pointer lock came or went: relative motion (capture) or the pointer's own position.
    void SetCaptured(bool captured);
    bool Captured() const { return captured_; }
    // True when the mouse's clicks are held for a frame (the page's setting, read at each press).
    bool HoldsMouseClicks() const { return holdMouseClicks_; }

    // The host that takes the page's input now, if any: the touch controls reach the game through it.
    static WebHost* Listening();
    // The host that plays a recording now, if any: the page's slider and keys drive it.
    static WebHost* Playing();
    // A playback key from the page; a repeat is a key held down, which only the seeks follow.
    void PlaybackKeyPressed(PlaybackKey key, bool repeat);
    // The page's slider: a seek to game time target, kept to the recording.
    void SeekTo(std::uint64_t target);

private:
    struct Pending {
        double At;  // page clock
        InputEvent Event;
        bool Held = false;  // a button change that goes through the click holder
    };
    // Delivers the queued events that arrived before before, each stamped by stampOf(arrival); true when any
    // reached the game.
    template <typename StampOf>
    bool DeliverQueued(StampOf stampOf, double before);
    // Drops the keys and presses that came in while the clock stood still (from from on) and moves what is
    // kept to back, when the clock went on.
    void DropInputSince(double from, double back);
    // Paints what was presented since the last flush onto the canvas.
    void Flush();
    // On the virtual clock: lets the page breathe (paint, timers) now and then.
    void MaybeYield();
    void Listen(bool on);

    // The engine's clock: the page's clock (emscripten_get_now), asleep through Asyncify while the page's
    // handlers queue its events.
    std::uint64_t Now();
    void Pump();
    // The engine's hooks: the page away (when the player wants the game to wait then), the playback's
    // position and the landing of its seeks on the canvas.
    std::optional<std::uint64_t> HeldSince();
    void HoldBegan();
    void HoldEnded(std::uint64_t since, std::uint64_t back);
    bool Tick(std::uint64_t stamp);
    void ShowPlayback(bool now);
    void Landed();
    void WentLive();

    // The engine's side of the host, a class of its own: the host is then no class of two bases, whose
    // run-time type support would be part of the page's download.
    class Driver final : public PlayHooks {
    public:
        explicit Driver(WebHost& host) : host_(host) {}
        std::uint64_t Now() override { return host_.Now(); }
        // Asleep, the page's events queued meanwhile; these two are where the page's program sleeps.
        bool WaitUntil(std::uint64_t deadline) override;
        void Pump() override { host_.Pump(); }
        std::optional<std::uint64_t> HeldSince() override { return host_.HeldSince(); }
        void HoldBegan() override { host_.HoldBegan(); }
        void HoldEnded(std::uint64_t since, std::uint64_t back) override { host_.HoldEnded(since, back); }
        bool Tick(std::uint64_t stamp) override { return host_.Tick(stamp); }
        void ShowPlayback(bool now) override { host_.ShowPlayback(now); }
        void Landed() override { host_.Landed(); }
        void WentLive() override { host_.WentLive(); }
        void LookWhileSeeking() override;

    private:
        WebHost& host_;
    };

    WebClock clock_;
    HeadlessHost headless_;
    Driver driver_{*this};
    PlayEngine engine_;
    bool open_ = false;
    int width_ = 640;
    int height_ = 480;
    DirtyRect pending_;
    std::deque<Pending> queue_;
    bool captured_ = false;
    // The driver's pointer as relative motion moves it, in framebuffer pixels.
    double pointerX_ = 0;
    double pointerY_ = 0;
    std::uint16_t buttonsDown_ = 0;
    // Buttons whose press asked for the pointer lock: their release is the machine's too.
    std::uint16_t swallowedButtons_ = 0;
    // Buttons whose press went through the click holder: their release goes the same way.
    std::uint16_t heldButtons_ = 0;
    bool holdMouseClicks_ = false;
    double lastYield_ = 0;
    double lastShown_ = -1e9;
};

// Hands one trace record (a JSON object, no newline) to the page, which shows the trace as it grows.
void PublishToPage(std::string_view record);
// The picture the canvas shows now: what was last presented.
const Framebuffer& CanvasPicture();

}  // namespace platform
