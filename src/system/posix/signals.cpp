// SPDX-License-Identifier: MIT
#include "system/signals.hpp"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace sys {

namespace {
// Every signal whose default would end the program without its tear-down, but which asks it to end.
constexpr int QuitSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};

volatile std::sig_atomic_t caughtSignal = 0;

extern "C" void OnSignal(int sig) {
    if (caughtSignal == SIGINT && sig == SIGINT) {
        // The player insists: leave now. The windowing system drops our grabs with the connection.
        _exit(128 + SIGINT);
    }
    if (caughtSignal == 0) caughtSignal = sig;
}
}  // namespace

void InstallSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait that cannot end by itself (opening a pipe nobody writes to) is cut short, and
    // the run ends at its next test of the signal.
    for (const int sig : QuitSignals) sigaction(sig, &action, nullptr);
    // A closed pipe or a file grown past its limit must fail the write that meets it, as an error value that
    // ends that output, rather than end the program with nothing committed.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (const int sig : {SIGPIPE, SIGXFSZ}) sigaction(sig, &ignore, nullptr);
}

void QuitAsTerminated() {
    if (caughtSignal == 0) caughtSignal = SIGTERM;
}

int QuitSignal() {
    return caughtSignal;
}

void ForgetQuitSignal() {
    caughtSignal = 0;
}

}  // namespace sys
