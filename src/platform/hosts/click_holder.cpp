// SPDX-License-Identifier: MIT
#include "platform/hosts/click_holder.hpp"

#include <algorithm>

namespace platform {

bool ClickHolder::Arrive(ButtonChange change) {
    if (change.Button < dropped_.size()) {
        bool& dropped = dropped_[change.Button];
        // A release whose press was dropped goes with it: the driver never sees a button go up that it had
        // not seen go down.
        if (!change.Down && dropped) {
            dropped = false;
            return false;
        }
        if (change.Down) {
            // Counted for each button: the game keeps ten bombs and ten shots in the air.
            const auto presses = std::count_if(waiting_.begin(), waiting_.end(), [&](const ButtonChange& c) {
                return c.Down && c.Button == change.Button;
            });
            dropped = static_cast<std::size_t>(presses) >= MaxWaitingPresses;
            if (dropped) return false;
        }
    }
    // Everything after a held release waits behind it: a press overtaking it would reach the driver while
    // the driver still has the button down, and the clicks would merge into one.
    waiting_.push_back(change);
    return true;
}

ButtonChange ClickHolder::Take(std::uint64_t framesEnded) {
    const ButtonChange change = waiting_.front();
    waiting_.pop_front();
    if (change.Button < pressedAt_.size()) {
        if (change.Down)
            pressedAt_[change.Button] = framesEnded;
        else
            pressedAt_[change.Button].reset();
    }
    return change;
}

std::optional<ButtonChange> ClickHolder::Next(std::uint64_t framesEnded) {
    if (waiting_.empty()) return std::nullopt;
    const ButtonChange& first = waiting_.front();
    // A press delivered while framesEnded frames had ended is seen by the start of frame framesEnded + 2,
    // which comes only after frame framesEnded + 1 has ended.
    if (!first.Down && first.Button < pressedAt_.size() && pressedAt_[first.Button] == framesEnded)
        return std::nullopt;
    return Take(framesEnded);
}

std::optional<ButtonChange> ClickHolder::NextAnyway(std::uint64_t framesEnded) {
    if (waiting_.empty()) return std::nullopt;
    return Take(framesEnded);
}

}  // namespace platform
