// SPDX-License-Identifier: MIT
#pragma once
// Where the player's games are kept: one recording a game, in the state folder the system names.

#include <optional>
#include <string>

#include "system/user_folders.hpp"

namespace run {

// The folder of kept games: StateHome/<own folder>/games (on Windows %LOCALAPPDATA%\Vrtulnik\games); nothing
// when the system names no state folder.
std::optional<std::string> KeptGamesFolder(const sys::Environment& env);

}  // namespace run
