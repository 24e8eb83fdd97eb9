// SPDX-License-Identifier: MIT
#include "system/user_folders.hpp"

// windows.h first: the shell's headers build on it.
#include <windows.h>
#include <shlobj.h>

#include <cstdlib>
#include <list>
#include <mutex>

#include "system/windows/wide_text.hpp"

namespace sys {

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// "C:\..." or "\\server\share\...": a name that means the same wherever the program was started.
bool Absolute(const char* path) {
    if (path == nullptr) return false;
    const std::string_view name(path);
    if (name.size() >= 3 && name[1] == ':' && IsSeparator(name[2])) return true;
    return name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1]);
}

// folder without the separators at its end ("C:\" stays itself).
std::string_view WithoutEndSlash(std::string_view folder) {
    while (folder.size() > 1 && IsSeparator(folder.back()) && !(folder.size() == 3 && folder[1] == ':'))
        folder.remove_suffix(1);
    return folder;
}

// The player's known folder, as the shell has it.
std::optional<std::string> KnownFolder(const KNOWNFOLDERID& id) {
    wchar_t* path = nullptr;
    std::optional<std::string> folder;
    if (::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK && path != nullptr)
        folder = windows::Narrow(path);
    ::CoTaskMemFree(path);
    return folder;
}

// The folder the environment names (APPDATA, LOCALAPPDATA), which the shell sets for every program; the
// known folder itself where it is unset.
std::optional<std::string> Home(const Environment& env, const char* variable, const KNOWNFOLDERID& id) {
    if (const char* folder = env(variable); Absolute(folder)) return std::string(WithoutEndSlash(folder));
    return KnownFolder(id);
}

}  // namespace

const char* ProcessEnvironment(const char* name) {
    // The environment is UTF-16; each value asked for is kept as UTF-8 to the end (they are few and short).
    static std::mutex guard;
    static std::list<std::string> values;
    const wchar_t* value = ::_wgetenv(windows::Wide(name).c_str());
    if (value == nullptr) return nullptr;
    const std::lock_guard<std::mutex> lock(guard);
    return values.emplace_back(windows::Narrow(value)).c_str();
}

std::string_view OwnFolderName() {
    return "Vrtulnik";
}

std::optional<std::string> ConfigHome(const Environment& env) {
    return Home(env, "APPDATA", FOLDERID_RoamingAppData);
}

std::optional<std::string> StateHome(const Environment& env) {
    return Home(env, "LOCALAPPDATA", FOLDERID_LocalAppData);
}

std::optional<std::string> PicturesHome(const Environment& env) {
    // The shell's Pictures folder, wherever the player has moved it; below the profile when it cannot say.
    if (std::optional<std::string> pictures = KnownFolder(FOLDERID_Pictures)) return pictures;
    if (const char* profile = env("USERPROFILE"); Absolute(profile)) return JoinPath(profile, "Pictures");
    return std::nullopt;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(WithoutEndSlash(folder));
    if (!path.empty() && !IsSeparator(path.back())) path += '\\';
    return path + std::string(name);
}

}  // namespace sys
