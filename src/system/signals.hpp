// SPDX-License-Identifier: MIT
#pragma once
// The system's requests to quit from outside the program: signals here, console events elsewhere.

namespace sys {

// SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2 and SIGALRM ask for a quit, the first one kept (a second
// SIGINT while it is pending ends the program at once with 128 + SIGINT); SIGPIPE and SIGXFSZ are ignored, so
// that the write they stop fails instead. On Windows the console's events: Ctrl+C and Ctrl+Break ask for the
// quit as SIGINT does (a second one ends the program at once), closing the console, logging off and shutting
// down as SIGTERM does, the program's end then awaited so that its outputs are committed.
void InstallSignalHandlers();

// Asks for the quit as SIGTERM does, unless a signal asked first: the session ending under a window.
void QuitAsTerminated();

// The signal that asked for the quit, or 0; the program's exit code is then 128 + it.
int QuitSignal();

// Forgets the signal that asked for a quit.
void ForgetQuitSignal();

}  // namespace sys
