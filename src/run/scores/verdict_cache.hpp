// SPDX-License-Identifier: MIT
#pragma once
// The verdicts already given, by the content hash of each recording, with what the recording says of
// itself, so that a table of many kept games is shown at once: a recording the cache knows is neither read
// as a recording nor replayed, and only one it does not know is.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "run/scores/kept_game.hpp"
#include "run/scores/verdict.hpp"
#include "system/user_folders.hpp"

namespace run {

// The content hash a recording is known by: XXH64 (seed 0) of its whole text.
std::uint64_t ContentHash(std::string_view text);

// The cache's file: StateHome/<own folder>/verdicts, beside the games' folder; nothing when the system names
// no state folder.
std::optional<std::string> VerdictCacheFile(const sys::Environment& env);

// A recording the cache knows: what it says of itself (its Path the file's name alone) and its verdict.
struct KnownGame {
    KeptGame Game;
    Verdict Given;
};

class VerdictCache {
public:
    // Reads the cache's text as Text wrote it; a broken line is skipped, and warning (empty when all was
    // well) says so once. The text of another version of the program holds nothing: its verdicts were given
    // by rules that may not be this build's.
    static VerdictCache Parse(std::string_view text, std::string& warning);
    // Reads the cache's file as Parse does; a missing file is an empty cache and no warning.
    static VerdictCache Load(const std::string& path, std::string& warning);

    // The recording with this hash and its verdict, when one was given; an unreadable file's never is.
    std::optional<KnownGame> Find(std::uint64_t hash) const;
    // Keeps the recording with this hash, read as game, and its verdict.
    void Put(std::uint64_t hash, const KeptGame& game, const Verdict& verdict);
    // Forgets every verdict but those of the hashes kept, so that the file does not outgrow the folder.
    template <typename Keep>
    void KeepOnly(const Keep& keep) {
        std::erase_if(entries_, [&keep](const auto& entry) { return !keep(entry.first); });
    }
    // How many verdicts it holds.
    std::size_t Size() const { return entries_.size(); }
    // True when something was put since it was read.
    bool Changed() const { return changed_; }

    // The cache as its file holds it: a header line naming the version, then one line a recording, its
    // fields apart by tabs: the hash, the standing, the replay's figures, the file's name, the reason it is
    // not verified, what the recording says of itself, and a taken-over game's first file.
    std::string Text() const;
    // Writes Text to path whole (a temporary renamed over it, the folder made when missing); false with
    // "PATH: why".
    bool Save(const std::string& path, std::string& error) const;

private:
    std::map<std::uint64_t, KnownGame> entries_;
    bool changed_ = false;
};

}  // namespace run
