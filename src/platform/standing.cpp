// SPDX-License-Identifier: MIT
#include "platform/standing.hpp"

#include "platform/host.hpp"

namespace platform {

namespace {

std::string said;

}  // namespace

void SayStanding(std::string_view text) {
    said = std::string(text);
    // Unit tests run the services without a host; the text is kept all the same.
    if (HasHost()) CurrentHost().StandingSaid(said);
}

const std::string& Standing() {
    return said;
}

}  // namespace platform
