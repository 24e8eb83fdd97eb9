// SPDX-License-Identifier: MIT
#include "system/standard_streams.hpp"

#include <cstdio>

namespace sys {

// The page's standard streams are the browser's console, which is always there: nothing needs filling.
bool KeepStandardStreams() {
    return true;
}

// The console is the page's terminal, as it was when the page had Emscripten's terminal devices.
bool IsTerminal(int stream) {
    return stream >= 0 && stream <= 2;
}

// No library of the page prints complaints of its own, so standard error stays as it is.
Handle SilenceStandardError() {
    return NoHandle;
}

void RestoreStandardError(Handle) {}

// The console shows standard error's lines, and the page shows the last of them when the game ends.
void ShowFatalError(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace sys
