// SPDX-License-Identifier: MIT
#include "platform/host.hpp"

#include <cassert>
#include <ctime>

namespace platform {

namespace {
Host* currentHost = nullptr;
}

std::uint64_t Host::TimeOfDayMs() const {
    // The C library's clock, as std::chrono's system clock reads it, without the C++ library's error
    // reporting for a clock that cannot fail here (that alone brings the whole of printf into the page).
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

void SetHost(Host* host) {
    currentHost = host;
}

Host& CurrentHost() {
    assert(currentHost != nullptr && "no host set");
    return *currentHost;
}

bool HasHost() {
    return currentHost != nullptr;
}

}  // namespace platform
