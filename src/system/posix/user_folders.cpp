// SPDX-License-Identifier: MIT
#include "system/user_folders.hpp"

#include <cstdlib>

#include "system/files.hpp"

namespace sys {

namespace {

// Larger than any line and any user-dirs.dirs the desktop writes (some 600 bytes); a larger file is not read.
constexpr std::size_t MaxLine = 4096;
constexpr std::size_t MaxFile = 64 * 1024;

bool Absolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

// folder without the slashes at its end ("/" stays itself).
std::string_view WithoutEndSlash(std::string_view folder) {
    while (folder.size() > 1 && folder.ends_with('/')) folder.remove_suffix(1);
    return folder;
}

// A folder the environment names: variable when it is an absolute path (a relative value means nothing to a
// program started from anywhere, and is ignored, as the rule for these variables says), else below $HOME.
std::optional<std::string> Home(const Environment& env, const char* variable, std::string_view belowHome) {
    if (const char* folder = env(variable); Absolute(folder)) return std::string(WithoutEndSlash(folder));
    if (const char* home = env("HOME"); Absolute(home)) return JoinPath(home, belowHome);
    return std::nullopt;
}

// The folder one line of user-dirs.dirs gives for XDG_PICTURES_DIR: the line is a shell assignment of a
// double-quoted path that is absolute or starts with $HOME, a backslash taking the next character as it is.
// Nothing for a line about something else, or one that is not of that form.
std::optional<std::string> PicturesLine(std::string_view line, const char* home) {
    constexpr std::string_view Name = "XDG_PICTURES_DIR";
    const auto skipBlanks = [&line] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    };
    skipBlanks();
    if (!line.starts_with(Name)) return std::nullopt;
    line.remove_prefix(Name.size());
    skipBlanks();
    if (!line.starts_with('=')) return std::nullopt;
    line.remove_prefix(1);
    skipBlanks();
    if (!line.starts_with('"')) return std::nullopt;
    line.remove_prefix(1);
    std::string path;
    if (line.starts_with("$HOME")) {
        line.remove_prefix(5);
        if (!line.empty() && line.front() != '/' && line.front() != '"') return std::nullopt;
        if (!Absolute(home)) return std::nullopt;
        path = home;
    } else if (!line.starts_with('/')) {
        return std::nullopt;
    }
    for (std::size_t i = 0;; ++i) {
        if (i >= line.size()) return std::nullopt;  // no closing quote
        if (line[i] == '"') break;
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        path += line[i];
    }
    return path;
}

// XDG_PICTURES_DIR from CONFIG/user-dirs.dirs, where the desktop keeps the folders it names for the
// player in the player's language; the last line that gives it counts, as when a shell reads the file. It is
// read as the settings file is: a regular file of a sane size only, opened without waiting, so that a pipe or
// a link to /dev/zero under the name is refused at once and the pictures go where they would without it.
std::optional<std::string> PicturesFromUserDirs(const Environment& env) {
    const std::optional<std::string> config = ConfigHome(env);
    if (!config) return std::nullopt;
    std::string text;
    int code = 0;
    if (ReadSmallFile(JoinPath(*config, "user-dirs.dirs"), MaxFile, text, code) != ReadOutcome::Read)
        return std::nullopt;
    std::optional<std::string> found;
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.size() > MaxLine) continue;
        if (std::optional<std::string> path = PicturesLine(line, env("HOME"))) found = std::move(path);
    }
    return found;
}

}  // namespace

const char* ProcessEnvironment(const char* name) {
    return std::getenv(name);
}

std::string_view OwnFolderName() {
    return "vrtulnik";
}

std::optional<std::string> ConfigHome(const Environment& env) {
    return Home(env, "XDG_CONFIG_HOME", ".config");
}

std::optional<std::string> StateHome(const Environment& env) {
    return Home(env, "XDG_STATE_HOME", ".local/state");
}

std::optional<std::string> PicturesHome(const Environment& env) {
    // The variable names the folder as it is, a slash at its end included.
    if (const char* pictures = env("XDG_PICTURES_DIR"); Absolute(pictures)) return std::string(pictures);
    if (std::optional<std::string> pictures = PicturesFromUserDirs(env)) return pictures;
    if (const char* home = env("HOME"); Absolute(home)) return JoinPath(home, "Pictures");
    return std::nullopt;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(WithoutEndSlash(folder));
    if (!path.ends_with('/')) path += '/';
    return path + std::string(name);
}

}  // namespace sys
