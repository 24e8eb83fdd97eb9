// SPDX-License-Identifier: MIT
#pragma once
// Ending the program from deep inside it: thrown, caught by main, which tears
// down the host and the output files before the process ends with Code.

namespace platform {

// Thrown by ExitProgram; main catches it (and the window's close, which a display lost meanwhile cuts short).
struct ProgramExit {
    int Code;
};

// Ends the program with the given exit code by unwinding to main.
[[noreturn]] void ExitProgram(int code);

}  // namespace platform
