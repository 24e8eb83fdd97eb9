#include "platform/host.hpp"

#include <cassert>

namespace platform {

namespace {
Host* currentHost = nullptr;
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
