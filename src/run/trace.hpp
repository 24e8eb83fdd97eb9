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
// Last of all.
std::string ExitRecord(int code);

}  // namespace run
