// SPDX-License-Identifier: MIT
#include "system/command_line.hpp"

namespace sys {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    // The bytes as the shell passed them: a name is the bytes the file system has, whatever they encode.
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace sys
