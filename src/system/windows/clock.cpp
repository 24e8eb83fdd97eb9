// SPDX-License-Identifier: MIT
#include "system/clock.hpp"

#include <windows.h>

#include <ctime>

namespace sys {

std::uint64_t TimeOfDayMs() {
    // The system's time in 100-nanosecond steps since 1601-01-01 UTC, moved to the Unix epoch.
    FILETIME now{};
    ::GetSystemTimePreciseAsFileTime(&now);
    const std::uint64_t ticks = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    constexpr std::uint64_t TicksFrom1601To1970 = 116444736000000000u;
    return ticks < TicksFrom1601To1970 ? 0 : (ticks - TicksFrom1601To1970) / 10000u;
}

bool LocalTime(std::time_t when, std::tm& local) {
    // The C library's reentrant form: a window's threads may ask for the time too.
    return ::localtime_s(&local, &when) == 0;
}

}  // namespace sys
