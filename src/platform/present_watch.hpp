// SPDX-License-Identifier: MIT
#pragma once
// A tap on what the player is shown: one watcher may see every present with the game time it is shown
// at, without the services knowing who watches (a clip of the run, say).

#include <cstdint>

#include "platform/painter/framebuffer.hpp"

namespace platform {

// Sees each present after the host has shown it.
class PresentWatcher {
public:
    virtual ~PresentWatcher() = default;
    // screen as shown; changed bounds what was drawn since the last present (never empty); time is the game
    // time at which the screen is shown.
    virtual void OnPresent(const Framebuffer& screen, const DirtyRect& changed, std::uint64_t time) = 0;
};

// Makes watcher the one that sees the presents from now on; nullptr for none. The caller keeps it alive
// while it is set.
void WatchPresents(PresentWatcher* watcher);
// The watcher set, or nullptr.
PresentWatcher* PresentWatcherInUse();

}  // namespace platform
