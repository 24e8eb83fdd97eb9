// SPDX-License-Identifier: MIT
#include "platform/hosts/playback_control.hpp"

#include <algorithm>

#include "texts/catalogue.hpp"

namespace platform {

std::uint64_t PlaybackControl::LengthOf(const EventList& events) {
    // Times in a script never go back, so the last event is the latest.
    return events.empty() ? 0 : events.back().Time;
}

PlaybackAction PlaybackControl::Press(PlaybackKey key, std::uint64_t position) {
    using Kind = PlaybackAction::Kind;
    const auto seek = [&](std::uint64_t target) {
        target = std::min(target, length_);
        return target == position ? PlaybackAction{} : PlaybackAction{Kind::Seek, target};
    };
    const auto back = [&](std::uint64_t by) { return seek(position > by ? position - by : 0); };
    switch (key) {
    case PlaybackKey::PauseResume:
        paused_ = !paused_;
        return {paused_ ? Kind::Paused : Kind::Resumed, 0};
    case PlaybackKey::Faster:
        if (step_ == FastestStep) return {};
        ++step_;
        return {Kind::SpeedChanged, 0};
    case PlaybackKey::Slower:
        if (step_ == SlowestStep) return {};
        --step_;
        return {Kind::SpeedChanged, 0};
    case PlaybackKey::Forward: return seek(position + NearSeekMs);
    case PlaybackKey::Back: return back(NearSeekMs);
    case PlaybackKey::FarForward: return seek(position + FarSeekMs);
    case PlaybackKey::FarBack: return back(FarSeekMs);
    case PlaybackKey::Start: return seek(0);
    case PlaybackKey::TakeOver: return {};
    }
    return {};
}

// Every step doubles or halves the real time of the same game time: the rules' frames all run, and only
// the wall clock between them changes.
std::uint64_t PlaybackControl::RealSpan(std::uint64_t game) const {
    return step_ >= 0 ? game >> step_ : game << -step_;
}

std::uint64_t PlaybackControl::GameSpan(std::uint64_t real) const {
    return step_ >= 0 ? real << step_ : real >> -step_;
}

std::string PlaybackControl::ClockText(std::uint64_t ms) {
    const std::uint64_t seconds = ms / 1000;
    const auto two = [](std::uint64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    if (seconds < 3600) return std::to_string(seconds / 60) + ":" + two(seconds % 60);
    return std::to_string(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
}

std::string PlaybackControl::SpeedText(int step) {
    if (step >= 0) return std::to_string(1 << step) + "x";
    return "1/" + std::to_string(1 << -step) + "x";
}

std::string PlaybackControl::Title(std::uint64_t position) const {
    // The position never shows past the end, even in the report's last wait.
    const std::string at = ClockText(std::min(position, length_)) + " / " + ClockText(length_);
    return texts::Format(texts::Tr("playback %s, %s"),
                         {at, paused_ ? std::string(texts::Tr("paused")) : SpeedText(step_)});
}

}  // namespace platform
