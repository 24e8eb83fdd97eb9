// SPDX-License-Identifier: MIT
#pragma once
// The system's requests to quit from outside the program: signals here, console events elsewhere.

namespace sys {

// SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2 and SIGALRM ask for a quit, the first one kept (a second
// SIGINT while it is pending ends the program at once with 128 + SIGINT); SIGPIPE and SIGXFSZ are ignored, so
// that the write they stop fails instead.
void InstallSignalHandlers();

// The signal that asked for the quit, or 0; the program's exit code is then 128 + it.
int QuitSignal();

// Forgets the signal that asked for a quit.
void ForgetQuitSignal();

}  // namespace sys
