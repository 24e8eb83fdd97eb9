// SPDX-License-Identifier: MIT
#pragma once
// Watches a game frame by frame and stops the process at the first broken invariant of its rules.

#include <cstdint>
#include <string>

#include "game/observer.hpp"

namespace fuzz {

class InvariantObserver : public game::Observer {
public:
    // maxFrames: the frame cap the run was given; a frame past it is itself a fault.
    explicit InvariantObserver(std::uint64_t maxFrames) : maxFrames_(maxFrames) {}

    // Notes the play field, which must never change afterwards.
    void OnStart(const game::Hra& hra) override;
    // Checks the list caps, the field, the counters and the clamped pointer.
    void OnFrame(const game::Hra& hra, std::uint64_t frame) override;
    // Notes that the report was drawn.
    void OnReport(const game::Hra& hra) override;
    // Nothing is left to check once the report has been drawn.
    void OnReportDone(const game::Hra&) override {}

    // The frames seen so far.
    std::uint64_t Frames() const { return frames_; }
    // True once the report has been drawn.
    bool Reported() const { return reported_; }
    // True once a counter has gone down, which only a 16-bit wrap can do.
    bool CounterWrapped() const { return wrapped_; }

private:
    std::uint64_t maxFrames_;
    std::uint64_t frames_ = 0;
    bool started_ = false;
    bool reported_ = false;
    bool wrapped_ = false;
    std::int16_t fieldTop_ = 0, fieldBottom_ = 0, seaTop_ = 0, heliMinY_ = 0, heliMaxY_ = 0;
    std::int16_t hits_ = 0, enemies_ = 0, shots_ = 0;
};

// Prints the fault with the frame it was found in and aborts, so that the fuzzer keeps the input.
[[noreturn]] void Broken(const std::string& what, std::uint64_t frame);

}  // namespace fuzz
