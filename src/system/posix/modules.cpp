// SPDX-License-Identifier: MIT
#include "system/modules.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

ReadOutcome ReadModuleFile(const std::string& path, std::size_t limit, ModuleFile& file, std::string& bytes,
                           int& code) {
    bytes.clear();
    code = 0;
    file = ModuleFile{path, -1};
    // Non-blocking, so that a pipe under the name cannot stop the program (it is refused below); a device
    // never becomes the program's terminal.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        code = errno;
        // What cannot even be opened for reading without waiting (a socket) is no module file either.
        struct stat info {};
        if (code == ENXIO && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return ReadOutcome::NotRegular;
        return ReadOutcome::Failed;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        code = errno;
        ::close(fd);
        return ReadOutcome::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return ReadOutcome::NotRegular;
    }
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > limit) {
        ::close(fd);
        return ReadOutcome::TooLarge;
    }
    // The whole file as it is now, and one byte more if it has grown since: the check then sees its size.
    bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t part = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (part < 0 && errno == EINTR) continue;
        if (part < 0) {
            code = errno;
            ::close(fd);
            bytes.clear();
            return ReadOutcome::Failed;
        }
        if (part == 0) break;
        got += static_cast<std::size_t>(part);
    }
    if (got > limit) {
        ::close(fd);
        bytes.clear();
        return ReadOutcome::TooLarge;
    }
    bytes.resize(got);
    file.Native = fd;
    return ReadOutcome::Read;
}

void* LoadModuleFile(ModuleFile& file, std::string& error) {
    // The kernel's name of the open descriptor is the file that was read: a rename or a new file under the
    // module's name since then changes nothing of what is loaded. It names the process by its number, not
    // "self", so that a debugger reading the loader's list of modules finds the file from its own process.
    const std::string self = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(file.Native);
    void* module = ::dlopen(self.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = ::dlerror();
        error = why != nullptr ? why : self + ": cannot be loaded";
        // The loader names what it was given; the player knows the module by its own name.
        for (std::size_t at = error.find(self); at != std::string::npos; at = error.find(self, at + file.Path.size()))
            error.replace(at, self.size(), file.Path);
        CloseModuleFile(file);
        return nullptr;
    }
    // The loader knows the module by that name, and would take any later module opened under it for this
    // one: the descriptor stays open as long as the module is loaded (to the end), so that its number is
    // never another file's.
    file.Native = -1;
    return module;
}

void CloseModuleFile(ModuleFile& file) {
    if (file.Native >= 0) ::close(static_cast<int>(file.Native));
    file.Native = -1;
}

void* FindSymbol(void* module, const char* name) {
    return ::dlsym(module, name);
}

}  // namespace sys
