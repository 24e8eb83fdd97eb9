// SPDX-License-Identifier: MIT
#include "run/files/make_folders.hpp"

#include <sys/stat.h>

#include <cerrno>

namespace run {

bool MakeFolders(std::string_view folder, mode_t mode, std::string& failed) {
    // Built up one name at a time, with one slash between names however many the path has.
    std::string sofar = folder.starts_with('/') ? "/" : "";
    std::size_t at = 0;
    while (at < folder.size()) {
        std::size_t end = folder.find('/', at);
        if (end == std::string_view::npos) end = folder.size();
        if (end > at) {
            if (!sofar.empty() && !sofar.ends_with('/')) sofar += '/';
            sofar.append(folder.substr(at, end - at));
            struct stat info {};
            const bool there = ::stat(sofar.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
            // A file on the way is named by the folder below it, which the system then refuses to make;
            // a folder another program makes at the same moment is there, as wanted.
            if (!there && ::mkdir(sofar.c_str(), mode) != 0 && errno != EEXIST) {
                failed = sofar;
                return false;
            }
        }
        at = end + 1;
    }
    // The last name must be a folder in the end, not a file of that name.
    if (sofar.empty()) return true;
    struct stat info {};
    if (::stat(sofar.c_str(), &info) != 0) {
        failed = sofar;
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        failed = sofar;
        errno = ENOTDIR;
        return false;
    }
    return true;
}

std::string_view FolderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

}  // namespace run
