// SPDX-License-Identifier: MIT
#pragma once
// Where the player's own files live: the environment that names the folders, and the folders for the
// configuration, the state a program keeps between runs, and the player's pictures.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sys {

// The value of an environment variable, or null when it is unset.
using Environment = std::function<const char*(const char* name)>;

// The program's own environment, as an Environment.
const char* ProcessEnvironment(const char* name);

// The name of the program's own folder in ConfigHome and StateHome, as the system's custom spells it.
std::string_view OwnFolderName();

// The player's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config;
// nothing when neither is known.
std::optional<std::string> ConfigHome(const Environment& env);

// The folder for what a program keeps of its own between runs: $XDG_STATE_HOME when it is an absolute path,
// else $HOME/.local/state; nothing when neither is known.
std::optional<std::string> StateHome(const Environment& env);

// The player's pictures folder: $XDG_PICTURES_DIR when it is an absolute path, else the XDG_PICTURES_DIR
// line of CONFIG/user-dirs.dirs (CONFIG as ConfigHome; "$HOME/..." or an absolute path), else
// $HOME/Pictures; nothing when none of them is known.
std::optional<std::string> PicturesHome(const Environment& env);

// folder with name below it, without a doubled separator where folder ends in one.
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace sys
