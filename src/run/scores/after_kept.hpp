// SPDX-License-Identifier: MIT
#pragma once
// What follows once a game is kept: its file is whole in the folder of kept games.

#include <string>

namespace run {

// Called by the program once the kept game at path is committed (whole, under its name): the place to look
// after the folder and to tell the player where the game stands.
void AfterGameKept(const std::string& path);

}  // namespace run
