// SPDX-License-Identifier: MIT
#pragma once
// --verify-all: every recording of a folder replayed against its own report, so that anyone can check a
// table of games someone shared.

#include <string>

// Judges every regular file in folder (by name, not in its subfolders) and prints one line each on the
// standard output, "NAME: verified", "NAME: not verified: WHY" or "NAME: not a recording: WHY"; 0 when all
// are verified, 1 when one is not, 2 for a folder that cannot be read, 128 + N after signal N.
int VerifyAll(const std::string& folder);
