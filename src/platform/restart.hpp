// SPDX-License-Identifier: MIT
#pragma once
// Running the game again from its start in the same process, for a playback that seeks back, and the
// notices of a playback's seeks, for the run's tools (the trace says where a playback jumped).

#include <cstdint>
#include <functional>

namespace platform {

struct MachineSnapshot;

// Thrown by RequestRestart; main catches it, starts every module afresh and runs the game again on the
// same host, which then fast-forwards to where the viewer asked to be. With a snapshot, main puts the
// machine back as it was at that frame's end instead and goes on from there.
struct RestartRequest {
    const MachineSnapshot* From = nullptr;
};

// Unwinds the game to main, to be run again from its start, or from the snapshot from (which outlives the
// restore); only while no quit has been asked.
[[noreturn]] void RequestRestart(const MachineSnapshot* from = nullptr);
// Puts the machine's services back as a fresh process has them, keeping what the command line set (the
// adapter, the seed in use, the frame limit) and any quit a signal asked for; the game's own modules are
// started afresh by main.
void ResetMachineForRestart();

// A playback's seek: from where the viewer last saw the game to where the picture shows it again.
struct SeekNote {
    bool Landed = false;         // false: the seek begins, and nothing is shown until it lands
    std::uint64_t FromFrame = 0;  // the last frame that ended before the seek
    std::uint64_t FromTime = 0;   // the game time at which the seek was asked for
    std::uint64_t ToFrame = 0;    // once landed: the frame whose end the picture shows (0: the very start)
    std::uint64_t ToTime = 0;     // once landed: the game time at that frame's end
};

// Sees every seek's beginning and landing (the run's outputs); an empty function stops it.
void SetSeekObserver(std::function<void(const SeekNote&)> observer);
// Hosts report a seek here.
void NoteSeek(const SeekNote& note);

// Whether a seek back may run the game again; main forbids it while a recording is written, whose events
// must never go back in time.
void AllowRestart(bool allowed);
bool RestartAllowed();

}  // namespace platform
