// SPDX-License-Identifier: MIT
#include "run/scores/judged_games.hpp"

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

#include "run/files/plain_text.hpp"
#include "run/scores/verdict_cache.hpp"
#include "system/files.hpp"
#include "system/folder_names.hpp"
#include "system/user_folders.hpp"
#include "texts/catalogue.hpp"
#include "texts/error_text.hpp"

namespace run {

namespace {

using texts::Format;
using texts::Tr;

// A recording of an hour's play is a few megabytes; anything past this is no kept game.
constexpr std::size_t LargestRecording = 256u << 20;

std::string Warning(std::string_view name, std::string_view why) {
    return Format(Tr("vrtulnik: %s: %s; skipped"), {Printable(name, PathLimit), why});
}

}  // namespace

// Hidden files are the temporaries of outputs being written (and the system's own), never a game.
std::vector<std::string> KeptFileNames(const std::string& folder, std::vector<std::string>& warnings) {
    std::vector<std::string> names;
    // No state folder at all holds no games.
    if (folder.empty()) return names;
    std::vector<std::string> found;
    if (const int code = sys::FolderNames(folder, found); code != 0) {
        if (code != ENOENT)
            warnings.push_back(Format(Tr("vrtulnik: %s: cannot read the folder: %s"),
                                      {Printable(folder, PathLimit), texts::ErrorText(code)}));
        return names;
    }
    for (std::string& name : found) {
        if (name.empty() || name.front() == '.') continue;
        // A folder inside is none of the games; anything else that is no regular file is one warning later.
        sys::FileInfo info;
        if (sys::FileStatus(sys::JoinPath(folder, name), info) == 0 && info.Kind == sys::FileKind::Folder) continue;
        names.push_back(std::move(name));
    }
    // In the order of their names, the same on every system.
    std::sort(names.begin(), names.end());
    return names;
}

JudgedFolder JudgeKeptGames(const JudgeRequest& request) {
    JudgedFolder result;
    std::string warning;
    VerdictCache cache;
    if (request.CacheFile) cache = VerdictCache::Load(*request.CacheFile, warning);
    if (!warning.empty()) result.Warnings.push_back("vrtulnik: " + warning);

    std::vector<std::uint64_t> hashes;
    std::vector<std::size_t> unknown;
    for (const std::string& name : KeptFileNames(request.Folder, result.Warnings)) {
        const std::string path = sys::JoinPath(request.Folder, name);
        std::string text;
        int code = 0;
        switch (sys::ReadSmallFile(path, LargestRecording, text, code)) {
        case sys::ReadOutcome::Read: break;
        case sys::ReadOutcome::Failed: result.Warnings.push_back(Warning(name, texts::ErrorText(code))); continue;
        case sys::ReadOutcome::NotRegular: result.Warnings.push_back(Warning(name, Tr("not a regular file"))); continue;
        case sys::ReadOutcome::TooLarge: result.Warnings.push_back(Warning(name, Tr("too large for a recording"))); continue;
        }
        const std::uint64_t hash = ContentHash(text);
        // A recording the cache knows is taken as the cache has it: neither read again nor replayed.
        if (std::optional<KnownGame> known = cache.Find(hash)) {
            known->Game.Path = path;
            result.Games.push_back({std::move(known->Game), std::move(known->Given)});
            hashes.push_back(hash);
            continue;
        }
        KeptGame game = request.Read(text, path);
        if (!game.Readable) {
            // The reader's reason names the file itself.
            result.Warnings.push_back(Format(Tr("vrtulnik: %s; skipped"), {game.Error}));
            continue;
        }
        unknown.push_back(result.Games.size());
        hashes.push_back(hash);
        result.Games.push_back({std::move(game), {}});
    }

    // The games the cache does not know go to the verifier together, so that it can spread them over the
    // machine's cores.
    if (!unknown.empty()) {
        std::vector<KeptGame> asked;
        asked.reserve(unknown.size());
        for (const std::size_t i : unknown) asked.push_back(result.Games[i].Game);
        const VerifyProgress quiet = [](std::size_t, std::size_t) {};
        std::vector<Verdict> verdicts = request.Verify(asked, request.Progress ? request.Progress : quiet);
        for (std::size_t k = 0; k < unknown.size(); ++k) {
            JudgedGame& judged = result.Games[unknown[k]];
            if (k < verdicts.size()) {
                judged.Judged = std::move(verdicts[k]);
            } else {
                judged.Judged = {Standing::NotVerified, std::string(Tr("the replay gave no verdict")), std::nullopt};
                continue;
            }
            cache.Put(hashes[unknown[k]], judged.Game, judged.Judged);
        }
    }
    // The cache holds the games that are there, no more: a removed game's verdict goes with it.
    const std::set<std::uint64_t> present(hashes.begin(), hashes.end());
    const std::size_t before = cache.Size();
    cache.KeepOnly([&present](std::uint64_t hash) { return present.contains(hash); });
    if (request.CacheFile && (cache.Changed() || cache.Size() != before)) {
        std::string error;
        if (!cache.Save(*request.CacheFile, error)) result.Warnings.push_back("vrtulnik: " + error);
    }
    return result;
}

}  // namespace run
