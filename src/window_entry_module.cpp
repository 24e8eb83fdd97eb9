// SPDX-License-Identifier: MIT
#include "window_entry.hpp"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/hosts/module_stamp.hpp"
#include "run/files/plain_text.hpp"
#include "system/files.hpp"
#include "system/modules.hpp"
#include "system/user_folders.hpp"

namespace {

// Far above any module of ours (a few megabytes, some tens with the sanitizers' code): a larger file is none.
constexpr std::size_t ModuleLimit = 256u << 20;

// The install's module folder: the build gives it relative to the program's folder ("../lib/vrtulnik"), here
// resolved by name (the program's folder is the system's real name of it, links resolved), so that a message
// shows it as the player finds it. Empty where the module belongs beside the program (Windows).
std::string InstalledModuleFolder(std::string_view programFolder) {
    std::string_view relative = VRTULNIK_WINDOW_MODULE_DIR;
    if (relative.empty()) return {};
    std::string folder(programFolder);
    while (relative.substr(0, 3) == "../") {
        folder = std::string(sys::FolderOf(folder));
        if (folder.empty()) folder = "/";
        relative.remove_prefix(3);
    }
    return sys::JoinPath(folder, relative);
}

std::string Shown(const std::string& path) {
    return run::Printable(path, run::PathLimit);
}

// What the stamp's verdict tells the player, after the module's name.
std::string Refusal(const platform::StampCheck& check, const platform::ModuleIdentity& expected,
                    std::size_t size) {
    using platform::StampVerdict;
    switch (check.Verdict) {
        case StampVerdict::NoStamp:
            return "has no build stamp: it is from a build older than the stamps, or no window module of vrtulnik";
        case StampVerdict::OtherBuild:
            return "is from another build of vrtulnik (" + run::Printable(check.Found.Version) + ", interface " +
                   platform::InterfaceText(check.Found.Interface) + "); this program is " + expected.Version +
                   " (interface " + platform::InterfaceText(expected.Interface) + ")";
        case StampVerdict::OtherSize:
            return "is " + std::to_string(size) + " bytes, not the " + std::to_string(check.RecordedSize) +
                   " its build recorded: it was cut short or changed";
        case StampVerdict::OtherChecksum:
            return "is damaged: its bytes do not match the checksum its build recorded";
        case StampVerdict::Good:
            break;
    }
    return {};
}

// Checks the module's file at path and loads it from the file that was checked: a regular file, this build's
// stamp, the size and the checksum its build recorded. A module that were loaded unchecked would run its
// code at once, built for another program's memory or cut short under the loader's feet.
platform::MakeWindowHostFunction LoadCheckedModule(const std::string& path, std::string& error) {
    sys::ModuleFile file;
    std::string bytes;
    int code = 0;
    switch (sys::ReadModuleFile(path, ModuleLimit, file, bytes, code)) {
        case sys::ReadOutcome::Read:
            break;
        case sys::ReadOutcome::NotRegular:
            error = Shown(path) + " is not a regular file";
            return nullptr;
        case sys::ReadOutcome::TooLarge:
            error = Shown(path) + " is larger than any window module of vrtulnik";
            return nullptr;
        case sys::ReadOutcome::Failed:
            error = Shown(path) + (code == ENOENT ? " is missing" : ": " + std::string(std::strerror(code)));
            return nullptr;
    }
    const platform::ModuleIdentity expected{VRTULNIK_MODULE_VERSION, VRTULNIK_MODULE_INTERFACE};
    const platform::StampCheck check = platform::CheckModuleStamp(bytes, expected);
    if (check.Verdict != platform::StampVerdict::Good) {
        sys::CloseModuleFile(file);
        error = Shown(path) + " " + Refusal(check, expected, bytes.size());
        return nullptr;
    }
    // The module stays loaded to the end: the host and its SDL live as long as the program.
    void* module = sys::LoadModuleFile(file, error);
    if (module == nullptr) {
        error = run::Printable(error, run::PathLimit + 256);
        return nullptr;
    }
    if (void* entry = sys::FindSymbol(module, platform::WindowModuleEntry))
        return reinterpret_cast<platform::MakeWindowHostFunction>(entry);
    error = Shown(path) + " has no " + platform::WindowModuleEntry;
    return nullptr;
}

}  // namespace

// Opens the window module: beside the program in a build tree, else in the install's module folder. The first
// name that is there is the module, whatever it is: one that is refused is never passed over for another.
platform::MakeWindowHostFunction FindWindowEntry(std::string& error) {
    const std::string folder = sys::ProgramFolder();
    if (folder.empty()) {
        error = "cannot find the program's own folder";
        return nullptr;
    }
    const std::string beside = sys::JoinPath(folder, platform::WindowModuleFile);
    const std::string installedFolder = InstalledModuleFolder(folder);
    const std::string installed =
        installedFolder.empty() ? std::string() : sys::JoinPath(installedFolder, platform::WindowModuleFile);
    sys::FileInfo info;
    if (sys::LinkStatus(beside, info) == 0) return LoadCheckedModule(beside, error);
    if (!installed.empty() && sys::LinkStatus(installed, info) == 0) return LoadCheckedModule(installed, error);
    // None: the line names where the module belongs. A build tree (the build's cache beside the program)
    // builds it beside the program; an installed program has it in the install's module folder.
    const bool buildTree = sys::FileStatus(sys::JoinPath(folder, "CMakeCache.txt"), info) == 0;
    error = Shown(installed.empty() || buildTree ? beside : installed) + " is missing";
    return nullptr;
}
