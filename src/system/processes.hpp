// SPDX-License-Identifier: MIT
#pragma once
// Copies of this very program run as processes of their own, side by side, for work that spreads over the
// machine's cores; and how many cores there are.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

// One copy of the program to run, and what became of it.
struct ProgramCopy {
    std::vector<std::string> Args;  // the arguments after the program's name, in UTF-8
    bool Started = false;           // false: the system could not start it (Output and Code say nothing)
    std::string Output;             // everything it wrote on its standard output
    int Code = -1;                  // its exit code; 128 + N when signal N ended it
};

// Whether this system can start copies of the program at all (the page cannot: its caller does the work
// itself).
bool CanRunCopies();

// Runs a copy of the program for each of copies, at most atOnce of them at a time, and returns when all have
// ended. Each gets the null device as its standard input and this program's standard error; heard(i, text) is
// told, in this thread, of each piece of copy i's standard output as it comes. A copy that cannot be started
// is left Started = false.
void RunCopies(std::span<ProgramCopy> copies, std::size_t atOnce,
               const std::function<void(std::size_t copy, std::string_view text)>& heard);

// How many copies can run at once at full speed: the machine's cores, at least 1.
std::size_t CoreCount();

}  // namespace sys
