// SPDX-License-Identifier: MIT
#include "run/scores/after_kept.hpp"

#include <ctime>

#include "run/scores/kept_game.hpp"
#include "run/scores/pruning.hpp"
#include "run/scores/verdict_cache.hpp"
#include "system/files.hpp"
#include "system/user_folders.hpp"

namespace run {

std::vector<std::string> AfterGameKept(const std::string& path, const Verifier& verify) {
    JudgeRequest judge;
    judge.Folder = std::string(sys::FolderOf(path));
    judge.CacheFile = VerdictCacheFile(sys::ProcessEnvironment);
    judge.Read = [](std::string_view text, std::string file) { return ReadKeptGame(text, std::move(file)); };
    judge.Verify = verify;
    // The wall clock, as the kept games' dates are: an unfinished game's age is counted by it.
    return TendKeptGames(judge, std::time(nullptr)).Warnings;
}

}  // namespace run
