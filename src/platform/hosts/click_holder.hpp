// SPDX-License-Identifier: MIT
#pragma once
// Quick clicks made to count: the game looks at the buttons once a frame, so a press and its release
// within one frame would leave no mark. The holder keeps such a release (and what comes after it) back
// until the frame in which the press was delivered has ended, so that the next frame's start sees it.
// Quick clicks wait their turn, a frame each, up to ten presses of a button waiting: the most bombs or shots
// the game keeps in the air, so that a burst of taps never launches long after the fingers stopped.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace platform {

// A button going down or up; Button is the driver's number (0 left, 1 right, 2 middle).
struct ButtonChange {
    std::uint16_t Button = 0;
    bool Down = false;
    friend bool operator==(const ButtonChange&, const ButtonChange&) = default;
};

// The button changes of the player in arrival order, given out as soon as each may be delivered.
class ClickHolder {
public:
    // The most presses of one button that wait at once; a press beyond them is dropped, and so is its release.
    static constexpr std::size_t MaxWaitingPresses = 10;

    // Takes a change as it arrives, which Next gives out, at once or later; false when it is dropped.
    bool Arrive(ButtonChange change);
    // The next change to deliver now that framesEnded frames have ended, or nothing while the first waiting
    // one is the release of a press delivered since the last frame ended. The caller delivers it at once.
    std::optional<ButtonChange> Next(std::uint64_t framesEnded);
    // The next waiting change whatever the frames, for a wait in which no frame runs; nothing when none waits.
    std::optional<ButtonChange> NextAnyway(std::uint64_t framesEnded);
    // True when nothing waits.
    bool Empty() const { return waiting_.empty(); }

private:
    // Removes the first waiting change and notes a press's frame.
    ButtonChange Take(std::uint64_t framesEnded);

    std::deque<ButtonChange> waiting_;
    // For each button, the count of ended frames when its press was delivered; nothing while it is up.
    std::array<std::optional<std::uint64_t>, 3> pressedAt_{};
    // For each button, whether its last press was dropped, so that its release is dropped too.
    std::array<bool, 3> dropped_{};
};

}  // namespace platform
