// SPDX-License-Identifier: MIT
#pragma once
// The standard streams 0, 1 and 2 as the program relies on them: always open, whatever it was started with.

#include <string>

#include "system/files.hpp"

namespace sys {

// Opens the null device on each of the standard descriptors 0 to 2 that is closed, so that no file the
// program opens later takes one of their numbers (and gets the console's lines); called first, before
// anything is opened. False when one could not be filled.
bool KeepStandardStreams();

// True when the standard stream (0, 1 or 2) is a terminal.
bool IsTerminal(int stream);

// Sends what is written to standard error to the null device until RestoreStandardError: for a library
// that prints complaints of its own; the stream as it was, to restore, or NoHandle when it stays as it is.
Handle SilenceStandardError();

// Standard error as SilenceStandardError found it; harmless with NoHandle.
void RestoreStandardError(Handle saved);

// Tells the player why the program cannot start: a line on standard error, or a message box where the
// program was started without anywhere to write it (a window's program from the Start menu).
void ShowFatalError(const std::string& line);

}  // namespace sys
