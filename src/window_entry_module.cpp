// SPDX-License-Identifier: MIT
#include "window_entry.hpp"

#include "system/files.hpp"
#include "system/modules.hpp"
#include "system/user_folders.hpp"

// Opens the window module: beside the program in a build tree, else in the install's module folder, which
// the build gives relative to the program's folder.
platform::MakeWindowHostFunction FindWindowEntry(std::string& error) {
    const std::string folder = sys::ProgramFolder();
    if (folder.empty()) {
        error = "cannot find the program's own folder";
        return nullptr;
    }
    for (const std::string& candidate :
         {sys::JoinPath(folder, platform::WindowModuleFile),
          sys::JoinPath(sys::JoinPath(folder, VRTULNIK_WINDOW_MODULE_DIR), platform::WindowModuleFile)}) {
        sys::FileInfo info;
        if (sys::FileStatus(candidate, info) != 0) continue;
        // The module stays loaded to the end: the host and its SDL live as long as the program.
        void* module = sys::OpenModule(candidate, error);
        if (module == nullptr) return nullptr;
        if (void* entry = sys::FindSymbol(module, platform::WindowModuleEntry))
            return reinterpret_cast<platform::MakeWindowHostFunction>(entry);
        error = candidate + " has no " + platform::WindowModuleEntry;
        return nullptr;
    }
    error = std::string(platform::WindowModuleFile) + " is missing beside " + folder;
    return nullptr;
}
