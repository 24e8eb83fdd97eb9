// SPDX-License-Identifier: MIT
#include "run/files/output_file.hpp"

#include <cerrno>
#include <cstring>
#include <cstdio>

#include "run/files/plain_text.hpp"
#include "texts/catalogue.hpp"
#include "texts/error_text.hpp"

namespace run {

namespace {

constexpr std::string_view PartSuffix = ".part";
// How many numbered names a part file that is there may be kept aside under: far more than anyone keeps.
constexpr int MaxKeptAside = 100000;

// The name as a message shows it: a control byte in it must not break the line apart.
std::string Shown(const std::string& path) {
    return Printable(path, PathLimit);
}

std::string Why(const std::string& path, std::string_view what, int code) {
    return texts::Format(texts::Tr("%s: %s: %s"), {Shown(path), texts::Tr(what), texts::ErrorText(code)});
}

// Whether a regular file that is there may be replaced: its permissions decide, as they would for an
// editor, and in a sticky folder (/tmp) only the file's or the folder's owner may rename over it.
bool MayReplace(const std::string& path, const OutputTarget& target, std::string& error) {
    if (const int code = sys::MayReplace(target); code != 0) {
        error = Why(path, texts::Msg("cannot write"), code);
        return false;
    }
    return true;
}

// Makes a fresh temporary in the target's folder, with the target's mode or the mode a new file gets: one
// without a name until the commit where the system can (a crash then leaves nothing), or, for a file that
// must be found after a crash (NAME.part), a named one; the handle, or sys::NoHandle with "PATH: why".
sys::Handle MakeTemporary(const std::string& path, const OutputTarget& target, Arrival arrival,
                          std::string& temporary, std::string& error) {
    sys::Handle handle = sys::NoHandle;
    const int code = arrival == Arrival::WhenWhole ? sys::MakeUnnamedTemporary(target, temporary, handle)
                                                   : sys::MakeTemporary(target, temporary, handle);
    if (code != 0) {
        error = Why(path, texts::Msg("cannot create"), code);
        return sys::NoHandle;
    }
    return handle;
}

// Moves the regular file at part, a recording cut short by a run that died, to the first free name
// part.1, part.2, ...: 0 with that name in aside (empty when nothing was there), or the failure code.
int KeepAside(const std::string& part, std::string& aside) {
    aside.clear();
    sys::FileInfo info;
    if (sys::LinkStatus(part, info) != 0 || info.Kind != sys::FileKind::Regular) return 0;
    for (int n = 1; n <= MaxKeptAside; ++n) {
        const std::string name = part + "." + std::to_string(n);
        // The move itself refuses a name that is taken, so another program taking it meanwhile loses nothing.
        const int code = sys::MoveToNewName(part, name);
        if (code == EEXIST || code == ENOTEMPTY) continue;
        if (code == 0) aside = name;
        return code;
    }
    return EEXIST;
}

}  // namespace

bool ResolveOutput(const std::string& path, OutputTarget& target, std::string& error) {
    if (path.empty()) {
        error = texts::Tr("an empty file name cannot be written");
        return false;
    }
    if (const int code = sys::ResolveOutput(path, target); code != 0) {
        error = Why(path, texts::Msg("cannot write"), code);
        return false;
    }
    if (target.Exists && target.Info.Kind == sys::FileKind::Folder) {
        error = texts::Format(texts::Tr("%s: is a directory"), {Shown(path)});
        return false;
    }
    return true;
}

OutputFile::~OutputFile() {
    Abandon();
}

bool OutputFile::Open(const std::string& path, std::string& error, Arrival arrival) {
    Abandon();
    keptAside_.clear();
    nameTaken_ = false;
    newName_ = false;
    OutputTarget target;
    if (!ResolveOutput(path, target, error)) return false;

    sys::Handle fd = sys::NoHandle;
    std::string temporary;
    std::string finalName = target.File;
    if (target.InPlace) {
        // A descriptor, a device or a pipe is written straight into, where the shell's redirection put it.
        if (const int code = sys::OpenInPlace(target, fd); code != 0) {
            error = Why(path, texts::Msg("cannot write"), code);
            return false;
        }
    } else {
        if (!MayReplace(path, target, error)) return false;
        // The temporary lives beside the target, so that the rename stays within one file system.
        fd = MakeTemporary(path, target, arrival, temporary, error);
        if (fd == sys::NoHandle) return false;
        if (arrival == Arrival::AsNewPart) {
            // The part's name is taken by the move itself, which refuses a name that is there: of two programs
            // that want it, one gets it. A finished file of the name is looked for only then, since the part
            // is renamed to it before it goes: one that is not there now can only come from this program.
            const std::string part = target.File + std::string(PartSuffix);
            int code = sys::MoveToNewName(temporary, part);
            if (code == 0 && target.Exists) {
                sys::Remove(part);
                code = EEXIST;
            } else if (code == 0) {
                sys::FileInfo info;
                if (sys::LinkStatus(target.File, info) == 0) {
                    sys::Remove(part);
                    code = EEXIST;
                }
            }
            if (code != 0) {
                nameTaken_ = code == EEXIST || code == ENOTEMPTY;
                error = Why(part, texts::Msg("cannot create"), code);
                sys::Close(fd);
                sys::Remove(temporary);
                return false;
            }
            temporary = part;
            newName_ = true;
        } else if (arrival == Arrival::AsItGoes) {
            // Under its own name from the start, so that whatever is written stays findable after a crash. A name
            // too long to take the suffix keeps the hidden name instead.
            const std::string part = target.File + std::string(PartSuffix);
            // A part file that is there is what a run that died left of its recording: it is kept.
            if (const int code = KeepAside(part, keptAside_); code != 0) {
                error = texts::Format(texts::Tr("%s: cannot keep this cut recording aside: %s"),
                                      {Shown(part), texts::ErrorText(code)});
                sys::Close(fd);
                sys::Remove(temporary);
                return false;
            }
            if (const int code = sys::Replace(temporary, part); code == 0) {
                temporary = part;
            } else if (code != ENAMETOOLONG) {
                // The part file is what could not be made (a folder of its name, say), so the line names it.
                error = Why(part, texts::Msg("cannot create"), code);
                sys::Close(fd);
                sys::Remove(temporary);
                return false;
            }
        }
    }
    if (const int code = sys::StreamOf(fd, file_); code != 0) {
        sys::Close(fd);
        if (!temporary.empty()) sys::Remove(temporary);
        error = Why(path, texts::Msg("cannot create"), code);
        return false;
    }
    handle_ = fd;
    inPlace_ = target.InPlace;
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
    if (!temporary_.empty()) sys::Remove(temporary_);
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
    if (!open_)
        return texts::Format(texts::Tr("%s: not open for writing"),
                             {path_.empty() ? std::string(texts::Tr("output file")) : Shown(path_)});
    return Why(path_, texts::Msg("cannot write"), failure_ != 0 ? failure_ : EIO);
}

bool OutputFile::Commit(std::string& error) {
    if (!open_) {
        error = texts::Format(texts::Tr("%s: not open for writing"),
                              {path_.empty() ? std::string(texts::Tr("output file")) : Shown(path_)});
        return false;
    }
    if (file_) {
        // Buffered data meets a full disk only here, so the flush and the close are checked like any write.
        errno = 0;
        if (std::fflush(file_) != 0 && failure_ == 0) failure_ = errno != 0 ? errno : EIO;
        if (std::ferror(file_) && failure_ == 0) failure_ = EIO;
        // A file without a name gets one now, while it is still open: whole, it only waits for the rename.
        if (failure_ == 0 && !inPlace_) failure_ = sys::NameTemporary(handle_, target_, temporary_);
        errno = 0;
        if (std::fclose(file_) != 0 && failure_ == 0) failure_ = errno != 0 ? errno : EIO;
        file_ = nullptr;
    }
    if (failure_ == 0 && !temporary_.empty())
        failure_ = newName_ ? sys::MoveToNewName(temporary_, target_) : sys::Replace(temporary_, target_);
    const bool ok = failure_ == 0;
    if (!ok) {
        error = Why(path_, texts::Msg("cannot write"), failure_);
        if (!temporary_.empty()) sys::Remove(temporary_);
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
    if (!temporary_.empty()) sys::Remove(temporary_);
    open_ = false;
    temporary_.clear();
    failure_ = 0;
}

bool CanWrite(const std::string& path, std::string& error) {
    OutputTarget target;
    if (!ResolveOutput(path, target, error)) return false;
    if (target.InPlace) {
        // Opening a pipe to probe it would wait for its reader and then hand it an early end.
        if (const int code = sys::MayWriteInPlace(target); code != 0) {
            error = Why(path, texts::Msg("cannot write"), code);
            return false;
        }
        return true;
    }
    if (!MayReplace(path, target, error)) return false;
    std::string temporary;
    const sys::Handle fd = MakeTemporary(path, target, Arrival::WhenWhole, temporary, error);
    if (fd == sys::NoHandle) return false;
    sys::Close(fd);
    if (!temporary.empty()) sys::Remove(temporary);
    return true;
}

}  // namespace run
