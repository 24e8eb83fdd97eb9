// SPDX-License-Identifier: MIT
#include "platform/host.hpp"

#include <cassert>

#include "system/clock.hpp"

namespace platform {

namespace {
// Keeps one unowned pointer to the backend in use, which SetHost replaces and CurrentHost
// dereferences.
Host* currentHost = nullptr;
}

std::uint64_t Host::TimeOfDayMs() const {
    return sys::TimeOfDayMs();
}

void SetHost(Host* host) {
    currentHost = host;
}

Host& CurrentHost() {
    // Null until SetHost runs; HasHost tests for that without asserting.
    assert(currentHost != nullptr && "no host set");
    return *currentHost;
}

bool HasHost() {
    return currentHost != nullptr;
}

}  // namespace platform
