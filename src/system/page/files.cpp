// SPDX-License-Identifier: MIT
#include "system/files.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "system/held_files.hpp"

// The page's files live in the program's memory, a handful of them (a script, the trace, the recording,
// a screenshot) in one folder the page makes: a whole file system in the loader would cost the page more
// than the game's own code. Names are kept in their shortest absolute form; there are no links and no
// permissions, and the standard streams are the only descriptors a name stands for.

namespace sys {

namespace {

// The temporary's name does not grow with the file's, so any name that may be written has one.
constexpr std::string_view TemporaryPrefix = ".vrtulnik-";

// A file or a folder, and whether a name still leads to it (an open file outlives its name, as on POSIX).
struct Node {
    bool Folder = false;
    bool Named = true;
    std::string Data;
};

// An open file: its node, and for a reader where it has got to.
struct Opened {
    std::uint64_t File = 0;
    std::size_t At = 0;
};

struct Store {
    std::map<std::uint64_t, Node> Nodes;     // by their numbers, which are the files' identities
    std::map<std::string, std::uint64_t> Names;
    std::map<Handle, Opened> Open;
    std::set<Handle> Locks;  // the open handles that hold their file's lock
    std::uint64_t NextNode = 1;
    Handle NextHandle = 3;  // after the standard streams
    unsigned NextTemporary = 0;

    Store() {
        Nodes[0].Folder = true;
        Names["/"] = 0;
    }
};

Store& Files() {
    static Store store;
    return store;
}

// path made absolute (from the root, the page's working folder) with ".", ".." and repeated slashes gone.
std::string Normal(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view part = path.substr(at, end - at);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string normal;
    for (const std::string_view part : parts) normal.append("/").append(part);
    return normal.empty() ? "/" : normal;
}

// The folder that holds a normal name.
std::string Parent(const std::string& normal) {
    const std::size_t slash = normal.rfind('/');
    return slash == 0 ? "/" : normal.substr(0, slash);
}

// The node under a normal name, or nullptr.
Node* Find(const std::string& normal, std::uint64_t* number = nullptr) {
    Store& files = Files();
    const auto name = files.Names.find(normal);
    if (name == files.Names.end()) return nullptr;
    if (number != nullptr) *number = name->second;
    return &files.Nodes[name->second];
}

// 0 when the folder that would hold a normal name is there; else ENOENT, or ENOTDIR under a file.
int FolderFor(const std::string& normal) {
    const Node* folder = Find(Parent(normal));
    if (folder == nullptr) return ENOENT;
    return folder->Folder ? 0 : ENOTDIR;
}

// A new node under a normal name whose folder is there and which has no node yet; its number.
std::uint64_t Create(const std::string& normal, bool folder) {
    Store& files = Files();
    const std::uint64_t number = files.NextNode++;
    files.Nodes[number].Folder = folder;
    files.Names[normal] = number;
    return number;
}

// Forgets a node that neither a name nor an open handle leads to.
void DropIfUnused(std::uint64_t number) {
    Store& files = Files();
    const auto node = files.Nodes.find(number);
    if (node == files.Nodes.end() || node->second.Named) return;
    for (const auto& [handle, opened] : files.Open)
        if (opened.File == number) return;
    files.Nodes.erase(node);
}

// Takes the name away from its node.
void Unname(const std::string& normal) {
    Store& files = Files();
    const auto name = files.Names.find(normal);
    if (name == files.Names.end() || normal == "/") return;
    const std::uint64_t number = name->second;
    files.Names.erase(name);
    files.Nodes[number].Named = false;
    DropIfUnused(number);
}

FileInfo InfoOf(const Node& node, std::uint64_t number) {
    FileInfo info;
    info.Kind = node.Folder ? FileKind::Folder : FileKind::Regular;
    info.Id.Volume = 1;
    info.Id.Index = number;
    return info;
}

// The standard stream a name stands for, or -1.
int DescriptorNamed(const std::string& path) {
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    return -1;
}

Handle OpenNode(std::uint64_t number) {
    Store& files = Files();
    const Handle handle = files.NextHandle++;
    files.Open[handle] = Opened{number, 0};
    return handle;
}

Handle HandleOf(void* cookie) {
    return static_cast<Handle>(reinterpret_cast<std::intptr_t>(cookie));
}

void* CookieOf(Handle handle) {
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(handle));
}

// The C streams' calls into the held files. A write to a standard stream goes on to the C library's own.
ssize_t WriteHeld(void* cookie, const char* data, std::size_t size) {
    const Handle handle = HandleOf(cookie);
    if (handle == 1 || handle == 2) {
        std::FILE* stream = handle == 1 ? stdout : stderr;
        return static_cast<ssize_t>(std::fwrite(data, 1, size, stream));
    }
    const auto opened = Files().Open.find(handle);
    if (opened == Files().Open.end()) {
        errno = EBADF;
        return -1;
    }
    Files().Nodes[opened->second.File].Data.append(data, size);
    return static_cast<ssize_t>(size);
}

ssize_t ReadHeld(void* cookie, char* data, std::size_t size) {
    const auto opened = Files().Open.find(HandleOf(cookie));
    if (opened == Files().Open.end()) {
        errno = EBADF;
        return -1;
    }
    const std::string& held = Files().Nodes[opened->second.File].Data;
    const std::size_t at = std::min(opened->second.At, held.size());
    const std::size_t count = std::min(size, held.size() - at);
    std::memcpy(data, held.data() + at, count);
    opened->second.At = at + count;
    return static_cast<ssize_t>(count);
}

int CloseHeld(void* cookie) {
    Close(HandleOf(cookie));
    return 0;
}

}  // namespace

int FileStatus(const std::string& path, FileInfo& info) {
    if (const int fd = DescriptorNamed(path); fd >= 0) {
        info = FileInfo{FileKind::Device, FileId{0, static_cast<std::uint64_t>(fd)}};
        return 0;
    }
    std::uint64_t number = 0;
    const Node* node = Find(Normal(path), &number);
    if (node == nullptr) return ENOENT;
    info = InfoOf(*node, number);
    return 0;
}

int LinkStatus(const std::string& path, FileInfo& info) {
    return FileStatus(path, info);
}

std::optional<std::string> RealFolder(const std::string& folder) {
    const std::string normal = Normal(folder);
    const Node* node = Find(normal);
    if (node == nullptr || !node->Folder) return std::nullopt;
    return normal;
}

bool IsFolder(std::FILE*) {
    // OpenToRead refuses a folder, so no stream reads one.
    return false;
}

int ResolveOutput(const std::string& path, OutputTarget& target) {
    target = OutputTarget{};
    if (const int fd = DescriptorNamed(path); fd >= 0) {
        if (fd == 0) return EBADF;
        target.Descriptor = fd;
        target.Exists = true;
        target.InPlace = true;
        target.Info = FileInfo{FileKind::Device, FileId{0, static_cast<std::uint64_t>(fd)}};
        return 0;
    }
    target.File = path;
    std::uint64_t number = 0;
    const Node* node = Find(Normal(path), &number);
    if (node == nullptr) return 0;
    target.Exists = true;
    // A folder is refused by the caller; like any file that is not regular, it would be written in place.
    target.InPlace = node->Folder;
    target.Info = InfoOf(*node, number);
    target.Kept.Mode = 0644;
    return 0;
}

int MayReplace(const OutputTarget&) {
    // No permissions: every held file may be replaced.
    return 0;
}

int MayWriteInPlace(const OutputTarget& target) {
    return target.Descriptor != NoHandle ? 0 : EISDIR;
}

int OpenInPlace(const OutputTarget& target, Handle& handle) {
    // A standard stream is written through the C library's own stream, under its own number.
    handle = target.Descriptor;
    return handle != NoHandle ? 0 : EISDIR;
}

int MakeTemporary(const OutputTarget& target, std::string& temporary, Handle& handle) {
    temporary.clear();
    handle = NoHandle;
    const std::string normal = Normal(target.File);
    if (const int code = FolderFor(normal); code != 0) return code;
    Store& files = Files();
    // A fresh name: the counter's next value that no file has, as mkstemp's random letters would be.
    const std::size_t slash = target.File.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.File.substr(0, slash + 1);
    std::string name;
    do {
        name = folder + std::string(TemporaryPrefix) + std::to_string(100000 + files.NextTemporary++ % 900000);
    } while (Find(Normal(name)) != nullptr);
    handle = OpenNode(Create(Normal(name), false));
    temporary = name;
    return 0;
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
    stream = fopencookie(CookieOf(handle), "wb", cookie_io_functions_t{nullptr, WriteHeld, nullptr, CloseHeld});
    return stream == nullptr ? ENOMEM : 0;
}

void Close(Handle handle) {
    Store& files = Files();
    const auto opened = files.Open.find(handle);
    if (opened == files.Open.end()) return;
    const std::uint64_t number = opened->second.File;
    files.Open.erase(opened);
    DropIfUnused(number);
}

int Replace(const std::string& from, const std::string& to) {
    const std::string source = Normal(from);
    const std::string target = Normal(to);
    std::uint64_t number = 0;
    const Node* node = Find(source, &number);
    if (node == nullptr) return ENOENT;
    if (source == target) return 0;
    if (const int code = FolderFor(target); code != 0) return code;
    if (const Node* there = Find(target); there != nullptr && there->Folder) return EISDIR;
    Unname(target);
    Store& files = Files();
    files.Names.erase(source);
    files.Names[target] = number;
    return 0;
}

void Remove(const std::string& path) {
    const std::string normal = Normal(path);
    if (const Node* node = Find(normal); node != nullptr && !node->Folder) Unname(normal);
}

int MoveToNewName(const std::string& from, const std::string& to) {
    if (Find(Normal(to)) != nullptr) return EEXIST;
    return Replace(from, to);
}

int CreateNew(const std::string& path) {
    const std::string normal = Normal(path);
    if (Find(normal) != nullptr) return EEXIST;
    if (const int code = FolderFor(normal); code != 0) return code;
    Create(normal, false);
    return 0;
}

int MakeFolders(std::string_view folder, unsigned, std::string& failed) {
    // Built up one name at a time, as the path gives them; a file on the way stops it.
    const std::string normal = Normal(folder);
    std::size_t at = 1;
    while (at <= normal.size()) {
        std::size_t end = normal.find('/', at);
        if (end == std::string::npos) end = normal.size();
        const std::string sofar = normal.substr(0, end);
        if (const Node* node = Find(sofar); node == nullptr) {
            Create(sofar, true);
        } else if (!node->Folder) {
            failed = sofar;
            return ENOTDIR;
        }
        at = end + 1;
    }
    return 0;
}

int FolderNames(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    const std::string normal = Normal(folder);
    const Node* node = Find(normal);
    if (node == nullptr) return ENOENT;
    if (!node->Folder) return ENOTDIR;
    // The names of a folder are those right under it: its own name and a slash, and no slash after.
    const std::string prefix = normal == "/" ? normal : normal + "/";
    for (auto it = Files().Names.lower_bound(prefix); it != Files().Names.end(); ++it) {
        if (!it->first.starts_with(prefix)) break;
        const std::string_view rest = std::string_view(it->first).substr(prefix.size());
        if (!rest.empty() && rest.find('/') == std::string_view::npos) names.emplace_back(rest);
    }
    return 0;
}

std::string_view FolderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

ReadOutcome ReadSmallFile(const std::string& path, std::size_t limit, std::string& text, int& code) {
    text.clear();
    code = 0;
    const Node* node = Find(Normal(path));
    if (node == nullptr) {
        code = ENOENT;
        return ReadOutcome::Failed;
    }
    if (node->Folder) return ReadOutcome::NotRegular;
    if (node->Data.size() > limit) return ReadOutcome::TooLarge;
    text = node->Data;
    return ReadOutcome::Read;
}

std::FILE* OpenToRead(const std::string& path, int& code) {
    std::uint64_t number = 0;
    const Node* node = Find(Normal(path), &number);
    code = node == nullptr ? ENOENT : node->Folder ? EISDIR : 0;
    if (code != 0) return nullptr;
    const Handle handle = OpenNode(number);
    std::FILE* stream =
        fopencookie(CookieOf(handle), "rb", cookie_io_functions_t{ReadHeld, nullptr, nullptr, CloseHeld});
    if (stream == nullptr) {
        Close(handle);
        code = ENOMEM;
    }
    return stream;
}

int TakeLock(const std::string& path, unsigned, Handle& handle) {
    handle = NoHandle;
    const std::string normal = Normal(path);
    std::uint64_t number = 0;
    const Node* node = Find(normal, &number);
    if (node == nullptr) {
        if (const int code = FolderFor(normal); code != 0) return code;
        number = Create(normal, false);
    } else if (node->Folder) {
        return EISDIR;
    }
    // The page is one program on one thread: a holder could never let go while this one waited, so a lock
    // that is held is refused at once. A lock is an open handle on its file.
    for (const auto& [open, opened] : Files().Open)
        if (opened.File == number && Files().Locks.contains(open)) return EWOULDBLOCK;
    handle = OpenNode(number);
    Files().Locks.insert(handle);
    return 0;
}

void ReleaseLock(Handle handle) {
    Files().Locks.erase(handle);
    Close(handle);
}

int PutFile(const std::string& path, std::string_view data) {
    const std::string normal = Normal(path);
    if (const int code = FolderFor(normal); code != 0) return code;
    std::uint64_t number = 0;
    Node* node = Find(normal, &number);
    if (node != nullptr && node->Folder) return EISDIR;
    if (node == nullptr) node = &Files().Nodes[Create(normal, false)];
    node->Data.assign(data);
    return 0;
}

int AppendFile(const std::string& path, std::string_view data) {
    Node* node = Find(Normal(path));
    if (node == nullptr) return ENOENT;
    if (node->Folder) return EISDIR;
    node->Data.append(data);
    return 0;
}

const std::string* HeldFile(const std::string& path) {
    const Node* node = Find(Normal(path));
    return node != nullptr && !node->Folder ? &node->Data : nullptr;
}

}  // namespace sys
