// SPDX-License-Identifier: MIT
#pragma once
// Where the player's own files live: the environment that names the folders, and the configuration folder
// that the settings and the desktop's folder names are read from.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace run {

// The value of an environment variable, or null when it is unset.
using Environment = std::function<const char*(const char* name)>;

// The program's own environment, as an Environment.
const char* ProcessEnvironment(const char* name);

// The player's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config;
// nothing when neither is known.
std::optional<std::string> ConfigHome(const Environment& env);

// folder with name below it, without a doubled slash where folder ends in one.
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace run
