// SPDX-License-Identifier: MIT
#pragma once
// The program's command line as the system gave it, every argument UTF-8.

#include <string>
#include <vector>

namespace sys {

// The program's arguments, its own name first: main's argv where the system passes UTF-8 (POSIX), else the
// system's own UTF-16 command line converted, so that a file named in any language reaches the program whole.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace sys
