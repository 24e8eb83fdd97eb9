// SPDX-License-Identifier: MIT
#include "platform/live_play.hpp"

#include <utility>

namespace platform {

namespace {
// The single observer: setting one replaces the last, and a note that arrives while it is empty is
// dropped, not kept.
std::function<void(const GoneLive&)> liveObserver;
}  // namespace

void SetLiveObserver(std::function<void(const GoneLive&)> observer) {
    liveObserver = std::move(observer);
}

void NoteGoneLive(const GoneLive& note) {
    if (liveObserver) liveObserver(note);
}

}  // namespace platform
