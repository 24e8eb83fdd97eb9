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
#include "texts/catalogue.hpp"
#include "texts/error_text.hpp"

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
            return std::string(
                texts::Tr("has no build stamp: it is from a build older than the stamps, or no window module of vrtulnik"));
        case StampVerdict::OtherBuild:
            return texts::Format(
                texts::Tr("is from another build of vrtulnik (%s, interface %s); this program is %s (interface %s)"),
                {run::Printable(check.Found.Version), platform::InterfaceText(check.Found.Interface), expected.Version,
                 platform::InterfaceText(expected.Interface)});
        case StampVerdict::OtherSize:
            return texts::Format(texts::Tr("is %s bytes, not the %s its build recorded: it was cut short or changed"),
                                 {std::to_string(size), std::to_string(check.RecordedSize)});
        case StampVerdict::OtherChecksum:
            return std::string(texts::Tr("is damaged: its bytes do not match the checksum its build recorded"));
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
            error = texts::Format(texts::Tr("%s is not a regular file"), {Shown(path)});
            return nullptr;
        case sys::ReadOutcome::TooLarge:
            error = texts::Format(texts::Tr("%s is larger than any window module of vrtulnik"), {Shown(path)});
            return nullptr;
        case sys::ReadOutcome::Failed:
            error = code == ENOENT ? texts::Format(texts::Tr("%s is missing"), {Shown(path)})
                                   : texts::Format(texts::Tr("%s: %s"), {Shown(path), texts::ErrorText(code)});
            return nullptr;
    }
    const platform::ModuleIdentity expected{VRTULNIK_MODULE_VERSION, VRTULNIK_MODULE_INTERFACE};
    const platform::StampCheck check = platform::CheckModuleStamp(bytes, expected);
    if (check.Verdict != platform::StampVerdict::Good) {
        sys::CloseModuleFile(file);
        error = texts::Format(texts::Tr("%s %s"), {Shown(path), Refusal(check, expected, bytes.size())});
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
    error = texts::Format(texts::Tr("%s has no %s"), {Shown(path), platform::WindowModuleEntry});
    return nullptr;
}

}  // namespace

// Opens the window module: beside the program in a build tree, else in the install's module folder. The first
// name that is there is the module, whatever it is: one that is refused is never passed over for another.
platform::MakeWindowHostFunction FindWindowEntry(std::string& error) {
    const std::string folder = sys::ProgramFolder();
    if (folder.empty()) {
        error = texts::Tr("cannot find the program's own folder");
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
    error = texts::Format(texts::Tr("%s is missing"), {Shown(installed.empty() || buildTree ? beside : installed)});
    return nullptr;
}
