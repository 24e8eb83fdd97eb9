// SPDX-License-Identifier: MIT
#pragma once
// The rules' part of a snapshot of the machine: the game state and the mouse words, copied and put back.

#include "platform/machine_snapshot.hpp"

namespace game {

// The keeper of the rules' state of the run (Game() and the mouse words), for platform::SetRulesKeeper.
platform::RulesKeeper RulesOfTheRun();

}  // namespace game
