// SPDX-License-Identifier: MIT
#pragma once
// The moment a playback becomes a live game: the player takes over a recording as it plays, or a game left
// unfinished is continued. The host's engine says so at a frame's end; the run's tools (the kept recording)
// hear of it here.

#include <cstdint>
#include <functional>

#include "platform/event_list.hpp"

namespace platform {

// Why a playback went live.
enum class LiveReason : std::uint8_t {
    TakenOver,  // the viewer took the game over (the key T)
    Resumed,    // an unfinished game was played unseen to where it had stopped, and goes on
};

// A playback gone live: the frame whose end the live play starts from, its game time, and every event of the
// recording the game was given up to there (the live input follows them).
struct GoneLive {
    LiveReason Why = LiveReason::TakenOver;
    std::uint64_t Frame = 0;
    std::uint64_t Time = 0;
    EventList Played;
};

// Sees the moment a playback goes live (the run's outputs); an empty function stops it.
void SetLiveObserver(std::function<void(const GoneLive&)> observer);
// Hosts report it here, once a run.
void NoteGoneLive(const GoneLive& note);

}  // namespace platform
