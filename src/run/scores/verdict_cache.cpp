// SPDX-License-Identifier: MIT
#include "run/scores/verdict_cache.hpp"

#include <xxhash.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <vector>

#include "run/files/output_file.hpp"
#include "run/files/plain_text.hpp"
#include "system/files.hpp"
#include "texts/catalogue.hpp"
#include "texts/error_text.hpp"

namespace run {

namespace {

using texts::Format;
using texts::Tr;

// The first line names the program's version: another version's verdicts are not this build's.
constexpr std::string_view HeaderStart = "# vrtulnik verdicts ";
constexpr std::string_view Header = "# vrtulnik verdicts " VRTULNIK_VERSION;
// A cache far larger than a thousand games' lines is no cache of this program's.
constexpr std::size_t LargestCache = 64u << 20;
constexpr std::size_t ReplayFieldCount = 8;

std::string Hex(std::uint64_t value) {
    std::array<char, 16> digits{};
    for (std::size_t i = 0; i < digits.size(); ++i) {
        digits[digits.size() - 1 - i] = "0123456789abcdef"[value & 15u];
        value >>= 4;
    }
    return {digits.data(), digits.size()};
}

bool ReadHex(std::string_view text, std::uint64_t& value) {
    if (text.size() != 16) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return error == std::errc{} && end == text.data() + text.size();
}

bool ReadInt(std::string_view text, std::int64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc{} && end == text.data() + text.size();
}

// A name or a reason kept on one line of its own field: tabs and line ends become blanks.
std::string OneField(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

std::vector<std::string_view> Split(std::string_view line, char separator) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t at = line.find(separator);
        fields.push_back(line.substr(0, at));
        if (at == std::string_view::npos) return fields;
        line.remove_prefix(at + 1);
    }
}

std::string ReplayText(const std::optional<Replayed>& replay) {
    if (!replay) return "-";
    const ReportFigures& f = replay->Figures;
    std::string text = std::to_string(replay->GameTime) + "," + std::to_string(replay->Frames);
    for (const int n : {f.Enemies, f.Hits, f.Shots, f.EnemyRate, f.ShotRate, f.Lives}) text += "," + std::to_string(n);
    return text;
}

bool ReadReplay(std::string_view text, std::optional<Replayed>& replay) {
    if (text == "-") {
        replay.reset();
        return true;
    }
    const std::vector<std::string_view> fields = Split(text, ',');
    if (fields.size() != ReplayFieldCount) return false;
    std::array<std::int64_t, ReplayFieldCount> n{};
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!ReadInt(fields[i], n[i])) return false;
    if (n[0] < 0 || n[1] < 0) return false;
    for (std::size_t i = 2; i < n.size(); ++i)
        if (n[i] < INT32_MIN || n[i] > INT32_MAX) return false;
    Replayed r;
    r.GameTime = static_cast<std::uint64_t>(n[0]);
    r.Frames = static_cast<std::uint64_t>(n[1]);
    r.Figures = {static_cast<int>(n[2]), static_cast<int>(n[3]), static_cast<int>(n[4]),
                 static_cast<int>(n[5]), static_cast<int>(n[6]), static_cast<int>(n[7])};
    replay = r;
    return true;
}

}  // namespace

std::uint64_t ContentHash(std::string_view text) {
    return XXH64(text.data(), text.size(), 0);
}

std::optional<std::string> VerdictCacheFile(const sys::Environment& env) {
    const std::optional<std::string> state = sys::StateHome(env);
    if (!state) return std::nullopt;
    return sys::JoinPath(sys::JoinPath(*state, sys::OwnFolderName()), "verdicts");
}

VerdictCache VerdictCache::Parse(std::string_view text, std::string& warning) {
    VerdictCache cache;
    warning.clear();
    const std::size_t firstEnd = text.find('\n');
    const std::string_view first = text.substr(0, firstEnd);
    if (!first.starts_with(HeaderStart)) {
        if (!text.empty()) warning = Tr("the verdicts kept are not readable; every game is verified again");
        return cache;
    }
    // Another version's file is no fault: its verdicts are simply given again.
    if (first != Header || firstEnd == std::string_view::npos) return cache;
    text.remove_prefix(firstEnd + 1);
    std::size_t broken = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // A last line without its end was cut while it was written by hand or by another program.
        if (end == std::string_view::npos) {
            ++broken;
            break;
        }
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        const std::vector<std::string_view> fields = Split(line, '\t');
        std::uint64_t hash = 0;
        Entry entry;
        if (fields.size() != 5 || !ReadHex(fields[0], hash) || !ReadReplay(fields[2], entry.Given.Replay)) {
            ++broken;
            continue;
        }
        if (fields[1] == "verified" && entry.Given.Replay) {
            entry.Given.Is = Standing::Verified;
        } else if (fields[1] == "not-verified") {
            entry.Given.Is = Standing::NotVerified;
        } else {
            ++broken;
            continue;
        }
        entry.Name = std::string(fields[3]);
        entry.Given.Why = std::string(fields[4]);
        cache.entries_[hash] = std::move(entry);
    }
    if (broken != 0) warning = Tr("some of the verdicts kept are not readable; those games are verified again");
    return cache;
}

VerdictCache VerdictCache::Load(const std::string& path, std::string& warning) {
    std::string text;
    int code = 0;
    switch (sys::ReadSmallFile(path, LargestCache, text, code)) {
    case sys::ReadOutcome::Read: return Parse(text, warning);
    case sys::ReadOutcome::Failed:
        warning.clear();
        if (code != ENOENT)
            warning = Format(Tr("%s: cannot read the verdicts kept: %s"), {Printable(path, PathLimit), texts::ErrorText(code)});
        return {};
    case sys::ReadOutcome::NotRegular:
    case sys::ReadOutcome::TooLarge: break;
    }
    warning = Tr("the verdicts kept are not readable; every game is verified again");
    return {};
}

std::optional<Verdict> VerdictCache::Find(std::uint64_t hash) const {
    const auto found = entries_.find(hash);
    if (found == entries_.end()) return std::nullopt;
    return found->second.Given;
}

void VerdictCache::Put(std::uint64_t hash, std::string_view name, const Verdict& verdict) {
    // A file that could not be read, or a replay that could not run, is judged again next time: the fault
    // may be gone by then.
    if (verdict.Is == Standing::Unreadable) return;
    entries_[hash] = {std::string(name), verdict};
    changed_ = true;
}

std::string VerdictCache::Text() const {
    std::string text(Header);
    text += '\n';
    for (const auto& [hash, entry] : entries_) {
        text += Hex(hash) + "\t" + (entry.Given.Is == Standing::Verified ? "verified" : "not-verified") + "\t" +
                ReplayText(entry.Given.Replay) + "\t" + OneField(entry.Name) + "\t" + OneField(entry.Given.Why) +
                "\n";
    }
    return text;
}

bool VerdictCache::Save(const std::string& path, std::string& error) const {
    std::string failed;
    if (const int code = sys::MakeFolders(sys::FolderOf(path), 0700, failed); code != 0) {
        error = Format(Tr("%s: cannot make the folder: %s"), {Printable(failed, PathLimit), texts::ErrorText(code)});
        return false;
    }
    OutputFile file;
    if (!file.Open(path, error)) return false;
    file.Write(Text());
    return file.Commit(error);
}

}  // namespace run
