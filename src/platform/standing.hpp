// SPDX-License-Identifier: MIT
#pragma once
// Where the game just played stands in the tables of the kept games, said once its report is drawn: the
// window puts it in its title, and the game's own screen never changes for it.

#include <string>
#include <string_view>

namespace platform {

// Says text ("place 3 in the hall of fame"; empty: nothing to say) to the host, which shows it where the
// player looks besides the picture, and keeps it for Standing.
void SayStanding(std::string_view text);
// What SayStanding said last in this run; empty until then.
const std::string& Standing();

}  // namespace platform
