// SPDX-License-Identifier: MIT
#pragma once
// The files the program reads and writes, as the operating system has them: what a name is, where an output
// written to a name goes, temporaries renamed over their targets, folders, and small reads that never wait.
// Failures are errno-style codes from <cerrno> (0 is none), which every implementation gives in those terms.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

// An open file of the system; NoHandle is none.
using Handle = int;
inline constexpr Handle NoHandle = -1;

// What tells two files apart however they are named: the volume and the file's number on it (the device and
// the inode on POSIX, a volume serial and a file index on Windows).
struct FileId {
    std::uint64_t Volume = 0;
    std::uint64_t Index = 0;
    bool operator==(const FileId&) const = default;
};

// What a name stands for.
enum class FileKind {
    Regular,
    Folder,
    Link,    // a symbolic link, which only LinkStatus reports
    Device,  // a character device (/dev/null, a terminal): it keeps nothing written to it
    Other,   // a pipe, a socket, a block device
};

// A file that is there.
struct FileInfo {
    FileKind Kind = FileKind::Regular;
    FileId Id;
};

// The file at path with its links followed; 0 or the failure code (ENOENT when nothing is there).
int FileStatus(const std::string& path, FileInfo& info);

// The name path itself, a symbolic link reported as a Link; 0 or the failure code.
int LinkStatus(const std::string& path, FileInfo& info);

// The absolute name of the existing folder, every link, "." and ".." resolved; nothing when it cannot be.
std::optional<std::string> RealFolder(const std::string& folder);

// True when the C stream file reads a folder (which some C libraries open for reading).
bool IsFolder(std::FILE* file);

// What the system keeps of an existing file that its replacement must keep too: permissions and owner.
struct Keeping {
    unsigned Mode = 0;
    std::uint64_t Owner = 0;
    std::uint64_t Group = 0;
};

// Where an output written to a name goes, found without opening or creating anything.
struct OutputTarget {
    std::string File;      // the file written: the name with every link followed; empty for a descriptor
    Handle Descriptor = NoHandle;  // the open descriptor that a name like /dev/stdout or /dev/fd/3 stands for
    bool Exists = false;   // File, or the descriptor, is there now
    bool InPlace = false;  // a descriptor, device, pipe or socket: written straight into, never replaced
    FileInfo Info;         // what File or the descriptor is, when it exists
    Keeping Kept;          // what a replacement of an existing File keeps
};

// Follows path's links and descriptor names to where an output written there goes; 0 or the failure code
// (ELOOP past as many links as the system follows, EBADF for a descriptor not open for writing). A folder is
// found as any file is (Info.Kind Folder); an empty path is the caller's to refuse.
int ResolveOutput(const std::string& path, OutputTarget& target);

// 0 when the existing regular file of target may be replaced (its permissions allow it, and in a sticky
// folder such as /tmp the player owns it or the folder); else the failure code.
int MayReplace(const OutputTarget& target);

// 0 when the device or pipe of target may be opened for writing, found without opening it (a pipe would wait
// for its reader); else the failure code.
int MayWriteInPlace(const OutputTarget& target);

// Opens target's descriptor, device or pipe to write straight into it (a descriptor at the offset the shell
// gave it), closed when the program starts another; 0 or the failure code.
int OpenInPlace(const OutputTarget& target, Handle& handle);

// Makes a new, empty file beside target's File under a fresh hidden name, with the existing file's mode (and,
// for the superuser, its owner) or a new file's, always its owner's to write; 0 with its name in temporary,
// or the failure code. On POSIX the name carries its owner (".vrtulnik-PID-BOOT-XXXXXX"), and the
// temporaries in that folder whose owners are gone (a crash left them) are removed first.
int MakeTemporary(const OutputTarget& target, std::string& temporary, Handle& handle);

// As MakeTemporary, but where the system can (Linux's O_TMPFILE) the file has no name at all until
// NameTemporary gives it one, so that a crash leaves nothing of it; temporary is then empty. Elsewhere, and
// where the file system cannot, it is MakeTemporary's named file.
int MakeUnnamedTemporary(const OutputTarget& target, std::string& temporary, Handle& handle);

// Gives the file open as handle, made by MakeUnnamedTemporary, a hidden name beside targetFile in temporary,
// ready to be put under its name with Replace; nothing to do when temporary holds its name already. 0 or the
// failure code.
int NameTemporary(Handle handle, const std::string& targetFile, std::string& temporary);

// For tests: while always, MakeUnnamedTemporary names every temporary, as on a file system without unnamed
// files.
void NameTemporariesAlways(bool always);

// A C stream that writes to handle and owns it from now on; 0, or the failure code with handle still open.
int StreamOf(Handle handle, std::FILE*& stream);

// Closes handle.
void Close(Handle handle);

// Puts the file from under the name to in one step, replacing the regular file there: a reader sees the old
// file or the new one, never a part of either; 0 or the failure code.
int Replace(const std::string& from, const std::string& to);

// Puts the file from under the name to where no file is: EEXIST when one is there (a link or a folder
// included), and nothing is replaced; 0 or the failure code.
int MoveToNewName(const std::string& from, const std::string& to);

// Removes the file at path, when there is one.
void Remove(const std::string& path);

// Creates an empty regular file at path where no file is (EEXIST when one is, a link included); 0 or the
// failure code.
int CreateNew(const std::string& path);

// Makes folder and every missing folder above it with mode (less the umask), as mkdir -p does; a folder
// that is there already is fine. 0, or the failure code with the folder that could not be made (or is no
// folder) in failed.
int MakeFolders(std::string_view folder, unsigned mode, std::string& failed);

// The names of the entries of folder ("." and ".." left out), in no particular order; 0 or the failure code
// (ENOENT when no folder has the name).
int FolderNames(const std::string& folder, std::vector<std::string>& names);

// The folder part of path: everything before its last separator, "" when it has none.
std::string_view FolderOf(std::string_view path);

// What a bounded read found.
enum class ReadOutcome {
    Read,        // the text is the whole file
    Failed,      // the code says why; ENOENT when no file has the name
    NotRegular,  // a folder, pipe, device or socket is under the name
    TooLarge,    // the file holds more than the limit, or grew past it while it was read
};

// Reads the regular file at path whole when it holds at most limit bytes, never waiting for a pipe or a
// device under the name; the outcome, with the text or the failure code.
ReadOutcome ReadSmallFile(const std::string& path, std::size_t limit, std::string& text, int& code);

// A C stream reading the file at path from its start, to be closed with std::fclose; nullptr with the failure
// code (ENOENT when no file has the name).
std::FILE* OpenToRead(const std::string& path, int& code);

// Takes the lock that the file at path stands for, which every program taking it with this call (another
// handle of this one too) waits for: the file is made, empty, when it is missing, and a holder is waited for
// at most waitMs milliseconds. 0 with the lock's handle, EWOULDBLOCK when it is held still, or the failure
// code.
int TakeLock(const std::string& path, unsigned waitMs, Handle& handle);

// Gives the lock of handle back and closes it.
void ReleaseLock(Handle handle);

}  // namespace sys
