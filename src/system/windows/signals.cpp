// SPDX-License-Identifier: MIT
#include "system/signals.hpp"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace sys {

namespace {

std::atomic<int> caughtSignal{0};

// Called by the system on a thread of its own for each console event. Ctrl+C and Ctrl+Break ask for a quit
// as SIGINT does elsewhere; closing the console, logging off and shutting down as SIGTERM does. A close
// ends the process as soon as the handler returns (or after about five seconds), so for those the handler
// waits for the main thread, whose end commits the outputs and ends the process with its exit code.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    const int sig = interrupt ? SIGINT : SIGTERM;
    if (interrupt && caughtSignal.load() == SIGINT) {
        // The player insists: leave now.
        ::ExitProcess(128 + SIGINT);
    }
    int none = 0;
    caughtSignal.compare_exchange_strong(none, sig);
    if (interrupt) return TRUE;
    for (;;) ::Sleep(1000);
}

}  // namespace

void InstallSignalHandlers() {
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void QuitAsTerminated() {
    int none = 0;
    caughtSignal.compare_exchange_strong(none, SIGTERM);
}

int QuitSignal() {
    return caughtSignal.load();
}

void ForgetQuitSignal() {
    caughtSignal.store(0);
}

}  // namespace sys
