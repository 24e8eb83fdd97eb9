// SPDX-License-Identifier: MIT
#include "system/modules.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace sys {

std::string ProgramFolder() {
    // The kernel's own link to the program's file.
    std::string self(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= self.size()) return {};
    self.resize(static_cast<std::size_t>(length));
    const std::size_t slash = self.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : self.substr(0, slash);
}

void* OpenModule(const std::string& path, std::string& error) {
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = ::dlerror();
        error = why != nullptr ? why : path + ": cannot be loaded";
    }
    return module;
}

void* FindSymbol(void* module, const char* name) {
    return ::dlsym(module, name);
}

}  // namespace sys
