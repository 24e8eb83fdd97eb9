// SPDX-License-Identifier: MIT
// The exported table's folder: made whole beside its name, then put under it in one rename.

#include "run/scores/exported_table.hpp"

#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "run/files/output_file.hpp"
#include "run/files/plain_text.hpp"
#include "system/files.hpp"
#include "texts/catalogue.hpp"
#include "texts/error_text.hpp"

namespace run {

namespace {

namespace fs = std::filesystem;
using texts::Format;
using texts::Tr;

constexpr std::size_t LargestRecording = 256u << 20;

// The bytes of name are taken as UTF-8 on every system; a plain std::string would be read in the
// system's own narrow encoding, which on Windows need not be UTF-8.
fs::path PathOf(const std::string& name) {
    return fs::path(std::u8string(name.begin(), name.end()));
}

std::string NameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool WriteFile(const fs::path& path, std::string_view text, std::string& error) {
    OutputFile file;
    const std::u8string name = path.u8string();
    if (!file.Open(std::string(name.begin(), name.end()), error)) return false;
    file.Write(text);
    return file.Commit(error);
}

std::string Why(const fs::path& path, const std::error_code& code) {
    const std::u8string name = path.u8string();
    return Printable(std::string(name.begin(), name.end()), PathLimit) + ": " + texts::ErrorText(code.value());
}

// Writes everything into the fresh folder staging; false with the reason.
bool Stage(std::span<const JudgedGame> games, const TableChoice& table, const fs::path& staging,
           const std::optional<std::string>& site, std::string& error) {
    // The hall of fame shows two tables, and a game may rank in both; its recording is then copied
    // once.
    std::set<std::string> copied;
    for (const TableChoice& shown : TablesShown(table)) {
        for (const std::size_t i : RankTable(games, shown)) {
            const std::string name = NameOf(games[i].Game.Path);
            if (!copied.insert(name).second) continue;
            std::string text;
            int code = 0;
            if (sys::ReadSmallFile(games[i].Game.Path, LargestRecording, text, code) != sys::ReadOutcome::Read) {
                error = Printable(games[i].Game.Path, PathLimit) + ": " +
                        (code != 0 ? texts::ErrorText(code) : std::string(Tr("not a regular file")));
                return false;
            }
            // The copy goes through SharedRecording, so the exported file differs from the kept
            // one in its comment lines.
            if (!WriteFile(staging / PathOf(name), SharedRecording(text), error)) return false;
        }
    }
    if (site) {
        std::error_code code;
        // Tested before the copy, so that a wrong folder is refused rather than copied in full.
        if (!fs::is_regular_file(PathOf(*site) / "index.html", code)) {
            error = Format(Tr("%s: not a built page (it has no index.html)"), {Printable(*site, PathLimit)});
            return false;
        }
        fs::copy(PathOf(*site), staging / "site", fs::copy_options::recursive, code);
        if (code) {
            error = Why(PathOf(*site), code);
            return false;
        }
    }
    // Besides being the page, index.html is the mark by which a later ExportTable knows this
    // folder as an export it may replace.
    return WriteFile(staging / "index.html", TablePage(games, table, site.has_value()), error);
}

}  // namespace

// Works in steps that leave the old export in place as long as possible: check the target, fill a
// staging folder, move the old export aside, rename the new one in, and only then delete the old.
bool ExportTable(std::span<const JudgedGame> games, const TableChoice& table, const std::string& folder,
                 const std::optional<std::string>& site, std::string& error) {
    const fs::path target = PathOf(folder);
    std::error_code code;
    // An earlier export is replaced; anything else under the name is the player's, and stays.
    const bool there = fs::exists(fs::symlink_status(target, code));
    // An empty folder or one with a regular index.html may be replaced; a plain file or any other
    // folder is refused.
    if (there && (!fs::is_directory(target, code) ||
                  (!fs::is_empty(target, code) && !fs::is_regular_file(target / "index.html", code)))) {
        error = Format(Tr("%s: is there and holds no exported table"), {Printable(folder, PathLimit)});
        return false;
    }
    // The new folder is made beside the old one, so that one rename puts it in place.
    fs::path parent = target.parent_path();
    // A bare name such as "table" has no parent path, and the staging folder then goes into the
    // current one.
    if (parent.empty()) parent = ".";
    // The error code is tested, not the result, which is also false when the folders already
    // exist.
    if (fs::create_directories(parent, code); code) {
        error = Why(parent, code);
        return false;
    }
    const std::u8string baseName = target.filename().u8string();
    const std::string base(baseName.begin(), baseName.end());
    fs::path staging;
    for (int n = 0;; ++n) {
        staging = parent / PathOf("." + base + ".new-" + std::to_string(n));
        // create_directory returns false without an error when the name is taken, so the next
        // number is tried: ".table.new-0", then ".table.new-1". A real error ends the search.
        if (fs::create_directory(staging, code)) break;
        if (code || n > 1000) {
            error = Why(staging, code);
            return false;
        }
    }
    // Uses an error code of its own, so that cleaning up can't overwrite the one being reported.
    const auto drop = [](const fs::path& path) {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    };
    if (!Stage(games, table, staging, site, error)) {
        drop(staging);
        return false;
    }
    const fs::path old = parent / PathOf("." + base + ".old");
    // A leftover ".old" folder has to go first, as a folder can't be renamed onto one that holds
    // files.
    drop(old);
    if (there) {
        fs::rename(target, old, code);
        if (code) {
            error = Why(target, code);
            drop(staging);
            return false;
        }
    }
    fs::rename(staging, target, code);
    if (code) {
        // The reason is stored before the rename back, which reuses code.
        error = Why(target, code);
        // The earlier export goes back where it was.
        if (there) fs::rename(old, target, code);
        drop(staging);
        return false;
    }
    drop(old);
    return true;
}

}  // namespace run
