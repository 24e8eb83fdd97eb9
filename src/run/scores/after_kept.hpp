// SPDX-License-Identifier: MIT
#pragma once
// What follows once a game is kept: its file is whole in the folder of kept games.

#include <string>
#include <vector>

#include "run/scores/verdict.hpp"

namespace run {

// Called by the program once the kept game at path is committed (whole, under its name): the game is judged
// by verify at once, so that the next report's place and the next table know it, and the folder is pruned
// to its newest games and those that stand in a table or can be resumed. The warnings, one line each.
std::vector<std::string> AfterGameKept(const std::string& path, const Verifier& verify);

}  // namespace run
