// SPDX-License-Identifier: MIT
#include "system/folder_names.hpp"

#include <cerrno>

namespace sys {

// The page keeps a few files by name and no folders.
int FolderNames(const std::string&, std::vector<std::string>& names) {
    names.clear();
    return ENOTDIR;
}

}  // namespace sys
