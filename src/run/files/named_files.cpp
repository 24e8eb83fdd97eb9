// SPDX-License-Identifier: MIT
#include "run/files/named_files.hpp"

#include <optional>

#include "run/files/output_file.hpp"
#include "run/files/plain_text.hpp"
#include "system/files.hpp"
#include "texts/catalogue.hpp"

namespace run {

namespace {

// What tells two files apart: the system's identity of one that is there, else the path it will have, its
// folder resolved, so that "./x" and "x", or a link's target and the target itself, compare equal.
struct Identity {
    bool Exists = false;
    sys::FileId Id;
    std::string Path;
    bool Shared = false;  // a character device: every output may write there, it keeps nothing

    bool SameAs(const Identity& other) const {
        if (Shared || other.Shared || Exists != other.Exists) return false;
        return Exists ? Id == other.Id : Path == other.Path;
    }
};

Identity Existing(const sys::FileInfo& info) {
    Identity id;
    id.Exists = true;
    id.Id = info.Id;
    id.Shared = info.Kind == sys::FileKind::Device;
    return id;
}

Identity Future(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    Identity id;
    id.Path = sys::RealFolder(folder).value_or(folder) + "/" + name;
    return id;
}

// The names a file is reached under: one, and for a recording also NAME.part, which it is written as.
std::vector<Identity> IdentitiesOf(const NamedFile& file) {
    std::vector<Identity> ids;
    if (file.Use == FileUse::Input) {
        sys::FileInfo info;
        if (sys::FileStatus(file.Path, info) == 0) ids.push_back(Existing(info));
        return ids;
    }
    OutputTarget target;
    std::string ignored;
    if (!ResolveOutput(file.Path, target, ignored)) return ids;
    ids.push_back(target.Exists ? Existing(target.Info) : Future(target.File));
    if (file.Use == FileUse::Recording && !target.InPlace) {
        // The part file's name is replaced, not followed: only a file under that very name is at stake.
        const std::string part = target.File + ".part";
        sys::FileInfo info;
        ids.push_back(sys::LinkStatus(part, info) == 0 && info.Kind != sys::FileKind::Link ? Existing(info)
                                                                                         : Future(part));
    }
    return ids;
}

std::string Named(const NamedFile& file) {
    return file.Option + " " + Printable(file.Shown, PathLimit);
}

}  // namespace

bool CheckNamedFiles(const std::vector<NamedFile>& files, std::string& error) {
    std::vector<std::vector<Identity>> ids;
    for (const NamedFile& file : files) ids.push_back(IdentitiesOf(file));
    // The comparisons come first: they only look, while trying an output makes and drops a file beside it.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].Use == FileUse::Input) continue;
        // Against every input, wherever it stands, and the outputs before this one.
        for (std::size_t j = 0; j < files.size(); ++j) {
            if (j >= i && files[j].Use != FileUse::Input) continue;
            for (const Identity& a : ids[i])
                for (const Identity& b : ids[j])
                    if (a.SameAs(b)) {
                        error = texts::Format(texts::Tr("%s and %s are the same file"),
                                              {Named(files[j]), Named(files[i])});
                        return false;
                    }
        }
    }
    for (const NamedFile& file : files)
        if (file.Use != FileUse::Input && !CanWrite(file.Path, error)) return false;
    return true;
}

bool WritesToStandardOutput(const std::vector<NamedFile>& files) {
    for (const NamedFile& file : files) {
        OutputTarget target;
        std::string ignored;
        if (file.Use != FileUse::Input && ResolveOutput(file.Path, target, ignored) && target.Descriptor == 1)
            return true;
    }
    return false;
}

}  // namespace run
