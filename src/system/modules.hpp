// SPDX-License-Identifier: MIT
#pragma once
// Code loaded while the program runs: a module file beside the program or in its install's folder.

#include <cstddef>
#include <cstdint>
#include <string>

#include "system/files.hpp"

namespace sys {

// The folder of the running program's file, from the system itself (never the working folder or PATH);
// empty when the system does not say.
std::string ProgramFolder();

// Loads the module file at path with its symbols resolved at once and kept to itself; it stays loaded to
// the end. The module, or null with the system's reason in error.
void* OpenModule(const std::string& path, std::string& error);

// A module's file, open to be read and then loaded from: the file that was read is the file that is loaded,
// whatever its name is made to stand for meanwhile.
struct ModuleFile {
    std::string Path;             // the name it was opened by, for messages
    std::intptr_t Native = -1;    // the system's open file: a descriptor, or a Windows handle
};

// Opens the file at path without waiting for anything under the name (a pipe's writer, a device) and reads
// it whole when it is a regular file of at most limit bytes, leaving it open in file (to be loaded or
// closed); the outcome, with the bytes or the failure code (ENOENT when no file has the name). The file is
// held open so that it cannot change before it is loaded: on Windows nobody may then write, rename or remove
// it; on POSIX the load goes through the open descriptor, never the name.
ReadOutcome ReadModuleFile(const std::string& path, std::size_t limit, ModuleFile& file, std::string& bytes,
                           int& code);

// Loads the module that ReadModuleFile read, as OpenModule loads one, from the same file; file is the
// module's from then on (kept open while it is loaded, on POSIX), or closed when it cannot be loaded. The
// module, or null with the system's reason in error.
void* LoadModuleFile(ModuleFile& file, std::string& error);

// Closes a module's file that is not to be loaded.
void CloseModuleFile(ModuleFile& file);

// The address of the symbol name in module, or null when it has none.
void* FindSymbol(void* module, const char* name);

}  // namespace sys
