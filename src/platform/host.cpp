// SPDX-License-Identifier: MIT
#include "platform/host.hpp"

#include <cassert>
#include <chrono>

namespace platform {

namespace {
Host* currentHost = nullptr;
}

std::uint64_t Host::TimeOfDayMs() const {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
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
