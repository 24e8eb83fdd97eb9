// SPDX-License-Identifier: MIT
#pragma once
// Making the folders a file is written into, with the C library alone (the page has no std::filesystem).

#include <sys/types.h>

#include <string>
#include <string_view>

namespace run {

// Makes folder and every missing folder above it with mode (less the umask), as mkdir -p does; a folder
// that is there already is fine. On failure, false with errno set and the folder that could not be made
// (or is no folder) in failed.
bool MakeFolders(std::string_view folder, mode_t mode, std::string& failed);

// The folder part of path: everything before its last slash, "" when it has none.
std::string_view FolderOf(std::string_view path);

}  // namespace run
