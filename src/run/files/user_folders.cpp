// SPDX-License-Identifier: MIT
#include "run/files/user_folders.hpp"

#include <cstdlib>

namespace run {

namespace {

// folder without the slashes at its end ("/" stays itself).
std::string_view WithoutEndSlash(std::string_view folder) {
    while (folder.size() > 1 && folder.ends_with('/')) folder.remove_suffix(1);
    return folder;
}

}  // namespace

const char* ProcessEnvironment(const char* name) {
    return std::getenv(name);
}

std::optional<std::string> ConfigHome(const Environment& env) {
    // A relative value means nothing to a program started from anywhere, and is ignored, as the rule for
    // these variables says.
    if (const char* config = env("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
        return std::string(WithoutEndSlash(config));
    if (const char* home = env("HOME"); home != nullptr && home[0] == '/') return JoinPath(home, ".config");
    return std::nullopt;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(WithoutEndSlash(folder));
    if (!path.ends_with('/')) path += '/';
    return path + std::string(name);
}

}  // namespace run
