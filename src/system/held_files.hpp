// SPDX-License-Identifier: MIT
#pragma once
// The page's files, which its implementation of the seam (page/files.cpp) holds in the program's memory: the
// page's script puts a game's inputs there before main and takes its outputs from there when it is over.

#include <string>
#include <string_view>

namespace sys {

// Puts a regular file holding data at path, in place of the one there; 0 or the failure code (ENOENT when
// its folder is missing, EISDIR when a folder has the name).
int PutFile(const std::string& path, std::string_view data);

// Adds data at the end of the regular file at path, which stays one file however large it grows; 0 or the
// failure code (ENOENT when there is no such file, EISDIR for a folder).
int AppendFile(const std::string& path, std::string_view data);

// What the regular file at path holds, valid until the file next changes; nullptr when there is none.
const std::string* HeldFile(const std::string& path);

}  // namespace sys
