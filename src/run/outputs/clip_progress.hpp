// SPDX-License-Identifier: MIT
#pragma once
// The progress of a long clip on a terminal: one line on standard error, rewritten in place a few times a
// second, that says how far the game has come and how large the file is, and is erased when the clip ends.

#include <chrono>
#include <cstdint>
#include <string>

namespace run {

// How far a clip has come, as a line to show.
struct ClipStanding {
    std::uint64_t GameTime = 0;  // milliseconds of game so far
    std::uint64_t Length = 0;    // a playback's whole game time in milliseconds; 0 for a live game
    std::uint64_t Bytes = 0;     // the file so far
};

// "NAME: 42 % of 3:20 of game, 12.3 MiB" for a playback, "NAME: 1:23 of game, 12.3 MiB" for a live game.
std::string ClipProgressLine(const std::string& name, const ClipStanding& standing);

// Shows the progress of the clip named name while it is written.
class ClipProgress {
public:
    // Shows nothing unless standard error is a terminal.
    explicit ClipProgress(std::string name);
    // Erases the line if one is shown.
    ~ClipProgress();
    ClipProgress(const ClipProgress&) = delete;
    ClipProgress& operator=(const ClipProgress&) = delete;

    // The clip stands there now: shown once the clip has taken half a second, then at most four times a
    // second.
    void Update(const ClipStanding& standing);
    // Erases the line, so that the next one the program writes starts on a clean line.
    void Erase();

private:
    using Clock = std::chrono::steady_clock;
    std::string name_;
    bool terminal_ = false;
    bool shown_ = false;
    Clock::time_point started_;
    Clock::time_point next_;
};

}  // namespace run
