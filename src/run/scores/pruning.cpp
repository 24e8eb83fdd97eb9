// SPDX-License-Identifier: MIT
#include "run/scores/pruning.hpp"

#include <algorithm>
#include <numeric>

#include "system/files.hpp"

namespace run {

namespace {

// Removes the games of a judged folder past the newest limit that stand nowhere and cannot be resumed.
void Prune(const JudgedFolder& judged, std::time_t now, std::size_t limit, PruneResult& result) {
    result.Warnings.insert(result.Warnings.end(), judged.Warnings.begin(), judged.Warnings.end());
    const std::vector<JudgedGame>& games = judged.Games;
    if (games.size() <= limit) return;

    // Newest first, by the date each game started (the name where two started together).
    std::vector<std::size_t> order(games.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&games](std::size_t a, std::size_t b) {
        if (games[a].Game.Date != games[b].Game.Date) return games[a].Game.Date > games[b].Game.Date;
        return games[a].Game.Path > games[b].Game.Path;
    });
    const std::vector<bool> standing = StandingInAnyTable(games);
    for (std::size_t k = order.size(); k-- > limit;) {
        const JudgedGame& game = games[order[k]];
        if (standing[order[k]]) continue;
        if (game.Game.Unfinished() && now - game.Game.Date < UnfinishedKeptFor) continue;
        sys::Remove(game.Game.Path);
        result.Removed.push_back(game.Game.Path);
    }
}

}  // namespace

PruneResult PruneKeptGames(const JudgeRequest& judge, std::time_t now, std::size_t limit) {
    PruneResult result;
    // Counting the names costs next to nothing; judging a thousand games does not, so it waits until there
    // is something to prune.
    if (KeptFileNames(judge.Folder, result.Warnings).size() <= limit) return result;
    Prune(JudgeKeptGames(judge), now, limit, result);
    return result;
}

PruneResult TendKeptGames(const JudgeRequest& judge, std::time_t now, std::size_t limit) {
    PruneResult result;
    Prune(JudgeKeptGames(judge), now, limit, result);
    return result;
}

}  // namespace run
