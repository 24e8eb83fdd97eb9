// SPDX-License-Identifier: MIT
#include "run/files/output_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cstdio>

namespace run {

namespace {

// As many links as the system itself follows before it gives up with ELOOP.
constexpr int MaxLinks = 40;
// The temporary's name does not grow with the file's, so any name that may be written has one.
constexpr std::string_view TemporaryName = ".vrtulnik-XXXXXX";
constexpr std::string_view PartSuffix = ".part";

std::string Why(const std::string& path, std::string_view what, int code) {
    return path + ": " + std::string(what) + ": " + std::strerror(code);
}

// The folder that holds path's last component.
std::string Folder(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// path with its last component replaced by name.
std::string Beside(const std::string& path, std::string_view name) {
    const std::size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + std::string(name);
}

bool AllDigits(std::string_view text) {
    if (text.empty() || text.size() > 9) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The descriptor a name stands for. Opening such a name would open the descriptor's file afresh (a socket
// cannot be opened by name at all, a file would get an offset of its own, and following the link to a
// regular file would replace that file under the shell's feet), so the descriptor itself is written.
int DescriptorNamed(const std::string& path) {
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
    for (const std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/"),
                                          std::string_view("/proc/thread-self/fd/"), std::string_view(own)}) {
        if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
            AllDigits(std::string_view(path).substr(prefix.size())))
            return std::stoi(path.substr(prefix.size()));
    }
    return -1;
}

// The umask, read without changing it where the system tells it (changing it, even for a moment, would
// race with a window's threads creating files).
mode_t CurrentUmask() {
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned long mask = 0;
        bool found = false;
        // "Umask:" and the mask in octal; read without sscanf, whose floating-point half would come along.
        constexpr std::string_view Label = "Umask:";
        while (!found && std::fgets(line, sizeof line, status) != nullptr) {
            if (std::strncmp(line, Label.data(), Label.size()) != 0) continue;
            char* end = nullptr;
            mask = std::strtoul(line + Label.size(), &end, 8);
            found = end != line + Label.size();
        }
        std::fclose(status);
        if (found) return static_cast<mode_t>(mask);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Whether a regular file that is there may be replaced: its permissions decide, as they would for an
// editor, and in a sticky folder (/tmp) only the file's or the folder's owner may rename over it.
bool MayReplace(const std::string& path, const OutputTarget& target, std::string& error) {
    if (!target.Exists) return true;
    if (::faccessat(AT_FDCWD, target.File.c_str(), W_OK, AT_EACCESS) != 0) {
        error = Why(path, "cannot write", errno);
        return false;
    }
    const uid_t self = ::geteuid();
    struct stat folder {};
    if (self != 0 && ::stat(Folder(target.File).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
        target.Info.st_uid != self && folder.st_uid != self) {
        error = Why(path, "cannot write", EPERM);
        return false;
    }
    return true;
}

// Makes a fresh temporary in the target's folder, with the target's mode (and, for the superuser, its
// owner) or the mode a new file gets; the descriptor, or -1 with "PATH: why".
int MakeTemporary(const std::string& path, const OutputTarget& target, std::string& temporary, std::string& error) {
    temporary = Beside(target.File, TemporaryName);
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = Why(path, "cannot create", errno);
        temporary.clear();
        return -1;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    // The permission bits only: a set-user-ID bit has no business on a trace.
    // A new file is always its owner's to read and write again, whatever the umask says: the page's file
    // system reports a umask of 0777, which would leave an output nobody may open.
    const mode_t mode = target.Exists ? (target.Info.st_mode & 0777) : ((0666 & ~CurrentUmask()) | 0600);
    // Another owner is kept where the system lets us; where it does not, the file simply becomes ours.
    if (target.Exists && ::geteuid() == 0) {
        const bool ownerKept = ::fchown(fd, target.Info.st_uid, target.Info.st_gid) == 0;
        static_cast<void>(ownerKept);
    }
    if (::fchmod(fd, mode) != 0) {
        error = Why(path, "cannot create", errno);
        ::close(fd);
        ::unlink(temporary.c_str());
        temporary.clear();
        return -1;
    }
    return fd;
}

}  // namespace

bool ResolveOutput(const std::string& path, OutputTarget& target, std::string& error) {
    target = OutputTarget{};
    if (path.empty()) {
        error = "an empty file name cannot be written";
        return false;
    }
    std::string current = path;
    for (int links = 0;; ++links) {
        if (const int fd = DescriptorNamed(current); fd >= 0) {
            // Not open, or open for reading only: the system would answer a write with EBADF.
            const int flags = ::fcntl(fd, F_GETFL);
            if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || ::fstat(fd, &target.Info) != 0) {
                error = Why(path, "cannot write", EBADF);
                return false;
            }
            target.Descriptor = fd;
            target.Exists = true;
            target.InPlace = true;
            return true;
        }
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT && errno != ENOTDIR) {
                error = Why(path, "cannot write", errno);
                return false;
            }
            // Nothing there yet (a dangling link's target included): the file will be made here, and making
            // its temporary tells whether the folder exists and may be written.
            target.File = current;
            return true;
        }
        if (S_ISLNK(info.st_mode)) {
            // The link stays a link: what it leads to is written instead.
            if (links == MaxLinks) {
                error = Why(path, "cannot write", ELOOP);
                return false;
            }
            std::string to(PATH_MAX, '\0');
            const ssize_t length = ::readlink(current.c_str(), to.data(), to.size());
            if (length < 0 || static_cast<std::size_t>(length) >= to.size()) {
                error = Why(path, "cannot write", length < 0 ? errno : ENAMETOOLONG);
                return false;
            }
            to.resize(static_cast<std::size_t>(length));
            current = to.starts_with('/') ? to : Beside(current, to);
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            error = path + ": is a directory";
            return false;
        }
        target.File = current;
        target.Exists = true;
        // A device, a pipe or a socket is written in place: a regular file renamed over it would replace it.
        target.InPlace = !S_ISREG(info.st_mode);
        target.Info = info;
        return true;
    }
}

OutputFile::~OutputFile() {
    Abandon();
}

bool OutputFile::Open(const std::string& path, std::string& error, Arrival arrival) {
    Abandon();
    OutputTarget target;
    if (!ResolveOutput(path, target, error)) return false;

    int fd = -1;
    std::string temporary;
    std::string finalName = target.File;
    if (target.Descriptor >= 0) {
        // A copy of the descriptor shares the shell's file offset, so the output lands where the shell's
        // redirection put it, after what was written there before.
        fd = ::fcntl(target.Descriptor, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
            error = Why(path, "cannot write", errno);
            return false;
        }
    } else if (target.InPlace) {
        fd = ::open(target.File.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) {
            error = Why(path, "cannot write", errno);
            return false;
        }
    } else {
        if (!MayReplace(path, target, error)) return false;
        // The temporary lives beside the target, so that the rename stays within one file system.
        fd = MakeTemporary(path, target, temporary, error);
        if (fd < 0) return false;
        if (arrival == Arrival::AsItGoes) {
            // Under its own name from the start, so that whatever is written stays findable after a crash. A name
            // too long to take the suffix keeps the hidden name instead.
            const std::string part = target.File + std::string(PartSuffix);
            if (std::rename(temporary.c_str(), part.c_str()) == 0) {
                temporary = part;
            } else if (errno != ENAMETOOLONG) {
                error = Why(path, "cannot create", errno);
                ::close(fd);
                ::unlink(temporary.c_str());
                return false;
            }
        }
    }
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        const int code = errno;
        ::close(fd);
        if (!temporary.empty()) ::unlink(temporary.c_str());
        error = Why(path, "cannot create", code);
        return false;
    }
    open_ = true;
    path_ = path;
    target_ = std::move(finalName);
    temporary_ = std::move(temporary);
    failure_ = 0;
    return true;
}

void OutputFile::Fail(int code) {
    failure_ = code != 0 ? code : EIO;
    std::fclose(file_);
    file_ = nullptr;
    // Gone at once, not at the end: on a nearly full disk its blocks are what the other outputs need.
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

bool OutputFile::Write(std::string_view text) {
    if (!file_) return false;
    if (text.empty()) return true;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
        Fail(errno);
        return false;
    }
    return true;
}

bool OutputFile::Flush() {
    if (!file_) return false;
    errno = 0;
    if (std::fflush(file_) != 0) {
        Fail(errno);
        return false;
    }
    return true;
}

std::string OutputFile::Failure() const {
    if (!open_) return (path_.empty() ? std::string("output file") : path_) + ": not open for writing";
    return Why(path_, "cannot write", failure_ != 0 ? failure_ : EIO);
}

bool OutputFile::Commit(std::string& error) {
    if (!open_) {
        error = (path_.empty() ? std::string("output file") : path_) + ": not open for writing";
        return false;
    }
    if (file_) {
        // Buffered data meets a full disk only here, so the flush and the close are checked like any write.
        errno = 0;
        if (std::fflush(file_) != 0 && failure_ == 0) failure_ = errno != 0 ? errno : EIO;
        if (std::ferror(file_) && failure_ == 0) failure_ = EIO;
        errno = 0;
        if (std::fclose(file_) != 0 && failure_ == 0) failure_ = errno != 0 ? errno : EIO;
        file_ = nullptr;
    }
    if (failure_ == 0 && !temporary_.empty() && std::rename(temporary_.c_str(), target_.c_str()) != 0)
        failure_ = errno;
    const bool ok = failure_ == 0;
    if (!ok) {
        error = Why(path_, "cannot write", failure_);
        if (!temporary_.empty()) ::unlink(temporary_.c_str());
    }
    open_ = false;
    temporary_.clear();
    failure_ = 0;
    return ok;
}

void OutputFile::Abandon() {
    if (!open_) return;
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    open_ = false;
    temporary_.clear();
    failure_ = 0;
}

bool CanWrite(const std::string& path, std::string& error) {
    OutputTarget target;
    if (!ResolveOutput(path, target, error)) return false;
    if (target.Descriptor >= 0) return true;
    if (target.InPlace) {
        // Opening a pipe to probe it would wait for its reader and then hand it an early end.
        if (::faccessat(AT_FDCWD, target.File.c_str(), W_OK, AT_EACCESS) == 0) return true;
        error = Why(path, "cannot write", errno);
        return false;
    }
    if (!MayReplace(path, target, error)) return false;
    std::string temporary;
    const int fd = MakeTemporary(path, target, temporary, error);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(temporary.c_str());
    return true;
}

}  // namespace run
