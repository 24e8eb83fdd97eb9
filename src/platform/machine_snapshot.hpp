// SPDX-License-Identifier: MIT
#pragma once
// The whole machine at a frame's end, kept so that a playback can go back to that frame without running
// the game again from its start: the services' state (the screen and the drawing settings, the console,
// the random numbers, the mouse driver) and the rules' state, which the program's keeper copies, since the
// services never name the rules.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/crt.hpp"
#include "platform/graph.hpp"
#include "platform/mouse_driver.hpp"

#ifndef VRTULNIK_MACHINE_SNAPSHOTS
#define VRTULNIK_MACHINE_SNAPSHOTS 1
#endif

namespace platform {

// Whether this build's playbacks keep snapshots for their seeks (the page's does not, for its size).
inline constexpr bool MachineSnapshotsBuilt = VRTULNIK_MACHINE_SNAPSHOTS != 0;

// The rules' part of a snapshot, made and read by the keeper the program sets.
class RulesState {
public:
    virtual ~RulesState() = default;
    // About how many bytes of memory the copy holds.
    virtual std::size_t Bytes() const = 0;
};

// How the rules' state is copied: Keep copies it now, Restore puts a copy back.
struct RulesKeeper {
    std::function<std::unique_ptr<RulesState>()> Keep;
    std::function<void(const RulesState&)> Restore;
};

// Sets the keeper of the rules' state; without one (an empty keeper) no snapshot is made.
void SetRulesKeeper(RulesKeeper keeper);
// True when a keeper is set, so that a snapshot holds the whole machine.
bool CanKeepMachine();

// The machine as it stood at the end of frame Frame, game time Time.
struct MachineSnapshot {
    std::uint64_t Frame = 0;
    std::uint64_t Time = 0;
    GraphSnapshot Graph;
    CrtSnapshot Crt;
    std::uint64_t Random = 0;
    MouseDriverSnapshot Mouse;
    std::unique_ptr<RulesState> Rules;

    // About how many bytes of memory the snapshot holds.
    std::size_t Bytes() const;
};

// The machine now, at the end of frame frame; only when CanKeepMachine().
MachineSnapshot KeepMachine(std::uint64_t frame);
// Puts the machine back as kept: every service and the rules; the seed in use, the frame limit, a quit
// asked, the console's output and the host stay as they are. The game then goes on from the frame's end.
void RestoreMachine(const MachineSnapshot& kept);

}  // namespace platform
