// SPDX-License-Identifier: MIT
#include "system/clock.hpp"

#include <time.h>

namespace sys {

std::uint64_t TimeOfDayMs() {
    // The C library's clock, as std::chrono's system clock reads it, without the C++ library's error
    // reporting for a clock that cannot fail here (that alone brings the whole of printf into the page).
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

bool LocalTime(std::time_t when, std::tm& local) {
    // The reentrant form: a window's threads may ask for the time too.
    return ::localtime_r(&when, &local) != nullptr;
}

}  // namespace sys
