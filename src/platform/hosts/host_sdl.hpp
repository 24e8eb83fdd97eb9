// SPDX-License-Identifier: MIT
#pragma once
// The desktop window (SDL2): a sharp 4:3 picture, the OS pointer as the driver's pointer (or a captured
// pointer moving the driver's own), the window's own keys for fullscreen, screenshots and pausing, and a
// game clock that stands still while the player is away.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.hpp"
#include "platform/hosts/host_sdl_gamepad.hpp"
#include "platform/hosts/play_engine.hpp"
#include "platform/hosts/present_rects.hpp"
#include "platform/hosts/status_overlay.hpp"
#include "platform/hosts/window_geometry.hpp"
#include "platform/hosts/window_module.hpp"

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;
union SDL_Event;
struct SDL_KeyboardEvent;
struct SDL_MouseButtonEvent;

namespace platform {

// How the OS pointer drives the mouse driver.
enum class PointerMode : std::uint8_t {
    Absolute,  // the OS pointer is the driver's pointer, hidden over the window and warped by SetMousePos
    Capture,   // the pointer is captured and its relative motion moves the driver's own position
};


// The desktop's host; its operations are those of Host. Its game time is the play engine's, on SDL's event
// queue as the engine's clock.
class SdlHost : public Host, private PlayHooks {
public:
    // Nothing is opened before Open.
    explicit SdlHost(WindowSettings settings);
    // Closes the window if it is still open.
    ~SdlHost() override;

    bool Open(Adapter adapter) override;
    void Close() override;
    void Present(const Framebuffer& screen, const ScreenChange& change) override;
    void Pause(std::uint64_t start, std::uint16_t ms) override;
    std::uint64_t WaitForInput(std::uint64_t now) override;
    void WarpPointer(std::uint16_t x, std::uint16_t y) override;
    bool QuitRequested(std::uint64_t now) override;
    void FrameEnded(std::uint64_t frame) override;
    // A playback's window stays with its last picture until a key, a click or a close; then it closes.
    void RunEnded(int code) override;
    // The title says it after the name, and after the status when there is one.
    void StandingSaid(const std::string& text) override;

private:
    using Clock = std::chrono::steady_clock;

    // Handles one OS event; true when it reached the game as input.
    bool Handle(const SDL_Event& event, std::uint64_t stamp);
    // A key: the machine's own, a control or extended key for the game, or nothing (text comes separately).
    bool HandleKeyDown(const SDL_KeyboardEvent& key, std::uint64_t stamp);
    // A button: the game's, or the click that takes a released capture back.
    bool HandleButton(const SDL_MouseButtonEvent& button, std::uint64_t stamp);
    // Pointer motion: absolute (a warp's own echo left out) or relative while captured.
    bool HandleMotion(const SDL_Event& event, std::uint64_t stamp);
    // True when the machine's own keys (fullscreen, screenshot, pause, a playback's keys) took the key.
    bool MachineKey(const SDL_KeyboardEvent& key);
    // A playback's key (pause, speed, seeks); false for any other key.
    bool PlaybackKeyDown(const SDL_KeyboardEvent& key);
    // True while the game's clock stands: the Pause key, or the player away from a window that had the
    // focus; in a playback, the viewer's pause.
    bool Held() const;
    // The live game's part of Held.
    bool LiveHeld() const;
    // The Pause key: holds the clock, or lets it run on.
    void TogglePause();

    // The engine's clock: the steady clock, SDL's event queue.
    std::uint64_t Now() override;
    bool WaitUntil(std::uint64_t deadline) override;
    void Pump() override;
    // The engine's hooks.
    bool Quitting() override;
    bool Closed() override;
    void LastPictureHeld(bool began) override;
    std::optional<std::uint64_t> HeldSince() override;
    void HoldBegan() override;
    void HoldEnded(std::uint64_t since, std::uint64_t back) override;
    bool Tick(std::uint64_t stamp) override;
    void ShowPlayback(bool now) override;
    void Landed() override;
    void WentLive() override;
    void LookWhileSeeking() override;
    void SeekBackRefused() override;
    void PauseTimed(std::uint16_t ms, std::uint64_t begin, std::uint64_t end) override;

    // Tells the settings' keeper what the player has changed, if anyone keeps them.
    void TellSettings();
    // After a resize: a whole scale the player chose is a setting.
    void NoteScale();
    // Puts the title back once the screenshot's note has been shown long enough.
    void ExpireNote();
    // Once the new window is framed: moves it where all of it and its title bar are on the desktop.
    void Place();
    // Moves the driver to the framebuffer pixel under window point (x, y); true when it moved.
    bool DeliverPointer(int windowX, int windowY, std::uint64_t stamp);
    // The window, the pointer and SDL's video given back to a display that is still there.
    void GiveBack();
    // The window's size in points and in output pixels, with the screen it shows.
    WindowShape Shape() const;
    // Desktop fullscreen on or off; leaving it gives a captured pointer back.
    void ToggleFullscreen();
    // Relative motion on, the pointer hidden and kept in the window.
    void TakeCapture();
    // The desktop's pointer back, free and visible.
    void ReleaseCapture();
    // The game's name and, where it matters, a screenshot just saved, the pause, how the pointer is held or
    // that a recording plays.
    void UpdateTitle();
    // What the title and the overlay say now.
    WindowStatus Status() const;
    // True where the overlay is shown: in fullscreen, or always with --osd.
    bool OverlayWanted() const;
    // Copies framebuffer rectangle r of screen, just painted, into shown_.
    void KeepShown(const Framebuffer& screen, const PixelRect& r);
    // The overlay over the picture as the status and the window now have it: drawn, changed or taken away.
    void UpdateOverlay();
    // Paints the overlay into the window's pixels (it lies within target's), not yet sent to the screen.
    void PaintOverlayInto(SDL_Surface* target);
    // Saves the screen through the settings' writer and names the file on the console.
    void TakeScreenshot();
    // Shows the whole framebuffer again, bars and all (a new window size, an exposed window).
    void Redraw();
    // The window's surface, taken afresh when the window has changed size; false when there is none.
    bool TakeSurface();
    // The window and SDL given back for good.
    void CloseWindow();

    WindowSettings settings_;
    // Pauses, waits, holds, held clicks and a recording's playback.
    PlayEngine engine_;
    bool playing_ = false;
    bool toldNoRestart_ = false;
    PointerMode mode_ = PointerMode::Absolute;
    bool captured_ = false;
    // The capture is first taken when the window first gets the focus; later only by a click.
    bool captureOnFocus_ = true;
    // Buttons whose press took the capture: their release is not the game's either.
    std::uint8_t swallowedButtons_ = 0;
    // Buttons whose press went to the game (or waits for it): only their release is the game's.
    std::uint8_t gameButtons_ = 0;
    MotionScaler motion_;
    // The focus as SDL last told it; the clock is held for an absence only once the window has had it.
    bool focused_ = false;
    bool hadFocus_ = false;
    bool minimised_ = false;
    bool pauseKey_ = false;  // the Pause key holds the clock until it is pressed again
    // The scale to keep as the setting (the one asked for until the player resizes to a whole one), and the
    // whole scale the window last had.
    int scaleSetting_ = 0;
    int wholeScale_ = 0;
    // The desktop's usable area, and until when the new window's place waits for its frame (nothing once placed).
    PixelRect usable_;
    std::optional<Clock::time_point> placeBy_;
    // What the title says after a screenshot, until when.
    std::string note_;
    std::optional<Clock::time_point> noteUntil_;
    std::string shownTitle_;
    // Where the game just played stands in the tables, once its report is drawn; empty for nowhere.
    std::string standing_;
    // Open found no display: the player is told what to do when the window is given up.
    bool noDisplay_ = false;
    // Where our last warp put the OS pointer, and when: its own motion event is not a move of the player's.
    std::optional<PixelPoint> warpEcho_;
    std::uint32_t warpTicks_ = 0;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // the window's own pixels, owned by the window
    SDL_Surface* canvas_ = nullptr;   // 32-bit pixels to draw in when the window's are not
    int surfaceW_ = 0;
    int surfaceH_ = 0;
    std::array<std::uint32_t, 16> palette_{};
    // The window does not show the screen as last presented (a present it skipped, a redraw of drawing not
    // yet presented): the next present draws all of it.
    bool behind_ = true;
    // The framebuffer as the window shows it: what a redraw paints while a playback's last picture is held
    // (the game's tear-down has erased its figures from the framebuffer since), and what lies under the
    // overlay.
    Framebuffer shown_;
    // The overlay's text and where it is drawn now (output pixels; empty when it is not).
    std::string overlayText_;
    OverlayLayout overlay_;
    // The run is over and its last picture has been held: the next close is the window's end.
    bool endHeld_ = false;
    PictureScaler scaler_;
    std::vector<SDL_Rect> sent_;
    int width_ = 640;
    int height_ = 480;
    bool quit_ = false;
    bool videoStarted_ = false;
    // Game controllers (host_sdl_gamepad): their sticks and buttons reach the game as the mouse and the keys.
    Gamepad gamepad_;
};

}  // namespace platform
