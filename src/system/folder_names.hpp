// SPDX-License-Identifier: MIT
#pragma once
// What a folder holds, by name.

#include <string>
#include <vector>

namespace sys {

// The names of everything in folder (without "." and ".."), in no particular order; 0 or the failure code
// (ENOENT, ENOTDIR, EACCES, ...).
int FolderNames(const std::string& folder, std::vector<std::string>& names);

}  // namespace sys
