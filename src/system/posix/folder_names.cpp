// SPDX-License-Identifier: MIT
#include "system/folder_names.hpp"

#include <dirent.h>

#include <cerrno>
#include <string_view>

namespace sys {

int FolderNames(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return errno;
    for (;;) {
        // readdir tells its end from its failure only by errno.
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (entry == nullptr) break;
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    const int failure = errno;
    ::closedir(listing);
    return failure;
}

}  // namespace sys
