// SPDX-License-Identifier: MIT
#pragma once
// Code loaded while the program runs: a module file beside the program or in its install's folder.

#include <string>

namespace sys {

// The folder of the running program's file, from the system itself (never the working folder or PATH);
// empty when the system does not say.
std::string ProgramFolder();

// Loads the module file at path with its symbols resolved at once and kept to itself; it stays loaded to
// the end. The module, or null with the system's reason in error.
void* OpenModule(const std::string& path, std::string& error);

// The address of the symbol name in module, or null when it has none.
void* FindSymbol(void* module, const char* name);

}  // namespace sys
