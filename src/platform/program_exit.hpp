#pragma once
// Ending the program from deep inside it: thrown, caught by main, which tears
// down the host and the output files before the process ends with Code.

namespace platform {

// Thrown by ExitProgram; nothing but main catches it.
struct ProgramExit {
    int Code;
};

// Ends the program with the given exit code by unwinding to main.
[[noreturn]] void ExitProgram(int code);

}  // namespace platform
