// SPDX-License-Identifier: MIT
#pragma once
// A recording's playback as its viewer drives it: pausing, the speed, seeks in game time, and the text that
// says where the playback stands. Nothing of a window or a page, so that every host that plays a recording
// works its keys the same way.

#include <cstdint>
#include <string>

#include "platform/event_list.hpp"

namespace platform {

// What the viewer can ask of a playback; each host maps its own keys onto these.
enum class PlaybackKey : std::uint8_t {
    PauseResume,  // Space
    Faster,       // +
    Slower,       // -
    Forward,      // Right: 10 s on
    Back,         // Left: 10 s back
    FarForward,   // PgUp: 60 s on
    FarBack,      // PgDn: 60 s back
    Start,        // Home: the start
    TakeOver,     // T: the game goes on live from the frame on the screen
};

// What a key asks of the host.
struct PlaybackAction {
    enum class Kind : std::uint8_t { Nothing, Paused, Resumed, SpeedChanged, Seek };
    Kind What = Kind::Nothing;
    std::uint64_t Target = 0;  // for Seek: the game time to go to, within the recording
    friend bool operator==(const PlaybackAction&, const PlaybackAction&) = default;
};

class PlaybackControl {
public:
    // The speed is 2^step times the game's own: 1/4x to 16x.
    static constexpr int SlowestStep = -2;
    static constexpr int FastestStep = 4;
    // How far the arrows and the page keys seek, in milliseconds of game time.
    static constexpr std::uint64_t NearSeekMs = 10'000;
    static constexpr std::uint64_t FarSeekMs = 60'000;

    // A playback of lengthMs of game time, at 1x, running.
    explicit PlaybackControl(std::uint64_t lengthMs = 0) : length_(lengthMs) {}

    // A recording's length: the game time of its last event (a recording that ended by a quit ends with it).
    static std::uint64_t LengthOf(const EventList& events);

    // Whether a key held down acts again at each repeat: the seeks do (an arrow held seeks on and on);
    // the pause and the speed keys act once a press.
    static bool RepeatsWhileHeld(PlaybackKey key) {
        return key != PlaybackKey::PauseResume && key != PlaybackKey::Faster && key != PlaybackKey::Slower &&
               key != PlaybackKey::TakeOver;
    }

    // What key does when the playback stands at game time position; pausing and the speed change here. A
    // take-over is the engine's own (PlayEngine::PlaybackKeyPressed): here it does nothing.
    PlaybackAction Press(PlaybackKey key, std::uint64_t position);

    bool Paused() const { return paused_; }
    // The Pause key of a host that has one: the same pause as PauseResume.
    void TogglePause() { paused_ = !paused_; }
    int SpeedStep() const { return step_; }
    std::uint64_t Length() const { return length_; }

    // The real time a span of game time takes at the speed, in the span's own unit.
    std::uint64_t RealSpan(std::uint64_t game) const;
    // The game time a span of real time brings at the speed, in the span's own unit.
    std::uint64_t GameSpan(std::uint64_t real) const;

    // "prehravani 1:23 / 4:56, 2x" at game time position; "..., pauza" while paused.
    std::string Title(std::uint64_t position) const;
    // Whole seconds of ms as m:ss, or h:mm:ss from an hour on.
    static std::string ClockText(std::uint64_t ms);
    // "1x", "16x", "1/2x", "1/4x".
    static std::string SpeedText(int step);

private:
    std::uint64_t length_;
    int step_ = 0;
    bool paused_ = false;
};

}  // namespace platform
