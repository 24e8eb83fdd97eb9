// SPDX-License-Identifier: MIT
#pragma once
// The trace records, one JSON object a line, keys in a fixed order.

#include <cstdint>
#include <string>

#include "platform/adapter.hpp"

namespace game {
struct Hra;
}

namespace run {

// After StartUp: the machine and the play field.
std::string StartRecord(const game::Hra& hra, platform::Adapter adapter, std::uint64_t seed);
// After every frame: the mouse words, the counters, every object and the screen's hash.
std::string FrameRecord(const game::Hra& hra, std::uint64_t frame, std::uint64_t time, const std::string& screen);
// When the report is drawn, before its wait.
std::string ReportRecord(const game::Hra& hra, const std::string& screen);
// Where a playback jumped: from the last frame shown before the seek (and the game time of the seek) to
// the frame whose end it shows (and that frame's time).
std::string SeekRecord(std::uint64_t fromFrame, std::uint64_t fromTime, std::uint64_t toFrame, std::uint64_t toTime);
// Last of all.
std::string ExitRecord(int code);

}  // namespace run
