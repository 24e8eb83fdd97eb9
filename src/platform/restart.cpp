// SPDX-License-Identifier: MIT
#include "platform/restart.hpp"

#include <utility>

#include "platform/crt.hpp"
#include "platform/graph.hpp"
#include "platform/mouse_driver.hpp"
#include "platform/quit.hpp"
#include "platform/random.hpp"

namespace platform {

namespace {
std::function<void(const SeekNote&)> seekObserver;
bool restartAllowed = true;
}  // namespace

void RequestRestart(const MachineSnapshot* from) {
    throw RestartRequest{from};
}

void ResetMachineForRestart() {
    const Adapter adapter = MachineAdapter();
    // A run seeded from the clock runs again with the seed it drew then, or it would be another game.
    const std::uint64_t seed = SeedInUse();
    ResetGraph();
    SetMachineAdapter(adapter);
    ResetCrt();
    ResetMouseDriver();
    // No frame of the new game has run yet; the frame limit and a signal's quit stay as they are.
    NoteFrameEnded(0);
    SetFixedSeed(seed);
}

void SetSeekObserver(std::function<void(const SeekNote&)> observer) {
    seekObserver = std::move(observer);
}

void NoteSeek(const SeekNote& note) {
    if (seekObserver) seekObserver(note);
}

void AllowRestart(bool allowed) {
    restartAllowed = allowed;
}

bool RestartAllowed() {
    return restartAllowed;
}

}  // namespace platform
