// SPDX-License-Identifier: MIT
#pragma once
// The standard descriptors 0, 1 and 2 as the program relies on them: always open, whatever it was started with.

namespace platform {

// Opens /dev/null on each of the descriptors 0 to 2 that is closed, so that no file the program opens later
// takes one of their numbers (and gets the console's lines); called first, before anything is opened.
// False when one could not be filled.
bool KeepStandardStreams();

}  // namespace platform
