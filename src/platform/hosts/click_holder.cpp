// SPDX-License-Identifier: MIT
#include "platform/hosts/click_holder.hpp"

namespace platform {

void ClickHolder::Arrive(ButtonChange change) {
    // Everything after a held release waits behind it: a press overtaking it would reach the driver while
    // the driver still has the button down, and the clicks would merge into one.
    waiting_.push_back(change);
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
