// SPDX-License-Identifier: MIT
#include "system/files.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include "system/windows/wide_text.hpp"

namespace sys {

namespace {

using windows::IsDeviceName;
using windows::LastErrno;
using windows::Narrow;
using windows::SystemPath;

constexpr std::string_view TemporaryPrefix = ".vrtulnik-";
// Every process may read, write, rename and delete what this program merely looks at.
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A handle closed at the end of its scope.
class OpenFile {
public:
    explicit OpenFile(HANDLE handle) : handle_(handle) {}
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (Valid()) ::CloseHandle(handle_);
    }
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

// Opens path only to ask about it (a folder too), following links unless told otherwise.
HANDLE OpenToLook(const std::string& path, bool followLinks) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    return ::CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING, flags,
                         nullptr);
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

std::size_t LastSeparator(std::string_view path) {
    return path.find_last_of("/\\");
}

// path with its last component replaced by name.
std::string Beside(const std::string& path, std::string_view name) {
    const std::size_t slash = LastSeparator(path);
    if (slash != std::string::npos) return path.substr(0, slash + 1) + std::string(name);
    // "C:name" is in the drive's current folder: the temporary goes there too.
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2) + std::string(name);
    return std::string(name);
}

// What the handle's file is: its kind and its identity, the volume's serial number and the file's index.
int InfoOfHandle(HANDLE handle, FileInfo& info, DWORD* attributes = nullptr) {
    info = FileInfo{};
    const DWORD type = ::GetFileType(handle);
    if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
        info.Kind = type == FILE_TYPE_CHAR ? FileKind::Device : FileKind::Other;
        // A console or a pipe has no index; the handle itself tells this one from any other.
        info.Id.Index = reinterpret_cast<std::uintptr_t>(handle);
        if (attributes != nullptr) *attributes = 0;
        return 0;
    }
    BY_HANDLE_FILE_INFORMATION about{};
    if (!::GetFileInformationByHandle(handle, &about)) return LastErrno();
    if ((about.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        info.Kind = FileKind::Link;
    else if ((about.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        info.Kind = FileKind::Folder;
    info.Id.Volume = about.dwVolumeSerialNumber;
    info.Id.Index = (static_cast<std::uint64_t>(about.nFileIndexHigh) << 32) | about.nFileIndexLow;
    if (attributes != nullptr) *attributes = about.dwFileAttributes;
    return 0;
}

// A reserved device name: the device, always there, shared by whoever writes to it.
FileInfo DeviceInfo() {
    FileInfo info;
    info.Kind = FileKind::Device;
    return info;
}

int Status(const std::string& path, FileInfo& info, bool followLinks) {
    if (IsDeviceName(path)) {
        info = DeviceInfo();
        return 0;
    }
    const OpenFile file(OpenToLook(path, followLinks));
    if (!file.Valid()) return LastErrno();
    const int code = InfoOfHandle(file.Get(), info);
    // A link followed is its target; only LinkStatus reports a link.
    if (code == 0 && followLinks && info.Kind == FileKind::Link) info.Kind = FileKind::Regular;
    return code;
}

// The name the system gives an open file in the end, every link resolved, without the \\?\ prefix where
// the name does not need it.
std::optional<std::string> FinalName(HANDLE handle) {
    const DWORD needed = ::GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (needed == 0) return std::nullopt;
    std::wstring name(needed, L'\0');
    const DWORD got =
        ::GetFinalPathNameByHandleW(handle, name.data(), needed, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (got == 0 || got >= needed) return std::nullopt;
    name.resize(got);
    if (name.size() < MAX_PATH - 12) {
        if (name.starts_with(L"\\\\?\\UNC\\"))
            name = L"\\\\" + name.substr(8);
        else if (name.starts_with(L"\\\\?\\"))
            name = name.substr(4);
    }
    return Narrow(name);
}

bool AllDigits(std::string_view text) {
    if (text.empty() || text.size() > 9) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The C library's descriptor a name stands for: the same names as elsewhere ("-" reaches the seam as
// /dev/stdout), so that a script's paths mean the same on every system.
int DescriptorNamed(const std::string& path) {
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    constexpr std::string_view Prefix = "/dev/fd/";
    if (path.size() > Prefix.size() && path.starts_with(Prefix) && AllDigits(std::string_view(path).substr(Prefix.size())))
        return std::stoi(path.substr(Prefix.size()));
    return -1;
}

// A descriptor of the C library on the handle, written in binary: the bytes as the program wrote them.
int DescriptorOf(HANDLE handle, Handle& descriptor) {
    descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        ::CloseHandle(handle);
        descriptor = NoHandle;
        return EMFILE;
    }
    return 0;
}

}  // namespace

int FileStatus(const std::string& path, FileInfo& info) {
    return Status(path, info, true);
}

int LinkStatus(const std::string& path, FileInfo& info) {
    return Status(path, info, false);
}

std::optional<std::string> RealFolder(const std::string& folder) {
    const OpenFile file(OpenToLook(folder, true));
    if (!file.Valid()) return std::nullopt;
    return FinalName(file.Get());
}

bool IsFolder(std::FILE* file) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
    BY_HANDLE_FILE_INFORMATION about{};
    return handle != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(handle, &about) &&
           (about.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int ResolveOutput(const std::string& path, OutputTarget& target) {
    target = OutputTarget{};
    if (const int fd = DescriptorNamed(path); fd >= 0) {
        const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
        if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return EBADF;
        if (InfoOfHandle(handle, target.Info) != 0) {
            // A handle the shell opened for writing alone may not be asked about: the file under its name may.
            const std::optional<std::string> name = FinalName(handle);
            const OpenFile file(name ? OpenToLook(*name, true) : INVALID_HANDLE_VALUE);
            if (!file.Valid() || InfoOfHandle(file.Get(), target.Info) != 0) {
                target.Info = FileInfo{};
                target.Info.Id.Index = reinterpret_cast<std::uintptr_t>(handle);
            }
        }
        target.Descriptor = fd;
        target.Exists = true;
        target.InPlace = true;
        return 0;
    }
    if (IsDeviceName(path)) {
        // NUL, CON and the ports are no files: they are written straight into.
        target.File = path;
        target.Exists = true;
        target.InPlace = true;
        target.Info = DeviceInfo();
        return 0;
    }
    const OpenFile named(OpenToLook(path, false));
    if (!named.Valid()) {
        const int code = LastErrno();
        if (code != ENOENT) return code;
        // Nothing there yet: the file will be made here, and making its temporary tells whether the folder
        // exists and may be written. Its name is kept with forward slashes, as the run's tools split a
        // name into its folder and file, so that two spellings of one file to come meet in one folder.
        target.File = path;
        std::replace(target.File.begin(), target.File.end(), '\\', '/');
        return 0;
    }
    DWORD attributes = 0;
    FileInfo info;
    if (const int code = InfoOfHandle(named.Get(), info, &attributes); code != 0) return code;
    target.File = path;
    if (info.Kind == FileKind::Link) {
        // The link stays a link: what it leads to is written instead, under its final name.
        const OpenFile followed(OpenToLook(path, true));
        if (!followed.Valid()) {
            const int code = LastErrno();
            if (code != ENOENT) return code;
            return 0;  // a dangling link: nothing there yet
        }
        const std::optional<std::string> final = FinalName(followed.Get());
        if (!final) return LastErrno();
        target.File = *final;
        if (const int code = InfoOfHandle(followed.Get(), info, &attributes); code != 0) return code;
    }
    target.Exists = true;
    target.InPlace = info.Kind == FileKind::Device || info.Kind == FileKind::Other;
    target.Info = info;
    // The attributes a replacement keeps: hidden, archive and the like, never read-only (which refuses it).
    target.Kept.Mode = static_cast<unsigned>(attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    return 0;
}

int MayReplace(const OutputTarget& target) {
    if (!target.Exists) return 0;
    // A read-only file is refused by its attribute itself: where the permissions do not bind (Wine run by the
    // superuser), opening it for writing would succeed, and the rename would then replace it.
    const DWORD attributes = ::GetFileAttributesW(SystemPath(target.File).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return EACCES;
    // The file's own verdict, as an editor would meet it: opening it for writing (and changing nothing)
    // fails for a read-only file, one the player may not write, or one another program holds.
    const HANDLE handle = ::CreateFileW(SystemPath(target.File).c_str(), GENERIC_WRITE, ShareAll, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastErrno();
    ::CloseHandle(handle);
    return 0;
}

int MayWriteInPlace(const OutputTarget&) {
    // A device or a pipe here never waits to be opened: opening it is the test.
    return 0;
}

int OpenInPlace(const OutputTarget& target, Handle& handle) {
    handle = NoHandle;
    if (target.Descriptor != NoHandle) {
        // A copy of the descriptor shares the shell's file offset, so the output lands where the shell's
        // redirection put it.
        handle = ::_dup(target.Descriptor);
        if (handle < 0) {
            handle = NoHandle;
            return EBADF;
        }
        ::_setmode(handle, _O_BINARY);
        return 0;
    }
    const HANDLE file = ::CreateFileW(SystemPath(target.File).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastErrno();
    return DescriptorOf(file, handle);
}

int MakeTemporary(const OutputTarget& target, std::string& temporary, Handle& handle) {
    handle = NoHandle;
    // Beside the target, so that the move that puts it under the target's name stays on one volume.
    static std::mt19937 names{std::random_device{}() ^ ::GetCurrentProcessId() ^ ::GetTickCount()};
    constexpr std::string_view Letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    const DWORD attributes = target.Exists && target.Kept.Mode != 0 ? target.Kept.Mode : FILE_ATTRIBUTE_NORMAL;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(TemporaryPrefix);
        for (int i = 0; i < 6; ++i) name += Letters[names() % Letters.size()];
        temporary = Beside(target.File, name);
        const HANDLE file = ::CreateFileW(SystemPath(temporary).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                          nullptr, CREATE_NEW, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY),
                                          nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            const int code = DescriptorOf(file, handle);
            if (code != 0) {
                ::DeleteFileW(SystemPath(temporary).c_str());
                temporary.clear();
            }
            return code;
        }
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            temporary.clear();
            return windows::ErrnoOf(error);
        }
    }
    temporary.clear();
    return EEXIST;
}

int MakeUnnamedTemporary(const OutputTarget& target, std::string& temporary, Handle& handle) {
    // No file here is without a name: a crash leaves the named temporary, as it always has.
    return MakeTemporary(target, temporary, handle);
}

int NameTemporary(Handle, const std::string&, std::string& temporary) {
    return temporary.empty() ? EINVAL : 0;
}

void NameTemporariesAlways(bool) {}

int StreamOf(Handle handle, std::FILE*& stream) {
    stream = ::_fdopen(handle, "wb");
    return stream == nullptr ? errno : 0;
}

void Close(Handle handle) {
    ::_close(handle);
}

int Replace(const std::string& from, const std::string& to) {
    // One step on one volume, written through, so that the name holds the old file or the new one whole.
    return ::MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : LastErrno();
}

int MoveToNewName(const std::string& from, const std::string& to) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when anything has the name.
    if (::MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
    const DWORD why = ::GetLastError();
    return why == ERROR_ALREADY_EXISTS || why == ERROR_FILE_EXISTS ? EEXIST : LastErrno();
}

void Remove(const std::string& path) {
    ::DeleteFileW(SystemPath(path).c_str());
}

int CreateNew(const std::string& path) {
    const HANDLE file = ::CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE, ShareAll, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastErrno();
    ::CloseHandle(file);
    return 0;
}

int MakeFolders(std::string_view folder, unsigned, std::string& failed) {
    // The root the path starts from is there already: "C:\", "\\server\share\" or "\".
    std::size_t at = 0;
    if (folder.size() >= 2 && folder[1] == ':') {
        at = 2;
        if (folder.size() > 2 && IsSeparator(folder[2])) at = 3;
    } else if (folder.size() >= 2 && IsSeparator(folder[0]) && IsSeparator(folder[1])) {
        // The server and the share are no folders to make.
        std::size_t parts = 0;
        at = 2;
        while (at < folder.size() && parts < 2) {
            const std::size_t next = folder.find_first_of("/\\", at);
            at = next == std::string_view::npos ? folder.size() : next + 1;
            ++parts;
        }
    } else if (!folder.empty() && IsSeparator(folder[0])) {
        at = 1;
    }
    std::string sofar(folder.substr(0, at));
    std::string last;
    while (at < folder.size()) {
        std::size_t end = folder.find_first_of("/\\", at);
        if (end == std::string_view::npos) end = folder.size();
        if (end > at) {
            if (!sofar.empty() && !IsSeparator(sofar.back()) && !(sofar.size() == 2 && sofar[1] == ':')) sofar += '\\';
            sofar.append(folder.substr(at, end - at));
            last = sofar;
            const DWORD attributes = ::GetFileAttributesW(SystemPath(sofar).c_str());
            const bool there = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            // A folder another program makes at the same moment is there, as wanted.
            if (!there && !::CreateDirectoryW(SystemPath(sofar).c_str(), nullptr) &&
                ::GetLastError() != ERROR_ALREADY_EXISTS) {
                failed = sofar;
                return LastErrno();
            }
        }
        at = end + 1;
    }
    if (last.empty()) return 0;
    // The last name must be a folder in the end, not a file of that name.
    const DWORD attributes = ::GetFileAttributesW(SystemPath(last).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        failed = last;
        return LastErrno();
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        failed = last;
        return ENOTDIR;
    }
    return 0;
}

int FolderNames(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW((SystemPath(folder) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // An empty folder has no entry at all; a missing one is what the caller asks about.
        return error == ERROR_FILE_NOT_FOUND ? 0 : LastErrno();
    }
    do {
        const std::string name = Narrow(found.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return 0;
}

std::string_view FolderOf(std::string_view path) {
    const std::size_t slash = LastSeparator(path);
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

std::FILE* OpenToRead(const std::string& path, int& code) {
    // By the name's UTF-16 form, as every other file of the seam is opened.
    errno = 0;
    std::FILE* file = ::_wfopen(SystemPath(path).c_str(), L"rb");
    code = file == nullptr ? (errno != 0 ? errno : ENOENT) : 0;
    return file;
}

ReadOutcome ReadSmallFile(const std::string& path, std::size_t limit, std::string& text, int& code) {
    text.clear();
    code = 0;
    if (IsDeviceName(path)) return ReadOutcome::NotRegular;
    const OpenFile file(::CreateFileW(SystemPath(path).c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid()) {
        code = LastErrno();
        return ReadOutcome::Failed;
    }
    FileInfo info;
    if (const int status = InfoOfHandle(file.Get(), info); status != 0) {
        code = status;
        return ReadOutcome::Failed;
    }
    if (info.Kind != FileKind::Regular && info.Kind != FileKind::Link) return ReadOutcome::NotRegular;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.Get(), &size)) {
        code = LastErrno();
        return ReadOutcome::Failed;
    }
    if (static_cast<std::uint64_t>(size.QuadPart) > limit) return ReadOutcome::TooLarge;
    char buffer[4096];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) {
            code = LastErrno();
            text.clear();
            return ReadOutcome::Failed;
        }
        if (got == 0) break;
        text.append(buffer, got);
        // The file may grow while it is read; the limit holds all the same.
        if (text.size() > limit) {
            text.clear();
            return ReadOutcome::TooLarge;
        }
    }
    return ReadOutcome::Read;
}

int TakeLock(const std::string& path, unsigned waitMs, Handle& handle) {
    handle = NoHandle;
    if (IsDeviceName(path)) return EACCES;
    const HANDLE file = ::CreateFileW(SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, ShareAll, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastErrno();
    // A lock of the file's first byte, which belongs to this handle: another handle, of this program or of
    // another, is refused it until it is given back. Each try is immediate, so that a holder that never
    // lets go costs at most the wait asked for.
    constexpr unsigned StepMs = 5;
    for (unsigned waited = 0;; waited += StepMs) {
        OVERLAPPED start{};
        if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &start))
            return DescriptorOf(file, handle);
        const DWORD error = ::GetLastError();
        if (error != ERROR_LOCK_VIOLATION || waited >= waitMs) {
            ::CloseHandle(file);
            return error == ERROR_LOCK_VIOLATION ? EWOULDBLOCK : windows::ErrnoOf(error);
        }
        ::Sleep(StepMs);
    }
}

void ReleaseLock(Handle handle) {
    if (handle == NoHandle) return;
    OVERLAPPED start{};
    ::UnlockFileEx(reinterpret_cast<HANDLE>(::_get_osfhandle(handle)), 0, 1, 0, &start);
    ::_close(handle);
}

}  // namespace sys
