// SPDX-License-Identifier: MIT
#pragma once
// The one narrow interface every backend (window, headless, browser) implements.
// The game never talks to a host directly: the graphics, console and mouse
// services of this folder do.

#include <cstdint>
#include <string>

#include "platform/adapter.hpp"
#include "platform/painter/framebuffer.hpp"
#include "platform/painter/screen_changes.hpp"

namespace platform {

// A backend: the display, game time and input of one kind of machine.
class Host {
public:
    virtual ~Host() = default;
    // Opens the display for the adapter; false when there is none (InitGraph then fails).
    virtual bool Open(Adapter adapter) = 0;
    // Closes the display (text mode again); harmless when not open.
    virtual void Close() = 0;
    // Shows the framebuffer as drawn so far; change says what differs from the last present (its box and
    // tiles only while someone asks for them: WantScreenChanges). The caller forgets the changes once the host
    // has them.
    virtual void Present(const Framebuffer& screen, const ScreenChange& change) = 0;
    // Lets ms of game time pass from game time start, delivering the events due in [start, start + ms).
    virtual void Pause(std::uint64_t start, std::uint16_t ms) = 0;
    // Idles until input arrives or a quit is asked; returns the game time after the wait.
    virtual std::uint64_t WaitForInput(std::uint64_t now) = 0;
    // Moves the OS pointer to match the driver's new position.
    virtual void WarpPointer(std::uint16_t x, std::uint16_t y) = 0;
    // True once a quit is asked: window closed, a scripted quit due by game time now, end of a headless run.
    virtual bool QuitRequested(std::uint64_t now) = 0;
    // Called after every frame with its number; the headless host decides its end here.
    virtual void FrameEnded(std::uint64_t frame) { (void)frame; }
    // The run has ended with code and every output is complete: a host that plays a recording in real time
    // keeps its last picture until the viewer's key, click or close; the others return at once.
    virtual void RunEnded(int code) { (void)code; }
    // Where the game just played stands in the tables, after its report (empty: nowhere); a window shows it
    // in its title, beside the picture, never on it.
    virtual void StandingSaid(const std::string& text) { (void)text; }
    // Wall-clock time of day in milliseconds, for seeding: the system clock, the same for every real host.
    virtual std::uint64_t TimeOfDayMs() const;
};

// The host in use; set once by main before anything else starts.
void SetHost(Host* host);
// The host set; there must be one.
Host& CurrentHost();
// Whether a host is set (unit tests run the services without one).
bool HasHost();

}  // namespace platform
