// SPDX-License-Identifier: MIT
#include "platform/hosts/host_headless.hpp"

#include <algorithm>

#include "platform/crt.hpp"

namespace platform {

HeadlessHost::HeadlessHost(EventList events, bool framesGiven)
    : feed_(std::move(events)), framesGiven_(framesGiven) {}

bool HeadlessHost::Open(Adapter) {
    return true;
}

void HeadlessHost::Pause(std::uint64_t start, std::uint16_t ms) {
    feed_.DeliverDue(start + ms);
}

std::uint64_t HeadlessHost::WaitForInput(std::uint64_t now) {
    if (feed_.Empty()) {
        // Nothing more will ever arrive: stop waiting.
        finished_ = true;
        return now;
    }
    const std::uint64_t due = std::max(now, feed_.Next().Time);
    // Game time jumps to the next event; everything stamped up to then arrives together.
    while (!feed_.Empty() && feed_.Next().Time <= due) feed_.DeliverNext();
    return due;
}

bool HeadlessHost::QuitRequested(std::uint64_t now) {
    return finished_ || feed_.QuitDue(now);
}

void HeadlessHost::FrameEnded(std::uint64_t) {
    // The script's last keys must still be acted on: end only once they have been read.
    // A scripted quit still to come is an event too: the game runs on until it is due.
    if (!framesGiven_ && feed_.Empty() && KeystrokesWaiting() == 0) finished_ = true;
}

}  // namespace platform
