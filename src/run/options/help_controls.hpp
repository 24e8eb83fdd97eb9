// SPDX-License-Identifier: MIT
#pragma once
// The part of --help that depends on where the program runs: the desktop's window and files, or the page.

#include <string>

namespace run {

// The controls (and the files kept) of this build's program, from a blank line on.
std::string HelpControls();

}  // namespace run
