// SPDX-License-Identifier: MIT
#include "system/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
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
// A temporary's name does not grow with the file's, so any name that may be written has one. It carries its
// owner, the process and the boot it ran in, so that the next program writing beside it can tell one a crash
// left (its owner gone) from one another program is writing: ".vrtulnik-PID-BOOT-XXXXXX".
constexpr std::string_view TemporaryPrefix = ".vrtulnik-";
// The boot's identity as a name holds it: 32 hex digits, the dashes of the kernel's boot_id left out.
constexpr std::size_t BootLength = 32;
// Set by tests: temporaries always get a name, as on a file system without unnamed files.
bool namedOnly = false;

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

namespace {

// This boot's identity for a temporary's name; "0" where the kernel does not say (the owner's process alone
// then tells whether it is gone).
const std::string& BootId() {
    static const std::string id = [] {
        std::string text;
        int code = 0;
        std::string digits;
        if (ReadSmallFile("/proc/sys/kernel/random/boot_id", 64, text, code) == ReadOutcome::Read)
            for (const char c : text)
                if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) digits += c;
        return digits.size() == BootLength ? digits : std::string("0");
    }();
    return id;
}

// The name of a temporary of this process, to give mkstemp.
std::string OwnedTemplate() {
    return std::string(TemporaryPrefix) + std::to_string(::getpid()) + "-" + BootId() + "-XXXXXX";
}

// True when name is a temporary that says whose it is, and that owner is gone: it ran in another boot, or
// its process has ended. A temporary of another form (an older program's) says nothing, and stays.
bool LeftByAGoneOwner(std::string_view name) {
    if (!name.starts_with(TemporaryPrefix)) return false;
    name.remove_prefix(TemporaryPrefix.size());
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || !AllDigits(name.substr(0, dash))) return false;
    const long pid = std::strtol(std::string(name.substr(0, dash)).c_str(), nullptr, 10);
    name.remove_prefix(dash + 1);
    const std::size_t boot = name.find('-');
    if (boot == std::string_view::npos || name.size() != boot + 7) return false;
    if (name.substr(0, boot) != BootId()) return true;
    // A process that is there, ours or another user's, may still be writing it.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes from folder the temporaries whose owners are gone: what a crash (or SIGKILL) left of an output.
void RemoveLeftTemporaries(const std::string& folder) {
    DIR* const dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!LeftByAGoneOwner(entry->d_name)) continue;
        // Only a regular file: a link or a folder of that name is someone's own.
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Gives the new file handle the mode (and, for the superuser, the owner) target's replacement keeps; 0 or the
// failure code.
int GiveMode(Handle handle, const OutputTarget& target) {
    // A new file is always its owner's to read and write again, whatever the umask says: the page's file
    // system reports a umask of 0777, which would leave an output nobody may open.
    const mode_t mode = target.Exists ? static_cast<mode_t>(target.Kept.Mode) : ((0666 & ~CurrentUmask()) | 0600);
    // Another owner is kept where the system lets us; where it does not, the file simply becomes ours.
    if (target.Exists && ::geteuid() == 0) {
        const bool ownerKept = ::fchown(handle, static_cast<uid_t>(target.Kept.Owner),
                                        static_cast<gid_t>(target.Kept.Group)) == 0;
        static_cast<void>(ownerKept);
    }
    return ::fchmod(handle, mode) == 0 ? 0 : errno;
}

// Six letters and digits for a name, others at each call.
std::string SixLetters() {
    constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::uint64_t state = static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull + 1;
    // xorshift64: only different names are asked of it, and a taken one is simply tried again.
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    std::string letters;
    for (std::uint64_t rest = state; letters.size() < 6; rest /= Letters.size()) letters += Letters[rest % Letters.size()];
    return letters;
}

// The name /proc gives the open file handle, through which a file without a name of its own is linked.
std::string DescriptorPath(Handle handle) {
    return "/proc/self/fd/" + std::to_string(handle);
}

}  // namespace

int MakeTemporary(const OutputTarget& target, std::string& temporary, Handle& handle) {
    RemoveLeftTemporaries(Folder(target.File));
    // Beside the target, so that the rename that puts it under the target's name stays within one file system.
    temporary = Beside(target.File, OwnedTemplate());
    handle = ::mkstemp(temporary.data());
    if (handle < 0) {
        const int code = errno;
        temporary.clear();
        return code;
    }
    ::fcntl(handle, F_SETFD, FD_CLOEXEC);
    if (const int code = GiveMode(handle, target); code != 0) {
        ::close(handle);
        ::unlink(temporary.c_str());
        temporary.clear();
        handle = NoHandle;
        return code;
    }
    return 0;
}

int MakeUnnamedTemporary(const OutputTarget& target, std::string& temporary, Handle& handle) {
#ifdef O_TMPFILE
    if (!namedOnly) {
        RemoveLeftTemporaries(Folder(target.File));
        temporary.clear();
        // A file in the target's folder that no name reaches: a crash, even SIGKILL, leaves nothing of it.
        handle = ::open(Folder(target.File).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (handle >= 0) {
            struct stat info {};
            // It is named at the commit through /proc; without /proc it could never be, so it is not used.
            if (::stat(DescriptorPath(handle).c_str(), &info) != 0) {
                ::close(handle);
            } else if (const int code = GiveMode(handle, target); code != 0) {
                ::close(handle);
                handle = NoHandle;
                return code;
            } else {
                return 0;
            }
        }
        // A file system without unnamed files says EOPNOTSUPP, an older kernel EISDIR or EINVAL; a missing or
        // locked folder fails the named temporary below the same way, which says so.
    }
#endif
    return MakeTemporary(target, temporary, handle);
}

int NameTemporary(Handle handle, const std::string& targetFile, std::string& temporary) {
    if (!temporary.empty()) return 0;
    // The name it is linked under first carries its owner like any temporary's, so that a crash between the
    // link and the rename leaves nothing the next program would not remove.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = Beside(targetFile, OwnedTemplate());
        // mkstemp's part of the name, made here without creating the file: linkat refuses a name that is taken.
        name.replace(name.size() - 6, 6, SixLetters());
        if (::linkat(AT_FDCWD, DescriptorPath(handle).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary = std::move(name);
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

void NameTemporariesAlways(bool always) {
    namedOnly = always;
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

int FolderNames(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    DIR* const dir = ::opendir(folder.c_str());
    if (dir == nullptr) return errno;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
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

int TakeLock(const std::string& path, unsigned waitMs, Handle& handle) {
    handle = NoHandle;
    // Never waiting on the open: something that is no file under the name (a pipe) must not stop the game.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) return errno;
    // flock, not fcntl: its lock belongs to the open file, so two keepers in one process exclude each other
    // as two processes do, and closing some other descriptor of the file does not drop it. Each try is
    // immediate, so that a holder that never lets go costs at most the wait asked for.
    constexpr unsigned StepMs = 5;
    for (unsigned waited = 0;; waited += StepMs) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            handle = fd;
            return 0;
        }
        const int code = errno;
        if (code == EINTR) continue;
        if (code != EWOULDBLOCK || waited >= waitMs) {
            ::close(fd);
            return code;
        }
        const struct timespec step {0, static_cast<long>(StepMs) * 1000000L};
        ::nanosleep(&step, nullptr);
    }
}

void ReleaseLock(Handle handle) {
    if (handle == NoHandle) return;
    ::flock(handle, LOCK_UN);
    ::close(handle);
}

}  // namespace sys
