// SPDX-License-Identifier: MIT
#include "system/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace sys {

namespace {

// As many links as the system itself follows before it gives up with ELOOP.
constexpr int MaxLinks = 40;
// The temporary's name does not grow with the file's, so any name that may be written has one.
constexpr std::string_view TemporaryName = ".vrtulnik-XXXXXX";

FileKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return FileKind::Regular;
    if (S_ISDIR(mode)) return FileKind::Folder;
    if (S_ISLNK(mode)) return FileKind::Link;
    if (S_ISCHR(mode)) return FileKind::Device;
    return FileKind::Other;
}

FileInfo InfoOf(const struct stat& status) {
    FileInfo info;
    info.Kind = KindOf(status.st_mode);
    info.Id.Volume = static_cast<std::uint64_t>(status.st_dev);
    info.Id.Index = static_cast<std::uint64_t>(status.st_ino);
    return info;
}

Keeping KeepingOf(const struct stat& status) {
    Keeping kept;
    // The permission bits only: a set-user-ID bit has no business on a trace.
    kept.Mode = static_cast<unsigned>(status.st_mode & 0777);
    kept.Owner = static_cast<std::uint64_t>(status.st_uid);
    kept.Group = static_cast<std::uint64_t>(status.st_gid);
    return kept;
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

}  // namespace

int FileStatus(const std::string& path, FileInfo& info) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return errno;
    info = InfoOf(status);
    return 0;
}

int LinkStatus(const std::string& path, FileInfo& info) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return errno;
    info = InfoOf(status);
    return 0;
}

std::optional<std::string> RealFolder(const std::string& folder) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(folder.c_str(), nullptr), &std::free);
    if (!resolved) return std::nullopt;
    return std::string(resolved.get());
}

bool IsFolder(std::FILE* file) {
    struct stat status {};
    return ::fstat(::fileno(file), &status) == 0 && S_ISDIR(status.st_mode);
}

int ResolveOutput(const std::string& path, OutputTarget& target) {
    target = OutputTarget{};
    std::string current = path;
    for (int links = 0;; ++links) {
        if (const int fd = DescriptorNamed(current); fd >= 0) {
            // Not open, or open for reading only: the system would answer a write with EBADF.
            const int flags = ::fcntl(fd, F_GETFL);
            struct stat status {};
            if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || ::fstat(fd, &status) != 0) return EBADF;
            target.Descriptor = fd;
            target.Exists = true;
            target.InPlace = true;
            target.Info = InfoOf(status);
            target.Kept = KeepingOf(status);
            return 0;
        }
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0) {
            if (errno != ENOENT && errno != ENOTDIR) return errno;
            // Nothing there yet (a dangling link's target included): the file will be made here, and making
            // its temporary tells whether the folder exists and may be written.
            target.File = current;
            return 0;
        }
        if (S_ISLNK(status.st_mode)) {
            // The link stays a link: what it leads to is written instead.
            if (links == MaxLinks) return ELOOP;
            std::string to(PATH_MAX, '\0');
            const ssize_t length = ::readlink(current.c_str(), to.data(), to.size());
            if (length < 0) return errno;
            if (static_cast<std::size_t>(length) >= to.size()) return ENAMETOOLONG;
            to.resize(static_cast<std::size_t>(length));
            current = to.starts_with('/') ? to : Beside(current, to);
            continue;
        }
        target.File = current;
        target.Exists = true;
        // A device, a pipe or a socket is written in place: a regular file renamed over it would replace it.
        target.InPlace = !S_ISREG(status.st_mode);
        target.Info = InfoOf(status);
        target.Kept = KeepingOf(status);
        return 0;
    }
}

int MayReplace(const OutputTarget& target) {
    if (!target.Exists) return 0;
    // Its permissions decide, as they would for an editor.
    if (::faccessat(AT_FDCWD, target.File.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    // In a sticky folder only the file's or the folder's owner may rename over it.
    const uid_t self = ::geteuid();
    struct stat folder {};
    if (self != 0 && ::stat(Folder(target.File).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
        target.Kept.Owner != self && folder.st_uid != self)
        return EPERM;
    return 0;
}

int MayWriteInPlace(const OutputTarget& target) {
    if (target.Descriptor != NoHandle) return 0;
    return ::faccessat(AT_FDCWD, target.File.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

int OpenInPlace(const OutputTarget& target, Handle& handle) {
    // A copy of the descriptor shares the shell's file offset, so the output lands where the shell's
    // redirection put it, after what was written there before.
    handle = target.Descriptor != NoHandle ? ::fcntl(target.Descriptor, F_DUPFD_CLOEXEC, 0)
                                           : ::open(target.File.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    return handle < 0 ? errno : 0;
}

int MakeTemporary(const OutputTarget& target, std::string& temporary, Handle& handle) {
    // Beside the target, so that the rename that puts it under the target's name stays within one file system.
    temporary = Beside(target.File, TemporaryName);
    handle = ::mkstemp(temporary.data());
    if (handle < 0) {
        const int code = errno;
        temporary.clear();
        return code;
    }
    ::fcntl(handle, F_SETFD, FD_CLOEXEC);
    // A new file is always its owner's to read and write again, whatever the umask says: the page's file
    // system reports a umask of 0777, which would leave an output nobody may open.
    const mode_t mode = target.Exists ? static_cast<mode_t>(target.Kept.Mode) : ((0666 & ~CurrentUmask()) | 0600);
    // Another owner is kept where the system lets us; where it does not, the file simply becomes ours.
    if (target.Exists && ::geteuid() == 0) {
        const bool ownerKept = ::fchown(handle, static_cast<uid_t>(target.Kept.Owner),
                                        static_cast<gid_t>(target.Kept.Group)) == 0;
        static_cast<void>(ownerKept);
    }
    if (::fchmod(handle, mode) != 0) {
        const int code = errno;
        ::close(handle);
        ::unlink(temporary.c_str());
        temporary.clear();
        handle = NoHandle;
        return code;
    }
    return 0;
}

int StreamOf(Handle handle, std::FILE*& stream) {
    stream = ::fdopen(handle, "wb");
    return stream == nullptr ? errno : 0;
}

void Close(Handle handle) {
    ::close(handle);
}

int Replace(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int MoveToNewName(const std::string& from, const std::string& to) {
    // Linux renames without replacing in one step; elsewhere, and on file systems that cannot, a second
    // name made with link() (which never replaces) and the first removed.
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
#endif
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST || (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP)) return errno;
    // A file system without hard links: the name is looked at first, which another program could beat.
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void Remove(const std::string& path) {
    ::unlink(path.c_str());
}

int CreateNew(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

int MakeFolders(std::string_view folder, unsigned mode, std::string& failed) {
    // Built up one name at a time, with one slash between names however many the path has.
    std::string sofar = folder.starts_with('/') ? "/" : "";
    std::size_t at = 0;
    while (at < folder.size()) {
        std::size_t end = folder.find('/', at);
        if (end == std::string_view::npos) end = folder.size();
        if (end > at) {
            if (!sofar.empty() && !sofar.ends_with('/')) sofar += '/';
            sofar.append(folder.substr(at, end - at));
            struct stat info {};
            const bool there = ::stat(sofar.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
            // A file on the way is named by the folder below it, which the system then refuses to make;
            // a folder another program makes at the same moment is there, as wanted.
            if (!there && ::mkdir(sofar.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
                failed = sofar;
                return errno;
            }
        }
        at = end + 1;
    }
    // The last name must be a folder in the end, not a file of that name.
    if (sofar.empty()) return 0;
    struct stat info {};
    if (::stat(sofar.c_str(), &info) != 0) {
        failed = sofar;
        return errno;
    }
    if (!S_ISDIR(info.st_mode)) {
        failed = sofar;
        return ENOTDIR;
    }
    return 0;
}

std::string_view FolderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::FILE* OpenToRead(const std::string& path, int& code) {
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    code = file == nullptr ? errno : 0;
    return file;
}

ReadOutcome ReadSmallFile(const std::string& path, std::size_t limit, std::string& text, int& code) {
    text.clear();
    code = 0;
    // Non-blocking, so that a pipe under the name cannot stop the program; it is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        code = errno;
        return ReadOutcome::Failed;
    }
    struct stat info {};
    ReadOutcome outcome = ReadOutcome::Read;
    if (::fstat(fd, &info) != 0) {
        code = errno;
        outcome = ReadOutcome::Failed;
    } else if (!S_ISREG(info.st_mode)) {
        outcome = ReadOutcome::NotRegular;
    } else if (static_cast<std::uint64_t>(info.st_size) > limit) {
        outcome = ReadOutcome::TooLarge;
    } else {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                code = errno;
                outcome = ReadOutcome::Failed;
                break;
            }
            if (got == 0) break;
            text.append(buffer, static_cast<std::size_t>(got));
            // The file may grow while it is read; the limit holds all the same.
            if (text.size() > limit) {
                outcome = ReadOutcome::TooLarge;
                break;
            }
        }
    }
    ::close(fd);
    if (outcome != ReadOutcome::Read) text.clear();
    return outcome;
}

}  // namespace sys
