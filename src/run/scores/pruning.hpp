// SPDX-License-Identifier: MIT
#pragma once
// The folder of kept games kept in bounds: the newest games stay, and so does every game that stands in a
// table or can still be resumed.

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

#include "run/scores/judged_games.hpp"

namespace run {

// How many kept games stay, the newest by their date.
inline constexpr std::size_t KeptGamesLimit = 1000;
// How long an unfinished game stays whatever its age, so that it can be resumed: thirty days.
inline constexpr std::time_t UnfinishedKeptFor = 30 * 24 * 60 * 60;

// What pruning did.
struct PruneResult {
    std::vector<std::string> Removed;   // the paths of the games removed, oldest first
    std::vector<std::string> Warnings;  // one line each
};

// Removes the kept games past the newest limit, but never one that stands in a table (the hall of fame or
// the taken-over games' of either adapter, a day's ten best) nor an unfinished one younger than
// UnfinishedKeptFor at now; a file that is no kept game is never touched. With no more than limit files
// in the folder nothing is read or judged at all.
PruneResult PruneKeptGames(const JudgeRequest& judge, std::time_t now, std::size_t limit = KeptGamesLimit);

// What follows a game kept in the folder: every game the verdicts do not know yet (the new one) is judged,
// so that the next report's place and the next table find it there, and the folder is pruned as
// PruneKeptGames does.
PruneResult TendKeptGames(const JudgeRequest& judge, std::time_t now, std::size_t limit = KeptGamesLimit);

}  // namespace run
