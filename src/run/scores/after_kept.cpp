// SPDX-License-Identifier: MIT
#include "run/scores/after_kept.hpp"

namespace run {

void AfterGameKept(const std::string& path) {
    // Nothing yet follows a kept game; the folder's upkeep and the game's standing are added here.
    (void)path;
}

}  // namespace run
