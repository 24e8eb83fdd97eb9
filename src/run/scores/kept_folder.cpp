// SPDX-License-Identifier: MIT
#include "run/scores/kept_folder.hpp"

namespace run {

// Builds the path from the environment's state folder and passes on its absence, so callers must
// handle having none.
std::optional<std::string> KeptGamesFolder(const sys::Environment& env) {
    const std::optional<std::string> state = sys::StateHome(env);
    if (!state) return std::nullopt;
    return sys::JoinPath(sys::JoinPath(*state, sys::OwnFolderName()), "games");
}

}  // namespace run
