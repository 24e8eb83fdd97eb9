// SPDX-License-Identifier: MIT
#pragma once
// The wall clock: what time of day it is, in the world and on the player's calendar.

#include <cstdint>
#include <ctime>

namespace sys {

// The time of day: milliseconds since 1970-01-01 00:00 UTC, by the system's clock.
std::uint64_t TimeOfDayMs();

// when on the player's calendar, in the player's time zone; false when the system cannot say.
bool LocalTime(std::time_t when, std::tm& local);

}  // namespace sys
