// SPDX-License-Identifier: MIT
#pragma once
// The presents: what changed on the screen is found once, against one copy of the screen as last presented,
// and handed to the host and to every watcher (the clips of a run, say), without the services knowing who
// watches. Nothing is compared while nobody asks for the changes, and a build in which nobody ever asks (the
// page) carries no comparison at all.

#include <cstdint>

#include "platform/host.hpp"
#include "platform/painter/framebuffer.hpp"
#include "platform/painter/screen_changes.hpp"

namespace platform {

// Sees each present after the host has shown it.
class PresentWatcher {
public:
    virtual ~PresentWatcher() = default;
    // screen as shown; change says what differs from the last present (its box and tiles while someone asks
    // for them); time is the game time at which the screen is shown.
    virtual void OnPresent(const Framebuffer& screen, const ScreenChange& change, std::uint64_t time) = 0;
};

// Adds watcher after those that see the presents already; the caller keeps it alive until it is removed.
void AddPresentWatcher(PresentWatcher* watcher);
// watcher sees no more presents; harmless when it did not watch.
void RemovePresentWatcher(PresentWatcher* watcher);

// From now on the box and the tiles of what differs are found at every present (the window host asks, and
// each clip); every ask is given back with StopWantingScreenChanges.
void WantScreenChanges();
// Gives one ask back; once none is left, nothing is compared.
void StopWantingScreenChanges();

// Shows screen on host and hands the same change, with the game time, to every watcher in the order they
// were added; the screen's dirty box is then cleared. The box is never empty here.
void PresentScreen(Host& host, Framebuffer& screen, std::uint64_t time);
// The screen starts again (a machine reset): what was presented is no more.
void ForgetPresentedScreen();

}  // namespace platform
