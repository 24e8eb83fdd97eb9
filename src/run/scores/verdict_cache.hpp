// SPDX-License-Identifier: MIT
#pragma once
// The verdicts already given, by the content hash of each recording, so that a table of many kept games is
// shown at once: only a recording the cache does not know is replayed.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "run/scores/verdict.hpp"
#include "system/user_folders.hpp"

namespace run {

// The content hash a recording is known by: XXH64 (seed 0) of its whole text.
std::uint64_t ContentHash(std::string_view text);

// The cache's file: StateHome/<own folder>/verdicts, beside the games' folder; nothing when the system names
// no state folder.
std::optional<std::string> VerdictCacheFile(const sys::Environment& env);

class VerdictCache {
public:
    // Reads the cache's text as Text wrote it; a broken line is skipped, and warning (empty when all was
    // well) says so once. The text of another version of the program holds nothing: its verdicts were given
    // by rules that may not be this build's.
    static VerdictCache Parse(std::string_view text, std::string& warning);
    // Reads the cache's file as Parse does; a missing file is an empty cache and no warning.
    static VerdictCache Load(const std::string& path, std::string& warning);

    // The verdict given to the recording with this hash, when one was; an unreadable file's never is.
    std::optional<Verdict> Find(std::uint64_t hash) const;
    // Keeps the verdict of the recording with this hash, named name (for people reading the file).
    void Put(std::uint64_t hash, std::string_view name, const Verdict& verdict);
    // Forgets every verdict but those of the hashes kept, so that the file does not outgrow the folder.
    template <typename Keep>
    void KeepOnly(const Keep& keep) {
        std::erase_if(entries_, [&keep](const auto& entry) { return !keep(entry.first); });
    }
    // How many verdicts it holds.
    std::size_t Size() const { return entries_.size(); }
    // True when something was put since it was read.
    bool Changed() const { return changed_; }

    // The cache as its file holds it: a header line naming the version, then one line a recording.
    std::string Text() const;
    // Writes Text to path whole (a temporary renamed over it, the folder made when missing); false with
    // "PATH: why".
    bool Save(const std::string& path, std::string& error) const;

private:
    struct Entry {
        std::string Name;
        Verdict Given;
    };
    std::map<std::uint64_t, Entry> entries_;
    bool changed_ = false;
};

}  // namespace run
